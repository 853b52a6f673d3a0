#pragma once
#include "character/tPlayer.h"
#include "heroine/cloth/cChrRizavodi.h"

// The heroine, in either of her forms. Code that must know the heroine's task tests for this
// class; everything she does is tPlayer's or her form's.
class tYorune : public tPlayer {
public:
    explicit tYorune(const cChrDatabase* database = nullptr) : tPlayer(database) {}
    ~tYorune() override = default;
    // Her mode byte's low four bits take her colour at creation: the farming and action
    // queries read her form from them.
    void onCreate() override {
        tPlayer::onCreate();
        mPlayerMode = static_cast<uint8_t>((mPlayerMode & 0xF0) | (mColor & 0x0F));
    }
};

// The heroine's dark double: a plain character with her model and her own cloth, fighting on
// the other side. It drives the cloth through the same hooks as the action heroine; without a
// model it has no ribbon and every hook does only the character's work.
class tYoruneDark : public tCharacter {
public:
    // The cone the side aim searches: its reach and half-angle in degrees.
    static constexpr float kAimReach = 800.0f;
    static constexpr float kAimHalfAngle = 45.0f;

    explicit tYoruneDark(const cChrDatabase* database = nullptr);
    ~tYoruneDark() override;

    void start() override;
    void updateA() override;
    void updateB() override;
    void kill() override;
    void reset(uint8_t arg) override;
    void preUpdate() override;
    // Its automatic attacks cut.
    uint8_t getWeaponKind() const override { return 0; }
    void restoreLife() override;
    void clearFrameRequests() override;
    void beginAction() override;
    void moveHook() override;

    const cChrRizavodi* getRizavodi() const { return &mRizavodi; }
    cChrRizavodi* getRizavodi() { return &mRizavodi; }

    // Turns any character straight along the screen side it faces, or toward the nearest
    // character of another team in the cone that way: the direction velocity takes the
    // direction, the pitch follows it and a sideways direction squares the yaw.
    static void aimSide(tCharacter& character);
    // Points the character along d (x-y plane) as the aims do: the direction velocity, the
    // pitch from d and, when d has a sideways part, yaw -90 or 90.
    static void faceAimDirection(tCharacter& character, const Vx::Vec3& d);
    // d, or the unit x-y direction from the character's centre to the nearest character of
    // another team in the aim cone along d.
    static Vx::Vec3 findAimDirection(const tCharacter& character, const Vx::Vec3& d);

    cChrRizavodi mRizavodi;
};
