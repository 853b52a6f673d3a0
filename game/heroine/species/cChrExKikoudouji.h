#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "character/iChrEx.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Object.h"

class cChrPlatoon;
class iKikoudoujiBody;
class cKikoudoujiBodyKagami;
class cKikoudoujiBodyMagatama;
namespace Vx {
class cAudioChannel;
class cEftGroup;
}  // namespace Vx

// The shared state of the three bodies of the boss: as their summed HP falls past each
// threshold, the three start new attacks together, and which body does which rotates.
class cKikoudoujiCombination : public Vx::Object {
public:
    static constexpr uint16_t kActions[3] = {97, 98, 99};
    static constexpr float kThresholds[3] = {1.0f, 1.6f, 2.25f};
    static constexpr uint8_t kLastStage = 3;

    // The platoon's update callback, which owns the combination: the platoon keeps it as long
    // as it lives (its crowd slot is typed to crowds).
    struct CALLBACK_T {
        std::shared_ptr<cKikoudoujiCombination> mCombination;
        bool operator()(cChrPlatoon& platoon) const { return mCombination->onPlatoonUpdate(platoon); }
    };

    // Always true: the platoon stays.
    bool onPlatoonUpdate(cChrPlatoon& platoon);
    // The stage a summed HP asks for: 0 above 2.25, 1 above 1.6, 2 above 1.0, else 3.
    static uint8_t stageForHp(float sum);
    // The combination the platoon's callback owns, or null.
    static cKikoudoujiCombination* find(cChrPlatoon& platoon);

    uint8_t mStage = 0;
};

// The species behaviour of the three-bodied boss: every body joins the named platoon
// "Kikoudouji" (which carries the combination) and variants 1 and 2 carry the jewel and the
// mirror, to which the hooks go.
class cChrExKikoudouji : public iChrEx {
public:
    static constexpr const char* kPlatoonName = "Kikoudouji";
    enum : uint8_t { BODY_PLAIN = 0, BODY_MAGATAMA = 1, BODY_KAGAMI = 2 };
    static constexpr float kFormationDistance = 500.0f;

    explicit cChrExKikoudouji(tCharacter& owner);
    ~cChrExKikoudouji() override;

    void reset() override;
    void updateA() override;
    void updateB() override;
    void draw() override;

    // Kind 0 above, 2 left, 3 right of the fight: the stage's formation locator of the kind
    // when it has one, else 500 from the target point (or the entry target without a target).
    Vx::Vec3 getFormationPoint(uint8_t kind) const;
    iKikoudoujiBody* getBody() const { return mBody.get(); }

    // The extension of a Kikoudouji, or null (with the command's warning) for any other
    // character.
    static cChrExKikoudouji* find(tCharacter& boss, const char* command);

    // The script's operations on a boss. A command meant for another body kind, or for a boss
    // without a body, logs a warning and does nothing (answering null where it answers).
    static void commandStopAll(tCharacter& boss, bool fade);
    static Vx::Vec3 commandGetFormationPoint(tCharacter& boss, uint8_t kind);
    static Vx::cEftGroup* commandSpawnEffect(tCharacter& boss, const char* name, const Vx::Vec3& offset);
    static Vx::cAudioChannel* commandPlaySound(tCharacter& boss, uint16_t index, const Vx::Vec3& offset);
    static void commandClearPath(tCharacter& boss);
    static void commandStartPath(tCharacter& boss, int32_t frames, uint8_t curveKind, float curveParam);
    static void commandAddPathPoint(tCharacter& boss, const Vx::Vec3& offset);
    static void commandAimLaser(tCharacter& boss, const uint8_t* record, size_t size);
    static void commandStartLaser(tCharacter& boss, uint32_t effect0, uint32_t effect1);
    static void commandStopLaser(tCharacter& boss);
    static const Vx::Matrix* commandGetLaserMatrix(tCharacter& boss);
    static void commandReposition(tCharacter& boss);

    std::unique_ptr<iKikoudoujiBody> mBody;

private:
    static iKikoudoujiBody* findBody(tCharacter& boss, const char* command);
    static cKikoudoujiBodyMagatama* findMagatama(tCharacter& boss, const char* command);
    static cKikoudoujiBodyKagami* findKagami(tCharacter& boss, const char* command);
};
