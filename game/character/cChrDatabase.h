#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "character/cChrDbModel.h"
#include "character/cChrDbResource.h"
#include "character/iChrDatabaseEx.h"
#include "math/Vector.h"

namespace Vx {
class cPath;
}
class tCharacter;
class cResourceCsvEnemyDropData;

// A character named together with the colour variants to load: an item of a character
// list ("Name", "Name/1/2"), as the related characters of a kind, the characters of a stage
// and the enemies of a tower floor are written.
struct RELATED_CHARACTER_T {
    std::string mName;
    uint32_t mNameHash = 0;  // hashString of mName
    std::vector<uint8_t> mColors;
};

// Reads a character list: comma-separated items (empty items dropped, nothing trimmed),
// each a name alone (colour 0) or a name followed by "/n" colour numbers in any base, each
// cut to 8 bits; "Name/" gives no colours. An empty text gives an empty list.
std::vector<RELATED_CHARACTER_T> chr_parseCharacterList(const std::string& text);

// The rates and classes of one body variant of a kind.
struct CHR_BODY_T {
    static constexpr size_t kArmorResistCount = 2;    // Melee, Shot
    static constexpr size_t kDamageCount = 5;         // Slash, Strike, Stab, Magic, None
    static constexpr size_t kDamageElementCount = 4;  // None, Fire, Water, Poison

    std::string mName;
    float mHp = 1.0f;
    float mAttack = 1.0f;
    float mDefense = 1.0f;
    float mDefenseMagic = 1.0f;
    float mKohaku = 1.0f;
    int16_t mArmor = 0;
    int8_t mArmorResist[kArmorResistCount] = {100, 100};
    int8_t mBackDamage = 120;
    int8_t mPercentDamage = 100;
    int8_t mDamage[kDamageCount] = {100, 100, 100, 100, 100};
    int8_t mDamageElement[kDamageElementCount] = {100, 100, 100, 100};
    int8_t mPoisonDamage = 100;
    int16_t mDebuffLag = 0;
    uint8_t mWeight = 255;  // 255: the kind's own class
};

// The read-only record of one kind of character, built from its character file: category,
// model and resource files, script paths, sizes and speeds, voices, bodies, genus, related
// characters, enemy drops and a species block. Every character of the kind reads it.
class cChrDatabase {
public:
    static constexpr size_t kCategoryCount = 6;
    static constexpr const char* kCategoryNames[kCategoryCount] = {"PC",     "NPC",   "NpcGod",
                                                                   "NpcPet", "Enemy", "Boss"};
    static constexpr uint8_t kNoCategory = 255;

    static constexpr size_t kFlagCount = 7;
    static constexpr const char* kFlagNames[kFlagCount] = {
        "Fly",          "FlyOnly",         "TurnDisable",       "NightEyeBright",
        "WaterPowerUp", "NoFar_ScreenOut", "NoCameraTempAdjust"};
    enum FLAG : uint32_t {
        FLAG_FLY = 1u << 0,
        FLAG_FLY_ONLY = 1u << 1,
        FLAG_TURN_DISABLE = 1u << 2,
        FLAG_NIGHT_EYE_BRIGHT = 1u << 3,
        FLAG_WATER_POWER_UP = 1u << 4,
        FLAG_NO_FAR_SCREEN_OUT = 1u << 5,
        FLAG_NO_CAMERA_TEMP_ADJUST = 1u << 6,
    };

    static constexpr size_t kWeightCount = 4;
    static constexpr const char* kWeightNames[kWeightCount] = {"Light", "Middle", "Heavy", "ExHeavy"};
    static constexpr size_t kGenusCount = 5;
    static constexpr const char* kGenusNames[kGenusCount] = {"BeastFoot2", "BeastFoot4", "Fly", "Aquatic",
                                                             "Undead"};

    enum VOICE : uint8_t {
        VOICE_ATTACK_W,
        VOICE_ATTACK_M,
        VOICE_ATTACK_S,
        VOICE_DAMAGE_W,
        VOICE_DAMAGE_M,
        VOICE_DAMAGE_S,
        VOICE_DEAD,
        VOICE_COUNT
    };

    static constexpr const char* kListPath = "Resource/ResList_Character.json";
    static constexpr const char* kEnemyDropPath = "Param/Game/EnemyDrop.csved";

    // Reads the character file at path. The file is taken from the file manager and given
    // back before returning. A file of the wrong JSON shape raises the JSON type error
    // (std::runtime_error); the record is then incomplete and not to be used.
    cChrDatabase(const std::string& name, const Vx::cPath& path);
    virtual ~cChrDatabase();
    cChrDatabase(const cChrDatabase&) = delete;
    cChrDatabase& operator=(const cChrDatabase&) = delete;

    // The category's folder name; empty for none.
    static const char* getCategoryName(uint8_t category);

    // The kind's script and data files: 0 script, 1 "Tdown" script, 2 AI script, 3 attack
    // data, 4 shot data; empty for other kinds.
    std::string makeScriptPath(uint32_t kind) const;
    // "Model/Character/<category>/<folder>/" then "Common/" (colour 255) or the colour's
    // two-digit folder, then the file name.
    std::string makeModelPath(uint8_t color, const std::string& file) const;
    uint32_t getGenus(uint8_t color) const;
    // The body block's weight class, or the kind's when the block is missing or has none.
    uint8_t getBodyWeight(uint8_t body) const;

    // The colour variant's resource, or null.
    cChrDbResource* getColorResource(uint8_t color) const {
        return color < mColorResources.size() ? mColorResources[color].get() : nullptr;
    }
    // The colours followed by each one's relative colours (one level). Colours that name no
    // colour resource are left out with a warning.
    std::vector<uint8_t> collectColors(const std::vector<uint8_t>& colors) const;
    // Requests the kind's archives for the colours (the main archive with the colour and
    // voice archives as dependents on the first load; references afterwards). wait makes the
    // requests synchronous and waits until the file manager is idle.
    void readResource(const std::vector<uint8_t>& colors, uint8_t wait);

    uint32_t mFlag = 0;
    uint32_t mGenus = 0;                                // for every colour
    std::unordered_map<uint8_t, uint32_t> mColorGenus;  // colour -> genus bits
    std::string mName;
    uint32_t mNameHash = 0;
    uint8_t mCategory = kNoCategory;
    std::unique_ptr<cChrDbResource> mResource;
    std::vector<std::unique_ptr<cChrDbResource>> mColorResources;
    std::unique_ptr<cChrDbModel> mModel;
    std::vector<CHR_BODY_T> mBodies;
    uint8_t mWeight = 0;
    uint16_t mHeight = 0;
    int16_t mHeightSit = 0;
    std::unordered_set<uint32_t> mSitAnimations;
    Vx::Vec3 mFieldOffset{0.0f, 0.0f, 0.0f};
    int16_t mFieldRadius = 0;
    Vx::Vec3 mStageEventOffset{0.0f, 0.0f, 0.0f};
    float mMoveSpeed[3] = {1.0f, 1.0f, 1.0f};
    uint8_t mMultiJump = 1;
    float mAerialSpeedRate = 1.0f;
    std::vector<int16_t> mVoices[VOICE_COUNT];
    float mVoiceDecayDistance = 1200.0f;
    // This kind's rows of the enemy drop table; null while the table is not loaded.
    const std::vector<cResourceCsvEnemyDropData>* mEnemyDrop = nullptr;
    std::vector<RELATED_CHARACTER_T> mRelatedCharacters;
    // The species' parameter block, made from the "Ex" object for the kinds that have one.
    std::unique_ptr<iChrDatabaseEx> mEx;
    // The species block, or null.
    iChrDatabaseEx* getEx() const { return mEx.get(); }
    // The character's model plays a main animation whose key is one of mSitAnimations.
    bool isListedAnimationPlaying(const tCharacter& character) const;

private:
    void readEx(const picojson::object& root, const std::string& path);
    void readMain(const picojson::object& main);
    void readVoices(const picojson::object& voices);
    void readBody(const picojson::object& element);
    void readGenus(const picojson::object& element);
};
