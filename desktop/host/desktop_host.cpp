/*
 * Answers the game's host calls on the desktop with cards, notes and log lines. registerMethods()
 * walks the call table, has answer() build a handler for each row, and registers it when the
 * handler matches the row's signature. The handlers capture this, so the host must outlive their
 * use. show_ is the switch between the two modes: it stays null in a run that is not interactive,
 * where cards are skipped but sharing a picture still takes place.
 */
#include "host/desktop_host.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "eng/director.h"
#include "eng/engine.h"
#include "host.h"
#include "host_calls.h"
#include "host/host_cards.h"
#include "host/share_copy.h"
#include "saved_photo.h"

namespace fs = std::filesystem;

namespace {

std::string datedName() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    // The prefix becomes part of the strftime format, so it must hold no percent sign. The stamp
    // takes 15 characters and the terminator one, which leaves 48 of the 64 bytes for the prefix.
    const std::string format = std::string(kSharedPicturePrefix) + "%Y%m%d-%H%M%S";
    std::strftime(buf, sizeof buf, format.c_str(), &tm);
    return buf;
}

}  // namespace

DesktopHost::DesktopHost(DesktopHostConfig config) : config_(std::move(config)), adCap_(config_.ads) {
    if (!config_.interactive) return;
    show_ = config_.show;
    // A display given in the config is used as it is and stays the caller's; otherwise the host
    // makes its own cards and keeps them in cards_, with show_ pointing at them.
    if (!show_) {
        cards_ = std::make_unique<HostCards>();
        cards_->showBanner(config_.banner);
        show_ = cards_.get();
    }
}

// Defined here, where HostCards is a complete type, as destroying cards_ needs.
DesktopHost::~DesktopHost() = default;

void DesktopHost::say(const std::string& line) {
    if (config_.say) config_.say(line);
    else std::fprintf(stderr, "host: %s\n", line.c_str());
}

void DesktopHost::note(const std::string& text) {
    if (!show_) return;  // script runs: the trace already records the call
    show_->showNote(text);
    say(text);
}

void DesktopHost::storePage(const std::string& text, const std::string& page) {
    if (!show_) return;
    show_->showStorePage(text, page);
    say(text);
}

std::string DesktopHost::sharePicture() {
    ShareResult shared;
    // A non-null answer is the reason there is nothing to share; it becomes the note, and no copy
    // is attempted.
    if (const char* none = noPhotoToShare(eng::RenderTarget::lastSave(kSavedPhotoFile))) {
        shared.note = none;
    } else {
        const std::string photo = (fs::path(eng::writableDir()) / kSavedPhotoFile).string();
        const std::string stem = datedName();
        shared = config_.share ? config_.share(photo, stem) : sharePhoto(photo, config_.picturesDir, stem);
    }
    // Said in script runs too: the trace records the call, not what came of it.
    if (show_) show_->showNote(shared.note);
    say(shared.note);
    return shared.saved;
}

void DesktopHost::registerMethods(HostRegistry& registry) {
    for (const HostCallRow& row : hostCalls()) {
        HostRegistry::Method method = answer(row);
        // A row left without the answer its signature calls for stays unanswered, as on a host
        // that lacks the method, and the host test names it.
        const std::string_view signature = row.signature;
        // A signature that is neither the float nor the long one is taken as void.
        const bool answered = signature == kFloatSignature ? bool(method.onFloat)
                              : signature == kLongSignature ? bool(method.onLong)
                                                            : bool(method.onVoid);
        if (answered) registry.add(AppActivityClassName, row.method, row.signature, std::move(method));
    }
}

HostRegistry::Method DesktopHost::answer(const HostCallRow& row) {
    HostRegistry::Method m;
    const std::string name = row.method;
    // These rows get a void and a long handler, and the signature decides which one counts. A row
    // with the float signature would find onFloat empty and not be registered.
    if (!row.askedByScreens) {
        // Nothing the desktop could show: they only say they were called.
        m.onVoid = [this, name] { say(name + " called"); };
        m.onLong = [this, name](int64_t v) { say(name + " " + std::to_string(v)); };
        return m;
    }
    switch (row.call) {
        case HostCall::HintRewarded:
            m.onVoid = [this] {
                if (!show_) return;
                // The reward is given from the callback passed to the display, not at the call
                // itself, so asking for the video earns nothing by itself. Without a reward
                // function in the config the game is called back directly.
                show_->showRewardedVideo([this] {
                    if (config_.reward) config_.reward();
                    else callCppMethod();
                });
            };
            break;
        case HostCall::GetScaleView:
            m.onFloat = [banner = config_.banner] { return banner; };
            break;
        case HostCall::ShowVideo:
        case HostCall::AppLovinFullAd:
            m.onVoid = [this] {
                if (show_) show_->showAdvert("Advertisement");
            };
            break;
        case HostCall::ShowAdFullScreen:
            // The level screen asks for this one on every visit.
            m.onVoid = [this] {
                // Checked before the cap, so a run without a display does not use up the interval.
                if (!show_) return;
                std::string why;
                // Without a play clock each request counts as time 0. Under the cap the first is
                // then shown and later ones are refused, since 0 - 0 is below 60.
                if (adCap_.allow(config_.playSeconds ? config_.playSeconds() : 0.0, &why)) show_->showAdvert("Advertisement");
                else say(why);
            };
            break;
        case HostCall::ShareApp:
        case HostCall::ShareFb:
        case HostCall::ShareTwitter:
            m.onVoid = [this] { sharePicture(); };
            break;
        case HostCall::RateUs:
            m.onVoid = [this] { storePage("Thank you for rating Moonlit Style Show!", "rate"); };
            break;
        case HostCall::MoreGames:
            m.onVoid = [this] { storePage("More games would open in the store", "more-games"); };
            break;
        case HostCall::Game1Link:
        case HostCall::Game2Link:
        case HostCall::Game3Link:
        case HostCall::Game4Link: {
            // Relies on the four link values standing next to each other in HostCall: Game3Link is
            // two past Game1Link, which gives game 3.
            const int game = static_cast<int>(row.call) - static_cast<int>(HostCall::Game1Link) + 1;
            m.onVoid = [this, game, name] {
                storePage("Game " + std::to_string(game) + " would open in the store", name);
            };
            break;
        }
        case HostCall::ExitDialog:
            m.onVoid = [this] {
                if (show_) show_->showQuestion("Quit the game?", config_.quit);
            };
            break;
        // A call with no case leaves m empty, and registerMethods() then skips the row.
        default:
            break;
    }
    return m;
}
