// The text widget's layout members.
#include <algorithm>

#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "widget/tHudFont.h"

namespace Vx {

namespace {

// Only plain printable text is written: a layout file keeps no control character and no
// part of a multi-byte character.
bool isPlainText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        // Read as unsigned, so bytes from 0x80 up land above 127 whether char is signed or not.
        const auto b = static_cast<uint8_t>(c);
        return b >= 32 && b <= 127;
    });
}

// Goes through a 32-bit temporary, so the field keeps its value when the key is absent. A number
// too large for T loses its high bits: 256 read into a uint8_t gives 0.
template <class T>
void readUnsigned(T& out, const picojson::object& object, const char* key) {
    uint32_t value = 0;
    if (jsonGetU32(value, object, key)) out = static_cast<T>(value);
}

void readColor(cEasing<Color>& easing, const picojson::object& object, const char* key) {
    // setValue below runs whether or not the key was found, so the value starts as the current
    // colour and a missing key puts that colour back.
    uint32_t value = easing.mCurrent.value;
    jsonGetU32(value, object, key);
    easing.setValue(Color(value));
}

}  // namespace

void tHudFont::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    (void)inner;
    // With a CSV path only the reference is written, since readJson fetches the text through it
    // again.
    if (!mCsvPath.empty()) {
        jsonWriteString(text, "mCsvPath", mCsvPath, depth, ",");
        jsonWriteString(text, "mCsvCode", mCsvCode, depth, ",");
    } else if (isPlainText(mText)) {
        jsonWriteString(text, "mText", mText, depth, ",");
    }
    // From here on a field is written only when it differs from the value it is compared with. The
    // reader leaves a field alone when its key is missing, so the constants must match what a new
    // widget starts with.
    if (mFontKind != 0) jsonWriteU8(text, "mFontKind", mFontKind, depth, ",");
    if (mScrollSpd != 0.0f) jsonWriteFloat(text, "mScrollSpd", mScrollSpd, depth, ",");
    if (mOutlineColor.mCurrent.value != 0xFF000000u)
        jsonWriteHex(text, "OutlineColor", mOutlineColor.mCurrent.value, depth, ",");
    if (mExCodeColor.mCurrent.value != 0xFFFFFFFFu)
        jsonWriteHex(text, "ExCodeColor", mExCodeColor.mCurrent.value, depth, ",");
    if (mDropShadowOffset != 0.0f) jsonWriteFloat(text, "mDropShadowOffset", mDropShadowOffset, depth, ",");
    if (mDropShadowColor.value != 0xFF000000u)
        jsonWriteHex(text, "mDropShadowColor", mDropShadowColor.value, depth, ",");
    if (mCrRate != 1.0f) jsonWriteFloat(text, "mCrRate", mCrRate, depth, ",");
    if (mCrRuby != 0) jsonWriteU8(text, "mCrRuby", mCrRuby, depth, ",");
    if (mRegionWidth != 0) jsonWriteU16(text, "mRegionWidth", mRegionWidth, depth, ",");
    if (mRegionHeight != 0) jsonWriteU16(text, "mRegionHeight", mRegionHeight, depth, ",");
    if (mRegionOriginScale.x != 1.0f || mRegionOriginScale.y != 1.0f)
        jsonWriteVec2(text, "mRegionOriginScale", mRegionOriginScale, depth, ",");
    if (mFontFlags != 0)
        jsonWriteString(text, "FontFlag", flagsToString(mFontFlags, kFontFlagNames, kFontFlagCount), depth,
                        ",");
}

void tHudFont::readJson(const picojson::object& object) {
    // Held in a local because the text must go in through setText, and only when no CSV path wins
    // below.
    std::string text = mText;
    jsonGetString(text, object, "mText");
    readUnsigned(mFontKind, object, "mFontKind");
    jsonGetFloat(mScrollSpd, object, "mScrollSpd");
    readColor(mOutlineColor, object, "OutlineColor");
    readColor(mExCodeColor, object, "ExCodeColor");
    jsonGetFloat(mDropShadowOffset, object, "mDropShadowOffset");
    readUnsigned(mDropShadowColor.value, object, "mDropShadowColor");
    jsonGetFloat(mCrRate, object, "mCrRate");
    readUnsigned(mCrRuby, object, "mCrRuby");
    readUnsigned(mRegionWidth, object, "mRegionWidth");
    readUnsigned(mRegionHeight, object, "mRegionHeight");
    jsonGetVec2(mRegionOriginScale, object, "mRegionOriginScale");
    jsonGetString(mCsvPath, object, "mCsvPath");
    jsonGetString(mCsvCode, object, "mCsvCode");
    std::string flags;
    // The names are added to the flags already set, so a layout can switch a flag on but not off.
    if (jsonGetString(flags, object, "FontFlag"))
        mFontFlags |= static_cast<uint8_t>(flagsFromString(flags, kFontFlagNames, kFontFlagCount));
    // Tests the member after the keys are read, so a path the widget already had still counts when
    // the object has none. If both a path and mText are present, the path wins.
    if (!mCsvPath.empty()) {
        setTextFromCsv(mCsvPath, mCsvCode);
    } else {
        setText(text);
    }
}

}  // namespace Vx
