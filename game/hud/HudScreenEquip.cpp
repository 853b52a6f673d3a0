// The pause menu's equipment, enchantment, skill and item pages, and the row fillers their
// plane selectors share.
#include "hud/HudScreenEquip.h"

#include <algorithm>
#include <string>
#include <vector>

#include "file/cResourceCsv.h"
#include "graphics/sTexture.h"
#include "hud/HudScreenAction.h"
#include "hud/HudScreenCommands.h"
#include "hud/cHudPlaneSelectors.h"
#include "hud/iHudPlaneSelector.h"
#include "hud/sHud.h"
#include "items/cDbItem.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "items/iEquip.h"
#include "items/iEquipDatabase.h"
#include "items/cItemMainFood.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/StringUtil.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudGauge.h"
#include "widget/tHudMenu.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"

namespace HudScreen {

namespace {

constexpr const char* kPauseTexts = "Text/PauseMenu.csvtxt";
constexpr const char* kGameTexts = "Text/Game.csvtxt";
// Indexed by a weapon's attack attribute, 0 to 4, to build a key of the game text table: attribute
// 2 gives "AttackAttribute_Stab". The order must match the attribute numbers.
constexpr const char* kAttributeNames[5] = {"Slash", "Strike", "Stab", "Magic", "None"};
constexpr uint32_t kUseEquipped = 0xffffc500u;
constexpr uint32_t kUseElsewhere = 0xff505050u;
constexpr uint32_t kActiveName = 0xff8a4600u;
constexpr uint32_t kInactive = 0xff404040u;
constexpr uint32_t kNoImage = 0xff675f53u;
constexpr float kSwingFrames = 40.0f;

// Character 0 of the game state, or null while there is no state; the callers below test for it.
cSpecCharacter* heroine() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getCharacter(0) : nullptr;
}

cSpecDb* inventory() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

// A slot number past the equipment list reads like an empty slot, so a raw byte from a script
// argument can be passed in unchecked.
const cDbItem* equipped(uint8_t slot) {
    const cSpecCharacter* character = heroine();
    return character && slot < character->mEquipment.size() ? character->mEquipment[slot] : nullptr;
}

// Compares pointers, so a second item with the same database entry does not count as worn.
bool isEquippedAnywhere(const cDbItem* item) {
    const cSpecCharacter* character = heroine();
    if (!character || !item) return false;
    return std::find(character->mEquipment.begin(), character->mEquipment.end(), item) !=
           character->mEquipment.end();
}

// The handle that stands for no item is turned away before the search, so an unattached shikon or
// an empty slot gives null.
const cDbItem* itemByHandle(uint32_t handle) {
    const cSpecDb* db = inventory();
    return db && handle != cDbItem::kNoHandle ? db->findItemByHandle(handle) : nullptr;
}

// The enchantment entry a slot's code names (none for an empty or missing slot).
const cEnchantDatabase* enchantOf(const iItemDataEnchantDynamic* slot) {
    // The two codes differ: kNone marks a slot that does not exist and is hidden, kEmpty one that
    // exists but holds nothing. Neither names an entry to look up.
    if (!slot || slot->mKind == iItemDataEnchant::kNone || slot->mKind == iItemDataEnchant::kEmpty) return nullptr;
    const cSpecDb* db = inventory();
    return db ? dynamic_cast<const cEnchantDatabase*>(db->getDatabase(5, slot->mKind, true)) : nullptr;
}

// Tests the slot's code alone; enchantOf can still give null for such a slot when the database has
// no matching entry.
bool hasCode(const iItemDataEnchantDynamic* slot) {
    return slot && slot->mKind != iItemDataEnchant::kNone && slot->mKind != iItemDataEnchant::kEmpty;
}

// Slot k of an equipment item, the data of the shikon it holds when it holds one.
const iItemDataEnchantDynamic* equipSlot(const cDbItem* item, size_t k) {
    // asEquip needs a non-const item; the cast serves only this read, and the result leaves here
    // as const again.
    iEquip* equip = item ? const_cast<cDbItem*>(item)->asEquip() : nullptr;
    if (!equip || k >= equip->mSlots.size()) return nullptr;
    return &equip->mSlots[k].getSource();
}

// The data a shikon carries.
const iItemDataEnchantDynamic* shikonData(const cDbItem* item) {
    // The returned data is a member of the shikon itself, so the pointer is good only as long as
    // the item exists.
    const auto* shikon = dynamic_cast<const cItemEnchant*>(item);
    return shikon ? &shikon->mSend : nullptr;
}

const iEquipDatabase* equipEntry(const cDbItem* item) {
    return item ? dynamic_cast<const iEquipDatabase*>(item->getDatabase()) : nullptr;
}

// Looks the name up first and tests the type afterwards: a widget of another type under that name
// gives null, just like a missing one.
template <class T = Vx::tHudBase>
T* find(const Vx::cHudGroup& group, const std::string& name) {
    return dynamic_cast<T*>(group.findHudByName(name));
}

// A layout without the widget is passed over, so the same filler can serve groups that have
// different sets of names.
void setText(Vx::cHudGroup& group, const std::string& name, const std::string& text) {
    if (auto* font = find<Vx::tHudFont>(group, name)) font->setText(text);
}

void show(Vx::tHudBase* widget, bool shown) {
    if (widget) setHidden(*widget, !shown);
}

// Sets the base layer only. Id 0 is used by the callers to clear the picture; a widget that is not
// a picture is left alone.
void setTexture(Vx::tHudBase* widget, uint32_t id) {
    auto* picture = dynamic_cast<Vx::tHudTexture*>(widget);
    if (!picture) return;
    const Vx::sTexture* textures = Vx::sTexture::get();
    picture->mLayers[Vx::tHudTexture::LAYER_BASE].setTexture(textures ? textures->getTextureView(id) : nullptr, id);
}

// A texture by its path; cleared when the path is not registered.
void setTexturePath(Vx::tHudBase* widget, const std::string& path) {
    // The id is computed from the path alone, so it says nothing about the texture being there;
    // findTexture decides that, and 0 clears the picture otherwise.
    const uint32_t id = Vx::sTexture::nameToId(path.c_str());
    const Vx::sTexture* textures = Vx::sTexture::get();
    setTexture(widget, textures && textures->findTexture(id) ? id : 0);
}

void setScaleNow(Vx::tHudBase* widget, float scale) {
    if (!widget) return;
    for (auto& axis : widget->mScale) axis.setValue(scale);
}

// The colour starts on `from` and keeps swinging to `to` and back.
void flashColor(Vx::tHudBase& widget, uint32_t from, uint32_t to) {
    // The corners all get the same swing, so the widget still has one colour and the four-colour
    // state is taken off below. setColorNow ends the swing when the widget later needs a fixed
    // colour.
    for (auto& corner : widget.mColor)
        corner.play(Vx::iEasing::Loop, kSwingFrames, Vx::iEasing::Linear, 0.0f, Vx::Color(from), Vx::Color(to), true);
    widget.mState &= ~Vx::tHudBase::STATE_FOUR_COLORS;
}

std::string nameOf(const cDbItem* item) {
    const iDatabase* entry = item ? item->getDatabase() : nullptr;
    return entry ? entry->getName() : std::string();
}

// One star per level of the slot, the levels above the reached one open.
std::string enchantStars(int32_t level, int32_t levelCount) {
    std::string stars;
    // Levels count from 0, so star j is filled when the level is at least j: level 1 of 3 gives
    // two filled stars and an open one. A level count of 0 still gives one star.
    for (int32_t j = 0; j < std::max(levelCount, 1); ++j) stars += level < j ? "~EnchantStarB~" : "~EnchantStar~";
    return stars;
}

// The selector of the id when it is of the kind.
iHudPlaneSelector* selectorOfKind(int32_t id, uint8_t kind) {
    const ::sHud* hud = ::sHud::get();
    iHudPlaneSelector* selector = hud ? hud->findPlaneSelector(id) : nullptr;
    // Callers cast the selector's current entry to the item type of the kind they asked for
    // without a further test, so a selector of another kind must come back as null here.
    return selector && selector->getKind() == kind ? selector : nullptr;
}

// The four enchant slot boxes of the information page.
void fillEnchantBoxes(Vx::cHudGroup& group, const cDbItem* item, int32_t selectorId) {
    // While an enchantment is being chosen, the selector's parameter names the box it is for. That
    // box previews the candidate under the cursor and the others go on showing the item's own
    // slots. Without such a selector, all four boxes show the item.
    const iHudPlaneSelector* chooser = selectorOfKind(selectorId, iHudPlaneSelector::KIND_ENCHANT);
    static const char* const kSuffixes[] = {"Window", "TitleBg", "Icon", "Unlockable", "UnlockLevel", "Name", "Comment"};
    for (uint8_t o = 0; o < 4; ++o) {
        const std::string prefix = Vx::formatString("Enchant%d_", o);
        const iItemDataEnchantDynamic* slot = nullptr;
        const cItemDataEnchantDb* record = nullptr;
        if (chooser && chooser->getParam() == o) {
            const auto* candidate = static_cast<const cDbItem*>(chooser->getCurrentEntry());
            slot = shikonData(candidate);
            const auto* entry = candidate ? dynamic_cast<const cEnchantDatabase*>(candidate->getDatabase()) : nullptr;
            // A candidate's definition comes from its database entry, while a slot of the item
            // names its own definition below.
            record = entry ? &entry->mDefinition : nullptr;
        } else if (item) {
            slot = equipSlot(item, o);
            record = slot ? slot->getDefinition() : nullptr;
        }
        const cEnchantDatabase* enchant = enchantOf(slot);
        const bool exists = slot && slot->mKind != iItemDataEnchant::kNone;
        const bool active = slot && slot->mLevel != iItemDataEnchantDynamic::kLocked;
        // Without an item nothing is shown. With one, only a slot of kind kNone hides its box; a
        // null slot, as when the selector rests on an entry without a shikon, keeps the box with
        // blank texts.
        const bool shown = item && (!slot || exists);
        // Shows or hides the whole box first. The icon and the "Unlockable" mark have conditions
        // of their own and are set again further down, so this loop has to run before them.
        for (const char* suffix : kSuffixes) show(group.findHudByName(prefix + suffix), shown);
        if (!shown) continue;

        setTexturePath(group.findHudByName(prefix + "TitleBg"), hasCode(slot) && active
                                                                     ? "Hud/Action/PauseMenu/Equip_UnlockTitle.zktex"
                                                                     : "Hud/Action/PauseMenu/Equip_LockTitle.zktex");
        // Hides the icon again for a null slot, although the box around it stays.
        setEnchantSlotIcon(group.findHudByName(prefix + "Icon"), slot);
        show(group.findHudByName(prefix + "Unlockable"),
             hasCode(slot) && cEnchantDatabase::isUnlockable(record, *slot));
        if (auto* name = find<Vx::tHudFont>(group, prefix + "Name")) {
            // An enchantment that is present but locked keeps its name secret. The suffix is
            // cleared too, so nothing is left standing behind the question marks.
            if (hasCode(slot) && !active) {
                name->setSuffix(std::string());
                name->setText("????");
            } else {
                const uint8_t language = iDatabase::currentLanguage();
                // The definition's name in the current language comes first; the language is
                // checked against the name table's size before it is used as an index. An empty
                // name falls back to the database entry's own.
                std::string title = record && language < iDatabase::kLanguageCount ? record->mNames[language] : "";
                if (title.empty() && enchant) title = enchant->getName();
                name->setText(title);
            }
            setColorNow(*name, Vx::Color(active ? kActiveName : kInactive));
        }
        if (auto* stars = find<Vx::tHudFont>(group, prefix + "UnlockLevel")) {
            // A locked slot shows no stars at all, rather than a row of open ones.
            stars->setText(hasCode(slot) && active ? enchantStars(slot->mLevel, slot->getLevelCount()) : std::string());
        }
        if (auto* comment = find<Vx::tHudFont>(group, prefix + "Comment")) {
            // enchantOf gives null for a null slot, so a non-null entry means the slot can be read
            // here. A locked enchantment still gets its comment, in the inactive grey.
            if (enchant) {
                comment->setText(enchant->makeComment(record, slot->mLevel, slot->getValueIndex(), false));
                setColorNow(*comment, Vx::Color(active ? 0xff000000u : kInactive));
            } else {
                comment->setText(std::string());
            }
        }
    }
}

}  // namespace

// The icon's states lie side by side in one texture and are picked by the horizontal offset. A
// missing slot hides the icon. The empty code is tested before the level, so the level of an empty
// slot has no effect.
void setEnchantSlotIcon(Vx::tHudBase* icon, const iItemDataEnchantDynamic* slot) {
    if (!icon) return;
    if (!slot || slot->mKind == iItemDataEnchant::kNone) {
        setHidden(*icon, true);
        return;
    }
    setHidden(*icon, false);
    if (slot->mKind == iItemDataEnchant::kEmpty) {
        setTextureU(*icon, kEnchantIconEmptyU);
    } else if (slot->mLevel == iItemDataEnchantDynamic::kLocked) {
        setTextureU(*icon, kEnchantIconLockedU);
    } else {
        setTextureU(*icon, kEnchantIconOpenU);
    }
}

// Serves both the page's slot plates and the rows of the equipment selector. They differ when
// there is no item: a plate stays blank, while a selector row is the entry that takes the
// equipment off. A plate also leaves its "Use" mark untouched.
void fillEquipRow(Vx::cHudGroup& group, uint8_t slot, const cDbItem* item, bool fromSlotScreen) {
    if (auto* name = find<Vx::tHudFont>(group, "Name")) {
        if (item) {
            name->setText(nameOf(item));
        } else if (fromSlotScreen) {
            name->setText(std::string());
        } else {
            name->setTextFromCsv(kPauseTexts, "Equip_Remove");
        }
    }
    if (Vx::tHudBase* icon = group.findHudByName("Icon")) {
        setHidden(*icon, item == nullptr);
        if (item) setTexture(icon, item->getDatabase() ? item->getDatabase()->getIconTexture() : 0);
    }
    const iEquipDatabase* entry = equipEntry(item);
    // Slots 0 and 1 are the weapons. They show the attack of the database entry, 0 when empty; the
    // other slots have no value and hide its background.
    if (slot < 2) {
        const auto* weapon = item ? dynamic_cast<const cWeaponDatabase*>(item->getDatabase()) : nullptr;
        setText(group, "Value", Vx::formatString("%d", weapon ? weapon->mAttack : 0));
        show(group.findHudByName("ValueBg"), true);
    } else {
        setText(group, "Value", std::string());
        show(group.findHudByName("ValueBg"), false);
    }
    // Fixed slots come first in the row and free slots after them, each group in a frame of its
    // own; without an entry both counts are 0 and the frames are hidden.
    const int32_t base = entry ? entry->mFixedSlotCount : 0;
    const int32_t extra = entry ? entry->mFreeSlotCount : 0;
    if (Vx::tHudBase* frame = group.findHudByName("EnchantBase")) {
        setHidden(*frame, base + extra <= 0);
        // Each icon takes 24 units, so three fixed slots give 3 * 24 + 26 = 98. With free slots
        // only, the frame stays as a strip 4 wide.
        if (base + extra > 0) frame->mWidth = static_cast<float>(base > 0 ? base * 24 + 26 : 4);
    }
    if (Vx::tHudBase* frame = group.findHudByName("EnchantEx")) {
        setHidden(*frame, extra <= 0);
        // One free slot gives 24 + 32 = 56 beside fixed slots, and 24 + 44 = 68 when it stands
        // alone.
        if (extra > 0) frame->mWidth = static_cast<float>(base > 0 ? extra * 24 + 32 : extra * 24 + 44);
    }
    // Icons are placed from the left in steps of 24, with 9 more after the last fixed slot to
    // cross into the other frame. With two fixed slots the positions are 68, 92, 125 and 149. An
    // icon the layout lacks takes no room.
    float x = 68.0f;
    for (int32_t i = 0; i < 4; ++i) {
        Vx::tHudBase* icon = group.findHudByName(Vx::formatString("Enchant%c_Icon", '0' + i));
        if (!icon) continue;
        // Past the item's last slot, or without an item, this gets null and hides the icon.
        setEnchantSlotIcon(icon, equipSlot(item, static_cast<size_t>(i)));
        icon->mPos[0].setValue(x);
        x += 24.0f;
        if (i + 1 == base) x += 9.0f;
    }
    // The item is tested first because the removal row and an empty slot are both null and would
    // otherwise compare as equal.
    if (!fromSlotScreen) show(group.findHudByName("Use"), item && item == equipped(slot));
}

// With fromSlotScreen the key names the place and the item is ignored: the low byte is the
// equipment slot, the next byte the enchantment slot, so 0x0201 is slot 2 of equipment 1. Without
// it the key is ignored and the row shows the given shikon, or the removal entry when it is null.
void fillEnchantRow(Vx::cHudGroup& group, uint32_t key, const cDbItem* item, bool fromSlotScreen) {
    const iItemDataEnchantDynamic* slot = nullptr;
    const iDatabase* entry = nullptr;
    const cDbItem* shown = nullptr;
    if (fromSlotScreen) {
        const iEquip* equip = equipped(static_cast<uint8_t>(key & 0xff))
                                  ? const_cast<cDbItem*>(equipped(static_cast<uint8_t>(key & 0xff)))->asEquip()
                                  : nullptr;
        const size_t k = (key >> 8) & 0xff;
        if (equip && k < equip->mSlots.size()) {
            // Reads the slot's own record here, not the source data equipSlot returns, because the
            // record holds the handle of the shikon set into it.
            const cItemDataEnchantReceive& receive = equip->mSlots[k];
            slot = &receive;
            entry = enchantOf(slot);
            shown = itemByHandle(receive.mhSendItem);
        }
    } else if (item) {
        slot = shikonData(item);
        entry = item->getDatabase();
        shown = item;
    }
    // The cursor gets the shikon the row stands for, or null, which replaces what the row pointed
    // to before.
    group.setGuideCursor(const_cast<cDbItem*>(shown));
    if (Vx::tHudBase* icon = group.findHudByName("Icon")) {
        if (slot) {
            setEnchantSlotIcon(icon, slot);
        } else {
            // Without slot data, as on the removal row, the icon is shown in its open state;
            // setEnchantSlotIcon would hide it for null.
            setHidden(*icon, false);
            setTextureU(*icon, kEnchantIconOpenU);
        }
    }
    if (Vx::tHudBase* use = group.findHudByName("Use")) {
        const auto* send = dynamic_cast<const cItemDataEnchantSend*>(slot);
        // The mark needs data that is on the sending side and a handle that still leads to an
        // owned item; otherwise it is hidden.
        const cDbItem* target = send && send->isSend() == 1 ? itemByHandle(send->mhEquipItem) : nullptr;
        setHidden(*use, target == nullptr);
        if (target) {
            // Tells two uses apart: the mark swings between white and orange when the item holding
            // the shikon is worn, and is plain grey when that item is merely owned. Setting the
            // grey also stops a swing left from an earlier fill.
            if (isEquippedAnywhere(target)) {
                flashColor(*use, 0xffffffffu, kUseEquipped);
            } else {
                setColorNow(*use, Vx::Color(kUseElsewhere));
            }
        }
    }
    if (auto* name = find<Vx::tHudFont>(group, "Name")) {
        if (entry) {
            name->setText(entry->getName());
        } else if (fromSlotScreen) {
            name->setText(std::string());
        } else {
            name->setTextFromCsv(kPauseTexts, "Equip_Remove");
        }
    }
}

// Slots 0 to 3 are the standard skills and those from 4 up the Rizavodi ones; the slot alone
// decides the background and the command, so an empty slot still shows how its skill would be
// triggered.
void fillSkillRow(Vx::cHudGroup& group, uint8_t slot, const cSkillAttack* skill) {
    group.setGuideCursor(const_cast<cSkillAttack*>(skill));
    const auto* entry = skill ? dynamic_cast<const cSkillAttackDatabase*>(skill->getDatabase()) : nullptr;
    setTexturePath(group.findHudByName("Bg"), slot < 4 ? "Hud/Action/PauseMenu/Skill_Plane_Standard.zktex"
                                                       : "Hud/Action/PauseMenu/Skill_Plane_Rizavodi.zktex");
    setText(group, "Name", entry ? entry->getName() : std::string());
    auto* command = find<Vx::tHudFont>(group, "Command");
    if (!command) return;
    static const char* const kStandard[4] = {"~SkillButton~",
                                             "~CommandLeft~~SkillButton~ (~CommandRight~~SkillButton~)",
                                             "~CommandUp~~SkillButton~", "~CommandDown~~SkillButton~"};
    std::string text;
    if (slot < 4) {
        text = kStandard[slot];
    } else {
        // The Rizavodi command is a common word followed by a direction: 4 is forward and 5 back,
        // as words from the text table, 6 is up and the rest down, as button tags.
        text = csvText(kPauseTexts, "Skill_Command_Rizavodi") + " ";
        switch (slot) {
            case 4:
                text += csvText(kPauseTexts, "Skill_Command_Forward");
                break;
            case 5:
                text += csvText(kPauseTexts, "Skill_Command_Back");
                break;
            case 6:
                text += "~CommandUp~";
                break;
            default:
                text += "~CommandDown~";
                break;
        }
    }
    // Skills with this attribute get a note after the command, put together from two texts of the
    // table.
    if (entry && entry->mSpatkAttr == 2) {
        text += " " + csvText(kPauseTexts, "Skill_Command_ExForm") + csvText(kPauseTexts, "Skill_Command_Attribute_Air") +
                " ";
    }
    command->setText(text);
}

// --- equipment and enchantment screens

int screenEquipInfo(Vx::cHudGroup& group, const Args& args) {
    // Bit 7 of the first argument picks the source. When set, the item is the one under the cursor
    // of the equipment selector whose id is the second argument; when clear, the argument is an
    // equipment slot. A selector that is missing or of another kind leaves the page blank.
    const cDbItem* item = nullptr;
    uint8_t kind = 255;
    int32_t attack = 0;
    // 255 lies outside the five attribute names and so stands for none; the attribute text is then
    // emptied.
    int32_t attribute = 255;
    if (args[0] & 0x80) {
        if (const iHudPlaneSelector* selector = selectorOfKind(args[1], iHudPlaneSelector::KIND_EQUIP)) {
            item = static_cast<const cDbItem*>(selector->getCurrentEntry());
            kind = selector->getListCode();
            if (const auto* weapon = item ? dynamic_cast<const cWeaponDatabase*>(item->getDatabase()) : nullptr) {
                // A candidate shows the plain attack of its database entry, while a worn weapon
                // below shows the value the character computes for the slot.
                attack = weapon->mAttack;
                attribute = weapon->mAttackAttribute;
            }
        }
    } else {
        const uint8_t slot = static_cast<uint8_t>(args[0] & 0xff);
        item = equipped(slot);
        // Gives the slot the same codes as the selector's list code: 3 is a weapon, the kind that
        // shows attack and attribute, and 4 is other equipment.
        kind = slot < 2 ? 3 : 4;
        if (const cSpecCharacter* character = heroine(); character && slot < 2) {
            attack = character->calcWeaponAttack(slot);
            // The attack is computed for an empty weapon slot as well, but the attribute needs a
            // weapon and otherwise stays at 255.
            if (item) attribute = character->calcAttributeResist(slot);
        }
    }
    // The enchantment detail panel hung under this page reads this cursor back as an item, so it
    // has to hold the item being shown.
    group.setGuideCursor(const_cast<cDbItem*>(item));
    setText(group, "Title_Name", nameOf(item));
    if (Vx::tHudBase* icon = group.findHudByName("Title_Icon")) {
        setHidden(*icon, item == nullptr);
        if (item && item->getDatabase()) setTexture(icon, item->getDatabase()->getIconTexture());
    }
    if (auto* value = find<Vx::tHudFont>(group, "Title_Value")) {
        auto* valueName = find<Vx::tHudFont>(group, "Title_ValueName");
        auto* attributeText = find<Vx::tHudFont>(group, "Title_Attribute");
        if (kind == 3) {
            value->setText(Vx::formatString("%d", attack));
            if (valueName) valueName->setTextFromCsv(kGameTexts, "Status_Attack");
            if (attributeText) {
                if (attribute >= 0 && attribute <= 4) {
                    attributeText->setTextFromCsv(kGameTexts, std::string("AttackAttribute_") + kAttributeNames[attribute]);
                } else {
                    attributeText->setText(std::string());
                }
            }
        } else {
            value->setText(std::string());
            if (valueName) valueName->setText(std::string());
            if (attributeText) attributeText->setText(std::string());
        }
    }
    setText(group, "Comment", item && item->getDatabase() ? item->getDatabase()->getComment() : std::string());
    // The second argument goes along in both modes. It has an effect only when it names an
    // enchantment selector; the id of an equipment selector is rejected there and the boxes show
    // the item's own slots.
    fillEnchantBoxes(group, item, args[1]);
    return 0;
}

int screenEquipPlane(Vx::cHudGroup& group, const Args& args) {
    const uint8_t slot = static_cast<uint8_t>(args[0] & 0xff);
    const cDbItem* item = equipped(slot);
    group.setGuideCursor(const_cast<cDbItem*>(item));
    fillEquipRow(group, slot, item, true);
    return 0;
}

// Packs the two arguments into the key fillEnchantRow takes apart: equipment slot 1 and
// enchantment slot 2 become 0x0201.
int screenEquipPlaneEnchant(Vx::cHudGroup& group, const Args& args) {
    fillEnchantRow(group, static_cast<uint32_t>(args[0] & 0xff) | (static_cast<uint32_t>(args[1] & 0xff) << 8),
                   nullptr, true);
    return 0;
}

// Lists what the next level of an enchantment asks for. A first argument from 0 up is a slot of
// the item on the page above; a negative one takes the shikon under the cursor of the selector
// named by the second argument.
int screenEquipEnchantDetail(Vx::cHudGroup& group, const Args& args) {
    const iItemDataEnchantDynamic* slot = nullptr;
    if (args[0] >= 0) {
        // Held while the first widget's parent is followed to the group that owns it, and until
        // the slot has been found through that group's cursor.
        std::lock_guard lock(group.getWidgetMutex());
        const Vx::tHudBase* first = group.getHud(0);
        const Vx::tHudBase* parent = first ? first->getParent() : nullptr;
        const Vx::cHudGroup* owner = parent ? parent->mpGroup : nullptr;
        // The page it hangs under shows an item (the equipment information page).
        if (owner && owner != &group) {
            // The cursor carries no type and is simply taken as an item, so the page above must be
            // one that puts an item there. The entry test then drops items that are not equipment.
            const cDbItem* item = static_cast<const cDbItem*>(owner->getGuideCursor());
            if (item && equipEntry(item)) slot = equipSlot(item, static_cast<size_t>(args[0]));
        }
    } else if (const iHudPlaneSelector* chooser = selectorOfKind(args[1], iHudPlaneSelector::KIND_ENCHANT)) {
        slot = shikonData(static_cast<const cDbItem*>(chooser->getCurrentEntry()));
    }
    // The conditions shown are those of the level after the current one; there is no next level
    // without a slot.
    const iItemDataEnchantDynamic::LEVEL_T* next =
        slot ? slot->getLevel(static_cast<uint32_t>(slot->mLevel) + 1) : nullptr;
    // Gives the reference below something to bind to when there is no next level; it has to live
    // as long as the reference.
    const std::vector<const iEnchantUnlock*> none;
    const std::vector<const iEnchantUnlock*>& conditions = next ? next->mUnlocks : none;
    // Levels count from 0, so a slot with 3 levels is complete at level 2.
    const bool fullyUnlocked = slot && slot->getLevelCount() == static_cast<uint32_t>(slot->mLevel) + 1;
    static const char* const kSuffixes[] = {"_CheckBox", "_Icon", "_Name", "_Line", "_Value"};
    // The layout has three condition rows. Those beyond the number of conditions are hidden, and
    // on a complete enchantment the shown ones fade to a third.
    for (size_t c = 0; c < 3; ++c) {
        for (const char* suffix : kSuffixes) {
            Vx::tHudBase* widget = group.findHudByName(std::to_string(c) + suffix);
            if (!widget) continue;
            const bool shown = c < conditions.size();
            setHidden(*widget, !shown);
            if (shown) widget->mAlpha.setValue(fullyUnlocked ? 0.3333f : 1.0f);
        }
    }
    // The code test keeps the mark off a slot that is empty or missing.
    show(group.findHudByName("Unlocked"), hasCode(slot) && fullyUnlocked);
    const ::sHud* hud = ::sHud::get();
    // A condition past the third has no row and is not shown. Conditions come only from a slot's
    // level, so inside the loop the slot is not null.
    for (size_t j = 0; j < conditions.size() && j < 3; ++j) {
        const iEnchantUnlock* condition = conditions[j];
        if (!condition) continue;
        const bool met = condition->isSatisfied(*slot);
        // Black on a complete enchantment, otherwise green for a condition that is met and red for
        // one that is not.
        const uint32_t textColor = fullyUnlocked ? 0xff000000u : met ? 0xff008b00u : 0xff8b0000u;
        const std::string row = std::to_string(j);
        if (Vx::tHudBase* box = group.findHudByName(row + "_CheckBox"))
            setTexture(box, static_cast<uint32_t>(hud ? hud->getCheckBoxTexture(met) : 0));
        if (Vx::tHudBase* icon = group.findHudByName(row + "_Icon")) {
            setTexture(icon, condition->getIcon());
            setColorNow(*icon, Vx::Color(met ? 0xffffffffu : 0xff808080u));
        }
        if (auto* name = find<Vx::tHudFont>(group, row + "_Name")) {
            name->setText(condition->getText());
            setColorNow(*name, Vx::Color(textColor));
        }
        if (auto* value = find<Vx::tHudFont>(group, row + "_Value")) {
            value->setText(condition->getProgressText(*slot));
            setColorNow(*value, Vx::Color(textColor));
        }
    }
    return 0;
}

// --- skill screens

int screenSkillInfo(Vx::cHudGroup& group, const Args& args) {
    // Uses the same argument scheme as the equipment page: with bit 7 set, the entry under the
    // cursor of the skill selector in the second argument; otherwise the skill in that slot of the
    // character.
    const cSkillAttack* skill = nullptr;
    if (args[0] & 0x80) {
        const ::sHud* hud = ::sHud::get();
        const iHudPlaneSelector* selector = hud ? hud->findPlaneSelector(args[1]) : nullptr;
        if (selector && selector->getKind() == iHudPlaneSelector::KIND_SKILL)
            skill = static_cast<const cSkillAttack*>(selector->getCurrentEntry());
    } else if (const cSpecCharacter* character = heroine()) {
        const size_t slot = static_cast<size_t>(args[0] & 0xff);
        if (slot < character->mSkillAttacks.size()) skill = character->mSkillAttacks[slot];
    }
    group.setGuideCursor(const_cast<cSkillAttack*>(skill));
    const auto* entry = skill ? dynamic_cast<const cSkillAttackDatabase*>(skill->getDatabase()) : nullptr;
    setText(group, "Title_Name", entry ? entry->getName() : std::string());
    setText(group, "Title_Value", entry ? std::to_string(entry->mWp) : std::string());
    setText(group, "Comment", entry ? entry->getComment() : std::string());
    if (Vx::tHudBase* image = group.findHudByName("Image")) {
        if (entry) {
            // The picture's path is built from the skill's code text, so each skill's image file
            // has to carry that code as its name.
            setTexture(image, Vx::sTexture::nameToId(
                                  ("Hud/Action/PauseMenu/SkillImage/" + entry->mCodeText + ".zktex").c_str()));
            // White leaves the picture in its own colours. It must be set again here because a
            // page without a skill tints the bare widget.
            setColorNow(*image, Vx::Color(0xffffffffu));
        } else {
            setTexture(image, 0);
            setColorNow(*image, Vx::Color(kNoImage));
        }
    }
    // Shrinks the inner window to nothing instead of hiding it, for subcategory 1 and when there
    // is no entry.
    setScaleNow(group.findHudByName("InnerWindow"), entry && entry->mSubCategory != 1 ? 1.0f : 0.0f);
    // The level, experience and effect widgets below are not touched when there is no skill.
    if (!skill) return 0;
    const auto& table = iSkill::getTables().mXpTable;
    // Kept within the table's range before it is used as an index. It counts from 0 and is shown
    // one higher, so level 0 reads "1".
    const int32_t level = std::clamp<int32_t>(skill->mLevel, 0, iSkill::kMaxLevel);
    setText(group, "Level_Value", std::to_string(level + 1));
    if (auto* gauge = find<Vx::iHudGauge>(group, "Xp_Gauge")) {
        // The part of the way between two thresholds: with 100 and 300 around the level, 150
        // points give 0.25. Equal thresholds give 0 to avoid dividing by zero, and the highest
        // level keeps the gauge full.
        float progress = 1.0f;
        if (level < iSkill::kMaxLevel) {
            const float from = static_cast<float>(table[level]);
            const float to = static_cast<float>(table[level + 1]);
            progress = to == from ? 0.0f
                                  : std::clamp((static_cast<float>(skill->mXp) - from) / (to - from), 0.0f, 1.0f);
        }
        gauge->mValue.setNow(progress);
    }
    // The right side is the threshold of the next level. Above level 13 a dash stands there, so
    // the table is read no further than index 14.
    setText(group, "Xp_Value",
            std::to_string(skill->mXp) + "/" + (level > 13 ? std::string("-") : std::to_string(table[level + 1])));
    if (auto* scroll = find<Vx::tHudVScroll>(group, "Xp_Info")) {
        std::string text;
        if (entry) {
            // Each record of the level becomes one line. Its text key joins the skill's code and
            // the record's name, and the first "~Value~" in the text is replaced by the record's
            // number.
            for (const cSkillAttackDatabase::LEVEL_T* record :
                 entry->collectLevelData(static_cast<uint8_t>(std::min<int32_t>(level, iSkill::kMaxLevel)))) {
                std::string line = csvText(kPauseTexts, Vx::formatString("Skill_XpInfo_%s_%s",
                                                                         entry->mCodeText.c_str(),
                                                                         record->mName.c_str()));
                Vx::replaceFirst(line, "~Value~", std::to_string(record->mValue));
                text += "~Leader~" + line + "\n";
            }
        }
        // With no lines the rows are removed, so the effects of the skill shown before do not
        // stay.
        if (text.empty()) {
            scroll->clearRows();
        } else {
            scroll->setText(text, true);
        }
    }
    return 0;
}

// A slot past the skill list is filled as an empty one, which still shows the command.
int screenSkillPlane(Vx::cHudGroup& group, const Args& args) {
    const uint8_t slot = static_cast<uint8_t>(args[0] & 0xff);
    const cSpecCharacter* character = heroine();
    const cSkillAttack* skill =
        character && slot < character->mSkillAttacks.size() ? character->mSkillAttacks[slot] : nullptr;
    fillSkillRow(group, slot, skill);
    return 0;
}

// --- item list

namespace {

// An item cell is three columns: icon, name and count. A row holds two cells, so the second one
// starts at column 3.
constexpr size_t kItemCellColumns = 3;
constexpr float kItemIconSize = 32.0f;
constexpr uint8_t kItemCountFontKind = 3;
constexpr const char* kAttachedIcon = "Hud/Icon/Enchant/EnchantAttached.zktex";

using Layout = Vx::HUD_MENU_COLUMN_LAYOUT_T;

// Null for an item that is not a shikon, for a loose shikon, and when its handle no longer leads
// to an owned item.
const cDbItem* attachedTo(const cDbItem* item) {
    const auto* shikon = dynamic_cast<const cItemEnchant*>(item);
    return shikon ? itemByHandle(shikon->mSend.mhEquipItem) : nullptr;
}

// The cell icon: the entry's, or the attached mark of a shikon that sits in an owned item.
uint32_t itemIcon(const cDbItem* item) {
    const iDatabase* entry = item ? item->getDatabase() : nullptr;
    if (!entry) return 0;
    if (entry->getCategory() == 5 && attachedTo(item)) return Vx::sTexture::nameToId(kAttachedIcon);
    return entry->getIconTexture();
}

// Clears first, so filling the same column again replaces the icon and does not add a second one;
// texture 0 leaves the cell without a picture.
void setIconColumn(Vx::cHudMenuColumnTexture& column, uint32_t texture) {
    column.mImages.clear();
    if (texture == 0) return;
    Vx::cHudMenuColumnTexture::IMAGE_T image;
    image.mWidth = kItemIconSize;
    image.mHeight = kItemIconSize;
    image.mTextureId = texture;
    column.mImages.push_back(image);
}

void setFontColours(Vx::tHudFont* font) {
    if (!font) return;
    setColorNow(*font, Vx::Color(0xff000000u));
    font->mOutlineColor.setValue(Vx::Color(0xffffffffu));
}

// The order of the added columns is fixed: buildItemMenu lays them out by position and
// screenItemMain finds the icon as a cell's first column. An empty cell adds all three as well, so
// the columns after it do not shift.
void addItemCell(Vx::cHudMenuRowData& row, const cDbItem* item, const cSpecDb* db) {
    const iDatabase* entry = item ? item->getDatabase() : nullptr;
    setIconColumn(*row.addColumn<Vx::cHudMenuColumnTexture>(), itemIcon(item));
    auto* name = row.addColumn<Vx::cHudMenuColumnStr>();
    name->setText(entry ? entry->getName() : std::string("----"));
    setFontColours(name->getFont());
    auto* count = row.addColumn<Vx::cHudMenuColumnI>();
    count->mValue.setNow(entry && db ? static_cast<int32_t>(db->getItemCount(entry)) : 0);
    if (Vx::tHudFont* font = count->getFont()) font->mFontKind = kItemCountFontKind;
    setFontColours(count->getFont());
    // The count is hidden, not left out, for an empty cell and for items that do not stack.
    if (Vx::tHudBase* widget = count->getHud()) setHidden(*widget, !entry || !entry->isStackable());
}

// Extends the layout list to the index when needed and takes off the "unset" flag, marking the
// alignment as chosen.
Layout& anchor(Vx::tHudMenu& menu, size_t index, uint8_t align, bool stretch = false) {
    menu.ensureColumnLayout(index + 1);
    Layout& layout = menu.mColumnLayout[index];
    layout.mFlags = static_cast<uint8_t>(layout.mFlags & ~Layout::FLAG_ALIGN_UNSET);
    if (stretch) layout.mFlags |= Layout::FLAG_STRETCH;
    layout.mAlign = align;
    return layout;
}

// Tabs 0, 1, 5 and 6 list the owned items whose category has the tab's number; other tabs list the
// new items. Items without a database entry are left out, which the sort below relies on when it
// reads each entry's order key.
std::vector<const cDbItem*> collectTabItems(const cSpecDb& db, uint8_t tab) {
    std::vector<const cDbItem*> items;
    if (tab == 0 || tab == 1 || tab == 5 || tab == 6) {
        for (const cDbItem* item : db.getItems()) {
            if (item && item->getDatabase() && item->getDatabase()->getCategory() == tab) items.push_back(item);
        }
        // Tab 1 also takes in the granary. A stack whose entry is already listed, from the owned
        // items or an earlier stack, is skipped, so the granary adds no entry twice.
        if (tab == 1) {
            for (const auto& stack : db.getGranary()) {
                const iDatabase* entry = stack ? stack->getDatabase() : nullptr;
                if (!entry) continue;
                const bool listed = std::any_of(items.begin(), items.end(),
                                                [entry](const cDbItem* item) { return item->getDatabase() == entry; });
                if (!listed) items.push_back(stack.get());
            }
        }
    } else {
        for (uint32_t handle : db.mNewItems) {
            const cDbItem* item = db.findItemByHandle(handle);
            if (item && item->getDatabase()) items.push_back(item);
        }
    }
    // A stable sort, so items with equal order keys stay in the order in which they were
    // collected.
    std::stable_sort(items.begin(), items.end(), [](const cDbItem* a, const cDbItem* b) {
        return a->getDatabase()->getOrderKey() < b->getDatabase()->getOrderKey();
    });
    return items;
}

// Order matters here: the rows come first, then the column layout, then the select list made from
// both, and last the cursor is put back to the top left and applied.
void buildItemMenu(Vx::tHudMenu& menu, uint8_t tab) {
    const cSpecDb* db = inventory();
    // Read before the rows are cleared and given to buildSelectList at the end, so the menu keeps
    // its number of slots; capped at 255 to fit a byte.
    const uint8_t slots = static_cast<uint8_t>(std::min<size_t>(menu.getSlots().size(), 255));
    menu.clearRows();
    const std::vector<const cDbItem*> items = db ? collectTabItems(*db, tab) : std::vector<const cDbItem*>();
    // Two items share a row, rounded up: five items make three rows, the last with one "----"
    // cell. With no items one empty row remains for the cursor to stand on.
    const size_t rows = std::max<size_t>(1, (items.size() + 1) / 2);
    for (size_t r = 0; r < rows; ++r) {
        Vx::cHudMenuRowData* row = menu.addRow();
        for (size_t half = 0; half < 2; ++half) {
            const size_t i = r * 2 + half;
            const cDbItem* item = i < items.size() ? items[i] : nullptr;
            // The row carries its two items as bare addresses, which do not keep them alive. Later
            // calls read them back, so the menu has to be rebuilt after a listed item goes away.
            row->mUserValue64[half] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item));
            addItemCell(*row, item, db);
        }
    }
    // Runs over the columns of both cells. Only the icon column is selectable, which gives a row
    // two stops, so the column cursor's 0 or 1 tells the left cell from the right.
    for (size_t c = 0; c < 2 * kItemCellColumns; ++c) {
        switch (c % kItemCellColumns) {
            case 0: {
                Layout& layout = anchor(menu, c, 0);
                layout.mFlags |= Layout::FLAG_SELECTABLE;
                layout.mRightMargin = 252;
                break;
            }
            case 1:
                anchor(menu, c, 0, true);
                break;
            default:
                anchor(menu, c, 2).mRightMargin = 8;
                break;
        }
    }
    menu.resetColumns();
    menu.buildSelectList(slots);
    menu.mTopRow = 0;
    menu.mCursor = 0;
    menu.mColumnCursor = 0;
    menu.applyCursorMove();
}

// The row under the cursor; a menu rebuilt in this call names its top shown row plus the
// cursor until its next update gives it slots.
Vx::cHudMenuRowData* itemCursorRow(const Vx::tHudMenu& menu) {
    if (Vx::cHudMenuRowData* row = menu.getCursorRow()) return row;
    if (menu.mCursor < 0 || menu.mCursor >= menu.getCursorSlotCount()) return nullptr;
    // Counts down over the shown rows, passing hidden ones: with top row 2 and cursor 1 the fourth
    // shown row is returned. Past the last one the result is null.
    int32_t wanted = menu.mTopRow + menu.mCursor;
    for (const auto& row : menu.getRows()) {
        if (!row->mbShown) continue;
        if (wanted-- == 0) return row.get();
    }
    return nullptr;
}

// Plain items use the comment of their entry. For a shikon the text is put together from its
// effect at the current level, a line with its level stars and a line naming the item it sits in,
// or saying that it is loose.
std::string itemComment(const cDbItem& item) {
    const iDatabase* entry = item.getDatabase();
    const auto* enchant = dynamic_cast<const cEnchantDatabase*>(entry);
    const auto* shikon = dynamic_cast<const cItemEnchant*>(&item);
    if (!enchant || !shikon) return entry ? entry->getComment() : std::string();
    const iItemDataEnchantDynamic& data = shikon->mSend;
    std::string text = enchant->makeComment(&enchant->mDefinition, data.mLevel, data.getValueIndex(), false);
    text += "\n~Leader~" + csvText(kPauseTexts, "Item_Enchant_Level") + " " +
            enchantStars(data.mLevel, data.getLevelCount());
    text += "\n~Leader~";
    if (const cDbItem* target = attachedTo(&item)) {
        std::string line = csvText(kPauseTexts, "Item_Enchant_Attach");
        Vx::replaceFirst(line, "~Item~", nameOf(target));
        text += line;
    } else {
        text += csvText(kPauseTexts, "Item_Enchant_NoAttach");
    }
    return text;
}

}  // namespace

// The first argument is the tab. The second chooses the work: 0 rebuilds the list, 1 renews the
// icon under the cursor, and other values only update the comment.
int screenItemMain(Vx::cHudGroup& group, const Args& args) {
    auto* menu = find<Vx::tHudMenu>(group, "Menu");
    if (menu && args[1] == 0) buildItemMenu(*menu, static_cast<uint8_t>(args[0]));
    // Looked up after the rebuild, which replaces the rows; one fetched earlier would no longer
    // belong to the menu.
    Vx::cHudMenuRowData* row = menu ? itemCursorRow(*menu) : nullptr;
    const size_t half = menu && menu->mColumnCursor == 1 ? 1 : 0;
    // The address buildItemMenu stored in the row for this half; 0 from an empty cell turns back
    // into null.
    const auto* item = row ? reinterpret_cast<const cDbItem*>(static_cast<uintptr_t>(row->mUserValue64[half])) : nullptr;
    if (menu && args[1] == 1 && row) {
        // Column 0 or 3, the icon of the chosen cell. The icon of a shikon depends on whether it
        // is attached, so it can change while the list stays the same.
        const size_t column = half * kItemCellColumns;
        if (column < row->mColumns.size()) {
            if (auto* icon = dynamic_cast<Vx::cHudMenuColumnTexture*>(row->mColumns[column].get())) {
                setIconColumn(*icon, itemIcon(item));
                icon->refresh();
            }
        }
    }
    // An empty cell or a missing row clears the comment, so the text of the item before it does
    // not remain.
    setText(group, "Comment", item ? itemComment(*item) : std::string());
    return 0;
}

}  // namespace HudScreen
