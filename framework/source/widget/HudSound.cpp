/*
 * Starts HUD sounds by number; the cursor sound takes its number from a preset and then passes the
 * same checks.
 */
#include "widget/HudSound.h"

#include "audio/sAudio.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"

namespace Vx {

bool playHudSound(int32_t id) {
    // The range test precedes the cast, which would otherwise turn 65536 into 0 and play another
    // sound.
    if (id < 0 || id > 0xFFFF) return false;
    sAudio* audio = sAudio::get();
    if (!audio) return false;
    cAudioPool* pool = audio->getDefaultPool();
    if (!pool) return false;
    return audio->play(pool, static_cast<uint16_t>(id)) != nullptr;
}

bool playHudCursorSound() {
    const sHud* hud = sHud::get();
    const auto* preset =
        hud ? static_cast<const cHudPresetSound*>(hud->getPreset(iHudPreset::KIND_SOUND, 0)) : nullptr;
    return preset && playHudSound(preset->mCursor);
}

}  // namespace Vx
