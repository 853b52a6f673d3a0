#include "heroine/species/cChrExUshi.h"

cChrExUshi::cChrExUshi(tCharacter& owner) : iChrEx(owner) {}

cChrExUshi::~cChrExUshi() = default;
