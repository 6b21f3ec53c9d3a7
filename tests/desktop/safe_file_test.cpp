// Files the desktop program writes for the user: only a regular file or a new name is replaced,
// nothing appears under the real name before the whole file is written, a failed write leaves
// nothing behind, and the share copy says when the disk is full.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "files/safe_file.h"
#include "host/share_copy.h"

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

TEST_F(SafeFile, OnlyRegularFilesAndNewNamesAreReplaced) {
    write(path("plain"), "x");
    fs::create_symlink(path("plain"), path("link"));
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(path("folder"));
    struct Case {
        std::string path, refusal;
    } cases[] = {
        {path("new.png"), ""},
        {path("plain"), ""},
        {path("link"), "symbolic link"},
        {path("fifo"), "not a regular file"},
        {path("folder"), "folder"},
        {"/dev/null", "not a regular file"},
        {"", "no file name"},
    };
    for (const Case& c : cases) {
        const std::string why = safe_file::refusal(c.path);
        if (c.refusal.empty())
            EXPECT_EQ(why, "") << c.path;
        else
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.path << ": " << why;
        // The atomic writer refuses the same names and leaves them as they were.
        safe_file::AtomicFile f;
        std::string error;
        EXPECT_EQ(f.open(c.path, &error), c.refusal.empty()) << c.path;
    }
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_TRUE(fs::is_fifo(path("fifo")));
    EXPECT_EQ(read(path("plain")), "x");
}

TEST_F(SafeFile, NothingUnderTheRealNameUntilCommitted) {
    write(path("dump.txt"), "old");
    {
        safe_file::AtomicFile f;
        std::string error;
        ASSERT_TRUE(f.open(path("dump.txt"), &error)) << error;
        std::fputs("new text", f.file());
        std::fflush(f.file());
        EXPECT_EQ(read(path("dump.txt")), "old");
        // Dropped without commit: the old file stays, the temporary goes.
    }
    EXPECT_EQ(read(path("dump.txt")), "old");
    EXPECT_EQ(listing(dir_), "dump.txt ");

    safe_file::AtomicFile f;
    std::string error;
    ASSERT_TRUE(f.open(path("dump.txt"), &error));
    std::fputs("new text", f.file());
    ASSERT_TRUE(f.commit(&error)) << error;
    EXPECT_EQ(read(path("dump.txt")), "new text");
    EXPECT_EQ(listing(dir_), "dump.txt ");
    struct stat st {};
    ASSERT_EQ(stat(path("dump.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0044, 0044u);  // readable like any file the user made, not private
}

// A write cut short (file size limit in a child, as on a full disk): commit reports it and
// leaves neither the partial file nor its temporary.
TEST_F(SafeFile, FailedWriteLeavesNothing) {
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        safe_file::AtomicFile f;
        std::string error;
        if (!f.open(path("big.txt"), &error)) _exit(2);
        const std::string block(4096, 'y');
        std::fwrite(block.data(), 1, block.size(), f.file());
        _exit(!f.commit(&error) && error.find("cannot write " + path("big.txt")) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(listing(dir_), "");
}

TEST_F(SafeFile, StaleTemporariesOfOursAreRemovedFreshOnesKept) {
    const std::string names[] = {"Image_Save_lumorix.png.tmp-a1B2c3", "trace.txt.tmp-XyZ123", "fresh.png.tmp-abcdef",
                                 "notes.tmp-toolong", ".tmp-abcdef", "photo.png"};
    for (const std::string& n : names) write(path(n), "x");
    const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const std::string& n : names)
        if (n != "fresh.png.tmp-abcdef") utimes(path(n).c_str(), old);
    // In a folder of the user's, only those of our own names.
    EXPECT_EQ(safe_file::removeStaleTemporaries(dir_, "trace"), 1);
    EXPECT_TRUE(fs::exists(path("Image_Save_lumorix.png.tmp-a1B2c3")));
    EXPECT_EQ(safe_file::removeStaleTemporaries(dir_), 1);
    EXPECT_EQ(listing(dir_), ".tmp-abcdef fresh.png.tmp-abcdef notes.tmp-toolong photo.png ");
}

TEST_F(SafeFile, ShareCopiesWholeOrSaysWhy) {
    const std::string photo = path("Image_Save_lumorix.png");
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

    std::string disk;
    if (!fullDisk(&disk)) GTEST_SKIP() << "cannot mount a small disk here (needs root)";
    ShareResult full = sharePhoto(photo, disk + "/Pictures", "shot");
    EXPECT_EQ(full.saved, "");
    EXPECT_NE(full.note.find("the disk is full"), std::string::npos) << full.note;
    EXPECT_EQ(listing(disk + "/Pictures"), "");  // no cut-off copy, no empty file
}

}  // namespace
