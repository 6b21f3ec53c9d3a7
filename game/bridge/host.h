// host.h — how the bridge reaches host methods, and the host's way back in.
//
// Two lookups implement HostLookup: real JNI (the phone, and a JVM on the desktop) and an
// in-process registry keyed by class path, name and signature (the desktop host and tests).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

// A host method found by lookup, ready to call.
class HostMethod {
public:
    virtual ~HostMethod() = default;
    virtual void callVoid() = 0;
    virtual void callVoidLong(int64_t value) = 0;
    virtual float callFloat() = 0;
};

class HostLookup {
public:
    virtual ~HostLookup() = default;
    // The static method of `classPath` with that name and signature, or null (nothing pending).
    virtual std::unique_ptr<HostMethod> find(const char* classPath, const char* name,
                                             const char* signature) = 0;
};

// The lookup the bridge uses (null: every lookup fails).
void setHostLookup(std::shared_ptr<HostLookup> lookup);
HostLookup* hostLookup();

// In-process registry of host methods.
class HostRegistry : public HostLookup {
public:
    struct Method {
        std::function<void()> onVoid;
        std::function<void(int64_t)> onLong;
        std::function<float()> onFloat;
    };
    void add(const std::string& classPath, const std::string& name, const std::string& signature,
             Method method);
    void remove(const std::string& classPath, const std::string& name, const std::string& signature);
    void clear();
    std::unique_ptr<HostMethod> find(const char* classPath, const char* name,
                                     const char* signature) override;

private:
    std::map<std::tuple<std::string, std::string, std::string>, Method> methods_;
};

// The host's report of a watched rewarded video. Runs at once on the main thread; from any other
// thread it is handed to the main thread and runs at the start of the next frame, exactly once.
void callCppMethod();
// Marks the calling thread as the engine's main thread (start-up does this).
void setMainThreadHere();
