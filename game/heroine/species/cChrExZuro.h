#pragma once
#include "character/iChrEx.h"

// The species behaviour of the Zuro. Its hooks keep the defaults until its behaviour lands.
class cChrExZuro : public iChrEx {
public:
    explicit cChrExZuro(tCharacter& owner);
    ~cChrExZuro() override;
};
