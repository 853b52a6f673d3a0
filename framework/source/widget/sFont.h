#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <picojson.h>

#include "system/Singleton.h"
#include "widget/cFontData.h"

namespace Zarnik {
class CConstantBuffer;
class CImmutableBuffer;
class CInputLayoutData;
}  // namespace Zarnik

namespace Vx {

// The font manager: the game's HUD fonts, and what every text draws with — the glyph vertex
// layout, the text constant buffer and one shared index buffer for up to 1024 glyph quads.
// Without a GPU context (plain tests, tools) the device makes the buffers at their first use.
class sFont : public Singleton, public GlobalInstance<sFont> {
public:
    static constexpr uint32_t kVariantCount = 5;
    static constexpr uint32_t kMaxQuads = 1024;
    static constexpr uint32_t kIndexCount = kMaxQuads * 6;  // 6144
    static constexpr uint32_t kConstantBytes = 112;
    // Position (three floats), colour (four bytes), glyph page coordinates (two floats) and
    // the channel selector (four bytes).
    static constexpr uint32_t kGlyphVertexBytes = 28;

    // One font of the preset file: its name and a variant per language ("Jp", "En", "Ct",
    // "Cs", "Kr"; "Sp" texts use "En").
    struct FONT_T {
        std::string mName;
        uint32_t mNameHash = 0;
        std::array<cFontData, kVariantCount> mData;
    };

    sFont();
    ~sFont() override;

    // Bytes of the text unit at the start of the text: an inline code from its "~" to the
    // next one (or the end), a byte below 0x80, or a UTF-8 character. A sequence that is not
    // valid UTF-8 or runs past the end is one byte. Never more than the text holds; 0 for an
    // empty text.
    static uint32_t getCharLength(std::string_view text);
    // Index i of the glyph index buffer: quad q = i / 6 takes 4q, 4q+2, 4q+1, 4q+2, 4q+3, 4q+1.
    static uint16_t glyphIndex(uint32_t i);

    // The "FontData" member of the preset file: an array of font objects, each appended as a
    // font record in order, its "Data" objects filling the variants. A value of the wrong
    // shape throws the JSON reader's type error; the records made before stay. Data objects
    // past the fifth have no variant and are logged.
    void readFontData(const picojson::value& value);
    // Null for an index with no font.
    const FONT_T* getFont(uint32_t kind) const { return kind < mFonts.size() ? mFonts[kind].get() : nullptr; }

    const Zarnik::CInputLayoutData& getGlyphLayout() const { return *mpGlyphLayout; }
    const Zarnik::CImmutableBuffer* getGlyphIndexBuffer() const { return mpGlyphIndices.get(); }
    Zarnik::CConstantBuffer* getTextBuffer() const { return mpTextBuffer.get(); }

    std::vector<std::unique_ptr<FONT_T>> mFonts;

private:
    std::shared_ptr<Zarnik::CInputLayoutData> mpGlyphLayout;
    std::shared_ptr<Zarnik::CImmutableBuffer> mpGlyphIndices;
    std::shared_ptr<Zarnik::CConstantBuffer> mpTextBuffer;
};

}  // namespace Vx
