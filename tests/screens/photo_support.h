// photo_support.h — fixture of the photo view tests: the screen fixture with stand-in sizes for
// the stage's pictures and a stand-in star burst description when the resources have none, so
// the tests hold whatever the art looks like; and the capture as a player takes it.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eng/node.h"
#include "eng/particles.h"
#include "eng/sprite.h"
#include "photo_view_playarea.h"
#include "saved_photo.h"
#include "screen_fixture.h"

namespace photo_test {

// Stand-in sizes for pictures the resource folder does not have (yet).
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
constexpr const char* kSaved = kSavedPhotoFile;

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

class PhotoTest : public ScreenTest {
protected:
    PhotoTest() : ScreenTest(photoOptions()) {}

    void SetUp() override {
        ScreenTest::SetUp();
        standIn(kStandIns);
    }

    photo_view_playarea* start() {
        h.run(photo_view_playarea::createScene());
        return screen();
    }
    photo_view_playarea* screen() const { return h.screen<photo_view_playarea>(); }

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

};

// Children of a node in the order they were added.
inline std::vector<eng::Node*> inCreationOrder(const eng::Node* parent) {
    std::vector<eng::Node*> kids = parent->getChildren();
    std::sort(kids.begin(), kids.end(),
              [](eng::Node* a, eng::Node* b) { return a->getArrivalOrder() < b->getArrivalOrder(); });
    return kids;
}

}  // namespace photo_test
