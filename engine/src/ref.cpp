// ref.cpp — intrusive reference counting and the end-of-frame release pool.
//
// The pool holds one reference per autorelease() call; draining drops them in order. Objects
// released while draining may hand new references to the pool, so draining loops until empty.
#include <vector>

#include "eng/log.h"
#include "eng/ref.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// State
//------------------------------------------------------------------------------------------------
namespace {
std::vector<Ref*>& pool() {
    // Never destroyed, like the engine's other singletons: a process ending through exit()
    // (a driver calling it, say) may still drain it from another static's destructor.
    static auto* refs = new std::vector<Ref*>;
    return *refs;
}
}  // namespace

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------
Ref::~Ref() = default;

void Ref::retain() { ++refs_; }

void Ref::release() {
    if (refs_ == 0) {
        // A double release is a bug in the caller; refusing it beats freeing twice.
        logTag("eng", "release of an object that has no reference left");
        return;
    }
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    pool().push_back(this);
    return this;
}

void drainReleasePool() {
    std::vector<Ref*> batch;
    while (!pool().empty()) {
        batch.swap(pool());
        for (Ref* r : batch) r->release();
        batch.clear();
    }
}

}  // namespace eng
