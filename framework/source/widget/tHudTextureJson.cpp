// The texture layers: their textures per language, eased UV windows and layout members.
#include <algorithm>

#include "device/FileTexture.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "widget/tHudTexture.h"

namespace Vx {

// The position of a name is its bit number in Flag, so the order must follow the enum. These names
// are also what the layout stores.
const char* const tHudTexture::cTextureInfo::kFlagNames[kFlagCount] = {"FlipU", "FlipV", "UvScale",
                                                                       "UvScaleCenter", "Language"};
// Used both as the keys of "TextureHashs" and as the two-character path endings in the editor,
// which relies on that length.
const char* const tHudTexture::cTextureInfo::kLanguageNames[kLanguageCount] = {"Jp", "En", "Ct",
                                                                               "Cs", "Kr", "Sp"};

namespace {

// An eased value read from the layer object (a missing key keeps the current one), set and
// stopped.
void readEased(cEasing<float>& easing, const picojson::object& object, const char* key) {
    float value = easing.mCurrent;
    jsonGetFloat(value, object, key);
    easing.setValue(value);
}

// Leaves out a value equal to its fallback. The fallbacks passed by writeInternal must match the
// constructor's values, or a left-out value would read back differently into a new layer.
void writeEased(std::string& out, const char* key, const cEasing<float>& easing, float fallback,
                uint8_t depth) {
    if (easing.mCurrent != fallback) jsonWriteFloat(out, key, easing.mCurrent, depth, ",");
}

// The one object of an array-of-object member, or null for an empty array. Another shape
// throws the JSON reader's type error.
const picojson::object* firstObject(const picojson::value& member) {
    // Elements after the first are ignored.
    const picojson::array& array = jsonGetArray(member);
    if (array.empty()) return nullptr;
    return &array.front().get<picojson::object>();
}

}  // namespace

// The starting window covers the whole texture: origin 0, size 1, no rotation.
tHudTexture::cTextureInfo::cTextureInfo() {
    mTU.setValue(0.0f);
    mTV.setValue(0.0f);
    mTW.setValue(1.0f);
    mTH.setValue(1.0f);
    mUvRot.setValue(0.0f);
}

void tHudTexture::cTextureInfo::setTexture(const cTexture* texture) {
    if (!texture) {
        setTexture(nullptr, 0u);
        return;
    }
    setTexture(texture->getView().get(), texture->getId());
}

// The view is stored as given, without a lookup, and the id goes to every language. The two must
// belong together, because a later resolveView replaces the view with whatever the id names.
void tHudTexture::cTextureInfo::setTexture(const Zarnik::CViewBase* view, uint32_t id) {
    mpView = view;
    mIds.fill(id);
}

// A language outside the table uses slot 0. Without a texture registry the view becomes null, and
// the layer then counts as not in use although its ids remain.
void tHudTexture::cTextureInfo::resolveView(uint8_t language) {
    const sTexture* textures = sTexture::get();
    const uint32_t id = mIds[language < kLanguageCount ? language : 0];
    mpView = textures ? textures->getTextureView(id) : nullptr;
}

void tHudTexture::cTextureInfo::update(float delta) {
    mTU.update(delta);
    mTV.update(delta);
    mTW.update(delta);
    mTH.update(delta);
    mUvRot.update(delta);
}

void tHudTexture::cTextureInfo::readInternal(const picojson::value& member) {
    // An empty array has no layer object to read.
    const picojson::object* found = firstObject(member);
    if (!found) return;
    const picojson::object& object = *found;
    std::string flags;
    jsonGetString(flags, object, "Flag");
    // The flags are replaced even when the key is missing, unlike the eased values, which then
    // keep their current state.
    mFlags = static_cast<uint8_t>(flagsFromString(flags, kFlagNames, kFlagCount));
    readEased(mTU, object, "TU");
    readEased(mTV, object, "TV");
    readEased(mTW, object, "TW");
    readEased(mTH, object, "TH");
    readEased(mUvRot, object, "UvRot");

    // Two forms are accepted: an object with one id per language, or a single id under
    // "mTextureHash[0]". An empty "TextureHashs" array counts as absent and falls through to the
    // single id.
    const picojson::value* hashes = jsonFind(object, "TextureHashs");
    const picojson::object* perLanguage = hashes ? firstObject(*hashes) : nullptr;
    if (perLanguage) {
        for (size_t i = 0; i < kLanguageCount; ++i) {
            // A missing language only logs a warning; the remaining ones are still read.
            if (!jsonGetU32(mIds[i], *perLanguage, kLanguageNames[i])) {
                VX_WARNING("tHudTexture::cTextureInfo::readInternal: Texture Hash not found (%s)",
                           kLanguageNames[i]);
            }
        }
    } else {
        jsonGetU32(mIds[0], object, "mTextureHash[0]");
        for (size_t i = 1; i < kLanguageCount; ++i) mIds[i] = mIds[0];
    }
    // Comes last because the view depends on the ids just read.
    resolveView(hudTextLanguage());
}

void tHudTexture::cTextureInfo::writeInternal(std::string& out, const char* name, uint8_t depth) const {
    if (!isUsed()) return;
    const cJsonWriteScope scope(out, name, depth);
    const uint8_t inner = static_cast<uint8_t>(depth + 1);
    if (mFlags != 0) jsonWriteString(out, "Flag", flagsToString(mFlags, kFlagNames, kFlagCount), inner, ",");
    // Each optional value ends in a comma, which is valid only because a texture entry is written
    // after them in both branches below.
    writeEased(out, "TU", mTU, 0.0f, inner);
    writeEased(out, "TV", mTV, 0.0f, inner);
    writeEased(out, "TW", mTW, 1.0f, inner);
    writeEased(out, "TH", mTH, 1.0f, inner);
    writeEased(out, "UvRot", mUvRot, 0.0f, inner);
    // Equal ids collapse into the single form that readInternal spreads over all languages. With
    // ids 7,7,7,7,7,7 one entry is written; one differing id brings out the full table.
    if (std::all_of(mIds.begin(), mIds.end(), [this](uint32_t id) { return id == mIds[0]; })) {
        jsonWriteHex(out, "mTextureHash[0]", mIds[0], inner, "");
        return;
    }
    // Declared after the outer scope and therefore destroyed before it, so the nested member ends
    // first.
    const cJsonWriteScope hashes(out, "TextureHashs", inner, true);
    for (size_t i = 0; i < kLanguageCount; ++i) {
        jsonWriteHex(out, kLanguageNames[i], mIds[i], static_cast<uint8_t>(inner + 1),
                     i + 1 < kLanguageCount ? "," : "");
    }
}

void tHudTexture::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    (void)inner;
    // A layer not in use leaves no member, and readJson leaves a layer without a member as it was.
    for (uint32_t i = 0; i < LAYER_COUNT; ++i) mLayers[i].writeInternal(text, kLayerMembers[i], depth);
}

void tHudTexture::readJson(const picojson::object& object) {
    for (uint32_t i = 0; i < LAYER_COUNT; ++i) {
        if (const picojson::value* member = jsonFind(object, kLayerMembers[i]))
            mLayers[i].readInternal(*member);
    }
}

}  // namespace Vx
