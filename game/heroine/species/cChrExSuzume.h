#pragma once
#include "character/iChrEx.h"
#include "heroine/species/cChrExHover.h"

// The sparrow: hovers with a small wobble.
class cChrExSuzume : public iChrEx {
public:
    explicit cChrExSuzume(tCharacter& owner);
    ~cChrExSuzume() override;

    void reset() override { mHover.reset(); }
    void updateA() override { mHover.update(mOwner); }
    // Applies the wobble's offset to the position; twice in a frame moves once.
    void applyHover() { mHover.apply(mOwner); }

    cChrExHover mHover;
};
