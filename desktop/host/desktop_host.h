// desktop_host.h — the desktop's stand-in for the phone's host activity (the browser page's too).
//
// Answers every row of the game's host call table (host_calls.h) in the in-process registry under
// AppActivityClassName. Interactive runs show cards (a simulated rewarded video with a 5 s
// countdown and a skip button, advertisement cards with a close button, short notes, the quit
// dialog): the desktop's over the game, or those of the HostShow given (the browser page's);
// script runs show none and only the bridge's trace records the calls.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ad_cap.h"
#include "host/share_copy.h"

#include "host.h"

class HostCards;
class HostShow;
struct HostCallRow;

struct DesktopHostConfig {
    bool interactive = true;   // false in script mode: no cards
    float banner = 1.0f;       // what getScaleLevel answers
    std::string picturesDir;   // where shared pictures are copied
    std::function<void()> quit;  // ends the program cleanly
    AdCap::Policy ads = AdCap::Policy::Capped;  // the level screen's full-screen advertisement
    std::function<double()> playSeconds;        // game time so far, for the advertisement cap
    // Where the host's own lines go (the terminal and the log file); standard error when unset.
    std::function<void(const std::string&)> say;
    // Grants a watched rewarded video (it reaches the game like the player's input).
    std::function<void()> reward;
    // Where interactive cards go; null: the desktop's own cards over the game (cards()).
    HostShow* show = nullptr;
    // Hands the saved photo to the player under a dated name `stem` (no extension); null: a copy
    // into picturesDir.
    std::function<ShareResult(const std::string& photo, const std::string& stem)> share;
};

class DesktopHost {
public:
    explicit DesktopHost(DesktopHostConfig config);
    ~DesktopHost();

    // Fills the registry with an answer to every row of the host call table.
    void registerMethods(HostRegistry& registry);
    // The desktop's cards layer (null in script mode, or when cards go to a HostShow given); the
    // program draws it over the game.
    HostCards* cards() const { return cards_.get(); }

    // Hands out the photo this run took (a copy into the pictures folder under a dated name, or
    // the share handed in) and says what came of it; "" when nothing was handed out.
    std::string sharePicture();

private:
    // What the desktop does for one row; rows no screen asks for only say they were called.
    HostRegistry::Method answer(const HostCallRow& row);
    void note(const std::string& text);
    void storePage(const std::string& text, const std::string& page);
    void say(const std::string& line);

    DesktopHostConfig config_;
    AdCap adCap_;
    std::unique_ptr<HostCards> cards_;
    HostShow* show_ = nullptr;  // null in script mode
};

// Shared pictures are named PREFIX + date and time ("moonlit_style_show-20260101-120000.png").
inline constexpr const char* kSharedPicturePrefix = "moonlit_style_show-";
