#include "character/iChrEx.h"

std::unique_ptr<iChrEx> iChrEx::create(tCharacter& character) {
    (void)character;
    return nullptr;
}
