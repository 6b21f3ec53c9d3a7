#include "tools/recorder.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "eng/input.h"

namespace {

// Shortest text that reads back as the same float, so a replayed touch lands on the same point.
std::string number(float v) {
    char buf[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

std::string point(const char* verb, eng::Vec2 p) { return std::string(verb) + " " + number(p.x) + " " + number(p.y); }

}  // namespace

Recorder::~Recorder() { close(); }

bool Recorder::open(const std::string& path, const std::string& header, std::string* error, LiveFile::Warn warn,
                    const LiveFile::Stopped& stopped) {
    close();
    if (!out_.open("recording", path, std::move(warn), error, stopped)) return false;
    idleFrames_ = 0;
    inputWaiting_ = false;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) writeLine(line);
    return true;
}

std::string Recorder::command(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::Down: return point("down", e.design);
        case K::Move: return point("move", e.design);
        case K::Up: return point("up", e.design);
        case K::Key: return e.key == eng::kKeyBack ? "key back" : "key " + std::to_string(e.key);
        case K::Reward: return "reward";
        case K::Background: return "background";
        case K::Foreground: return "foreground";
    }
    return "";
}

void Recorder::input(const InputEvent& event) {
    if (!isOpen()) return;
    const bool touch = event.kind == InputEvent::Kind::Down || event.kind == InputEvent::Kind::Move ||
                       event.kind == InputEvent::Kind::Up;
    if (touch && event.id != 0) {
        // Scripts have one finger: a second one is noted where it came, but cannot be played back.
        writeFrames();
        writeLine("# finger " + std::to_string(event.id) + ": " + command(event) + " (not played back)");
        return;
    }
    writeFrames();
    if (event.takesFrame()) {
        // Two inputs before one frame cannot be played back as they came: the second would come a
        // frame late. The desktop never gives more than one, so this is only a safety note.
        if (inputWaiting_) writeLine("# the next input came on the same frame as the one before");
        inputWaiting_ = true;
    }
    writeLine(command(event));
}

void Recorder::frame() {
    if (!isOpen()) return;
    if (inputWaiting_) inputWaiting_ = false;  // the frame the input command runs
    else ++idleFrames_;
}

void Recorder::writeFrames() {
    if (idleFrames_ > 0) writeLine("frames " + std::to_string(idleFrames_));
    idleFrames_ = 0;
}

// A line at a time: a run that crashes still leaves the recording of what led there.
void Recorder::writeLine(const std::string& line) { out_.writeLine(line); }

bool Recorder::close(std::string* error) {
    if (!isOpen()) return true;
    writeFrames();
    std::string why;
    const bool ok = out_.close(&why);
    if (error) *error = why;
    return ok;
}
