#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "heroine/species/cKikoudoujiBody.h"
#include "math/Matrix.h"

// The laser's parameters as the script's data lays them out, read in place: the script keeps
// its data alive while the laser uses it.
//   0 u16 kind (0 poison, 1 slow, others touch nobody)   2 u8 default axis code of joint "Y"
//   4 f32 range   8 f32 half width   12 f32 aiming cone (degrees)   16 f32 edge spread (degrees)
//   20 u16 HP divisor + u16 ramp frames (poison), or f32 speed rate (slow)
//   24 u32 lifetime in frames (slow)
class cKikoudoujiLaserParam {
public:
    static constexpr size_t kSize = 28;
    enum : uint16_t { KIND_POISON = 0, KIND_SLOW = 1 };

    explicit cKikoudoujiLaserParam(const uint8_t* bytes) : mBytes(bytes) {}

    uint16_t getKind() const { return read<uint16_t>(0); }
    uint8_t getAxis() const { return mBytes[2]; }
    float getRange() const { return read<float>(4); }
    float getHalfWidth() const { return read<float>(8); }
    float getCone() const { return read<float>(12); }
    float getSpread() const { return read<float>(16); }
    uint16_t getHpDivisor() const { return read<uint16_t>(20); }
    uint16_t getRampFrames() const { return read<uint16_t>(22); }
    float getSpeedRate() const { return read<float>(20); }
    uint32_t getLifetime() const { return read<uint32_t>(24); }

private:
    template <class T>
    T read(size_t offset) const {
        T value;
        std::memcpy(&value, mBytes + offset, sizeof(T));
        return value;
    }
    const uint8_t* mBytes;
};

// The mirror: aims a band of light from the joint "Y" and, while it is on, poisons or slows
// every character of the other teams whose centre lies in the band (tested in the x-y plane,
// the fight being seen from the side).
class cKikoudoujiBodyKagami : public iKikoudoujiBody {
public:
    static constexpr const char* kPoisonName = "KikoudoujiKagamiLaser_Poison";
    static constexpr const char* kSlowName = "KikoudoujiKagamiLaser_Slow";
    static constexpr float kPoisonLinger = 4.0f;
    static constexpr uint8_t kBuffHpSub = 1;
    static constexpr uint8_t kBuffSpeedRate = 6;
    // The beam's origin in the frame of the joint "Y".
    static constexpr float kOrigin[3] = {0.0f, 100.0f, -75.0f};

    struct LASER_T {
        uint8_t mLaserOn = 0;
        // Translation the origin, second row the up axis, third row the forward axis.
        Vx::Matrix mLaserMatrix;
        const uint8_t* mLaserParam = nullptr;
        uint32_t mLaserEffects[2] = {0, 0};
    };
    // One edge line of the band in the x-y plane.
    struct EDGE_T {
        Vx::Vec2 mPoint;
        Vx::Vec2 mDirection;
    };

    explicit cKikoudoujiBodyKagami(cChrExKikoudouji& owner);
    ~cKikoudoujiBodyKagami() override;

    void reset() override;
    // The hit test of the beam.
    void updateB() override;

    // Takes the record (null, or shorter than the record, is refused with a warning) and
    // points the beam along its axis of the joint "Y", or at the boss's target when that lies
    // within range and cone. The beam stays off.
    void aimLaser(const uint8_t* record, size_t size);
    // The beam on, shown by the two effect groups; the groups held before fade out.
    void startLaser(uint32_t effect0, uint32_t effect1);
    void stopLaser();
    // Side 1 the upper edge, 0 the lower.
    EDGE_T getLaserEdge(uint8_t side) const;
    // Whether the point (x, y) lies inside the band whose origin is at originX.
    static bool isInBand(const EDGE_T& upper, const EDGE_T& lower, float originX, const Vx::Vec2& point);

    LASER_T mLaser;

private:
    void fadeLaserEffects();
    void applyPoison(tCharacter& target, const cKikoudoujiLaserParam& param) const;
    void applySlow(tCharacter& target, const cKikoudoujiLaserParam& param) const;
};
