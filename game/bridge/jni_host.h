// jni_host.h — the host lookup through the Java native interface (the phone's library only).
//
// Each lookup takes the JNI environment of the calling thread (attaching the thread to the VM
// when it is not yet), finds the host class, gets the static method by name and signature and
// hands back a method that deletes its local class reference when done. A failed lookup, or an
// exception thrown by the host method, is cleared so that the next JNI call does not abort.
#pragma once

#include <jni.h>

#include "host.h"

class JniHostLookup : public HostLookup {
public:
    explicit JniHostLookup(JavaVM* vm) : vm_(vm) {}
    // The static method of `classPath`, or null with no exception left pending.
    std::unique_ptr<HostMethod> find(const char* classPath, const char* name,
                                     const char* signature) override;

private:
    JavaVM* vm_;
};

// The VM kept by JNI_OnLoad (null before the library was loaded by a VM).
JavaVM* keptJavaVM();
