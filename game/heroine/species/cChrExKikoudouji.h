#pragma once
#include "character/iChrEx.h"

// The species behaviour of the twin-bodied boss. Its hooks keep the defaults until its behaviour lands.
class cChrExKikoudouji : public iChrEx {
public:
    explicit cChrExKikoudouji(tCharacter& owner);
    ~cChrExKikoudouji() override;
};
