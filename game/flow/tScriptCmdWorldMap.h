#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hud/tScriptCmdHud.h"
#include "math/Vector.h"

// The world-map screen: the HUD script task the in-game process's stage runs while the world
// map is open. So far it holds the cursor its script steers (x, height, z), which the world-map
// camera follows; the landmarks, icons and collecting trips come with the screen itself.
class tScriptCmdWorldMap : public tScriptCmdHud {
public:
    // HUD group list 1; ownerSlot is cleared when the script ends (may be null).
    tScriptCmdWorldMap(const std::string& path, void* ownerSlot);
    // The same over bytes the task keeps (tests and tools).
    tScriptCmdWorldMap(std::vector<uint8_t> image, const std::string& name, void* ownerSlot);
    ~tScriptCmdWorldMap() override = default;

    Vx::Vec3 mCursor;
};
