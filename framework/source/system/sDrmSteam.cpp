#include "system/sDrmSteam.h"

#include "device/debugPrint.h"

namespace Vx {

namespace {

// The client's start. There is no client library on this system.
bool startClient() {
    return false;
}

}  // namespace

sDrmSteam::sDrmSteam() {
    mbInitialized = startClient();
    Zarnik::debugPrint("SteamAPI_Init: %s\n", mbInitialized ? "Success" : "Failure");
}

uint8_t sDrmSteam::getLanguage() {
    // Without a running client there is no game language to ask for.
    return 255;
}

}  // namespace Vx
