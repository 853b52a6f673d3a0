/*
 * Only passes the owner on; the hovering runs through mHover.
 */
#include "heroine/species/cChrExSuzume.h"

cChrExSuzume::cChrExSuzume(tCharacter& owner) : iChrEx(owner) {}

cChrExSuzume::~cChrExSuzume() = default;
