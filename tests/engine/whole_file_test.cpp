// Whole files: only a regular file or a new name is replaced, nothing appears under the name
// before the whole file is written and synced, a failed write leaves nothing behind, a file
// that must not replace one keeps its hands off, and the clean-up at start removes only our
// own old temporaries.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "eng/whole_file.h"

namespace fs = std::filesystem;

namespace {

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/moonlit-whole-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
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
    std::string listing() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
        std::string out;
        for (const auto& n : names) out += n + " ";
        return out;
    }

    std::string dir_;
};

TEST_F(WholeFileTest, OnlyRegularFilesAndNewNamesAreReplaced) {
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
        const std::string why = eng::wholeFileRefusal(c.path);
        if (c.refusal.empty())
            EXPECT_EQ(why, "") << c.path;
        else
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.path << ": " << why;
        // The writer refuses the same names and leaves them as they were.
        eng::WholeFile f;
        std::string error;
        EXPECT_EQ(f.open(c.path, &error), c.refusal.empty()) << c.path;
        EXPECT_EQ(error, why) << c.path;
    }
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_TRUE(fs::is_fifo(path("fifo")));
    EXPECT_EQ(read(path("plain")), "x");
}

TEST_F(WholeFileTest, NothingUnderTheNameUntilCommitted) {
    write(path("dump.txt"), "old");
    {
        eng::WholeFile f;
        std::string error;
        ASSERT_TRUE(f.open(path("dump.txt"), &error)) << error;
        std::fputs("new text", f.file());
        std::fflush(f.file());
        EXPECT_EQ(read(path("dump.txt")), "old");
        EXPECT_EQ(read(f.temporaryPath()), "new text");
        // Dropped without commit: the old file stays, the temporary goes.
    }
    EXPECT_EQ(read(path("dump.txt")), "old");
    EXPECT_EQ(listing(), "dump.txt ");

    eng::WholeFile f;
    std::string error;
    ASSERT_TRUE(f.open(path("dump.txt"), &error));
    std::fputs("new text", f.file());
    ASSERT_TRUE(f.commit(&error)) << error;
    EXPECT_EQ(read(path("dump.txt")), "new text");
    EXPECT_EQ(listing(), "dump.txt ");
    struct stat st {};
    ASSERT_EQ(stat(path("dump.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0044, 0044u);  // readable like any file the user made, not private
}

// A file made not to replace anything (a new store, its journal) leaves a name that appeared
// meanwhile alone, whatever it is.
TEST_F(WholeFileTest, FileThatMustNotReplaceLeavesANewcomerAlone) {
    eng::WholeFile f(eng::WholeFileRules{.refuseOddNames = true, .replace = false, .sync = true});
    std::string error;
    ASSERT_TRUE(f.open(path("store"), &error)) << error;
    std::fputs("ours", f.file());
    write(path("store"), "theirs");
    EXPECT_FALSE(f.commit(&error));
    EXPECT_EQ(f.failure(), EEXIST) << error;
    EXPECT_EQ(read(path("store")), "theirs");
    EXPECT_EQ(listing(), "store ");

    eng::WholeFile g(eng::WholeFileRules{.refuseOddNames = true, .replace = false, .sync = false});
    ASSERT_TRUE(g.open(path("fresh"), &error)) << error;
    std::fputs("ours", g.file());
    ASSERT_TRUE(g.commit(&error)) << error;
    EXPECT_EQ(read(path("fresh")), "ours");
}

// A write cut short (file size limit in a child, as on a full disk): commit reports it and
// leaves neither the partial file nor its temporary.
TEST_F(WholeFileTest, FailedWriteLeavesNothing) {
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        eng::WholeFile f;
        std::string error;
        if (!f.open(path("big.txt"), &error)) _exit(2);
        const std::string block(4096, 'y');
        std::fwrite(block.data(), 1, block.size(), f.file());
        _exit(!f.commit(&error) && f.failure() == EFBIG && error == "File too large" ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(listing(), "");
}

TEST_F(WholeFileTest, CopyIsWholeOrSaysWhy) {
    write(path("photo.png"), std::string(200000, 'p'));
    std::string error;
    ASSERT_TRUE(eng::copyWholeFile(path("photo.png"), path("copy.png"), &error)) << error;
    EXPECT_EQ(read(path("copy.png")), read(path("photo.png")));
    int err = 0;
    EXPECT_FALSE(eng::copyWholeFile(path("none.png"), path("copy2.png"), &error, &err));
    EXPECT_EQ(error.rfind("cannot read " + path("none.png"), 0), 0u) << error;
    fs::create_directory(path("folder"));
    EXPECT_FALSE(eng::copyWholeFile(path("photo.png"), path("folder"), &error, &err));
    EXPECT_EQ(error, "cannot write " + path("folder") + ": it is a folder");
    EXPECT_EQ(listing(), "copy.png folder photo.png ");
}

// Only temporaries of the names asked for, shaped as ours and a minute old, are removed; what
// is removed is told, so it can be said.
TEST_F(WholeFileTest, StaleTemporariesOfOursAreRemovedAndNamed) {
    const std::string names[] = {"Image_Save_lumorix.png.tmp-a1B2c3", "settings.sqlite.tmp-XyZ123",
                                 "settings.sqlite.tmp-XyZ123-wal",    "settings.sqlite-wal.tmp-Qq0000",
                                 "trace.txt.tmp-XyZ123",              "fresh.png.tmp-abcdef",
                                 "Image_Save_lumorix.png.tmp-toolong", ".tmp-abcdef",
                                 "photo.png"};
    for (const std::string& n : names) write(path(n), "x");
    const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const std::string& n : names)
        if (n != "fresh.png.tmp-abcdef") utimes(path(n).c_str(), old);
    write(path("Image_Save_lumorix.png.tmp-young1"), "being written");
    auto removed = eng::removeStaleTemporaries(dir_, {"Image_Save_lumorix.png", "settings.sqlite", "fresh.png"});
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{path("Image_Save_lumorix.png.tmp-a1B2c3"),
                                                 path("settings.sqlite-wal.tmp-Qq0000"),
                                                 path("settings.sqlite.tmp-XyZ123"),
                                                 path("settings.sqlite.tmp-XyZ123-wal")}));
    EXPECT_EQ(listing(), ".tmp-abcdef Image_Save_lumorix.png.tmp-toolong Image_Save_lumorix.png.tmp-young1 "
                         "fresh.png.tmp-abcdef photo.png trace.txt.tmp-XyZ123 ");
}

}  // namespace
