#pragma once
#include <cstdint>
#include <string>

#include "font/cBmFontWriter.h"

namespace yoha::tools {

// The HUD's sample font for tests, seeds and measurements: line height 32, base 26 on one
// 512 x 512 page; printable ASCII in 16 x 32 cells (10 x 20 glyphs, advance 12), the
// hiragana block (22 x 22, advance 24), the three kanji of kSampleKanji (26 x 26, advance 26),
// and the kerning pairs A-V (-3) and T-o (-2). Every glyph is in all four channels.
BmFontDesc sampleHudFontDesc();

// The three kanji, in UTF-8.
inline constexpr const char* kSampleKanji[3] = {"\xE6\xBC\xA2", "\xE5\xAD\x97", "\xE6\x97\xA5"};

}  // namespace yoha::tools
