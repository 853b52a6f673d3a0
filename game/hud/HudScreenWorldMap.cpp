// The screen commands of the world map (villager dispatch, landmark panel), the tower's floor
// teleporter and the flower-wave mini-game. They read the game state and write widgets only.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <string>

#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "file/cResourceCsv.h"
#include "flow/cLandmark.h"
#include "flow/sAction.h"
#include "graphics/sTexture.h"
#include "hud/HudScreenAction.h"
#include "hud/HudScreenCommands.h"
#include "hud/sHud.h"
#include "items/iDatabase.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgEnemyLevel.h"
#include "stage/sBg.h"
#include "stage/tBgMiyakoHanasaka.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "village/cSpecNpc.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudTexture.h"

namespace HudScreen {

namespace {

constexpr const char* kCharacterNameTable = "Text/CharacterName.csvtxt";
constexpr const char* kTowerTextTable = "Text/Event/Omake/Amagaeshi_Inside.csvtxt";
constexpr const char* kWaveTextTable = "Text/Event/Miyako/Hanasaka.csvtxt";
constexpr const char* kDispatchLimitFlag = "298_Sub_Diveriv_Inu";
constexpr const char* kSelectTexture = "Hud/Unique/WorldMap/SelectBase.zktex";
constexpr const char* kWaveStage = "Miyako_Hanasaka";
constexpr const char* kWaveEnemy = "Aburamushi";

constexpr uint8_t kDispatchVillagers = 5;
// Used both for the pets that are counted and for the widgets "Inu0" to "Inu4", so the two have to
// grow together.
constexpr uint8_t kDogCount = 5;
constexpr float kDogGap = 8.0f;
constexpr uint8_t kNumberFontKind = 3;
// Twenty rows in steps of kFloorStep give offsets 0 to 95, which keeps a teleporter list inside
// one round of 100 floors.
constexpr uint8_t kTeleporterRows = 20;
constexpr uint8_t kFloorStep = 5;
constexpr uint8_t kBlinkFrames = 40;
constexpr uint32_t kBlinkBright = 0xffffffffu;
constexpr uint32_t kBlinkDim = 0xc8ffffffu;
constexpr float kSelectTextureWidth = 0.998046875f;

constexpr uint32_t kBlack = 0xff000000u;
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kGrey = 0xff808080u;
constexpr uint32_t kDarkRed = 0xff8b0000u;
// A villager's dispatch state: 0 cannot go, 1 can go with a dog, 2 held by an event.
constexpr uint32_t kVillagerColors[3] = {kDarkRed, kBlack, kGrey};

using Layout = Vx::HUD_MENU_COLUMN_LAYOUT_T;

// Sets one column's layout by index. The list is grown to column + 1 entries before the reference
// is taken, so the entry exists. Stretching is only ever switched on here: passing false leaves a
// flag that was set earlier in place.
void layoutColumn(Vx::tHudMenu& menu, size_t column, uint8_t align, bool stretch) {
    menu.ensureColumnLayout(column + 1);
    Layout& layout = menu.mColumnLayout[column];
    layout.mFlags = static_cast<uint8_t>(layout.mFlags & ~Layout::FLAG_ALIGN_UNSET);
    if (stretch) layout.mFlags |= Layout::FLAG_STRETCH;
    layout.mAlign = align;
}

// Adds a text column at the end of the row and returns it, so that a caller can go on to change
// it, as the teleporter does with the number font.
Vx::cHudMenuColumnStr* addText(Vx::cHudMenuRowData& row, const std::string& text, Vx::Color color,
                               Vx::Color outline) {
    auto* column = row.addColumn<Vx::cHudMenuColumnStr>();
    column->setText(text);
    // Into the widget now, so that a layout pass before the menu's next frame measures it.
    column->refresh();
    setColumnColors(*column, color, outline);
    return column;
}

void setFontKind(Vx::iHudMenuColumn& column, uint8_t kind) {
    // A column without a font widget is left as it is.
    if (Vx::tHudFont* font = column.getFont()) font->mFontKind = kind;
}

// Reads back the address a row builder stored in the first user value. Nothing checks the type, so
// T must match the builder: cSpecNpcPeople for the dispatch menu, FLOOR_T for the floor menu. The
// row does not own the object, and a stored 0 comes back as null.
template <class T>
T* rowObject(const Vx::cHudMenuRowData& row) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(row.mUserValue64[0]));
}

cSpecEvent* specEvent() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getEvent() : nullptr;
}

// --- villager dispatch

bool isDogFree(const cSpecNpcPet& dog) {
    // A dog counts as free only when it is present and every restraint word is 0; a single set bit
    // in one of them rules it out.
    if (dog.mState != cSpecNpcPet::STATE_PRESENT) return false;
    return std::all_of(std::begin(dog.mRestraints), std::end(dog.mRestraints),
                       [](uint32_t w) { return w == 0; });
}

// Villagers are never held by an event object yet, so state 2 does not come up.
uint8_t villagerState(const cSpecNpcPeople& villager, uint8_t freeDogs) {
    // This bit wins over everything else: the villager cannot go, however idle they are and
    // however many dogs are free.
    if (villager.mNpcF & 1u) return 0;
    // No work at all and work that has finished both count as idle.
    const bool idle = !villager.mpWork || villager.mpWork->mState == iNpcWork::STATE_FINISH;
    // The dogs are a shared condition, so with freeDogs 0 even an idle villager gets state 0 and
    // is drawn dark red.
    return idle && freeDogs > 0 ? 1 : 0;
}

// Builds the rows once, for a menu that has none. The column order is fixed as icon, name, place,
// because screenCollecting later writes to columns 1 and 2 by index. The event flag is read only
// here, so a later change to it does not alter rows that already exist.
void buildDispatchMenu(Vx::tHudMenu& menu, cSpecNpc& npc) {
    const cSpecEvent* event = specEvent();
    // The limit needs the flag to exist and to hold exactly 1; with no event state, no such flag
    // or another value, all five villagers are listed.
    const bool onlyFirst = event && event->findEventFlagByName(kDispatchLimitFlag) &&
                           event->getIntByName(kDispatchLimitFlag) == 1;
    const uint8_t count = onlyFirst ? 1 : kDispatchVillagers;
    for (uint8_t j = 0; j < count; ++j) {
        const std::string name = cSpecNpc::kPeopleNames[j];
        Vx::cHudMenuRowData* row = menu.addRow();
        // The row borrows the villager's address, so npc.mPeoples must stay where it is for as
        // long as the rows are used.
        row->mUserValue64[0] = reinterpret_cast<uintptr_t>(&npc.mPeoples[j]);
        auto* icon = row->addColumn<Vx::cHudMenuColumnTexture>();
        Vx::cHudMenuColumnTexture::IMAGE_T image;
        image.mTextureId = Vx::sTexture::nameToId("Hud/Icon/Character/" + name + ".zktex");
        icon->mImages.push_back(image);
        auto* label = row->addColumn<Vx::cHudMenuColumnStr>();
        label->setTextFromCsv(kCharacterNameTable, name);
        setColumnColors(*label, Vx::Color(kBlack), Vx::Color(kWhite));
        // The place starts out empty; screenCollecting fills it in the same run and again on each
        // later one.
        addText(*row, std::string(), Vx::Color(kBlack), Vx::Color(kWhite));
    }
    layoutColumn(menu, 1, 0, true);
    layoutColumn(menu, 2, 1, false);
}

// --- enemy levels

// A stage's day and night levels as the panels show them, at least 0; none without an entry.
bool stageLevels(uint32_t stageHash, int32_t& day, int32_t& night) {
    // Both outputs are written on every path, so callers may ignore the result and show 0. The
    // result tells a stage without an entry from one whose levels are 0. A negative relative
    // level, say -3, becomes 0.
    const sBg* stages = sBg::get();
    const cBgEnemyLevel* entry = stages ? stages->getEnemyLevelEntry(stageHash) : nullptr;
    day = entry ? std::max(0, entry->makeRelative(entry->mDayLevel)) : 0;
    night = entry ? std::max(0, entry->makeRelative(entry->mNightLevel)) : 0;
    return entry != nullptr;
}

std::string levelText(const char* icon, int32_t level) {
    // The clamp has to come before the narrowing: 70000 would otherwise wrap to 4464, and now
    // stops at 65535.
    return std::string(icon) + makeEnemyLevelText(static_cast<uint16_t>(std::clamp(level, 0, 0xFFFF)));
}

const cBgDatabase* floorStage(const cResourceCsvWMLandmark::FLOOR_T& floor) {
    const sBg* stages = sBg::get();
    return stages ? stages->getDatabaseByName(floor.mBgName) : nullptr;
}

// One unlocked floor whose day and night levels are both above 0 is enough to turn the level
// columns on for the whole panel. The landmark's mpData must not be null; screenLandmarkInfo
// checks that first.
bool hasLevelDisplay(const cLandmark& landmark) {
    const auto& floors = landmark.mpData->mFloors;
    for (size_t j = 0; j < floors.size(); ++j) {
        if (!landmark.isFloorUnlocked(j)) continue;
        const cBgDatabase* stage = floorStage(floors[j]);
        int32_t day = 0;
        int32_t night = 0;
        if (stage && stageLevels(stage->mNameHash, day, night) && day > 0 && night > 0) return true;
    }
    return false;
}

// Builds one row per unlocked floor and sets up the blinking cursor. With levels false a row has
// just its name column, otherwise the day and night columns follow it.
void buildFloorMenu(Vx::tHudMenu& menu, const cLandmark& landmark, bool levels) {
    if (Vx::tHudMenu::cSelect* select = menu.getSelect()) {
        select->mBlinkFrames = kBlinkFrames;
        select->mColor[0] = Vx::Color(kBlinkBright);
        select->mColor[1] = Vx::Color(kBlinkDim);
        select->startBlink();
        if (Vx::tHudTexture* widget = select->getWidget()) {
            const Vx::sTexture* textures = Vx::sTexture::get();
            widget->mLayers[0].setTexture(
                textures ? textures->findTexture(Vx::sTexture::nameToId(kSelectTexture)) : nullptr);
            widget->mLayers[0].mTW.setValue(kSelectTextureWidth);
        }
    }
    // The modulo keeps the index inside the per-language name array even for a language number
    // past its end.
    const uint8_t language = iDatabase::currentLanguage() % cResourceCsvWMLandmark::kLanguageCount;
    const auto& floors = landmark.mpData->mFloors;
    for (size_t j = 0; j < floors.size(); ++j) {
        if (!landmark.isFloorUnlocked(j)) continue;
        const cResourceCsvWMLandmark::FLOOR_T& floor = floors[j];
        // Floors that cannot be moved to are still listed, but in grey.
        const Vx::Color color(floor.mbMove ? kWhite : kGrey);
        Vx::cHudMenuRowData* row = menu.addRow();
        // fillFloorTravel reads this address back through rowObject, so the landmark data has to
        // outlive the rows.
        row->mUserValue64[0] = reinterpret_cast<uintptr_t>(&floor);
        auto* name = row->addColumn<Vx::cHudMenuColumnStr>();
        name->setText("~LeaderW~" + floor.mName[language]);
        name->mFlags |= Vx::iHudMenuColumn::FLAG_PLACE_ALONE;
        if (Vx::tHudBase* widget = name->getHud()) setColorNow(*widget, color);
        if (!levels) continue;
        const cBgDatabase* stage = floorStage(floor);
        int32_t day = 0;
        int32_t night = 0;
        if (stage) {
            // The call writes both levels, so the day level has to be assigned after it. Only the
            // night level is kept from here; the day column shows the stage's own enemy level. A
            // floor without a stage shows 0 for both.
            stageLevels(stage->mNameHash, day, night);
            day = stage->getEnemyLevel();
        }
        for (const std::string& text : {levelText("~Day~", day), levelText("~Night~", night)}) {
            auto* column = row->addColumn<Vx::cHudMenuColumnStr>();
            column->setText(text);
            setFontKind(*column, kNumberFontKind);
            if (Vx::tHudBase* widget = column->getHud()) setColorNow(*widget, color);
        }
    }
    layoutColumn(menu, 0, 0, true);
    layoutColumn(menu, 1, 0, false);
    layoutColumn(menu, 2, 0, false);
    menu.resetColumns();
    menu.buildSelectList(0);
}

// The row under the cursor; before the menu's first frame has placed its rows in the window
// slots, the shown row at the cursor's place.
const Vx::cHudMenuRowData* cursorRow(const Vx::tHudMenu& menu) {
    // The menu's own answer comes first. The fallback counts shown rows only: with mTopRow 2 and
    // mCursor 1 it passes over three shown rows and returns the fourth, and hidden rows in between
    // do not count. A negative cursor or a count past the last row gives null.
    if (const Vx::cHudMenuRowData* row = menu.getCursorRow()) return row;
    if (menu.mCursor < 0) return nullptr;
    int32_t left = menu.mTopRow + menu.mCursor;
    for (const auto& row : menu.getRows()) {
        if (!row->mbShown) continue;
        if (left-- == 0) return row.get();
    }
    return nullptr;
}

// The travel rows of the floor under the cursor, and "TravelRoot" with everything below it
// shown only when that floor's stage has a travel.
void fillFloorTravel(Vx::cHudGroup& group, const Vx::tHudMenu* floors) {
    Vx::tHudBase* root = group.findHudByName("TravelRoot");
    auto* list = findAs<Vx::tHudMenu>(group, "TravelList");
    if (!root || !list) return;
    // The cursor may have moved since the last run, so the list is emptied and refilled each time.
    list->clearRows();
    const Vx::cHudMenuRowData* row = floors ? cursorRow(*floors) : nullptr;
    // A missing menu, row or stored floor all end in a null floor, hence no travel and a hidden
    // "TravelRoot".
    const auto* floor = row ? rowObject<const cResourceCsvWMLandmark::FLOOR_T>(*row) : nullptr;
    const cSpecEvent* event = specEvent();
    const cTravel* travel = floor && event ? event->findTravel(floor->mBgHash) : nullptr;
    if (travel) addTravelTicketRows(*list, *travel, 0);
    // Held while the group's widget list is walked; the ticket rows are added before it is taken.
    std::lock_guard lock(group.getWidgetMutex());
    for (Vx::tHudBase* widget : group.getWidgets()) {
        // This sets the hidden state both ways, so with a travel present it also shows widgets
        // below the root that were hidden one by one.
        if (root->isSelfOrAncestorOf(widget)) setHidden(*widget, travel == nullptr);
    }
}

// --- the flower wave

tBgMiyakoHanasaka* waveStage() {
    const sBg* stages = sBg::get();
    tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    // The stage's name is compared before the cast, so a null result covers no running stage,
    // another stage and an unexpected type alike. Callers must handle it.
    if (!stage || stage->getDatabase().mNameHash != Vx::hashStringConst(kWaveStage)) return nullptr;
    return dynamic_cast<tBgMiyakoHanasaka*>(stage);
}

// A widget that is missing or not a font is skipped, so a layout may leave out any of these names.
void setText(Vx::cHudGroup& group, const char* name, const std::string& text) {
    if (auto* font = findAs<Vx::tHudFont>(group, name)) font->setText(text);
}

std::string waveText(const char* code, std::initializer_list<std::pair<const char*, std::string>> fills) {
    std::string text = csvText(kWaveTextTable, code);
    // Each mark is replaced once, in list order, so a text that repeats a mark keeps its second
    // occurrence.
    for (const auto& [mark, value] : fills) Vx::replaceFirst(text, mark, value);
    return text;
}

// The kill counts under the enemy's body names; the counts hold three kinds, so later bodies
// are left out.
template <class Kills>
void fillKills(Vx::cHudGroup& group, Kills kills) {
    // Takes the counter as a callable on the body index, which lets the wave result and the final
    // result share the widget lookup and differ only in which count they read.
    const sCharacter* characters = sCharacter::get();
    const cChrDatabase* enemy =
        characters ? characters->findDatabase(Vx::hashStringConst(kWaveEnemy)) : nullptr;
    if (!enemy) return;
    const size_t count = std::min<size_t>(enemy->mBodies.size(), tBgMiyakoHanasaka::kKindCount);
    for (size_t i = 0; i < count; ++i) {
        // The widget name ends in the body's name, so the layout has to use the names from the
        // enemy's database entry.
        const std::string name = "EnemyDestroyValue_" + enemy->mBodies[i].mName;
        setText(group, name.c_str(), std::to_string(kills(static_cast<uint8_t>(i))));
    }
}

}  // namespace

int screenCollecting(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    const sSpec* spec = sSpec::get();
    cSpecNpc* npc = spec ? spec->getNpc() : nullptr;
    if (!npc) return 0;
    // The dogs are counted before the rows are touched, because each villager's colour depends on
    // the total.
    uint8_t freeDogs = 0;
    for (uint8_t i = 0; i < kDogCount; ++i) freeDogs += isDogFree(npc->mPets[i]) ? 1 : 0;

    if (auto* menu = findAs<Vx::tHudMenu>(group, "Menu")) {
        // Rows are made on the first run only; later runs refresh their place texts and colours.
        if (menu->getRows().empty()) buildDispatchMenu(*menu, *npc);
        const uint8_t language = iDatabase::currentLanguage() % cResourceCsvWMLandmark::kLanguageCount;
        for (const auto& row : menu->getRows()) {
            const auto* villager = rowObject<const cSpecNpcPeople>(*row);
            if (!villager || row->mColumns.size() < 3) continue;
            const Vx::Color color(kVillagerColors[villagerState(*villager, freeDogs)]);
            const cResourceCsvWMLandmark::LANDMARK_T* place = villager->getSchedulePlace();
            std::string placeName = place ? place->getDisplayName(language) : std::string();
            // Covers both a villager with no scheduled place and a place whose name is empty in
            // this language.
            if (placeName.empty()) placeName = "----";
            if (auto* column = dynamic_cast<Vx::cHudMenuColumnStr*>(row->mColumns[2].get())) {
                column->setText(placeName);
                column->refresh();
            }
            // Name and place are recoloured on each run, replacing the colours given when the row
            // was built; the icon in column 0 is left alone.
            for (size_t c = 1; c < 3; ++c) setColumnColors(*row->mColumns[c], color, Vx::Color(kWhite));
        }
        menu->resetColumns();
    }
    // Exactly one of the two conditions holds, so "InuLeft" and "InuEmpty" are never shown
    // together.
    if (Vx::tHudBase* left = group.findHudByName("InuLeft")) setHidden(*left, freeDogs == 0);
    if (Vx::tHudBase* empty = group.findHudByName("InuEmpty")) setHidden(*empty, freeDogs > 0);
    for (uint8_t i = 0; i < kDogCount; ++i) {
        Vx::tHudBase* dog = group.findHudByName("Inu" + std::to_string(i));
        if (!dog) continue;
        // The icons stand for a count, not for particular dogs: if only the pet at index 3 is
        // free, "Inu0" is the one shown.
        setHidden(*dog, i >= freeDogs);
        if (i >= freeDogs) continue;
        // Centres the shown icons around 0. Three dogs give -1, 0 and 1; two give -0.5 and 0.5,
        // which for a width of 40 and the gap of 8 places them at -24 and 24.
        const float offset = static_cast<float>(i) - static_cast<float>(freeDogs - 1) * 0.5f;
        dog->mPos[0].setValue(offset * (dog->mWidth + kDogGap));
    }
    return 0;
}

int screenLandmarkInfo(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    const sAction* action = sAction::getAction();
    const cLandmark* landmark = action ? action->mSelected : nullptr;
    // hasLevelDisplay and buildFloorMenu read mpData without a check, so this return has to stay
    // ahead of them.
    if (!landmark || !landmark->mpData) return 0;
    const bool levels = hasLevelDisplay(*landmark);
    auto* floors = findAs<Vx::tHudMenu>(group, "FloorMenu");
    if (floors && floors->getRows().empty()) buildFloorMenu(*floors, *landmark, levels);
    if (Vx::tHudBase* level = group.findHudByName("EnemyLevel")) setHidden(*level, !levels);
    // Runs every time, unlike the building of the floor rows, because the travel list follows the
    // cursor. It accepts a null menu and then hides the travel part.
    fillFloorTravel(group, floors);
    return 0;
}

// Lists every fifth floor of the round in args[0], up to the highest floor reached, and rebuilds
// the rows on each run. Floors are numbered across rounds as round * 100 + floor, so round 1,
// floor 35 is 135.
int screenTeleporter(Vx::cHudGroup& group, const Args& args) {
    auto* menu = findAs<Vx::tHudMenu>(group, "Menu");
    const sSpec* spec = sSpec::get();
    const cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
    if (!menu || !play) return 0;
    const cPD_Amagaeshi& tower = play->mAmagaeshi;
    // Capped before the narrowing, since 256 slots would otherwise wrap to 0.
    const auto entries = static_cast<uint8_t>(std::min<size_t>(menu->getSlots().size(), 255));
    menu->clearRows();
    const sBg* stages = sBg::get();
    const int32_t current = tower.mAmagaeshi_Round * 100 + tower.mAmagaeshi_Floor;
    for (int32_t i = 0; i < kTeleporterRows; ++i) {
        const int32_t f = args[0] * 100 + i * kFloorStep;
        // Floor numbers rise with i, so the first one out of reach ends the list. With args[0] 1
        // and a reached floor of 112, the rows are 100, 105 and 110.
        if (f > tower.mAmagaeshi_ReachFloor) break;
        char safe[32];
        // The integer division makes two steps share one safe stage: i = 2 and i = 3 both give
        // "Amagaeshi_11_Safe". The round is not part of the name, and the largest number is 91.
        std::snprintf(safe, sizeof(safe), "Amagaeshi_%02d_Safe", (i * kFloorStep / 10) * 10 + 1);
        const cBgDatabase* safeStage = stages ? stages->getDatabaseByName(safe) : nullptr;
        std::string place;
        if (safeStage) {
            place = safeStage->getPlaceName(f);
        } else {
            place = csvText(kTowerTextTable, "TeleporterMenu_Floor");
            // The fallback text counts from 1 and leaves the round out, so i = 3 reads as floor
            // 16.
            Vx::replaceFirst(place, "~Floor~", std::to_string(i * kFloorStep + 1));
        }
        int32_t day = 0;
        int32_t night = 0;
        // The result is ignored on purpose of display: a floor without an entry still gets its
        // row, with both levels at 0.
        stageLevels(tower.makeFloorName(static_cast<int16_t>(f)), day, night);
        // The floor the player is on is greyed; if it lies between two steps, no row matches and
        // all stay black.
        const Vx::Color color(f == current ? kGrey : kBlack);
        const Vx::Color outline(kWhite);
        Vx::cHudMenuRowData* row = menu->addRow();
        addText(*row, place, color, outline);
        setFontKind(*addText(*row, levelText("~Day~", day), color, outline), kNumberFontKind);
        setFontKind(*addText(*row, levelText("~Night~", night), color, outline), kNumberFontKind);
    }
    layoutColumn(*menu, 0, 0, true);
    layoutColumn(*menu, 1, 0, false);
    layoutColumn(*menu, 2, 0, false);
    menu->buildSelectList(entries);
    return 0;
}

int screenHanasakaTitle(Vx::cHudGroup& group, const Args& args) {
    const sSpec* spec = sSpec::get();
    const cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
    if (play) {
        // Waves are stored from 0 and shown from 1, here and in the other wave texts.
        setText(group, "MaxWave_Value", std::to_string(play->mHanasaka.mHanasaka_ReachWave + 1));
        setText(group, "HighScore_Value", std::to_string(play->mHanasaka.mHanasaka_HighScore));
    }
    // Outside the check above because it needs only args[0], so the start entry gets its text even
    // without play data.
    setText(group, "Menu_GameStart",
            waveText("TitleMenu_GameStart", {{"~Wave~", sHud::makeKansuuji(args[0] + 1)}}));
    return 0;
}

int screenHanasakaWaveHead(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    const tBgMiyakoHanasaka* stage = waveStage();
    // Without the wave stage the heading is still written, with a question mark for the number,
    // whereas the two result screens leave their widgets untouched.
    const std::string wave = stage ? sHud::makeKansuuji(stage->mWaveNumber + 1) : std::string("?");
    setText(group, "Title", waveText("Wave", {{"~Wave~", wave}}));
    return 0;
}

int screenHanasakaResult(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    const tBgMiyakoHanasaka* stage = waveStage();
    if (!stage) return 0;
    fillKills(group, [stage](uint8_t kind) { return stage->getWaveKills(kind); });
    // The cast drops the fraction instead of rounding, so 57.9 shows as 57%.
    setText(group, "LifeValue",
            std::to_string(static_cast<int32_t>(stage->getBloom() / 100.0f * 100.0f)) + "%");
    setText(group, "BonusScoreValue", std::to_string(stage->getWaveBonus()));
    setText(group, "WaveScoreValue", std::to_string(stage->getTotalScore()));
    // "TotalScoreValue" takes getMatchScore here and in the final result alike; getTotalScore
    // feeds the wave line above.
    setText(group, "TotalScoreValue", std::to_string(stage->getMatchScore()));
    return 0;
}

int screenHanasakaResultFinal(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    const tBgMiyakoHanasaka* stage = waveStage();
    if (!stage) return 0;
    // Shows the span of waves from mRewardIndex to mWaveNumber, both counted from 0: values 0 and
    // 4 read as waves 1 to 5.
    setText(group, "Wave",
            waveText("FinalResult_Wave", {{"~WaveStart~", sHud::makeKansuuji(stage->mRewardIndex + 1)},
                                          {"~WaveEnd~", sHud::makeKansuuji(stage->mWaveNumber + 1)}}));
    // Uses the same widget names as the wave result, but with the counts of the run.
    fillKills(group, [stage](uint8_t kind) { return stage->getRunKills(kind); });
    setText(group, "TotalScoreValue", std::to_string(stage->getMatchScore()));
    return 0;
}

}  // namespace HudScreen
