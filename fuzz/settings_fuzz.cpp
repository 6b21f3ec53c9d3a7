// settings_fuzz.cpp — the settings store opening whatever file it finds.
//
// Input: one byte of mode, then the bytes of the store file. With mode bit 0 set, the second
// half of those bytes becomes the write-ahead journal beside it. The store must open (or set the
// file aside) without crashing; when it says it opened, a write must survive a reopen.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "eng/log.h"
#include "eng/settings.h"

namespace {

std::string& folder() {
    static std::string dir;
    return dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogSink([](const std::string&, const std::string&) {});
    std::string pattern = (std::filesystem::temp_directory_path() / "moonlit-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data())) folder() = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (folder().empty() || size == 0) return 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder(), ec)) std::filesystem::remove(e.path(), ec);
    const std::string path = folder() + "/settings.sqlite";
    const bool withJournal = data[0] & 1;
    ++data;
    --size;
    const size_t mainSize = withJournal ? size / 2 : size;
    writeFile(path, data, mainSize);
    if (withJournal) writeFile(path + "-wal", data + mainSize, size - mainSize);

    bool opened = false;
    {
        eng::Settings store;
        opened = store.open(path);
        (void)store.getBool("dress");
        (void)store.getInt("set_language", -1);
        store.setInt("set_language", 7);
        if (opened && !store.flush()) __builtin_trap();  // an open store takes writes
    }
    if (opened) {
        eng::Settings again;
        if (!again.open(path) || again.getInt("set_language") != 7) __builtin_trap();
    }
    return 0;
}
