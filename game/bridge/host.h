// host.h — how the bridge reaches host methods, and the host's way back in.
//
// Two lookups implement HostLookup: real JNI (the phone, and a JVM on the desktop) and an
// in-process registry keyed by class path, name and signature (the desktop host and tests).
// A failed lookup returns null and leaves nothing behind (no pending exception, no state).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// Class path of the host activity, slash-separated as JNI wants it.
extern const char* AppActivityClassName;
// Its initial value; the JNI export name of the host callback is spelled from it.
inline constexpr const char kAppActivityClassPath[] = "org/moonlit/styleshow/AppActivity";

// A host method found by lookup, ready to call.
class HostMethod {
public:
    virtual ~HostMethod() = default;
    // Calls a "()V" method.
    virtual void callVoid() = 0;
    // Calls a "(J)V" method with a 64-bit argument.
    virtual void callVoidLong(int64_t value) = 0;
    // Calls a "()F" method and returns its answer.
    virtual float callFloat() = 0;
};

// A host method's class path, name and signature, ordered so that a map keyed by them can be
// searched with string views: a per-frame lookup builds no strings.
using HostMethodKey = std::tuple<std::string, std::string, std::string>;
using HostMethodKeyView = std::tuple<std::string_view, std::string_view, std::string_view>;
struct HostMethodKeyLess {
    using is_transparent = void;
    static HostMethodKeyView view(const HostMethodKeyView& k) { return k; }
    static HostMethodKeyView view(const HostMethodKey& k) {
        return HostMethodKeyView(std::get<0>(k), std::get<1>(k), std::get<2>(k));
    }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return view(a) < view(b);
    }
};

// A host method the bridge may call: its name and JNI signature.
struct HostMethodName {
    const char* name;
    const char* signature;
};
// Every host method the operations of AdmobHelper call (the rows of host_calls.h), so a lookup
// can resolve them up front.
std::vector<HostMethodName> hostMethodNames();

class HostLookup {
public:
    virtual ~HostLookup() = default;
    // The static method of `classPath` with that name and signature, or null (nothing pending).
    virtual std::unique_ptr<HostMethod> find(const char* classPath, const char* name,
                                             const char* signature) = 0;
};

// Sets the lookup the bridge uses (null: every lookup fails), and points the screen scaffold's
// squeeze question at the host.
void setHostLookup(std::shared_ptr<HostLookup> lookup);
// The lookup the bridge uses now, or null.
HostLookup* hostLookup();

// In-process registry of host methods.
class HostRegistry : public HostLookup {
public:
    // What a registered method does; the member matching its signature is called.
    struct Method {
        std::function<void()> onVoid;
        std::function<void(int64_t)> onLong;
        std::function<float()> onFloat;
    };
    // Registers (or replaces) a method.
    void add(const std::string& classPath, const std::string& name, const std::string& signature,
             Method method);
    // Drops a method; later lookups of it fail.
    void remove(const std::string& classPath, const std::string& name, const std::string& signature);
    // Drops every method.
    void clear();
    // Traces "host NAME SIGNATURE" when the found method is called, "host-missing NAME SIGNATURE"
    // when the lookup fails.
    std::unique_ptr<HostMethod> find(const char* classPath, const char* name,
                                     const char* signature) override;
    // Number of methods registered.
    size_t size() const { return methods_.size(); }

private:
    std::map<HostMethodKey, std::shared_ptr<const Method>, HostMethodKeyLess> methods_;
};

// The host's report of a watched rewarded video. Runs at once on the main thread; from any other
// thread it is handed to the main thread and runs at the start of the next frame, exactly once.
void callCppMethod();
// Marks the calling thread as the engine's main thread (start-up does this).
void setMainThreadHere();
// True on the thread marked by setMainThreadHere().
bool isMainThread();
