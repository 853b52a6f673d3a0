#pragma once
#include <cstdint>

#include "file/iResource.h"

namespace Vx {

// A sound file: the position of its sound in the engine's default pool, -1 when the
// pool has no sound of that path. The pool decodes the sound when the file arrives and
// gives the decoder back when the resource goes.
class cResourceAudio : public iResource {
public:
    explicit cResourceAudio(int32_t index = -1) : mIndex(index) {}
    ~cResourceAudio() override;
    int32_t getIndex() const { return mIndex; }
    void setIndex(int32_t index) { mIndex = index; }

private:
    int32_t mIndex;
};

}  // namespace Vx
