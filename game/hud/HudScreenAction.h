#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "farming/cSpecTanbo.h"
#include "math/Color.h"
#include "widget/tHudBase.h"

namespace Vx {
class cHudGroup;
class tHudMenu;
class iHudMenuColumn;
}  // namespace Vx

class cResourceQuest;
class cTravel;

// What the action, status, quest and world-map screens share: the quest rows of the quest
// selector, the objective rows of a travel, the display text of an enemy level and the small
// widget writes every screen makes.
namespace HudScreen {

// The colours of one travel row variant: text of an achieved ticket, of an open one, outline.
struct TRAVEL_ROW_COLORS_T {
    uint32_t mAchieved;
    uint32_t mOpen;
    uint32_t mOutline;
};
inline constexpr TRAVEL_ROW_COLORS_T kTravelRowColors[2] = {
    {0xffffe040u, 0xffffffffu, 0xff000000u},
    {0xff805008u, 0xff000000u, 0xffffffffu},
};

// One row group of the quest selector: "Bg", "Icon" and "Name" of a quest (null: none), grey
// while dimmed (entries past the accepted quests).
void fillQuestRow(Vx::cHudGroup& group, const cResourceQuest* quest, bool dimmed);
// One row per ticket of the travel, in its order: a check box, the text (hidden as "????"
// while the stars of the achieved tickets fall short of the ticket's), the progress and the
// ticket's stars; variant 0 or 1 picks the colours (others read as 1).
void addTravelTicketRows(Vx::tHudMenu& menu, const cTravel& travel, uint8_t variant);
// The display level of an enemy level in tenths over the level rows: a whole number, with
// "+" when it lies a quarter to three quarters past it. "0" without rows.
std::string makeEnemyLevelText(uint16_t levelTenths);
std::string makeEnemyLevelText(uint16_t levelTenths, const std::vector<cSpecTanbo::LEVEL_T>& rows);

// --- widget writes the screens share
// The first widget of the name as a T, or null.
template <class T>
T* findAs(const Vx::cHudGroup& group, const char* name);
// In line: the world map's plates show and hide their widgets every frame.
inline void setHidden(Vx::tHudBase& widget, bool hidden) {
    if (hidden) {
        widget.mHudF |= Vx::tHudBase::HUDF_HIDE;
    } else {
        widget.mHudF &= ~Vx::tHudBase::HUDF_HIDE;
    }
}
// Every corner colour set at once (the easing stopped on it).
void setColorNow(Vx::tHudBase& widget, Vx::Color color);
// A text widget's text colour and outline, or a picture's colour, set at once.
void setColumnColors(Vx::iHudMenuColumn& column, Vx::Color text, Vx::Color outline);
// The picture's horizontal texture offset set at once.
void setTextureU(Vx::tHudBase& widget, float u);
// A text of a text table in the configured language; empty when it is missing.
std::string csvText(const char* path, const std::string& code);

}  // namespace HudScreen

#include "widget/cHudGroup.h"

template <class T>
T* HudScreen::findAs(const Vx::cHudGroup& group, const char* name) {
    return dynamic_cast<T*>(group.findHudByName(name));
}
