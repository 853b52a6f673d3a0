/*
 * Turns the bytes of an effect file into a group header, element records and texture names. read
 * fetches the bytes through sEffect, and readBytes picks the reader by the first three bytes:
 * readRecords for the binary form, readInternal for the rest, which it parses as JSON and hands to
 * readJson. Fields start from defaults and are overwritten by what the file holds. Damage ends in
 * refuse, which empties the chain, while fail keeps what was read so far. Shape errors in the JSON
 * are thrown and become a refusal in readInternal, so a direct caller of readElement or
 * readTexture must catch them itself.
 */
#include "effect/cEftResChain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "effect/sEffect.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// Three characters without a terminating NUL, so compare by length and not as a C string. The byte
// after them in the file is the header size.
constexpr char kMagic[3] = {'e', 'f', 't'};

// The length test comes first, so an input of 0 to 2 bytes is not read here and goes to the JSON
// reader.
bool hasMagic(const uint8_t* bytes, size_t length) {
    return length >= 3 && std::memcmp(bytes, kMagic, 3) == 0;
}

// A value that ends the walk of numbered element keys, or leaves a texture block at its
// defaults: null, false, 0 or an empty text.
bool isEmptyValue(const picojson::value& value) {
    // Arrays and objects count as not empty even with nothing in them, so a numbered key holding
    // [] does not end the walk but throws in firstObject.
    if (value.is<picojson::null>()) return true;
    if (value.is<bool>()) return !value.get<bool>();
    if (value.is<double>()) return value.get<double>() == 0.0;
    if (value.is<std::string>()) return value.get<std::string>().empty();
    return false;
}

// The object that is the first element of the array a key holds. The JSON layer's type error
// for another shape, and this one for an empty array, reach the reader, which refuses the file.
const picojson::object& firstObject(const picojson::value& value, const char* key) {
    // The result points into the parsed tree and is valid while that tree lives. Entries after the
    // first are ignored.
    const picojson::array& array = jsonGetArray(value);
    if (array.empty()) throw std::runtime_error(std::string("\"") + key + "\" holds an empty array");
    return array.front().get<picojson::object>();
}

// Seeded with the current value and written back when the getter reports one, so a missing key
// keeps the default. The cast keeps the low 8 bits: 300 is stored as 44.
void getU8(uint8_t& out, const picojson::object& object, const char* key) {
    uint32_t value = out;
    if (jsonGetU32(value, object, key)) out = static_cast<uint8_t>(value);
}

// A flag byte: 1 for a number not 0.
void getFlag(uint8_t& out, const picojson::object& object, const char* key) {
    bool value = out != 0;
    if (jsonGetBool(value, object, key)) out = value ? 1 : 0;
}

// A count of 3 reads a Vec3 and any other count reads a Vec2, so out must hold at least two
// floats.
void getFloats(float* out, size_t count, const picojson::object& object, const char* key) {
    if (count == 3) {
        Vec3 v(out[0], out[1], out[2]);
        if (!jsonGetVec3(v, object, key)) return;
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        return;
    }
    Vec2 v(out[0], out[1]);
    if (!jsonGetVec2(v, object, key)) return;
    out[0] = v.x;
    out[1] = v.y;
}

}  // namespace

// Path, path hash and last error stay, which lets refuse clear the chain and still report. The
// pointer is nulled, so a second clear deletes nothing.
void cEftResChain::clear() {
    if (!mbBorrowed) delete mpHeader;
    mpHeader = nullptr;
    mRecords.clear();
    mTextureNames.clear();
}

// clear runs while the flag still describes the old header, so an owned one is freed before the
// borrowed pointer replaces it.
void cEftResChain::borrowHeader(EFT_GROUP_T* header) {
    clear();
    mpHeader = header;
    mbBorrowed = true;
}

// Replaces the header alone, while borrowHeader also drops records and names. The given header is
// copied, so the caller may let it go afterwards.
void cEftResChain::setHeader(const EFT_GROUP_T* header) {
    if (!mbBorrowed) delete mpHeader;
    mbBorrowed = false;
    mpHeader = new EFT_GROUP_T;
    if (header) {
        *mpHeader = *header;
    } else {
        mpHeader->setDefaults();
    }
}

// Returns false so that a reader can return its result directly. The reason must outlive the
// clear, so it may not point into the records or names.
bool cEftResChain::refuse(const char* reason) {
    VX_ERROR("cEftResChain::read: %s: %s", mPath.c_str(), reason);
    clear();
    mLastError = reason;
    return false;
}

// Unlike refuse it neither logs nor clears: the caller logs where that is wanted, and whatever was
// already read stays.
bool cEftResChain::fail(std::string text) {
    mLastError = std::move(text);
    return false;
}

// The path is stored before the bytes are read because refuse names it in the log. Without a size
// service the length is 0, and the JSON reader then gets an empty range.
bool cEftResChain::read(const char* path) {
    clear();
    mLastError.clear();
    // Reset after clear, which needs the old flag to know whether the header may be deleted.
    mbBorrowed = false;
    mPath = path ? path : "";
    mPathHash = path ? fnv1a32(path, std::strlen(path)) : 0;
    const sEffect* effect = sEffect::get();
    if (!effect || !effect->getFileData || !path) return fail("no file service");
    const uint8_t* bytes = effect->getFileData(path);
    if (!bytes) return fail("the file is missing");
    const uint64_t size = effect->getFileSize ? effect->getFileSize(path) : 0;
    return readBytes(bytes, static_cast<size_t>(size));
}

bool cEftResChain::readBytes(const uint8_t* bytes, size_t length) {
    mLastError.clear();
    if (!bytes) return refuse("no bytes");
    return hasMagic(bytes, length) ? readRecords(bytes, length) : readInternal(bytes, length);
}

// Does not test the magic itself; readBytes has done that. The position stays at or below length
// throughout, so length - pos cannot wrap around.
bool cEftResChain::readRecords(const uint8_t* bytes, size_t length) {
    clear();
    mLastError.clear();
    char reason[96];
    if (!bytes || length < 5) return refuse("the record form is shorter than its header");
    const size_t headerSize = bytes[3];
    if (headerSize < 5 || headerSize > length) {
        std::snprintf(reason, sizeof(reason), "header size %zu outside 5..%zu", headerSize, length);
        return refuse(reason);
    }
    // Defaults first, then the file's bytes over them: a short stored header keeps the defaults in
    // its tail. A longer one is cut to the struct, but reading goes on after its stored size, so a
    // 40-byte header yields 36 bytes and the records start at 40.
    setHeader();
    std::memcpy(mpHeader, bytes, std::min(headerSize, sizeof(EFT_GROUP_T)));
    size_t pos = headerSize;
    const uint32_t count = mpHeader->mEffectNum;
    for (uint32_t i = 0; i < count; ++i) {
        if (length - pos < 4) {
            std::snprintf(reason, sizeof(reason), "record %u past the end", i);
            return refuse(reason);
        }
        // The record size is little-endian: the bytes 0x2C 0x01 give 44 + 256 = 300. It includes
        // the record's own head.
        const size_t size = static_cast<size_t>(bytes[pos]) | (static_cast<size_t>(bytes[pos + 1]) << 8);
        const uint8_t kind = bytes[pos + 2];
        if (size < 4 || size > length - pos) {
            std::snprintf(reason, sizeof(reason), "record %u of size %zu outside the file", i, size);
            return refuse(reason);
        }
        // An unknown kind is stepped over by its stored size and does not fail the file, so fewer
        // records than mEffectNum may result.
        EftParamPtr record = createEftParam(kind);
        if (!record) {
            VX_WARNING("cEftResChain::readRecords: プリミティブ不正 %d", static_cast<int>(i));
            pos += size;
            continue;
        }
        // The copy overwrites mSize with the file's value, so the kind's own size is saved and put
        // back. For a kind of 80 bytes, a stored size of 100 copies 80 and skips 100; a stored
        // size of 60 copies 60 and leaves the last 20 at their defaults.
        const uint16_t kindSize = record->mSize;
        std::memcpy(record.get(), bytes + pos, std::min<size_t>(size, kindSize));
        record->mSize = kindSize;
        record->mEftKind = kind;
        mRecords.push_back(std::move(record));
        pos += size;
    }
    if (pos >= length) return refuse("no texture count");
    const uint32_t names = bytes[pos++];
    for (uint32_t i = 0; i < names; ++i) {
        // The search is bounded by the input, so a name whose NUL is missing is refused and not
        // read past the end. An empty name is accepted and kept.
        const void* end = pos < length ? std::memchr(bytes + pos, 0, length - pos) : nullptr;
        if (!end) {
            std::snprintf(reason, sizeof(reason), "texture name %u without its end", i);
            return refuse(reason);
        }
        const size_t nameLength = static_cast<const uint8_t*>(end) - (bytes + pos);
        mTextureNames.emplace_back(reinterpret_cast<const char*>(bytes + pos), nameLength);
        pos += nameLength + 1;
    }
    return true;
}

bool cEftResChain::readInternal(const uint8_t* bytes, size_t length) {
    clear();
    mLastError.clear();
    if (!bytes) return refuse("no bytes");
    picojson::value root;
    std::string error;
    const char* text = reinterpret_cast<const char*>(bytes);
    // A syntax error uses fail, since the chain is still empty at this point and the message is
    // already logged.
    jsonParse(root, text, text + length, &error);
    if (!error.empty()) {
        VX_ERROR("Jsonパースエラー : %s", error.c_str());
        return fail("Jsonパースエラー : " + error);
    }
    // A type error can arrive after the header and some records are in place; refuse throws those
    // away too.
    try {
        return readJson(root);
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
}

bool cEftResChain::readJson(const picojson::value& root) {
    if (!root.is<picojson::object>()) return refuse("the JSON root is not an object");
    const picojson::object& object = root.get<picojson::object>();
    const picojson::value* group = jsonFind(object, "Group");
    if (!group) {
        VX_ERROR("cEftResChain::readInternal: Groupが無い");
        return fail("cEftResChain::readInternal: Groupが無い");
    }
    const picojson::object& head = firstObject(*group, "Group");
    setHeader();
    // Both numbers are stored as the file gives them. In this form mEffectNum does not drive the
    // element loop, so it may differ from the number of records.
    getU8(mpHeader->mSize, head, "mSize");
    getU8(mpHeader->mEffectNum, head, "mEffectNum");
    jsonGetS8(mpHeader->mHueOfs, head, "mHueOfs");
    jsonGetS32(mpHeader->mGroupId, head, "mGroupId");
    jsonGetU32(mpHeader->mCameraF, head, "mCameraF");
    jsonGetU32(mpHeader->mWatchF, head, "mWatchF");
    jsonGetFloat(mpHeader->mScale, head, "mScale");
    getFloats(mpHeader->mIntensity, 3, head, "mIntensity");

    // The record joins the chain after its keys are read, so an element that throws is not added
    // half filled.
    auto readOne = [this](size_t index, const picojson::object& element) {
        std::string name;
        jsonGetString(name, element, "mEftKind");
        EftParamPtr record = createEftParam(eftKindFromName(name.c_str()));
        if (!record) {
            VX_WARNING("cEftResChain::readInternal: プリミティブ不正 %d", static_cast<int>(index));
            return;
        }
        readElement(*record, element);
        mRecords.push_back(std::move(record));
    };
    // An "Effects" array holds the element objects directly. Without it the elements sit under the
    // keys "0", "1", "2" and so on, each wrapped in an array, and the walk stops at the first gap:
    // with "0", "1" and "3" present, "3" is not read.
    if (const picojson::value* effects = jsonFind(object, "Effects")) {
        const picojson::array& array = jsonGetArray(*effects);
        for (size_t i = 0; i < array.size(); ++i) readOne(i, array[i].get<picojson::object>());
    } else {
        for (size_t i = 0;; ++i) {
            const std::string key = std::to_string(i);
            const picojson::value* value = jsonFind(object, key.c_str());
            if (!value || isEmptyValue(*value)) break;
            readOne(i, firstObject(*value, key.c_str()));
        }
    }

    if (const picojson::value* list = jsonFind(object, "Textures")) {
        for (const picojson::value& name : jsonGetArray(*list)) mTextureNames.push_back(name.get<std::string>());
    } else if (const picojson::value* block = jsonFind(object, "Texture")) {
        // picojson keeps an object as a std::map, so the names come in string order of their keys,
        // with "10" before "2", and not in file order.
        for (const auto& [key, name] : firstObject(*block, "Texture")) mTextureNames.push_back(name.get<std::string>());
    } else {
        VX_ERROR("cEftResChain::readInternal: Textureが無い");
        return fail("cEftResChain::readInternal: Textureが無い");
    }
    return true;
}

void cEftResChain::readTexture(EFT_TEXTURE_T& texture, const picojson::object& object) {
    jsonGetU32(texture.mHash, object, "mHash");
    getFloats(texture.mPos, 2, object, "mPos");
    getFloats(texture.mSize, 2, object, "mSize");
    getFloats(texture.mSpeed, 2, object, "mSpeed");
    jsonGetS16(texture.mRot, object, "mRot");
    getU8(texture.mAnmType, object, "mAnmType");
    getU8(texture.mAnmUFrame, object, "mAnmUFrame");
    getU8(texture.mAnmVFrame, object, "mAnmVFrame");
    getU8(texture.mAnmInterval, object, "mAnmInterval");
    getFlag(texture.mbAnmBlend, object, "mbAnmBlend");
    getFlag(texture.mbAnmIntervalLife, object, "mbAnmIntervalLife");
    getFloats(texture.mFBScale, 2, object, "mFBScale");
    jsonGetFloat(texture.mDistortion, object, "mDistortion");
    getU8(texture.mMaskFade, object, "mMaskFade");
    if (const picojson::value* offset = jsonFind(object, "mMaskOffset")) {
        // Up to four integers; a shorter list repeats its last one.
        std::vector<int32_t> values;
        // Entries after the fourth are ignored and each number keeps its low 8 bits. An empty list
        // leaves the offsets as they were: 10, 20 gives 10, 20, 20, 20.
        parseInts(*offset, values);
        if (!values.empty()) {
            for (size_t i = 0; i < 4; ++i) {
                texture.mMaskOffset[i] = static_cast<uint8_t>(values[std::min(i, values.size() - 1)]);
            }
        }
    }
    getFlag(texture.mbRandomFlipU, object, "mbRandomFlipU");
    getFlag(texture.mbRandomFlipV, object, "mbRandomFlipV");
}

// The record must have been created for the kind the object names, because readKindKeys casts it
// by mEftKind.
void cEftResChain::readElement(EFT_ELEMENT_T& record, const picojson::object& object) {
    std::string name;
    if (jsonGetString(name, object, "mEftKind")) {
        // An unknown name keeps the kind the record was created with.
        if (const uint8_t kind = eftKindFromName(name.c_str()); kind != EFT_KIND_UNKNOWN) record.mEftKind = kind;
    }
    jsonGetU32(record.mEftF, object, "mEftF");
    // A JSON element is never disabled.
    record.mEftF &= ~EFT_F_DISABLED;
    jsonGetS16(record.mDelay, object, "mDelay");
    jsonGetS16(record.mFadeIn, object, "mFadeIn");
    jsonGetS16(record.mLife, object, "mLife");
    jsonGetS16(record.mFadeOut, object, "mFadeOut");
    jsonGetFloat(record.mFieldRate, object, "mFieldRate");
    getU8(record.mBlend, object, "mBlend");
    getU8(record.mCulling, object, "mCulling");
    jsonGetS16(record.mPri, object, "mPri");
    getFloats(record.mIntensity, 3, object, "mIntensity");
    jsonGetFloat(record.mContrast, object, "mContrast");
    getFloats(record.mPos, 3, object, "mPos");
    getFloats(record.mRot, 3, object, "mRot");
    const std::pair<const char*, EFT_TEXTURE_T*> textures[] = {
        {"mTexBase", &record.mTexBase}, {"mTexMask", &record.mTexMask}, {"mTexFlow", &record.mTexFlow}};
    // A block that is absent or has an empty value such as null or 0 leaves that texture
    // untouched.
    for (const auto& [key, texture] : textures) {
        const picojson::value* value = jsonFind(object, key);
        if (value && !isEmptyValue(*value)) readTexture(*texture, firstObject(*value, key));
    }
    // Comes last because it depends on the mEftKind settled above.
    readKindKeys(record, object);
}

}  // namespace Vx
