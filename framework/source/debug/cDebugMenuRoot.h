#pragma once

namespace Vx {

// One tree of debug-menu pages. So far its identity and whether it is open: the
// manager's current tree is one of these.
class cDebugMenuRoot {
public:
    cDebugMenuRoot() = default;
    virtual ~cDebugMenuRoot() = default;
    cDebugMenuRoot(const cDebugMenuRoot&) = delete;
    cDebugMenuRoot& operator=(const cDebugMenuRoot&) = delete;

    void setActive(bool active) { mbActive = active; }
    bool isActive() const { return mbActive; }

private:
    bool mbActive = false;
};

}  // namespace Vx
