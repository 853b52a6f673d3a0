#pragma once
#include "character/iChrEx.h"

// The species behaviour of a pheasant. Its hooks keep the defaults until its behaviour lands.
class cChrExKiji : public iChrEx {
public:
    explicit cChrExKiji(tCharacter& owner);
    ~cChrExKiji() override;
};
