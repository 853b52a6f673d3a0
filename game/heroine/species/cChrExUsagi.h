#pragma once
#include "character/iChrEx.h"

// The species behaviour of a hare. Its hooks keep the defaults until its behaviour lands.
class cChrExUsagi : public iChrEx {
public:
    explicit cChrExUsagi(tCharacter& owner);
    ~cChrExUsagi() override;
};
