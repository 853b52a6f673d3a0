#include "heroine/species/cChrExMujina.h"

cChrExMujina::cChrExMujina(tCharacter& owner) : iChrEx(owner) {}

cChrExMujina::~cChrExMujina() = default;
