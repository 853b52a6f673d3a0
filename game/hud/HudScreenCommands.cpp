#include "hud/HudScreenCommands.h"

#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboManure.h"
#include "state/sSpec.h"
#include "widget/cHudGroup.h"

namespace HudScreen {

namespace {

// A screen whose filling is not written yet: the layout stays as loaded.
int notBuilt(Vx::cHudGroup& group, const Args& args) {
    (void)group;
    (void)args;
    return 0;
}

}  // namespace

// Action and status screens: HudScreenAction.cpp

int screenManureCreate(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (cSpecTanboManure* manure = tanbo ? tanbo->getManure() : nullptr) manure->updateCreateHud(group);
    return 0;
}

// Equipment and enchantment screens
int screenEquipInfo(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenEquipPlane(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenEquipPlaneEnchant(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenEquipEnchantDetail(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}

// Skill and item screens
int screenSkillInfo(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenSkillPlane(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenItemMain(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}

// Paddy status, rice, harvest and village meeting screens: HudScreenPaddy.cpp

// Village work, kitchen, granary and dinner screens: HudScreenVillage.cpp

// World map, tower and flower-wave screens: HudScreenWorldMap.cpp

}  // namespace HudScreen
