#pragma once
#include "character/iChrEx.h"

// The species behaviour of the catfish boss. Its hooks keep the defaults until its behaviour lands.
class cChrExOnamazu : public iChrEx {
public:
    explicit cChrExOnamazu(tCharacter& owner);
    ~cChrExOnamazu() override;
};
