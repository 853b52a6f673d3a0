// HUD texts: the bytes after a four-byte header laid out by a text widget in the sample HUD
// font (lines, ruby, tags, icons through a hook as the game's, a region), then the drawing's
// glyph walk into a buffer sized as the drawing sizes it, revealed part of the way.
//   byte 0: bit 0 ruby off, bit 1 a 3D text, bits 2-3 the ruby line space, bits 4-6 the
//           language, bit 7 a typewriter reveal;
//   byte 1: the alignment (any byte, also one outside the nine);
//   bytes 2-3: the region width.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "file/cResourceBmFont.h"
#include "font/cBmFontWriter.h"
#include "font/cSampleHudFont.h"
#include "support/FuzzSupport.h"
#include "system/sConfig.h"
#include "widget/cFontData.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace {

// "~Icon~" a whole texture, "~Wide~" twice as wide, other codes an empty icon.
void exCodeHook(Vx::sFont::EXCODE_T& result, const char* text) {
    if (std::strncmp(text, "~Icon~", 6) == 0) {
        result.mSize = Vx::Vec2(1.0f, 1.0f);
    } else if (std::strncmp(text, "~Wide~", 6) == 0) {
        result.mSize = Vx::Vec2(2.0f, 1.0f);
    }
}

// The managers and the sample font as font kind 0, made once for the process.
struct FONTS_T {
    FONTS_T() {
        yoha::fuzz::enterTempFolder();
        const std::vector<uint8_t> bytes = yoha::tools::writeBmFont(yoha::tools::sampleHudFontDesc());
        mResource = std::make_unique<Vx::cResourceBmFont>(bytes.data(), bytes.size());
        mConfig = std::make_unique<Vx::sConfig>();
        mHud = std::make_unique<Vx::sHud>();
        mFonts = std::make_unique<Vx::sFont>();
        auto record = std::make_unique<Vx::sFont::FONT_T>();
        record->mName = "Sample";
        for (Vx::cFontData& variant : record->mData) {
            variant.mpFont = mResource.get();
            variant.mTextureId = 0x1234;
        }
        record->mData[1].mScale = 0.8f;
        mFonts->mFonts.push_back(std::move(record));
        mFonts->setExCodeHook(&exCodeHook);
    }
    std::unique_ptr<Vx::cResourceBmFont> mResource;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sHud> mHud;
    std::unique_ptr<Vx::sFont> mFonts;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FONTS_T fonts;
    uint8_t header[4] = {0, 4, 0, 0};
    std::memcpy(header, data, size < 4 ? size : 4);
    const std::string text(reinterpret_cast<const char*>(data) + (size < 4 ? size : 4),
                           size < 4 ? 0 : size - 4);
    fonts.mConfig->mLanguage = static_cast<uint8_t>((header[0] >> 4) & 7);

    Vx::tHudFont widget;
    widget.mFontFlags = header[0] & Vx::tHudFont::FONT_RUBY_DISABLE;
    if (header[0] & 2) widget.mHudF |= Vx::tHudBase::HUDF_3D;
    widget.mCrRuby = static_cast<uint8_t>((header[0] >> 2) & 3);
    widget.mAlign = header[1];
    widget.setRegionWidth(static_cast<uint16_t>(header[2] | header[3] << 8));
    widget.setText(text);
    widget.refresh(1);

    std::vector<Vx::tHudFont::VERTEX_T> vertices(static_cast<size_t>(widget.getCharCount()) * 4);
    std::vector<Vx::tHudFont::ICON_T> icons;
    Vx::tHudFont::WALK_T walk;
    walk.mPageWidth = 512.0f;
    walk.mPageHeight = 512.0f;
    if (header[0] & 0x80) {
        widget.mScrollSpd = 1.0f;
        widget.mRevealPos = static_cast<float>(widget.getCharCount()) * 0.5f;
    }
    const uint32_t quads = widget.writeGlyphVertices(vertices.data(), widget.getCharCount(), walk, &icons);
    float sum = 0.0f;
    for (uint32_t i = 0; i < quads * 4; ++i) sum += vertices[i].mPos[0] + vertices[i].mU;
    for (const Vx::tHudFont::ICON_T& icon : icons) sum += icon.mPen.x + static_cast<float>(icon.mGlyph);
    volatile float sink = sum;
    (void)sink;
    return 0;
}
