#pragma once
#include <cstdint>

#include "file/iResource.h"

namespace Vx {

// A sound file: the position of its sound in the global sound pool, -1 when the pool
// has no sound of that path.
class cResourceAudio : public iResource {
public:
    explicit cResourceAudio(int32_t index = -1) : mIndex(index) {}
    int32_t getIndex() const { return mIndex; }

private:
    int32_t mIndex;
};

}  // namespace Vx
