#include "widget/sFont.h"

#include <algorithm>
#include <cstring>

#include "device/Buffer.h"
#include "device/InputLayoutData.h"
#include "file/cResourceBmFont.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// A member the reader requires: a missing one reads as null, so the type check throws.
const picojson::value& member(const picojson::object& object, const char* key) {
    static const picojson::value kMissing;
    const picojson::value* found = jsonFind(object, key);
    return found ? *found : kMissing;
}

}  // namespace

sFont::sFont() {
    using namespace Zarnik;
    const INPUT_ELEMENT_RECORD_T records[] = {
        {SEMANTIC_POSITION, 0, ELEMENT_FLOAT3, 0, -1},
        {SEMANTIC_COLOR, 0, ELEMENT_UBYTE4_UNORM, 0, -1},
        {SEMANTIC_TEXCOORD, 0, ELEMENT_FLOAT2, 0, -1},
        {SEMANTIC_TEXCOORD, 1, ELEMENT_UBYTE4_UNORM, 0, -1},
        {-1, 0, 0, 0, 0},
    };
    mpGlyphLayout = std::make_shared<CInputLayoutData>(records, 1);
    std::vector<uint16_t> indices(kIndexCount);
    for (uint32_t i = 0; i < kIndexCount; ++i) indices[i] = glyphIndex(i);
    mpGlyphIndices = createImmutableBuffer(CImmutableBuffer::KIND_INDEX, indices.data(),
                                           static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
    mpTextBuffer = createConstantBuffer(kConstantBytes);
}

sFont::~sFont() {
    mpTextBuffer.reset();
    mpGlyphIndices.reset();
    mpGlyphLayout.reset();
    mFonts.clear();
}

uint32_t sFont::getCharLength(std::string_view text) {
    if (text.empty()) return 0;
    if (text[0] == '~') {
        const size_t end = text.find('~', 1);
        return static_cast<uint32_t>(end == std::string_view::npos ? text.size() : end + 1);
    }
    if (static_cast<uint8_t>(text[0]) < 0x80) return 1;
    // Decoded from a terminated copy, so a character cut by the end of the text is refused.
    char unit[5] = {};
    std::memcpy(unit, text.data(), std::min<size_t>(text.size(), 4));
    int32_t length = 1;
    if (decodeUtf8(unit, &length) < 0) return 1;
    return static_cast<uint32_t>(length);
}

uint16_t sFont::glyphIndex(uint32_t i) {
    static constexpr uint16_t kCorner[6] = {0, 2, 1, 2, 3, 1};
    return static_cast<uint16_t>(4 * (i / 6) + kCorner[i % 6]);
}

void sFont::readFontData(const picojson::value& value) {
    for (const picojson::value& element : jsonGetArray(value)) {
        const picojson::object& entry = element.get<picojson::object>();
        const std::string& name = member(entry, "Name").get<std::string>();
        const picojson::array& data = member(entry, "Data").get<picojson::array>();
        auto font = std::make_unique<FONT_T>();
        font->mName = name;
        font->mNameHash = hashString(name);
        FONT_T& record = *font;
        mFonts.push_back(std::move(font));
        for (size_t i = 0; i < data.size() && i < kVariantCount; ++i) {
            record.mData[i].readJson(data[i].get<picojson::object>());
        }
        if (data.size() > kVariantCount) {
            VX_WARNING("sFont::readFontData: %s has %u Data entries, only the first %u are read",
                       name.c_str(), static_cast<unsigned>(data.size()), kVariantCount);
        }
    }
}

}  // namespace Vx
