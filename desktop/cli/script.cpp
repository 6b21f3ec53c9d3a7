/*
 * Reads scripts of one command per line and plays them against a ScriptDriver. ScriptReader::next
 * turns text into checked commands. ScriptPlayer takes them from a whole Script or straight from a
 * reader, and splits each into steps. advance runs steps until one needs frames and hands that
 * number back; the caller must run those frames before calling it again, as runToTheEnd does.
 * Problems travel up as a message that starts with the line number.
 */
#include "cli/script.h"

#include "cli/numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "eng/input.h"

namespace {

// Largest wait a script may ask for: a day of game time, so a typo cannot hang CI forever.
constexpr double kMaxSeconds = 24 * 3600.0;
// 86400 s at 60 frames a second is 5184000 frames, so "frames" and "wait" share one limit.
constexpr long kMaxFrames = static_cast<long>(kMaxSeconds * 60);
constexpr float kMaxCoordinate = 100000.0f;

bool toDouble(const std::string& s, double* out) { return parseFinite(s, out); }

bool toCoordinate(const std::string& s, float* out) {
    double v = 0;
    // The range is tested on the double, before it is narrowed to float.
    if (!toDouble(s, &v) || std::fabs(v) > kMaxCoordinate) return false;
    *out = static_cast<float>(v);
    return true;
}

// The bounds are longs, so a value that passes them fits the cast back to long.
bool toCount(const std::string& s, long lo, long hi, long* out) {
    int64_t v = 0;
    if (!parseWhole(s, lo, hi, &v)) return false;
    *out = static_cast<long>(v);
    return true;
}


// Parses one line of a script; false with *error ("what") for a bad one, true with *empty for a
// line with no command.
bool parseLine(std::string raw, int lineNo, ScriptCommand* out, bool* empty, std::string* error) {
    *empty = false;
    // A '#' starts a comment anywhere, even inside a word: "dump a#b" writes to "a".
    if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    // Splitting on white space also drops the '\r' of a Windows line end, and means a file name
    // cannot contain a space.
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) {
        *empty = true;
        return true;
    }
    auto fail = [&](const std::string& what) {
        *error = what;
        return false;
    };
    // Tested first in each condition below, so that w[1] and later words are read only when they
    // exist.
    auto wantArgs = [&](size_t n) { return w.size() == n + 1; };

    // Built locally and moved to *out at the end, so a bad or blank line leaves the caller's
    // command as it was.
    ScriptCommand c{};
    c.line = lineNo;
    const std::string& verb = w[0];
    using K = ScriptCommand::Kind;
    if (verb == "wait") {
        c.kind = K::Wait;
        if (!wantArgs(1) || !toDouble(w[1], &c.seconds) || c.seconds < 0 || c.seconds > kMaxSeconds)
            return fail("wait wants seconds (0 to 86400)");
    } else if (verb == "frames") {
        c.kind = K::Frames;
        if (!wantArgs(1) || !toCount(w[1], 0, kMaxFrames, &c.count)) return fail("frames wants a count");
    } else if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
        c.kind = verb == "tap" ? K::Tap : verb == "down" ? K::Down : verb == "move" ? K::Move : K::Up;
        if (!wantArgs(2) || !toCoordinate(w[1], &c.x1) || !toCoordinate(w[2], &c.y1))
            return fail(verb + " wants X Y");
    } else if (verb == "drag") {
        c.kind = K::Drag;
        // STEPS must be at least 1, because the player divides by it.
        if (!wantArgs(5) || !toCoordinate(w[1], &c.x1) || !toCoordinate(w[2], &c.y1) ||
            !toCoordinate(w[3], &c.x2) || !toCoordinate(w[4], &c.y2) || !toCount(w[5], 1, 100000, &c.count))
            return fail("drag wants X1 Y1 X2 Y2 STEPS");
    } else if (verb == "key") {
        c.kind = K::Key;
        if (!wantArgs(1)) return fail("key wants 'back' or a key code");
        // count carries the key code for this command; the upper limit keeps a typed code well
        // inside the int it is cast to later.
        if (w[1] == "back") c.count = eng::kKeyBack;
        else if (!toCount(w[1], 0, 100000, &c.count)) return fail("key wants 'back' or a key code");
    } else if (verb == "reward" || verb == "background" || verb == "foreground" || verb == "quit") {
        c.kind = verb == "reward" ? K::Reward : verb == "background" ? K::Background
               : verb == "foreground" ? K::Foreground : K::Quit;
        if (!wantArgs(0)) return fail(verb + " takes no argument");
    } else if (verb == "screenshot" || verb == "dump" || verb == "quads" || verb == "clock") {
        c.kind = verb == "screenshot" ? K::Screenshot : verb == "dump" ? K::Dump
               : verb == "quads"      ? K::Quads      : K::Clock;
        if (!wantArgs(1)) return fail(verb + " wants a file name");
        c.file = w[1];
    } else {
        return fail("unknown command '" + verb + "'");
    }
    *out = std::move(c);
    return true;
}

}  // namespace

// Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s is 1, and 0.005 s is 0.
long framesFor(double seconds) { return static_cast<long>(std::llround(seconds * 60.0)); }

// Returns false both at the end and for a bad line; only a bad line sets *error, so callers pass
// in an empty string and look at it afterwards. Reading goes through the stream buffer, which
// leaves the stream's own state flags out of it.
bool ScriptReader::next(ScriptCommand* command, std::string* error) {
    std::streambuf* in = in_.rdbuf();
    if (!in) return false;
    for (std::string raw;;) {
        int c = in->sbumpc();
        // Checked before the line is counted, so a final newline does not add an empty line. A
        // last line without a newline is still parsed.
        if (c == std::char_traits<char>::eof()) return false;
        ++line_;
        raw.clear();
        bool tooLong = false;
        for (; c != std::char_traits<char>::eof() && c != '\n'; c = in->sbumpc()) {
            // Bounds the memory one line can take. The rest is still consumed, so the next read
            // starts at a real line start.
            if (raw.size() < kMaxLineBytes) raw += static_cast<char>(c);
            else tooLong = true;  // read to its end, but not kept
        }
        std::string why;
        bool empty = false;
        if (tooLong) why = "longer than " + std::to_string(kMaxLineBytes) + " characters";
        // A blank or comment line goes round again, and an overlong one is never parsed. After
        // this, an empty why means that *command is filled.
        if (why.empty() && parseLine(raw, line_, command, &empty, &why) && empty) continue;
        if (why.empty()) return true;
        *error = "line " + std::to_string(line_) + ": " + why;
        return false;
    }
}

// All or nothing: the first bad line discards the commands before it.
std::optional<Script> parseScript(const std::string& text, std::string* error) {
    std::istringstream in(text);
    ScriptReader reader(in);
    Script script;
    std::string why;
    // Reusing c after the move is fine because parseLine assigns the whole command each time.
    for (ScriptCommand c; reader.next(&c, &why);) script.commands.push_back(std::move(c));
    if (!why.empty()) {
        *error = why;
        return std::nullopt;
    }
    return script;
}

// Returns an empty string for a good script. It consumes the stream, so playing the same script
// needs it rewound or reopened.
std::string checkScript(std::istream& in) {
    ScriptReader reader(in);
    std::string why;
    for (ScriptCommand c; reader.next(&c, &why);) {
    }
    return why;
}

// Gives the same command on every call until advance drops it. Null means the script is over, or
// that a bad line was met if *error is set.
const ScriptCommand* ScriptPlayer::current(std::string* error) {
    if (over_) return nullptr;
    if (script_) {
        if (next_ < script_->commands.size()) return &script_->commands[next_];
    } else if (haveRead_ || (haveRead_ = reader_->next(&read_, error))) {
        return &read_;
    }
    over_ = true;
    return nullptr;
}

// Returns true with the frames to run next, or with 0 once the script is over. "tap 10 20"
// followed by "wait 0.5" gives 1, 1, 30 and then 0.
bool ScriptPlayer::advance(ScriptDriver& d, long* frames, std::string* error) {
    *frames = 0;
    std::string badLine;
    while (const ScriptCommand* c = current(&badLine)) {
        // Asked only between commands, so a started tap or drag still gets its touch up.
        if (step_ == 0 && d.stopped()) break;
        std::string why;
        bool ok = true;
        const long due = step(*c, d, &ok, &why);
        if (!ok) {
            *error = "line " + std::to_string(c->line) + ": " + why;
            over_ = true;
            return false;
        }
        if (due < 0) {  // the command is over
            if (c->kind == ScriptCommand::Kind::Quit) over_ = true;
            // next_ serves a stored script and haveRead_ a streamed one; step_ must return to 0
            // for the next command to start at its beginning.
            ++next_;
            haveRead_ = false;
            step_ = 0;
            continue;
        }
        ++step_;
        // A due of 0, as from "wait 0", goes round again at once without a frame.
        if (due > 0) {
            *frames = due;
            return true;
        }
    }
    over_ = true;
    // A streamed script has already played the lines before the bad one when this is reported.
    if (badLine.empty()) return true;
    *error = badLine;
    return false;
}

// Performs step step_ of the command. A positive result is the frames to run before the next step,
// 0 means go on at once, and -1 means the command is over.
long ScriptPlayer::step(const ScriptCommand& c, ScriptDriver& d, bool* ok, std::string* why) {
    using K = ScriptCommand::Kind;
    const long s = step_;
    switch (c.kind) {
        case K::Wait: return s == 0 ? framesFor(c.seconds) : -1;
        case K::Frames: return s == 0 ? c.count : -1;
        case K::Tap:
            // Down and up get a frame each, so the game can see the finger down before it lifts.
            if (s == 0) d.touchDown(c.x1, c.y1);
            else if (s == 1) d.touchUp(c.x1, c.y1);
            return s < 2 ? 1 : -1;
        case K::Down:
        case K::Move:
        case K::Up:
            if (s > 0) return -1;
            if (c.kind == K::Down) d.touchDown(c.x1, c.y1);
            else if (c.kind == K::Move) d.touchMove(c.x1, c.y1);
            else d.touchUp(c.x1, c.y1);
            return 1;
        case K::Drag:
            // Down at the start, one move per step along the line, up at the end: a frame each.
            if (s == 0) {
                d.touchDown(c.x1, c.y1);
            } else if (s <= c.count) {
                // For "drag 0 0 100 0 4" the moves go to x = 25, 50, 75 and 100, so the finger is
                // at the end point before it lifts. With the down and the up that makes 6 frames.
                const float t = static_cast<float>(s) / static_cast<float>(c.count);
                d.touchMove(c.x1 + (c.x2 - c.x1) * t, c.y1 + (c.y2 - c.y1) * t);
            } else if (s == c.count + 1) {
                d.touchUp(c.x2, c.y2);
            } else {
                return -1;
            }
            return 1;
        case K::Key:
        case K::Reward:
            if (s > 0) return -1;
            if (c.kind == K::Key) d.keyReleased(static_cast<int>(c.count));
            else d.reward();
            return 1;
        case K::Background: d.background(); return -1;
        case K::Foreground: d.foreground(); return -1;
        // This and the next three cases take no frame. A false result ends the script, with the
        // driver's text in *why.
        case K::Screenshot: *ok = d.screenshot(c.file, why); return -1;
        case K::Dump: *ok = d.dump(c.file, why); return -1;
        case K::Quads: *ok = d.quads(c.file, why); return -1;
        case K::Clock: *ok = d.clock(c.file, why); return -1;
        case K::Quit: return -1;
    }
    return -1;
}

namespace {

// Alternates between the player and the driver. The last advance can return 0 frames, which is not
// passed on.
bool runToTheEnd(ScriptPlayer& player, ScriptDriver& d, std::string* error) {
    long frames = 0;
    while (!player.finished()) {
        if (!player.advance(d, &frames, error)) return false;
        if (frames > 0) d.runFrames(frames);
    }
    return true;
}

}  // namespace

bool runScript(const Script& script, ScriptDriver& d, std::string* error) {
    ScriptPlayer player(script);
    return runToTheEnd(player, d, error);
}

// Parses as it plays, so lines after a "quit" are never read, and earlier commands have run before
// a bad line is found.
bool runScript(ScriptReader& script, ScriptDriver& d, std::string* error) {
    ScriptPlayer player(script);
    return runToTheEnd(player, d, error);
}
