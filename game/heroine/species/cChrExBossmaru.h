#pragma once
#include "character/iChrEx.h"

// The species behaviour of the cannon boss. Its hooks keep the defaults until its behaviour lands.
class cChrExBossmaru : public iChrEx {
public:
    explicit cChrExBossmaru(tCharacter& owner);
    ~cChrExBossmaru() override;
};
