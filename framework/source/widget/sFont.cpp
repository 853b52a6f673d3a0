/*
 * Builds what every HUD text draws with, splits text into units and keeps the font records read
 * from JSON. The constructor makes the vertex layout, index buffer, constant buffer and shaders
 * once, and all texts share them. For each text, setupTextDraw rewrites the one constant buffer
 * through buildTextConstants and binds the font's page, so it has to run before that text's own
 * draw. The length functions are static and touch no shared state. readFontData appends to mFonts,
 * and a record's position there is the index that getFont takes.
 */
#include "widget/sFont.h"

#include <algorithm>
#include <cstring>

#include "device/Buffer.h"
#include "device/FileTexture.h"
#include "device/InputLayoutData.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "file/cResourceBmFont.h"
#include "graphics/cTexture.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"
#include "widget/HudTextShaders.h"
#include "widget/cHudGroup.h"
#include "widget/tHudFont.h"

namespace Vx {

namespace {

// A member the reader requires: a missing one reads as null, so the type check throws.
const picojson::value& member(const picojson::object& object, const char* key) {
    // Static because the caller gets a reference, which must stay valid after the return.
    static const picojson::value kMissing;
    const picojson::value* found = jsonFind(object, key);
    return found ? *found : kMissing;
}

}  // namespace

sFont::sFont() {
    using namespace Zarnik;
    // The four elements take 12 + 4 + 8 + 4 bytes, the 28 of kGlyphVertexBytes, so the two must
    // change together.
    const INPUT_ELEMENT_RECORD_T records[] = {
        {SEMANTIC_POSITION, 0, ELEMENT_FLOAT3, 0, -1},
        {SEMANTIC_COLOR, 0, ELEMENT_UBYTE4_UNORM, 0, -1},
        {SEMANTIC_TEXCOORD, 0, ELEMENT_FLOAT2, 0, -1},
        {SEMANTIC_TEXCOORD, 1, ELEMENT_UBYTE4_UNORM, 0, -1},
        {-1, 0, 0, 0, 0},
    };
    mpGlyphLayout = std::make_shared<CInputLayoutData>(records, 1);
    // Sixteen bits are enough: the last of the 1024 quads uses vertices 4092 to 4095.
    std::vector<uint16_t> indices(kIndexCount);
    for (uint32_t i = 0; i < kIndexCount; ++i) indices[i] = glyphIndex(i);
    mpGlyphIndices = createImmutableBuffer(CImmutableBuffer::KIND_INDEX, indices.data(),
                                           static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
    mpTextBuffer = createConstantBuffer(kConstantBytes);
    // The shaders are made against the glyph layout, so the layout has to exist by now.
    mTextShaders = hudTextShaders::createAll(*mpGlyphLayout);
}

sFont::~sFont() {
    for (auto& shader : mTextShaders) shader.reset();
    mpTextBuffer.reset();
    mpGlyphIndices.reset();
    mpGlyphLayout.reset();
    mFonts.clear();
}

// The closing "~" belongs to the unit: "~ab~c" gives 4, and the unclosed "~ab" gives 3.
uint32_t sFont::getCharLength(std::string_view text) {
    if (text.empty()) return 0;
    if (text[0] == '~') {
        const size_t end = text.find('~', 1);
        return static_cast<uint32_t>(end == std::string_view::npos ? text.size() : end + 1);
    }
    return getUtf8Length(text);
}

uint32_t sFont::getUtf8Length(std::string_view text) {
    if (text.empty()) return 0;
    if (static_cast<uint8_t>(text[0]) < 0x80) return 1;
    // Decoded from a terminated copy, so a character cut by the end of the text is refused.
    char unit[5] = {};
    std::memcpy(unit, text.data(), std::min<size_t>(text.size(), 4));
    int32_t length = 1;
    // A refused sequence counts as one byte, so a caller walking the text still moves forward.
    if (decodeUtf8(unit, &length) < 0) return 1;
    return static_cast<uint32_t>(length);
}

// Inline codes get no special treatment here: "~a~" counts as 3 characters, while getCharLength
// takes it as one unit.
uint32_t sFont::countCharacters(std::string_view text) {
    uint32_t count = 0;
    for (size_t at = 0; at < text.size(); at += getUtf8Length(text.substr(at))) ++count;
    return count;
}

sFont::EXCODE_T sFont::resolveExCode(const char* text) {
    EXCODE_T result;
    if (mExCodeHook) {
        // The hook writes into a result that already holds the defaults, so a field it leaves
        // alone keeps its empty-icon value.
        mExCodeHook(result, text ? text : "");
    } else if (!mbNoHookLogged) {
        mbNoHookLogged = true;
        VX_WARNING("sFont: no inline-code hook, icons are laid out empty");
    }
    return result;
}

void sFont::buildTextConstants(const tHudFont& widget, float out[kConstantBytes / sizeof(float)]) {
    const bool is3d = widget.is3d();
    const sCamera* cameras = sCamera::get();
    const Matrix camera = cameras ? cameras->getCurrentMatrix(!is3d) : Matrix::identity;
    // The outline is dimmed by the chain brightness first and then tinted by the group's colour;
    // the shadow colour below goes in unchanged.
    Color outline = Color::scaleRgb(widget.mOutlineColor.mCurrent, widget.getChainBrightness());
    if (widget.mpGroup) outline = modulateColor(outline, widget.mpGroup->mColor.mCurrent);
    const Color shadow = widget.mDropShadowColor;
    const float d = widget.mDropShadowOffset;
    const float scale = is3d ? 1.0f : tHudBase::getDisplayScale();
    // Sixteen matrix floats, two colours of four and a last row of four make 28 floats, or 112
    // bytes. With an offset of 2 and a display scale of 1.5, the last row starts with (3, 3) in 2D
    // and (2, -2) in 3D.
    const float rows[kConstantBytes / sizeof(float)] = {
        camera.r0.x,
        camera.r0.y,
        camera.r0.z,
        camera.r0.w,  //
        camera.r1.x,
        camera.r1.y,
        camera.r1.z,
        camera.r1.w,  //
        camera.r2.x,
        camera.r2.y,
        camera.r2.z,
        camera.r2.w,  //
        camera.r3.x,
        camera.r3.y,
        camera.r3.z,
        camera.r3.w,  //
        outline.r() / 255.0f,
        outline.g() / 255.0f,
        outline.b() / 255.0f,
        outline.a() / 255.0f,
        shadow.r() / 255.0f,
        shadow.g() / 255.0f,
        shadow.b() / 255.0f,
        shadow.a() / 255.0f,
        d * scale,
        is3d ? -d : d * scale,
        0.0f,
        0.0f,
    };
    std::memcpy(out, rows, sizeof(rows));
}

void sFont::setupTextDraw(const tHudFont& widget) {
    float rows[kConstantBytes / sizeof(float)];
    buildTextConstants(widget, rows);
    std::memcpy(mpTextBuffer->mapVsPs(0), rows, sizeof(rows));
    mpTextBuffer->unmap();

    const cFontData* data = widget.getFontData();
    const sTexture* textures = sTexture::get();
    const cTexture* page = data && textures ? textures->findTexture(data->mTextureId) : nullptr;
    const Zarnik::CViewBase* view = page ? page->getView().get() : nullptr;
    // Missing font data, an unregistered page and a page without a view all end in the same
    // fallback. If that gives nothing either, slot 0 keeps its earlier binding.
    if (!view) {
        const sGraphics* graphics = sGraphics::get();
        view = graphics ? graphics->getTexture(0) : nullptr;
    }
    if (view) view->bindPs(0);
}

// Each quad is two triangles sharing the edge between corners 1 and 2. Index 8 lies in quad 1 at
// corner entry 2, so it gives 4 + 1 = 5.
uint16_t sFont::glyphIndex(uint32_t i) {
    static constexpr uint16_t kCorner[6] = {0, 2, 1, 2, 3, 1};
    return static_cast<uint16_t>(4 * (i / 6) + kCorner[i % 6]);
}

void sFont::readFontData(const picojson::value& value) {
    for (const picojson::value& element : jsonGetArray(value)) {
        const picojson::object& entry = element.get<picojson::object>();
        // Both members are fetched before the record is made, so an entry lacking either one
        // throws without adding a font.
        const std::string& name = member(entry, "Name").get<std::string>();
        const picojson::array& data = member(entry, "Data").get<picojson::array>();
        auto font = std::make_unique<FONT_T>();
        font->mName = name;
        font->mNameHash = hashString(name);
        // The record lives on the heap, so this reference stays good after the pointer moves into
        // mFonts.
        FONT_T& record = *font;
        mFonts.push_back(std::move(font));
        // With fewer than five entries, the remaining variants stay as constructed.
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
