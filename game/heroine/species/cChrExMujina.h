#pragma once
#include "character/iChrEx.h"

// The species behaviour of a badger. Its hooks keep the defaults until its behaviour lands.
class cChrExMujina : public iChrEx {
public:
    explicit cChrExMujina(tCharacter& owner);
    ~cChrExMujina() override;
};
