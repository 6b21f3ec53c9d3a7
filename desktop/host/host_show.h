// host_show.h — what the stand-in host shows the player.
//
// The desktop draws cards over the game (HostCards); the browser page shows cards of its own.
// Either way the host's methods answer the game the same (host/desktop_host.cpp).
#pragma once

#include <functional>
#include <string>

class HostShow {
public:
    virtual ~HostShow() = default;
    // A rewarded video: onWatched runs once it was watched to the end; skipping grants nothing.
    virtual void showRewardedVideo(std::function<void()> onWatched) = 0;
    // An advertisement the player closes.
    virtual void showAdvert(const std::string& title) = 0;
    // A yes/no question; onYes runs on yes.
    virtual void showQuestion(const std::string& text, std::function<void()> onYes) = 0;
    // A short note that goes by itself.
    virtual void showNote(const std::string& text) = 0;
    // A store page (rating, more games, another game). The desktop only says what would open;
    // a page offers a link that opens only when the player follows it.
    virtual void showStorePage(const std::string& text, const std::string& page) {
        (void)page;
        showNote(text);
    }
};
