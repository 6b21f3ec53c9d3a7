// The game starting on a damaged store file or in a folder it cannot write: the file is set
// aside (or left alone) with a log line, the game launches, reaches the main menu and grants a
// reward, and nothing crashes.
//
// The read-only cases run in a child process that drops to an unprivileged user when the test
// runs as root, since root writes through any permission bits.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "GameApp.h"
#include "HelloWorld.h"
#include "eng/settings.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "test_reset.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStoreFile = "settings.sqlite";

// A store the game wrote: first-run defaults, the dress-up dresses unlocked, language 3.
void writeGoodStore(const std::string& dir) {
    eng::Settings s;
    s.open(dir + "/" + kStoreFile);
    s.setInt("temp", 1);
    for (const ItemCategory& c : kItemCategories) s.setBool(c.key, false);
    s.setBool("dress", true);
    s.setInt("set_language", 3);
    // Enough rows for several pages, so a cut lands inside the table.
    for (int i = 0; i < 300; ++i) s.setInt("padding row number " + std::to_string(i), i);
    s.flush();
}

void truncated(const std::string& dir) {
    writeGoodStore(dir);
    const fs::path p = fs::path(dir) / kStoreFile;
    fs::resize_file(p, fs::file_size(p) / 2 + 100);
}

void randomBytes(const std::string& dir) {
    std::mt19937 rng(99);
    std::string bytes(16384, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    std::ofstream(fs::path(dir) / kStoreFile, std::ios::binary | std::ios::trunc) << bytes;
}

void wrongSchema(const std::string& dir) {
    sqlite3* db = nullptr;
    sqlite3_open((fs::path(dir) / kStoreFile).c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE settings(key TEXT, value TEXT); INSERT INTO settings VALUES('dress', 'yes')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A fresh folder that another user may enter.
std::string makeDir(std::string pattern = "/tmp/moonlit-store-XXXXXX") {
    if (!mkdtemp(pattern.data())) return {};
    chmod(pattern.c_str(), 0755);
    return pattern;
}

// Launches the game in `dir`, plays the loading screen through to the main menu and grants a
// watched video for the shoes. Empty when all went as it should, else what did not.
std::string launchAndPlay(const std::string& dir, std::vector<std::string>* logs) {
    resetGameForTest();
    setMainThreadHere();
    setHostLookup(std::make_shared<HostRegistry>());
    eng::testing::HarnessOptions options;
    options.writableDir = dir;
    eng::testing::Harness h(options);
    GameApp app;
    app.didFinishLaunching();
    h.seconds(10.5);
    std::string problem;
    if (!h.screen<HelloWorld>()) problem = "the main menu did not come up";
    get_free_shoes_video = 1;
    callCppMethod();
    if (!eng::Settings::get()->getBool("shoes")) problem = "the reward was not granted";
    h.seconds(1);
    *logs = h.logs();
    setHostLookup(nullptr);
    return problem;
}

int countMentions(const std::vector<std::string>& logs, const std::string& text) {
    int n = 0;
    for (const std::string& l : logs) n += l.find(text) != std::string::npos;
    return n;
}

struct Damage {
    const char* name;
    void (*spoil)(const std::string& dir);
};

class DamagedStore : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStore, IsSetAsideAndTheGameStartsFresh) {
    const std::string dir = makeDir();
    ASSERT_FALSE(dir.empty());
    GetParam().spoil(dir);
    std::vector<std::string> logs;
    EXPECT_EQ(launchAndPlay(dir, &logs), "");
    EXPECT_EQ(countMentions(logs, "settings store damaged, moved aside"), 1);
    EXPECT_TRUE(fs::exists(fs::path(dir) / "settings.sqlite.damaged-1"));

    // The fresh store took the first-run defaults and the reward, and keeps them.
    eng::Settings again;
    ASSERT_TRUE(again.open(dir + "/" + kStoreFile));
    EXPECT_EQ(again.getInt("temp"), 1);
    EXPECT_TRUE(again.getBool("shoes"));
    EXPECT_FALSE(again.getBool("dress"));
    again.close();
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStore,
                         ::testing::Values(Damage{"Truncated", truncated}, Damage{"RandomBytes", randomBytes},
                                           Damage{"WrongSchema", wrongSchema}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs `body` in a child process as a user that cannot write `dir` (chmod 0555 on it and
// fileMode, 0444 unless said, on its files). The child's answer: empty when all went well, else
// what did not.
std::string inReadOnlyFolder(const std::string& dir, const std::function<std::string()>& body,
                             mode_t fileMode = 0444) {
    for (const auto& e : fs::directory_iterator(dir)) chmod(e.path().c_str(), fileMode);
    chmod(dir.c_str(), 0555);
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string answer;
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) answer = "cannot drop root";
        if (answer.empty() && access(dir.c_str(), W_OK) == 0) answer = "folder still writable";
        if (answer.empty()) answer = body();
        if (answer.empty()) answer = "ok";
        if (write(fds[1], answer.data(), answer.size()) < 0) _exit(3);
        _exit(0);
    }
    close(fds[1]);
    std::string answer;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    chmod(dir.c_str(), 0755);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child crashed, status " + std::to_string(status);
    return answer == "ok" ? "" : answer;
}

// A sound store in a folder the game may not write: the player's unlocks and language are still
// read, the game runs with changes kept in memory, and the file stays as it was.
TEST(ReadOnlyFolder, GoodStoreIsReadAndLeftAlone) {
    // Characters that mean something in a URI, in case the path is handed to SQLite as one.
    const std::string dir = makeDir("/tmp/moonlit store ?#%-XXXXXX");
    ASSERT_FALSE(dir.empty());
    writeGoodStore(dir);
    const auto before = fs::last_write_time(fs::path(dir) / kStoreFile);
    const std::string problem = inReadOnlyFolder(dir, [&dir] {
        std::vector<std::string> logs;
        std::string p = launchAndPlay(dir, &logs);
        if (!p.empty()) return p;
        if (countMentions(logs, "read-only") != 1) return std::string("no single read-only log line");
        eng::Settings store;
        store.open(dir + "/" + kStoreFile);
        if (!store.getBool("dress") || store.getInt("set_language") != 3) return std::string("unlocks not read");
        return std::string();
    });
    EXPECT_EQ(problem, "");
    EXPECT_EQ(fs::last_write_time(fs::path(dir) / kStoreFile), before);
    fs::remove_all(dir);
}

// The same with the store file itself writable: its journals still cannot be made beside it, so
// it is read all the same and left alone.
TEST(ReadOnlyFolder, WritableStoreInAReadOnlyFolderIsRead) {
    const std::string dir = makeDir();
    ASSERT_FALSE(dir.empty());
    writeGoodStore(dir);
    const auto before = fs::last_write_time(fs::path(dir) / kStoreFile);
    const std::string problem = inReadOnlyFolder(dir, [&dir] {
        if (access((dir + "/" + kStoreFile).c_str(), W_OK) != 0) return std::string("store not writable");
        std::vector<std::string> logs;
        std::string p = launchAndPlay(dir, &logs);
        if (!p.empty()) return p;
        if (countMentions(logs, "read-only") != 1) return std::string("no single read-only log line");
        if (countMentions(logs, "moved aside") != 0) return std::string("tried to set the store aside");
        eng::Settings store;
        store.open(dir + "/" + kStoreFile);
        if (!store.getBool("dress") || store.getInt("set_language") != 3) return std::string("unlocks not read");
        return std::string();
    }, 0666);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(fs::last_write_time(fs::path(dir) / kStoreFile), before);
    fs::remove_all(dir);
}

// A damaged store that cannot be moved aside: the game starts from defaults in memory.
TEST(ReadOnlyFolder, DamagedStoreThatCannotMoveKeepsTheGameInMemory) {
    const std::string dir = makeDir();
    ASSERT_FALSE(dir.empty());
    randomBytes(dir);
    const std::string problem = inReadOnlyFolder(dir, [&dir] {
        std::vector<std::string> logs;
        std::string p = launchAndPlay(dir, &logs);
        if (!p.empty()) return p;
        if (countMentions(logs, "cannot be moved aside") != 1) return std::string("no single moved-aside log line");
        return std::string();
    });
    EXPECT_EQ(problem, "");
    EXPECT_FALSE(fs::exists(fs::path(dir) / "settings.sqlite.damaged-1"));
    EXPECT_EQ(fs::file_size(fs::path(dir) / kStoreFile), 16384u);
    fs::remove_all(dir);
}

}  // namespace
