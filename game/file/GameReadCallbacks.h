#pragma once
#include <cstdint>

#include "file/cFileReadCb.h"
#include "system/Hash.h"

namespace Vx {
class sFile;
}

// Dialogue text tables ("csvtxt"): cResourceCsvTextEx, analysed as it is built.
class cFileReadCbCsvTextEx : public Vx::cFileReadCbCsv {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("csvtxt");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override;
};

// The game's fifteen file-kind callbacks, appended after the engine's in their fixed order:
// dialogue text, quest, scene, attack, shot, world-map landmark, villager schedule, travel,
// enemy drop, natural resource, trade, foot sound, random reward, credits, layer belts.
void registerGameReadCallbacks(Vx::sFile& file);
