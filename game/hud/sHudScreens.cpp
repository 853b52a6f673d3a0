// The game HUD's two screen tables: screen commands that HUD scripts run on a layout, and the
// per-frame handlers that follow the game while a layout is on screen. Both are keyed by the
// hash of the layout path the group was loaded from.
#include <string_view>
#include <utility>

#include "hud/HudScreenCommands.h"
#include "hud/HudSetupScreens.h"
#include "hud/sHud.h"
#include "system/Hash.h"
#include "widget/cHudGroup.h"

// Returns the one command table, built on the first call and shared by later ones.
// callScreenCommand searches it by the group's mPathHash, so a path here must be written as the
// path that hash was made from; a row with the wrong folder is never found, and the command then
// quietly returns 0.
const sHud::ScreenCommandTable& sHud::getScreenCommandTable() {
    using Entry = std::pair<const char*, int (*)(Vx::cHudGroup&, const HudScreen::Args&)>;
    // The lambda runs at once, so the table can be filled in a loop and still be const afterwards.
    // As a function-local static it is initialised once, and threads that arrive during the first
    // call wait for it to finish. Building on first use also avoids depending on the start-up
    // order of statics in other source files.
    static const ScreenCommandTable table = [] {
        // Literals and function addresses are compile-time constants, so the list itself needs no
        // run-time construction; the hashing waits for the loop below. Several layouts may name
        // the same handler: NoushoList.json and HeishoList.json both run screenScrollList, and
        // WeatherReport.json and TopRightStatus.json both run screenStatusStrip. A change to such
        // a handler reaches both of its layouts.
        static constexpr Entry kEntries[] = {
            {"Param/Hud/GameMain/GaugeBoss.json", &HudScreen::screenGaugeBoss},
            {"Param/Hud/GameMain/WeatherReport.json", &HudScreen::screenStatusStrip},
            {"Param/Hud/Pause/TopRightStatus.json", &HudScreen::screenStatusStrip},
            {"Param/Hud/Pause/Status.json", &HudScreen::screenStatus},
            {"Param/Hud/Pause/EquipInfo.json", &HudScreen::screenEquipInfo},
            {"Param/Hud/Pause/EquipPlane.json", &HudScreen::screenEquipPlane},
            {"Param/Hud/Pause/EquipPlaneEnchant.json", &HudScreen::screenEquipPlaneEnchant},
            {"Param/Hud/Pause/EquipEnchantDetail.json", &HudScreen::screenEquipEnchantDetail},
            {"Param/Hud/Pause/SkillInfo.json", &HudScreen::screenSkillInfo},
            {"Param/Hud/Pause/SkillPlane.json", &HudScreen::screenSkillPlane},
            {"Param/Hud/Pause/ItemMain.json", &HudScreen::screenItemMain},
            {"Param/Hud/Pause/QuestInfo.json", &HudScreen::screenQuestInfo},
            {"Param/Hud/Soilwork/StatusInasaku_Top.json", &HudScreen::screenInasakuTop},
            {"Param/Hud/Soilwork/StatusInasaku_State.json", &HudScreen::screenInasakuState},
            {"Param/Hud/Soilwork/StatusInasaku_Live.json", &HudScreen::screenInasakuLive},
            {"Param/Hud/Soilwork/StatusInasaku_Skill.json", &HudScreen::screenInasakuSkill},
            {"Param/Hud/Soilwork/StatusIne.json", &HudScreen::screenStatusIne},
            {"Param/Hud/Soilwork/IneDailyReport.json", &HudScreen::screenIneDailyReport},
            {"Param/Hud/Soilwork/Result_Main.json", &HudScreen::screenResultMain},
            {"Param/Hud/Soilwork/Result_Detail.json", &HudScreen::screenResultDetail},
            {"Param/Hud/Soilwork/MeetingTop.json", &HudScreen::screenMeetingTop},
            {"Param/Hud/Soilwork/NoushoList.json", &HudScreen::screenScrollList},
            {"Param/Hud/Soilwork/TanboPauseMenu.json", &HudScreen::screenTanboPauseMenu},
            {"Param/Hud/Soilwork/Manure_Create.json", &HudScreen::screenManureCreate},
            {"Param/Hud/Home/Engawa.json", &HudScreen::screenEngawa},
            {"Param/Hud/Home/Kaji.json", &HudScreen::screenKaji},
            {"Param/Hud/Home/Hataori.json", &HudScreen::screenHataori},
            {"Param/Hud/Home/Trade.json", &HudScreen::screenTrade},
            {"Param/Hud/Home/CookingTop.json", &HudScreen::screenCookingTop},
            {"Param/Hud/Home/CookingList.json", &HudScreen::screenCookingList},
            {"Param/Hud/Home/CookingBuff.json", &HudScreen::screenCookingBuff},
            {"Param/Hud/Home/CookingUseFood.json", &HudScreen::screenCookingUseFood},
            {"Param/Hud/Home/Granary.json", &HudScreen::screenGranary},
            {"Param/Hud/Home/Processing.json", &HudScreen::screenProcessing},
            {"Param/Hud/Home/Dinner_Title.json", &HudScreen::screenDinnerTitle},
            {"Param/Hud/Home/Dinner_Buff.json", &HudScreen::screenDinnerBuff},
            {"Param/Hud/Home/CollectReport.json", &HudScreen::screenCollectReport},
            {"Param/Hud/Home/HeishoList.json", &HudScreen::screenScrollList},
            {"Param/Hud/WorldMap/Collecting.json", &HudScreen::screenCollecting},
            {"Param/Hud/WorldMap/LandmarkInfo2.json", &HudScreen::screenLandmarkInfo},
            {"Param/Hud/Action/Amagaeshi_Teleporter.json", &HudScreen::screenTeleporter},
            {"Param/Hud/Hanasaka/Title.json", &HudScreen::screenHanasakaTitle},
            {"Param/Hud/Hanasaka/WaveHead.json", &HudScreen::screenHanasakaWaveHead},
            {"Param/Hud/Hanasaka/Result.json", &HudScreen::screenHanasakaResult},
            {"Param/Hud/Hanasaka/ResultFinal.json", &HudScreen::screenHanasakaResultFinal},
        };
        ScreenCommandTable built;
        // The hash is stored but not the path, so a failed lookup cannot report which path was
        // meant. Two rows with the same hash could not both be reached, because find() yields one
        // entry; keep one row per layout.
        for (const auto& [path, handler] : kEntries) built.emplace(Vx::hashString(path), handler);
        return built;
    }();
    return table;
}

// Built in the same way as the command table, but its handlers take the group alone and return
// nothing. The two tables are independent: StatusIne.json, Manure_Create.json, Result_Main.json,
// CookingTop.json and EquipPlaneEnchant.json are in both, while SkipGauge.json has a setup handler
// and no command. Renaming a layout can therefore mean editing both lists.
const sHud::SetupTable& sHud::getSetupTable() {
    using Entry = std::pair<const char*, void (*)(Vx::cHudGroup&)>;
    static const SetupTable table = [] {
        // The seven Complete_ layouts share setupComplete, so that handler has to work with
        // whichever of them the group was loaded from.
        static constexpr Entry kEntries[] = {
            {"Param/Hud/System/SkipGauge.json", &setupSkipGauge},
            {"Param/Hud/GameMain/GaugePlayerHp.json", &setupGaugePlayerHp},
            {"Param/Hud/Pause/EquipPlaneEnchant.json", &setupEquipPlaneEnchant},
            {"Param/Hud/Soilwork/StatusIne.json", &setupStatusIne},
            {"Param/Hud/Soilwork/StatusSoil.json", &setupStatusSoil},
            {"Param/Hud/Soilwork/Senbetsu_Guide.json", &setupSenbetsuGuide},
            {"Param/Hud/Soilwork/Taokoshi_Guide.json", &setupTaokoshiGuide},
            {"Param/Hud/Soilwork/Jyosou_Guide.json", &setupJyosouGuide},
            {"Param/Hud/Soilwork/Hasagake_Guide.json", &setupHasagakeGuide},
            {"Param/Hud/Soilwork/Manure_Create.json", &setupManureCreate},
            {"Param/Hud/Soilwork/Result_Main.json", &setupResultMain},
            {"Param/Hud/Soilwork/Complete_Taokoshi.json", &setupComplete},
            {"Param/Hud/Soilwork/Complete_Senbetsu.json", &setupComplete},
            {"Param/Hud/Soilwork/Complete_Yoha.json", &setupComplete},
            {"Param/Hud/Soilwork/Complete_Syukaku.json", &setupComplete},
            {"Param/Hud/Soilwork/Complete_Hasagake.json", &setupComplete},
            {"Param/Hud/Soilwork/Complete_Dakkoku.json", &setupComplete},
            {"Param/Hud/Soilwork/Complete_Momisuri.json", &setupComplete},
            {"Param/Hud/Home/CookingTop.json", &setupCookingTop},
            {"Param/Hud/WorldMap/TravelComplete.json", &setupTravelComplete},
        };
        SetupTable built;
        for (const auto& [path, handler] : kEntries) built.emplace(Vx::hashString(path), handler);
        return built;
    }();
    return table;
}

// Runs the command of the group's layout and hands back the handler's result. The three integers
// go into Args in the order given; their meaning is up to the handler.
int sHud::callScreenCommand(Vx::cHudGroup& group, int a, int b, int c) {
    const ScreenCommandTable& table = getScreenCommandTable();
    const auto it = table.find(group.mPathHash);
    // A layout without a command gives 0, which the caller cannot tell apart from a handler that
    // returns 0.
    if (it == table.end()) return 0;
    return it->second(group, {a, b, c});
}

// Must be called after mPathHash is set, since the lookup uses nothing else of the group.
void sHud::setupScreen(Vx::cHudGroup& group) {
    const SetupTable& table = getSetupTable();
    const auto it = table.find(group.mPathHash);
    // A layout with no handler keeps whatever mUpdateHook it already had.
    if (it == table.end()) return;
    // The function pointer is copied into the closure, so the hook does not hold on to the table's
    // iterator. The assignment replaces any earlier hook, and g is dereferenced unchecked, so
    // whoever calls the hook must pass a group.
    group.mUpdateHook = [handler = it->second](Vx::cHudGroup* g) { handler(*g); };
    // Run once straight away, so the handler has already worked on the group before the hook's
    // next call.
    if (group.mUpdateHook) group.mUpdateHook(&group);
}
