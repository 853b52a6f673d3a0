#pragma once
#include "character/iChrEx.h"

// The species behaviour of a small creature. Its hooks keep the defaults until its behaviour lands.
class cChrExDiduvizo : public iChrEx {
public:
    explicit cChrExDiduvizo(tCharacter& owner);
    ~cChrExDiduvizo() override;
};
