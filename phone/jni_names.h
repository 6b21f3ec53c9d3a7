// jni_names.h — the symbol a JVM looks up for a native method, from its class path and name.
//
// "Java_", the class path, "_", the method name, each escaped as JNI asks: '/' is '_', '_' is
// "_1", ';' is "_2", '[' is "_3", ASCII letters and digits stay, and every other character is
// "_0" and its UTF-16 code unit as four lower-case hex digits (one for each half of a character
// beyond U+FFFF). The text is read as UTF-8 (Java's modified UTF-8 reads the same); a byte that
// starts no character is taken as the code unit of its own value.
//
// Computed at compile time, so the library's export can be checked against the host class path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A name built at compile time; longer text than it holds is cut and marked as overflowed.
struct JniName {
    static constexpr size_t kCapacity = 512;
    char text[kCapacity] = {};
    size_t size = 0;
    bool overflowed = false;

    constexpr void add(char c) {
        if (size < kCapacity) text[size++] = c;
        else overflowed = true;
    }
    constexpr void add(std::string_view s) {
        for (char c : s) add(c);
    }
    constexpr std::string_view view() const { return std::string_view(text, size); }
    constexpr bool operator==(std::string_view other) const { return !overflowed && view() == other; }
};

namespace jni_names_detail {

constexpr void addCodeUnit(JniName& out, uint32_t unit) {
    constexpr char kHex[] = "0123456789abcdef";
    out.add("_0");
    for (int shift = 12; shift >= 0; shift -= 4) out.add(kHex[(unit >> shift) & 0xf]);
}

// The character starting at text[*i] (UTF-8), moving *i past it.
constexpr uint32_t nextCharacter(std::string_view text, size_t* i) {
    const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(text[at])); };
    const uint32_t lead = byte(*i);
    int more = 0;
    uint32_t c = lead;
    if (lead >= 0xc0 && lead < 0xe0) more = 1, c = lead & 0x1f;
    else if (lead >= 0xe0 && lead < 0xf0) more = 2, c = lead & 0x0f;
    else if (lead >= 0xf0 && lead < 0xf8) more = 3, c = lead & 0x07;
    if (more > 0 && *i + more >= text.size()) more = 0, c = lead;  // cut short
    for (int k = 1; k <= more; ++k) {
        if ((byte(*i + k) & 0xc0) != 0x80) {
            more = 0;
            c = lead;
            break;
        }
        c = (c << 6) | (byte(*i + k) & 0x3f);
    }
    *i += 1 + more;
    return c;
}

}  // namespace jni_names_detail

// One class path or method name escaped as JNI asks.
constexpr void addJniEscaped(JniName& out, std::string_view text) {
    using namespace jni_names_detail;
    for (size_t i = 0; i < text.size();) {
        const uint32_t c = nextCharacter(text, &i);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out.add(static_cast<char>(c));
        } else if (c == '/') {
            out.add('_');
        } else if (c == '_') {
            out.add("_1");
        } else if (c == ';') {
            out.add("_2");
        } else if (c == '[') {
            out.add("_3");
        } else if (c > 0xffff) {
            addCodeUnit(out, 0xd800 + ((c - 0x10000) >> 10));
            addCodeUnit(out, 0xdc00 + ((c - 0x10000) & 0x3ff));
        } else {
            addCodeUnit(out, c);
        }
    }
}

constexpr JniName jniEscaped(std::string_view text) {
    JniName out;
    addJniEscaped(out, text);
    return out;
}

// The symbol of a native method that has no overloads: Java_<class path>_<method>.
constexpr JniName jniNativeMethodSymbol(std::string_view classPath, std::string_view method) {
    JniName out;
    out.add("Java_");
    addJniEscaped(out, classPath);
    out.add('_');
    addJniEscaped(out, method);
    return out;
}
