#include "effect/cEftResChain.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "system/JsonGetters.h"

namespace Vx {

namespace {

// The head that the emitting kinds share.
void readEmitterKeys(EFT_EMITTER_T& record, const picojson::object& object) {
    jsonGetS16(record.mPrimNum, object, "mPrimNum");
    jsonGetS16(record.mGenDelay, object, "mGenDelay");
    jsonGetS16(record.mGenLife, object, "mGenLife");
    uint32_t genNum = record.mGenNum;
    if (jsonGetU32(genNum, object, "mGenNum")) record.mGenNum = static_cast<uint8_t>(genNum);
    jsonGetBytePair(record.mGenInt, object, "mGenInt");
    bool instancing = record.mbInstancing != 0;
    if (jsonGetBool(instancing, object, "mbInstancing")) record.mbInstancing = instancing ? 1 : 0;
    jsonGetFloat(record.mClipDistance, object, "mClipDistance");
}

// A 4-bit half of a byte: the low or high nibble.
void getNibble(uint8_t& byte, bool high, const picojson::object& object, const char* key) {
    uint32_t value = 0;
    if (!jsonGetU32(value, object, key)) return;
    const uint8_t nibble = static_cast<uint8_t>(value & 0x0F);
    byte = high ? static_cast<uint8_t>((byte & 0x0F) | (nibble << 4)) : static_cast<uint8_t>((byte & 0xF0) | nibble);
}

void getByte(uint8_t& out, const picojson::object& object, const char* key) {
    uint32_t value = out;
    if (jsonGetU32(value, object, key)) out = static_cast<uint8_t>(value);
}

void readParticleKeys(EFT_PARTICLE_T& record, const picojson::object& object) {
    jsonGetU32(record.mFlag, object, "mFlag");
    EFT_PARTICLE_T::EMITTER_T& e = record.mEmitter;
    getNibble(e.mGeomWay, false, object, "mEmitter.mGeomType");
    getNibble(e.mGeomWay, true, object, "mEmitter.mWay");
    jsonGetFloat(e.mStartDist, object, "mEmitter.mStartDist");
    jsonGetS16(e.mMoveTime, object, "mEmitter.mMoveTime");
    jsonGetEasingDesc(e.mSpd, object, "mEmitter.mSpd");
    jsonGetFloat(e.mYSpd, object, "mEmitter.mYSpd");
    jsonGetFloat(e.mGrav, object, "mEmitter.mGrav");
    jsonGetEasingDescVec3(e.mRot, object, "mEmitter.mRot");
    jsonGetFloat2(e.mRotRange, object, "mEmitter.mRotRange");

    EFT_PARTICLE_T::PARTICLE_T& q = record.mParticle;
    jsonGetRangeInt(q.mFadeIn, object, "mParticle.mFadeIn");
    jsonGetRangeInt(q.mLife, object, "mParticle.mLife");
    jsonGetRangeInt(q.mFadeOut, object, "mParticle.mFadeOut");
    getNibble(q.mPrimPolygon, false, object, "mParticle.mPrimType");
    getNibble(q.mPrimPolygon, true, object, "mParticle.mPolygon");
    getNibble(q.mAlign, false, object, "mParticle.mHAlign");
    getNibble(q.mAlign, true, object, "mParticle.mVAlign");
    if (const picojson::value* rgba = jsonFind(object, "mParticle.mRgba")) {
        // Start, middle and end colours, curve kind, parameter; a short list repeats its last.
        std::vector<int64_t> values;
        std::string text = rgba->is<std::string>() ? rgba->get<std::string>() : rgba->to_str();
        size_t pos = 0;
        while (pos <= text.size()) {
            const size_t comma = text.find(',', pos);
            const std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            values.push_back(static_cast<int64_t>(std::strtoull(item.c_str(), nullptr, 0)));
            if (comma == std::string::npos) break;
            pos = comma + 1;
        }
        auto at = [&values](size_t i) { return values[std::min(i, values.size() - 1)]; };
        if (!values.empty()) {
            q.mRgba.mFirst = static_cast<uint32_t>(at(0));
            q.mRgba.mSecond = static_cast<uint32_t>(at(1));
            q.mRgba.mThird = static_cast<uint32_t>(at(2));
            q.mRgba.mKind = static_cast<uint8_t>(at(3));
            q.mRgba.mParam = static_cast<uint8_t>(at(4));
        }
    }
    getByte(q.mHueRange, object, "mParticle.mHueRange");
    getByte(q.mRgbaLoop, object, "mParticle.mRgbaLoop");
    getNibble(q.mBlink, false, object, "mParticle.mBlink");
    getByte(q.mBlinkTime, object, "mParticle.mBlinkTime");
    jsonGetEasingDescSpread(q.mSpd, object, "mParticle.mSpd");
    jsonGetFloat(q.mSpdRange, object, "mParticle.mSpdRange");
    jsonGetFloat2(q.mYSpd, object, "mParticle.mYSpd");
    jsonGetFloat(q.mGrav, object, "mParticle.mGrav");
    jsonGetEasingDescSpread(q.mWidth, object, "mParticle.mWidth");
    jsonGetFloat(q.mWidthRange, object, "mParticle.mWidthRange");
    jsonGetEasingDescSpread(q.mHeight, object, "mParticle.mHeight");
    jsonGetFloat(q.mHeightRange, object, "mParticle.mHeightRange");
    for (int i = 0; i < 3; ++i) {
        const std::string rot = "mParticle.mRot[" + std::to_string(i) + "]";
        const std::string range = "mParticle.mRotRange[" + std::to_string(i) + "]";
        jsonGetEasingDescS16(q.mRot[i], object, rot.c_str());
        jsonGetRangeInt(q.mRotRange[i], object, range.c_str());
    }
}

}  // namespace

void cEftResChain::readKindKeys(EFT_ELEMENT_T& record, const picojson::object& object) {
    if (isEmitterKind(record.mEftKind)) readEmitterKeys(static_cast<EFT_EMITTER_T&>(record), object);
    // Each kind's own keys join here with the kind's class.
    switch (record.mEftKind) {
    case EFT_KIND_PARTICLE:
        readParticleKeys(static_cast<EFT_PARTICLE_T&>(record), object);
        break;
    default:
        break;
    }
}

}  // namespace Vx
