/*
 * Owns the two blocks of the system save and passes saving, loading, capturing and applying on to
 * them in array order.
 */
#include "state/cSystemData.h"

#include "state/cBackup_Achieve.h"
#include "state/cBackup_System.h"

cSystemData::cSystemData() {
    mBlocks[0] = std::make_unique<cBackup_Achieve>();
    mBlocks[1] = std::make_unique<cBackup_System>();
}

// The delegated constructor must create the blocks first, as fromBody only fills existing ones.
cSystemData::cSystemData(const char* text, size_t size) : cSystemData() {
    iBackupData::fromBody(mBlocks, "cSystemData", text, size);
}

std::string cSystemData::toJson() const {
    return iBackupData::toBody(mBlocks);
}

void cSystemData::capture() {
    for (const auto& block : mBlocks) block->capture();
}

void cSystemData::apply(uint8_t kind) {
    for (const auto& block : mBlocks) {
        if (block->getKind() == kind) block->apply();
    }
}
