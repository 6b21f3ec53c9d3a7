// console_filter.h — what the terminal shows of the log.
//
// The log file keeps every line; the terminal would drown in the game's per-frame lines (some
// arrive every frame). So the terminal gets each distinct line at most once a second: its first
// time at once, later ones only after a second has passed since it was last shown, with how many
// times it came in between. A line that keeps coming waits twice as long each time (up to a
// minute), so per-frame lines fade from the terminal; one that stopped for a while starts over.
// --verbose shows every line. Time is handed in, so tests need no clock.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

class ConsoleFilter {
public:
    using Print = std::function<void(const std::string& text)>;

    // `print` gets whole lines without their newline.
    explicit ConsoleFilter(Print print, bool verbose = false);

    static constexpr double kInterval = 1.0;
    static constexpr double kLongestInterval = 64.0;

    // One log line ("tag: line" on the terminal) arriving `now` seconds into the run.
    void line(const std::string& tag, const std::string& text, double now);
    // Shows the count of every line held back since it was last shown (at the end of a run).
    void flush();

    size_t distinctLines() const { return seen_.size(); }

private:
    struct Seen {
        double shownAt = 0;
        double lastSeen = 0;
        double interval = kInterval;
        long heldBack = 0;
    };
    // Forgets lines not shown for a while, so lines with changing numbers cannot pile up.
    void forgetOld(double now);

    Print print_;
    bool verbose_;
    std::unordered_map<std::string, Seen> seen_;
};
