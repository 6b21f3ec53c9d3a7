// jni_entry.cpp — what the host activity's JVM finds in the game's library (libmain.so on the
// phone): the start hook and the native method by which the host reports a watched rewarded video.
//
// The host class is AppActivityClassName ("org/moonlit/styleshow/AppActivity"); the JVM looks up
// its native method callCppMethod under a symbol spelled from that path, so the two change
// together: the check below names the symbol a new path needs.

#include <jni.h>

#include "GameApp.h"
#include "globals.h"
#include "host.h"
#include "jni_host.h"
#include "jni_names.h"
#include "system_log.h"

#define MOONLIT_CALLBACK_SYMBOL Java_org_moonlit_styleshow_AppActivity_callCppMethod
#define MOONLIT_STRING(x) MOONLIT_STRING_(x)
#define MOONLIT_STRING_(x) #x
static_assert(jniNativeMethodSymbol(kAppActivityClassPath, "callCppMethod") ==
                  MOONLIT_STRING(MOONLIT_CALLBACK_SYMBOL),
              "the host class path changed: MOONLIT_CALLBACK_SYMBOL must be its callCppMethod symbol");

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
    // The start hook's own line already goes to the platform log.
    useSystemLog();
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
extern "C" JNIEXPORT void JNICALL MOONLIT_CALLBACK_SYMBOL(JNIEnv*, jclass) { callCppMethod(); }
