// The desktop program's share after a capture that failed in a data folder the game may not
// change: what lies under the photo's name is not this run's picture, so nothing is handed out,
// the player is told there is nothing to share, and the game plays on to the end.
//
// Root writes through any permission bits, so when the tests run as root (as on CI) the program
// runs as the unprivileged user nobody.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "program_run.h"
#include "saved_photo.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNobody = 65534;
// The child's exit status when it could not become nobody.
constexpr int kCannotDropRoot = 120;

const std::string kOlderPhoto = "the photo an earlier run took";

// The main menu's play button, the level screen's photo stage, the camera, then the popup's
// Facebook button once it has grown.
constexpr const char kScript[] =
    "wait 13\n"
    "tap 150 200\n"
    "wait 1.5\n"
    "tap 540 900\n"
    "wait 1.5\n"
    "tap 85 750\n"
    "wait 1.5\n"
    "tap 260 280\n"
    "wait 0.5\n"
    "quit\n";

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void dropRoot() {
    if (geteuid() != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(kCannotDropRoot);
}

class FailedCaptureShare : public reliability::ProgramTest {
protected:
    FailedCaptureShare() : ProgramTest("/tmp/moonlit-share-XXXXXX") {}
    void SetUp() override {
        ProgramTest::SetUp();
        if (IsSkipped()) return;
        chmod(dir_.c_str(), 0755);
        fs::create_directories(data() + "/Pictures");
        fs::create_directories(dir_ + "/out");
        // The share could copy into its folder, were it to; the log can be written.
        chmod((data() + "/Pictures").c_str(), 0777);
        chmod((dir_ + "/out").c_str(), 0777);
        std::ofstream(photo(), std::ios::binary) << kOlderPhoto;
        script_ = file("share.txt", kScript);
        chmod(script_.c_str(), 0644);
    }
    void TearDown() override {
        chmod(data().c_str(), 0755);
        ProgramTest::TearDown();
    }
    std::string data() const { return dir_ + "/data"; }
    std::string photo() const { return data() + "/" + kSavedPhotoFile; }
    std::string log() const { return dir_ + "/out/log.txt"; }

    // Plays the script with the data folder unwritable and the older photo given `photoMode`.
    reliability::ProgramRun play(mode_t photoMode) {
        chmod(photo().c_str(), photoMode);
        chmod(data().c_str(), 0555);
        return runAsGiven({"--headless", "--seed", "3", "--lang", "en", "--data-dir", data(), "--script", script_,
                           "--log", log()},
                          true, dropRoot);
    }
    // What the whole run must show, whatever became of the older photo.
    void expectNothingShared(const reliability::ProgramRun& r) {
        EXPECT_EQ(r.code(), 0) << "the game plays on to the end\n" << r.output;
        const std::string said = contents(log());
        EXPECT_NE(said.find("cannot save picture " + photo()), std::string::npos) << said;
        EXPECT_NE(said.find("host: Nothing to share: the photo could not be saved"), std::string::npos)
            << said;
        EXPECT_EQ(said.find("Picture saved to"), std::string::npos) << said;
        EXPECT_TRUE(fs::is_empty(data() + "/Pictures"));
    }

    std::string script_;
};

// The older photo may be written but not removed: it is emptied, and the empty file is not
// handed out.
TEST_F(FailedCaptureShare, AnEmptiedOlderPhotoIsNotShared) {
    const reliability::ProgramRun r = play(0666);
    if (r.code() == kCannotDropRoot) GTEST_SKIP() << "cannot run as nobody, and root writes anywhere";
    expectNothingShared(r);
    EXPECT_NE(contents(log()).find("the older picture under that name is emptied"), std::string::npos);
    EXPECT_EQ(contents(photo()), "");
}

// Neither folder nor photo may be changed: the previous run's photo stays, and is not handed out
// as this run's.
TEST_F(FailedCaptureShare, AnOlderPhotoInAReadOnlyFolderIsNotShared) {
    const reliability::ProgramRun r = play(0444);
    if (r.code() == kCannotDropRoot) GTEST_SKIP() << "cannot run as nobody, and root writes anywhere";
    expectNothingShared(r);
    EXPECT_NE(contents(log()).find("the older picture under that name could not be removed"), std::string::npos);
    EXPECT_EQ(contents(photo()), kOlderPhoto);
}

}  // namespace
