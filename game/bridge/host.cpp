// host.cpp — the bridge's current host lookup and the in-process registry of host methods.
//
// The registry stands in for the host activity wherever there is no JVM: the desktop program fills
// it with its simulated host, and tests fill it with recorders. Each call of a found method and
// each failed lookup goes to the engine's trace, so a desktop run shows what the game asked for.

#include "host.h"

#include "AdmobHelper.h"
#include "eng/log.h"
#include "squeeze_query.h"

//------------------------------------------------------------------------------------------------
// State
//------------------------------------------------------------------------------------------------
const char* AppActivityClassName = kAppActivityClassPath;

namespace {

std::shared_ptr<HostLookup>& currentLookup() {
    static std::shared_ptr<HostLookup> lookup;
    return lookup;
}

// A registry entry bound for one call; holds the entry alive even if it is removed meanwhile.
class RegistryMethod : public HostMethod {
public:
    RegistryMethod(std::shared_ptr<const HostRegistry::Method> method, const char* name,
                   const char* signature)
        : method_(std::move(method)) {
        // The trace line is built only when someone listens, so untraced frames stay cheap.
        if (eng::isTracing()) traceLine_ = std::string("host ") + name + " " + signature;
    }

    void callVoid() override {
        traceCall();
        if (method_->onVoid) method_->onVoid();
    }
    void callVoidLong(int64_t value) override {
        traceCall();
        if (method_->onLong) method_->onLong(value);
    }
    float callFloat() override {
        traceCall();
        return method_->onFloat ? method_->onFloat() : 0.0f;
    }

private:
    void traceCall() const {
        if (!traceLine_.empty()) eng::trace(traceLine_);
    }

    std::shared_ptr<const HostRegistry::Method> method_;
    std::string traceLine_;
};

}  // namespace

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

void setHostLookup(std::shared_ptr<HostLookup> lookup) {
    currentLookup() = std::move(lookup);
    // The scaffold sits below the bridge and cannot call it; it asks through this hook instead.
    setSqueezeQuery(&AdmobHelper::getScale_View);
}

HostLookup* hostLookup() { return currentLookup().get(); }

void HostRegistry::add(const std::string& classPath, const std::string& name,
                       const std::string& signature, Method method) {
    methods_[HostMethodKey(classPath, name, signature)] = std::make_shared<const Method>(std::move(method));
}

void HostRegistry::remove(const std::string& classPath, const std::string& name,
                          const std::string& signature) {
    methods_.erase(HostMethodKey(classPath, name, signature));
}

void HostRegistry::clear() { methods_.clear(); }

std::unique_ptr<HostMethod> HostRegistry::find(const char* classPath, const char* name,
                                               const char* signature) {
    if (classPath && name && signature) {
        auto it = methods_.find(HostMethodKeyView(classPath, name, signature));
        if (it != methods_.end()) return std::make_unique<RegistryMethod>(it->second, name, signature);
    }
    if (eng::isTracing()) {
        eng::trace(std::string("host-missing ") + (name ? name : "?") + " " +
                   (signature ? signature : "?"));
    }
    return nullptr;
}
