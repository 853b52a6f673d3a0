#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "file/cResourceBmFont.h"
#include "font/cBmFontWriter.h"
#include "font/cSampleHudFont.h"
#include "graphics/sTexture.h"
#include "widget/cFontData.h"
#include "widget/sFont.h"

namespace yoha::test {

// The sample HUD font as font kind 0 of a font manager: its resource made from the writer's
// bytes, every variant on the one page "Font/Sample_0.zktex". Remove it (or the manager)
// before it goes.
class SampleFont {
public:
    static constexpr const char* kPagePath = "Font/Sample_0.zktex";

    explicit SampleFont(Vx::sFont& fonts, const tools::BmFontDesc& desc = tools::sampleHudFontDesc())
        : mFonts(fonts) {
        const std::vector<uint8_t> bytes = tools::writeBmFont(desc);
        mResource = std::make_unique<Vx::cResourceBmFont>(bytes.data(), bytes.size());
        auto record = std::make_unique<Vx::sFont::FONT_T>();
        record->mName = "Sample";
        for (Vx::cFontData& variant : record->mData) {
            variant.mpFont = mResource.get();
            variant.mTexturePath = kPagePath;
            variant.mTextureId = Vx::sTexture::nameToId(kPagePath);
        }
        mFonts.mFonts.push_back(std::move(record));
    }
    ~SampleFont() { mFonts.mFonts.clear(); }

    Vx::cFontData& variant(size_t i) { return mFonts.mFonts.front()->mData[i]; }
    const Vx::cResourceBmFont& resource() const { return *mResource; }

private:
    Vx::sFont& mFonts;
    std::unique_ptr<Vx::cResourceBmFont> mResource;
};

// An inline-code hook as the game's: "~Icon~" is a whole texture of size 1, "~Wide~" one of
// size 2 x 1 showing the right half; anything else an empty icon.
inline void testExCodeHook(Vx::sFont::EXCODE_T& result, const char* text) {
    if (std::strncmp(text, "~Icon~", 6) == 0) {
        result.mSize = Vx::Vec2(1.0f, 1.0f);
    } else if (std::strncmp(text, "~Wide~", 6) == 0) {
        result.mU = 0.5f;
        result.mUvWidth = 0.5f;
        result.mSize = Vx::Vec2(2.0f, 1.0f);
    }
}

}  // namespace yoha::test
