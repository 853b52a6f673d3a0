// The save and load screens' slot texts and the saving indicator: what sSave shows of its
// slots in the screens' HUD groups.
#include <cstdio>
#include <string>
#include <vector>

#include "farming/cBackupSpecTanbo.h"
#include "farming/cSpecTanboIne.h"
#include "file/cResourceCsv.h"
#include "file/cSaveThread.h"
#include "hud/sHud.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "state/cBackupSpecCharacter.h"
#include "state/cBackupSpecDate.h"
#include "state/cBackupSpecEvent.h"
#include "state/cBackupSpecPlayData.h"
#include "state/cGameData.h"
#include "state/sSave.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sConfig.h"
#include "system/sTimer.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"

namespace {

constexpr const char* kSaveLoadText = "Text/SaveLoad.csvtxt";
constexpr const char* kGameText = "Text/Game.csvtxt";
constexpr int32_t kPageCount = 3;
constexpr uint8_t kSlotFontKind = 3;
constexpr const char* kMonths[12] = {"Jan.", "Feb.", "Mar.", "Apr.", "May.", "Jun.",
                                     "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
constexpr const char* kSeasons[4] = {"Spring", "Summer", "Autumn", "Winter"};
// The detail view's parameters and the character block's parameter entries they show.
constexpr const char* kParameterNames[5] = {"Strength", "Vital", "Eat", "Luck", "Magic"};
// Paired by index with kParameterNames, so both arrays must change together: "Eat" at index 2
// shows entry 3, and "Magic" at index 4 shows entry 2.
constexpr uint8_t kParameterEntries[5] = {0, 1, 3, 4, 2};

constexpr float kFadeInFrames = 15.0f;
constexpr float kFadeOutFrames = 60.0f;
constexpr float kIdleFrames = 120.0f;
// Compared with the fade's end value, not its current alpha: an end below it means the indicator
// is hidden or on its way out.
constexpr float kShownThreshold = 0.00001f;

Vx::cHudGroup* findScreenGroup(int32_t id) {
    const Vx::sHud* hud = Vx::sHud::get();
    return hud ? hud->findGroup(id) : nullptr;
}

Vx::tHudFont* findFont(const Vx::cHudGroup& group, const std::string& name) {
    // Null when the widget is missing and also when it is of another type; setFontText then skips
    // it.
    return dynamic_cast<Vx::tHudFont*>(group.findHudByName(name));
}

void setFontText(const Vx::cHudGroup& group, const std::string& name, const std::string& text) {
    if (Vx::tHudFont* font = findFont(group, name)) font->setText(text);
}

std::string saveText(const char* table, const std::string& code) {
    return Vx::cResourceCsv::getResourceText(table, code);
}

bool slotHasData(const Vx::sSave::READINFO_T* info) {
    // A slot that was never registered and one whose status is not 0 are treated alike, as empty.
    return info && info->mStatus == 0;
}

// The slot file's local write time in the configured language's form.
std::string slotDate(const Vx::sSave::READINFO_T& info) {
    const Vx::sSave::HEADER_T* header = info.getHeader();
    if (!header) return std::string();
    const Vx::TIME_STAMP_T& t = header->mTime;
    const Vx::sConfig* config = Vx::sConfig::get();
    char text[64];
    // 5 March 2024, 9:07 reads "Mar. 5, 2024 9:07" in English and "2024/3/5 9:07" otherwise. The
    // stored month counts from 1; one out of range gives an empty name instead of reading past the
    // table.
    if (config && config->mLanguage == Vx::sConfig::kLanguageEnglish) {
        const char* month = t.mMonth >= 1 && t.mMonth <= 12 ? kMonths[t.mMonth - 1] : "";
        std::snprintf(text, sizeof(text), "%s %d, %d %d:%02d", month, t.mDay, t.mYear, t.mHour, t.mMinute);
    } else {
        std::snprintf(text, sizeof(text), "%d/%d/%d %d:%02d", t.mYear, t.mMonth, t.mDay, t.mHour, t.mMinute);
    }
    return text;
}

// Sets or clears the hidden flag of a widget and, when asked, of what it holds.
void setHiddenFlag(Vx::tHudBase& widget, bool hidden, bool withChildren) {
    // The widget itself heads the list, so it is handled with or without its children.
    std::vector<Vx::tHudBase*> targets{&widget};
    if (withChildren) widget.collectChildren(targets);
    for (Vx::tHudBase* target : targets) {
        if (hidden) {
            target->mHudF |= Vx::tHudBase::HUDF_HIDE;
        } else {
            target->mHudF &= ~static_cast<uint32_t>(Vx::tHudBase::HUDF_HIDE);
        }
    }
}

// The crop a paddy block shows on the detail view: the growing crop once it has started,
// else the crop the paddy reports.
void showRiceGraph(Vx::cHudGroup& group, const cBackupSpecTanbo& paddy) {
    // The cast gives both branches the same type, so the reference binds to the stored block and
    // no copy is made.
    const cBackupSpecTanbo_Ine& record =
        paddy.Soil.Ine.mbStart ? static_cast<const cBackupSpecTanbo_Ine&>(paddy.Soil.Ine) : paddy.StatusIne;
    // A temporary crop carries the saved values to the display code, so viewing a slot does not
    // touch the crop in play. Progress and the qualities are filled in; the rest keeps its
    // defaults.
    cSpecTanboIne crop;
    crop.mProgress = record.mProgress;
    for (uint8_t i = 0; i < cSpecTanboIne::kQualityCount; ++i) crop.Potential[i] = record.Potential[i];
    crop.showStatus(group, 0);
}

}  // namespace

void sSave::setPageText(int32_t groupId, uint8_t page) {
    Vx::cHudGroup* group = findScreenGroup(groupId);
    if (!group) return;
    char value[32];
    // Pages count from 0 here and from 1 on screen: page 0 gives "1/3".
    std::snprintf(value, sizeof(value), "%d/%d", page + 1, kPageCount);
    std::string text = saveText(kSaveLoadText, "Page");
    Vx::replaceFirst(text, "~Value~", value);
    setFontText(*group, "Page", text);
}

void sSave::setupSlotMenu(int32_t groupId, uint8_t first, uint8_t last) {
    Vx::cHudGroup* group = findScreenGroup(groupId);
    if (!group) return;
    if (auto* menu = dynamic_cast<Vx::tHudMenu*>(group->findHudByName("Menu"))) {
        // Both ends are included: slots 0 to 9 want 10 rows. A reversed range wants none.
        const size_t wanted = last >= first ? static_cast<size_t>(last - first) + 1 : 0;
        // Rows are added up to the wanted number and not removed, so calling this again for
        // another page reuses the rows already there.
        while (menu->getRows().size() < wanted) {
            Vx::cHudMenuRowData* row = menu->addRow();
            // Without a new row the count would not grow and the loop would not end.
            if (!row) break;
            // The order matters: the code below takes column 0 for the slot number and column 1
            // for the date.
            row->addColumn<Vx::cHudMenuColumnStr>();
            row->addColumn<Vx::cHudMenuColumnStr>();
        }
        const auto& rows = menu->getRows();
        for (size_t j = 0; j < rows.size(); ++j) {
            const auto& columns = rows[j]->mColumns;
            // Kept as size_t so that the sum cannot wrap at 256. With first 10, row 3 stands for
            // slot 13.
            const size_t slot = first + j;
            if (columns.size() > 0) {
                if (auto* number = dynamic_cast<Vx::cHudMenuColumnStr*>(columns[0].get())) {
                    if (Vx::tHudFont* font = number->getFont()) font->mFontKind = kSlotFontKind;
                    number->setText(std::to_string(slot));
                    number->refresh();
                }
            }
            if (columns.size() > 1) {
                if (auto* date = dynamic_cast<Vx::cHudMenuColumnStr*>(columns[1].get())) {
                    // Slots from 255 up have no record and are not narrowed to a wrong slot. A
                    // read still pending also shows "NoData", so the menu has to be set up again
                    // once it ends.
                    const READINFO_T* info = slot < kNoSlot ? getReadInfo(INFO_GAME, static_cast<uint8_t>(slot)) : nullptr;
                    if (slotHasData(info)) {
                        date->setText(slotDate(*info));
                    } else {
                        date->setTextFromCsv(kSaveLoadText, "NoData");
                    }
                    date->refresh();
                }
            }
        }
        // Has to come before the loop, which indexes layout entries 0 and 1.
        menu->ensureColumnLayout(2);
        for (size_t i = 0; i < 2; ++i) {
            Vx::HUD_MENU_COLUMN_LAYOUT_T& layout = menu->mColumnLayout[i];
            layout.mFlags = static_cast<uint8_t>(layout.mFlags & ~Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_ALIGN_UNSET);
            layout.mAlign = 0;
        }
        menu->mColumnLayout[1].mFlags |= Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_STRETCH;
    }
    Vx::tHudBase* markBg = group->findHudByName("AutoSaveSlot_Bg");
    Vx::tHudBase* mark = group->findHudByName("AutoSaveSlot");
    if (markBg && mark) {
        // Slot 0 is the auto-save slot: its marks show only on the page that starts with it.
        setHiddenFlag(*markBg, first != 0, false);
        setHiddenFlag(*mark, first != 0, true);
    }
}

void sSave::setupSlotDetail(int32_t groupId, uint8_t slot) {
    Vx::cHudGroup* group = findScreenGroup(groupId);
    if (!group) return;
    const bool hasData = slotHasData(getReadInfo(INFO_GAME, slot));
    // Set before the early return, so an empty slot makes the background transparent. The detail
    // texts are not cleared then and keep their earlier values.
    if (Vx::tHudBase* back = group->findHudByName("DetailBg")) back->mAlpha.setValue(hasData ? 1.0f : 0.0f);
    if (!hasData) return;
    // The first view after a read parses the body here; later views reuse the parsed blocks.
    const cGameData* data = getGameData(slot);
    if (!data) return;
    const cBackupSpecDate& date = data->getDate();
    const cBackupSpecCharacter& character = data->getCharacter();
    const cBackupSpecEvent& event = data->getEvent();
    const cBackupSpecPlayData& play = data->getPlayData();
    const cGameData::cBackupData& common = data->getCommon();

    // The text table supplies the sentence and its word order; each placeholder is replaced once
    // with the saved value.
    std::string gameDate = saveText(kSaveLoadText, "Detail_GameDate");
    Vx::replaceFirst(gameDate, "~Chapter~", sHud::makeKansuuji(event.mChapter));
    Vx::replaceFirst(gameDate, "~Year~", std::to_string(date.mYear));
    // The saved month is an index from 0 to 3 into the seasons: 2 looks up "Season_Autumn". This
    // differs from the file's time stamp, where months count from 1.
    const char* season = date.mMonth >= 0 && date.mMonth < 4 ? kSeasons[date.mMonth] : "";
    Vx::replaceFirst(gameDate, "~Season~", saveText(kGameText, std::string("Season_") + season));
    // Days are stored from 0, so the first day shows as 1.
    Vx::replaceFirst(gameDate, "~Day~", std::to_string(date.mDay + 1));
    setFontText(*group, "Detail_GameDate", gameDate);

    if (Vx::tHudFont* place = findFont(*group, "Detail_Place_Value")) {
        // Cleared first, so a stage the database does not know leaves the field empty and not with
        // the previous slot's place.
        place->setText(std::string());
        const sBg* bg = sBg::get();
        // The save holds the stage by name while the database is asked by hash. Round and floor
        // are packed into one number for the place name: round 2, floor 15 gives 215.
        if (const cBgDatabase* stage = bg ? bg->getDatabase(Vx::hashString(common.mBgName)) : nullptr)
            place->setText(stage->getPlaceName(play.mAmagaeshi_Round * 100 + play.mAmagaeshi_Floor));
    }
    setFontText(*group, "Detail_Travel_Value", std::to_string(event.mTravelComplete));
    char playTime[32];
    // Hours and minutes, with seconds cut off: 7384 seconds give "2:03".
    std::snprintf(playTime, sizeof(playTime), "%u:%02u", play.mPlayTimeSec / 3600, (play.mPlayTimeSec / 60) % 60);
    setFontText(*group, "Detail_PlayTime_Value", playTime);
    setFontText(*group, "Detail_Hp_Value", std::to_string(character.mHpMax));
    for (size_t i = 0; i < std::size(kParameterNames); ++i) {
        const uint8_t entry = kParameterEntries[i];
        // A block with fewer parameters than expected shows 0 for the missing ones.
        const uint32_t value = entry < character.mParameters.size() ? character.mParameters[entry] : 0;
        setFontText(*group, std::string("Detail_") + kParameterNames[i] + "_Value", std::to_string(value));
    }
    showRiceGraph(*group, data->getTanbo());
}

void sSave::updateSavingIndicator(Vx::cHudGroup* group) {
    sSave* save = get();
    if (!group || !save) return;
    // The fade's end value doubles as the state: 1 is shown or fading in, 0 hidden or fading out.
    // Each branch below tests it, so a fade is started once and not again every frame.
    Vx::cEasing<float>& fade = group->mAlpha;
    const Vx::cSaveThread* thread = save->getSaveThread();
    const bool busy = (thread && thread->showsIndicator()) || save->mbWritten != 0;
    if (busy) {
        if (fade.mEnd < kShownThreshold) {
            // A group that is already opaque is set directly, with no 15-frame fade played.
            if (fade.mCurrent == 1.0f) {
                fade.setValue(1.0f);
            } else {
                fade.playFromCurrent(Vx::iEasing::Normal, kFadeInFrames, Vx::iEasing::Linear, 0.0f, 1.0f, true);
            }
            fade.mEnd = 1.0f;
            // Reset when a fade-in starts, not on every write. After 80 idle frames, a second
            // write with the indicator still up leaves the timer at 80, and the fade-out begins 40
            // idle frames after it.
            save->mIndicatorTimer = 0.0f;
        }
        // Used up here, so one request keeps the indicator busy for a single frame unless the
        // thread still reports a flagged write.
        save->mbWritten = 0;
        return;
    }
    Vx::sTimer* timer = Vx::sTimer::get();
    // Without a timer each call counts as one frame, so the wait is 120 calls.
    save->mIndicatorTimer += timer ? timer->getDeltaTime() : 1.0f;
    // The timer keeps growing after the limit; the second test keeps the fade-out from restarting.
    if (save->mIndicatorTimer >= kIdleFrames && fade.mEnd >= kShownThreshold) {
        if (fade.mCurrent == 0.0f) {
            fade.setValue(0.0f);
        } else {
            fade.playFromCurrent(Vx::iEasing::Normal, kFadeOutFrames, Vx::iEasing::Linear, 0.0f, 0.0f, true);
        }
        fade.mEnd = 0.0f;
    }
}
