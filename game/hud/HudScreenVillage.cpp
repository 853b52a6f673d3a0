// The home village's screens: the soilwork skill menu, the veranda prompt, the smithy and the
// loom, the trade sheet, the collection report, and the kitchen's planner, granary,
// processing and dinner-table screens.
#include "hud/HudScreenVillage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "farming/cSpecTanbo.h"
#include "farming/iSoilwork.h"
#include "file/cResourceCsv.h"
#include "graphics/sTexture.h"
#include "hud/HudScreenCommands.h"
#include "hud/iHudPlaneSelector.h"
#include "hud/sHud.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "math/cEasing.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/Object.h"
#include "system/StringUtil.h"
#include "village/cFoodBuff.h"
#include "village/cFoodMenu.h"
#include "village/cSpecFood.h"
#include "village/cSpecNpc.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"

namespace HudScreen {

namespace {

using Layout = Vx::HUD_MENU_COLUMN_LAYOUT_T;

constexpr const char* kGameText = "Text/Game.csvtxt";
constexpr const char* kSoilworkText = "Text/Tanbo/Soilwork.csvtxt";
constexpr const char* kOtherText = "Text/Event/Mura/Soto/Other.csvtxt";
constexpr const char* kMuraText = "Text/Event/Mura/Mura.csvtxt";
constexpr const char* kZuroText = "Text/Event/Mura/Ima/Zuro.csvtxt";
constexpr const char* kCharacterNameText = "Text/CharacterName.csvtxt";
constexpr const char* kGrainIcon = "Hud/Icon/Food/Grain.zktex";

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xFF808080u;
// The font kind given to the count, order and shelf-life columns. Builders set it on a column's
// font right after adding the column, and each tests the font for null first.
constexpr uint8_t kCountFontKind = 3;
constexpr float kIconSize = 32.0f;
// kitchenMenu compares a selector's kind with this before it casts the current entry to a
// cFoodMenu; the entry comes without a type it could test.
constexpr uint8_t kCookingSelectorKind = 3;
constexpr uint8_t kParameterCount = cSpecCharacter::kFoodValueCount;
// The order is a contract: the index into this table is also the index into a food buff's
// mValueAdds and mValueMuls, into the array calcFoodEffectGain returns, and into kStatusCodes in
// screenDinnerBuff. The words also become parts of widget names, such as "Buff_HpValue", so a
// renamed word stops its widget from being found.
constexpr const char* kParameterNames[kParameterCount] = {"Hp",    "Wp",   "Strength", "Vital",
                                                          "Magic", "Luck", "Hungry"};

// --- widgets -------------------------------------------------------------------------

template <class T>
T* findWidget(const Vx::cHudGroup& group, const std::string& name) {
    // A widget of another type comes back as null, the same as a null from the lookup. Callers
    // test the result or hand it to the setters below, which ignore null, so a layout may leave a
    // widget out.
    return dynamic_cast<T*>(group.findHudByName(name));
}

void setHidden(Vx::tHudBase* widget, bool hidden) {
    if (!widget) return;
    if (hidden) {
        widget->mHudF |= Vx::tHudBase::HUDF_HIDE;
    } else {
        widget->mHudF &= ~Vx::tHudBase::HUDF_HIDE;
    }
}

void setColor(Vx::tHudBase* widget, uint32_t colour) {
    if (!widget) return;
    for (auto& corner : widget->mColor) corner.setValue(Vx::Color(colour));
    // All corners now have one colour, so the state bit for four separate colours is cleared with
    // them.
    widget->mState &= ~Vx::tHudBase::STATE_FOUR_COLORS;
}

// A colour swinging between two values, the given frames each way, until it is set again.
void swingColor(Vx::tHudBase* widget, uint32_t from, uint32_t to, float frames) {
    if (!widget) return;
    for (auto& corner : widget->mColor)
        corner.play(Vx::iEasing::Loop, frames, Vx::iEasing::Linear, 0.0f, Vx::Color(from), Vx::Color(to),
                    true);
    widget->mState &= ~Vx::tHudBase::STATE_FOUR_COLORS;
}

void setOutline(Vx::tHudFont* font, uint32_t colour) {
    if (font) font->mOutlineColor.setValue(Vx::Color(colour));
}

void swingOutline(Vx::tHudFont* font, uint32_t from, uint32_t to, float frames) {
    if (font)
        font->mOutlineColor.play(Vx::iEasing::Loop, frames, Vx::iEasing::Linear, 0.0f, Vx::Color(from),
                                 Vx::Color(to), true);
}

void setFontColors(Vx::tHudFont* font, uint32_t text, uint32_t outline) {
    setColor(font, text);
    setOutline(font, outline);
}

void setScale(Vx::tHudBase* widget, float scale) {
    if (!widget) return;
    for (auto& axis : widget->mScale) axis.setValue(scale);
}

void setText(Vx::tHudFont* font, const std::string& text) {
    if (font) font->setText(text);
}

void setTexture(Vx::tHudTexture& widget, uint32_t id) {
    const Vx::sTexture* textures = Vx::sTexture::get();
    // Without a texture manager the layer gets a null view but still the id.
    widget.mLayers[Vx::tHudTexture::LAYER_BASE].setTexture(textures ? textures->getTextureView(id) : nullptr,
                                                           id);
}

const std::string& tableText(const char* path, const std::string& code) {
    return Vx::cResourceCsv::getResourceText(path, code);
}

// --- menus ---------------------------------------------------------------------------

// The column's font, or null for a column without a text widget.
Vx::tHudFont* fontOf(const Vx::iHudMenuColumn* column) {
    return column ? column->getFont() : nullptr;
}

Vx::iHudMenuColumn* columnOf(const Vx::cHudMenuRowData* row, size_t index) {
    // A null row and an index past the row's columns both give null, so callers can chain this
    // with cursorRow or fontOf without testing in between.
    return row && index < row->mColumns.size() ? row->mColumns[index].get() : nullptr;
}

Vx::cHudMenuColumnStr* addTextColumn(Vx::cHudMenuRowData& row, const std::string& text) {
    auto* column = row.addColumn<Vx::cHudMenuColumnStr>();
    column->setText(text);
    return column;
}

Vx::cHudMenuColumnTexture* addIconColumn(Vx::cHudMenuRowData& row, uint32_t texture) {
    auto* column = row.addColumn<Vx::cHudMenuColumnTexture>();
    // Texture 0 still adds the column, only without an image. That keeps the later columns at the
    // same index in each row, and lets markSoilworkRows put its check box into the empty column
    // afterwards.
    if (texture != 0) {
        Vx::cHudMenuColumnTexture::IMAGE_T image;
        image.mWidth = kIconSize;
        image.mHeight = kIconSize;
        image.mTextureId = texture;
        column->mImages.push_back(image);
    }
    return column;
}

Vx::cHudMenuColumnI* addCountColumn(Vx::cHudMenuRowData& row, int32_t value) {
    auto* column = row.addColumn<Vx::cHudMenuColumnI>();
    column->mValue.setNow(value);
    if (Vx::tHudFont* font = column->getFont()) font->mFontKind = kCountFontKind;
    return column;
}

void setColumnText(Vx::iHudMenuColumn* column, const std::string& text) {
    // Only text columns can take the new text; null and other column kinds are passed over
    // silently. The refresh follows the text because the column is already part of a built row.
    if (auto* str = dynamic_cast<Vx::cHudMenuColumnStr*>(column)) {
        str->setText(text);
        str->refresh();
    }
}

// Anchors a column position (clearing its automatic alignment), optionally stretching it.
Layout& anchorColumn(Vx::tHudMenu& menu, size_t index, uint8_t anchor, bool stretch = false) {
    // The layout must reach the index before it is read, hence index + 1: anchoring column 2 asks
    // for three layouts. Callers may anchor columns in whatever order they need.
    menu.ensureColumnLayout(index + 1);
    Layout& layout = menu.mColumnLayout[index];
    layout.mFlags = static_cast<uint8_t>(layout.mFlags & ~Layout::FLAG_ALIGN_UNSET);
    if (stretch) layout.mFlags |= Layout::FLAG_STRETCH;
    layout.mAlign = anchor;
    return layout;
}

// Callers that keep a menu's size read this before clearRows and give it to finishMenu afterwards,
// so the rebuilt menu asks for as many slots as it had. The cap of 255 is there because the number
// travels as 8 bits.
uint8_t slotCount(const Vx::tHudMenu& menu) {
    return static_cast<uint8_t>(std::min<size_t>(menu.getSlots().size(), 255));
}

// The last step of each menu builder, after the rows are added and the columns anchored.
void finishMenu(Vx::tHudMenu& menu, uint8_t slots) {
    menu.resetColumns();
    menu.buildSelectList(slots);
}

// The row under the cursor. A menu rebuilt in this call gets its slots' rows on its next
// update; until then the cursor names the shown row at the top row plus the cursor.
Vx::cHudMenuRowData* cursorRow(const Vx::tHudMenu& menu) {
    if (Vx::cHudMenuRowData* row = menu.getCursorRow()) return row;
    if (menu.mCursor < 0 || menu.mCursor >= menu.getCursorSlotCount()) return nullptr;
    // Counts shown rows only. With top row 2 and cursor 1, wanted starts at 3, the first three
    // shown rows bring it to 0, and the fourth shown row is returned. Hidden rows must not lower
    // the count, or the cursor would name a row further up than the one on screen.
    int32_t wanted = menu.mTopRow + menu.mCursor;
    for (const auto& row : menu.getRows()) {
        if (!row->mbShown) continue;
        if (wanted-- == 0) return row.get();
    }
    return nullptr;
}

// Reads back an address that a builder stored with userValue. No type is checked here, so T has to
// fit what that builder put into the slot. Most lists use slot 0 alone; the granary also uses slot
// 1 for the stack in the right half of the row.
template <class T>
T* rowObject(const Vx::cHudMenuRowData* row, size_t slot = 0) {
    return row ? reinterpret_cast<T*>(static_cast<uintptr_t>(row->mUserValue64[slot])) : nullptr;
}

uint64_t userValue(const void* object) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
}

// Whether the menu's repeat word holds a step right (+1) or left (-1) this frame.
int32_t menuStep(const Vx::tHudMenu& menu) {
    const uint32_t repeat = menu.mButtons[3];
    // Right is tested first, so it wins when both bits are set in the same frame.
    if (repeat & Vx::tHudMenu::kRight) return 1;
    if (repeat & Vx::tHudMenu::kLeft) return -1;
    return 0;
}

// --- state ---------------------------------------------------------------------------

cSpecDb* specDb() {
    // Null while the state singleton or its database is absent, so each screen tests the result
    // and then shows less or nothing. specFood and heroine follow the same rule.
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

cSpecFood* specFood() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getFood() : nullptr;
}

cSpecCharacter* heroine() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getCharacter() : nullptr;
}

// A record the handler keeps on its group, made on the first call.
template <class T>
T* findOwned(const Vx::cHudGroup& group) {
    // The record is recognised by its type alone, so a group can usefully hold one record of each
    // type: a second one of the same type would not be found.
    for (const auto& owned : group.mOwnedObjects) {
        if (auto* found = dynamic_cast<T*>(owned.get())) return found;
    }
    return nullptr;
}

template <class T>
T& ownedRecord(Vx::cHudGroup& group, bool* made = nullptr) {
    T* found = findOwned<T>(group);
    if (made) *made = found == nullptr;
    if (found) return *found;
    // The group owns the record through a unique_ptr, so the address taken here stays valid when
    // mOwnedObjects grows. The returned reference lives as long as the group keeps the record,
    // which is how a screen remembers its state from one call to the next.
    auto record = std::make_unique<T>();
    found = record.get();
    group.mOwnedObjects.push_back(std::move(record));
    return *found;
}

const cEnchantDatabase* findEnchant(uint32_t code) {
    const cSpecDb* db = specDb();
    const iDatabase* entry = db ? db->getDatabase(5, code, true) : nullptr;
    // The category is tested again before the cast, so an entry of another kind is treated as an
    // unknown code.
    return entry && entry->getCategory() == 5 ? static_cast<const cEnchantDatabase*>(entry) : nullptr;
}

// The records in item order of their enchant entries, unknown codes last.
std::vector<ENCHANT_VALUE_T> sortedEnchants(const std::vector<ENCHANT_VALUE_T>& records) {
    std::vector<ENCHANT_VALUE_T> sorted = records;
    auto key = [](const ENCHANT_VALUE_T& record) -> uint64_t {
        const cEnchantDatabase* entry = findEnchant(record.mCode);
        // An unknown code gets 4294967296, one more than the largest 32-bit number, to put it at
        // the end. The sort is stable, so several unknown codes keep the order they came in.
        return entry ? entry->getOrderKey() : (uint64_t{1} << 32);
    };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&key](const ENCHANT_VALUE_T& a, const ENCHANT_VALUE_T& b) { return key(a) < key(b); });
    return sorted;
}

// A non-null dish also proves that the menu pointer is not null. The screens rely on this when
// they dereference the menu after testing only the dish.
const cCookingDatabase* dishOf(const cFoodMenu* menu) {
    const iDatabase* entry = menu ? menu->mpDatabase : nullptr;
    return entry && entry->getCategory() == 2 ? static_cast<const cCookingDatabase*>(entry) : nullptr;
}

// The menu a kitchen screen shows for slot a0: the middle entry of the cooking selector a1
// while that selector lives, else the dinner slot.
const cFoodMenu* kitchenMenu(int32_t slot, int32_t selectorId, bool* fromSelector = nullptr) {
    if (fromSelector) *fromSelector = false;
    if (const sHud* hud = sHud::get()) {
        const iHudPlaneSelector* selector = hud->findPlaneSelector(selectorId);
        if (selector && selector->getKind() == kCookingSelectorKind) {
            // Set as soon as a cooking selector is found, even if its current entry turns out to
            // be null. Callers can thus tell "the selector has nothing chosen" from "there is no
            // selector, this is the stored dinner slot".
            if (fromSelector) *fromSelector = true;
            return static_cast<const cFoodMenu*>(selector->getCurrentEntry());
        }
    }
    const cSpecFood* food = specFood();
    // The slot comes straight from a script argument, so its range is tested before it indexes the
    // menus.
    if (!food || slot < 0 || slot >= cSpecFood::kMenuCount) return nullptr;
    return &food->mMenus[static_cast<size_t>(slot)];
}

// The five dinner menus with slot `edited` replaced by the selector's entry when there is one.
std::array<const cFoodMenu*, cSpecFood::kMenuCount> plannedMenus(int32_t edited, int32_t selectorId) {
    std::array<const cFoodMenu*, cSpecFood::kMenuCount> menus{};
    const cSpecFood* food = specFood();
    for (size_t i = 0; i < menus.size(); ++i) menus[i] = food ? &food->mMenus[i] : nullptr;
    if (edited >= 0 && edited < cSpecFood::kMenuCount) {
        bool fromSelector = false;
        const cFoodMenu* chosen = kitchenMenu(edited, selectorId, &fromSelector);
        // Tests the flag and not the pointer: a live selector with a null entry empties this
        // place, and the dinner stored there is not counted in the plan. Users of the array
        // therefore have to expect null entries.
        if (fromSelector) menus[static_cast<size_t>(edited)] = chosen;
    }
    return menus;
}

std::string signedNumber(int32_t value) {
    // 3 gives "+3", -2 gives "-2" and 0 gives "0", since to_string writes the minus sign itself.
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

// =====================================================================================
// Soilwork skill menu

struct SOILWORK_MENU_T : Vx::Object {
    // Each menu row stores the address of its group, so the groups are held by pointer: sorting or
    // growing the vector moves the pointers and not the groups. Rows and groups must be renewed
    // together, as rebuildSoilworkMenu does.
    std::vector<std::unique_ptr<sHud::ROW_CHOICES_T>> mGroups;
};

bool isSkillActive(const cSkillSoilwork& skill) {
    const auto* entry = static_cast<const cSkillSoilworkDatabase*>(skill.getDatabase());
    // A passive skill counts as active once it is learned, whatever mbActive says. A skill not
    // learned is never active.
    return skill.isLearned() && (skill.mbActive || (entry->mFlags & cSkillSoilworkDatabase::FLAG_PASSIVE));
}

const cSkillSoilworkDatabase* soilworkEntry(const cDbItem* item) {
    const iDatabase* entry = item ? item->getDatabase() : nullptr;
    return entry && entry->getCategory() == 8 ? static_cast<const cSkillSoilworkDatabase*>(entry) : nullptr;
}

// Collects the learned skills of one work step into groups, one group for each menu row. Skills
// with the same mGroup share a row as alternatives, while mGroup 255 means a row of its own.
// Learned skills with groups 2, 255 and 2 give two rows, the first holding two skills.
void buildSoilworkGroups(SOILWORK_MENU_T& state, uint8_t step, const iSoilwork* work) {
    state.mGroups.clear();
    const cSpecDb* db = specDb();
    if (!db) return;
    for (const auto& item : db->mSkills) {
        auto* skill = dynamic_cast<cSkillSoilwork*>(item.get());
        const cSkillSoilworkDatabase* entry = soilworkEntry(skill);
        if (!entry || !skill->isLearned() || entry->mSubCategory != step) continue;
        // Tool 255 fits every tool. Without a running work there is no tool to compare with, so
        // the skill is listed whatever its tool.
        if (entry->mTool != 255 && work && entry->mTool != work->mTool) continue;
        sHud::ROW_CHOICES_T* joined = nullptr;
        // Skills with 255 skip the search and so never join each other. For the others the first
        // member speaks for its group, since all members were let in by the same number.
        if (entry->mGroup != 255) {
            for (const auto& group : state.mGroups) {
                if (soilworkEntry(static_cast<const cDbItem*>(group->front()))->mGroup == entry->mGroup) {
                    joined = group.get();
                    break;
                }
            }
        }
        if (!joined) {
            state.mGroups.push_back(std::make_unique<sHud::ROW_CHOICES_T>());
            joined = state.mGroups.back().get();
        }
        joined->push_back(skill);
    }
    auto row = [](const void* skill) { return soilworkEntry(static_cast<const cDbItem*>(skill))->mRow; };
    std::stable_sort(state.mGroups.begin(), state.mGroups.end(),
                     [&row](const auto& a, const auto& b) { return row(a->front()) < row(b->front()); });
    for (auto& group : state.mGroups)
        std::stable_sort(group->begin(), group->end(), [&row](void* a, void* b) { return row(a) < row(b); });
}

void rebuildSoilworkMenu(Vx::tHudMenu& menu, SOILWORK_MENU_T& state, uint8_t step, const iSoilwork* work) {
    if (Vx::tHudFont* title = menu.getTitleFont()) {
        // kTypeNames is read for steps 0 to 10 only; a higher step takes the "None" title and does
        // not reach past the names.
        const char* name = step < 11 ? iSoilwork::kTypeNames[step] : "None";
        title->setTextFromCsv(kSoilworkText, std::string("Soilwork_") + name);
    }
    const uint8_t slots = slotCount(menu);
    // The old rows go first, because they hold addresses of the groups that buildSoilworkGroups
    // destroys.
    menu.clearRows();
    buildSoilworkGroups(state, step, work);
    for (const auto& group : state.mGroups) {
        Vx::cHudMenuRowData* row = menu.addRow();
        row->mUserValue64[0] = userValue(group.get());
        // Left without an image here; markSoilworkRows sets the check box, and can do so again
        // later without a rebuild.
        addIconColumn(*row, 0);
        auto* names = row->addColumn<Vx::cHudMenuColumnStr>();
        const size_t size = group->size();
        for (size_t i = 0; i < size; ++i) {
            const auto* skill = static_cast<const cSkillSoilwork*>((*group)[i]);
            std::string text = skill->getDatabase()->getName();
            // Only rows with alternatives are numbered: the second of three skills reads "name
            // [2/3]". The texts are added in group order, so text i belongs to skill i, and
            // mCurrent below opens the row on an active skill.
            if (size > 1)
                text += Vx::formatString(" [%d/%d]", static_cast<int>(i + 1), static_cast<int>(size));
            names->addText(text);
            if (isSkillActive(*skill)) names->mCurrent = static_cast<uint16_t>(i);
        }
    }
    if (state.mGroups.empty()) {
        sHud::MENU_ROW_T none;
        none.mText = "-";
        sHud::addMenuRow(menu, none);
    }
    anchorColumn(menu, 1, 0, true);
    finishMenu(menu, slots);
}

// Renews the check boxes from the skill each row has chosen at this moment, without touching the
// rows themselves. It can therefore be called alone after a skill is switched or another
// alternative is picked.
void markSoilworkRows(Vx::tHudMenu& menu) {
    const sHud* hud = sHud::get();
    for (const auto& row : menu.getRows()) {
        if (!row->mbShown) continue;
        auto* icon = dynamic_cast<Vx::cHudMenuColumnTexture*>(columnOf(row.get(), 0));
        if (!icon) continue;
        const auto* skill = static_cast<const cSkillSoilwork*>(sHud::getMenuRowChoice(row.get()));
        const bool on = skill && isSkillActive(*skill);
        const int32_t texture = hud ? hud->getCheckBoxTexture(on) : 0;
        Vx::cHudMenuColumnTexture::IMAGE_T image;
        image.mWidth = kIconSize;
        image.mHeight = kIconSize;
        image.mTextureId = static_cast<uint32_t>(texture);
        // Replaces the whole image list with one image and points mCurrent at it, so repeated
        // calls do not pile images up.
        icon->mImages.assign(1, image);
        icon->mCurrent = 0;
        icon->refresh();
    }
}

// =====================================================================================
// Smithy and loom

constexpr uint8_t kCraftBlocked = 0x01 | 0x10 | 0x20;
// One of these bits only turns a recipe grey in the list, while a kCraftBlocked bit, or a missing
// kCraftAllSeen, keeps it out of the list altogether.
constexpr uint8_t kCraftShort = 0x02 | 0x04;
constexpr uint8_t kCraftAllSeen = 0x08;

struct ENCHANT_ICON_UV_T {
    float mU, mV, mW, mH;
};
// Indexed by the state fillEnchantSlots works out: 0 for an enchant whose first level needs no
// unlock, 1 for a known enchant that is not so, 2 for an empty slot or a code without an entry.
constexpr ENCHANT_ICON_UV_T kEnchantIconUv[3] = {{0.48828125f, 0.34375f, 0.15625f, 0.328125f},
                                                 {0.6640625f, 0.3671875f, 0.140625f, 0.28125f},
                                                 {0.8359375f, 0.390625f, 0.12109375f, 0.2421875f}};
constexpr float kEnchantIconScale = 0.5556f;

const iEquipDatabase* equipEntry(const iDatabase* entry) {
    return entry && (entry->getCategory() == 3 || entry->getCategory() == 4)
               ? static_cast<const iEquipDatabase*>(entry)
               : nullptr;
}

const cWeaponDatabase* weaponEntry(const iDatabase* entry) {
    return entry && entry->getCategory() == 3 ? static_cast<const cWeaponDatabase*>(entry) : nullptr;
}

bool isOneHanded(const iDatabase& entry) {
    // One-handed weapons are told by the ending "_1H" of their code text; whatever does not end so
    // counts as two-handed. The length test comes first because size() - 3 would wrap around for a
    // shorter code.
    const std::string& code = entry.mCodeText;
    return code.size() >= 3 && code.compare(code.size() - 3, 3, "_1H") == 0;
}

void rebuildCraftList(Vx::tHudMenu& menu, uint8_t category) {
    const cSpecDb* db = specDb();
    const uint8_t slots = slotCount(menu);
    menu.clearRows();
    std::vector<const iEquipDatabase*> entries;
    if (db) {
        for (const auto& [code, entry] : db->getDatabases(category)) {
            const iEquipDatabase* equip = equipEntry(entry.get());
            if (equip && equip->getCategory() == category) entries.push_back(equip);
        }
    }
    // The database's own order is not used for display; entries are put in the order of their
    // mRow.
    std::sort(entries.begin(), entries.end(),
              [](const iEquipDatabase* a, const iEquipDatabase* b) { return a->mRow < b->mRow; });
    for (const iEquipDatabase* entry : entries) {
        const uint8_t state = entry->checkMaterials();
        // With state 0x08 the recipe is listed and swings in colour, with 0x0A it is listed in
        // grey, and with 0x18 or 0x02 it is left out: the first has a blocking bit, the second
        // lacks the all-seen bit.
        if ((state & kCraftBlocked) || !(state & kCraftAllSeen)) continue;
        sHud::MENU_ROW_T line;
        line.mText = entry->getName();
        line.mIcon = static_cast<int32_t>(entry->getIconTexture());
        line.mUserValue = userValue(entry);
        Vx::cHudMenuRowData* row = sHud::addMenuRow(menu, line);
        const bool makeable = (state & kCraftShort) == 0;
        // The icon column is looked up only when the line has an icon. The text is taken as the
        // row's last column, which holds with or without an icon in front.
        Vx::iHudMenuColumn* icon = line.mIcon != 0 ? columnOf(row, 0) : nullptr;
        Vx::tHudFont* text = fontOf(row->mColumns.back().get());
        if (makeable) {
            if (icon) swingColor(icon->getHud(), 0xFFFFFF00u, kWhite, 30.0f);
            swingColor(text, 0xFFFFFF8Bu, 0xFFD0D000u, 30.0f);
            swingOutline(text, kBlack, 0xFF282800u, 30.0f);
        } else {
            if (icon) setColor(icon->getHud(), kBlack);
            setFontColors(text, kGrey, kWhite);
        }
    }
    if (menu.getRows().empty()) {
        sHud::MENU_ROW_T none;
        none.mText = "----";
        sHud::addMenuRow(menu, none);
    }
    finishMenu(menu, slots);
}

// Fills the enchant slots for the entry under the cursor. Icon and comment are both hidden first
// and shown again only for a slot in use, so nothing stays from the item shown before, and a null
// entry leaves all of them hidden.
void fillEnchantSlots(Vx::cHudGroup& group, const iEquipDatabase* entry) {
    for (uint8_t i = 0; i < iEquipDatabase::kSlotCount; ++i) {
        auto* icon = findWidget<Vx::tHudTexture>(group, "EnchantIcon" + std::to_string(i));
        auto* comment = findWidget<Vx::tHudFont>(group, "EnchantComment" + std::to_string(i));
        if (!icon || !comment) continue;
        setHidden(icon, true);
        setHidden(comment, true);
        if (!entry) continue;
        const cItemDataEnchantDbEquip& slot = entry->mSlots[i];
        // kNone means the item has no such slot, and it stays hidden. kEmpty is a slot without an
        // enchant: it is shown with "----". Other values of mKind are enchant codes.
        if (slot.mKind == iItemDataEnchant::kNone) continue;
        setHidden(icon, false);
        setHidden(comment, false);
        const bool coded = slot.mKind != iItemDataEnchant::kEmpty;
        const cEnchantDatabase* enchant = coded ? findEnchant(slot.mKind) : nullptr;
        uint8_t state = 2;
        if (enchant) {
            // The empty test must come before the first level is read. State 0 therefore also
            // guarantees that mLevels[0] exists when the comment below takes its value index.
            state = !slot.mLevels.empty() && slot.mLevels[0].mUnlocks.empty() ? 0 : 1;
        }
        if (state == 0) {
            comment->setText(enchant->makeComment(&slot, 0, slot.mLevels[0].mValueIndex, false));
        } else if (state == 1) {
            comment->setText(enchant->makeComment(&slot, 0, 0, true));
        } else {
            comment->setText("----");
        }
        const ENCHANT_ICON_UV_T& uv = kEnchantIconUv[state];
        auto& layer = icon->mLayers[Vx::tHudTexture::LAYER_BASE];
        layer.mTU.setValue(uv.mU);
        layer.mTV.setValue(uv.mV);
        layer.mTW.setValue(uv.mW);
        layer.mTH.setValue(uv.mH);
        // The widget takes the size of its cut from a 256 by 128 texture, scaled down. State 0 has
        // a width of 0.15625, which is 40 texels and comes to about 22.2; its height of 0.328125
        // is 42 texels and comes to about 23.3.
        icon->mWidth = uv.mW * 256.0f * kEnchantIconScale;
        icon->mHeight = uv.mH * 128.0f * kEnchantIconScale;
    }
}

// Lists what the recipe needs against what is owned. The old rows are cleared even for a null
// entry, so an empty recipe list also empties this one.
void fillMaterials(Vx::tHudMenu& menu, const iEquipDatabase* entry) {
    const uint8_t slots = slotCount(menu);
    menu.clearRows();
    const cSpecDb* db = specDb();
    if (entry && db) {
        for (const cItemData& material : entry->mMaterials) {
            const iDatabase* item = db->getDatabase(material.mCategory, material.mCode, true);
            if (!item) continue;
            sHud::MENU_ROW_T line;
            line.mText = item->getName();
            line.mIcon = static_cast<int32_t>(item->getIconTexture());
            line.mUserValue = userValue(item);
            Vx::cHudMenuRowData* row = sHud::addMenuRow(menu, line);
            const uint32_t owned = db->getItemCount(item);
            // Owned first, then needed: three owned of five reads "3/5" and turns the whole row
            // grey. Owning exactly the needed number is enough.
            auto* count = addTextColumn(*row, Vx::formatString("%u/%u", owned, material.mCount));
            if (Vx::tHudFont* font = count->getFont()) font->mFontKind = kCountFontKind;
            const bool shortOf = owned < material.mCount;
            if (line.mIcon != 0) setColor(columnOf(row, 0)->getHud(), shortOf ? kGrey : kWhite);
            for (const auto& column : row->mColumns) {
                if (Vx::tHudFont* font = column->getFont())
                    setFontColors(font, shortOf ? kGrey : kBlack, kWhite);
            }
        }
    }
    // Column 2 is the count of a row that has an icon and a name before it.
    anchorColumn(menu, 2, 2);
    finishMenu(menu, slots);
}

// Shared by the smithy (mode 0, category 3) and the loom (mode 1, category 4). The list is rebuilt
// only when args[0] is 0; other values keep it and renew the details for the row under the cursor,
// so a cursor move does not reset the list.
int screenCraft(Vx::cHudGroup& group, const Args& args, uint8_t mode) {
    const uint8_t category = mode == 0 ? 3 : 4;
    auto* list = findWidget<Vx::tHudMenu>(group, "ItemList");
    if (list && args[0] == 0) rebuildCraftList(*list, category);
    const iEquipDatabase* entry = equipEntry(list ? rowObject<const iDatabase>(cursorRow(*list)) : nullptr);
    if (entry && entry->getCategory() != category) entry = nullptr;

    if (auto* kind = findWidget<Vx::tHudFont>(group, "KindValue")) {
        if (!entry) {
            kind->setText("");
        } else if (mode == 0) {
            kind->setTextFromCsv(kMuraText, isOneHanded(*entry) ? "Kaji_Hand_1" : "Kaji_Hand_2");
        } else {
            // A subcategory of 3 or more falls back to 0, so the name table is not read past its
            // end.
            const uint8_t sub = entry->mSubCategory < 3 ? entry->mSubCategory : 0;
            kind->setTextFromCsv(kMuraText,
                                 std::string("Hataori_Kind_") + cArmorDatabase::kSubCategoryNames[sub]);
        }
    }
    if (mode == 0) {
        const cWeaponDatabase* weapon = weaponEntry(entry);
        const cSpecCharacter* character = heroine();
        // Worn weapons are kept by hand kind: equipment place 0 for one-handed, 1 for two-handed.
        // The chosen recipe is thus compared with the worn weapon of its own kind.
        const cDbItem* worn =
            weapon && character ? character->mEquipment[isOneHanded(*weapon) ? 0 : 1] : nullptr;
        const cWeaponDatabase* equipped = weaponEntry(worn ? worn->getDatabase() : nullptr);

        setText(findWidget<Vx::tHudFont>(group, "AttackValue"),
                weapon ? std::to_string(weapon->mAttack) : "");
        if (auto* now = findWidget<Vx::tHudFont>(group, "AttackValueNow")) {
            setHidden(now, true);
            // The difference is hidden unless it is non-zero. Attack 30 against a worn 24 shows
            // "+6" with the buff mark; 20 against 24 shows "-4" with the debuff mark, where %d
            // writes the sign itself. With no worn weapon of that kind the difference is 0 and
            // nothing is shown.
            const int32_t d =
                weapon && equipped ? static_cast<int32_t>(weapon->mAttack) - equipped->mAttack : 0;
            if (d != 0) {
                setHidden(now, false);
                now->setText(Vx::formatString("%s%s%d", d > 0 ? "~StatusBuff~" : "~StatusDebuff~",
                                              d > 0 ? "+" : "", static_cast<int>(d)));
                setColor(now, d > 0 ? 0xFFC0FF5Cu : 0xFFFF8B40u);
            }
        }
        auto attributeCode = [](const cWeaponDatabase& w) {
            // Attributes from 5 up are read as 4, which keeps the index inside the name table.
            const uint8_t a = w.mAttackAttribute < 5 ? w.mAttackAttribute : 4;
            return std::string("AttackAttribute_") + cWeaponDatabase::kAttributeNames[a];
        };
        if (auto* attribute = findWidget<Vx::tHudFont>(group, "AttributeValue")) {
            if (weapon) {
                attribute->setTextFromCsv(kGameText, attributeCode(*weapon));
            } else {
                attribute->setText("");
            }
        }
        if (auto* attribute = findWidget<Vx::tHudFont>(group, "AttributeValueNow")) {
            if (weapon && equipped) {
                attribute->setPrefix("~CommandLeft~");
                attribute->setTextFromCsv(kGameText, attributeCode(*equipped));
            } else {
                attribute->setPrefix("");
                attribute->setText("");
            }
        }
    }
    fillEnchantSlots(group, entry);
    if (auto* materials = findWidget<Vx::tHudMenu>(group, "MaterialList")) fillMaterials(*materials, entry);
    return 0;
}

// =====================================================================================
// Trade

constexpr uint8_t kKeyItemCategory = 6;

struct TRADE_SHEET_T : Vx::Object {
    // Lives on the group, so the order survives between calls of screenTrade, and findTradeOrder
    // can hand it to other code.
    cTrade::TRADE_ORDER_T mOrder;
};

// The goods rows end at the first line without an item.
size_t goodsRowCount(const std::vector<cTrade::GOODS_T>& goods) {
    size_t n = 0;
    while (n < goods.size() && goods[n].mpDatabase) ++n;
    return n;
}

// Builds rows whose index equals the goods line's index; screenTrade relies on that to get from
// the cursor to the goods. The title row has the same five columns as the goods: two blank ones
// over icon and name, then price, order and owned.
void buildTradeList(Vx::tHudMenu& menu, const cSpecDb& db, const std::vector<cTrade::GOODS_T>& goods) {
    const uint8_t slots = slotCount(menu);
    menu.clearRows();
    Vx::cHudMenuRowData* title = menu.createTitleRow();
    addTextColumn(*title, "");
    addTextColumn(*title, "");
    addIconColumn(*title, Vx::sTexture::nameToId(kGrainIcon));
    title->addColumn<Vx::cHudMenuColumnStr>()->setTextFromCsv(kZuroText, "TradeMenu_MenuHead_Order");
    title->addColumn<Vx::cHudMenuColumnStr>()->setTextFromCsv(kZuroText, "TradeMenu_MenuHead_Has");
    for (const auto& column : title->mColumns) setScale(column->getHud(), 0.9f);

    const size_t rows = goodsRowCount(goods);
    for (size_t g = 0; g < rows; ++g) {
        const iDatabase* entry = goods[g].mpDatabase;
        sHud::MENU_ROW_T line;
        line.mText = entry->getName();
        line.mIcon = static_cast<int32_t>(entry->getIconTexture());
        line.mUserValue = userValue(entry);
        Vx::cHudMenuRowData* row = sHud::addMenuRow(menu, line);
        Vx::iHudMenuColumn* price = addCountColumn(*row, entry->mPrice);
        // Left empty on purpose: screenTrade writes the order into this column on each call, also
        // right after the build.
        Vx::iHudMenuColumn* order = addTextColumn(*row, "");
        Vx::iHudMenuColumn* owned = addCountColumn(*row, static_cast<int32_t>(db.getItemCount(entry)));
        for (Vx::iHudMenuColumn* column : {price, order, owned}) {
            setScale(column->getHud(), 1.1f);
            if (Vx::tHudFont* font = column->getFont()) font->mFontKind = kCountFontKind;
        }
    }
    for (size_t c = 2; c <= 4; ++c) anchorColumn(menu, c, 2);
    finishMenu(menu, slots);
}

// The rice kinds that exist, by pay-count index.
std::vector<std::pair<uint8_t, const iDatabase*>> paymentFoods(const cSpecDb& db) {
    // The index k is kept beside the entry because rice kinds missing from the database are
    // skipped. If only kinds 0 and 2 exist, the second row still carries 2, and that is its place
    // in mPayCounts.
    std::vector<std::pair<uint8_t, const iDatabase*>> foods;
    for (uint8_t k = 0; k < cTrade::kRiceCount; ++k) {
        if (const iDatabase* rice = db.getDatabase(1, Vx::hashString(cTrade::kRiceCodes[k]), true))
            foods.emplace_back(k, rice);
    }
    return foods;
}

void buildPayList(Vx::tHudMenu& menu, const cSpecDb& db) {
    const uint8_t slots = slotCount(menu);
    menu.clearRows();
    for (const auto& [k, rice] : paymentFoods(db)) {
        Vx::cHudMenuRowData* row = menu.addRow();
        // The pay-count index, which screenTrade uses to find the offer; the rice entry goes into
        // the 64-bit slot.
        row->mUserValue = k;
        row->mUserValue64[0] = userValue(rice);
        setFontColors(addTextColumn(*row, "~Leader~" + rice->getName())->getFont(), kBlack, kWhite);
        Vx::iHudMenuColumn* offer = addTextColumn(*row, "");
        setScale(offer->getHud(), 1.1f);
        if (Vx::tHudFont* font = offer->getFont()) {
            font->mFontKind = kCountFontKind;
            setFontColors(font, kBlack, kWhite);
        }
        Vx::iHudMenuColumn* value =
            addTextColumn(*row, Vx::formatString("x%d", static_cast<int>(rice->mPrice)));
        setScale(value->getHud(), 0.85f);
        setFontColors(value->getFont(), 0xFF404040u, kWhite);
    }
    anchorColumn(menu, 0, 0, true);
    anchorColumn(menu, 1, 2);
    anchorColumn(menu, 2, 7);
    finishMenu(menu, slots);
}

std::string tradeComment(const iDatabase* entry) {
    if (!entry) return std::string();
    // Key items of subcategories 1 to 3 show their comment only when their container count is not
    // 0; otherwise the comment stays blank. Other goods show theirs as it is.
    const bool book =
        entry->getCategory() == kKeyItemCategory && entry->mSubCategory >= 1 && entry->mSubCategory <= 3;
    if (book && entry->getContainerCount() == 0) return std::string();
    return entry->getComment();
}

// =====================================================================================
// Kitchen

constexpr uint8_t kBuffIconCount = 5;

std::string enchantLine(const char* leader, const ENCHANT_VALUE_T& record) {
    const cEnchantDatabase* entry = findEnchant(record.mCode);
    // An unknown code gives an empty string, without even a line break, so callers can append the
    // result directly. A mask of 0x04 ends the line with level 3.
    if (!entry) return std::string();
    return Vx::formatString("%s%s %d\n", leader, entry->getName().c_str(),
                            static_cast<int>(enchantDisplayLevel(record.mPower)));
}

void fillDetailEnchants(Vx::tHudMenu& menu, const cFoodBuff& effect) {
    const uint8_t slots = slotCount(menu);
    menu.clearRows();
    const std::vector<ENCHANT_VALUE_T> records = sortedEnchants(effect.mEnchants);
    // Two enchants share a row, rounded up: five records give three rows. No records still give
    // one blank row. The cell behind an odd last record is added as an empty text, so each row has
    // both columns.
    const size_t rows = std::max<size_t>(1, (records.size() + 1) / 2);
    for (size_t r = 0; r < rows; ++r) {
        Vx::cHudMenuRowData* row = menu.addRow();
        for (size_t c = 0; c < 2; ++c) {
            const size_t i = r * 2 + c;
            const std::string text = i < records.size() ? enchantLine("~Leader~", records[i]) : std::string();
            setFontColors(addTextColumn(*row, text)->getFont(), kBlack, kWhite);
        }
    }
    for (size_t c = 0; c < 2; ++c) anchorColumn(menu, c, 0);
    finishMenu(menu, slots);
}

// Shows each parameter's buff as up to five arrows, found by names such as "Detail_Buff_HpValue2".
// The sign of buffIconLevel chooses the direction and its size the number: level -3 shows icons 0
// to 2 flipped and hides 3 and 4.
void fillBuffIcons(Vx::cHudGroup& group, const cFoodBuff& effect) {
    for (uint8_t p = 0; p < kParameterCount; ++p) {
        const int32_t level = buffIconLevel(effect.mValueAdds[p], effect.mValueMuls[p]);
        for (uint8_t n = 0; n < kBuffIconCount; ++n) {
            auto* icon = findWidget<Vx::tHudTexture>(
                group, Vx::formatString("Detail_Buff_%sValue%d", kParameterNames[p], static_cast<int>(n)));
            if (!icon) continue;
            const bool shown = n < std::abs(level);
            setHidden(icon, !shown);
            if (!shown) continue;
            uint8_t& flags = icon->mLayers[Vx::tHudTexture::LAYER_BASE].mFlags;
            if (level < 0) {
                flags |= Vx::tHudTexture::cTextureInfo::FLAG_FLIP_V;
            } else {
                // The flip has to be taken off again, since the same icon may have shown a
                // negative level for the dish before.
                flags &= static_cast<uint8_t>(~Vx::tHudTexture::cTextureInfo::FLAG_FLIP_V);
            }
        }
    }
}

void showDishIcon(Vx::tHudTexture* icon, const cFoodMenu* menu) {
    if (!icon) return;
    const cCookingDatabase* dish = dishOf(menu);
    setHidden(icon, dish == nullptr);
    if (dish) setTexture(*icon, dish->getIconTexture(menu->mpMainFood));
}

bool isInSeason(const cCookingDatabase& dish) {
    return dish.mSeason == cSpecCharacter::currentSeason();
}

// =====================================================================================
// Processing

struct PROCESSING_T : Vx::Object {
    // Held by value, and the list rows store addresses of these elements. A change to the vector
    // may move or destroy them, so the rows have to be rebuilt with it.
    std::vector<cFoodMenu> mRecords;
};

// Works out what can be made from the granary's present stock. The records are cleared first, so a
// missing database or food state leaves an empty list and not an old one.
void collectProcessings(PROCESSING_T& state) {
    state.mRecords.clear();
    const cSpecDb* db = specDb();
    const cSpecFood* food = specFood();
    if (!db || !food) return;
    // Taken once, so all products are measured against the same stock.
    const std::vector<cFoodStuffHas> stock = food->collectGranaryStock();
    cNeedFoodstuffList::RESULT_T result;
    for (uint8_t sub = 0; sub < 11; ++sub) {
        for (const iDatabase* entry : db->getFoodList(sub)) {
            if (entry->getCategory() != 1) continue;
            const auto* product = static_cast<const cFoodDatabase*>(entry);
            // A food without requirements is not something that is made, so it is passed over.
            if (product->mNeeds.mRequirements.empty()) continue;
            product->mNeeds.collectUsableFoods(result, product, stock);
        }
    }
    state.mRecords = std::move(result.mMenus);
}

std::string productName(const cFoodMenu& record) {
    std::string text = record.mpDatabase ? record.mpDatabase->getName() : std::string();
    // The product's name may carry a mark for its main ingredient. The first such mark is replaced
    // by the ingredient's name, or by "?" when the record has no main food.
    Vx::replaceFirst(text, "~SourceMain~",
                     record.mpMainFood ? record.mpMainFood->getName() : std::string("?"));
    return text;
}

void buildProcessingList(Vx::tHudMenu& menu, PROCESSING_T& state, int32_t productHash) {
    const cSpecDb* db = specDb();
    const uint8_t slots = slotCount(menu);
    menu.clearRows();
    Vx::cHudMenuRowData* target = nullptr;
    for (cFoodMenu& record : state.mRecords) {
        if (!record.mpDatabase) continue;
        sHud::MENU_ROW_T line;
        line.mText = productName(record);
        line.mIcon = static_cast<int32_t>(record.mpDatabase->getIconTexture());
        line.mUserValue = userValue(&record);
        Vx::cHudMenuRowData* row = sHud::addMenuRow(menu, line);
        const uint32_t owned = db ? db->getItemCount(record.mpDatabase) : 0;
        if (Vx::tHudFont* font = addTextColumn(*row, std::to_string(owned))->getFont()) {
            setFontColors(font, kBlack, kWhite);
            font->mFontKind = kCountFontKind;
        }
        // Several records may make the same product from different foods; the first match gets the
        // cursor. A hash of 0 asks for no product. The cast lets a hash that arrives as a negative
        // script number match the unsigned code.
        if (!target && productHash != 0 && record.mpDatabase->mCode == static_cast<uint32_t>(productHash))
            target = row;
    }
    anchorColumn(menu, 1, 0, true);
    anchorColumn(menu, 2, 2);
    finishMenu(menu, slots);
    // The cursor is placed last, once finishMenu has built the select list it moves in.
    if (target) {
        menu.setCursorRow(target);
        menu.applyCursorMove();
    }
}

Vx::cHudMenuRowData* processingRow(const Vx::tHudMenu& menu) {
    // When the cursor names no row, the first row stands in, so the ingredients shown belong to a
    // real record. Null is left for an empty list.
    if (Vx::cHudMenuRowData* row = cursorRow(menu)) return row;
    return menu.getRows().empty() ? nullptr : menu.getRows().front().get();
}

void fillStuffList(Vx::tHudMenu& menu, const cFoodMenu* record, int32_t quantity) {
    const cSpecDb* db = specDb();
    const uint8_t slots = slotCount(menu);
    menu.clearRows();
    if (record && db) {
        // At least one serving, so a quantity of 0 still shows what a single product needs.
        const int32_t servings = std::max(quantity, 1);
        for (const cFoodStuffUse& use : record->mUses) {
            // The use keeps a handle and not a pointer, and the stack is looked up again each
            // time. A stack that can no longer be found is left out.
            const cReserveFood* stack = db->findGranaryByHandle(use.mhStack);
            const iDatabase* entry = stack ? stack->getDatabase() : nullptr;
            if (!entry) continue;
            std::string name = stack->makeName();
            // The arrows mark an ingredient with two or more alternatives to choose from.
            if (use.mAlternatives >= 2) name = "< " + name + " >";
            sHud::MENU_ROW_T line;
            line.mText = name;
            line.mIcon = static_cast<int32_t>(entry->getIconTexture());
            line.mUserValue = userValue(stack);
            Vx::cHudMenuRowData* row = sHud::addMenuRow(menu, line);
            // Owned against needed for all servings: ten owned, two per serving and three servings
            // read "10/6".
            auto* count = addTextColumn(*row, Vx::formatString("%u/%d", db->getItemCount(entry),
                                                               static_cast<int>(use.mCount) * servings));
            if (Vx::tHudFont* font = count->getFont()) font->mFontKind = kCountFontKind;
            for (const auto& column : row->mColumns) {
                if (Vx::tHudFont* font = column->getFont()) setFontColors(font, kBlack, kWhite);
            }
        }
    }
    finishMenu(menu, slots);
}

// =====================================================================================
// Granary

constexpr uint8_t kGranaryColumns = 4;

bool isCountable(const iDatabase& entry) {
    return entry.getCategory() <= 2;
}

std::string lifeText(const cReserveFood& stack) {
    const iDatabase* entry = stack.getDatabase();
    const auto* food =
        entry && entry->getCategory() == 1 ? static_cast<const cFoodDatabase*>(entry) : nullptr;
    // Entries that are not foods, and foods with a life of 0, do not spoil and show the infinity
    // mark.
    if (!food || food->mLife == 0) return "~Infinity~";
    uint8_t low = 255;
    uint8_t high = 0;
    for (const cReserveFood::UNIT_T& unit : stack.mUnits) {
        low = std::min(low, unit.mDaysLeft);
        high = std::max(high, unit.mDaysLeft);
    }
    // Units of one stack can differ in age, so the shortest and longest life are shown: units with
    // 3, 5 and 4 days left read "3-5", and units that all have 4 read "4".
    if (low == high) return std::to_string(low);
    return Vx::formatString("%d-%d", static_cast<int>(low), static_cast<int>(high));
}

// Adds exactly kGranaryColumns columns even without a stack. An empty place hides its count and
// life but does not leave them out, because the right half of the row has to start at column 4.
void addGranaryPlace(Vx::cHudMenuRowData& row, const cReserveFood* stack, const cSpecDb& db) {
    const iDatabase* entry = stack ? stack->getDatabase() : nullptr;
    addIconColumn(row, entry ? entry->getIconTexture(stack->mpMainFood) : 0);
    setFontColors(addTextColumn(row, entry ? stack->makeName() : std::string("----"))->getFont(), kBlack,
                  kWhite);
    auto* count = addCountColumn(row, entry ? static_cast<int32_t>(db.getItemCount(entry)) : 0);
    setFontColors(count->getFont(), kBlack, kWhite);
    // Entries above category 2 show no count, though the column stays.
    setHidden(count->getHud(), !entry || !isCountable(*entry));
    auto* life = addTextColumn(row, entry ? lifeText(*stack) : std::string());
    if (Vx::tHudFont* font = life->getFont()) {
        font->mFontKind = kCountFontKind;
        setFontColors(font, kBlack, kWhite);
    }
    setHidden(life->getHud(), entry == nullptr);
}

void buildGranary(Vx::tHudMenu& menu) {
    const cSpecDb* db = specDb();
    const uint8_t slots = slotCount(menu);
    menu.clearRows();
    std::vector<const cReserveFood*> stacks;
    if (db) {
        for (const auto& stack : db->getGranary()) {
            if (stack && stack->getDatabase()) stacks.push_back(stack.get());
        }
    }
    // The pointers are sorted, not the granary itself. Being stable, the sort keeps stacks of the
    // same food in their granary order.
    std::stable_sort(stacks.begin(), stacks.end(), [](const cReserveFood* a, const cReserveFood* b) {
        return a->getDatabase()->getOrderKey() < b->getDatabase()->getOrderKey();
    });
    // Two stacks to a row, read left to right: five stacks give three rows, and stack 3 is the
    // right half of row 1. An empty granary still gives one row with two empty places.
    const size_t rows = std::max<size_t>(1, (stacks.size() + 1) / 2);
    for (size_t r = 0; r < rows; ++r) {
        Vx::cHudMenuRowData* row = menu.addRow();
        for (size_t half = 0; half < 2; ++half) {
            const size_t i = r * 2 + half;
            const cReserveFood* stack = i < stacks.size() ? stacks[i] : nullptr;
            // Slot 0 holds the left stack and slot 1 the right one, null for an empty place.
            // screenGranary picks the slot by the menu's column cursor.
            row->mUserValue64[half] = userValue(stack);
            if (db) addGranaryPlace(*row, stack, *db);
        }
    }
    for (size_t c = 0; c < 2 * kGranaryColumns; ++c) {
        switch (c % kGranaryColumns) {
            case 0: {
                Layout& layout = anchorColumn(menu, c, 0);
                // The icon columns, 0 and 4, are the ones made selectable here, one for each half,
                // so column cursor 1 stands for the right-hand stack.
                layout.mFlags |= Layout::FLAG_SELECTABLE;
                layout.mRightMargin = -4;
                break;
            }
            case 1:
                anchorColumn(menu, c, 0, true);
                break;
            case 2:
                anchorColumn(menu, c, 2);
                break;
            default:
                anchorColumn(menu, c, 2).mRightMargin = 8;
                break;
        }
    }
    finishMenu(menu, slots);
}

// =====================================================================================
// Collection report

struct REPORT_LINE_T {
    const iDatabase* mpEntry = nullptr;
    // Kept whole: one entry's lines can add up past a line's 8-bit count.
    uint32_t mCount = 0;
};

std::vector<REPORT_LINE_T> mergeReport(const std::vector<cItemData>& lines, const cSpecDb& db) {
    std::vector<REPORT_LINE_T> merged;
    for (const cItemData& line : lines) {
        const iDatabase* entry = db.getDatabase(line.mCategory, line.mCode, true);
        // Lines whose item is not in the database are dropped. The others are merged when they
        // lead to the same entry: counts of 200 and 100 become one line of 300.
        if (!entry) continue;
        auto found = std::find_if(merged.begin(), merged.end(),
                                  [entry](const REPORT_LINE_T& m) { return m.mpEntry == entry; });
        if (found == merged.end()) {
            merged.push_back({entry, line.mCount});
        } else {
            found->mCount += line.mCount;
        }
    }
    std::stable_sort(merged.begin(), merged.end(), [](const REPORT_LINE_T& a, const REPORT_LINE_T& b) {
        return a.mpEntry->getOrderKey() < b.mpEntry->getOrderKey();
    });
    return merged;
}

void addMemberRow(Vx::tHudMenu& menu, const std::string& name) {
    sHud::MENU_ROW_T line;
    // The one name is both the key of the displayed text and part of the icon's path.
    line.mText = tableText(kCharacterNameText, name);
    line.mIcon = static_cast<int32_t>(Vx::sTexture::nameToId("Hud/Icon/Character/" + name + ".zktex"));
    line.mbOwnColors = true;
    line.mTextColor = Vx::Color(kBlack);
    line.mOutlineColor = Vx::Color(kWhite);
    Vx::cHudMenuRowData* row = sHud::addMenuRow(menu, line);
    setFontColors(fontOf(row->mColumns.back().get()), kBlack, kWhite);
}

}  // namespace

// =====================================================================================
// Shared operations

int32_t enchantDisplayLevel(uint8_t mask) {
    // The level is the position of the highest bit set, counted from 1: 0x01 gives 1, 0x04 and
    // 0x05 give 3, 0x80 gives 8. An empty mask also shows as 1, so no enchant is listed with level
    // 0.
    return mask == 0 ? 1 : std::bit_width(static_cast<unsigned>(mask));
}

int32_t buffIconLevel(int16_t flat, int16_t percentage) {
    int32_t level = 0;
    int32_t value = 0;
    // A percentage wins over a flat value, which is then ignored. Each 20 percent or each 4 flat
    // points is one arrow, rounded down and held between 1 and 5: 50 percent gives 2, -10 percent
    // gives -1, a flat 10 gives 2 and a flat -30 gives -5. Only 0 for both shows no arrow.
    if (percentage != 0) {
        value = percentage;
        level = std::abs(static_cast<int32_t>(percentage)) / 20;
    } else if (flat != 0) {
        value = flat;
        level = static_cast<int32_t>(std::trunc(std::abs(static_cast<float>(flat)) * 0.25f));
    } else {
        return 0;
    }
    level = std::clamp(level, 1, 5);
    return value < 0 ? -level : level;
}

// Tells what a food effect would add to the heroine's parameters. Her own enchants and the food's
// are merged in a local list, so enchants on either side can boost the food's values. Without a
// heroine all gains are 0.
std::array<int16_t, cSpecCharacter::kFoodValueCount> calcFoodEffectGain(const cFoodBuff& effect) {
    const cSpecCharacter* character = heroine();
    if (!character) return {};
    std::vector<ENCHANT_VALUE_T> list = character->collectEnchants();
    for (const ENCHANT_VALUE_T& record : effect.mEnchants) {
        // Codes without a database entry are left out before the merge.
        if (!findEnchant(record.mCode)) continue;
        ENCHANT_VALUE_T added;
        added.mCode = record.mCode;
        added.mPower = record.mPower;
        added.mImmediateValue = 0;
        added.mSource = 255;
        added.mSubType = 0;
        cSpecCharacter::mergeEnchant(list, added);
    }
    const std::vector<ACTIVE_ENCHANT_T> boosts = character->buildActiveEnchants(std::move(list));
    std::array<int16_t, cSpecCharacter::kFoodValueCount> values{};
    // The percentage scales the flat value and adds nothing by itself: a flat 10 with 50 percent
    // gives 15, a flat 5 with 25 percent gives 6.25 and is cut to 6, a flat 0 stays 0. The clamp
    // comes before the cast because a double outside the 16-bit range has no defined result there.
    for (size_t i = 0; i < values.size(); ++i) {
        const double scaled =
            (static_cast<double>(effect.mValueMuls[i]) + 100.0) * 0.01 * effect.mValueAdds[i];
        values[i] = static_cast<int16_t>(std::clamp(std::trunc(scaled), -32768.0, 32767.0));
    }
    return character->calcFoodBonus(values, boosts);
}

// Draws one dish entry: icon, name and season colour. With useDinnerSlot the menu argument is
// ignored; the dinner slot is shown and also becomes the group's guide cursor, null when the slot
// is out of range.
void setupCookingItemHud(Vx::cHudGroup& group, uint8_t slot, const cFoodMenu* menu, bool useDinnerSlot) {
    if (useDinnerSlot) {
        cSpecFood* food = specFood();
        cFoodMenu* dinner = food && slot < cSpecFood::kMenuCount ? &food->mMenus[slot] : nullptr;
        group.setGuideCursor(dinner);
        menu = dinner;
    }
    const cCookingDatabase* dish = dishOf(menu);
    showDishIcon(findWidget<Vx::tHudTexture>(group, "Icon"), menu);
    if (auto* name = findWidget<Vx::tHudFont>(group, "Name")) {
        name->setText(dish ? dish->getDisplayName(*menu) : std::string());
        if (dish && isInSeason(*dish)) {
            swingColor(name, 0xFF80FF00u, kWhite, 24.0f);
            setOutline(name, kBlack);
        } else {
            // Also ends the swing, in case this group showed a dish in season before.
            setFontColors(name, kBlack, kWhite);
        }
    }
}

// =====================================================================================
// Village work screens

int screenTanboPauseMenu(Vx::cHudGroup& group, const Args& args) {
    // args[0] is the work step and args[1] a set of bits: 1 rebuilds the menu, 4 renews the check
    // boxes, 2 renews the comment. They run in that order, so a call with all three marks the new
    // rows and comments on the new cursor row.
    const uint8_t step = static_cast<uint8_t>(args[0]);
    const uint32_t bits = static_cast<uint32_t>(args[1]);
    SOILWORK_MENU_T& state = ownedRecord<SOILWORK_MENU_T>(group);
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    const iSoilwork* work = tanbo ? tanbo->getSoilwork(step) : nullptr;
    auto* menu = findWidget<Vx::tHudMenu>(group, "Menu");
    if (menu && (bits & 1u)) rebuildSoilworkMenu(*menu, state, step, work);
    if (menu && (bits & 4u)) markSoilworkRows(*menu);
    if (bits & 2u) {
        if (auto* comment = findWidget<Vx::tHudFont>(group, "Comment")) {
            const auto* skill =
                menu ? static_cast<const cSkillSoilwork*>(sHud::getMenuRowChoice(cursorRow(*menu))) : nullptr;
            comment->setText(skill ? skill->getDatabase()->getComment() : std::string());
        }
    }
    return 0;
}

int screenEngawa(Vx::cHudGroup& group, const Args& args) {
    if (auto* text = findWidget<Vx::tHudFont>(group, "Text")) {
        std::string line = tableText(kOtherText, "Engawa_SelectTime");
        // Replaces one mark at a time until none is left. The loop ends because the number put in
        // can never contain the mark itself.
        while (Vx::replaceFirst(line, "~Time~", std::to_string(args[0]))) {
        }
        text->setText(line);
    }
    return 0;
}

int screenKaji(Vx::cHudGroup& group, const Args& args) {
    return screenCraft(group, args, 0);
}

int screenHataori(Vx::cHudGroup& group, const Args& args) {
    return screenCraft(group, args, 1);
}

cTrade::TRADE_ORDER_T* findTradeOrder(Vx::cHudGroup& group) {
    // Null until screenTrade has run on this group for the first time. The pointer leads into the
    // record the group owns, so it must not be kept longer than the group.
    TRADE_SHEET_T* sheet = findOwned<TRADE_SHEET_T>(group);
    return sheet ? &sheet->mOrder : nullptr;
}

bool tradeOrderExceedsStock(const cTrade& trade, const cTrade::TRADE_ORDER_T& order) {
    const std::vector<cTrade::GOODS_T>& goods = trade.getGoods();
    // The order may have been taken from an older goods list, so only the lines both have are
    // compared. Ordering exactly what is in stock is allowed; three ordered of two is not.
    const size_t rows = std::min(goodsRowCount(goods), order.mBuyCounts.size());
    for (size_t i = 0; i < rows; ++i) {
        if (goods[i].mCount < order.mBuyCounts[i]) return true;
    }
    return false;
}

// args[0] is the action: 0 builds both lists, 1 renews the comment, 2 steps the order under the
// cursor, 3 steps the offered rice, 4 pays. Whatever the action, the counts, price and pay total
// are written again. The result is 1 only when a step changed a count.
int screenTrade(Vx::cHudGroup& group, const Args& args) {
    cSpecDb* db = specDb();
    if (!db) return 0;
    cTrade& trade = db->getTrade();
    const uint8_t action = static_cast<uint8_t>(args[0]);
    bool made = false;
    TRADE_SHEET_T& sheet = ownedRecord<TRADE_SHEET_T>(group, &made);
    cTrade::TRADE_ORDER_T& order = sheet.mOrder;
    const auto takeCounts = [&order, &trade] {
        order.mpGoods = &trade.getGoods();
        order.mBuyCounts.clear();
        // An order starts from what is already reserved, not from 0. The step to the left stops at
        // the same number, so an order cannot fall below its reservation.
        for (const cTrade::GOODS_T& line : trade.getGoods()) order.mBuyCounts.push_back(line.mReserved);
    };
    if (made) takeCounts();
    // Paying comes before the refresh, so the order is settled against the goods it was made from.
    if (action == 4) trade.pay(order);
    trade.refresh();
    // A new trade day brings other goods: the sheet starts again from them.
    if (order.mBuyCounts.size() != trade.getGoods().size()) {
        takeCounts();
        order.mMoney = 0;
    }
    // From here the order has as many counts as there are goods lines, so one index serves for
    // goods, counts and rows.
    const std::vector<cTrade::GOODS_T>& goods = trade.getGoods();
    const size_t rows = goodsRowCount(goods);

    int result = 0;
    auto* list = findWidget<Vx::tHudMenu>(group, "ItemList");
    if (list && action == 0) buildTradeList(*list, *db, goods);
    const Vx::cHudMenuRowData* cursor = list ? cursorRow(*list) : nullptr;
    // The value rows means that no goods line is selected; the tests below compare against it.
    size_t selected = rows;
    if (cursor) {
        const auto& all = list->getRows();
        for (size_t g = 0; g < all.size() && g < rows; ++g) {
            if (all[g].get() == cursor) selected = g;
        }
    }
    if (list && action == 2 && selected < rows) {
        const int32_t step = menuStep(*list);
        const cTrade::GOODS_T& line = goods[selected];
        uint16_t& count = order.mBuyCounts[selected];
        // The sheet's price never wraps: a raise it cannot hold is refused.
        const uint64_t raised = static_cast<uint64_t>(order.mMoney) + line.mpDatabase->mPrice;
        const bool fits = raised <= std::numeric_limits<decltype(order.mMoney)>::max();
        // With two of three ordered at a price of 50, a step right makes it three and adds 50. A
        // further step does nothing, because the stock is the limit.
        if (step > 0 && count < line.mCount && fits) {
            ++count;
            order.mMoney = static_cast<decltype(order.mMoney)>(raised);
            result = 1;
        } else if (step < 0 && count > line.mReserved) {
            --count;
            order.mMoney = static_cast<decltype(order.mMoney)>(
                order.mMoney - std::min<uint32_t>(order.mMoney, line.mpDatabase->mPrice));
            result = 1;
        }
    }
    if (list) {
        const auto& all = list->getRows();
        for (size_t g = 0; g < rows && g < all.size(); ++g) {
            // The order column comes before the owned count, the row's last.
            const size_t columns = all[g]->mColumns.size();
            Vx::iHudMenuColumn* column = columns >= 2 ? columnOf(all[g].get(), columns - 2) : nullptr;
            const uint16_t count = order.mBuyCounts[g];
            setColumnText(column, Vx::formatString("%d/%d", static_cast<int>(count),
                                                   static_cast<int>(goods[g].mCount)));
            // Lines ordered beyond their reservation stand out in another colour.
            setColor(fontOf(column), count > goods[g].mReserved ? 0xFF008B00u : kBlack);
        }
    }
    if (action == 0 || action == 1) {
        const iDatabase* entry = selected < rows ? goods[selected].mpDatabase : nullptr;
        setText(findWidget<Vx::tHudFont>(group, "Comment"), tradeComment(entry));
    }
    setText(findWidget<Vx::tHudFont>(group, "Price"), std::to_string(order.mMoney));

    if (auto* pay = findWidget<Vx::tHudMenu>(group, "PayList")) {
        if (action == 0) buildPayList(*pay, *db);
        if (action == 3) {
            const Vx::cHudMenuRowData* row = cursorRow(*pay);
            const iDatabase* rice = rowObject<const iDatabase>(row);
            // The stored index is tested before it is used on the pay counts, and a row without a
            // rice entry is ignored.
            if (row && rice && row->mUserValue >= 0 && row->mUserValue < cTrade::kRiceCount) {
                uint16_t& offered = order.mPayCounts[row->mUserValue];
                const int32_t step = menuStep(*pay);
                // The total is compared before the rice is added, so the last one may overshoot:
                // at 90 of 100 one more is accepted, at 100 or above it is refused. No more can be
                // offered than is owned.
                if (step > 0 && offered < db->getItemCount(rice) && trade.getPayTotal(order) < order.mMoney) {
                    ++offered;
                    result = 1;
                } else if (step < 0 && offered > 0) {
                    --offered;
                    result = 1;
                }
            }
        }
        // Runs on each call, because buildPayList leaves the offer column empty and a step changes
        // only the order.
        for (const auto& row : pay->getRows()) {
            const iDatabase* rice = rowObject<const iDatabase>(row.get());
            if (!rice || row->mUserValue < 0 || row->mUserValue >= cTrade::kRiceCount) continue;
            setColumnText(columnOf(row.get(), 1),
                          Vx::formatString("%d/%u", static_cast<int>(order.mPayCounts[row->mUserValue]),
                                           db->getItemCount(rice)));
        }
    }
    if (auto* total = findWidget<Vx::tHudFont>(group, "PayTotal")) {
        const uint32_t paid = trade.getPayTotal(order);
        total->setText(std::to_string(paid));
        // An order worth nothing never shows as covered, even though 0 offered would be enough for
        // 0.
        setColor(total, order.mMoney != 0 && paid >= order.mMoney ? 0xFF286000u : 0xFF780000u);
    }
    return result;
}

int screenCollectReport(Vx::cHudGroup& group, const Args& args) {
    const cSpecDb* db = specDb();
    const uint8_t report = static_cast<uint8_t>(args[0]);
    // Gives the reference below something to bind to when there is no database or the report
    // number is unknown; the real lists are not copied.
    static const std::vector<cItemData> kNone;
    const std::vector<cItemData>& lines = !db           ? kNone
                                          : report == 0 ? db->mCollectingItems
                                          : report == 1 ? db->mTimepassMiningResults
                                                        : kNone;
    if (auto* list = findWidget<Vx::tHudMenu>(group, "ItemList")) {
        const uint8_t slots = slotCount(*list);
        list->clearRows();
        const std::vector<REPORT_LINE_T> merged = db ? mergeReport(lines, *db) : std::vector<REPORT_LINE_T>();
        for (const REPORT_LINE_T& line : merged) {
            sHud::MENU_ROW_T item;
            item.mText = line.mpEntry->getName();
            item.mIcon = static_cast<int32_t>(line.mpEntry->getIconTexture());
            item.mUserValue = userValue(line.mpEntry);
            Vx::cHudMenuRowData* row = sHud::addMenuRow(*list, item);
            // The merged count is unsigned and the column signed, so larger counts stop at the
            // largest signed number.
            addCountColumn(*row, static_cast<int32_t>(std::min<uint32_t>(line.mCount, INT32_MAX)));
        }
        finishMenu(*list, slots);
        if (merged.empty()) list->removeSelect();
    }
    if (auto* members = findWidget<Vx::tHudMenu>(group, "Member")) {
        const uint8_t slots = slotCount(*members);
        members->clearRows();
        if (report == 0 && db) {
            for (uint8_t i = 0; i < 5; ++i) {
                // Bit i stands for name i: a mask of 5 lists the names 0 and 2. The mining report
                // has no such mask and always lists the same one member.
                if (db->mCollectingMember & (1u << i)) addMemberRow(*members, cSpecNpc::kPeopleNames[i]);
            }
        } else if (report == 1) {
            addMemberRow(*members, "Yorune");
        }
        finishMenu(*members, slots);
    }
    return 0;
}

// =====================================================================================
// Kitchen, granary and dinner screens

int screenCookingTop(Vx::cHudGroup& group, const Args& args) {
    // args[0] is the dinner slot and args[1] the selector's id, so the details follow the selector
    // while it is open. With no dish the name and comment are blanked and the icon hidden, as the
    // group may still show the dish before.
    const cFoodMenu* menu = kitchenMenu(args[0], args[1]);
    const cCookingDatabase* dish = dishOf(menu);
    const cSpecFood* food = specFood();
    showDishIcon(findWidget<Vx::tHudTexture>(group, "Detail_CookingIcon"), menu);
    setText(findWidget<Vx::tHudFont>(group, "Detail_CookingName"), dish ? dish->getDisplayName(*menu) : "");
    setHidden(findWidget<Vx::tHudBase>(group, "Detail_CookingSeason"), !dish || !isInSeason(*dish));
    if (auto* eat = findWidget<Vx::tHudTexture>(group, "Detail_CookingEat")) {
        // The check box tells whether this dish has been eaten before, looked up by its code.
        const bool eaten = dish && food && food->mEatCookings.count(dish->mCode) != 0;
        const sHud* hud = sHud::get();
        setTexture(*eat, static_cast<uint32_t>(hud ? hud->getCheckBoxTexture(eaten) : 0));
    }
    setText(findWidget<Vx::tHudFont>(group, "Detail_CookingComment"),
            dish ? dish->getDisplayComment(*menu) : "");
    const cFoodBuff effect = menu ? menu->getFoodBuff() : cFoodBuff();
    fillBuffIcons(group, effect);
    if (auto* enchants = findWidget<Vx::tHudMenu>(group, "Detail_Enchant"))
        fillDetailEnchants(*enchants, effect);
    return 0;
}

int screenCookingList(Vx::cHudGroup& group, const Args& args) {
    setupCookingItemHud(group, static_cast<uint8_t>(args[0]), nullptr, true);
    return 0;
}

int screenCookingBuff(Vx::cHudGroup& group, const Args& args) {
    cFoodBuff sum;
    for (const cFoodMenu* menu : plannedMenus(args[0], args[1])) {
        // All planned dishes are merged into one buff before the gains are worked out, so the
        // shown numbers are for the whole dinner with the edited slot in it. Places without a dish
        // are skipped.
        if (dishOf(menu)) sum.merge(menu->getFoodBuff());
    }
    const auto gains = calcFoodEffectGain(sum);
    for (uint8_t p = 0; p < kParameterCount; ++p) {
        auto* value = findWidget<Vx::tHudFont>(group, Vx::formatString("Buff_%sValue", kParameterNames[p]));
        if (!value) continue;
        swingColor(value, 0xFF40FF40u, 0xFF00C000u, 40.0f);
        value->setText(gains[p] == 0 ? std::string() : signedNumber(gains[p]));
    }
    if (auto* scroll = findWidget<Vx::tHudVScroll>(group, "Enchant")) {
        std::string text;
        for (const ENCHANT_VALUE_T& record : sortedEnchants(sum.mEnchants)) {
            const cEnchantDatabase* entry = findEnchant(record.mCode);
            if (!entry) continue;
            // args[2] chooses the form of the list: 0 gives name and level, 1 the full comment at
            // that level. Other values leave the text empty, which clears the list.
            if (args[2] == 0) {
                text += enchantLine("~LeaderW~", record);
            } else if (args[2] == 1) {
                // Counts from 0, unlike the displayed level: a mask of 0x04 gives 2 here and level
                // 3 in enchantLine. The empty mask is caught first, since 0 - 1 would not be a
                // valid level.
                const uint8_t level =
                    record.mPower == 0 ? 0 : static_cast<uint8_t>(std::bit_width(record.mPower) - 1);
                text += "~LeaderW~" + entry->makeComment(&entry->mDefinition, 0, level, false) + "\n";
            }
        }
        if (text.empty()) {
            scroll->clearRows();
        } else {
            scroll->setText(text, true);
        }
    }
    return 0;
}

// Adds up what the whole dinner plan uses of each food. If one dish takes two units of a food and
// another takes one, the food has a single entry with 3, shown against the number owned.
int screenCookingUseFood(Vx::cHudGroup& group, const Args& args) {
    struct USE_T {
        const iDatabase* mpEntry;
        uint32_t mUnits;
        bool mbEdited;
    };
    std::vector<USE_T> uses;
    const auto menus = plannedMenus(args[0], args[1]);
    for (size_t slot = 0; slot < menus.size(); ++slot) {
        if (!menus[slot]) continue;
        for (const cFoodStuffUse& use : menus[slot]->mUses) {
            if (!use.mpDatabase) continue;
            auto found = std::find_if(uses.begin(), uses.end(),
                                      [&use](const USE_T& u) { return u.mpEntry == use.mpDatabase; });
            if (found == uses.end()) {
                uses.push_back({use.mpDatabase, 0, false});
                // Found again from the end, because push_back may have moved the vector and made
                // the old iterator useless.
                found = uses.end() - 1;
            }
            found->mUnits += use.mCount;
            // One use in the edited slot is enough to make the food's total swing in colour, even
            // when other dishes use it too.
            if (static_cast<int32_t>(slot) == args[0]) found->mbEdited = true;
        }
    }
    auto* menu = findWidget<Vx::tHudMenu>(group, "Menu");
    if (!menu) return 0;
    const cSpecDb* db = specDb();
    menu->clearRows();
    const size_t rows = (uses.size() + 1) / 2;
    for (size_t r = 0; r < rows; ++r) {
        Vx::cHudMenuRowData* row = menu->addRow();
        for (size_t half = 0; half < 2; ++half) {
            const size_t i = r * 2 + half;
            const USE_T* use = i < uses.size() ? &uses[i] : nullptr;
            addIconColumn(*row, use ? use->mpEntry->getIconTexture() : 0);
            auto* name = addTextColumn(*row, use ? use->mpEntry->getName() : std::string());
            // An unused second half still gets its three columns, with the count hidden, so each
            // row matches the six layouts set below.
            auto* count = addTextColumn(
                *row, use ? Vx::formatString("%u/%u", use->mUnits, db ? db->getItemCount(use->mpEntry) : 0u)
                          : std::string());
            if (Vx::tHudFont* font = count->getFont()) font->mFontKind = kCountFontKind;
            setHidden(count->getHud(), use == nullptr);
            for (Vx::tHudFont* font : {name->getFont(), count->getFont()}) {
                if (use && use->mbEdited) {
                    swingColor(font, 0xFFC03C00u, 0xFF401800u, 30.0f);
                    swingOutline(font, 0xFFFFC090u, 0xFFFFF0E0u, 30.0f);
                } else {
                    setFontColors(font, kBlack, kWhite);
                }
            }
        }
    }
    for (size_t c = 0; c < 6; ++c) {
        switch (c % 3) {
            case 0:
                anchorColumn(*menu, c, 0).mRightMargin = -4;
                break;
            case 1:
                anchorColumn(*menu, c, 0, true);
                break;
            default:
                anchorColumn(*menu, c, 2).mRightMargin = 8;
                break;
        }
    }
    finishMenu(*menu, 5);
    return 0;
}

int screenGranary(Vx::cHudGroup& group, const Args& args) {
    auto* menu = findWidget<Vx::tHudMenu>(group, "Menu");
    // Only action 0 rebuilds the list; other actions just renew the comment for the place the
    // cursor is on.
    if (menu && static_cast<uint8_t>(args[0]) == 0) buildGranary(*menu);
    if (auto* comment = findWidget<Vx::tHudFont>(group, "Comment")) {
        const Vx::cHudMenuRowData* row = menu ? cursorRow(*menu) : nullptr;
        // The column cursor picks the half and with it the user value slot. An empty place holds
        // null there and clears the comment.
        const size_t half = menu && menu->mColumnCursor == 1 ? 1 : 0;
        const auto* stack = rowObject<const cReserveFood>(row, half);
        const iDatabase* entry = stack ? stack->getDatabase() : nullptr;
        comment->setText(entry ? entry->getComment() : std::string());
    }
    return 0;
}

int screenProcessing(Vx::cHudGroup& group, const Args& args) {
    bool made = false;
    PROCESSING_T& state = ownedRecord<PROCESSING_T>(group, &made);
    // A group without records has nothing to show or count, so its first call is treated as a
    // build whatever action was asked for.
    const uint8_t action = made ? 0 : static_cast<uint8_t>(args[0]);
    auto* list = findWidget<Vx::tHudMenu>(group, "ItemList");
    // The rows point at the records: they are rebuilt with them, so none outlives its record.
    if (action == 0 || action == 2) {
        collectProcessings(state);
        // Action 0 may ask for a product in args[2] and gets the cursor on it; action 2 rebuilds
        // from the new stock without asking for one.
        if (list) buildProcessingList(*list, state, action == 0 ? args[2] : 0);
    }
    Vx::cHudMenuRowData* row = list ? processingRow(*list) : nullptr;
    const cFoodMenu* record = rowObject<const cFoodMenu>(row);
    if (action == 3 && record) {
        const cSpecDb* db = specDb();
        const uint32_t owned = db ? db->getItemCount(record->mpDatabase) : 0;
        // The owned count is the last column buildProcessingList adds, so it is found with or
        // without an icon in the row.
        Vx::iHudMenuColumn* column = row->mColumns.empty() ? nullptr : row->mColumns.back().get();
        Vx::tHudFont* font = fontOf(column);
        if (args[1] == 0) {
            setColumnText(column, std::to_string(owned));
            setColor(font, kBlack);
        } else {
            // The count is shown as it will be afterwards: nine owned and a quantity of three read
            // "12 (+3)". A quantity of 0 puts the plain number and colour back.
            setColumnText(column,
                          Vx::formatString("%u (+%d)", owned + static_cast<uint32_t>(args[1]), args[1]));
            swingColor(font, 0xFF008B00u, 0xFF004000u, 30.0f);
        }
    }
    // Filled again on each call with args[1] as the quantity, so the needed amounts follow it. A
    // null record empties the list.
    if (auto* stuff = findWidget<Vx::tHudMenu>(group, "StuffList")) fillStuffList(*stuff, record, args[1]);
    return 0;
}

int screenDinnerTitle(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    auto* menu = findWidget<Vx::tHudMenu>(group, "Menu");
    cSpecFood* food = specFood();
    if (!menu) return 0;
    menu->clearRows();
    if (food) {
        for (cFoodMenu& slot : food->mMenus) {
            const cCookingDatabase* dish = dishOf(&slot);
            // Slots without a dish get no row, so a row's index is not its slot number; the row's
            // user value holds the menu's address instead.
            if (!dish) continue;
            sHud::MENU_ROW_T line;
            line.mText = dish->getDisplayName(slot);
            line.mIcon = static_cast<int32_t>(dish->getIconTexture(slot.mpMainFood));
            line.mUserValue = userValue(&slot);
            sHud::addMenuRow(*menu, line);
        }
    }
    anchorColumn(*menu, 1, 0, true);
    finishMenu(*menu, 0);
    return 0;
}

int screenDinnerBuff(Vx::cHudGroup& group, const Args& args) {
    (void)args;
    // Same order as kParameterNames, since both are read with the index of the gain. Each code is
    // used twice, for the icon's path and for the name in the text table.
    static constexpr const char* kStatusCodes[kParameterCount] = {
        "Status_Hp",    "Status_Wp",   "Status_Strength", "Status_Vital",
        "Status_Magic", "Status_Luck", "Status_Hungry"};
    const cSpecFood* food = specFood();
    const cFoodBuff none;
    // Reads the stored buff of the food state, not the planned menus as screenCookingBuff does.
    // Without a food state an empty buff is used, and the reference stays valid because it is a
    // local of this call.
    const cFoodBuff& effect = food ? food->mBuff : none;
    const auto gains = calcFoodEffectGain(effect);
    if (auto* menu = findWidget<Vx::tHudMenu>(group, "Menu")) {
        menu->clearRows();
        for (uint8_t p = 0; p < kParameterCount; ++p) {
            const int32_t gain = gains[p];
            Vx::cHudMenuRowData* row = menu->addRow();
            addIconColumn(*row,
                          Vx::sTexture::nameToId(Vx::formatString("Hud/Icon/%s.zktex", kStatusCodes[p])));
            auto* name = addTextColumn(*row, tableText(kGameText, kStatusCodes[p]));
            auto* value =
                addTextColumn(*row, Vx::formatString("%s%d\n", gain > 0 ? "+" : "", static_cast<int>(gain)));
            if (Vx::tHudFont* font = value->getFont()) font->mFontKind = kCountFontKind;
            // A parameter without a gain keeps its row in grey with the value hidden, so the list
            // has the same rows at every dinner.
            setHidden(value->getHud(), gain == 0);
            for (Vx::tHudFont* font : {name->getFont(), value->getFont()}) {
                if (gain > 0) {
                    swingColor(font, 0xFFC8FFC8u, 0xFF00FF00u, 30.0f);
                } else if (gain < 0) {
                    swingColor(font, 0xFFFFC8C8u, 0xFFFF0000u, 30.0f);
                } else {
                    setColor(font, 0xFFC0C0C0u);
                }
            }
        }
        anchorColumn(*menu, 1, 0, true);
        anchorColumn(*menu, 2, 0);
        finishMenu(*menu, 0);
    }
    if (auto* flags = findWidget<Vx::tHudFont>(group, "BuffFlag")) {
        std::string text;
        // The enchants are listed in the buff's own order. Unknown codes add nothing, so they
        // leave no blank line.
        for (const ENCHANT_VALUE_T& record : effect.mEnchants) text += enchantLine("~Leader~", record);
        flags->setText(text);
    }
    return 0;
}

}  // namespace HudScreen
