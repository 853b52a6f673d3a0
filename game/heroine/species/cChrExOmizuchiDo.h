#pragma once
#include "character/iChrEx.h"

// The species behaviour of a body part of the serpent boss. Its hooks keep the defaults until its behaviour
// lands.
class cChrExOmizuchiDo : public iChrEx {
public:
    explicit cChrExOmizuchiDo(tCharacter& owner);
    ~cChrExOmizuchiDo() override;
};
