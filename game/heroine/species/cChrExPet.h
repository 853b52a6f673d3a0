#pragma once
#include "character/iChrEx.h"

// The species behaviour of a pet (the cat). Its hooks keep the defaults until its behaviour lands.
class cChrExPet : public iChrEx {
public:
    explicit cChrExPet(tCharacter& owner);
    ~cChrExPet() override;
};
