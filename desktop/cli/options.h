// options.h — the desktop program's command line.
//
// Every option is one row of the table in options.cpp, which --help prints.
// Bad arguments give one message and exit status 2 before anything is created.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/ad_cap.h"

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
    std::string recordFile;  // empty: nothing recorded
    bool verbose = false;    // every log line on the terminal, not only the first of each second
    // Every frame drawn, also one in which nothing drawn changed (which is otherwise not drawn
    // again: the screen keeps its picture).
    bool drawEveryFrame = false;
    std::string frameHashesFile;  // script runs: a hash of every frame's picture, one line a frame
    std::string frameCountsFile;  // frames drawn and not drawn per screen, written at the end
    std::string frameQuadsFile;   // script runs: the triangles of every frame drawn
    // The host's full-screen advertisement on the level screen: at most one a minute, or every
    // one, or none.
    AdCap::Policy ads = AdCap::Policy::Capped;
    bool help = false;
    bool version = false;
};

// Parses argv (without the program name). On error returns nothing and sets *error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);

// The usage text printed by --help: every option with one line each, and the keys.
std::string usageText();
// The short form printed after a bad command line.
std::string usageSummary();
// Each option of the help text with a value its parser accepts ("" for a switch).
std::vector<std::pair<std::string, std::string>> optionSamples();

// The user's data folder for the game ($XDG_DATA_HOME or ~/.local/share, + /moonlit_style_show).
std::string defaultDataDir();
// ISO 639-1 code of the system locale (LC_ALL, LC_MESSAGES, LANG), "en" when unknown.
std::string systemLanguage();
