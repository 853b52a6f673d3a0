#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "items/iDatabase.h"

// The common base of the skill entries (categories 7 and 8).
class iSkillDatabase : public iDatabase {
public:
    using iDatabase::iDatabase;

    // Whether a skill of this entry is learned from the start.
    virtual bool isKnownFromStart() const = 0;
};

// An attack skill (category 7): the action it plays, its costs, style, experience per use
// and the values of its fourteen levels.
class cSkillAttackDatabase : public iSkillDatabase {
public:
    static constexpr uint8_t kLevelCount = 15;  // record 0 stays empty; "Level1".. are 1-14
    static constexpr uint8_t kLearnCount = 5;   // Strength, Vital, Magic, Eat, Luck
    static constexpr uint16_t kNoAction = 0xFFFF;
    static const char* const kSubCategoryNames[2];
    static const char* const kStyleNames[4];
    static const char* const kLearnNames[kLearnCount];
    static const char* const kSpatkAttrNames[3];
    static const char* const kSpatkOnlyNames[6];
    static const char* const kSpatkFlagNames[14];

    struct LEVEL_T {
        std::string mName;
        uint32_t mNameHash = 0;
        uint8_t mValue = 0;
    };

    explicit cSkillAttackDatabase(const CREATE_T& record);
    cSkillAttackDatabase(std::string code, uint16_t row) : iSkillDatabase(std::move(code), row) {}

    uint8_t getCategory() const override { return 7; }
    bool isKnownFromStart() const override;

    // The action number of an "AnmNo" cell: "Baseatk" n -> n + 90, "Spatk" n -> n + 120,
    // "Exatk" n -> n + 170; any other text kNoAction.
    static uint16_t readActionNumber(const std::string& cell);
    // The distinct values of levels 1..levelCount, by name in order of first appearance, each
    // with the record of the last level that names it.
    std::vector<const LEVEL_T*> collectLevelData(uint8_t levelCount) const;

    uint16_t mAnmNo = kNoAction;
    uint8_t mWp = 0;
    uint8_t mWpRecoverDelay = 0;
    uint8_t mStyle = 255;
    uint8_t mXpShot = 0;
    uint8_t mXpHit = 0;
    uint8_t mXpKill = 0;
    LEVEL_T mLevels[kLevelCount];
    uint16_t mLearn[kLearnCount] = {};
    uint8_t mSpatkAttr = 255;
    uint8_t mSpatkOnly = 255;
    uint32_t mSpatkFlags = 0;
    uint8_t mReserved = 32;
};

// A soilwork skill (category 8): the step and tool it belongs to, its group, flags, values
// and the soilwork experience it is learned at.
class cSkillSoilworkDatabase : public iSkillDatabase {
public:
    enum FLAG : uint8_t {
        FLAG_PASSIVE = 1u << 0,  // always active
    };
    static const char* const kStepNames[11];
    static const char* const kToolNames[12];
    static const char* const kFlagNames[1];

    explicit cSkillSoilworkDatabase(const CREATE_T& record);
    cSkillSoilworkDatabase(std::string code, uint16_t row) : iSkillDatabase(std::move(code), row) {}

    uint8_t getCategory() const override { return 8; }
    bool isKnownFromStart() const override { return false; }

    uint8_t mStepType = 255;
    uint8_t mGroup = 255;
    uint8_t mTool = 255;
    uint8_t mFlags = 0;
    std::vector<int32_t> mIntValues;
    std::vector<float> mFloatValues;
    int16_t mLearnXp = -1;
};
