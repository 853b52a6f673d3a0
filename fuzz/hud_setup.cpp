// The game HUD's set-up: the input is "Resource/ResList_Object.json" and
// "Param/Hud/Preset.json" one after the other, split at the separator line "--next--" (a file
// the input does not reach is missing). A fresh game HUD reads them (script table, presets,
// fonts), every listed script is looked up and spawned by its key, and the managers' lists are
// emptied for the next input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "file/sFile.h"
#include "hud/sHud.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace {

const char* const kFiles[] = {::sHud::kObjectListPath, ::sHud::kPresetPath};

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        mFile = std::make_unique<Vx::sFile>(1);
        mTasks = std::make_unique<Vx::sTask>(1);
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
    }
    std::unique_ptr<Vx::sFile> mFile;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;
    yoha::fuzz::writeDataFiles(data, size, kFiles);
    {
        ::sHud hud;
        hud.setup();
        // The default sound preset is there whatever the files hold.
        if (harness->mFrameworkHud->getPreset(0, 0) == nullptr) __builtin_trap();
        // The scripts were never loaded: each task has no code and ends at its first step.
        uint8_t groupKey = 0;
        for (const uint32_t key : hud.getScriptKeys()) {
            if (hud.findScriptPath(key) == nullptr) __builtin_trap();
            hud.spawnInternal(key, nullptr, groupKey++ & 7u, true);
            if (groupKey == 16) break;
        }
        harness->mTasks->updateFrame();
        hud.dropEndedTasks();
        if (hud.getRunningCount() != 0) __builtin_trap();
    }
    harness->mTasks->updateFrame();
    harness->mTasks->updateFrame();
    {
        Vx::cScopedLock lock(*harness->mFrameworkHud);
        harness->mFrameworkHud->mPresets.clear();
    }
    harness->mFont->mFonts.clear();
    harness->mFont->mDefaultFontKind = 0;
    harness->mFile->waitIdle();
    return 0;
}
