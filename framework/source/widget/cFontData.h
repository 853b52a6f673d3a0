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
    // a missing "mCrScale" takes "mScale". The "Font" file is remembered by its path: it is
    // looked up each time it is needed (see getFont).
    void readJson(const picojson::object& object);

    // The font a text is laid out with. A named font file is found in the file manager on
    // every call and never kept: the archive that holds it is released and another read when
    // the text language changes, so a pointer kept from the preset read would dangle. Null
    // while the file is not registered and built. Without a named file, mpFont.
    const cResourceBmFont* getFont() const;

    // The path hash of the "Font" file, 0 when none is named.
    uint32_t mFontPathHash = 0;
    // A font owned by whoever set it, used when no file is named.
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
