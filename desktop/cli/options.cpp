/*
 * Turns the argument list into an Options value, builds the help texts, and works out two defaults
 * from the environment: the data folder and the language. parseOptions walks the arguments once
 * and tries kSwitches, then kNamedFiles, then a chain of options that have checks of their own.
 * kOptions feeds only the help and the sample list, so a new option needs a row there as well as a
 * place in the parser. A bad argument drops the half-filled Options and leaves one message in
 * *error.
 */
#include "cli/options.h"

#include "cli/numbers.h"

#include <cerrno>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Narrows after the finite check, so a tiny value can arrive as zero: 1e-60 is a finite double but
// 0 as a float. A caller's range test therefore belongs after this call, on the float.
bool parseFloat(const std::string& s, float* out) {
    double v = 0;
    if (!parseFinite(s, &v)) return false;
    *out = static_cast<float>(v);
    return true;
}

// Takes 0 to INT64_MAX, so the upper half of uint64_t is refused: 9223372036854775807 passes,
// 9223372036854775808 fails.
bool parseUnsigned(const std::string& s, uint64_t* out) {
    int64_t v = 0;
    if (!parseWhole(s, 0, INT64_MAX, &v)) return false;
    *out = static_cast<uint64_t>(v);
    return true;
}

// Splits at the first 'x'. "600x" leaves an empty height and "600x800x2" leaves "800x2", and the
// number parser refuses both. *w and *h are written only when both sides pass.
bool parseWindow(const std::string& s, int* w, int* h) {
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!parseUnsigned(s.substr(0, x), &a) || !parseUnsigned(s.substr(x + 1), &b)) return false;
    // Compared as 64-bit values, because a cast to int first could bring a huge number back into
    // the range.
    if (a < 64 || b < 64 || a > 8192 || b > 8192) return false;
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
}

// Checks the shape only: "ja" passes, "JA" and "jpn" fail, and a pair that names no language
// passes too.
bool isLanguageCode(const std::string& s) {
    if (s.size() != 2) return false;
    for (char c : s)
        if (c < 'a' || c > 'z') return false;
    return true;
}

// One row per option: what --help prints, and a sample value the tests feed the parser.
struct OptionHelp {
    const char* name;
    // Must not be null, since usageText reads its first character.
    const char* value;   // "" for a switch
    // Null keeps the option out of optionSamples.
    const char* sample;  // a value the parser accepts
    const char* what;
};

// --script has no sample because the parser accepts only a file it can open, so no fixed name
// would do on every machine.
const OptionHelp kOptions[] = {
    {"--data-dir", "DIR", "/tmp", "settings store and saved photo (default: ~/.local/share/moonlit_style_show)"},
    {"--assets", "DIR", "/tmp", "the game's pictures, sounds and fonts (default: the ones the build made)"},
    {"--lang", "CODE", "ja", "device language, two letters (default: from the system locale)"},
    {"--banner", "F", "0.9", "host squeeze factor in (0, 1], the game keeps 0.5 to 1; a banner fills the strip"},
    {"--seed", "N", "7", "seed of the game's random numbers (default 1); a replay needs the same one"},
    {"--window", "WxH", "600x800", "window size in pixels (default 576x768)"},
    {"--headless", "", "", "no window: draw off screen (for --script)"},
    {"--script", "FILE", nullptr, "play FILE on fixed 1/60 s frames, then exit (0 done, 1 a command failed)"},
    {"--record", "FILE", "rec.script", "write what the player (or the script) does to FILE, as a script"},
    {"--log", "FILE", "log.txt", "write every log line to FILE"},
    {"--trace", "FILE", "trace.txt", "write game events to FILE, one per line with the game time"},
    {"--verbose", "", "", "print every log line on the terminal (default: each distinct line once a second)"},
    {"--draw-every-frame", "", "", "draw every frame (default: a frame in which nothing changed is not drawn again)"},
    {"--frame-hashes", "FILE", "hashes.txt", "with --script: after every frame, a hash of its picture to FILE"},
    {"--frame-counts", "FILE", "counts.txt", "at the end: frames drawn and not drawn, per screen, to FILE"},
    {"--frame-quads", "FILE", "frames.quads", "with --script: the triangles of every frame drawn to FILE (benchmarks)"},
    {"--ads", "always|never", "never", "level screen advertisements: every one, or none (default: one a minute)"},
    {"--version", "", "", "print the version and the build, then exit"},
    {"--help", "", "", "print this text"},
};

const char* const kKeys =
    "keys:\n"
    "  F1              the inspector: scene tree, settings, trace, frame time, game speed\n"
    "  F11             fullscreen on and off\n"
    "  Esc, Backspace  the phone's back key; on a host card its \"no\" (close, skip)\n"
    "  Enter           a host card's default button (the one with the dark ring)\n"
    "  mouse           the finger\n";

}  // namespace

std::string usageSummary() {
    std::string s = "usage: moonlit_style_show [OPTION]...   (--help lists them)\n";
    return s;
}

std::string usageText() {
    std::string s = "usage: moonlit_style_show [OPTION]...\n"
                    "Moonlit Style Show on the desktop: a window, or a headless script run.\n\noptions:\n";
    for (const OptionHelp& o : kOptions) {
        std::string head = std::string("  ") + o.name + (*o.value ? std::string(" ") + o.value : "");
        // Descriptions start at column 24: "  --seed N" has 10 characters and gets 14 spaces. A
        // head of 24 or more gets two spaces instead, so it never touches its description.
        if (head.size() < 24) head.resize(24, ' ');
        else head += "  ";
        s += head + o.what + "\n";
    }
    s += "\n";
    s += kKeys;
    return s;
}

std::vector<std::pair<std::string, std::string>> optionSamples() {
    std::vector<std::pair<std::string, std::string>> out;
    // The test comes first because a std::string cannot be built from a null pointer.
    for (const OptionHelp& o : kOptions)
        if (o.sample) out.emplace_back(o.name, o.sample);
    return out;
}

namespace {

// The options that only switch something on, and those that name a file or folder: a row each.
struct Switch {
    const char* name;
    // A pointer to member lets one branch of parseOptions set whichever bool the row picks.
    bool Options::*member;
};
constexpr Switch kSwitches[] = {
    {"--help", &Options::help},
    {"-h", &Options::help},
    {"--version", &Options::version},
    {"--headless", &Options::headless},
    {"--verbose", &Options::verbose},
    {"--draw-every-frame", &Options::drawEveryFrame},
};
struct NamedFile {
    const char* name;
    std::string Options::*member;
};
// Each option here takes the next argument as its name and refuses an empty one.
constexpr NamedFile kNamedFiles[] = {
    {"--data-dir", &Options::dataDir},
    {"--assets", &Options::assetsDir},
    {"--log", &Options::logFile},
    {"--trace", &Options::traceFile},
    {"--frame-hashes", &Options::frameHashesFile},
    {"--frame-counts", &Options::frameCountsFile},
    {"--frame-quads", &Options::frameQuadsFile},
};

// The match is exact, so "--verb" does not find "--verbose". Taking the array by reference gives
// the loop its length and makes the result point into the table itself; null means no such row.
template <class Row, size_t N>
const Row* findRow(const Row (&rows)[N], const std::string& name) {
    for (const Row& row : rows)
        if (name == row.name) return &row;
    return nullptr;
}

}  // namespace

// A repeated option overwrites its earlier value, and a switch cannot be turned off again. --help
// does not end the parsing, so a bad argument after it still fails. *error is untouched on
// success.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, and the loop's own ++i then steps past it. The reference a still
        // names the option, which the messages rely on. The next argument is taken whatever it
        // looks like: "--log --verbose" logs to a file called "--verbose".
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                *error = "missing value for " + a;
                return false;
            }
            *out = args[++i];
            return true;
        };
        // A file or folder option: an empty name would quietly mean "none" or the default.
        auto path = [&](std::string* out) {
            if (!value(out)) return false;
            if (!out->empty()) return true;
            *error = a + " wants a name, got an empty one";
            return false;
        };
        std::string v;
        if (const Switch* sw = findRow(kSwitches, a)) {
            // The arrow binds before .*, so this is o.*(sw->member).
            o.*sw->member = true;
        } else if (const NamedFile* file = findRow(kNamedFiles, a)) {
            if (!path(&(o.*file->member))) return std::nullopt;
        } else if (a == "--record") {
            if (!value(&o.recordFile)) return std::nullopt;
        } else if (a == "--ads") {
            if (!value(&v)) return std::nullopt;
            // The capped policy has no word of its own; leaving the option out keeps it.
            if (v == "always") o.ads = AdCap::Policy::Always;
            else if (v == "never") o.ads = AdCap::Policy::Never;
            else {
                *error = "--ads wants 'always' or 'never', got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--lang") {
            if (!value(&v)) return std::nullopt;
            if (!isLanguageCode(v)) {
                *error = "--lang wants a two-letter ISO 639-1 code, got '" + v + "'";
                return std::nullopt;
            }
            o.lang = v;
        } else if (a == "--banner") {
            if (!value(&v)) return std::nullopt;
            // The range test reads the narrowed float, so a value that became 0 is refused here.
            // "1" passes, "0" and "1.5" fail.
            if (!parseFloat(v, &o.banner) || !(o.banner > 0.0f && o.banner <= 1.0f)) {
                *error = "--banner wants a factor in (0, 1], got '" + v + "'";
                return std::nullopt;
            }
            // Tells an explicit "--banner 1" from the default, which is also 1.
            o.bannerSet = true;
        } else if (a == "--seed") {
            if (!value(&v)) return std::nullopt;
            if (!parseUnsigned(v, &o.seed)) {
                *error = "--seed wants a whole number, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--window") {
            if (!value(&v)) return std::nullopt;
            o.windowSet = true;
            if (!parseWindow(v, &o.windowWidth, &o.windowHeight)) {
                *error = "--window wants WIDTHxHEIGHT (64..8192 each), got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--script") {
            if (!path(&o.scriptFile)) return std::nullopt;
            // A folder opens as a stream too, and then reads as an empty script.
            std::error_code ec;
            std::ifstream probe(o.scriptFile);
            // With ec, is_directory reports trouble through the code instead of throwing; a check
            // that fails counts as "not a folder". Only opening is tested here, not the script's
            // lines.
            if (!probe || std::filesystem::is_directory(o.scriptFile, ec)) {
                *error = "cannot read script " + o.scriptFile;
                return std::nullopt;
            }
        } else {
            *error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}

std::string defaultDataDir() {
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/moonlit_style_show";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/moonlit_style_show";
    // A relative path, so without either variable the folder depends on where the program was
    // started.
    return "moonlit_style_show-data";
}

std::string systemLanguage() {
    // The order is the precedence: the first variable that yields a language wins, and an empty
    // one is skipped.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s(v);
        // These locales settle the answer at once, so LC_ALL=C gives "en" even when LANG names
        // another language. The rfind from position 0 is a prefix test, which catches "C.UTF-8".
        if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) return "en";
        // The third character must not be a letter, or a three-letter code would be cut to a wrong
        // pair: "de_DE.UTF-8" gives "de", while "fil_PH" is passed over for the next variable. The
        // casts are needed because islower and isalpha are undefined for negative char values.
        if (s.size() >= 2 && std::islower(static_cast<unsigned char>(s[0])) &&
            std::islower(static_cast<unsigned char>(s[1])) && (s.size() == 2 || !std::isalpha(static_cast<unsigned char>(s[2]))))
            return s.substr(0, 2);
    }
    return "en";
}
