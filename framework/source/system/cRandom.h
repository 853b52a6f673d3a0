#pragma once
#include <cstdint>
#include <memory>

namespace Vx {

// A seeded generator of raw outputs. Reseeding with the same value replays the
// same outputs, so owners that need a reproducible sequence keep the seed.
class iRandom {
public:
    virtual ~iRandom() = default;
    virtual void setSeed(uint32_t seed) = 0;
    virtual uint64_t next() = 0;
    virtual uint32_t getSeed() const = 0;
    // Draws since the last setSeed (or since construction).
    virtual uint32_t getCount() const = 0;
    // The 32-bit state word of generators that have one, else 0.
    virtual uint32_t getState() const = 0;
};

// The drand48 recurrence with the lrand48 output: 31-bit values.
class cLCGs48 : public iRandom {
public:
    cLCGs48() = default;
    void setSeed(uint32_t seed) override;
    uint64_t next() override;
    uint32_t getSeed() const override { return mSeed; }
    uint32_t getCount() const override { return mCount; }
    uint32_t getState() const override { return 0; }

private:
    uint32_t mSeed = 1;
    uint32_t mCount = 0;
    // Kept modulo 2^64; the output only reads bits 17..47, which the bits above 48 never reach.
    uint64_t mState = 0;
};

// 32-bit xorshift with the shift triple 13, 7, 5.
class cXorShift32 : public iRandom {
public:
    cXorShift32() { setSeed(1); }
    void setSeed(uint32_t seed) override;
    uint64_t next() override;
    uint32_t getSeed() const override { return mSeed; }
    uint32_t getCount() const override { return mCount; }
    uint32_t getState() const override { return mX; }

private:
    uint32_t mSeed = 1;
    uint32_t mCount = 0;
    uint32_t mX = 1;
};

// Four-word xorshift; the words are spread from the seed with the 1812433253 multiplier.
class cXorShift128 : public iRandom {
public:
    cXorShift128();
    void setSeed(uint32_t seed) override;
    uint64_t next() override;
    // After setSeed this is the derived fourth word, not the value passed in.
    uint32_t getSeed() const override { return mSeed; }
    uint32_t getCount() const override { return mCount; }
    uint32_t getState() const override { return 0; }

private:
    uint32_t mSeed = 1;
    uint32_t mCount = 0;
    uint32_t mX = 0;
    uint32_t mY = 0;
    uint32_t mZ = 0;
    uint32_t mW = 0;
};

// xoroshiro128+ (rotations 55 and 36, shift 14): full 64-bit outputs.
class cXorOshiro128 : public iRandom {
public:
    cXorOshiro128() = default;
    void setSeed(uint32_t seed) override;
    uint64_t next() override;
    uint32_t getSeed() const override { return 0; }
    uint32_t getCount() const override { return mCount; }
    uint32_t getState() const override { return 0; }

private:
    uint64_t mS0 = 1;
    uint64_t mS1 = 1;
    uint32_t mCount = 0;
};

// One owned generator chosen by type number, with the range draws every user needs.
// It has no lock: its owner serialises its use.
class cRandom {
public:
    enum Type : uint32_t {
        TYPE_LCGS48 = 0,
        TYPE_XORSHIFT32 = 1,
        TYPE_XORSHIFT128 = 2,
        TYPE_XOROSHIRO128 = 3,
    };

    // An unknown type leaves it without a generator: draws then give the lower bound.
    explicit cRandom(uint32_t type);
    // Adopts a generator of the caller's (a replayed or recorded source, for instance).
    explicit cRandom(std::unique_ptr<iRandom> generator);
    virtual ~cRandom();
    cRandom(const cRandom&) = delete;
    cRandom& operator=(const cRandom&) = delete;

    // [a, b], both ends included.
    int32_t range(int32_t a, int32_t b);
    // [a, b), the upper end never reached.
    float rangeFloat(float a, float b);

    void setSeed(uint32_t seed);
    // The generator's next raw output (0 without a generator).
    uint64_t next();

    iRandom* getGenerator() const { return mpRandom; }

private:
    iRandom* mpRandom = nullptr;
};

}  // namespace Vx
