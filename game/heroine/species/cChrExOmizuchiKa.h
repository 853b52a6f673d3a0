#pragma once
#include "character/iChrEx.h"

// The species behaviour of a head of the serpent boss. Its hooks keep the defaults until its behaviour lands.
class cChrExOmizuchiKa : public iChrEx {
public:
    explicit cChrExOmizuchiKa(tCharacter& owner);
    ~cChrExOmizuchiKa() override;
};
