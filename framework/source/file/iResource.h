#pragma once

namespace Vx {

// Base of every object built from a loaded file. The entry that built it owns it
// and deletes it with itself.
class iResource {
public:
    virtual ~iResource() = default;
};

}  // namespace Vx
