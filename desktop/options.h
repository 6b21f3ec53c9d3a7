// options.h — the desktop program's command line.
//
//   moonlit_style_show [--data-dir DIR] [--assets DIR] [--lang CODE] [--banner F] [--seed N]
//                      [--window WxH] [--headless] [--script FILE] [--log FILE] [--trace FILE]
// Bad arguments give one message and exit status 2 before anything is created.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
    std::string dataDir;    // empty: the user's data folder for the game
    std::string assetsDir;  // empty: the folder the build made
    std::string lang;       // empty: from the system locale
    float banner = 1.0f;    // squeeze factor the host answers (1: no banner)
    bool bannerSet = false;
    uint64_t seed = 1;
    int windowWidth = 576;
    int windowHeight = 768;
    bool windowSet = false;
    bool headless = false;
    std::string scriptFile;
    std::string logFile;
    std::string traceFile;
    bool help = false;
};

// Parses argv (without the program name). On error returns nothing and sets *error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);

// The usage text printed by --help.
const char* usageText();

// The user's data folder for the game ($XDG_DATA_HOME or ~/.local/share, + /moonlit_style_show).
std::string defaultDataDir();
// ISO 639-1 code of the system locale (LC_ALL, LC_MESSAGES, LANG), "en" when unknown.
std::string systemLanguage();
