// small_disk.h — a small tmpfs of our own, to see what the program does when the disk is full.
//
// Mounting needs root (and a kernel that lets this process mount); tests skip when it is refused.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace reliability {

class SmallDisk {
public:
    explicit SmallDisk(size_t bytes) {
        char pattern[] = "/tmp/moonlit-small-disk-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir_ = pattern;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ = geteuid() == 0 && ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& dir() const { return dir_; }

    // Fills what is left of the disk with one file (removed by empty()).
    void fill() {
        std::ofstream out(dir_ + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
        out.close();
        // A last few bytes, so not even a small write fits.
        std::ofstream tail(dir_ + "/filler-tail", std::ios::binary);
        for (int i = 0; i < 4096 && tail.put('x'); ++i) {
        }
    }
    void empty() {
        std::error_code ec;
        std::filesystem::remove(dir_ + "/filler", ec);
        std::filesystem::remove(dir_ + "/filler-tail", ec);
    }

private:
    std::string dir_;
    bool mounted_ = false;
};

}  // namespace reliability
