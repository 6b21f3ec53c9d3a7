// numbers.h — strict number parsing for the command line and the script language: the whole
// text must be the number, and out-of-range or non-finite values are refused.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

// A finite decimal number.
inline bool parseFinite(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// A whole number in [lo, hi], no sign unless lo is negative.
inline bool parseWhole(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
    if (s.empty() || s[0] == '+' || (s[0] == '-' && lo >= 0)) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}
