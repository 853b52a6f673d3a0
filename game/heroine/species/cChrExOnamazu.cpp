#include "heroine/species/cChrExOnamazu.h"

cChrExOnamazu::cChrExOnamazu(tCharacter& owner) : iChrEx(owner) {}

cChrExOnamazu::~cChrExOnamazu() = default;
