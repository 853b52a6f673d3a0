#pragma once
#include <cstdint>

namespace Vx {

// Plays a HUD sound on the audio engine's default pool with default parameters; no engine,
// no pool or an id of -1 (or any id outside 0..65535) plays nothing. True when a channel
// started.
bool playHudSound(int32_t id);
// The cursor sound of sound preset 0; nothing without that preset.
bool playHudCursorSound();

}  // namespace Vx
