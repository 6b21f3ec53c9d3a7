#include "tools/console_filter.h"

#include <algorithm>

namespace {

// Distinct lines remembered before the ones not shown for a second are dropped.
constexpr size_t kMaxRemembered = 512;

// A line shown again after being held back: how often it came since it was last shown.
std::string again(const std::string& text, long times) {
    return text + " (" + std::to_string(times) + " times since last shown)";
}

// A line held back when the run ends or it is forgotten.
std::string repeated(const std::string& text, long times) {
    return text + " (" + std::to_string(times) + (times == 1 ? " more time)" : " more times)");
}

}  // namespace

ConsoleFilter::ConsoleFilter(Print print, bool verbose) : print_(std::move(print)), verbose_(verbose) {}

void ConsoleFilter::line(const std::string& tag, const std::string& text, double now) {
    std::string shown = tag + ": " + text;
    if (verbose_) {
        print_(shown);
        return;
    }
    auto it = seen_.find(shown);
    if (it == seen_.end()) {
        if (seen_.size() >= kMaxRemembered) forgetOld(now);
        seen_.emplace(shown, Seen{now, now, kInterval, 0});
        print_(shown);
        return;
    }
    Seen& s = it->second;
    const bool quietAWhile = now - s.lastSeen >= s.interval;
    s.lastSeen = now;
    if (quietAWhile) {
        // It had stopped: what was held back is told, and the line is news again.
        if (s.heldBack > 0) print_(repeated(shown, s.heldBack));
        print_(shown);
        s = Seen{now, now, kInterval, 0};
        return;
    }
    if (now - s.shownAt < s.interval) {
        ++s.heldBack;
        return;
    }
    if (s.heldBack > 0) {
        print_(again(shown, s.heldBack + 1));
        s.interval = std::min(s.interval * 2, kLongestInterval);
    } else {
        print_(shown);
    }
    s.shownAt = now;
    s.heldBack = 0;
}

void ConsoleFilter::flush() {
    for (auto& [shown, s] : seen_) {
        if (s.heldBack > 0) print_(repeated(shown, s.heldBack));
        s.heldBack = 0;
    }
}

void ConsoleFilter::forgetOld(double now) {
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (now - it->second.lastSeen >= kInterval) {
            if (it->second.heldBack > 0) print_(repeated(it->first, it->second.heldBack));
            it = seen_.erase(it);
        } else {
            ++it;
        }
    }
}
