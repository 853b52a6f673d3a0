#pragma once
#include "character/iChrEx.h"

// The species behaviour of the ox. Its hooks keep the defaults until its behaviour lands.
class cChrExUshi : public iChrEx {
public:
    explicit cChrExUshi(tCharacter& owner);
    ~cChrExUshi() override;
};
