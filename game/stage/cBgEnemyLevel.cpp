/*
 * Turns the text cells of one enemy-level row into numbers and flag bits, and raises a level by
 * the paddy's rice when the row asked for it.
 */
#include "stage/cBgEnemyLevel.h"

#include "farming/cSpecTanbo.h"
#include "state/sSpec.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

void cBgEnemyLevel::read(const std::string& stageName, const std::string& day, const std::string& night,
                         const std::string& flags) {
    mDayLevel = Vx::parseIntBase0<int16_t>(day);
    mNightLevel = Vx::parseIntBase0<int16_t>(night);
    // Cleared before the early return, so reading a second row never keeps the first row's flags.
    mFlags = 0;
    if (flags == "-") return;
    // The converter keeps a list cell's lines apart with line feeds.
    for (const std::string& name : Vx::splitString(flags, '\n')) {
        if (name == "Relative") {
            mFlags |= FLAG_RELATIVE;
        } else {
            VX_WARNING("cBgEnemyLevel: Unknown Flag (%s:%s)", stageName.c_str(), name.c_str());
        }
    }
}

int32_t cBgEnemyLevel::makeRelative(int32_t level) const {
    if (!isRelative()) return level;
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* paddy = spec ? spec->getTanbo() : nullptr;
    if (!paddy) return level;
    // A rice level of 2 adds (2 + 1) × 10 = 30; the cast drops any fraction.
    return level + static_cast<int32_t>((paddy->calcIneLevel() + 1.0f) * 10.0f);
}
