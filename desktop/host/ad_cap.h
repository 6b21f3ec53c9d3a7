// ad_cap.h — how often the simulated host shows the level screen's full-screen advertisement.
// Real ad networks cap how often one person sees them; ours shows at most one a minute of play
// unless told to show every one or none.
#pragma once

#include <string>

class AdCap {
public:
    enum class Policy { Capped, Always, Never };
    static constexpr double kSeconds = 60.0;

    explicit AdCap(Policy policy = Policy::Capped) : policy_(policy) {}
    // Whether an advertisement asked for `playSeconds` into the run is shown; a shown one starts
    // the next minute. When not, *why says so for the log.
    bool allow(double playSeconds, std::string* why);

private:
    Policy policy_;
    bool shownOnce_ = false;
    double lastShown_ = 0;
};
