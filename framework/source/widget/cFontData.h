#pragma once
#include <cstdint>
#include <string>

#include <picojson.h>

namespace Vx {

class cResourceBmFont;

// One language variant of a HUD font: the bitmap font, its glyph texture and the scales a
// text lays its glyphs, lines and ruby out with.
class cFontData {
public:
    cFontData() = default;
    virtual ~cFontData() = default;

    // One "Data" object of a preset file's "FontData" entry; missing keys keep their values,
    // a missing "mCrScale" takes "mScale". The font file has to be loaded before: only a
    // registered file with its resource built is taken.
    void readJson(const picojson::object& object);

    // The registered font file's resource, never owned.
    const cResourceBmFont* mpFont = nullptr;
    std::string mTexturePath;
    uint32_t mTextureId = 0;
    float mScale = 1.0f;
    float mCrScale = 1.0f;
    float mRubyScale = 0.6666667f;
    float mCrSpace = 0.0f;
    float mRubyCrSpace = 0.0f;
};

}  // namespace Vx
