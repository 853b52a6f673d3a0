#pragma once
#include "character/iChrEx.h"

// The species behaviour of the heroine as a creature sees her. Its hooks keep the defaults until its
// behaviour lands.
class cChrExYorune : public iChrEx {
public:
    explicit cChrExYorune(tCharacter& owner);
    ~cChrExYorune() override;
};
