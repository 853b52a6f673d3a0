#pragma once
#include <cstdint>

#include "file/iResource.h"

namespace Vx {

// A sound file: the position of its sound in the engine's default pool, -1 when the
// pool has no sound of that path. The pool decodes the sound when the file arrives and
// the resource holds the decoder (once, whichever other files of the same name hold it)
// until it goes.
class cResourceAudio : public iResource {
public:
    explicit cResourceAudio(int32_t index = -1) : mIndex(index) {}
    ~cResourceAudio() override;
    int32_t getIndex() const { return mIndex; }
    void setIndex(int32_t index) { mIndex = index; }
    // The pool's load of the index succeeded: the resource holds its decoder.
    bool holdsDecoder() const { return mbHoldsDecoder; }
    void setHoldsDecoder(bool holds) { mbHoldsDecoder = holds; }

private:
    int32_t mIndex;
    bool mbHoldsDecoder = false;
};

}  // namespace Vx
