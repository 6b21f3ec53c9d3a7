// float_line.h — a debug line with one float in it, formatted once per value.
//
// The view-scale chain writes the same "... %f" line every frame while the host answers 1.0;
// formatting a float is the dearest part of that frame, so the text of the last value is kept.
// Main thread only, like every caller.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// A float's bits, to tell one value from another exactly (NaNs included). memcpy, not
// std::bit_cast: the browser build's standard library has no bit_cast yet.
inline uint32_t floatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class FloatLine {
public:
    // `format` holds exactly one %f.
    explicit FloatLine(const char* format) : format_(format) {}

    // The line for `value`, exactly as printf would write it.
    const char* text(float value) {
        const uint32_t bits = floatBits(value);
        if (!valid_ || bits != bits_) {
            char buf[96];
            std::snprintf(buf, sizeof buf, format_, static_cast<double>(value));
            text_ = buf;
            bits_ = bits;
            valid_ = true;
        }
        return text_.c_str();
    }

private:
    const char* format_;
    std::string text_;
    uint32_t bits_ = 0;
    bool valid_ = false;
};
