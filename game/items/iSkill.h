#pragma once
#include <cstdint>

#include "items/cDbItem.h"

// A skill of the heroine: an inventory object of a skill entry with a level, -1 while not
// learned, 0 once learned, up to 14.
class iSkill : public cDbItem {
public:
    static constexpr int8_t kNotLearned = -1;
    static constexpr int8_t kMaxLevel = 14;

    // Learned from the start when the entry says so; count 1.
    iSkill(const iDatabase* database, uint32_t handle);

    // Back to the level a new game starts with.
    virtual void resetLearned();
    // Learns the skill (level 0).
    virtual void learn(bool showMessage);
    virtual void levelUp() {}
    bool isLearned() const { return mLevel >= 0; }
    // Whether the entry is a skill learned from the start.
    bool isKnownFromStart() const;

    int8_t mLevel = kNotLearned;
};

// An attack skill: the heroine's skill-attack slots hold such objects; setting one
// attaches it to her (cDbItem::setOwner), taking it out releases it.
class cSkillAttack : public iSkill {
public:
    using iSkill::iSkill;
    void resetLearned() override;
    void levelUp() override;

    uint8_t mSettingLevel = 0;
    uint32_t mXp = 0;
};

// A soilwork skill; one of a group is active at a time.
class cSkillSoilwork : public iSkill {
public:
    using iSkill::iSkill;
    void resetLearned() override;

    bool mbActive = false;
};
