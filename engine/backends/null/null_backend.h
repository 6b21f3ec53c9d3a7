// null_backend.h — a render and audio backend with no window, no device and no pixels.
//
// Implements
//   [x] picture sizes: read from the PNG header of the file (no decoding), or from images
//       registered with addVirtualImage() (tests)
//   [x] text sizes: estimated from point size and character count (half the point size per
//       character, 1.2 x the point size high); empty text renders nothing
//   [x] draw lists: counted (commands = draw calls, quads) per frame
//   [x] render targets and saves: recorded; saveRenderTarget writes a 1x1 placeholder PNG so a
//       reader finds a file (temporary file, then rename); failSavesWith() makes every save fail,
//       as on a full disk, leaving the file as it was
//   [x] audio: every call recorded as an event line
// Lacks
//   [ ] pixels of any kind (use the SDL backend headless for those)
//   [ ] font files: never opened, so a missing font is not noticed
//   [ ] effect lengths: a one-shot effect is over at once; only looping ones stay playing
#pragma once

#include <map>
#include <string>
#include <vector>

#include "eng/backend.h"

namespace eng {

class NullRenderBackend : public RenderBackend {
public:
    uint32_t loadTexture(const std::string& path, Size* pixelSize) override;
    uint32_t renderText(const std::string& fontPath, float pointSize, const std::string& text,
                        Color3B color, Size* pixelSize) override;
    uint32_t createRenderTarget(int width, int height) override;
    void destroyTexture(uint32_t texture) override;
    void beginFrame(int windowWidth, int windowHeight) override;
    void drawList(const DrawList& list, uint32_t target, bool clearTarget) override;
    bool saveRenderTarget(uint32_t target, const std::string& path, std::string* error) override;
    bool saveScreenshot(const std::string& path, int width, int height) override;
    void present() override;
    int drawCallsThisFrame() const override { return drawCalls_; }

    // A picture that exists only for tests: any path ending in `name` loads with that size.
    void addVirtualImage(const std::string& name, int width, int height);

    int framesPresented() const { return frames_; }
    size_t quadsThisFrame() const { return quads_; }
    const std::vector<std::string>& savedFiles() const { return saved_; }
    void clearSavedFiles() { saved_.clear(); }
    // Render-target saves fail with this reason from now on (empty: they work again).
    void failSavesWith(std::string reason) { saveFailure_ = std::move(reason); }
    size_t liveTextures() const { return live_.size(); }

private:
    std::map<std::string, Size> virtual_;
    std::map<uint32_t, Size> live_;
    std::vector<std::string> saved_;
    std::string saveFailure_;
    uint32_t next_ = 1;
    int drawCalls_ = 0;
    size_t quads_ = 0;
    int frames_ = 0;
};

class NullAudioBackend : public AudioBackend {
public:
    void playMusic(const std::string& path, bool loop) override;
    void resumeMusic() override;
    void pauseMusic() override;
    void setMusicVolume(float v) override;
    uint32_t playEffect(const std::string& path, bool loop) override;
    void stopEffect(uint32_t id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;

    // "music FILE", "music-resume", "music-pause", "music-volume 0.5", "effect FILE",
    // "effect-loop FILE", "stop FILE", "stop-all", "effects-volume 1" (FILE is the path's last
    // component).
    const std::vector<std::string>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    float musicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }
    size_t loopingEffects() const;

private:
    std::vector<std::string> events_;
    std::map<uint32_t, std::string> looping_;
    uint32_t next_ = 1;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace eng
