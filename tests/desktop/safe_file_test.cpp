// The desktop's share: the photo copied whole into the pictures folder under a new name, or a
// note saying why not (the disk is full).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "host/share_copy.h"
#include "saved_photo.h"

namespace fs = std::filesystem;

namespace {

class SafeFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/moonlit-safe-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (mounted_) umount2(mounted_dir_.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    // Names in the folder (sorted), to see that nothing was left behind.
    std::string listing(const std::string& d) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(d)) names.insert(e.path().filename().string());
        std::string out;
        for (const auto& n : names) out += n + " ";
        return out;
    }
    // A small full disk of our own; false (the test skips) when mounting is not allowed.
    bool fullDisk(std::string* where) {
        mounted_dir_ = path("disk");
        fs::create_directory(mounted_dir_);
        if (geteuid() != 0 || mount("tmpfs", mounted_dir_.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
        mounted_ = true;
        write(mounted_dir_ + "/filler", std::string(60 * 1024, 'x'));  // room for a few KiB only
        *where = mounted_dir_;
        return true;
    }

    std::string dir_, mounted_dir_;
    bool mounted_ = false;
};

TEST_F(SafeFile, ShareCopiesWholeOrSaysWhy) {
    const std::string photo = path(kSavedPhotoFile);
    const std::string pictures = path("Pictures");
    ShareResult none = sharePhoto(photo, pictures, "shot");
    EXPECT_EQ(none.saved, "");
    EXPECT_NE(none.note.find("take a photo first"), std::string::npos);

    write(photo, std::string(20000, 'p'));
    ShareResult first = sharePhoto(photo, pictures, "shot");
    ShareResult second = sharePhoto(photo, pictures, "shot");
    EXPECT_EQ(first.saved, pictures + "/shot.png");
    EXPECT_EQ(second.saved, pictures + "/shot-2.png");
    EXPECT_EQ(read(second.saved), read(photo));
    const char* home = std::getenv("HOME");
    EXPECT_EQ(second.note, "Picture saved to " + homeShortened(second.saved, home ? home : ""));

    std::string disk;
    if (!fullDisk(&disk)) GTEST_SKIP() << "cannot mount a small disk here (needs root)";
    ShareResult full = sharePhoto(photo, disk + "/Pictures", "shot");
    EXPECT_EQ(full.saved, "");
    EXPECT_NE(full.note.find("the disk is full"), std::string::npos) << full.note;
    EXPECT_EQ(listing(disk + "/Pictures"), "");  // no cut-off copy, no empty file
}

// The note names the folder as the player knows it: the home folder as "~".
TEST(ShareNote, TheHomeFolderIsWrittenAsATilde) {
    const struct {
        const char* path;
        const char* home;
        const char* shown;
    } kCases[] = {
        {"/home/ann/Pictures/shot.png", "/home/ann", "~/Pictures/shot.png"},
        {"/home/ann/Pictures/shot.png", "/home/ann/", "~/Pictures/shot.png"},
        {"/home/anna/Pictures/shot.png", "/home/ann", "/home/anna/Pictures/shot.png"},
        {"/media/photos/shot.png", "/home/ann", "/media/photos/shot.png"},
        {"/home/ann", "/home/ann", "/home/ann"},
        {"/srv/shot.png", "/", "/srv/shot.png"},
        {"/srv/shot.png", "", "/srv/shot.png"},
    };
    for (const auto& c : kCases) EXPECT_EQ(homeShortened(c.path, c.home), c.shown) << c.path << " under " << c.home;
}

}  // namespace
