#include "system/sDrmSteam.h"

#include "device/debugPrint.h"
#include "platform/StoreClient.h"
#include "system/Hash.h"

namespace Vx {

sDrmSteam::sDrmSteam() {
    // No client is installed on this system, so the start fails unless a test put one in.
    mbInitialized = platform::startStoreClient();
    Zarnik::debugPrint("SteamAPI_Init: %s\n", mbInitialized ? "Success" : "Failure");
}

uint8_t sDrmSteam::getLanguage() {
    if (!mbInitialized) return 255;
    platform::StoreClient* client = platform::getStoreClient();
    if (!client) return 255;
    // The client's names of the six text languages, in language order.
    static const char* const kNames[] = {"japanese", "english", "tchinese", "schinese", "koreana", "latam"};
    const uint32_t hash = hashString(client->getGameLanguage());
    for (uint8_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i) {
        if (hashString(kNames[i]) == hash) return i;
    }
    // Any other language reads the English texts.
    return 1;
}

}  // namespace Vx
