// photo_support.h — shared fixture of the photo view tests.
//
// A fresh engine per test with every global at its initial value and a host that offers the
// methods the photo view and the level screen call, answering `hostScale` for the squeeze.
// Pictures missing from the resource folder get a stand-in size, and a missing star burst
// description a stand-in file, so the tests hold whatever the art looks like. Tap points come
// from the nodes' boxes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "eng/eng.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "photo_view_playarea.h"
#include "test_reset.h"

namespace photo_test {

// Stand-in sizes for pictures the resource folder does not have (yet).
struct StandIn {
    const char* file;
    int w, h;
};
inline const StandIn kStandIns[] = {
    {"Dress_I Pad Size_lumorix.png", 768, 1024}, {"Main-BG-1_lumorix.png", 768, 1024},
    {"Main-BG-2_lumorix.png", 768, 1024},        {"Main-BG-3_lumorix.png", 768, 1024},
    {"Main-BG-4_lumorix.png", 768, 1024},        {"Main-BG-5_lumorix.png", 768, 1024},
    {"Camera-Button_lumorix.png", 110, 110},     {"Bg-Change-Button_lumorix.png", 110, 110},
    {"video_ads_button_lumorix.png", 120, 120},  {"IPhone_6S_Rose_Gold_lumorix.png", 760, 1400},
    {"black_bg_lumorix.png", 80, 110},           {"Menu-Button_lumorix.png", 100, 100},
    {"FaceBook_sharing_lumorix.png", 100, 100},  {"Twitter_sharing_lumorix.png", 100, 100},
    {"Setting_close_lumorix.png", 90, 90},       {"Setting-Button_lumorix.png", 100, 100},
    {"Sound-On.png", 100, 100},                  {"Sound-Off.png", 100, 100},
    {"main_Share-Button_lumorix.png", 100, 100}, {"More_lumorix.png", 100, 100},
};

constexpr const char* kStarBurst = "Complete_Star_Blue_Particle.plist";
constexpr const char* kSaved = "Image_Save_lumorix.png";

// The built resource folder seen through links, plus a stand-in star burst when it has none.
// Made once per test program and removed when it ends.
inline const std::string& resourceFolder() {
    struct Folder {
        std::string path;
        Folder() {
            namespace fs = std::filesystem;
            std::string pattern = (fs::temp_directory_path() / "moonlit-photo-XXXXXX").string();
            if (!mkdtemp(pattern.data())) return;
            path = pattern;
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(MOONLIT_RESOURCE_DIR, ec))
                fs::create_symlink(entry.path(), fs::path(path) / entry.path().filename(), ec);
            if (!fs::exists(fs::path(path) / kStarBurst)) {
                std::ofstream(fs::path(path) / kStarBurst)
                    << "<plist><dict><key>maxParticles</key><integer>40</integer>"
                       "<key>particleLifespan</key><real>1</real><key>duration</key><real>0.5</real>"
                       "<key>startParticleSize</key><real>20</real></dict></plist>";
            }
        }
        ~Folder() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
    return folder.path;
}

inline eng::testing::HarnessOptions photoOptions() {
    eng::testing::HarnessOptions options;
    options.resourceDir = resourceFolder();
    return options;
}

class PhotoTest : public ::testing::Test {
protected:
    PhotoTest() : h(photoOptions()) {}

    void SetUp() override {
        resetGameForTest();
        setMainThreadHere();
        registry_ = std::make_shared<HostRegistry>();
        for (const char* name : {"displayVideoAds", "AppLovin_FullAd", "shareFb", "shareTwitter",
                                 "showFullAd", "moreGames", "shareApp"}) {
            registry_->add(AppActivityClassName, name, "()V", {});
        }
        HostRegistry::Method scale;
        scale.onFloat = [this] { return hostScale; };
        registry_->add(AppActivityClassName, "getScaleLevel", "()F", scale);
        setHostLookup(registry_);
        for (const StandIn& s : kStandIns) {
            if (!std::filesystem::exists(eng::resourcePath(s.file))) h.render().addVirtualImage(s.file, s.w, s.h);
        }
    }
    void TearDown() override {
        setHostLookup(nullptr);
        eng::Director::get()->getEventDispatcher()->setEnabled(true);
        resetGameForTest();
    }

    photo_view_playarea* start() {
        h.run(photo_view_playarea::createScene());
        return screen();
    }
    photo_view_playarea* screen() const { return h.screen<photo_view_playarea>(); }

    // The centre of a node's box on the screen.
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Rect r = node->getWorldBoundingBox();
        return {r.midX(), r.midY()};
    }
    void tapNode(const eng::Node* node) { h.tap(centreOf(node)); }
    // Presses the camera and plays the frame on which the picture is taken (the one the press
    // comes in: its timer of 0 s runs in it) and one more; the finger is lifted after them.
    // Returns the game time of the capture.
    double capture() {
        const eng::Vec2 at = centreOf(screen()->camera_button);
        h.down(at);
        h.frame();
        const double taken = h.time();
        h.frame();
        h.up(at);
        return taken;
    }
    // Capture, then wait until the popup has grown to its full size.
    void openPopup() {
        capture();
        h.seconds(1.2);
    }

    int countTrace(const std::string& event, size_t from = 0) const {
        const auto& t = h.traces();
        return static_cast<int>(std::count(t.begin() + static_cast<long>(std::min(from, t.size())), t.end(), event));
    }
    size_t traceMark() const { return h.traces().size(); }
    static bool inputOn() { return eng::Director::get()->getEventDispatcher()->isEnabled(); }

    // The star bursts on the stage, oldest first.
    std::vector<eng::ParticleSystem*> bursts() const {
        std::vector<eng::ParticleSystem*> out;
        for (eng::Node* n : screen()->getChildren())
            if (auto* p = dynamic_cast<eng::ParticleSystem*>(n)) out.push_back(p);
        std::sort(out.begin(), out.end(),
                  [](eng::Node* a, eng::Node* b) { return a->getArrivalOrder() < b->getArrivalOrder(); });
        return out;
    }

    eng::testing::Harness h;
    std::shared_ptr<HostRegistry> registry_;
    float hostScale = 1.0f;
};

// Children of a node in the order they were added.
inline std::vector<eng::Node*> inCreationOrder(const eng::Node* parent) {
    std::vector<eng::Node*> kids = parent->getChildren();
    std::sort(kids.begin(), kids.end(),
              [](eng::Node* a, eng::Node* b) { return a->getArrivalOrder() < b->getArrivalOrder(); });
    return kids;
}

}  // namespace photo_test
