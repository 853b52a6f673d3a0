#pragma once
#include "character/iChrEx.h"

// The species behaviour of a river fish. Its hooks keep the defaults until its behaviour lands.
class cChrExAyu : public iChrEx {
public:
    explicit cChrExAyu(tCharacter& owner);
    ~cChrExAyu() override;
};
