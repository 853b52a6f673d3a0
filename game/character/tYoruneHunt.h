#pragma once
#include <atomic>
#include <cstdint>

#include "character/tYorune.h"
#include "heroine/cYoruneHunt_BodyTexture.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cEasing.h"

class cChrAccessory;

// The heroine in her action outfits: the player with her cloth, her sword on her back, the
// oil ball that burns seasoning oil from her stores, the outfit textures of her body item,
// the effects of her skills' hits on their victims, and what the scripts ask of her (the aim
// by the pad's direction, the jump to the cloth's hit).
class tYoruneHunt : public tYorune {
public:
    static constexpr uint32_t kSwordSlot = 7;
    static constexpr uint32_t kOilBallSlot = 8;
    // A full oil portion lasts this many seconds of play.
    static constexpr float kOilSeconds = 120.0f;
    // The oil ball eases between its orbit and her head over this many frames.
    static constexpr float kOilBlendFrames = 120.0f;
    // The aim's cone and the aim point's distance along it.
    static constexpr float kAimReach = 800.0f;
    static constexpr float kAimHalfAngle = 45.0f;
    static constexpr float kAimPointDistance = 500.0f;
    // mUserFlag bits read here.
    static constexpr uint32_t USER_FLAG_ZURO_SWORD_OFF = 1u << 0;
    static constexpr uint32_t USER_FLAG_RIZAVODI_SWING = 1u << 5;
    // cSpecCharacter flag: the oil ball burns.
    static constexpr uint8_t kOilBallFlag = 1u << 0;

    explicit tYoruneHunt(const cChrDatabase* database = nullptr);
    ~tYoruneHunt() override;

    // --- Task and character slots.
    void start() override;
    void updateA() override;
    void updateB() override;
    void kill() override;
    void reset(uint8_t arg) override;
    void preUpdate() override;
    bool loadModel(const std::string& path) override;
    bool isVisible() const override;
    void restoreLife() override;
    void clearFrameRequests() override;
    void beginAction() override;
    void onHitGiven(tCharacter& target, iChrLife* life, DAMAGE_T& damage, const Vx::Vec3& contact,
                    const Vx::Vec3& direction) override;
    void moveHook() override;

    // --- The player's slots.
    void onGuardSuccess() override;
    const cChrRizavodi* getRizavodi() const override { return &mRizavodi; }
    cChrRizavodi* getRizavodi() override { return &mRizavodi; }
    Vx::Vec3 getFocusPoint(const Vx::Vec3& offset, bool noRotation) const override;
    void applyEquipment() override;
    // Switches the outfit's textures on the file system's finalize thread and waits for it;
    // she is hidden meanwhile.
    void onBodyEquipped(cDbItem* item) override;

    // --- Script services.
    // The character as the action heroine: the heroine's record in colour 0 or 2 (colour 4,
    // though she fights in it, does not count); null otherwise.
    static tYoruneHunt* asActionHeroine(tCharacter* character);
    // Turns her by the pad's direction bits (or her screen side), toward a target in the cone
    // when she is in the air or aims up or down, and sets mAimPoint 500 along the aim.
    void aimByDirection();
    // Jumps to a point 500 out from the cloth's hit along its normal (turned sideways under
    // ceilings close by) in 15 to 30 frames by the distance; the frames, or 0 without a hit.
    float jumpToClothHit();
    // The cloth jump's target from the hit point p with its normal n seen from the centre;
    // returns the jump's frames.
    static float calcClothJump(const Vx::Vec3& p, const Vx::Vec3& n, const Vx::Vec3& centre,
                               Vx::Vec3& target);

    // --- The rules of the frame, each on its own.
    // Burns the oil portion by the frame and takes a new one from the stores when it runs out.
    void updateOil(float dt);
    // The oil ball's visibility, effects, blend and orbit phase.
    void updateOilBall(float dt);
    // Whether the sword on her back is shown this frame.
    bool isSwordShown() const;
    // The oil ball's matrix: a figure-eight over her head, eased beside it during events.
    Vx::Matrix getOilBallMatrix() const;
    // The skill hit rules on a victim of her attack data's element.
    void applySkillHit(tCharacter& victim, DAMAGE_T& damage);
    // The action process has an event on; the oil ball rests beside her head then.
    static bool isEventRunning();

    cChrRizavodi mRizavodi;
    cYoruneHunt_BodyTexture mBodyTexture;
    std::atomic<uint8_t> mBodyReloading{0};
    float mOilPhase = 0.0f;
    Vx::cEasing<float> mOilBlend;
    Vx::Vec3 mAimPoint;
    uint8_t mTengaHit = 0;
};
