/*
 * A debug page for switching sound off and setting volumes by category. onOpen stores a category
 * index in parameter 0 of each volume row, and execute and drawItem use that index both as the
 * volume slot and to find the printed name. The audio manager and its volume object are looked up
 * on each call, so the page also works before they exist: edits are dropped and zeros are drawn.
 */
#include "debug/cSystemDmAudio.h"

#include <algorithm>

#include "audio/cAudioVolume.h"
#include "audio/sAudio.h"
#include "debug/SystemDmShared.h"

namespace Vx {

namespace {

using system_dm::nameOf;
using system_dm::onOffLower;

// Indexed by the category in a row's parameter 0, so it needs kCategoryCount entries in the order
// of the volume slots.
constexpr const char* kCategoryNames[] = {"BGM", "SE", "Voice", "Master"};
constexpr float kTuneStep = 0.01f;

// Null when there is no audio manager or it has no volume object, so callers need just one test.
cAudioVolume* volumes() {
    sAudio* audio = sAudio::get();
    return audio ? audio->getVolume() : nullptr;
}

}  // namespace

void cSystemDmAudio::onOpen() {
    cDebugMenu::onOpen();
    mTitle = "Sound";
    clearItems();
    addItem(KIND_SYSTEM);
    addItem(KIND_DEBUG_INFO);
    for (int32_t kind : {KIND_TUNE_VOLUME, KIND_USER_VOLUME}) {
        for (int32_t category = 0; category < kCategoryCount; ++category) {
            cDebugMenuItem& item = addItem(kind);
            item.setParam(0, category);
            // Only the first category's row gets a header, which puts one title over each group of
            // four.
            if (category == 0) item.mHeader = kind == KIND_TUNE_VOLUME ? "Tune Volume" : "User Volume";
        }
    }
}

void cSystemDmAudio::execute() {
    cDebugMenuItem* item = getCursorItem();
    if (!item || mStep == 0) return;
    switch (item->mKind) {
        case KIND_SYSTEM:
            if (sAudio* audio = sAudio::get()) audio->setDisabled(!audio->isDisabled());
            break;
        case KIND_DEBUG_INFO:
            if (spDebugInfoFlag) *spDebugInfoFlag = *spDebugInfoFlag ? 0 : 1;
            break;
        case KIND_TUNE_VOLUME:
            if (cAudioVolume* volume = volumes()) {
                const auto slot = static_cast<uint32_t>(item->getParam(0));
                const float gain = volume->getGain(slot) + static_cast<float>(mStep) * kTuneStep;
                // The gain stops at its ends, unlike the user level below, which goes round.
                volume->setGain(slot, std::clamp(gain, 0.0f, 1.0f));
            }
            break;
        case KIND_USER_VOLUME:
            if (cAudioVolume* volume = volumes()) {
                const auto slot = static_cast<uint32_t>(item->getParam(0));
                const auto highest = static_cast<int64_t>(volume->getFullLevel());
                // Worked out in 64 signed bits so that a step down from level 0 gives -1 and can
                // be tested, where unsigned arithmetic would give a huge level.
                int64_t level = static_cast<int64_t>(volume->getLevel(slot)) + mStep;
                // Passing an end lands on the opposite end, however large the step. With a full
                // level of 10, 10 stepped up becomes 0 and 0 stepped down becomes 10.
                if (level < 0) {
                    level = highest;
                } else if (level > highest) {
                    level = 0;
                }
                volume->setLevel(slot, static_cast<int32_t>(level));
            }
            break;
        default:
            break;
    }
}

void cSystemDmAudio::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    const sAudio* audio = sAudio::get();
    const cAudioVolume* volume = audio ? audio->getVolume() : nullptr;
    switch (item.mKind) {
        case KIND_SYSTEM:
            // Without an audio manager this reads "Enable", since only a manager that reports
            // itself disabled prints "Disable".
            debug_print::format(color, "System : %s\n", audio && audio->isDisabled() ? "Disable" : "Enable");
            break;
        case KIND_DEBUG_INFO:
            debug_print::format(color, "DebugInfo : %s\n",
                                onOffLower(spDebugInfoFlag && *spDebugInfoFlag != 0));
            break;
        case KIND_TUNE_VOLUME: {
            const int32_t category = item.getParam(0);
            const float gain = volume ? volume->getGain(static_cast<uint32_t>(category)) : 0.0f;
            debug_print::format(color, "%-6s : %4.2f\n", nameOf(kCategoryNames, category),
                                static_cast<double>(gain));
            break;
        }
        case KIND_USER_VOLUME: {
            const int32_t category = item.getParam(0);
            const uint32_t level = volume ? volume->getLevel(static_cast<uint32_t>(category)) : 0u;
            const uint32_t highest = volume ? volume->getFullLevel() : 0u;
            debug_print::format(color, "%-6s : %3u/%3u\n", nameOf(kCategoryNames, category), level, highest);
            break;
        }
        default:
            break;
    }
}

}  // namespace Vx
