/*
 * Reads the system file's blocks into memory at start-up and makes the keys under which seen demos
 * are remembered.
 */
#include "state/sSystem.h"

#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSystemData.h"
#include "state/sSave.h"
#include "system/Hash.h"

sSystem::sSystem() = default;

sSystem::~sSystem() = default;

uint32_t sSystem::makeDemoKey(const std::string& demoName) {
    const sBg* bg = sBg::get();
    const tBg* stage = bg ? bg->getCurrentTask() : nullptr;
    return Vx::hashString(stage ? stage->getName() + ":" + demoName : demoName);
}

void sSystem::loadSystemData() {
    sSave* save = sSave::get();
    const Vx::sSave::READINFO_T* info = save ? save->getReadInfo(sSave::INFO_SYSTEM, 0) : nullptr;
    // A failed or absent read leaves mpSystemData as it was, so hasSystemData tells whether a file
    // was ever parsed.
    if (!info || info->mStatus != Vx::sSave::STATUS_SUCCESS) return;
    // The body is the header's unpacked size, but never more than the bytes that are there.
    const Vx::sSave::HEADER_T* header = info->getHeader();
    size_t size = info->getBodySize();
    if (header && header->mSize < size) size = header->mSize;
    mpSystemData = std::make_unique<cSystemData>(reinterpret_cast<const char*>(info->getBody()), size);
    // The blocks are stored before this call, so getSystemData already answers while they are
    // applied.
    mpSystemData->apply(0);
}
