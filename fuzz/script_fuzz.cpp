// script_fuzz.cpp — the desktop program's script language and command line.
//
// The bytes are parsed as a script and, when they parse, run against a driver that only counts;
// their words are also parsed as a command line. Refusals must say why; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/script.h"

namespace {

// Counts what the script asks for and answers every file command with a failure now and then.
struct CountingDriver : ScriptDriver {
    long frames = 0;
    long events = 0;
    void runFrames(long n) override { frames += n; }
    void touchDown(float, float) override { ++events; }
    void touchMove(float, float) override { ++events; }
    void touchUp(float, float) override { ++events; }
    void keyReleased(int) override { ++events; }
    void reward() override { ++events; }
    void background() override { ++events; }
    void foreground() override { ++events; }
    bool screenshot(const std::string& f, std::string* e) override { return answer(f, e); }
    bool dump(const std::string& f, std::string* e) override { return answer(f, e); }
    static bool answer(const std::string& file, std::string* error) {
        if (file.size() % 2 == 0) return true;
        *error = "cannot write " + file;
        return false;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto script = parseScript(text, &error)) {
        CountingDriver driver;
        if (!runScript(*script, driver, &error) && error.rfind("line ", 0) != 0) __builtin_trap();
    } else if (error.rfind("line ", 0) != 0) {
        __builtin_trap();  // every refusal names its line
    }

    std::istringstream words(text);
    std::vector<std::string> args;
    for (std::string w; words >> w && args.size() < 64;) {
        args.push_back(w);
        // --script probes its file: point it at one that is there rather than at fuzzed paths.
        if (w == "--script") {
            args.push_back("/dev/null");
            words >> w;
        }
    }
    error.clear();
    if (!parseOptions(args, &error) && error.empty()) __builtin_trap();
    return 0;
}
