// jni_host.cpp — host method lookup and calls through the Java native interface.
//
// Threads the VM does not know yet (the engine's own thread on a phone) are attached on their
// first lookup and detached again when they end.

#include "jni_host.h"

#include <cmath>
#include <string>

#include "eng/services.h"

//------------------------------------------------------------------------------------------------
// State and helpers
//------------------------------------------------------------------------------------------------
namespace {

// Detaches a thread this file attached, when the thread ends.
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment attachment;

JNIEnv* envOfThisThread(JavaVM* vm) {
    if (!vm) return nullptr;
    void* env = nullptr;
    jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_EDETACHED) {
        if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
        attachment.vm = vm;
    } else if (status != JNI_OK) {
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

// Clears a pending exception; true when there was one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

void traceEvent(const char* event, const char* name, const char* signature) {
    if (eng::isTracing()) eng::trace(std::string(event) + " " + name + " " + signature);
}

// A found static method with its local class reference, deleted when the call is done.
class JniHostMethod : public HostMethod {
public:
    JniHostMethod(JNIEnv* env, jclass cls, jmethodID id, const char* name, const char* signature)
        : env_(env), class_(cls), id_(id), name_(name), signature_(signature) {}
    ~JniHostMethod() override { env_->DeleteLocalRef(class_); }

    void callVoid() override {
        traceEvent("host", name_.c_str(), signature_.c_str());
        env_->CallStaticVoidMethod(class_, id_);
        checkThrown();
    }
    void callVoidLong(int64_t value) override {
        traceEvent("host", name_.c_str(), signature_.c_str());
        env_->CallStaticVoidMethod(class_, id_, static_cast<jlong>(value));
        checkThrown();
    }
    float callFloat() override {
        traceEvent("host", name_.c_str(), signature_.c_str());
        const jfloat answer = env_->CallStaticFloatMethod(class_, id_);
        // A host that threw has no answer; NaN is what the caller rejects.
        return checkThrown() ? std::nanf("") : answer;
    }

private:
    // A host method that throws is treated like one that did nothing.
    bool checkThrown() {
        if (!clearException(env_)) return false;
        traceEvent("host-threw", name_.c_str(), signature_.c_str());
        return true;
    }

    JNIEnv* env_;
    jclass class_;
    jmethodID id_;
    std::string name_;
    std::string signature_;
};

}  // namespace

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

std::unique_ptr<HostMethod> JniHostLookup::find(const char* classPath, const char* name,
                                                const char* signature) {
    JNIEnv* env = envOfThisThread(vm_);
    if (!env || !classPath || !name || !signature) return nullptr;
    jclass cls = env->FindClass(classPath);
    if (!cls) {
        clearException(env);  // NoClassDefFoundError
        traceEvent("host-missing", name, signature);
        return nullptr;
    }
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    if (!id) {
        clearException(env);  // NoSuchMethodError
        env->DeleteLocalRef(cls);
        traceEvent("host-missing", name, signature);
        return nullptr;
    }
    return std::make_unique<JniHostMethod>(env, cls, id, name, signature);
}
