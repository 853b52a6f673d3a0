// HUD layout files: the bytes as a layout the group loads (widgets through the factory and a
// creator hook for unknown classes, common keys, parents resolved), every widget's inner
// objects looked up, one frame of the widgets' own work, the group written back by its own
// writer and that text loaded again; then the manager's housekeeping takes the widgets down.
#include <cstddef>
#include <cstdint>
#include <string>

#include <picojson.h>

#include "file/cResourceJson.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

constexpr const char* kPath = "Param/Hud/Fuzz.json";

// The game's creator hook stands for its own classes; here every unknown class is a base.
Vx::tHudBase* makeGameClass(Vx::iHudCreator& creator) {
    return creator.mClassHash % 3 == 0 ? new Vx::tHudBase : nullptr;
}

void lookUpInner(const picojson::value& root) {
    if (!root.is<picojson::object>()) return;
    for (const auto& [key, member] : root.get<picojson::object>()) {
        if (!member.is<picojson::array>()) continue;
        for (const picojson::value& element : member.get<picojson::array>()) {
            if (!element.is<picojson::object>()) continue;
            for (uint32_t index = 0; index < 3; ++index) {
                Vx::findInnerHudJson(element.get<picojson::object>(), "Window", index);
                Vx::findInnerHudJson(element.get<picojson::object>(), key.c_str(), index);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    Vx::sTask tasks(1);
    Vx::sHud hud;
    hud.setSettings(7, 0x1020);
    hud.setCreatorHook(&makeGameClass);

    const Vx::cResourceJson json(nullptr, reinterpret_cast<const char*>(data), size);
    lookUpInner(json.getRoot());
    Vx::cHudGroup* group = hud.createGroup(1).get();
    group->loadJsonRoot(json.getRoot(), kPath);
    tasks.updateFrame();

    const std::string text = group->buildLayoutText();
    const Vx::cResourceJson again(nullptr, text.data(), text.size());
    hud.createGroup(2)->loadJsonRoot(again.getRoot(), kPath);

    group->killAll();
    hud.clearList(2);
    hud.update();
    hud.update();
    return 0;
}
