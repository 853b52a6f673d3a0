// The screen commands of the action HUD (the boss gauge, the weather and status strip) and of
// the pause menu's status and quest pages, with the rows the quest selector and the world map
// share.
#include "hud/HudScreenAction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "character/cChrEnemy.h"
#include "character/iChrLife.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "farming/cSpecTanboSoil.h"
#include "file/cResourceCsv.h"
#include "graphics/sTexture.h"
#include "hud/HudScreenCommands.h"
#include "hud/cHudPlaneSelectors.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "quest/cQuest.h"
#include "quest/cQuestInfo.h"
#include "quest/cResourceCsvQuest.h"
#include "quest/cTravel.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "village/cFoodBuff.h"
#include "village/cSpecFood.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudGauge.h"
#include "widget/tHudBase.h"
#include "widget/tHudCapBar.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"

namespace HudScreen {

namespace {

constexpr const char* kCharacterNameTable = "Text/CharacterName.csvtxt";
constexpr const char* kPauseTextTable = "Text/PauseMenu.csvtxt";
constexpr const char* kGameTextTable = "Text/Game.csvtxt";
constexpr const char* kTanboTextTable = "Text/Tanbo/Tanbo.csvtxt";
constexpr const char* kBossGaugeScript = "GaugeBoss.vxs";

// Only this team's list is searched for gauge bosses; a boss-flagged character on another team
// gets no gauge.
constexpr uint8_t kBossTeam = 1;
constexpr uint32_t kReceivedHitWord = 4;
constexpr uint32_t kReceivedHitBit = 1u << 7;
// Compared with the sum of the bosses' trailing HP rates, not their mean, so rounding residue near
// zero counts as empty.
constexpr float kGhostEpsilon = 0.00001f;

// Indexed by the icon that pickWeatherIcon returns, and spliced into a "~Weather...~" marker, so
// the order must follow the cSpecDate weather values and the spelling must match the marker names.
const char* const kWeatherNames[cSpecDate::kWeatherCount] = {"Sun", "Cloud", "Rain", "Snow"};
const char* const kSwingNames[cSpecDate::kTmpSwingCount] = {"Cold", "Cool", "Normal", "Warm", "Hot"};
// Compared with the first value of a kDayTemperature entry; a rainy day under it is shown as snow.
constexpr float kSnowBelow = 5.0f;

// The status page's parameter rows: icon, text code, and the parameter (255: WP).
struct PARAMETER_ROW_T {
    const char* mIcon;
    const char* mCode;
    uint8_t mParameter;
};
// A marker, not an index: it must be tested before mParameters is read, because WP is held in a
// field of its own.
constexpr uint8_t kWpRow = 255;
// The table order is the display order, which differs from the parameter numbers: Luck (4) comes
// before Eat (3). Changing the number of rows also changes the count given to the menu's select
// list.
constexpr PARAMETER_ROW_T kParameterRows[] = {
    {"Hud/Icon/Status_Wp.zktex", "Status_Wp", kWpRow},
    {"Hud/Icon/Status_Strength.zktex", "Status_Strength", 0},
    {"Hud/Icon/Status_Vital.zktex", "Status_Vital", 1},
    {"Hud/Icon/Status_Magic.zktex", "Status_Magic", 2},
    {"Hud/Icon/Status_Luck.zktex", "Status_Luck", 4},
    {"Hud/Icon/Status_Eat.zktex", "Status_Eat", 3},
};
constexpr float kIconSize = 32.0f;
constexpr uint8_t kNumberFontKind = 3;
constexpr uint32_t kBonusUp = 0xff90ff90u;
constexpr uint32_t kBonusDown = 0xffff9090u;
// Gauge width at a hunger rate of 1.0; screenStatus multiplies it by the rate, up to twice this
// width.
constexpr float kHungryGaugeUnit = 95.0f;

// The quest page's "Head" cells.
constexpr float kHeadWithoutSelector = 0.625f;
constexpr float kHeadSubQuests = 0.0f;
constexpr float kHeadMainQuests = 0.3125f;
// These two are offsets for the "Icon" widget, in both the quest rows and the quest page. Without
// a quest selector the page uses the first to show that the stage's travel has tickets.
constexpr float kIconTracked = 0.0f;
constexpr float kIconOther = 0.5f;

using Layout = Vx::HUD_MENU_COLUMN_LAYOUT_T;

void setScaleNow(Vx::tHudBase& widget, float scale) {
    for (auto& axis : widget.mScale) axis.setValue(scale);
}

// A column layout entry: aligned as given (the menu's own choice cleared; kKeepAlign leaves
// the alignment), stretching or not.
constexpr int kKeepAlign = -1;
void layoutColumn(Vx::tHudMenu& menu, size_t column, int align, bool stretch) {
    // The layout list has to reach this column before it is indexed, and the reference below is
    // taken only after the list may have grown.
    menu.ensureColumnLayout(column + 1);
    Layout& layout = menu.mColumnLayout[column];
    if (align != kKeepAlign) {
        layout.mFlags = static_cast<uint8_t>(layout.mFlags & ~Layout::FLAG_ALIGN_UNSET);
        layout.mAlign = static_cast<uint8_t>(align);
    }
    if (stretch) {
        layout.mFlags |= Layout::FLAG_STRETCH;
    } else {
        layout.mFlags = static_cast<uint8_t>(layout.mFlags & ~Layout::FLAG_STRETCH);
    }
}

// The size is set here because the image is given a fixed square, whatever the texture's own
// dimensions are.
Vx::cHudMenuColumnTexture* addIconColumn(Vx::cHudMenuRowData& row, uint32_t textureId) {
    auto* icon = row.addColumn<Vx::cHudMenuColumnTexture>();
    Vx::cHudMenuColumnTexture::IMAGE_T image;
    image.mWidth = kIconSize;
    image.mHeight = kIconSize;
    image.mTextureId = textureId;
    icon->mImages.push_back(image);
    return icon;
}

Vx::cHudMenuColumnStr* addTextColumn(Vx::cHudMenuRowData& row, const std::string& text) {
    auto* column = row.addColumn<Vx::cHudMenuColumnStr>();
    column->setText(text);
    // Into the widget now, so that a layout pass before the menu's next frame measures it.
    column->refresh();
    return column;
}

void setFontLook(Vx::iHudMenuColumn& column, uint8_t fontKind, float scale) {
    // A column need not have a font; then the call changes nothing, so callers can use it without
    // checking the column's type.
    Vx::tHudFont* font = column.getFont();
    if (!font) return;
    font->mFontKind = fontKind;
    setScaleNow(*font, scale);
}

void setColumnScale(Vx::iHudMenuColumn& column, float scale) {
    if (Vx::tHudBase* widget = column.getHud()) setScaleNow(*widget, scale);
}

// --- the boss gauge

// The gauge's record: the shown bosses' ids, their count when the list was made, and the
// widgets the per-frame update writes, found again whenever the group's list changes.
struct BOSS_GAUGE_T : Vx::Object {
    // Holds ids rather than pointers, so each update looks the characters up again and can notice
    // that one has gone.
    std::vector<int32_t> mIds;
    // Stays at the size of the list when it was made, even after updateBossGauge removes ids. It
    // is the divisor of the mean, so a boss that is gone weighs in as zero HP instead of making
    // the gauge jump up.
    uint8_t mCount = 0;
    bool mbFound = false;
    uint32_t mGeneration = 0;
    Vx::iHudGauge* mpGauge = nullptr;
    Vx::tHudBase* mpGhost = nullptr;

    // Caches the two widgets until the group's widget generation changes. A widget that is absent
    // stays null and is not searched for again until then, so users of the pointers must check
    // them.
    void findWidgets(const Vx::cHudGroup& group) {
        if (mbFound && mGeneration == group.getWidgetGeneration()) return;
        std::lock_guard lock(group.getWidgetMutex());
        // Read again under the mutex, so the stored generation belongs to the list walked below.
        mGeneration = group.getWidgetGeneration();
        mpGauge = nullptr;
        mpGhost = nullptr;
        for (Vx::tHudBase* widget : group.getWidgets()) {
            // The first match wins. A widget named "Gauge" that is not an iHudGauge leaves the
            // pointer null, and the search goes on.
            if (!mpGauge && widget->mName == "Gauge") mpGauge = dynamic_cast<Vx::iHudGauge*>(widget);
            if (!mpGhost && widget->mName == "GaugeDamage") mpGhost = widget;
        }
        mbFound = true;
    }
};

// The group's record: made, kept by the group and named its user object on the first call.
BOSS_GAUGE_T& bossRecord(Vx::cHudGroup& group) {
    // The cast has no type check: it relies on the guide cursor of this group being set by this
    // function alone. Storing some other object there would make it be read as a boss record.
    if (void* held = group.getGuideCursor()) return *static_cast<BOSS_GAUGE_T*>(held);
    auto made = std::make_unique<BOSS_GAUGE_T>();
    // The raw pointer is taken before ownership moves to the group; the heap object itself does
    // not move, so it stays valid for as long as the group keeps it.
    BOSS_GAUGE_T* record = made.get();
    group.mOwnedObjects.push_back(std::move(made));
    group.setGuideCursor(record);
    return *record;
}

// A gauge needs both the boss flag and enemy data; lacking either gives kNoBossGauge, which
// buildBossList filters out.
uint8_t bossGaugeNumber(const tCharacter& character) {
    if (!(character.getFlagWord(0) & tCharacter::CHR_FLAG_BOSS) || !character.mEnemy)
        return cChrEnemy::kNoBossGauge;
    return character.mEnemy->mBossGauge;
}

// Gathers the team's bosses, keeps those with the lowest gauge number, and names the gauge after
// the first of them. Bosses numbered 1, 1 and 2 give a list of the two with number 1; the third
// can be listed only by a later call, once those two are out of the team's list.
void buildBossList(Vx::cHudGroup& group, BOSS_GAUGE_T& record) {
    const sCharacter* characters = sCharacter::get();
    if (!characters) return;
    std::vector<std::pair<uint8_t, const tCharacter*>> bosses;
    for (const tCharacter* character : characters->getTeam(kBossTeam).view()) {
        const uint8_t number = bossGaugeNumber(*character);
        if (number != cChrEnemy::kNoBossGauge) bosses.emplace_back(number, character);
    }
    // Stable, so bosses sharing a gauge number keep their team order, and with it the choice of
    // the one whose name is shown.
    std::stable_sort(bosses.begin(), bosses.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // An unchanged list is left alone so that mCount survives. With two bosses, once one has gone
    // from both the team and mIds, the remaining id matches and the count stays 2; a rebuild would
    // set it to 1 and double the shown rate.
    const bool same =
        bosses.size() == record.mIds.size() &&
        std::equal(bosses.begin(), bosses.end(), record.mIds.begin(), [](const auto& boss, int32_t id) {
            return static_cast<int32_t>(boss.second->getId()) == id;
        });
    if (!same) {
        record.mIds.clear();
        for (const auto& [number, character] : bosses) {
            // The list is sorted, so the first different number ends the lowest group.
            if (number != bosses.front().first) break;
            record.mIds.push_back(static_cast<int32_t>(character->getId()));
        }
        record.mCount = static_cast<uint8_t>(std::min<size_t>(record.mIds.size(), 255));
    }
    if (record.mIds.empty()) return;

    const tCharacter* first = characters->findCharacter(static_cast<uint32_t>(record.mIds.front()));
    auto* name = findAs<Vx::tHudFont>(group, "Name");
    if (!first || !name) return;
    // The upper bits of mColor pick a variant of the name: a value of 0x20 gives variant 2 and the
    // text code mName + "_2", while values below 16 use the plain name.
    const uint8_t variant = static_cast<uint8_t>(first->mColor >> 4);
    std::string code = first->mName;
    if (variant != 0) code += "_" + std::to_string(variant);
    name->setTextFromCsv(kCharacterNameTable, code);
    if (auto* back = findAs<Vx::tHudCapBar>(group, "NameBg"))
        back->mWidth = std::max(back->mWidth, back->mCapSize[0] + name->mWidth);
}

// Tells the running gauge script that a shown boss was hit.
void signalBossHit() {
    sHud* hud = sHud::get();
    if (!hud) return;
    // Held from the lookup until the message is delivered, so the script found is used under the
    // same lock.
    Vx::cScopedLock lock(hud);
    tScriptCmdHud* script = hud->findScript(kBossGaugeScript);
    if (!script) return;
    const tCharacter::SCRIPT_MESSAGE_T message(sHud::kScriptMessageId, 0,
                                               {static_cast<uint32_t>(script->getTaskId()), 1u});
    script->receiveMessage(message);
}

// Averages the bosses' HP rates into the gauge, places the damage trail beside it and reports
// hits. Ids whose character cannot be found are dropped on the way, which is what finally makes
// screenGaugeBoss return 0.
void updateBossGauge(Vx::cHudGroup& group, BOSS_GAUGE_T& record) {
    const sCharacter* characters = sCharacter::get();
    float rates = 0.0f;
    float ghosts = 0.0f;
    bool hit = false;
    std::erase_if(record.mIds, [&](int32_t id) {
        const tCharacter* boss = characters ? characters->findCharacter(static_cast<uint32_t>(id)) : nullptr;
        if (!boss) return true;
        if (const iChrLife* life = boss->getMainLife()) {
            // HP is read from the owner that the life names, not from the life itself. A boss
            // without a main life adds nothing to the sums but still counts in the divisor.
            const iChrLife& owner = life->getHpOwner();
            rates += owner.getHpRate();
            // Guards the division: an owner with a maximum of 0 adds no trail.
            const uint32_t max = owner.getHpMax();
            if (max > 0) ghosts += owner.mGaugeHp / static_cast<float>(max);
        }
        // One signal is sent per update however many bosses were hit, since the flag is only
        // collected here and acted on after the loop.
        if (boss->getFlagWordOld(kReceivedHitWord) & kReceivedHitBit) hit = true;
        return false;
    });
    // Divides by the count from when the list was made. Two bosses, one gone and the other at a
    // rate of 0.5, give 0.5 / 2 = 0.25.
    const float n = static_cast<float>(record.mCount);
    const float mean = record.mCount ? rates / n : 0.0f;
    record.findWidgets(group);
    if (record.mpGauge) record.mpGauge->mValue.setNow(mean);
    if (Vx::tHudBase* ghost = record.mpGhost) {
        if (ghosts < kGhostEpsilon) {
            setHidden(*ghost, true);
        } else {
            setHidden(*ghost, false);
            // The trail covers the stretch between the current and the trailing HP. With one boss
            // at rate 0.4 and mGaugeHp 600 of 1000, trail is 0.6: the widget is moved by -0.4 of
            // its width and scaled to 0.2. The clamp keeps the scale at 0 when the trailing value
            // is below the current one, as after healing.
            ghost->mPos[0].setValue(-(ghost->mWidth * mean));
            const float trail = record.mCount ? ghosts / n : 0.0f;
            ghost->mScale[0].setValue(std::clamp(trail - mean, 0.0f, 1.0f));
        }
    }
    if (hit) signalBossHit();
}

// --- the status strip

// 0-2 while a prayer of the last three thirds still acts on today, else 255.
uint8_t prayerIndex(const cSpecDate& date) {
    if (date.mPray == 0) return 255;
    // Counted in whole days since the prayer: on the day itself d is 0 and the result is 255, the
    // next day gives 0, and the third day after gives 2.
    const int32_t d = date.getDayIndex() - date.mPrayTotalDay;
    return d >= 1 && d <= 3 ? static_cast<uint8_t>(d - 1) : 255;
}

uint8_t pickWeatherIcon(const cSpecDate& date, float& rainPercent) {
    const WEATHER_REPORT_T::PERCENTS_T rates = date.getWeatherRates(0, date.mPray, prayerIndex(date));
    // Sun has no rate of its own; it is what rain and cloud leave over. The positions double as
    // weather values, so the winning index can be used directly as the icon.
    const float percents[3] = {(1.0f - rates.mRain - rates.mCloud) * 100.0f, rates.mCloud * 100.0f,
                               rates.mRain * 100.0f};
    uint8_t icon = cSpecDate::WEATHER_SUN;
    for (uint8_t i = 1; i < 3; ++i) {
        // The comparison is strict, so a tie keeps the earlier entry. Rates of 0.5 rain and 0.3
        // cloud give 20, 30 and 50, and rain wins; cloud and rain at 40 each stay with cloud.
        if (percents[i] > percents[icon]) icon = i;
    }
    // The remainders keep the slot within 0 to 11. Month 5 and day 7 give 1 * 3 + 1 = 4.
    const uint32_t slot = (date.mDate.mMonth % 4u) * 3u + date.mDate.mDay % 3u;
    if (icon == cSpecDate::WEATHER_RAIN && cSpecDate::kDayTemperature[slot][0] < kSnowBelow)
        icon = cSpecDate::WEATHER_SNOW;
    // The rain share is handed back whichever icon won, so a sunny line still shows its chance of
    // rain and a snowy one shows the rain rate.
    rainPercent = percents[2];
    return icon;
}

std::string makeWeatherLine(const cSpecDate& date) {
    float rain = 0.0f;
    const uint8_t icon = pickWeatherIcon(date, rain);
    const uint8_t swing = cSpecDate::getTemperatureSwing(date.getTemperatureDeviation());
    const std::string head = csvText(kPauseTextTable, "Top_Right_Weather");
    const std::string temperature = sHud::makeValueText(date.mTemperature, 1);
    const std::string swingText =
        csvText(kGameTextTable, std::string("TemperatureSwing_") + kSwingNames[swing]);
    std::string line = head + " ~Weather" + kWeatherNames[icon] + "~ ";
    // The cast cuts the fraction off rather than rounding: 39.9 is shown as 39%.
    line += std::to_string(static_cast<int32_t>(rain)) + "% " + temperature + "(" + swingText + ")";
    return line;
}

float capBarWidth(const Vx::tHudBase& text, float x, const Vx::tHudCapBar& bar) {
    return text.mWidth * text.mScale[0].mCurrent - x + bar.mCapSize[0];
}

// --- the status page

int32_t roundHalfUp(float value) {
    return static_cast<int32_t>(value + 0.5f);
}

// Rebuilds the rows from scratch: icon, name, base value and the difference that the calculated
// value makes. A base of 20 with a calculated 23 shows 20 and "+3".
void fillParameterMenu(Vx::tHudMenu& menu, const cSpecCharacter& heroine) {
    menu.clearRows();
    for (const PARAMETER_ROW_T& entry : kParameterRows) {
        Vx::cHudMenuRowData* row = menu.addRow();
        addIconColumn(*row, Vx::sTexture::nameToId(entry.mIcon));
        auto* name = addTextColumn(*row, csvText(kGameTextTable, entry.mCode));
        setColumnScale(*name, 0.9f);
        const bool wp = entry.mParameter == kWpRow;
        // Only the chosen arm is evaluated, so the WP marker never reaches mParameters as an
        // index.
        const int32_t base = wp ? static_cast<int32_t>(heroine.mWpMax)
                                : static_cast<int32_t>(heroine.mParameters[entry.mParameter]);
        const int32_t effective = wp ? static_cast<int32_t>(heroine.calcWpMax())
                                     : static_cast<int32_t>(heroine.calcParameter(entry.mParameter));
        auto* value = row->addColumn<Vx::cHudMenuColumnI>();
        value->mValue.setNow(base);
        setFontLook(*value, kNumberFontKind, 1.1f);
        auto* bonus = row->addColumn<Vx::cHudMenuColumnI>();
        const int32_t difference = effective - base;
        bonus->mValue.setNow(difference);
        setFontLook(*bonus, kNumberFontKind, 1.1f);
        if (Vx::tHudFont* font = bonus->getFont()) {
            if (difference == 0) {
                // Only the font is hidden; the column is still added, so each row has the same
                // four columns that the layout below addresses by number.
                setHidden(*font, true);
            } else {
                // A negative number already prints its own minus sign, so only gains need a
                // prefix.
                font->setPrefix(difference > 0 ? "+" : "");
                setColorNow(*font, Vx::Color(difference > 0 ? kBonusUp : kBonusDown));
            }
        }
        // Both numbers go into their widgets before resetColumns is called, for the same reason as
        // in addTextColumn.
        value->refresh();
        bonus->refresh();
    }
    layoutColumn(menu, 1, 0, false);
    layoutColumn(menu, 2, 2, false);
    layoutColumn(menu, 3, 0, true);
    menu.resetColumns();
    menu.buildSelectList(static_cast<uint8_t>(std::size(kParameterRows)));
}

// The level number of an enchant's level bits: the highest bit's position.
uint8_t levelOfBits(uint32_t bits) {
    uint8_t level = 0;
    while (bits > 1) {
        bits >>= 1;
        ++level;
    }
    return level;
}

// Builds one line per buff, from the food first and then from the heroine's passive enchants,
// sorted by display key. The same enchant from both sources gets two lines. Without a database the
// text is empty.
std::string makeBuffText(const cSpecCharacter& heroine, const cSpecFood* food, bool descriptions) {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) return {};
    struct BUFF_T {
        const cEnchantDatabase* mpEntry;
        uint8_t mLevel;
    };
    std::vector<BUFF_T> buffs;
    auto collect = [&](uint32_t code, uint32_t bits) {
        const auto* entry = dynamic_cast<const cEnchantDatabase*>(db->getDatabase(5, code, true));
        // Codes that are not found, or whose entry is of another type, are dropped here, so the
        // sort and the loop below can use mpEntry unchecked.
        if (entry) buffs.push_back({entry, levelOfBits(bits)});
    };
    if (food) {
        for (const ENCHANT_VALUE_T& buff : food->mBuff.getEnchants()) collect(buff.mCode, buff.mPower);
    }
    for (const PASSIVE_ENCHANT_T& passive : heroine.mPassiveEnchants)
        collect(passive.mCode, passive.mEnchant.mPower);
    // Stable, so among equal keys food buffs stay ahead of passive ones.
    std::stable_sort(buffs.begin(), buffs.end(), [](const BUFF_T& a, const BUFF_T& b) {
        return a.mpEntry->getDisplayKey() < b.mpEntry->getDisplayKey();
    });
    std::string text;
    for (const BUFF_T& buff : buffs) {
        text += "~Leader~";
        if (descriptions) {
            const cItemDataEnchantDb& definition = buff.mpEntry->mDefinition;
            // The level comes from the enchant's bits and may exceed the levels the definition
            // has; then the level itself serves as the value index instead of reading past the
            // table.
            const uint8_t value = buff.mLevel < definition.getLevelCount()
                                      ? definition.mLevels[buff.mLevel].mValueIndex
                                      : buff.mLevel;
            text += buff.mpEntry->makeComment(&definition, buff.mLevel, value, false);
        } else {
            text += buff.mpEntry->getName();
            // Levels count from 0 inside and from 1 on screen: bits of 4 mean level 2 and print as
            // 3. Enchants with a single level show no number.
            if (buff.mpEntry->mLevelCount > 1) text += " " + std::to_string(buff.mLevel + 1);
        }
        text += "\n";
    }
    return text;
}

// --- the quest page

const cTravel* currentStageTravel(const cSpecEvent& event) {
    const sBg* stages = sBg::get();
    const cBgDatabase* stage = stages ? stages->getCurrentDatabase() : nullptr;
    if (!stage) return nullptr;
    for (const auto& travel : event.getTravels()) {
        if (travel && travel->getStageHash() == stage->mNameHash) return travel.get();
    }
    return nullptr;
}

bool hasTickets(const cTravel& travel) {
    for (const auto& stage : travel.getStages()) {
        if (stage && !stage->mTickets.empty()) return true;
    }
    return false;
}

// Whether the quest's owner and key are in the completed-quest list.
bool isCompleteQuest(const cSpecEvent& event, const cResourceQuest& quest) {
    const cSpecEvent::COMPLETE_QUEST_T record{quest.mOwner, quest.mKeyHash};
    const auto& complete = event.getCompleteQuests();
    return std::find(complete.begin(), complete.end(), record) != complete.end();
}

// The accepted quest of the row, or null.
const cQuest* activeQuestOf(const cSpecEvent& event, const cResourceQuest& quest) {
    for (const auto& active : event.getQuests()) {
        // Compares the row's address, not its contents, so the quest passed in must be the very
        // row object that the accepted quest points to.
        if (active && active->mpRow == &quest) return active.get();
    }
    return nullptr;
}

// Null when nothing is tracked. Callers test their own quest for null before comparing, or an
// empty row would equal "nothing tracked" and get the tracked icon.
const cResourceQuest* trackedQuest() {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    const cQuest* quest = event ? event->getQuestInfo().getQuest() : nullptr;
    return quest ? quest->mpRow : nullptr;
}

}  // namespace

// --- shared widget writes

void setColorNow(Vx::tHudBase& widget, Vx::Color color) {
    for (auto& corner : widget.mColor) corner.setValue(color);
}

void setColumnColors(Vx::iHudMenuColumn& column, Vx::Color text, Vx::Color outline) {
    Vx::tHudBase* widget = column.getHud();
    if (!widget) return;
    setColorNow(*widget, text);
    if (Vx::tHudFont* font = column.getFont()) font->mOutlineColor.setValue(outline);
}

void setTextureU(Vx::tHudBase& widget, float u) {
    // Does nothing for a widget that is not a texture, and shifts only the first layer.
    if (auto* picture = dynamic_cast<Vx::tHudTexture*>(&widget)) picture->mLayers[0].mTU.setValue(u);
}

std::string csvText(const char* path, const std::string& code) {
    return Vx::cResourceCsv::getResourceText(path, code);
}

// --- shared rows

void fillQuestRow(Vx::cHudGroup& group, const cResourceQuest* quest, bool dimmed) {
    const Vx::Color shade(dimmed ? 0xff808080u : 0xffffffffu);
    if (Vx::tHudBase* back = group.findHudByName("Bg")) setColorNow(*back, shade);
    if (Vx::tHudBase* icon = group.findHudByName("Icon"))
        setTextureU(*icon, quest && quest == trackedQuest() ? kIconTracked : kIconOther);
    if (auto* name = findAs<Vx::tHudFont>(group, "Name")) {
        // The remainder keeps the index inside mNames for any language number.
        name->setText(quest ? quest->mNames[iDatabase::currentLanguage() % cResourceQuest::kLanguageCount]
                            : std::string());
        name->mOutlineColor.setValue(shade);
    }
}

// Appends to the menu without clearing it, so the caller has to empty it first. Variant 0 takes
// the first color set and any other value the second.
void addTravelTicketRows(Vx::tHudMenu& menu, const cTravel& travel, uint8_t variant) {
    const TRAVEL_ROW_COLORS_T& colors = kTravelRowColors[variant == 0 ? 0 : 1];
    // Stars are summed over all stages before the first row is made, because a ticket's reveal
    // limit is compared with the travel's total, not with the stars earned up to that row.
    uint32_t stars = 0;
    for (const auto& stage : travel.getStages()) {
        for (const auto& ticket : stage->mTickets) {
            if (ticket->mComplete) stars += ticket->getPoints();
        }
    }
    const sHud* hud = sHud::get();
    for (const auto& stage : travel.getStages()) {
        for (const auto& ticket : stage->mTickets) {
            const bool achieved = ticket->mComplete != 0;
            const uint8_t needed = ticket->hasRow() ? ticket->getRow().mRevealPoints : 0;
            // With completed tickets worth 2 and 3 points there are 5 stars: a ticket needing 5 is
            // shown and one needing 6 is masked. Tickets without a row need 0 and are never
            // masked. Masking covers the body and the progress; the points stay visible.
            const bool hidden = stars < needed;
            const Vx::Color text(achieved ? colors.mAchieved : colors.mOpen);
            const Vx::Color outline(colors.mOutline);
            Vx::cHudMenuRowData* row = menu.addRow();
            addIconColumn(*row, hud ? static_cast<uint32_t>(hud->getCheckBoxTexture(achieved)) : 0u);
            auto* body = addTextColumn(*row, hidden ? std::string("????") : ticket->makeTextBody());
            setColumnColors(*body, text, outline);
            auto* progress = addTextColumn(*row, hidden ? std::string() : ticket->makeProgressText());
            setFontLook(*progress, kNumberFontKind, 1.1f);
            setColumnColors(*progress, text, outline);
            auto* points = addTextColumn(*row, "~RankStar~" + std::to_string(ticket->getPoints()));
            setFontLook(*points, kNumberFontKind, 1.0f);
            setColumnColors(*points, text, outline);
        }
    }
    layoutColumn(menu, 0, kKeepAlign, true);
    layoutColumn(menu, 1, 0, false);
    layoutColumn(menu, 2, 2, false);
    menu.resetColumns();
    menu.buildSelectList(0);
}

// Turns a level in tenths into a short text by interpolating the table, where row k - 1 belongs to
// level k and parameters are in hundredths. With rows of 100 and 200, a level of 15 gives i = 1
// and f = 0.5, so v = 150, d = 1.5 and the text is "1+".
std::string makeEnemyLevelText(uint16_t levelTenths, const std::vector<cSpecTanbo::LEVEL_T>& rows) {
    if (rows.empty()) return "0";
    const size_t n = rows.size();
    const size_t i = levelTenths / 10;
    const float f = static_cast<float>(levelTenths % 10) * 0.1f;
    float v;
    if (i >= n) {
        // Levels beyond the table stay at its last row, and no row past index 255 is used.
        v = rows[std::min<size_t>(n - 1, 255)].mParameter;
    } else if (i == 0) {
        // Below level 1 there is no lower row, so the value runs from zero up to the first row: 5
        // tenths give half of it.
        v = static_cast<float>(rows[0].mParameter) * f;
    } else {
        const float low = rows[std::min(i - 1, n - 1)].mParameter;
        const float high = rows[std::min(i, n - 1)].mParameter;
        // The interpolated value is cut to a whole number before it is scaled, which can matter
        // right at the limits below.
        v = static_cast<float>(static_cast<uint16_t>(low + (high - low) * f));
    }
    const float d = v * 0.01f;
    const int32_t w = static_cast<int32_t>(d);
    const float rest = d - static_cast<float>(w);
    // The quarter nearest to the number decides the text: with w = 1, 1.2 prints "1", 1.5 prints
    // "1+" and 1.8 prints "2".
    if (rest < 0.25f) return std::to_string(w);
    if (rest < 0.75f) return std::to_string(w) + "+";
    return std::to_string(w + 1);
}

std::string makeEnemyLevelText(uint16_t levelTenths) {
    return makeEnemyLevelText(levelTenths, cSpecTanbo::getLevelTable());
}

// --- the screen commands

int screenGaugeBoss(Vx::cHudGroup& group, const Args& args) {
    BOSS_GAUGE_T& record = bossRecord(group);
    switch (args[0] & 0xFF) {
        case 0:
            buildBossList(group, record);
            break;
        case 1:
            updateBossGauge(group, record);
            break;
        default:
            break;
    }
    return record.mIds.empty() ? 0 : 1;
}

int screenStatusStrip(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    const sSpec* spec = sSpec::get();
    if (!spec) return 0;
    auto* weather = findAs<Vx::tHudFont>(group, "Weather");
    if (weather && spec->getDate()) {
        weather->setText(makeWeatherLine(*spec->getDate()));
        if (auto* large = findAs<Vx::tHudCapBar>(group, "WeatherBgL")) {
            // The width is computed after setText, so it follows the new line; the small bar is
            // then derived from the large one.
            large->mWidth = capBarWidth(*weather, weather->mPos[0].mCurrent, *large);
            if (Vx::tHudBase* small = group.findHudByName("WeatherBgS")) small->mWidth = 0.4f * large->mWidth;
        }
    }
    if (auto* rice = findAs<Vx::tHudFont>(group, "IneState")) {
        const cSpecTanbo* tanbo = spec->getTanbo();
        const cSpecTanboSoil* soil = tanbo ? tanbo->getSoil() : nullptr;
        // No soil counts as phase 0, and a phase outside the name table also falls back to entry
        // 0, so the lookup stays in range.
        const uint8_t phase = soil ? soil->getIneGrow().getPhase() : 0;
        const char* phaseName =
            cSpecTanboIneGrow::kPhaseNames[phase < cSpecTanboIneGrow::PHASE_COUNT ? phase : 0];
        rice->setText(csvText(kPauseTextTable, "Top_Right_Ine") + " : " +
                      csvText(kTanboTextTable, std::string("IneStatus_Phase_") + phaseName));
        // Without "Weather" the bar starts from the line's own place.
        const float x = weather ? weather->mPos[0].mCurrent : rice->mPos[0].mCurrent;
        if (auto* back = findAs<Vx::tHudCapBar>(group, "IneStateBg"))
            back->mWidth = capBarWidth(*rice, x, *back);
    }
    if (auto* kohaku = findAs<Vx::tHudFont>(group, "Kohaku")) {
        const cSpecDb* db = spec->getDb();
        kohaku->setText("~Kohaku~ " + std::to_string(db ? db->getKohaku() : 0));
    }
    return 0;
}

// Fills whichever of the status widgets the group has; an absent one is skipped. The low byte of
// the first argument selects full descriptions (1) or just names for the buff list.
int screenStatus(Vx::cHudGroup& group, const Args& args) {
    const sSpec* spec = sSpec::get();
    const cSpecCharacter* heroine = spec ? spec->getCharacter(0) : nullptr;
    if (!heroine) return 0;
    const cSpecFood* food = spec->getFood();
    if (auto* level = findAs<Vx::tHudFont>(group, "LevelValue")) {
        const cSpecTanbo* tanbo = spec->getTanbo();
        // Without the rice status the level shows as 1.
        const int32_t number =
            tanbo && tanbo->StatusIne ? cSpecTanbo::getIneLevelNumber(*tanbo->StatusIne) : 1;
        level->setText(std::to_string(number));
    }
    const uint32_t hpMax = heroine->calcHpMax();
    if (auto* life = findAs<Vx::tHudFont>(group, "LifeValue"))
        life->setText(std::to_string(roundHalfUp(heroine->mHp)) + "/" + std::to_string(hpMax));
    if (auto* gauge = findAs<Vx::iHudGauge>(group, "LifeGauge")) {
        gauge->mValue.mMax = static_cast<float>(hpMax);
        gauge->mValue.setNow(heroine->mHp);
    }
    // The rate scales the heroine's capacity, while mHungry is a fraction of it. A calculated rate
    // of 150 and a hunger of 0.5 print "75/150"; without food data the first number is 0.
    const float rate = static_cast<float>(heroine->calcHungerRate()) / 100.0f;
    const float hunger = food ? food->mHungry : 0.0f;
    if (auto* hungry = findAs<Vx::tHudFont>(group, "HungryValue"))
        hungry->setText(std::to_string(roundHalfUp(hunger * rate * 100.0f)) + "/" +
                        std::to_string(roundHalfUp(rate * 100.0f)));
    if (auto* gauge = findAs<Vx::iHudGauge>(group, "HungryGauge")) {
        // The gauge's width carries the capacity and its value only the fraction. A rate of 1.5
        // gives 142.5; above 2.0 the width stays at 190 while the text goes on showing the full
        // number.
        gauge->mWidth = std::min(rate, 2.0f) * kHungryGaugeUnit;
        gauge->mValue.setNow(hunger);
    }
    if (auto* menu = findAs<Vx::tHudMenu>(group, "ParameterMenu")) fillParameterMenu(*menu, *heroine);
    if (auto* scroll = findAs<Vx::tHudVScroll>(group, "BuffText"))
        scroll->setText(makeBuffText(*heroine, food, (args[0] & 0xFF) == 1), true);
    return 0;
}

// Has two forms: the selected quest if the first argument names a quest selector, else the current
// stage's travel. Both forms write the same widgets, so each must also reset what the other may
// have left there.
int screenQuestInfo(Vx::cHudGroup& group, const Args& args) {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    const ::sHud* hud = ::sHud::get();
    const iHudPlaneSelector* found = hud ? hud->findPlaneSelector(args[0]) : nullptr;
    // The kind is checked before the static cast, because the number may name a selector of
    // another kind; that case is treated like having none.
    const auto* selector =
        found && found->getKind() == iHudPlaneSelector::KIND_QUEST ? static_cast<const cHudPlaneSelectorQuest*>(found)
                                                                   : nullptr;
    if (selector) {
        const auto* quest = static_cast<const cResourceQuest*>(selector->getCurrentEntry());
        const bool complete = quest && event && isCompleteQuest(*event, *quest);
        if (Vx::tHudBase* head = group.findHudByName("Head"))
            setTextureU(*head, selector->getFilter() != 0 ? kHeadSubQuests : kHeadMainQuests);
        if (Vx::tHudBase* icon = group.findHudByName("Icon"))
            setTextureU(*icon, quest && quest == trackedQuest() ? kIconTracked : kIconOther);
        const uint8_t language = iDatabase::currentLanguage() % cResourceQuest::kLanguageCount;
        if (auto* name = findAs<Vx::tHudFont>(group, "Name")) {
            std::string text = quest ? quest->mNames[language] : std::string();
            if (complete) text += " " + csvText("Text/PauseMenu.csvtxt", "Quest_TitleSuffix_Complete");
            name->setText(text);
        }
        if (auto* comment = findAs<Vx::tHudFont>(group, "Comment"))
            comment->setText(quest ? quest->mSummaries[language] : std::string());
        if (Vx::tHudBase* ticket = group.findHudByName("Ticket")) {
            // Starts at zero scale and is brought back only for a quest that exists and is not
            // complete. The requirement rows are filled only if the quest has been accepted, since
            // they come from the active quest rather than its table row.
            setScaleNow(*ticket, 0.0f);
            if (quest && !complete) {
                setScaleNow(*ticket, 1.0f);
                const cQuest* active = event ? activeQuestOf(*event, *quest) : nullptr;
                if (auto* menu = dynamic_cast<Vx::tHudMenu*>(ticket); menu && active)
                    active->buildRequirementMenu(*menu);
            }
        }
        // This form lists no travel tickets, so rows left by the other form are removed.
        if (auto* list = findAs<Vx::tHudMenu>(group, "TravelList")) list->clearRows();
        return 0;
    }
    // Without a quest selector the page shows the current stage's travel.
    const cTravel* travel = event ? currentStageTravel(*event) : nullptr;
    // True only with a non-null travel, which is why the row call further down can dereference it
    // on this flag alone.
    const bool tickets = travel && hasTickets(*travel);
    if (Vx::tHudBase* head = group.findHudByName("Head")) setTextureU(*head, kHeadWithoutSelector);
    if (Vx::tHudBase* icon = group.findHudByName("Icon"))
        setTextureU(*icon, tickets ? kIconTracked : kIconOther);
    if (auto* name = findAs<Vx::tHudFont>(group, "Name")) {
        const sBg* stages = sBg::get();
        const cBgDatabase* stage = stages ? stages->getCurrentDatabase() : nullptr;
        name->setText(stage ? stage->getPlaceName(-1) : std::string());
    }
    if (auto* comment = findAs<Vx::tHudFont>(group, "Comment")) comment->setText(std::string());
    if (Vx::tHudBase* ticket = group.findHudByName("Ticket")) setScaleNow(*ticket, 0.0f);
    if (auto* list = findAs<Vx::tHudMenu>(group, "TravelList")) {
        // Cleared even when there are no tickets, so the rows of the previous stage do not remain.
        list->clearRows();
        if (tickets) addTravelTicketRows(*list, *travel, 1);
    }
    return 0;
}

}  // namespace HudScreen
