// jni_entry.cpp — what a Java activity finds in libmoonlit_style_show.so: the start hook and the
// native method by which the host reports a watched rewarded video.
//
// The host class is AppActivityClassName ("org/moonlit/styleshow/AppActivity"); JNI derives the
// export name of its native method callCppMethod from that path, so the two change together.

#include <jni.h>

#include <string>

#include "GameApp.h"
#include "globals.h"
#include "host.h"
#include "jni_host.h"

static_assert(std::char_traits<char>::compare(kAppActivityClassPath,
                                              "org/moonlit/styleshow/AppActivity", 34) == 0,
              "the export name below is spelled from the host class path");

//------------------------------------------------------------------------------------------------
// State
//------------------------------------------------------------------------------------------------
namespace {
JavaVM* javaVm = nullptr;
}  // namespace

JavaVM* keptJavaVM() { return javaVm; }

//------------------------------------------------------------------------------------------------
// Exports
//------------------------------------------------------------------------------------------------

// The start hook: keeps the VM, resolves the host class and every host method while the
// library's class loader is in reach, and makes the one application object.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    javaVm = vm;
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    setHostLookup(std::make_shared<JniHostLookup>(vm, static_cast<JNIEnv*>(env),
                                                  AppActivityClassName, hostMethodNames()));
    createGameApp();
    return JNI_VERSION_1_6;
}

// The VM is going away; later lookups fail instead of touching it.
extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* /*vm*/, void* /*reserved*/) {
    setHostLookup(nullptr);
    javaVm = nullptr;
}

// AppActivity.callCppMethod(): the environment and the class are not needed.
extern "C" JNIEXPORT void JNICALL Java_org_moonlit_styleshow_AppActivity_callCppMethod(JNIEnv*,
                                                                                     jclass) {
    callCppMethod();
}
