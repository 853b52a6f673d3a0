#include "state/sSave.h"

#include <exception>
#include <vector>

#include "device/Files.h"
#include "device/debugPrint.h"
#include "sConfig.h"
#include "system/sDrmSteam.h"

sSave::sSave() = default;

sSave* sSave::get() {
    return dynamic_cast<sSave*>(Vx::sSave::get());
}

void sSave::readSystemData() {
    // The system file is registered and read here once the save blocks exist.
}

void sSave::loadConfigAndSystemData() {
    Vx::sConfig* config = Vx::sConfig::get();
    if (!config) return;
    if (Zarnik::fileExists(Vx::sConfig::kFileName)) {
        try {
            const std::vector<uint8_t> bytes = Zarnik::readFile(Vx::sConfig::kFileName);
            config->readOnMemory(bytes.data(), bytes.size());
        } catch (const std::exception& e) {
            Zarnik::debugPrint("sSave: %s cannot be read: %s", Vx::sConfig::kFileName, e.what());
        }
    }
    if (config->mbNoConfigRead) {
        if (Vx::sDrm* drm = Vx::sDrm::get()) config->takePlatformLanguage(drm->getLanguage());
    }
}

void sSave::saveSystemData(bool /*show*/, uint32_t /*delayFrames*/) {
    // The system block is captured and queued here once the save blocks exist.
}
