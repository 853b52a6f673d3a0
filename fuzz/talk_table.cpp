// Talk table analysis: the bytes as a converted talk table, analysed as its callback does,
// then every row's voice name and animations on a stand-in character.
#include <cstddef>
#include <cstdint>
#include <string>

#include "character/tCharacter.h"
#include "file/cPath.h"
#include "file/cResourceCsvTextEx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    cResourceCsvTextEx table(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size),
                             Vx::cPath("Text/Fuzz.csvtxt"));
    table.analyze();
    size_t sum = 0;
    for (const auto& [name, text] : table.getTexts()) {
        const cResourceCsvTextEx::ROW_TEXT_EX_T* row = cResourceCsvTextEx::getRowEx(text);
        if (!row) continue;
        sum += row->getVoiceName(name).size();
        for (uint8_t i = 0; i < row->mTargetCount; ++i) sum += row->mpTargets[i];
        tCharacter character;
        character.mbActionBusy = static_cast<uint8_t>(sum & 1);
        for (uint32_t index = 0; index < 4; ++index) row->playAnimation(&character, index);
        sum += character.mAnmPlayCount + character.mAnmPlay.mKey;
    }
    for (const auto& [name, group] : table.getGroups()) {
        if (const auto* tags = dynamic_cast<const cResourceCsvTextEx::GROUP_EX_T*>(group.mpExtra.get())) {
            sum += tags->mTags.size();
        }
    }
    volatile auto sink = sum;  // keep the lookups
    (void)sink;
    return 0;
}
