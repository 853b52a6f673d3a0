#pragma once
#include "character/iChrEx.h"

// The species behaviour of a sparrow. Its hooks keep the defaults until its behaviour lands.
class cChrExSuzume : public iChrEx {
public:
    explicit cChrExSuzume(tCharacter& owner);
    ~cChrExSuzume() override;
};
