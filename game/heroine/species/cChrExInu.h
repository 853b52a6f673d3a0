#pragma once
#include "character/iChrEx.h"

// The species behaviour of the dog. Its hooks keep the defaults until its behaviour lands.
class cChrExInu : public iChrEx {
public:
    explicit cChrExInu(tCharacter& owner);
    ~cChrExInu() override;
};
