/*
 * Times glyph and kerning lookups over 10,000 characters of mixed text, once through
 * Vx::cResourceBmFont and once on plain hash maps. FontFixture builds the font image and the text
 * in memory, and both benchmarks share it, so they walk the same input. Each pass decodes a
 * character, adds its advance and its kerning with the character after it, and hands the sum to
 * the benchmark library so the work is kept.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "file/cResourceBmFont.h"

namespace {

// Writes the low byte first: 0x3041 in two bytes becomes 41 30. At most four bytes make sense, as
// the value has 32 bits.
void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A font of ASCII and the hiragana block, with a kerning pair for every ASCII letter pair.
struct FontFixture {
    std::vector<uint32_t> codes;
    std::vector<uint8_t> file = {'B', 'M', 'F', 3};
    std::string text;

    FontFixture() {
        for (uint32_t c = 0x20; c < 0x7F; ++c) codes.push_back(c);
        for (uint32_t c = 0x3041; c < 0x3097; ++c) codes.push_back(c);
        std::vector<uint8_t> chars;
        for (uint32_t code : codes) {
            put(chars, code, 4);
            // Seven 16-bit fields follow the id, the last being the advance, so 'A' (65) advances
            // by 71. With page and channel a record is 20 bytes.
            for (int i = 0; i < 7; ++i) put(chars, code + i, 2);
            put(chars, 0, 1);
            put(chars, 15, 1);
        }
        std::vector<uint8_t> kerning;
        for (uint32_t a = 'A'; a <= 'z'; ++a) {
            for (uint32_t b = 'A'; b <= 'z'; ++b) {
                // Keeps 1121 of the 3364 pairs, so lookups meet both hits and misses.
                if ((a + b) % 3 != 0) continue;
                put(kerning, a, 4);
                put(kerning, b, 4);
                // Amounts run from -2 to 2, stored as 16-bit two's complement: -2 is written as
                // 0xFFFE.
                put(kerning, static_cast<uint32_t>(static_cast<int>(a % 5) - 2) & 0xFFFF, 2);
            }
        }
        // Each block is a type byte, a 32-bit byte count and the records; 4 holds the characters
        // and 5 the kerning pairs.
        file.push_back(4);
        put(file, static_cast<uint32_t>(chars.size()), 4);
        file.insert(file.end(), chars.begin(), chars.end());
        file.push_back(5);
        put(file, static_cast<uint32_t>(kerning.size()), 4);
        file.insert(file.end(), kerning.begin(), kerning.end());

        // 10,000 characters: words of letters with a hiragana now and then.
        uint32_t seed = 7;
        for (int i = 0; i < 10000; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Uses the upper bits because the low bits of such a generator repeat quickly. The
            // fixed seed makes the text the same on every run.
            const uint32_t pick = (seed >> 16) % 64;
            if (pick < 52) {
                text += static_cast<char>(pick < 26 ? 'a' + pick : 'A' + pick - 26);
            } else if (pick < 60) {
                // Picks 52 to 59 give 0x3076 to 0x307D, all in the font. The first is encoded as
                // E3 81 B6.
                const uint32_t code = 0x3042 + pick;
                text += static_cast<char>(0xE0 | (code >> 12));
                text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                text += ' ';
            }
        }
    }
};

const FontFixture& fixture() {
    static const FontFixture f;
    return f;
}

void BM_BmFontLookup(benchmark::State& state) {
    const FontFixture& f = fixture();
    const Vx::cResourceBmFont font(f.file.data(), f.file.size());
    for (auto _ : state) {
        int64_t sum = 0;
        for (const char* at = f.text.c_str(); *at;) {
            int32_t length = 1;
            const int32_t code = Vx::decodeUtf8(at, &length);
            // A failed decode skips one byte, so the loop still moves forward.
            if (code < 0) {
                ++at;
                continue;
            }
            if (const Vx::cResourceBmFont::CHAR_T* glyph = font.findChar(static_cast<uint16_t>(code))) {
                sum += glyph->mXAdvance;
            }
            sum += font.getKerning(at);
            at += length;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Counts characters, not bytes; a hiragana takes three.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BmFontLookup);

// The same probes on plain maps: a glyph index map and a map of kerning maps.
void BM_BmFontLookup_Baseline(benchmark::State& state) {
    const FontFixture& f = fixture();
    const Vx::cResourceBmFont font(f.file.data(), f.file.size());
    // Built from the same records in the same order as the font builds its own.
    std::unordered_map<uint16_t, uint16_t> glyphs;
    glyphs.reserve(font.getCharCount());
    std::vector<int16_t> advances;
    for (uint16_t i = 0; i < font.getCharCount(); ++i) {
        glyphs[static_cast<uint16_t>(font.getChars()[i].mId)] = i;
        advances.push_back(font.getChars()[i].mXAdvance);
    }
    std::unordered_map<uint16_t, std::unordered_map<uint16_t, int8_t>> kernings;
    for (uint16_t i = 0; i < font.getKerningCount(); ++i) {
        // A record is 10 bytes, with the first code at 0, the second at 4 and the amount at 8. The
        // low bytes suffice, as the codes fit 16 bits and the amounts fit 8.
        const uint8_t* record = font.getKerningBlock() + i * 10;
        kernings[static_cast<uint16_t>(record[0] | record[1] << 8)][static_cast<uint16_t>(record[4] | record[5] << 8)] =
            static_cast<int8_t>(record[8]);
    }
    // Handles one-byte and three-byte sequences only, which are the ones the fixture writes.
    auto decode = [](const unsigned char* at, int32_t& length) -> int32_t {
        if (at[0] < 0x80) {
            length = 1;
            return at[0];
        }
        length = 3;
        return ((at[0] & 0x0F) << 12) | ((at[1] & 0x3F) << 6) | (at[2] & 0x3F);
    };
    for (auto _ : state) {
        int64_t sum = 0;
        const auto* at = reinterpret_cast<const unsigned char*>(f.text.c_str());
        while (*at) {
            int32_t length = 1;
            const int32_t code = decode(at, length);
            const auto glyph = glyphs.find(static_cast<uint16_t>(code));
            if (glyph != glyphs.end()) sum += advances[glyph->second];
            // The last character has no successor, so the terminator is not looked up as one.
            if (at[length]) {
                const auto first = kernings.find(static_cast<uint16_t>(code));
                if (first != kernings.end()) {
                    int32_t nextLength = 1;
                    const auto second = first->second.find(static_cast<uint16_t>(decode(at + length, nextLength)));
                    if (second != first->second.end()) sum += second->second;
                }
            }
            at += length;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BmFontLookup_Baseline);

}  // namespace
