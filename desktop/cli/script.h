// script.h — the script language of headless runs.
//
// One command per line; '#' starts a comment; coordinates are design points (origin bottom-left).
//   wait S | frames N | tap X Y | down X Y | move X Y | up X Y | drag X1 Y1 X2 Y2 N
//   key back | key N | reward | background | foreground | screenshot FILE | dump FILE |
//   quads FILE | clock FILE | quit
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

struct ScriptCommand {
    enum class Kind { Wait, Frames, Tap, Down, Move, Up, Drag, Key, Reward, Background, Foreground,
                      Screenshot, Dump, Quads, Clock, Quit };
    Kind kind;
    int line = 0;
    double seconds = 0;     // wait
    long count = 0;         // frames, drag steps, key code
    float x1 = 0, y1 = 0;   // tap/down/move/up, drag start
    float x2 = 0, y2 = 0;   // drag end
    std::string file;       // screenshot, dump, quads, clock
};

struct Script {
    std::vector<ScriptCommand> commands;
};

// Reads a script one command at a time as it is played, so a script of any length (or one still
// being written into a pipe) takes the memory of one line.
class ScriptReader {
public:
    // Lines longer than this are refused: no command needs more, and a file with no line breaks
    // would otherwise be read whole.
    static constexpr size_t kMaxLineBytes = 4096;

    explicit ScriptReader(std::istream& in) : in_(in) {}
    // The next command. False at the end, or on a bad line with *error set ("line N: what").
    bool next(ScriptCommand* command, std::string* error);

private:
    std::istream& in_;
    int line_ = 0;
};

// Parses script text. On error returns nothing and sets *error to "line N: what".
std::optional<Script> parseScript(const std::string& text, std::string* error);
// Reads a whole script through without keeping it: empty when every line is good, else
// "line N: what".
std::string checkScript(std::istream& in);

// What a script drives; the desktop program implements it on the real game.
class ScriptDriver {
public:
    virtual ~ScriptDriver() = default;
    virtual void runFrames(long frames) = 0;
    virtual void touchDown(float x, float y) = 0;
    virtual void touchMove(float x, float y) = 0;
    virtual void touchUp(float x, float y) = 0;
    virtual void keyReleased(int code) = 0;
    virtual void reward() = 0;
    virtual void background() = 0;
    virtual void foreground() = 0;
    // False (with *error) when the file could not be written.
    virtual bool screenshot(const std::string& file, std::string* error) = 0;
    virtual bool dump(const std::string& file, std::string* error) = 0;
    // The last frame's pictures as drawn (for the raw SDL benchmark); false where the renderer
    // cannot tell.
    virtual bool quads(const std::string& file, std::string* error) {
        *error = "cannot write quads " + file + ": not on this renderer";
        return false;
    }
    // Appends the seconds of a steady clock, the CPU seconds of the whole process so far (its
    // threads and the GL driver's included) and the frames drawn so far, once every frame so far
    // is drawn, to a file as one line (the benchmark times frames inside the process with two).
    virtual bool clock(const std::string& file, std::string* error) {
        *error = "cannot write clock " + file;
        return false;
    }
    // True once the run is asked to end (a signal): the script stops at the next command.
    virtual bool stopped() const { return false; }
};

// Plays a script a step at a time, for a platform that owns the frame loop (a browser page runs
// the frames a step asks for over its own animation frames). Each step hands the driver the
// command's input and says how many frames are due before the next one.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const Script& script) : script_(&script) {}
    // Reads the commands as they are played; a bad line ends it like a failed command.
    explicit ScriptPlayer(ScriptReader& reader) : reader_(&reader) {}
    // Runs commands until frames are due, setting *frames to how many (0 once the script is
    // over: its end, quit, or the driver stopped). False with *error ("line N: ...") when a
    // command failed; the script is over then too.
    bool advance(ScriptDriver& driver, long* frames, std::string* error);
    bool finished() const { return over_ || (script_ && next_ >= script_->commands.size()); }

private:
    // The command being played (read when the last one is over); null once there is none, with
    // *error set when a line could not be read.
    const ScriptCommand* current(std::string* error);
    // The current step of command c: its input or output, then the frames due after it, or -1
    // once the command is over.
    long step(const ScriptCommand& c, ScriptDriver& driver, bool* ok, std::string* why);

    const Script* script_ = nullptr;
    size_t next_ = 0;  // the command being played, in script_
    ScriptReader* reader_ = nullptr;
    ScriptCommand read_{};  // the command being played, from reader_
    bool haveRead_ = false;
    bool over_ = false;
    long step_ = 0;  // how far into the command
};

// Runs the script to its end, to quit or until the driver is stopped. False with *error ("line N: ...") on a failed command.
bool runScript(const Script& script, ScriptDriver& driver, std::string* error);
// The same, reading the commands as they are played; a bad line ends the run like a failed command.
bool runScript(ScriptReader& script, ScriptDriver& driver, std::string* error);

// Frames that `seconds` of game time take at 60 per second (rounded to the nearest frame).
long framesFor(double seconds);
