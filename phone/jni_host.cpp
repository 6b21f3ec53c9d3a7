// jni_host.cpp — host method lookup and calls through the Java native interface.
//
// Notes
//   Every local reference made here (a class found, a class name, the loader asked for) is
//   deleted before the function returns: a thread attached from native code has no Java frame
//   whose return would free them, so each one left behind would stay for the thread's lifetime.

#include "jni_host.h"

#include <cmath>
#include <string>

#include "eng/log.h"

//------------------------------------------------------------------------------------------------
// State and helpers
//------------------------------------------------------------------------------------------------
namespace {

// The phone's jni.h and the JDK's differ in AttachCurrentThread's first parameter (JNIEnv** or
// void**); this is whichever the header at hand declares.
template <class F>
struct FirstParameter;
template <class R, class A, class B>
struct FirstParameter<R (JavaVM::*)(A, B)> {
    using type = A;
};
using AttachEnvArg = FirstParameter<decltype(&JavaVM::AttachCurrentThread)>::type;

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
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    if (status != JNI_EDETACHED) return nullptr;
    JNIEnv* attached = nullptr;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("moonlit-native"), nullptr};
    if (vm->AttachCurrentThread(reinterpret_cast<AttachEnvArg>(&attached), &args) != JNI_OK) {
        return nullptr;
    }
    attachment.vm = vm;
    return attached;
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

// Turns the local reference a JNI call just returned into a global one and deletes the local
// one. Null when the call threw (the exception is cleared first: -Xcheck:jni rightly faults any
// other JNI call made with one pending) or returned null.
template <class T>
T promote(JNIEnv* env, T local) {
    if (clearException(env) || !local) {
        if (local) env->DeleteLocalRef(local);
        return nullptr;
    }
    auto global = static_cast<T>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// A found static method on a class held by global reference: calling it makes no reference.
class JniHostMethod : public HostMethod {
public:
    JniHostMethod(JNIEnv* env, jclass cls, jmethodID id, const char* name, const char* signature)
        : env_(env), class_(cls), id_(id), name_(name), signature_(signature) {}

    void callVoid() override {
        traceEvent("host", name_, signature_);
        env_->CallStaticVoidMethod(class_, id_);
        checkThrown();
    }
    void callVoidLong(int64_t value) override {
        traceEvent("host", name_, signature_);
        env_->CallStaticVoidMethod(class_, id_, static_cast<jlong>(value));
        checkThrown();
    }
    float callFloat() override {
        traceEvent("host", name_, signature_);
        const jfloat answer = env_->CallStaticFloatMethod(class_, id_);
        // A host that threw has no answer; NaN is what the caller rejects.
        return checkThrown() ? std::nanf("") : answer;
    }

private:
    // A host method that throws is treated like one that did nothing.
    bool checkThrown() {
        if (!clearException(env_)) return false;
        traceEvent("host-threw", name_, signature_);
        return true;
    }

    JNIEnv* env_;
    jclass class_;
    jmethodID id_;
    const char* name_;       // the lookup's cache keys, which live as long as the lookup
    const char* signature_;
};

}  // namespace

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

JniHostLookup::JniHostLookup(JavaVM* vm, JNIEnv* env, const char* hostClassPath,
                             const std::vector<HostMethodName>& methods)
    : vm_(vm) {
    if (!env || !hostClassPath) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Here, inside JNI_OnLoad, FindClass searches the library's own class loader.
    jclass host = promote(env, env->FindClass(hostClassPath));
    clearException(env);  // NoClassDefFoundError
    ++vmLookups_;
    classes_.emplace(hostClassPath, host);
    if (!host) return;

    // The loader that loaded the host class finds the app's other classes from any thread.
    jclass classClass = env->GetObjectClass(host);
    jmethodID getClassLoader =
        env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    env->DeleteLocalRef(classClass);
    if (getClassLoader) loader_ = promote(env, env->CallObjectMethod(host, getClassLoader));
    clearException(env);
    if (loader_) {
        jclass loaderClass = env->GetObjectClass(loader_);
        loadClass_ = env->GetMethodID(loaderClass, "loadClass",
                                      "(Ljava/lang/String;)Ljava/lang/Class;");
        env->DeleteLocalRef(loaderClass);
        clearException(env);
    }
    for (const HostMethodName& m : methods) methodFor(env, host, hostClassPath, m.name, m.signature);
}

JniHostLookup::~JniHostLookup() {
    void* env = nullptr;
    if (!vm_ || vm_->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return;  // the VM is gone
    auto* jni = static_cast<JNIEnv*>(env);
    for (auto& [path, cls] : classes_) {
        if (cls) jni->DeleteGlobalRef(cls);
    }
    if (loader_) jni->DeleteGlobalRef(loader_);
}

jclass JniHostLookup::classFor(JNIEnv* env, const char* classPath) {
    auto it = classes_.find(std::string_view(classPath));
    if (it != classes_.end()) return it->second;

    ++vmLookups_;
    jclass cls = nullptr;
    if (loader_ && loadClass_) {
        // ClassLoader.loadClass takes the dotted binary name.
        std::string dotted(classPath);
        for (char& c : dotted) {
            if (c == '/') c = '.';
        }
        jstring name = env->NewStringUTF(dotted.c_str());
        if (name) {
            cls = promote(env, static_cast<jclass>(env->CallObjectMethod(loader_, loadClass_, name)));
            env->DeleteLocalRef(name);
        }
    } else {
        cls = promote(env, env->FindClass(classPath));
    }
    clearException(env);  // ClassNotFoundException, NoClassDefFoundError
    classes_.emplace(classPath, cls);
    return cls;
}

const JniHostLookup::MethodEntry& JniHostLookup::methodFor(JNIEnv* env, jclass cls,
                                                           const char* classPath,
                                                           const char* name,
                                                           const char* signature) {
    auto it = methods_.find(HostMethodKeyView(classPath, name, signature));
    if (it != methods_.end()) return *it;
    ++vmLookups_;
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    clearException(env);  // NoSuchMethodError
    return *methods_.emplace(HostMethodKey(classPath, name, signature), id).first;
}

std::unique_ptr<HostMethod> JniHostLookup::find(const char* classPath, const char* name,
                                                const char* signature) {
    if (!classPath || !name || !signature) return nullptr;
    JNIEnv* env = envOfThisThread(vm_);
    if (!env) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    jclass cls = classFor(env, classPath);
    const MethodEntry* entry = cls ? &methodFor(env, cls, classPath, name, signature) : nullptr;
    if (!entry || !entry->second) {
        traceEvent("host-missing", name, signature);
        return nullptr;
    }
    const HostMethodKey& key = entry->first;
    return std::make_unique<JniHostMethod>(env, cls, entry->second, std::get<1>(key).c_str(),
                                           std::get<2>(key).c_str());
}

int JniHostLookup::vmLookups() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return vmLookups_;
}
