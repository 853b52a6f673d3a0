#pragma once
#include "character/iChrEx.h"

// The species behaviour of a duck. Its hooks keep the defaults until its behaviour lands.
class cChrExKamo : public iChrEx {
public:
    explicit cChrExKamo(tCharacter& owner);
    ~cChrExKamo() override;
};
