/*
 * Implements four seeded generators and cRandom, which owns one of them and maps its raw outputs
 * to ranges. Each next() counts the draw and advances the state; setSeed restarts both, so equal
 * seeds replay equal sequences.
 */
#include "system/cRandom.h"

#include <bit>

#include "system/sLogger.h"

namespace Vx {

namespace {

// The Knuth multiplier that spreads one word over the next.
uint32_t spread(uint32_t v, uint32_t add) {
    return 1812433253u * (v ^ (v >> 30)) + add;
}

}  // namespace

void cLCGs48::setSeed(uint32_t seed) {
    mSeed = seed;
    mCount = 0;
    // The seed fills bits 16 to 47 above a fixed low word: seed 1 gives 0x1330E.
    mState = (static_cast<uint64_t>(seed) << 16) | 0x330E;
}

uint64_t cLCGs48::next() {
    ++mCount;
    mState = mState * 0x5DEECE66Dull + 11;
    return (mState >> 17) & 0x7FFFFFFF;
}

void cXorShift32::setSeed(uint32_t seed) {
    mSeed = seed;
    mCount = 0;
    mX = seed;
}

uint64_t cXorShift32::next() {
    ++mCount;
    mX ^= mX << 13;
    mX ^= mX >> 7;
    mX ^= mX << 5;
    return mX;
}

cXorShift128::cXorShift128() {
    // Drawable before the first setSeed: the words of seed 1, while the seed word
    // itself reads 1 until a real seeding replaces it.
    setSeed(1);
    mSeed = 1;
}

void cXorShift128::setSeed(uint32_t seed) {
    mX = spread(seed, 0);
    mY = spread(mX, 1);
    mZ = spread(mY, 2);
    mW = spread(mZ, 3);
    mSeed = mW;
    mCount = 0;
}

uint64_t cXorShift128::next() {
    ++mCount;
    // Mixes the oldest word before the shift below overwrites it.
    const uint32_t t = mX ^ (mX << 11);
    mX = mY;
    mY = mZ;
    mZ = mW;
    mW = mW ^ (mW >> 19) ^ t ^ (t >> 8);
    return mW;
}

void cXorOshiro128::setSeed(uint32_t seed) {
    mS0 = seed;
    mS1 = mS0 * 0x5851F42D4C957F2Eull;
    mCount = 0;
}

uint64_t cXorOshiro128::next() {
    ++mCount;
    // Summed before the words advance, so the output reflects the old state.
    const uint64_t result = mS0 + mS1;
    mS1 ^= mS0;
    mS0 = std::rotl(mS0, 55) ^ mS1 ^ (mS1 << 14);
    mS1 = std::rotl(mS1, 36);
    return result;
}

cRandom::cRandom(uint32_t type) {
    switch (type) {
        case TYPE_LCGS48:
            mpRandom = new cLCGs48();
            break;
        case TYPE_XORSHIFT32:
            mpRandom = new cXorShift32();
            break;
        case TYPE_XORSHIFT128:
            mpRandom = new cXorShift128();
            break;
        case TYPE_XOROSHIRO128:
            mpRandom = new cXorOshiro128();
            break;
        default:
            VX_ERROR("cRandom: unknown generator type %u", type);
            break;
    }
}

// Takes over ownership; a null generator is accepted and makes next() return 0.
cRandom::cRandom(std::unique_ptr<iRandom> generator) : mpRandom(generator.release()) {}

cRandom::~cRandom() {
    delete mpRandom;
}

void cRandom::setSeed(uint32_t seed) {
    if (mpRandom) mpRandom->setSeed(seed);
}

uint64_t cRandom::next() {
    return mpRandom ? mpRandom->next() : 0;
}

int32_t cRandom::range(int32_t a, int32_t b) {
    // r is at most 65534 and the divisor is 65536, so the offset stays below the span.
    const uint64_t r = next() % 65535;
    // Unsigned subtraction avoids signed overflow, and adding 1 as a double keeps the full int32
    // span at 4294967296 instead of wrapping to 0.
    const double span = static_cast<double>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a)) + 1.0;
    // For range(1, 6) the span is 6: r = 32767 gives 2.99, offset 2, result 3; the largest r,
    // 65534, gives offset 5, result 6.
    const uint32_t offset = static_cast<uint32_t>(static_cast<double>(r) * span / 65536.0);
    return static_cast<int32_t>(static_cast<uint32_t>(a) + offset);
}

float cRandom::rangeFloat(float a, float b) {
    // For rangeFloat(0, 10), a remainder of 13107 gives unit 0.2 and result 2.
    const float unit = static_cast<float>(next() % 65535) / 65535.0f;
    return unit * (b - a) + a;
}

}  // namespace Vx
