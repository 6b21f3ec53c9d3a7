// jvm_support.h — the JVM the JVM tests drive the game's library in, and what they share.
//
// One JVM per process, as on a phone: only Boot is on its class path, and the classes of a test
// (its host activity among them) are loaded through a class loader of their own, so FindClass
// from a thread without Java frames cannot see them and the library must keep what it needs from
// JNI_OnLoad. -Xcheck:jni makes any JNI misuse fatal. Log lines are captured from the start
// (JNI_OnLoad writes one).
#pragma once

#include <jni.h>

#include <functional>
#include <string>
#include <vector>

namespace jvmtest {

struct Jvm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jclass boot = nullptr;     // global reference
    jobject loader = nullptr;  // global reference: the loader of the test's classes
};

// The process's JVM with a loader for the class files under `classesDir`, made at the first call
// (a failure is a test failure, and leaves `loader` null).
Jvm& jvm(const char* classesDir);

// A class by slash-separated path, loaded (and initialised) through the loader; a local
// reference, or null.
jclass loadClass(const Jvm& j, const char* path);

// Fails the test when the Java side threw (and clears it, so the JVM stays usable).
bool threw(JNIEnv* env);
// Calls a static "()Ljava/lang/String;" method.
std::string callString(JNIEnv* env, jclass cls, const char* method);
// Calls a static "()V" method.
void callStaticVoid(JNIEnv* env, jclass cls, const char* method);

// Everything written to the process's standard output and error while `body` runs: where the
// JVM's -Xcheck:jni warnings go.
std::string outputOf(const std::function<void()>& body);

// Log lines, "tag: line", captured since the last take.
void captureLogs();
std::vector<std::string> takeLogs();
int count(const std::vector<std::string>& lines, const std::string& line);

// The game running in the library the JVM loaded, as a test case wants it: the engine on the null
// backend with a fresh writable folder, the game's state reset, log lines captured, the calling
// thread the main one. Stopped, and the folder removed, when it goes.
class RunningGame {
public:
    RunningGame();
    ~RunningGame();
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

private:
    std::string writable_;
};

// Every AdmobHelper operation, with the Java call it must make and its debug line.
struct Operation {
    const char* name;
    void (*run)();
    const char* javaCall;  // the host method, and the argument it gets after a space
    const char* logLine;   // null: none
};
const std::vector<Operation>& operations();

}  // namespace jvmtest
