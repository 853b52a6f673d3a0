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

#include "math/Vector.h"

namespace Zarnik {
class CConstantBuffer;
class CImmutableBuffer;
class CInputLayoutData;
class CShader;
class CViewBase;
}  // namespace Zarnik

namespace Vx {

class tHudFont;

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

    // The text shaders (see HudTextShaders.h).
    enum TextShader : uint32_t { SHADER_PLAIN = 0, SHADER_OUTLINE, SHADER_DROP_SHADOW, SHADER_COUNT };

    // What the inline-code hook gives for the code between a "~" and the next one: the
    // texture to show, its window in texture coordinates and a size factor (a text multiplies
    // it by its 26-unit glyph height). The defaults are an empty icon.
    struct EXCODE_T {
        const Zarnik::CViewBase* mpView = nullptr;
        float mU = 0.0f;
        float mV = 0.0f;
        float mUvWidth = 1.0f;
        float mUvHeight = 1.0f;
        Vec2 mSize;
    };
    // Given the result and the text at a "~" (terminated; the code may run to its end).
    using ExCodeHook = void (*)(EXCODE_T& result, const char* text);

    sFont();
    ~sFont() override;

    // Bytes of the text unit at the start of the text: an inline code from its "~" to the
    // next one (or the end), a byte below 0x80, or a UTF-8 character. A sequence that is not
    // valid UTF-8 or runs past the end is one byte. Never more than the text holds; 0 for an
    // empty text.
    static uint32_t getCharLength(std::string_view text);
    // Bytes of the character at the start of the text: 1 below 0x80, the length of a valid
    // UTF-8 character, else 1 (the byte shows as the font's first glyph). 0 for an empty text.
    static uint32_t getUtf8Length(std::string_view text);
    // Characters of a text counted with getUtf8Length.
    static uint32_t countCharacters(std::string_view text);
    // Index i of the glyph index buffer: quad q = i / 6 takes 4q, 4q+2, 4q+1, 4q+2, 4q+3, 4q+1.
    static uint16_t glyphIndex(uint32_t i);

    // The "FontData" member of the preset file: an array of font objects, each appended as a
    // font record in order, its "Data" objects filling the variants. A value of the wrong
    // shape throws the JSON reader's type error; the records made before stay. Data objects
    // past the fifth have no variant and are logged.
    void readFontData(const picojson::value& value);
    // Null for an index with no font.
    const FONT_T* getFont(uint32_t kind) const { return kind < mFonts.size() ? mFonts[kind].get() : nullptr; }

    // The hook the game installs; null before (an icon then has no size and no texture).
    void setExCodeHook(ExCodeHook hook) { mExCodeHook = hook; }
    ExCodeHook getExCodeHook() const { return mExCodeHook; }
    // The hook's answer for the code at text; without a hook an empty icon, logged once.
    EXCODE_T resolveExCode(const char* text);

    // The text constants of a widget (28 floats, the 112 bytes of the text buffer): the
    // camera matrix for a 3D text or the screen's for a 2D one, the outline colour at the
    // widget's chain brightness in its group's colour, the drop-shadow colour and the
    // drop-shadow offset, (d x display scale, d x display scale) in 2D and (d, -d) in 3D.
    static void buildTextConstants(const tHudFont& widget, float out[kConstantBytes / sizeof(float)]);
    // Fills the text buffer for the widget, binds it at slot 0 and binds its glyph page (the
    // renderer's default texture when the page is not registered) to pixel slot 0. Main
    // thread, while rendering.
    void setupTextDraw(const tHudFont& widget);

    const Zarnik::CShader* getTextShader(uint32_t kind) const {
        return kind < SHADER_COUNT ? mTextShaders[kind].get() : nullptr;
    }
    const Zarnik::CInputLayoutData& getGlyphLayout() const { return *mpGlyphLayout; }
    const Zarnik::CImmutableBuffer* getGlyphIndexBuffer() const { return mpGlyphIndices.get(); }
    Zarnik::CConstantBuffer* getTextBuffer() const { return mpTextBuffer.get(); }

    std::vector<std::unique_ptr<FONT_T>> mFonts;
    // The font kind that widgets made without one of their own take (radar-chart value labels);
    // the game sets it once its fonts are read.
    uint8_t mDefaultFontKind = 0;

private:
    std::shared_ptr<Zarnik::CInputLayoutData> mpGlyphLayout;
    std::shared_ptr<Zarnik::CImmutableBuffer> mpGlyphIndices;
    std::shared_ptr<Zarnik::CConstantBuffer> mpTextBuffer;
    std::array<std::shared_ptr<Zarnik::CShader>, SHADER_COUNT> mTextShaders;
    ExCodeHook mExCodeHook = nullptr;
    bool mbNoHookLogged = false;
};

}  // namespace Vx
