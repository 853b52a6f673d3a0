/*
 * Runs the life of a skill: learning it, gaining experience, and raising and announcing its level.
 * For attack skills, addXp scales an amount, adds it to mXp under the data mutex, reads the level
 * off the shared experience table and calls levelUp when that level differs. The tables must be
 * set up before experience is added, since the last threshold is also the upper limit of mXp. The
 * derived classes call the iSkill version of resetLearned, learn or levelUp first and then update
 * their own state. Learning a soilwork skill also activates it through the database.
 */
#include "items/iSkill.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "farming/cSpecTanbo.h"
#include "file/cJsonUtil.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "items/cSpecDb.h"
#include "items/iSkillDatabase.h"
#include "sound/sAudio.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sAchieve.h"
#include "system/sLogger.h"

iSkill::TABLES_T iSkill::sTables;

namespace {

// The search resumes behind the inserted text, so a replacement that contains the token is not
// expanded again. The token must not be empty, because an empty one matches at each position and
// the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void playSkillSound() {
    if (sAudio* audio = sAudio::get()) audio->play(iSkill::kSoundPool, iSkill::kSound);
}

// Reads up to count numbers of a table; elements past count are ignored, a missing table
// or element keeps its default.
template <class T>
void readNumbers(const picojson::object& root, const char* name, T* out, size_t count, const char* path) {
    const picojson::value* table = Vx::jsonFind(root, name);
    if (!table) return;
    if (!table->is<picojson::array>()) {
        VX_WARNING("iSkill: Json type error : %s (%s)", name, path);
        return;
    }
    const picojson::array& values = table->get<picojson::array>();
    for (size_t i = 0; i < values.size() && i < count; ++i) {
        if (!values[i].is<double>()) {
            VX_WARNING("iSkill: Json type error : %s[%zu] (%s)", name, i, path);
            continue;
        }
        const double value = values[i].get<double>();
        // The range test has to come before the cast, since converting a double that does not fit
        // an integer type is undefined. The fraction is dropped: 99.9 becomes 99.
        if constexpr (std::is_integral_v<T>) {
            // Truncated; numbers outside the field's range (or NaN) keep the default.
            if (!(value >= 0.0 && value < 4294967296.0)) {
                VX_WARNING("iSkill: Value out of range : %s[%zu] (%s)", name, i, path);
                continue;
            }
            out[i] = static_cast<T>(value);
        } else {
            out[i] = static_cast<T>(value);
        }
    }
}

}  // namespace

// The base class is constructed first with the entry, which isKnownFromStart reads through
// getDatabase().
iSkill::iSkill(const iDatabase* database, uint32_t handle) : cDbItem(database, handle, 1) {
    mLevel = isKnownFromStart() ? 0 : kNotLearned;
}

bool iSkill::isKnownFromStart() const {
    const auto* entry = dynamic_cast<const iSkillDatabase*>(getDatabase());
    return entry && entry->isKnownFromStart();
}

// Built on the first call, which the language makes thread-safe. It is recursive, so code already
// holding it may call functions that lock it again.
std::recursive_mutex& iSkill::getDataMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void iSkill::readTables(const picojson::value& root, const char* path) {
    // Everything goes back to defaults first, so no value of an earlier read survives where the
    // new document lacks one.
    sTables = TABLES_T{};
    if (!root.is<picojson::object>()) {
        VX_WARNING("iSkill: Json type error : root (%s)", path);
        return;
    }
    const picojson::object& object = root.get<picojson::object>();
    readNumbers(object, "Skill_XpTable", sTables.mXpTable, TABLES_T::kXpCount, path);
    readNumbers(object, "Skill_StyleRankThreshold", sTables.mStyleRankThreshold, TABLES_T::kRankCount, path);
    readNumbers(object, "Skill_StyleBoost", sTables.mStyleBoost, TABLES_T::kBoostCount, path);
}

void iSkill::setupTables() {
    const Vx::cJsonUtil held(kTablePath);
    Vx::cResourceJson* json = held.getJson();
    if (json) {
        readTables(json->getRoot(), kTablePath);
    } else {
        VX_WARNING("iSkill::setupTables: Resource Not Found %s", kTablePath);
        sTables = TABLES_T{};
    }
}

void iSkill::resetLearned() {
    mLevel = isKnownFromStart() ? 0 : kNotLearned;
}

void iSkill::learn(bool showMessage) {
    // The level becomes 0 whatever it was before. Skills known from the start stop here, without
    // message, sound or hint flag.
    mLevel = 0;
    if (isKnownFromStart()) return;
    const iDatabase* entry = getDatabase();
    const bool attack = entry && entry->getCategory() == 7;
    iSpecWorld& world = sSpec::getWorld();
    if (showMessage && world.hasActionProcess()) {
        std::string kind = "Soilwork";
        if (attack) {
            // The bound keeps an unknown sub-category, such as 255, from indexing past the two
            // names.
            kind =
                entry->mSubCategory < 2 ? cSkillAttackDatabase::kSubCategoryNames[entry->mSubCategory] : "";
        }
        std::string text = Vx::cResourceCsv::getResourceText("Text/Game.csvtxt", "Skill_Learn");
        replaceAll(text, "~SkillKind~",
                   Vx::cResourceCsv::getResourceText("Text/PauseMenu.csvtxt", "Skill_Category_" + kind));
        replaceAll(text, "~SkillName~", entry ? entry->getName() : std::string());
        world.addMsgLog(text, kMessageColour, 0, 0);
        playSkillSound();
    }
    sSpec* spec = sSpec::get();
    cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    if (!event || event->getFlagByName("FreePlay")) return;
    const char* hint = attack ? "199_Sub_Yorune_Waza" : "199_Sub_Yorune_Nougi";
    // The flag is raised only if it exists, still reads 0 and event flags are not fixed, so a
    // value set by later progress is not overwritten.
    if (event->findEventFlagByName(hint) && event->getIntByName(hint) == 0 &&
        !spec->testFlags(sSpec::FLAG_EVENT_FLAG_FIX)) {
        event->setIntByName(hint, 1);
    }
}

void iSkill::postLevelUp() const {
    iSpecWorld& world = sSpec::getWorld();
    if (!world.hasActionProcess()) return;
    std::string text = Vx::cResourceCsv::getResourceText("Text/Game.csvtxt", "Skill_LevelUp");
    replaceAll(text, "~Skill~", getDatabase() ? getDatabase()->getName() : std::string());
    replaceAll(text, "~Level~", std::to_string(mLevel + 1));
    world.addMsgLog(text, kMessageColour, 0, 0);
}

// mLevel must already hold the new level, because the message and the test for the top level both
// read it.
void iSkill::levelUp() {
    postLevelUp();
    playSkillSound();
    if (mLevel != kMaxLevel) return;
    if (Vx::sAchieve* achieve = Vx::sAchieve::get()) {
        Vx::cScopedLock lock(*achieve);
        if (Vx::iAchieveData* data = achieve->findData(Vx::hashString("SkillXpMaster"))) data->unlock();
    }
}

void cSkillAttack::resetLearned() {
    iSkill::resetLearned();
    mSettingLevel = 0;
    mXp = 0;
}

void cSkillAttack::levelUp() {
    iSkill::levelUp();
    // The chosen level follows when it was directly below the new one: with setting 3, reaching
    // level 4 makes it 4. A player who had set it to 1 keeps 1.
    if (mLevel >= 0 && mSettingLevel + 1 == mLevel) mSettingLevel = static_cast<uint8_t>(mLevel);
}

// With thresholds 0, 100, 300 and 600, an experience of 299 gives level 1 and 300 gives level 2.
// The walk stops at the first threshold above xp, so the table has to ascend.
int8_t cSkillAttack::levelForXp(uint32_t xp) {
    // Stepping up from 0 keeps a short table (its missing thresholds are 0) from reading as
    // the top level.
    const TABLES_T& tables = getTables();
    int8_t level = 0;
    while (level < kMaxLevel && tables.mXpTable[level + 1] <= xp) ++level;
    return level;
}

void cSkillAttack::addXp(float amount, std::optional<int32_t> enemyLevel) {
    const sSpec* spec = sSpec::get();
    float x = amount;
    if (enemyLevel) {
        const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
        const float riceLevel = tanbo ? tanbo->calcIneLevel() : 0.0f;
        // The enemy is measured against (rice level + 1) * 10. At rice level 2.5 that is 35: an
        // enemy of level 45 gives d = 10 and a factor of 1.5, one of level 25 gives d = -10 and
        // 0.625. The factor ends at 0.25 for d of -20 or less and at 2 for 20 or more.
        const float d = static_cast<float>(*enemyLevel - static_cast<int32_t>((riceLevel + 1.0f) * 10.0f));
        if (d < 0.0f) {
            x *= 0.25f + 0.75f * std::clamp((d + 20.0f) / 20.0f, 0.0f, 1.0f);
        } else {
            x *= 1.0f + std::clamp(d / 20.0f, 0.0f, 1.0f);
        }
    }
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (date && !date->isDaytime()) x *= 1.3f;
    const uint32_t stage = sSpec::getWorld().getStageNameHash();
    if (stage == Vx::hashStringConst("HomeDojo")) {
        x *= 0.05f;
    } else if (stage == Vx::hashStringConst("Miyako_Hanasaka")) {
        x *= 0.1f;
    }
    const cSpecCharacter* heroine = spec ? spec->getCharacter(0) : nullptr;
    // The boost is a percentage: an enchant level of 20 multiplies by 1.2.
    if (heroine) x *= 1.0f + static_cast<float>(heroine->getEnchantLevel("SkillXpPlus")) / 100.0f;

    std::lock_guard lock(getDataMutex());
    // A positive amount yields at least 1 point however far it was scaled down: 8 points in
    // "HomeDojo" by day, without a boost, become 0.4 and count as 1. NaN adds nothing.
    const double gain = x < 1.0f && amount > 0.0f ? 1.0 : (std::isnan(x) ? 0.0 : static_cast<double>(x));
    const double top = getTables().mXpTable[TABLES_T::kXpCount - 1];
    // The sum is formed in double, which holds each 32-bit value exactly, and is clamped before
    // the cast so that it cannot wrap. The cast drops the fraction: a gain of 10.9 adds 10.
    mXp = static_cast<uint32_t>(std::clamp(static_cast<double>(mXp) + gain, 0.0, top));
    // An unlearned skill still collects experience, but its level stays at kNotLearned.
    if (!isLearned()) return;
    const int8_t level = levelForXp(mXp);
    if (level == mLevel) return;
    mLevel = level;
    levelUp();
}

void cSkillSoilwork::resetLearned() {
    iSkill::resetLearned();
    mbActive = false;
}

// Activation runs even for a skill known from the start, for which the base version returns early.
void cSkillSoilwork::learn(bool showMessage) {
    iSkill::learn(showMessage);
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (db && getDatabase()) db->setSoilworkSkillActive(getDatabase()->mCode, true);
}
