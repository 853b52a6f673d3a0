#pragma once
#include <cstdint>

#include "hud/iHudPlaneSelector.h"

// The five kinds of plane selector: the list each one collects and the row filler each one
// fills its planes with.

// Weapons (list code 3) or armour (4) of the inventory whose entry's sub-type is the filter
// (255: all), in inventory order; an armour list with a non-zero filter starts with the empty
// entry. Entries are cDbItem.
class cHudPlaneSelectorEquip : public iHudPlaneSelector {
public:
    static constexpr const char* kLayoutPath = "Param/Hud/Pause/EquipPlane.json";
    const char* getLayoutPath() const override { return kLayoutPath; }
    uint8_t getKind() const override { return KIND_EQUIP; }
    void fillPlane(Vx::cHudGroup& group, int32_t index) override;
    bool hasEmptyEntry() const override { return mListCode == LIST_ARMOR && mFilter != 0; }
    void collectEntries() override;
};

// Enchant items whose entry may go into the equipment slot the parameter names, in inventory
// order, after the empty entry. Entries are cDbItem.
class cHudPlaneSelectorEnchant : public iHudPlaneSelector {
public:
    static constexpr const char* kLayoutPath = "Param/Hud/Pause/EquipPlaneEnchant.json";
    const char* getLayoutPath() const override { return kLayoutPath; }
    uint8_t getKind() const override { return KIND_ENCHANT; }
    void fillPlane(Vx::cHudGroup& group, int32_t index) override;
    bool hasEmptyEntry() const override { return true; }
    void collectEntries() override;
};

// Learned attack skills of the group the filter names (0 standard, 1 hagoromo), by entry
// number, after the empty entry. Entries are cSkillAttack.
class cHudPlaneSelectorSkill : public iHudPlaneSelector {
public:
    static constexpr const char* kLayoutPath = "Param/Hud/Pause/SkillPlane.json";
    const char* getLayoutPath() const override { return kLayoutPath; }
    uint8_t getKind() const override { return KIND_SKILL; }
    void fillPlane(Vx::cHudGroup& group, int32_t index) override;
    bool hasEmptyEntry() const override { return true; }
    void collectEntries() override;
};

// Food menus that have a dish whose sub-type is the filter (255: all), by the dish's entry
// number, after the empty entry. Entries are cFoodMenu.
class cHudPlaneSelectorCooking : public iHudPlaneSelector {
public:
    static constexpr const char* kLayoutPath = "Param/Hud/Home/CookingList.json";
    const char* getLayoutPath() const override { return kLayoutPath; }
    uint8_t getKind() const override { return KIND_COOKING; }
    void fillPlane(Vx::cHudGroup& group, int32_t index) override;
    // The first menu whose dish and second key are the given menu's.
    int32_t findEntry(const void* value) const override;
    bool hasEmptyEntry() const override { return true; }
    void collectEntries() override;
    // The dish comment of the current menu.
    void showName(bool isCurrent) override;
};

// The active quests whose kind passes the filter (0: kind 0 only, 1: the others, else all),
// then the finished ones that pass it, each part by kind and then quest number. Entries are
// the quests' table rows (cResourceQuest).
class cHudPlaneSelectorQuest : public iHudPlaneSelector {
public:
    static constexpr const char* kLayoutPath = "Param/Hud/Pause/QuestPlane.json";
    const char* getLayoutPath() const override { return kLayoutPath; }
    uint8_t getKind() const override { return KIND_QUEST; }
    void fillPlane(Vx::cHudGroup& group, int32_t index) override;
    // The value is ignored: the entry of the event state's current quest.
    int32_t findEntry(const void* value) const override;
    void collectEntries() override;
    void showName(bool isCurrent) override;
    // The entries before this index are active quests.
    uint16_t getActiveCount() const { return mActiveCount; }
    // Whether the current entry is a finished quest.
    bool isCurrentFinished() const { return getCurrentIndex() >= mActiveCount; }

private:
    uint16_t mActiveCount = 0;
};
