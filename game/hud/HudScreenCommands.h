#pragma once
#include <array>

namespace Vx {
class cHudGroup;
}  // namespace Vx

// The screen commands of the game's HUD layouts: each fills its layout's widgets from the game
// state when a HUD script asks and answers the script with an integer (sHud::callScreenCommand
// finds them by the layout's path).
namespace HudScreen {

using Args = std::array<int, 3>;

// Action and status screens
int screenGaugeBoss(Vx::cHudGroup& group, const Args& args);
int screenStatusStrip(Vx::cHudGroup& group, const Args& args);
int screenStatus(Vx::cHudGroup& group, const Args& args);
int screenQuestInfo(Vx::cHudGroup& group, const Args& args);
// The manure creation screen: the paddy's manure fills and animates the group each frame.
int screenManureCreate(Vx::cHudGroup& group, const Args& args);

// Paddy status screens
int screenInasakuTop(Vx::cHudGroup& group, const Args& args);
int screenInasakuState(Vx::cHudGroup& group, const Args& args);
int screenInasakuLive(Vx::cHudGroup& group, const Args& args);
int screenInasakuSkill(Vx::cHudGroup& group, const Args& args);

// Equipment and enchantment screens
int screenEquipInfo(Vx::cHudGroup& group, const Args& args);
int screenEquipPlane(Vx::cHudGroup& group, const Args& args);
int screenEquipPlaneEnchant(Vx::cHudGroup& group, const Args& args);
int screenEquipEnchantDetail(Vx::cHudGroup& group, const Args& args);

// Skill and item screens
int screenSkillInfo(Vx::cHudGroup& group, const Args& args);
int screenSkillPlane(Vx::cHudGroup& group, const Args& args);
int screenItemMain(Vx::cHudGroup& group, const Args& args);

// Rice, harvest and village screens
int screenStatusIne(Vx::cHudGroup& group, const Args& args);
int screenIneDailyReport(Vx::cHudGroup& group, const Args& args);
int screenResultMain(Vx::cHudGroup& group, const Args& args);
int screenResultDetail(Vx::cHudGroup& group, const Args& args);
int screenMeetingTop(Vx::cHudGroup& group, const Args& args);
int screenScrollList(Vx::cHudGroup& group, const Args& args);

// Village work screens
int screenTanboPauseMenu(Vx::cHudGroup& group, const Args& args);
int screenEngawa(Vx::cHudGroup& group, const Args& args);
int screenKaji(Vx::cHudGroup& group, const Args& args);
int screenHataori(Vx::cHudGroup& group, const Args& args);
int screenTrade(Vx::cHudGroup& group, const Args& args);
int screenCollectReport(Vx::cHudGroup& group, const Args& args);

// Kitchen, granary and dinner screens
int screenCookingTop(Vx::cHudGroup& group, const Args& args);
int screenCookingList(Vx::cHudGroup& group, const Args& args);
int screenCookingBuff(Vx::cHudGroup& group, const Args& args);
int screenCookingUseFood(Vx::cHudGroup& group, const Args& args);
int screenGranary(Vx::cHudGroup& group, const Args& args);
int screenProcessing(Vx::cHudGroup& group, const Args& args);
int screenDinnerTitle(Vx::cHudGroup& group, const Args& args);
int screenDinnerBuff(Vx::cHudGroup& group, const Args& args);

// World map, tower and flower-wave screens
int screenCollecting(Vx::cHudGroup& group, const Args& args);
int screenLandmarkInfo(Vx::cHudGroup& group, const Args& args);
int screenTeleporter(Vx::cHudGroup& group, const Args& args);
int screenHanasakaTitle(Vx::cHudGroup& group, const Args& args);
int screenHanasakaWaveHead(Vx::cHudGroup& group, const Args& args);
int screenHanasakaResult(Vx::cHudGroup& group, const Args& args);
int screenHanasakaResultFinal(Vx::cHudGroup& group, const Args& args);

}  // namespace HudScreen
