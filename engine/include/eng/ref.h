// ref.h — intrusive reference counting with an end-of-frame release pool.
//
// A node made by a factory starts with one reference owned by the pool; the pool drops it at the
// end of the frame, so a node nobody took (no parent, no director) is destroyed then. A parent
// retains its children; the director retains the running scene.
#pragma once

#include <cstdint>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // Takes one more reference.
    void retain();
    // Drops one reference; the object is deleted when none is left.
    void release();
    // Hands one reference to the release pool, dropped at the end of the current frame.
    Ref* autorelease();
    // Number of references held.
    uint32_t referenceCount() const { return refs_; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    uint32_t refs_ = 1;
};

// Drops every reference handed to the pool (the director calls it once per frame and at shutdown).
void drainReleasePool();

}  // namespace eng
