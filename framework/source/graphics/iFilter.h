#pragma once
#include <cstdint>

#include "system/Object.h"

namespace Vx {

// A screen pass over the rendered scene. The id comes from the renderer's filter counter
// at construction; creators call regist right after, and the destructor takes the filter
// out of the renderer's list again. The renderer calls update before the scene layers and
// render after them, in registration order.
class iFilter : public Object {
public:
    iFilter();
    ~iFilter() override;
    iFilter(const iFilter&) = delete;
    iFilter& operator=(const iFilter&) = delete;

    virtual const char* getTypeName() const = 0;
    virtual void update() {}
    virtual void render() = 0;
    // Appends the filter to the renderer's list (nothing without a renderer).
    virtual void regist();

    int32_t getId() const { return mId; }
    bool isEnabled() const { return mbEnabled != 0; }
    void setEnabled(bool enabled) { mbEnabled = enabled ? 1 : 0; }

protected:
    int32_t mId;
    uint8_t mbEnabled = 1;
};

}  // namespace Vx
