// HUD texts: the bytes after a four-byte header laid out by a text widget in the sample HUD
// font (lines, ruby, tags, inline codes through the game HUD's hook with its icon table and an
// Xbox pad's record, a region), then the drawing's glyph walk into a buffer sized as the
// drawing sizes it, revealed part of the way.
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

#include "PAD_CONFIG_T.h"
#include "file/cResourceBmFont.h"
#include "font/cBmFontWriter.h"
#include "font/cSampleHudFont.h"
#include "graphics/sTexture.h"
#include "hud/sHud.h"
#include "input/iPadInterface.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "sConfig.h"
#include "support/FuzzSupport.h"
#include "widget/cFontData.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace {

constexpr uint32_t kXbox360 = 0x028E045E;

class NoPads : public Vx::iPadInterface {
public:
    void release() override {}
    bool enumerate() override { return true; }
};

class XboxPad : public Vx::iPadObject {
public:
    XboxPad() {
        setName("Pad");
        mProductId = kXbox360;
    }
    uint8_t getType() override { return 2; }
};

// The managers and the sample font as font kind 0, made once for the process.
struct FONTS_T {
    FONTS_T() {
        yoha::fuzz::enterTempFolder();
        const std::vector<uint8_t> bytes = yoha::tools::writeBmFont(yoha::tools::sampleHudFontDesc());
        mResource = std::make_unique<Vx::cResourceBmFont>(bytes.data(), bytes.size());
        mConfig = std::make_unique<::sConfig>();
        mTextures = std::make_unique<Vx::sTexture>();
        mHud = std::make_unique<Vx::sHud>();
        mGameHud = std::make_unique<::sHud>();
        mFonts = std::make_unique<Vx::sFont>();
        mPads = std::make_unique<Vx::sPad>(std::make_unique<NoPads>());
        mPads->getPads().push_back(std::make_unique<XboxPad>());
        mPads->setActiveIndex(0);
        mConfig->mPads.emplace_back("Pad", kXbox360);
        auto record = std::make_unique<Vx::sFont::FONT_T>();
        record->mName = "Sample";
        for (Vx::cFontData& variant : record->mData) {
            variant.mpFont = mResource.get();
            variant.mTextureId = 0x1234;
        }
        record->mData[1].mScale = 0.8f;
        mFonts->mFonts.push_back(std::move(record));
        mFonts->setExCodeHook(&::sHud::getExCodeCb);
    }
    std::unique_ptr<Vx::cResourceBmFont> mResource;
    std::unique_ptr<::sConfig> mConfig;
    std::unique_ptr<Vx::sTexture> mTextures;
    std::unique_ptr<Vx::sHud> mHud;
    std::unique_ptr<::sHud> mGameHud;
    std::unique_ptr<Vx::sFont> mFonts;
    std::unique_ptr<Vx::sPad> mPads;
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
