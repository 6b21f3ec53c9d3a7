// page_show.h — the host's cards as the browser page shows them (page.js): a rewarded video with
// a countdown and a skip button, an advertisement to close, a yes/no question, notes, and store
// pages as links the player may follow. The page answers a video or a question through
// web_answer(), on the main thread between frames.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "host/host_show.h"
#include "host/share_copy.h"

class PageShow : public HostShow {
public:
    void showRewardedVideo(std::function<void()> onWatched) override;
    void showAdvert(const std::string& title) override;
    void showQuestion(const std::string& text, std::function<void()> onYes) override;
    void showNote(const std::string& text) override;
    void showStorePage(const std::string& text, const std::string& page) override;

    // The share: the saved photo handed to the player as a download named `stem`.png.
    ShareResult sharePhoto(const std::string& photo, const std::string& stem);
    // The page answered card `id`: yes (watched to the end, or yes) or not.
    void answer(int id, bool yes);

private:
    int waitFor(std::function<void()> onYes);

    int next_ = 1;
    std::map<int, std::function<void()>> waiting_;
};
