// The text widget's layout against the plainest measure of the same text: a walk that
// decodes the UTF-8 and sums advances and kerning straight from the font.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "file/cResourceBmFont.h"
#include "font/cBmFontWriter.h"
#include "font/cSampleHudFont.h"
#include "widget/cFontData.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace {

// Only the six bytes of the tag are compared, so more text may follow it. For other codes the
// result is left as it came.
void iconHook(Vx::sFont::EXCODE_T& result, const char* text) {
    if (std::strncmp(text, "~Icon~", 6) == 0) result.mSize = Vx::Vec2(1.0f, 1.0f);
}

// The sample font as font kind 0 and a Japanese text of 200 characters: kanji with their
// readings as ruby, kana, icons and two line feeds.
struct TextFixture {
    // The font variants keep a raw pointer to this object. Being declared first, it is destroyed
    // last, after fonts.
    std::unique_ptr<Vx::cResourceBmFont> font;
    std::unique_ptr<Vx::sHud> hud;
    std::unique_ptr<Vx::sFont> fonts;
    std::string text;

    TextFixture() {
        const std::vector<uint8_t> bytes = yoha::tools::writeBmFont(yoha::tools::sampleHudFontDesc());
        font = std::make_unique<Vx::cResourceBmFont>(bytes.data(), bytes.size());
        hud = std::make_unique<Vx::sHud>();
        fonts = std::make_unique<Vx::sFont>();
        auto record = std::make_unique<Vx::sFont::FONT_T>();
        for (Vx::cFontData& variant : record->mData) {
            variant.mpFont = font.get();
            variant.mTextureId = 0x1234;
        }
        fonts->mFonts.push_back(std::move(record));
        fonts->setExCodeHook(&iconHook);
        const std::string kanji = std::string(yoha::tools::kSampleKanji[0]) + yoha::tools::kSampleKanji[1];
        const std::string reading = "\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98";
        const std::string kana = "\xE3\x81\xA7\xE3\x81\x99\xE3\x81\xAE\xE3\x81\xA7";
        // 25 characters a piece.
        const std::string piece = "^" + kanji + "^" + reading + "^" + kana + "~Icon~" + kana + kana + kana +
                                  std::string(yoha::tools::kSampleKanji[2]);
        // Adds whole pieces only while the total stays within 200 characters; the loop below fills
        // the remainder one kana at a time. The limit is in characters as sFont counts them, not
        // in bytes.
        while (Vx::sFont::countCharacters(text) + Vx::sFont::countCharacters(piece) <= 200) {
            text += piece;
            if (text.size() % 3 == 0) text += "\n";
        }
        while (Vx::sFont::countCharacters(text) < 200) text += "\xE3\x81\xA7";
    }
};

// Built on the first call, ahead of the timed loop, and shared, so both benchmarks measure the
// same string and font.
TextFixture& fixture() {
    static TextFixture f;
    return f;
}

void BM_TextLayout(benchmark::State& state) {
    TextFixture& f = fixture();
    Vx::tHudFont widget;
    widget.setText(f.text);
    for (auto _ : state) {
        // The text was set before the loop, so an iteration covers the layout call without the
        // cost of setText.
        widget.calcWH(false);
        benchmark::DoNotOptimize(widget.mWidth);
    }
    state.SetItemsProcessed(state.iterations() * widget.getCharCount());
    // Setting the text it already shows costs only the hash of the display text.
    constexpr int kSame = 2000;
    // Timed with its own clock after the benchmark loop has ended, so these calls do not enter the
    // main result. The counter is the mean of 2,000 calls.
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kSame; ++i) widget.setText(f.text);
    const auto end = std::chrono::steady_clock::now();
    state.counters["same_text_ns"] =
        std::chrono::duration<double, std::nano>(end - begin).count() / static_cast<double>(kSame);
}
BENCHMARK(BM_TextLayout);

void BM_TextLayout_Baseline(benchmark::State& state) {
    TextFixture& f = fixture();
    const Vx::cResourceBmFont& font = *f.font;
    const char* text = f.text.c_str();
    for (auto _ : state) {
        float x = 0.0f;
        // Markup and line feeds get no special treatment: ruby marks and icon tags are looked up
        // like other characters, and x runs on across lines.
        for (const char* p = text; *p;) {
            int32_t length = 1;
            const int32_t code = Vx::decodeUtf8(p, &length);
            if (const Vx::cResourceBmFont::CHAR_T* glyph = font.findChar(static_cast<uint16_t>(code))) {
                x += static_cast<float>(glyph->mXAdvance + font.getKerning(p));
            }
            // Moves at least one byte even if the decoder reports no length, which keeps the walk
            // from looping forever.
            p += length > 0 ? length : 1;
        }
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * Vx::sFont::countCharacters(f.text));
}
BENCHMARK(BM_TextLayout_Baseline);

}  // namespace
