#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

#include "character/cChrLand.h"
#include "character/iChrDatabaseEx.h"
#include "character/tCharacter.h"
#include "heroine/cAttackSkillWatcher.h"
#include "math/cRangeValue.h"

class cAttackData;
class cChrAbilityContents;
class cChrAccessory;
class cChrRizavodi;
class cDbItem;
class cSkillAttack;
class cSkillAttackDatabase;
class cSpecCharacter;
class iChrBuff;
struct DAMAGE_T;

// The task of a character the player controls: what the heroine's classes share. It ties
// the character to the saved character state (equipment shown as accessories, skills, the
// enchantments) and adds the move kinds, the battle centre, the head accessories, the WP of
// attack skills, the timed guard, HP recovery and the enchantment bonuses.
class tPlayer : public tCharacter {
public:
    // The player block of a character record ("Ex"): the move speeds of each colour variant
    // and the dark double's rows.
    class cDatabaseEx : public iChrDatabaseEx {
    public:
        static constexpr uint8_t kColorCount = 5;
        static constexpr uint8_t kDarkCount = 3;
        struct COLOR_T {
            float mWalkSpeed = 0.0f;
            Vx::cRangeValue<float> mRunSpeed;
            Vx::cRangeValue<float> mRunMotionSpeed;
        };
        struct DARK_T {
            uint32_t mHp = 100;
            int16_t mAttack = 40;
        };
        // Reads the block's "ColorVariation" and "DarkYorune" arrays. Rows past the table's
        // size are ignored with a warning; an array or element of the wrong shape is logged
        // with the path and leaves its rows at their defaults.
        cDatabaseEx(const picojson::object& block, const std::string& path);

        COLOR_T mColors[kColorCount];
        DARK_T mDarks[kDarkCount];
    };

    enum MOVE_KIND : uint8_t { MOVE_WALK = 0, MOVE_RUN = 1, MOVE_SPRINT = 2 };
    static constexpr float kSprintFrames = 90.0f;
    static constexpr uint8_t kNoSkillSlot = 255;
    // The action whose move speed always comes from the record's speed table.
    static constexpr uint16_t kRecordSpeedAction = 271;
    // Accessory slots of the equipment: the one-handed pair, the two-handed weapon and the
    // two head pieces.
    static constexpr uint32_t kAccessoryWeaponL = 1;
    static constexpr uint32_t kAccessoryWeaponR = 2;
    static constexpr uint32_t kAccessoryWeapon2H = 3;
    static constexpr uint32_t kAccessoryHead1 = 5;
    static constexpr uint32_t kAccessoryHead2 = 6;

    explicit tPlayer(const cChrDatabase* database = nullptr);
    ~tPlayer() override;

    // --- Task and character slots.
    void start() override;
    void updateA() override;
    void updateB() override;
    void draw() override { tCharacter::draw(); }
    void kill() override;
    void reset(uint8_t arg) override;
    void resetMoveLimits() override;
    uint8_t getWeaponKind() const override;
    bool isPlayer() const override { return mPlayerNo < 8; }
    bool isInBattle() const override { return mInBattle != 0; }
    std::string getUserFlagName(uint32_t bit) const override;
    void beginAction() override;
    void onSpecialAttack(cChrCmdSpatk& command) override;
    void updateTimers(float dt) override;
    uint16_t getAttack() const override;
    uint16_t getDefense(uint8_t kind) const override;
    void onHitTaken(iChrLife* life, DAMAGE_T& damage, const Vx::Vec3& contact,
                    const Vx::Vec3& direction) override;
    float getMoveSpeed(uint8_t index) const override;
    // The hit pipeline's guard test of a player.
    bool acceptsAutoGuard(const Vx::Vec2& direction) const override { return canBlock(direction); }
    // The used bytes clear at the start of every frame on the ground.
    void clearFrameRequests() override;

    // --- The player's own slots.
    virtual void onGuardSuccess();
    // Resets the special-attack and combo command lines.
    virtual void cancelCommands();
    // The cloth weapon; the forms that carry one answer it.
    virtual const cChrRizavodi* getRizavodi() const { return nullptr; }
    virtual cChrRizavodi* getRizavodi() { return nullptr; }
    // The world point of a local offset: turned by the world matrix unless noRotation.
    virtual Vx::Vec3 getFocusPoint(const Vx::Vec3& offset, bool noRotation) const;
    // Shows the items of every equipment slot that holds one, in slot order.
    virtual void applyEquipment();
    virtual void onBodyEquipped(cDbItem* item) { (void)item; }

    // --- Equipment display.
    void showWeapon(cDbItem* item);
    void showHeadAccessory(cDbItem* item);
    // Shows the accessories of the set (0 one-handed, 1 two-handed) and hides the others.
    void showWeaponSet(uint8_t set);
    // 0 the one-handed pair is shown, 1 the two-handed weapon, 2 none.
    uint8_t getActiveWeaponSet() const;
    // 0 when the first accessory of the first list is shown, 1 when that of the second list
    // is, else 2: what raises the level of her attacks on shots and breakable objects.
    uint8_t getAccessoryState() const { return getActiveWeaponSet(); }
    // The equipment callbacks of the saved state.
    void onEquip(uint8_t slot, cDbItem* item);
    void onUnequip(uint8_t slot);
    // The head accessories' visibility for this frame.
    void updateHeadAccessories();

    // --- Skills, guard and bonuses (heroine/tPlayerSkill.cpp).
    // The level of the enchantment on the heroine's active list; 0 when it is not worn.
    int32_t getEnchantLevel(uint32_t code) const;
    // The WP price of a skill of the cost byte after "Fullthrottle" and the cost saving.
    float getSkillCost(uint8_t cost) const;
    bool canUseSkillSlot(uint8_t slot) const;
    // The database entry of the heroine's attack skill in the slot; null when it is empty.
    static const cSkillAttackDatabase* getSkillDatabase(uint8_t slot);
    // Pays the WP of the skill slot and starts its recovery delay.
    void payForSkill(uint8_t slot);
    void refundWp();
    cAttackSkillWatcher* getSkillWatcher(uint32_t skillHash);
    bool canBlock(const Vx::Vec2& direction) const;
    // The frames before a hit in which the guard button may have gone down.
    float getGuardWindow() const;
    void onAttackLanded(const cAttackData& data, tCharacter& victim, const DAMAGE_T& damage);
    bool isNoHealActive() const;
    // Kind 0 blow, 1 sword: the attack's hit effect and sound by its level.
    void setHitEffect(uint8_t kind);
    // The frame rules of phase A after the character's own step.
    void updateHunger();
    void updateGuts();
    void updateWpRefund(float dt);
    void updateWaterBonus();
    // The marker row that fired this frame (0 L1 to 2 L3), or -1.
    int8_t updateTreasureMarker(int32_t frame);
    // The marker row for a treasure at the distance on the frame: 2 within 1200 every 60
    // frames, 1 within 2400 every 105, 0 below 3599 every 150; -1 for none.
    static int8_t chooseTreasureMarker(float distance, int32_t frame);
    // The distance to the nearest treasure the marker points at; 3600 when there is none.
    float findTreasureDistance() const;
    void updateSkillWatchers();
    // Walk, Run or Sprint from the stick and how long she has run.
    void updateMoveKind(float dt);
    void updateSkillClocks(float dt);
    void updateHpRecovery(float dt);
    // The lines of the debug print, then printDebug prints them.
    std::vector<std::string> getDebugLines() const;
    void printDebug() const;
    // The container of the name, made when absent; null without abilities.
    cChrAbilityContents* getBonusContents(const char* name);
    // On easy difficulty.
    static bool isEasy();

    // One record per skill slot: the action the skill was last used in, its WP recovery delay,
    // the frames since, and whether a special line used the slot this frame.
    struct SKILL_USE_T {
        int16_t mAction = -1;
        uint8_t mDelay = 0;
        float mElapsed = 3600.0f;
        uint8_t mbUsed = 0;
    };
    static constexpr uint8_t kSkillSlotCount = 8;

    // The current work act, set by scripts: 0 "Standard", 1 "Taokoshi", 2 "Senbetsu",
    // 3 "Yoha", 4 "Jyosou", 5 "Syukaku", 6 "Hasagake", 7 "Dakkoku", 8 "Momisuri".
    uint8_t mAct = 0;
    uint8_t mInBattle = 0;
    // The mean centre of the engaged enemies, each raised by 0.75 x its height.
    Vx::Vec3 mBattleCenter;
    uint8_t mPendingSkillSlot = kNoSkillSlot;
    const cAttackData* mGuardAttack = nullptr;
    uint8_t mMoveKind = MOVE_WALK;
    float mRunTime = 0.0f;
    float mRunIdleTime = 1000.0f;
    cSpecCharacter* mSpec = nullptr;
    std::vector<cChrAccessory*> mWeaponsA;
    std::vector<cChrAccessory*> mWeaponsB;
    uint8_t mHeadInit = 0;
    uint32_t mHeadShown = 0;
    uint32_t mHeadHideRequest = 0;
    uint32_t mHeadHide = 0;
    SKILL_USE_T mSkillUse[kSkillSlotCount];
    std::vector<cAttackSkillWatcher> mSkillWatchers;
    // Frames since WP was last spent through a script; WP refills only after a while.
    float mWpIdleTime = 0.0f;
    float mWpRefund = 0.0f;
    float mWpRefundTime = 0.0f;
    cChrAbilityContents* mHungry = nullptr;
    iChrBuff* mHpAdd = nullptr;
    float mHpRecoverTime = 0.0f;
    cChrAbilityContents* mGuts = nullptr;
    // Foot trackers, left then right, that tell water and soil where a foot touched down.
    std::vector<cChrLand> mFootLands;

    // mWorkFlag: she works the rice plants.
    static constexpr uint32_t WORK_FLAG_INE = 0x400;
    uint32_t mWorkFlag = 0;

    // Whether she has a boss to keep in view this frame. The focus search comes with the
    // heroine's own update; until then mbBossFocus answers.
    bool hasBossFocus() const { return mbBossFocus != 0; }
    uint8_t mbBossFocus = 0;

private:
    void adjustHair(bool shown, bool kurumagasa);
    void applyHeadAccessory(uint8_t bit, uint32_t slot, uint8_t equipSlot);
};
