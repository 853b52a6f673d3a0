/*
 * Ties each read to a later release through the shared flag mbRead. The character item asks
 * sCharacter for its variant and then lets the base class raise the flag. Its release acts only
 * while the flag is up and lowers it last, so a repeated call of either changes nothing.
 */
#include "file/iResourceStack.h"

#include <vector>

#include "character/sCharacter.h"
#include "system/sLogger.h"

bool iResourceStack::read(uint8_t sync) {
    (void)sync;
    mbRead = true;
    return true;
}

void iResourceStack::release() {
    mbRead = false;
}

cResourceStackCharacter::~cResourceStackCharacter() {
    // The class is named because virtual dispatch from a destructor goes no further down than this
    // class.
    cResourceStackCharacter::release();
}

bool cResourceStackCharacter::equals(const iResourceStack& other) const {
    if (other.getType() != TYPE_CHARACTER) return false;
    const auto* character = dynamic_cast<const cResourceStackCharacter*>(&other);
    return character && character->mNameHash == mNameHash && character->mVariant == mVariant;
}

bool cResourceStackCharacter::read(uint8_t sync) {
    if (mbRead) return false;
    sCharacter* characters = sCharacter::get();
    if (!characters || !characters->readResource(mNameHash, std::vector<uint8_t>{mVariant}, sync)) {
        VX_ERROR("cResourceStackCharacter::read: Character read failed (0x%x)", mNameHash);
    }
    return iResourceStack::read(sync);
}

void cResourceStackCharacter::release() {
    if (!mbRead) return;
    if (sCharacter* characters = sCharacter::get())
        characters->freeResource(mNameHash, std::vector<uint8_t>{mVariant});
    iResourceStack::release();
}
