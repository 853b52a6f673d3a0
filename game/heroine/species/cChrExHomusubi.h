#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "character/iChrEx.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Object.h"

class cChrPlatoon;

// The owner handle of one unnamed platoon that a boss keeps for the creatures it calls. Its
// release lets the manager drop the platoon once empty and kills the members still in it.
class cLocalPlatoon {
public:
    cLocalPlatoon() = default;
    virtual ~cLocalPlatoon();
    cLocalPlatoon(const cLocalPlatoon&) = delete;
    cLocalPlatoon& operator=(const cLocalPlatoon&) = delete;

    // Makes the platoon when there is none: kept while empty, its members' AI always running.
    void ensure();
    // The keep-empty bit cleared and the members killed; the id back to 0.
    void release();
    // The platoon while the manager still has it, else null.
    cChrPlatoon* find() const;

    uint32_t mPlatoonId = 0;
};

// The species behaviour of the fire boss. Hits shed pieces: three small ones each time its HP
// ratio drops past a multiple of 3 %, one larger one past a multiple of 5 %; the larger ones
// turn into spiders where they land, in a platoon of the boss's own, up to a cap. The spiders
// die with the boss.
class cChrExHomusubi : public iChrEx {
public:
    static constexpr const char* kSpiderName = "Diduvizo";
    static constexpr int16_t kSpiderAction = 242;
    static constexpr uint16_t kSpiderVoice = 252;
    static constexpr float kShedStepSmall = 0.03f;
    static constexpr float kShedStepLarge = 0.05f;
    static constexpr float kPieceLifeFrames = 180.0f;
    // A piece lands once it is this close above the ground.
    static constexpr float kLandHeight = 15.0f;
    static constexpr uint16_t kGroundMask = 0x1FF;

    enum : uint8_t { PIECE_SCATTER = 0, PIECE_SPAWN = 1 };

    // The pieces' flight: horizontal speed, the range of the starting vertical speed (units per
    // frame) and the vertical acceleration (units per frame per frame).
    struct PIECE_PARAM_T {
        static constexpr size_t kBytes = 16;
        float mSpeed = 0.0f;
        float mSpeedYMin = 0.0f;
        float mSpeedYMax = 0.0f;
        float mGravity = 0.0f;
    };

    // A shed piece in flight: its effect and sound follow its matrix.
    class cPiece : public Vx::Object {
    public:
        // Launched from the point with the parameters; the start of its effect and sound.
        cPiece(uint8_t kind, const Vx::Vec3& point, const PIECE_PARAM_T& param);
        // Fades the flight sound and effect out.
        ~cPiece() override;
        cPiece(const cPiece&) = delete;
        cPiece& operator=(const cPiece&) = delete;

        // One frame of flight for the boss's extension; false once landed (a spider may come
        // of it) or after its time in the air.
        bool update(cChrExHomusubi& boss);

        uint8_t mKind;
        Vx::Matrix mMatrix;
        Vx::Vec3 mVelocity;
        uint32_t mEffectId = 0;
        uint32_t mSoundKey = 0;
        float mFlightTime = 0.0f;
        // Falls back on these when no record is set any more.
        PIECE_PARAM_T mParam;
    };

    explicit cChrExHomusubi(tCharacter& owner);
    ~cChrExHomusubi() override;

    void reset() override;
    void updateA() override;
    void updateB() override;

    // The record the pieces fly by, copied from the script's data: a script may be unloaded
    // while its pieces still fly. Shared by every boss of the kind. A record too short is
    // logged and leaves the old one.
    static bool setPieceParam(std::span<const uint8_t> record);
    static void setPieceParam(const PIECE_PARAM_T& param);
    static void clearPieceParam();
    static std::optional<PIECE_PARAM_T> getPieceParam();

    // A spider at the point in the boss's platoon; null (warned) when the character database
    // has no spider.
    tCharacter* spawnDiduvizo(const Vx::Vec3& point);
    uint32_t getPlatoonId() const { return mLocalPlatoon.mPlatoonId; }
    void setDiduvizoMax(uint8_t count) { mDiduvizoMax = count; }
    uint8_t getScriptCounter() const { return mScriptCounter; }
    void incrementScriptCounter() {
        if (mScriptCounter != 255) ++mScriptCounter;
    }
    const std::vector<std::unique_ptr<cPiece>>& getPieces() const { return mPieces; }

    cLocalPlatoon mLocalPlatoon;
    uint8_t mDiduvizoMax = 3;
    int32_t mSpawnCount = 0;
    float mLastHpRate = 1.0f;
    uint8_t mScriptCounter = 0;

private:
    // Appends the pieces a drop of the HP ratio from old to new sheds at the point.
    void shedPieces(float oldRate, float newRate, const Vx::Vec3& point);

    std::vector<std::unique_ptr<cPiece>> mPieces;
};
