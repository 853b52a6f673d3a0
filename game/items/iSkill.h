#pragma once
#include <cstdint>
#include <mutex>
#include <optional>

#include <picojson.h>

#include "items/cDbItem.h"

// A skill of the heroine: an inventory object of a skill entry with a level, -1 while not
// learned, 0 once learned, up to 14 (shown as level + 1).
class iSkill : public cDbItem {
public:
    static constexpr int8_t kNotLearned = -1;
    static constexpr int8_t kMaxLevel = 14;
    static constexpr uint32_t kMessageColour = 0xFF40FF40;
    static constexpr uint8_t kSoundPool = 0;
    static constexpr uint16_t kSound = 872;

    // The experience and style tables of "Param/Game/Other.json".
    struct TABLES_T {
        static constexpr uint8_t kXpCount = 15;
        static constexpr uint8_t kRankCount = 4;
        static constexpr uint8_t kBoostCount = 5;
        // Element L: the experience at which level L begins.
        uint32_t mXpTable[kXpCount] = {};
        float mStyleRankThreshold[kRankCount] = {};
        float mStyleBoost[kBoostCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    };
    static constexpr const char* kTablePath = "Param/Game/Other.json";

    // Learned from the start when the entry says so; count 1.
    iSkill(const iDatabase* database, uint32_t handle);

    // Back to the level a new game starts with.
    virtual void resetLearned();
    // Learns the skill (level 0); with showMessage, and while the in-game process runs, a
    // skill not known from the start is announced in the message log with a sound. The
    // first learned skill of its kind also raises the hint flag of the night talk.
    virtual void learn(bool showMessage);
    // Announces the new level (the last one unlocks "SkillXpMaster").
    virtual void levelUp();
    bool isLearned() const { return mLevel >= 0; }
    // Whether the entry is a skill learned from the start.
    bool isKnownFromStart() const;
    std::unique_ptr<cBackupSpecDatabase_Item> createBackupRecord() const override;
    void readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) override;

    // The lock of the skills' experience and of the database set-up; made before anything
    // else takes it.
    static std::recursive_mutex& getDataMutex();
    static const TABLES_T& getTables() { return sTables; }
    // Reads the tables from "Param/Game/Other.json" (defaults when it is missing).
    static void setupTables();
    // The same from a parsed document; a table or element of the wrong type is logged with
    // the path and keeps its default, the rest is read.
    static void readTables(const picojson::value& root, const char* path);

    int8_t mLevel = kNotLearned;

protected:
    // The text "Skill_LevelUp" for this skill and its level, to the message log.
    void postLevelUp() const;

private:
    static TABLES_T sTables;
};

// An attack skill: the heroine's skill-attack slots hold such objects; setting one
// attaches it to her (cDbItem::setOwner), taking it out releases it.
class cSkillAttack : public iSkill {
public:
    using iSkill::iSkill;
    void resetLearned() override;
    void levelUp() override;
    std::unique_ptr<cBackupSpecDatabase_Item> createBackupRecord() const override;
    void readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) override;

    // Experience from using the skill, hitting or defeating an enemy (with its level),
    // scaled by the enemy's level against the rice level, the time of day, the stage and
    // the heroine's "SkillXpPlus" boost; the level follows the experience table.
    void addXp(float amount, std::optional<int32_t> enemyLevel = std::nullopt);
    // The level the experience reaches on the table: stepping up from 0 while the next
    // threshold is reached.
    static int8_t levelForXp(uint32_t xp);

    uint8_t mSettingLevel = 0;
    uint32_t mXp = 0;
};

// A soilwork skill; one of a group is active at a time.
class cSkillSoilwork : public iSkill {
public:
    using iSkill::iSkill;
    void resetLearned() override;
    // Also becomes the active skill of its group.
    void learn(bool showMessage) override;
    // The saved flag is learned and (active or "Passive").
    std::unique_ptr<cBackupSpecDatabase_Item> createBackupRecord() const override;
    void readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) override;

    bool mbActive = false;
};
