/*
 * Fills one sound's entry from its JSON object, turning the category name into a number and the
 * path into a hash used as the lookup key. The name is matched by hash against a fixed table; a
 * name without a match is logged and counts as the first category.
 */
#include "audio/cAudioDatabase.h"

#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace Vx {

void cAudioDatabase::read(const picojson::object& object) {
    jsonGetString(mPath, object, "mPath");
    jsonGetBool(mbLoop, object, "mbLoop");
    jsonGetBool(mbStream, object, "mbStream");
    // The getter writes 32 bits and the field has 8, so a local takes the value.
    uint32_t maxCount = mMaxCount;
    if (jsonGetU32(maxCount, object, "mMaxCount")) mMaxCount = static_cast<uint8_t>(maxCount);
    jsonGetString(mArchivePath, object, "mArchivePath");
    jsonGetU32(mLoopBegin, object, "mLoopBegin");
    jsonGetU32(mLoopEnd, object, "mLoopEnd");
    // A missing category reads as the text of a JSON null.
    std::string category = "null";
    jsonGetString(category, object, "mCategory");
    mCategory = getCategoryFromName(category);
    mNameHash = hashNameFnv(mPath.c_str());
}

uint8_t cAudioDatabase::getCategoryFromName(const std::string& name) {
    // The position in this table is the category number, so the order must stay: "VOICE" gives 2.
    static constexpr uint32_t kNames[] = {hashStringConst("BGM"), hashStringConst("SE"), hashStringConst("VOICE"),
                                          hashStringConst("ENV")};
    const uint32_t hash = hashString(name);
    for (uint8_t i = 0; i < 4; ++i) {
        if (kNames[i] == hash) return i;
    }
    VX_WARNING("cAudioDatabase::getCategoryFromName: Unknown category (%s)", name.c_str());
    return 0;
}

}  // namespace Vx
