/*
 * Shows the host's cards by calling the page's JavaScript, and keeps what a yes should run until
 * the page replies. A card that wants a reply parks its callback under a number, hands that number
 * to the page and returns at once; answer() looks it up later. The other cards leave nothing
 * waiting.
 */
#include "page_show.h"

#include <emscripten.h>

#include <filesystem>
#include <system_error>

int PageShow::waitFor(std::function<void()> onYes) {
    const int id = next_++;
    waiting_[id] = std::move(onYes);
    return id;
}

void PageShow::answer(int id, bool yes) {
    const auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    // Moved out and erased before it runs: the callback may show another card and so change
    // waiting_, and a repeated answer to this id then finds nothing.
    const std::function<void()> onYes = std::move(it->second);
    waiting_.erase(it);
    if (yes && onYes) onYes();
}

void PageShow::showRewardedVideo(std::function<void()> onWatched) {
    EM_ASM({ Module.pageHost.showRewardedVideo($0); }, waitFor(std::move(onWatched)));
}

void PageShow::showAdvert(const std::string& title) {
    EM_ASM({ Module.pageHost.showAdvert(UTF8ToString($0)); }, title.c_str());
}

void PageShow::showQuestion(const std::string& text, std::function<void()> onYes) {
    EM_ASM({ Module.pageHost.showQuestion(UTF8ToString($0), $1); }, text.c_str(), waitFor(std::move(onYes)));
}

void PageShow::showNote(const std::string& text) {
    EM_ASM({ Module.pageHost.showNote(UTF8ToString($0)); }, text.c_str());
}

void PageShow::showStorePage(const std::string& text, const std::string& page) {
    EM_ASM({ Module.pageHost.showStorePage(UTF8ToString($0), UTF8ToString($1)); }, text.c_str(), page.c_str());
}

ShareResult PageShow::sharePhoto(const std::string& photo, const std::string& stem) {
    std::error_code ec;
    // With the error_code, a path that cannot be examined counts as no photo instead of throwing.
    if (!std::filesystem::is_regular_file(photo, ec)) return {"", "Nothing to share yet: take a photo first"};
    const std::string name = stem + ".png";
    const int ok = EM_ASM_INT({ return Module.pageHost.sharePhoto(UTF8ToString($0), UTF8ToString($1)); },
                              photo.c_str(), name.c_str());
    if (!ok) return {"", "Cannot save the picture: the browser refused the download"};
    return {name, "Picture downloaded as " + name};
}
