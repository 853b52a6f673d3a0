// The widget base's layout keys: read from and written to a widget object of a layout file.
#include <cmath>
#include <cstdio>
#include <iterator>

#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace Vx {

// Reading and writing of "HudF" share this table, so a flag goes out and comes back under the same
// name. Renaming an entry leaves existing layout files with a name that no longer matches.
const char* const tHudBase::kHudFlagNames[18] = {
    "HIDE",        "FHD",
    "3D",          "BBD",
    "YBBD",        "BBD_NOSCALE",
    "ZTEST",       "NOZWRITE",
    "HSV",         "MOVEEND",
    "SCALEEND",    "ALPHAEND",
    "HIDE_BEHIND", "2DPOSYREV",
    "3DATTACH2D",  "SYNC_PARENT_DRAW_PRIORITY_OFFSET",
    "RTHUD",       "MOUSEOVER_DISABLE",
};

namespace {

const char* const kColorKeys[4] = {"color[0]", "color[1]", "color[2]", "color[3]"};

// The reader adds this base and the writer subtracts it, so a layout file holds priorities
// relative to it and both sides must use the same source.
uint16_t basePriority() {
    const sHud* hud = sHud::get();
    return hud ? hud->getBasePriority() : tHudBase::kDefaultPriority;
}

// A byte field that takes a read value only inside its range.
void readRanged(uint8_t& field, const picojson::object& object, const char* key, int32_t max,
                const tHudBase& w) {
    // Read at 32 bits so that the range test sees the whole number before it is narrowed. With a
    // maximum of 8, a value of 260 is refused here, whereas a cast to a byte first would turn it
    // into an acceptable 4.
    int32_t value = 0;
    if (!jsonGetS32(value, object, key)) return;
    if (value < 0 || value > max) {
        VX_WARNING("tHudBase::readJsonCommon: %s %d out of range 0-%d, kept %d (%s)", key, value, max,
                   static_cast<int>(field), w.mName.c_str());
        return;
    }
    field = static_cast<uint8_t>(value);
}

void setEasings(std::array<cEasing<float>, 3>& easings, const Vec3& v) {
    easings[0].setValue(v.x);
    easings[1].setValue(v.y);
    easings[2].setValue(v.z);
}

// Takes the values of this moment, so a widget written while it is animating is stored where it
// happens to be.
Vec3 currentOf(const std::array<cEasing<float>, 3>& easings) {
    return {easings[0].mCurrent, easings[1].mCurrent, easings[2].mCurrent};
}

// Nearest whole number, halves away from zero, never "-0".
float wholeNumber(float v) {
    // Rounding -0.3 gives -0.0, and adding 0.0f turns that into plain zero.
    return std::round(v) + 0.0f;
}

// The tenths a rotation is written with: the integer part, toward zero, of 10 v + 0.5.
float rotationTenths(float v) {
    // For example 1.26 becomes 13.1, then 13, and is written as 1.3. A rotation of 0.04 becomes
    // 0.9 and then 0, and when all three axes end at zero the writer leaves out "Rotate".
    return std::trunc(10.0f * v + 0.5f) * 0.1f + 0.0f;
}

std::string joinFloats(const float* v, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i) text += ',';
        text += floatToString(v[i]);
    }
    return text;
}

std::string hexText(uint32_t value) {
    // The longest text is "0x" with eight digits and the terminator, 11 characters.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

void tabs(std::string& out, uint8_t depth) {
    out.append(depth, '\t');
}

// Removes the comma of the last line written ("},\n" becomes "}\n").
void dropLastComma(std::string& out) {
    // The test also covers a list in which no entry was written: the text then ends in "[\n" and
    // stays as it is.
    if (out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == ',')
        out.erase(out.size() - 2, 1);
}

}  // namespace

// Fields are mostly passed in with their present content, so a missing key leaves them alone;
// mParentHash is the exception. The range-checked bytes also keep their value when the file holds
// a bad one.
void tHudBase::readJsonCommon(const picojson::object& object, bool force, bool classKeys) {
    // Generated widgets are skipped unless forced, and writeJsonCommon has the same gate, so the
    // two must agree on which widgets a layout file describes.
    if ((mState & STATE_GENERATED) && !force) return;
    if (std::string name; jsonGetString(name, object, "mName")) setName(std::move(name));
    int32_t preset = 0;
    if (jsonGetS32(preset, object, "mPreset")) mPreset = static_cast<uint8_t>(preset);
    std::string flags;
    // The flags are merged by OR: a file can switch a flag on but cannot clear one the widget
    // already has.
    if (jsonGetString(flags, object, "HudF"))
        mHudF |= flagsFromString(flags, kHudFlagNames, std::size(kHudFlagNames));
    jsonGetU32(mHash, object, "mHash");
    readRanged(mBlend, object, "mBlend", 13, *this);
    readRanged(mDrawPass, object, "mDrawPass", 3, *this);
    int32_t priority = 0;
    if (jsonGetS32(priority, object, "DrawPriority")) {
        // The stored number may be negative: with a base of 100, a stored -5 gives 95. The sum is
        // cut to 16 bits.
        DrawPriority = static_cast<uint16_t>(priority + basePriority());
    }
    jsonGetU32(mCameraFlag, object, "mCameraFlag");
    jsonGetFloat(mDensity, object, "mDensity");
    jsonGetFloat(mContrast, object, "mContrast");
    readRanged(mAlign, object, "mAlign", 8, *this);

    // The easings are set only when the key is present, so a file without it does not disturb a
    // running animation. Rotation and scale follow the same pattern.
    Vec3 v = currentOf(mPos);
    if (jsonGetVec3(v, object, "Position")) setEasings(mPos, v);
    jsonGetVec2(mCenterOffset, object, "mCenterOffset");
    v = currentOf(mRot);
    if (jsonGetVec3(v, object, "Rotate")) setEasings(mRot, v);
    v = currentOf(mScale);
    if (jsonGetVec3(v, object, "Scale")) setEasings(mScale, v);
    Vec2 size(mWidth, mHeight);
    if (jsonGetVec2(size, object, "WH")) {
        mWidth = size.x;
        mHeight = size.y;
        // The optional size easing gets the same size, so that it does not go on holding a
        // different one from mWidth and mHeight.
        if (mpSizeEasing) mpSizeEasing->setValue(size);
    }
    for (int i = 0; i < 4; ++i) {
        uint32_t c = 0;
        if (!jsonGetU32(c, object, kColorKeys[i])) continue;
        mColor[i].setValue(Color(c));
        // A colour other than white on any corner after the first marks the widget as
        // four-coloured. Nothing here takes the mark away again.
        if (i > 0 && c != 0xFFFFFFFFu) mState |= STATE_FOUR_COLORS;
    }
    // Cleared first, so that a file without the key means no parent instead of the hash of an
    // earlier read. Only the hash is stored here; the parent link itself is not made.
    mParentHash = 0;
    jsonGetU32(mParentHash, object, "ParentHash");
    readRanged(mAttachPlace, object, "mAttachPlace", 8, *this);
    jsonGetS16(mParentRelativeWidth, object, "mParentRelativeWidth");
    jsonGetS16(mParentRelativeHeight, object, "mParentRelativeHeight");
    std::string code;
    if (jsonGetString(code, object, "MouseOverCode") && !code.empty()) setMouseOverCode(code);
    // Comes last, so a class's own readJson finds the common fields already filled in.
    if (classKeys) readJson(object);
}

// Appends one object to the shared text and calls itself for inner widgets. Every object ends in a
// comma and a line break, so whoever closes the surrounding list has to remove the last comma.
void tHudBase::writeJsonCommon(JSON_WRITE_STATE_T& state) {
    if ((mState & STATE_GENERATED) && !state.mbForce) return;
    if (!state.mpText) return;
    std::string& out = *state.mpText;
    const sHud* hud = sHud::get();
    const uint8_t depth = static_cast<uint8_t>(state.mDepth + 1);
    const bool fullHd = (hud && hud->m1080Mode != 0) || (mHudF & HUDF_FHD) != 0;
    auto line = [&](const char* key, const std::string& value) {
        jsonWriteString(out, key, value, depth, ",");
    };

    tabs(out, state.mDepth);
    out += "{\n";
    line("Class", typeName());
    const int32_t base = hud ? hud->getBaseTaskList() : 0;
    const int32_t offset = getList() == kNoList ? 0 : static_cast<int32_t>(getList()) - base;
    if (offset != 0) line("TotOffset", std::to_string(offset));
    if (!mName.empty()) line("mName", mName);
    if (mPreset != 0) line("mPreset", std::to_string(mPreset));
    // A copy, so that writing in 1080 mode adds the FHD flag to the file without changing the
    // widget.
    uint32_t flags = mHudF;
    if (hud && hud->m1080Mode != 0) flags |= HUDF_FHD;
    if (flags != 0) line("HudF", flagsToString(flags, kHudFlagNames, std::size(kHudFlagNames)));
    // A value that is skipped here is not restored by the reader, which leaves the field
    // untouched. These tests must therefore match the values a new widget starts with.
    if (mBlend != 2) line("mBlend", std::to_string(mBlend));
    if (mDrawPass != 0) line("mDrawPass", std::to_string(mDrawPass));
    line("DrawPriority",
         std::to_string(static_cast<int32_t>(DrawPriority) - static_cast<int32_t>(basePriority())));
    if (mCameraFlag != 0) line("mCameraFlag", std::to_string(mCameraFlag));
    if (mDensity != 1.0f) line("mDensity", floatToString(mDensity));
    if (mContrast != 1.0f) line("mContrast", floatToString(mContrast));
    if (mAlign != CC) line("mAlign", std::to_string(mAlign));
    const Vec3 pos = currentOf(mPos);
    const float position[3] = {wholeNumber(pos.x), wholeNumber(pos.y), wholeNumber(pos.z)};
    line("Position", joinFloats(position, 3));
    if (mCenterOffset.x != 0.0f || mCenterOffset.y != 0.0f) {
        const float offsetXy[2] = {mCenterOffset.x, mCenterOffset.y};
        line("mCenterOffset", joinFloats(offsetXy, 2));
    }
    const Vec3 rot = currentOf(mRot);
    const float rotate[3] = {rotationTenths(rot.x), rotationTenths(rot.y), rotationTenths(rot.z)};
    if (rotate[0] != 0.0f || rotate[1] != 0.0f || rotate[2] != 0.0f) line("Rotate", joinFloats(rotate, 3));
    const Vec3 sc = currentOf(mScale);
    if (sc.x != 1.0f || sc.y != 1.0f || sc.z != 1.0f) {
        const float scale[3] = {sc.x, sc.y, sc.z};
        line("Scale", joinFloats(scale, 3));
    }
    // Full HD widgets keep the fractions of their size; the others are written in whole units.
    const float wh[2] = {fullHd ? mWidth : wholeNumber(mWidth), fullHd ? mHeight : wholeNumber(mHeight)};
    line("WH", joinFloats(wh, 2));
    for (int i = 0; i < 4; ++i) {
        const uint32_t c = mColor[i].mCurrent.value;
        if (c != 0xFFFFFFFFu) line(kColorKeys[i], hexText(c));
    }
    line("ParentHash", hexText(mpParent ? mpParent->mHash : 0u));
    if (state.mInnerKey != 0) line("InnerHudHash", hexText(state.mInnerKey));
    if (mAttachPlace != CC) line("mAttachPlace", std::to_string(mAttachPlace));
    if (mParentRelativeWidth != kNoRelativeSize)
        line("mParentRelativeWidth", std::to_string(mParentRelativeWidth));
    if (mParentRelativeHeight != kNoRelativeSize)
        line("mParentRelativeHeight", std::to_string(mParentRelativeHeight));
    if (mpMouseOverCode && !mpMouseOverCode->empty()) line("MouseOverCode", *mpMouseOverCode);

    std::vector<INNER_HUD_T> inner;
    // The class appends its own keys and hands back the inner widgets it wants nested in this
    // object.
    writeJson(out, depth, inner);
    if (!inner.empty()) {
        tabs(out, depth);
        out += "\"InnerHuds\":[\n";
        for (const INNER_HUD_T& entry : inner) {
            if (!entry.mpWidget) continue;
            // A copy for each entry, so that depth, force and key apply to that child alone. The
            // force is needed because inner widgets may be marked as generated and would otherwise
            // be skipped.
            JSON_WRITE_STATE_T innerState = state;
            innerState.mDepth = static_cast<uint8_t>(state.mDepth + 2);
            innerState.mbForce = true;
            innerState.mInnerKey = entry.mKey;
            entry.mpWidget->writeJsonCommon(innerState);
        }
        dropLastComma(out);
        tabs(out, depth);
        out += "],\n";
    }
    // This key is written unconditionally and last, without a comma, which lets every line before
    // it end in one.
    jsonWriteString(out, "mHash", hexText(mHash), depth, "");
    if (state.mpTexturePaths) collectTexturePaths(*state.mpTexturePaths);
    tabs(out, state.mDepth);
    out += "},\n";
}

// Finds the inner object whose "InnerHudHash" equals the hash of the name plus the index; the
// first match wins. The result points into the object passed in and is valid only as long as that
// lives. Null means no list or no match.
const picojson::object* findInnerHudJson(const picojson::object& object, const char* name, uint32_t index) {
    const picojson::value* list = jsonFind(object, "InnerHuds");
    if (!list || !list->is<picojson::array>()) return nullptr;
    const uint32_t key = hashString(name ? name : "") + index;
    for (const picojson::value& element : list->get<picojson::array>()) {
        if (!element.is<picojson::object>()) continue;
        const picojson::object& inner = element.get<picojson::object>();
        // Reset for each element, so that one without the key does not inherit the hash of the
        // element before it.
        uint32_t hash = 0;
        jsonGetU32(hash, inner, "InnerHudHash");
        if (hash == key) return &inner;
    }
    return nullptr;
}

}  // namespace Vx
