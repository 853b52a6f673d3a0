#pragma once

namespace Vx {

// One tree of debug-menu pages. Only its identity is used yet: the manager's
// current tree is one of these.
class cDebugMenuRoot {
public:
    cDebugMenuRoot() = default;
    virtual ~cDebugMenuRoot() = default;
    cDebugMenuRoot(const cDebugMenuRoot&) = delete;
    cDebugMenuRoot& operator=(const cDebugMenuRoot&) = delete;
};

}  // namespace Vx
