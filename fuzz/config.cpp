// Configuration files: the engine's settings and the game's (its own keys, then the engine's)
// read from the bytes of "YohaConfig.json", then written back as the file text they would
// save.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sConfig.h"
#include "support/FuzzSupport.h"
#include "system/sConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    {
        Vx::sConfig engine;
        engine.readOnMemory(data, size);
        const std::string text = engine.makeFileText();
        (void)text;
    }
    {
        sConfig game;
        game.readOnMemory(data, size);
        const std::string text = game.makeFileText();
        (void)text;
    }
    return 0;
}
