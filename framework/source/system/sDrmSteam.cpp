#include "system/sDrmSteam.h"

#include "device/debugPrint.h"
#include "platform/StoreClient.h"

namespace Vx {

sDrmSteam::sDrmSteam() {
    // No client is installed on this system, so the start fails unless a test put one in.
    mbInitialized = platform::startStoreClient();
    Zarnik::debugPrint("SteamAPI_Init: %s\n", mbInitialized ? "Success" : "Failure");
}

uint8_t sDrmSteam::getLanguage() {
    // Without a running client there is no game language to ask for.
    return 255;
}

}  // namespace Vx
