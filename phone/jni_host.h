// jni_host.h — the host lookup through the Java native interface (the phone's library only).
//
// Made once in JNI_OnLoad, where the library's own class loader is in reach: it keeps the host
// class and that class loader as global references and resolves every host method there and
// then. A thread attached from native code finds only system classes with FindClass, so later
// lookups never use it: other host classes are loaded through the kept class loader. Method ids,
// and methods or classes found missing, are remembered, so a call costs one map search.
//
// Threads the VM does not know (the engine's own thread, a worker) are attached on their first
// call, under the name "moonlit-native", and detached when they end. A call leaves no local
// reference behind, and a failed lookup or an exception thrown by the host method is cleared so
// that the next JNI call does not abort.
#pragma once

#include <jni.h>

#include <map>
#include <mutex>
#include <vector>

#include "host.h"

class JniHostLookup : public HostLookup {
public:
    // Keeps `hostClassPath` (with its class loader) and resolves `methods` on it. `env` is the
    // loading thread's environment, the one JNI_OnLoad runs on.
    JniHostLookup(JavaVM* vm, JNIEnv* env, const char* hostClassPath,
                  const std::vector<HostMethodName>& methods);
    ~JniHostLookup() override;
    JniHostLookup(const JniHostLookup&) = delete;
    JniHostLookup& operator=(const JniHostLookup&) = delete;

    // The static method of `classPath`, or null with no exception left pending.
    std::unique_ptr<HostMethod> find(const char* classPath, const char* name,
                                     const char* signature) override;

    // Lookups that asked the VM (class loads and method id lookups); cached finds do not count.
    int vmLookups() const;

private:
    // A class by path: a global reference, or null once it was found missing.
    jclass classFor(JNIEnv* env, const char* classPath);
    // The method id, or null when the class lacks it. The key strings outlive every found method.
    using MethodEntry = std::pair<const HostMethodKey, jmethodID>;
    const MethodEntry& methodFor(JNIEnv* env, jclass cls, const char* classPath, const char* name,
                                 const char* signature);

    JavaVM* vm_;
    jobject loader_ = nullptr;       // global reference to the host class's loader, or null
    jmethodID loadClass_ = nullptr;  // ClassLoader.loadClass(String)
    mutable std::mutex mutex_;
    std::map<std::string, jclass, std::less<>> classes_;
    std::map<HostMethodKey, jmethodID, HostMethodKeyLess> methods_;
    int vmLookups_ = 0;
};

// The VM kept by JNI_OnLoad (null before the library was loaded by a VM).
JavaVM* keptJavaVM();
