/*
 * Decides by policy whether an advertisement may be shown; under the cap only a granted request
 * restarts the interval, so refused ones do not prolong it.
 */
#include "host/ad_cap.h"

#include <cmath>

bool AdCap::allow(double now, std::string* why) {
    switch (policy_) {
        case Policy::Always: return true;
        case Policy::Never: *why = "advertisement skipped (--ads never)"; return false;
        case Policy::Capped: break;
    }
    if (shownOnce_ && now - lastShown_ < kSeconds) {
        // Rounded up: shown at 100 and asked again at 130.5, 29.5 seconds remain and the text says
        // 30.
        const long left = static_cast<long>(std::ceil(kSeconds - (now - lastShown_)));
        *why = "advertisement skipped: one a minute at most, the next in " + std::to_string(left) + " s";
        return false;
    }
    shownOnce_ = true;
    lastShown_ = now;
    return true;
}
