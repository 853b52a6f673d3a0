#pragma once
#include "character/iChrEx.h"

// The species behaviour of the serpent boss. Its hooks keep the defaults until its behaviour lands.
class cChrExOmizuchi : public iChrEx {
public:
    explicit cChrExOmizuchi(tCharacter& owner);
    ~cChrExOmizuchi() override;
};
