#include "effect/cEftResChain.h"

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

}  // namespace

void cEftResChain::readKindKeys(EFT_ELEMENT_T& record, const picojson::object& object) {
    if (isEmitterKind(record.mEftKind)) readEmitterKeys(static_cast<EFT_EMITTER_T&>(record), object);
    // Each kind's own keys join here with the kind's class.
    switch (record.mEftKind) {
    default:
        break;
    }
}

}  // namespace Vx
