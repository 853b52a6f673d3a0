#pragma once
#include "character/iChrEx.h"

// The species behaviour of the fire boss. Its hooks keep the defaults until its behaviour lands.
class cChrExHomusubi : public iChrEx {
public:
    explicit cChrExHomusubi(tCharacter& owner);
    ~cChrExHomusubi() override;
};
