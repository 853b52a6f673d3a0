/*
 * Parses the table rows of attack and soilwork skills into entries. Each constructor leaves the
 * defaults in place when the record has no row; otherwise it turns name cells into list positions
 * or flag bits and number cells into fields. Attack entries also translate an action name into a
 * number and keep per-level effects, which collectLevelData later merges for a given level. The
 * learn requirements read here decide whether an attack skill is known from the start. Unreadable
 * action names and level cells are logged or passed over, and the rest of the row is still read.
 */
#include "items/iSkillDatabase.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "items/DatabaseCells.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

// The position is what mSubCategory holds, and iSkill::learn uses the name at that position to
// build a text key.
const char* const cSkillAttackDatabase::kSubCategoryNames[2] = {"Standard", "Rizavodi"};
const char* const cSkillAttackDatabase::kStyleNames[4] = {"Physic", "Magic", "Luck", "Hp"};
const char* const cSkillAttackDatabase::kLearnNames[kLearnCount] = {"Strength", "Vital", "Magic", "Eat",
                                                                    "Luck"};
const char* const cSkillAttackDatabase::kSpatkAttrNames[3] = {"NONE", "GROUND", "AIR"};
const char* const cSkillAttackDatabase::kSpatkOnlyNames[6] = {"NONE",  "HIT",    "SUPER",
                                                              "GUARD", "DAMAGE", "ETCF"};
const char* const cSkillAttackDatabase::kSpatkFlagNames[14] = {"CancelDisable",
                                                               "CancelSuper",
                                                               "CancelGuard",
                                                               "CancelDamage",
                                                               "CancelAlways",
                                                               "CancelNoHit",
                                                               "CancelFast",
                                                               "GuardOk",
                                                               "Button2",
                                                               "NoClear",
                                                               "Combo_NoWaitEnd",
                                                               "Rizavodi_Debuff",
                                                               "Rizavodi_IgnoreArmor",
                                                               "Rizavodi_IgnoreThrow"};
// The position is the step number kept in mStepType and mSubCategory, and the names must match the
// part of the skill's code before the underscore.
const char* const cSkillSoilworkDatabase::kStepNames[11] = {"None",      "Taokoshi", "Senbetsu", "Ikubyo",
                                                            "Yoha",      "Ikusei",   "Syukaku",  "Hasagake",
                                                            "Hasahoshi", "Dakkoku",  "Momisuri"};
const char* const cSkillSoilworkDatabase::kToolNames[12] = {
    "None",      "Manga",     "DoroTsubo",         "ShioTsubo", "Atsumaki", "Usumaki",
    "Kokibashi", "Senbakoki", "AshibumiDakkokuki", "KineUsu",   "KaraUsu",  "Suisha"};
const char* const cSkillSoilworkDatabase::kFlagNames[1] = {"Passive"};

namespace {

// Column i fills mLearn[i], in the same order as kLearnNames.
constexpr uint32_t kLearnColumns[cSkillAttackDatabase::kLearnCount] = {
    Vx::hashStringConst("LearnStrength"), Vx::hashStringConst("LearnVital"),
    Vx::hashStringConst("LearnMagic"), Vx::hashStringConst("LearnEat"), Vx::hashStringConst("LearnLuck")};

// A count of experience: the value + 0.5, truncated into a byte.
uint8_t experienceOf(const std::string& cell) {
    // Adding 0.5 before the truncation rounds to the nearest count: "2.4" gives 2 and "2.5" gives
    // 3. Text that is no number reads as 0 and stays 0.
    const double value = std::strtod(cell.c_str(), nullptr) + 0.5;
    // Written as a negated comparison so that NaN also ends up as 0. Values above the byte's range
    // stop at 255 instead of wrapping.
    if (!(value > 0.0)) return 0;
    return value >= 255.0 ? uint8_t{255} : static_cast<uint8_t>(value);
}

}  // namespace

// The prefix picks a base and the digits are added to it: "Spatk08" gives 120 + 8 = 128 and
// "Baseatk3" gives 93. A prefix without digits gives the base itself, because strtoll then returns
// 0. A cell with none of the prefixes gives kNoAction without a warning.
uint16_t cSkillAttackDatabase::readActionNumber(const std::string& cell) {
    static constexpr struct {
        std::string_view mPrefix;
        uint16_t mBase;
    } kKinds[] = {{"Baseatk", 90}, {"Spatk", 120}, {"Exatk", 170}};
    for (const auto& kind : kKinds) {
        if (std::string_view(cell).substr(0, kind.mPrefix.size()) != kind.mPrefix) continue;
        // Decimal: action numbers are written with leading zeros ("Spatk08"). Read wide and
        // checked before the base is added, so that no number of the cell can overflow.
        errno = 0;
        const long long n = std::strtoll(cell.c_str() + kind.mPrefix.size(), nullptr, 10);
        // The upper bound keeps the sum below kNoAction, so a real action cannot be mistaken for
        // the missing one. errno is needed because strtoll reports overflow by returning its limit
        // value.
        if (errno == ERANGE || n < 0 || n >= static_cast<long long>(kNoAction) - kind.mBase) {
            VX_WARNING("cSkillAttackDatabase: AnmNo out of range (%s)", cell.c_str());
            return kNoAction;
        }
        return static_cast<uint16_t>(n + kind.mBase);
    }
    return kNoAction;
}

cSkillAttackDatabase::cSkillAttackDatabase(const CREATE_T& record) : iSkillDatabase(record) {
    if (!record.hasRow()) return;
    mSubCategory = dbcell::nameIndex(record.cell(Vx::hashStringConst("SubCategory")), kSubCategoryNames);
    mAnmNo = readActionNumber(record.cell(Vx::hashStringConst("AnmNo")));
    mWp = dbcell::number<uint8_t>(record.cell(Vx::hashStringConst("Wp")));
    mWpRecoverDelay = dbcell::number<uint8_t>(record.cell(Vx::hashStringConst("WpRecoverDelay")));
    const std::string& style = record.cell(Vx::hashStringConst("Style"));
    // '-' and an empty cell name no style.
    if (!dbcell::isNone(style) && !dbcell::isBlank(style)) {
        // An unknown style is logged but stays 255, so code that indexes kStyleNames with mStyle
        // has to check for it.
        mStyle = dbcell::nameIndex(style, kStyleNames);
        if (mStyle == 255)
            VX_WARNING("cSkillAttackDatabase: Unknown Style (%s:%s)", mCodeText.c_str(), style.c_str());
    }
    mXpShot = experienceOf(record.cell(Vx::hashStringConst("XpShot")));
    mXpHit = experienceOf(record.cell(Vx::hashStringConst("XpHit")));
    mXpKill = experienceOf(record.cell(Vx::hashStringConst("XpKill")));

    const int32_t first = record.column(Vx::hashStringConst("Level1"));
    // The level cells are read by position, so their columns must follow "Level1" without a gap.
    // Level i comes from column first + i - 1 and goes to mLevels[i], which leaves element 0
    // unfilled. If "Level1" is missing, first is negative and the loop does not run.
    for (int32_t i = 1; first >= 0 && i < kLevelCount; ++i) {
        const std::string& cell = record.cellAt(first + i - 1);
        if (dbcell::isBlank(cell) || dbcell::isNone(cell)) continue;
        // A cell has the form name:value: "Foo:3" gives the name "Foo" and the value 3. A cell
        // without a colon is logged and its level stays empty.
        const size_t colon = cell.find(':');
        if (colon == std::string::npos) {
            VX_WARNING("cSkillAttackDatabase: Level Data format error. (%s)", cell.c_str());
            continue;
        }
        LEVEL_T& level = mLevels[i];
        level.mName = cell.substr(0, colon);
        level.mNameHash = Vx::hashString(level.mName);
        level.mValue = dbcell::number<uint8_t>(cell.substr(colon + 1));
    }

    for (uint8_t i = 0; i < kLearnCount; ++i) {
        mLearn[i] = dbcell::number<uint16_t>(record.cell(kLearnColumns[i]));
    }
    mSpatkAttr = dbcell::nameIndex(record.cell(Vx::hashStringConst("SpatkAttr")), kSpatkAttrNames);
    mSpatkOnly = dbcell::nameIndex(record.cell(Vx::hashStringConst("SpatkOnly")), kSpatkOnlyNames);
    const std::string& flags = record.cell(Vx::hashStringConst("SpatkFlag"));
    // A plain 0 stands for no flags and is kept away from the name lookup.
    if (flags != "0") mSpatkFlags = dbcell::bits(flags, kSpatkFlagNames);
}

// A skill without any learn requirement counts as known from the start; a single non-zero one is
// enough to make it learnable.
bool cSkillAttackDatabase::isKnownFromStart() const {
    for (uint16_t learn : mLearn) {
        if (learn != 0) return false;
    }
    return true;
}

// Gathers the effects in force at a level, where a later effect replaces an earlier one of the
// same name. With "Foo:1", "Bar:1" and "Foo:2" on levels 1 to 3, a count of 2 gives Foo 1 and Bar
// 1, and a count of 3 gives Foo 2 and Bar 1. The pointers lead into mLevels, so they must not
// outlive the entry.
std::vector<const cSkillAttackDatabase::LEVEL_T*> cSkillAttackDatabase::collectLevelData(
    uint8_t levelCount) const {
    std::vector<const LEVEL_T*> collected;
    for (uint8_t i = 1; i <= levelCount && i < kLevelCount; ++i) {
        const LEVEL_T& level = mLevels[i];
        if (level.mName.empty()) continue;
        bool replaced = false;
        for (const LEVEL_T*& known : collected) {
            if (known->mName == level.mName) {
                // known is a reference to the list element, so the newer level takes over the old
                // one's place and the order of first appearance is kept.
                known = &level;
                replaced = true;
                break;
            }
        }
        if (!replaced) collected.push_back(&level);
    }
    return collected;
}

cSkillSoilworkDatabase::cSkillSoilworkDatabase(const CREATE_T& record) : iSkillDatabase(record) {
    if (!record.hasRow()) return;
    const size_t underscore = mCodeText.find('_');
    // The step is the code up to the first underscore: "Taokoshi_Foo" gives 1. Without an
    // underscore find returns npos and the whole code is compared.
    mStepType = dbcell::nameIndex(std::string_view(mCodeText).substr(0, underscore), kStepNames);
    mSubCategory = mStepType;
    const std::string& group = record.cell(Vx::hashStringConst("Group"));
    // 255 marks a skill without a group, which keeps it apart from group 0.
    mGroup = dbcell::isNone(group) ? uint8_t{255} : dbcell::number<uint8_t>(group);
    mTool = dbcell::nameIndex(record.cell(Vx::hashStringConst("Tool")), kToolNames);
    mFlags = static_cast<uint8_t>(dbcell::bits(record.cell(Vx::hashStringConst("Flag")), kFlagNames));
    for (const std::string& item : Vx::splitString(record.cell(Vx::hashStringConst("Values")), ',')) {
        if (dbcell::isBlank(item)) continue;
        // A decimal point decides the list: "3,0.5,10" gives the integers 3 and 10 and the float
        // 0.5. Each list has its own positions, so writing 1.0 instead of 1 moves a value to the
        // other list and shifts those after it.
        if (item.find('.') != std::string::npos) {
            mFloatValues.push_back(std::strtof(item.c_str(), nullptr));
        } else {
            mIntValues.push_back(dbcell::number<int32_t>(item));
        }
    }
    const std::string& learnXp = record.cell(Vx::hashStringConst("LearnXp"));
    // -1 marks a skill with no learning experience given, as distinct from a written 0.
    mLearnXp = dbcell::isNone(learnXp) ? int16_t{-1} : dbcell::number<int16_t>(learnXp);
}
