// store_pair_writer.cpp — one of two instances starting together on one store.
//
//   store_pair_writer DIR TAG WRITES
// Waits until standard input ends (the parent lets both instances go at once), opens
// DIR/settings.sqlite as the engine does, then writes TAG-0 .. TAG-(WRITES-1) = 0 .. WRITES-1,
// flushing after each. Reports on standard output:
//   M        the store opened in memory (another instance held it)
//   F KEY    the flush after writing KEY returned true: KEY must be in the file from then on
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "eng/log.h"
#include "eng/settings.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: store_pair_writer DIR TAG WRITES\n");
        return 2;
    }
    eng::setLogSink([](const std::string&, const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    char go;
    while (::read(STDIN_FILENO, &go, 1) > 0) {
    }
    const std::string tag = argv[2];
    const int writes = std::atoi(argv[3]);
    eng::Settings store;
    if (!store.open(std::string(argv[1]) + "/settings.sqlite")) std::printf("M\n");
    for (int i = 0; i < writes; ++i) {
        const std::string key = tag + "-" + std::to_string(i);
        store.setInt(key, i);
        if (store.flush()) std::printf("F %s\n", key.c_str());
    }
    store.close();
    return 0;
}
