#include "host/desktop_host.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "eng/engine.h"
#include "globals.h"
#include "host.h"
#include "host/host_cards.h"
#include "host/share_copy.h"

namespace fs = std::filesystem;

namespace {

// Host methods with nothing to show on the desktop: they only say they were called.
const char* const kQuietMethods[] = {
    "showAd", "hideAd", "Prealod_fullad", "game_desc", "playphone_showLederBoard",
    "playphone_submitscore", "showChartboost_FULLAD", "showChartboost_MOREAPP",
    "showChartboost_VIDEOADD", "showChartboost_VIDEO_ADD", "Adcolony_V4V_Video", "APPNEXT_VIDEO_AD", "viewBoard",
    "showLeaderBoard", "isSignedIn", "gameServicesSignIn", "gameServicesSignOut", "unlockAchievement",
    "incrementAchievement", "showAchievements", "showLeaderboard",
};

std::string datedName() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    const std::string format = std::string(kSharedPicturePrefix) + "%Y%m%d-%H%M%S";
    std::strftime(buf, sizeof buf, format.c_str(), &tm);
    return buf;
}

}  // namespace

std::string defaultPicturesDir() {
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) return x;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/Pictures";
    return "Pictures";
}

DesktopHost::DesktopHost(DesktopHostConfig config) : config_(std::move(config)), adCap_(config_.ads) {
    if (config_.interactive) {
        cards_ = std::make_unique<HostCards>();
        cards_->showBanner(config_.banner);
    }
}

DesktopHost::~DesktopHost() = default;

void DesktopHost::say(const std::string& line) {
    if (config_.say) config_.say(line);
    else std::fprintf(stderr, "host: %s\n", line.c_str());
}

void DesktopHost::note(const std::string& text) {
    if (!cards_) return;  // script runs: the trace already records the call
    cards_->showNote(text);
    say(text);
}

std::string DesktopHost::sharePicture() {
    const std::string photo = (fs::path(eng::writableDir()) / "Image_Save_lumorix.png").string();
    const ShareResult shared = sharePhoto(photo, config_.picturesDir, datedName());
    note(shared.note);
    return shared.saved;
}

void DesktopHost::registerMethods(HostRegistry& registry) {
    const std::string cls = AppActivityClassName;
    auto addVoid = [&](const char* name, std::function<void()> fn) {
        HostRegistry::Method m;
        m.onVoid = std::move(fn);
        registry.add(cls, name, "()V", std::move(m));
    };

    addVoid("callRewardedVideo", [this] {
        if (!cards_) return;
        cards_->showRewardedVideo([this] {
            if (config_.reward) config_.reward();
            else callCppMethod();
        });
    });
    for (const char* ad : {"displayVideoAds", "AppLovin_FullAd"}) {
        addVoid(ad, [this] {
            if (cards_) cards_->showAdvert("Advertisement");
        });
    }
    // The level screen asks for this one on every visit.
    addVoid("showFullAd", [this] {
        if (!cards_) return;
        std::string why;
        if (adCap_.allow(config_.playSeconds ? config_.playSeconds() : 0.0, &why)) cards_->showAdvert("Advertisement");
        else say(why);
    });
    for (const char* share : {"shareFb", "shareTwitter", "shareApp"}) {
        const std::string name = share;
        addVoid(share, [this, name] {
            sharePicture();
        });
    }
    addVoid("rateUs", [this] { note("Thank you for rating Moonlit Style Show!"); });
    addVoid("moreGames", [this] { note("More games would open in the store"); });
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "game" + std::to_string(i) + "_link";
        addVoid(name.c_str(), [this, i] { note("Game " + std::to_string(i) + " would open in the store"); });
    }
    addVoid("extiDialog", [this] {
        if (cards_) cards_->showQuestion("Quit the game?", config_.quit);
    });

    HostRegistry::Method scale;
    const float banner = config_.banner;
    scale.onFloat = [banner] { return banner; };
    registry.add(cls, "getScaleLevel", "()F", std::move(scale));

    HostRegistry::Method score;
    score.onLong = [this](int64_t v) { say("Submit_Score " + std::to_string(v)); };
    registry.add(cls, "Submit_Score", "(J)V", std::move(score));

    for (const char* quiet : kQuietMethods) {
        const std::string name = quiet;
        addVoid(quiet, [this, name] { say(name + " called"); });
    }
}
