#pragma once
#include <cstdint>

namespace Vx {

class cFileContents;

// A file-kind callback: turns the bytes of a loaded entry into a resource. The file
// manager asks its callbacks in registration order and the first that accepts the
// entry's kind builds it.
//
// build runs on the thread that read the entry (a loader, a dearchive worker or the
// caller of a synchronous read), concurrently with other builds, so callbacks keep
// no state of their own. It must not wait for other loads; it stores its resource in
// the entry (or nothing when it failed), reports its own failures through the logger
// and releases the entry's raw buffer before returning.
class iFileReadCb {
public:
    virtual ~iFileReadCb() = default;
    virtual bool accepts(uint32_t kind) const = 0;
    virtual void build(cFileContents& entry) const = 0;
};

}  // namespace Vx
