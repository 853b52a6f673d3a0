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

// Action and status screens
int screenGaugeBoss(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenStatusStrip(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenStatus(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenQuestInfo(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}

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

// Village work screens
int screenTanboPauseMenu(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenEngawa(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenKaji(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenHataori(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenTrade(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenCollectReport(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}

// Kitchen, granary and dinner screens
int screenCookingTop(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenCookingList(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenCookingBuff(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenCookingUseFood(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenGranary(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenProcessing(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenDinnerTitle(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenDinnerBuff(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}

// World map, tower and flower-wave screens
int screenCollecting(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenLandmarkInfo(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenTeleporter(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenHanasakaTitle(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenHanasakaWaveHead(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenHanasakaResult(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}
int screenHanasakaResultFinal(Vx::cHudGroup& group, const Args& args) {
    return notBuilt(group, args);
}

}  // namespace HudScreen
