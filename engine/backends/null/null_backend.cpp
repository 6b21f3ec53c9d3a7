// null_backend.cpp — render and audio backends that record instead of drawing or playing.
//
// Picture sizes come from the PNG header alone, so tests see the real sizes of the game's
// pictures without decoding them. Saves write a fixed 1x1 PNG through a temporary file and a
// rename, as the real backend does, so readers of the writable folder find a valid picture.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "null_backend.h"

#include "eng/files.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {
// A 1x1 transparent RGBA PNG.
constexpr unsigned char kPlaceholderPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
    0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x00, 0x02, 0x00, 0x00, 0x05, 0x00,
    0x01, 0x7a, 0x5e, 0xab, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Pictures larger than this on a side are treated as broken headers.
constexpr uint32_t kMaxSide = 1u << 15;

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------
std::string lastComponent(const std::string& path) {
    // "music/theme.ogg" gives "theme.ogg"; a path ending in a slash gives an empty string.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Ends in `name` on a path-component boundary ("a/b.png" matches "x/a/b.png", not "x/aa/b.png").
bool endsWithComponent(const std::string& path, const std::string& name) {
    // An empty name would match every path. The length test also keeps the unsigned subtraction
    // below from wrapping.
    if (name.empty() || path.size() < name.size()) return false;
    if (path.compare(path.size() - name.size(), name.size(), name) != 0) return false;
    return path.size() == name.size() || path[path.size() - name.size() - 1] == '/';
}

// Width and height from a PNG's IHDR chunk; false when the file is not a PNG.
bool readPngSize(const std::string& path, Size* size) {
    std::string bytes;
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 each of width and height.
    if (!readResource(path, &bytes) || bytes.size() < 24) return false;
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (h[i] != sig[i]) return false;
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return false;
    // PNG numbers are big-endian: 00 00 01 00 is 256. Each byte is widened to uint32_t first,
    // because shifting a promoted int of 0x80 or more by 24 would overflow it.
    const uint32_t w = (uint32_t{h[16]} << 24) | (uint32_t{h[17]} << 16) | (uint32_t{h[18]} << 8) | h[19];
    const uint32_t ht = (uint32_t{h[20]} << 24) | (uint32_t{h[21]} << 16) | (uint32_t{h[22]} << 8) | h[23];
    if (w == 0 || ht == 0 || w > kMaxSide || ht > kMaxSide) return false;
    *size = Size(static_cast<float>(w), static_cast<float>(ht));
    return true;
}

bool writePlaceholder(const std::string& path) {
    // The temporary file sits beside the target, so the rename stays within one folder and
    // replaces an old file in one step.
    const std::string tmp = path + ".tmp";
    {
        // The stream lives in its own block so it is closed, and its buffer written out, before
        // the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out.write(reinterpret_cast<const char*>(kPlaceholderPng), sizeof kPlaceholderPng)) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// Counts each byte that is not a UTF-8 continuation byte (binary 10xxxxxx). An accented letter
// stored as two bytes counts once, while a combining mark counts as a character of its own.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// %g drops trailing zeros, so 1.0f is recorded as "1" and 0.5f as "0.5". Tests that compare event
// lines depend on this form.
std::string formatVolume(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
}  // namespace

//------------------------------------------------------------------------------------------------
// NullRenderBackend
//------------------------------------------------------------------------------------------------
uint32_t NullRenderBackend::loadTexture(const std::string& path, Size* pixelSize) {
    Size size;
    bool found = false;
    // Registered pictures win over real files. The map is walked in name order, so when both
    // "a/b.png" and "b.png" fit a path, "a/b.png" is used.
    for (const auto& [name, s] : virtual_) {
        if (endsWithComponent(path, name)) {
            size = s;
            found = true;
            break;
        }
    }
    // 0 means failure and is never a valid id, since next_ starts at 1.
    if (!found && !readPngSize(path, &size)) return 0;
    // Nothing is cached: loading the same path twice gives two ids, and each must be destroyed.
    const uint32_t id = next_++;
    live_[id] = size;
    if (pixelSize) *pixelSize = size;
    return id;
}

uint32_t NullRenderBackend::renderText(const std::string&, float pointSize, const std::string& text, Color3B,
                                       Size* pixelSize) {
    // Written as !(pointSize > 0) so that NaN is refused as well.
    if (text.empty() || !(pointSize > 0)) return 0;
    // Both sides round up: "abc" at 32 points is 0.5 * 32 * 3 = 48 wide and 1.2 * 32 = 38.4, so 39
    // high.
    const Size size(std::ceil(0.5f * pointSize * static_cast<float>(codePoints(text))), std::ceil(1.2f * pointSize));
    const uint32_t id = next_++;
    live_[id] = size;
    if (pixelSize) *pixelSize = size;
    return id;
}

uint32_t NullRenderBackend::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    const uint32_t id = next_++;
    live_[id] = Size(static_cast<float>(width), static_cast<float>(height));
    return id;
}

// An unknown id is ignored. Ids are not handed out again, so a stale one cannot hit a newer
// texture.
void NullRenderBackend::destroyTexture(uint32_t texture) { live_.erase(texture); }

void NullRenderBackend::beginFrame(int, int) {
    // Resetting here rather than in present() leaves the last frame's counts readable until the
    // next frame starts.
    drawCalls_ = 0;
    quads_ = 0;
}

void NullRenderBackend::drawList(const DrawList& list, uint32_t, bool) {
    // Adds up over all lists of the frame, those drawn into a render target included, as the
    // target is ignored.
    drawCalls_ += static_cast<int>(list.commands().size());
    quads_ += list.quadCount();
}

bool NullRenderBackend::saveRenderTarget(uint32_t target, const std::string& path, std::string* error) {
    std::string reason;
    // The order matters: a bad target is reported even while failures are set, and a set failure
    // is found before writePlaceholder could touch the file.
    if (!live_.count(target)) reason = "no such render target";
    else if (!saveFailure_.empty()) reason = saveFailure_;
    else if (!writePlaceholder(path)) reason = "cannot write the file";
    if (!reason.empty()) {
        if (error) *error = reason;
        return false;
    }
    saved_.push_back(path);
    return true;
}

bool NullRenderBackend::saveScreenshot(const std::string& path, int width, int height) {
    // The size is only checked; the file written is still 1x1. A reason set with failSavesWith()
    // does not apply to screenshots.
    if (width <= 0 || height <= 0 || !writePlaceholder(path)) return false;
    saved_.push_back(path);
    return true;
}

void NullRenderBackend::present() { ++frames_; }

void NullRenderBackend::addVirtualImage(const std::string& name, int width, int height) {
    virtual_[name] = Size(static_cast<float>(width), static_cast<float>(height));
}

//------------------------------------------------------------------------------------------------
// NullAudioBackend
//------------------------------------------------------------------------------------------------
void NullAudioBackend::playMusic(const std::string& path, bool) { events_.push_back("music " + lastComponent(path)); }

void NullAudioBackend::resumeMusic() { events_.push_back("music-resume"); }

void NullAudioBackend::pauseMusic() { events_.push_back("music-pause"); }

void NullAudioBackend::setMusicVolume(float v) {
    musicVolume_ = v;
    events_.push_back("music-volume " + formatVolume(v));
}

uint32_t NullAudioBackend::playEffect(const std::string& path, bool loop) {
    const std::string file = lastComponent(path);
    events_.push_back((loop ? "effect-loop " : "effect ") + file);
    // One-shot effects use up ids too, so the id of a finished one never names a looping one.
    const uint32_t id = next_++;
    // A one-shot effect has no length here: only looping ones stay "playing".
    if (loop) looping_[id] = file;
    return id;
}

void NullAudioBackend::stopEffect(uint32_t id) {
    auto it = looping_.find(id);
    // A one-shot, unknown or already stopped id leaves no event, so each "stop" line stands for a
    // loop that was really playing.
    if (it == looping_.end()) return;
    events_.push_back("stop " + it->second);
    looping_.erase(it);
}

void NullAudioBackend::stopAllEffects() {
    // Recorded even when nothing loops. Stopping one of the cleared ids later records nothing.
    events_.push_back("stop-all");
    looping_.clear();
}

void NullAudioBackend::setEffectsVolume(float v) {
    effectsVolume_ = v;
    events_.push_back("effects-volume " + formatVolume(v));
}

size_t NullAudioBackend::loopingEffects() const { return looping_.size(); }

}  // namespace eng
