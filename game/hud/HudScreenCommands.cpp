#include "hud/HudScreenCommands.h"

#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboManure.h"
#include "state/sSpec.h"
#include "widget/cHudGroup.h"

namespace HudScreen {

// Action and status screens: HudScreenAction.cpp

int screenManureCreate(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (cSpecTanboManure* manure = tanbo ? tanbo->getManure() : nullptr) manure->updateCreateHud(group);
    return 0;
}

// Equipment, enchantment, skill and item screens: HudScreenEquip.cpp

// Paddy status, rice, harvest and village meeting screens: HudScreenPaddy.cpp

// Village work, kitchen, granary and dinner screens: HudScreenVillage.cpp

// World map, tower and flower-wave screens: HudScreenWorldMap.cpp

}  // namespace HudScreen
