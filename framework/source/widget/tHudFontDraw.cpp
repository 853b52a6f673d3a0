// The text widget's drawing: the glyph walk into quads, the text passes and the icons.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "effect/sEffect.h"
#include "graphics/cScopedMapTempVB.h"
#include "graphics/cTexture.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "widget/cFontData.h"
#include "widget/sFont.h"
#include "widget/tHudFont.h"

namespace Vx {

namespace {

// Position, colour and one set of texture coordinates: 24 bytes.
constexpr int32_t kIconFormat = Zarnik::VF_COLOR | Zarnik::VF_TEXCOORD;
// Used as the reveal distance when nothing is being revealed: large enough to pass each visibility
// test and to cap the alpha at 1.
constexpr float kAlwaysShown = 999999.0f;

// Row-vector transform of a point with z = 0, which is why the matrix's third row does not appear;
// r3 is the translation.
inline Vec3 transformPoint(float x, float y, const Matrix& m) {
    return {(x * m.r0.x + y * m.r1.x) + m.r3.x, (x * m.r0.y + y * m.r1.y) + m.r3.y,
            (x * m.r0.z + y * m.r1.z) + m.r3.z};
}

void putColor(uint8_t out[4], const Color& c) {
    out[0] = c.r();
    out[1] = c.g();
    out[2] = c.b();
    out[3] = c.a();
}

// The widget's colour for a corner at a reveal alpha, as the base colours its own quad.
Color cornerColor(const tHudFont& widget, int corner, float alpha) {
    const bool four = (widget.mState & tHudBase::STATE_FOUR_COLORS) != 0;
    Color color = widget.mColor[four ? corner : 0].mCurrent;
    const Color final = widget.getFinalColor();
    if (final.value != 0xFFFFFFFFu) color = modulateColor(color, final);
    // The conversion comes after the modulation, so with HUDF_HSV the final colour multiplies hue,
    // saturation and value, not red, green and blue.
    if (widget.mHudF & tHudBase::HUDF_HSV) color = hsvToRgb(color);
    const float a = std::clamp(static_cast<float>(color.a()) * alpha, 0.0f, 255.0f);
    color.setA(static_cast<uint8_t>(a));
    return color;
}

// The four corners of a quad at (x, y) of size (w, h) whose top edge leans by shear.
template <class V>
void placeCorners(V* vertices, const Matrix& m, float x, float y, float w, float h, float shear) {
    // Left-top, left-bottom, right-top, right-bottom: the order a triangle strip needs, and the
    // one the texture coordinates below follow. Only the top corners take the shear, so an italic
    // glyph's foot stays in place.
    const float corners[4][2] = {{x + shear, y}, {x, y + h}, {x + w + shear, y}, {x + w, y + h}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 p = transformPoint(corners[i][0], corners[i][1], m);
        vertices[i].mPos[0] = p.x;
        vertices[i].mPos[1] = p.y;
        vertices[i].mPos[2] = p.z;
    }
}

}  // namespace

uint32_t tHudFont::channelSelector(uint8_t channel) {
    switch (channel) {
        case 1:
            return 0x00FF0000u;
        case 2:
            return 0x0000FF00u;
        case 8:
            return 0xFF000000u;
        // Channel 4 ends up here, and so does a value that names no single channel, such as 15, so
        // one byte is selected in any case.
        default:
            return 0x000000FFu;
    }
}

bool tHudFont::hasShadowPass() const {
    return mDropShadowColor.a() != 0 && std::fabs(mDropShadowOffset) >= 1e-5f;
}

uint32_t tHudFont::textShaderKind() const {
    return mOutlineColor.mCurrent.a() != 0 ? sFont::SHADER_OUTLINE : sFont::SHADER_PLAIN;
}

void tHudFont::setGlyphQuad(VERTEX_T* vertices, const Matrix& matrix, const Vec2& position, const Vec2& size,
                            float alpha, bool italic) const {
    const bool mirrored = is3d();
    // The layout measures y downward. For a 3D widget height and vertical offset change sign, and
    // the callers do the same with the positions they pass in.
    const float h = mirrored ? -size.y : size.y;
    const float x = position.x + mCenterOffset.x;
    const float y = position.y + (mirrored ? -mCenterOffset.y : mCenterOffset.y);
    // The lean grows with the height: a 2D glyph 26 high leans about 10.4, one 13 high about 5.2.
    const float shear = italic ? h / kGlyphUnits * kItalicShear : 0.0f;
    placeCorners(vertices, matrix, x, y, size.x, h, shear);
    for (int i = 0; i < 4; ++i) putColor(vertices[i].mColor, cornerColor(*this, i, alpha));
}

void tHudFont::setIconQuad(ICON_VERTEX_T* vertices, const Matrix& matrix, const Vec2& position,
                           const Vec2& size, float alpha) const {
    const bool mirrored = is3d();
    const float h = mirrored ? -size.y : size.y;
    const float x = position.x + mCenterOffset.x;
    const float y = position.y + (mirrored ? -mCenterOffset.y : mCenterOffset.y);
    placeCorners(vertices, matrix, x, y, size.x, h, 0.0f);
    for (int i = 0; i < 4; ++i) putColor(vertices[i].mColor, cornerColor(*this, i, alpha));
}

// Walks the display text again in step with mGlyphs, which holds no position in the text. The walk
// must therefore pass over the same marks as the layout; one character counted differently would
// pair each later character with the wrong glyph.
uint32_t tHudFont::writeGlyphVertices(VERTEX_T* vertices, uint32_t maxQuads, const WALK_T& walk,
                                      std::vector<ICON_T>* icons) const {
    const bool mirrored = is3d();
    const bool revealing = mScrollSpd >= 1e-5f;
    const std::string_view text = mDisplayText;
    // A page size of 0 would divide by zero in the texture coordinates below.
    const float pageWidth = walk.mPageWidth > 0.0f ? walk.mPageWidth : 1.0f;
    const float pageHeight = walk.mPageHeight > 0.0f ? walk.mPageHeight : 1.0f;
    float x = lineOffsetX(0);
    float y = mirrored ? -firstLineTop() : firstLineTop();
    uint32_t glyphIndex = 0;
    uint32_t line = 0;
    uint32_t quads = 0;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\n') {
            if (line < mLines.size()) {
                const LINE_T& done = mLines[line];
                // A finished line moves the pen by its height, spacing and ruby height: 28 + 4 +
                // 10 moves it 42, upward in the sign of a 3D widget.
                const float step = done.mHeight + done.mSpacing + done.mRubyHeight;
                y += mirrored ? -step : step;
            }
            ++line;
            // A text with more lines than were laid out ends here, before a line without a record
            // is used.
            if (line >= mLines.size()) break;
            x = lineOffsetX(line);
            ++at;
            continue;
        }
        // Spaces and ruby marks have no glyph record, so glyphIndex stays put; the gap a space
        // leaves is already in the next glyph's mX.
        if (c == ' ' || c == '^') {
            ++at;
            continue;
        }
        if (c == '`') {
            // A tag is skipped up to its closing backquote; one that is never closed swallows the
            // rest of the text.
            const size_t close = text.find('`', at + 1);
            at = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        const bool icon = c == '~';
        // The position moves on before the checks below, so their continue statements need not
        // advance it.
        at += icon ? sFont::getCharLength(text.substr(at)) : sFont::getUtf8Length(text.substr(at));
        if (glyphIndex >= mGlyphs.size()) continue;
        const GLYPH_T& glyph = mGlyphs[glyphIndex];
        // How far the reveal has gone past this glyph's start. With a fade of 6 positions, a
        // distance of 3 gives alpha 0.5, and 6 or more gives 1.
        const float l = revealing ? mRevealPos - glyph.mRevealIndex : kAlwaysShown;
        const float alpha = std::min(1.0f, l / kRevealFade);
        if (icon) {
            // An unrevealed icon is still listed, with alpha 0, and takes its glyph index;
            // drawIcons leaves it out later.
            if (icons) icons->push_back({Vec2(x, y), l > 0.0f ? alpha : 0.0f, glyphIndex});
            ++glyphIndex;
            continue;
        }
        // Not yet revealed: the glyph waits, and so does every character after it.
        if (l < 1e-5f) continue;
        const cResourceBmFont::CHAR_T* record = glyph.mpChar;
        ++glyphIndex;
        // glyphIndex has already moved on, so a glyph without a font record or one beyond the
        // buffer is dropped without shifting those after it.
        if (!record || quads >= maxQuads) continue;
        VERTEX_T* quad = vertices + static_cast<size_t>(quads) * 4;
        const float gy = mirrored ? -glyph.mY : glyph.mY;
        setGlyphQuad(quad, walk.mMatrix, Vec2(x + glyph.mX, y + gy), Vec2(glyph.mWidth, glyph.mHeight), alpha,
                     (glyph.mFlags & GLYPH_T::FLAG_ITALIC) != 0);
        // Page pixels become fractions of the page: on a page 256 wide, a record at x 64 with
        // width 32 runs from 0.25 to 0.375.
        const float uL = static_cast<float>(record->mX) / pageWidth;
        const float vT = static_cast<float>(record->mY) / pageHeight;
        const float uR = uL + static_cast<float>(record->mWidth) / pageWidth;
        const float vB = vT + static_cast<float>(record->mHeight) / pageHeight;
        const float uv[4][2] = {{uL, vT}, {uL, vB}, {uR, vT}, {uR, vB}};
        const uint32_t channel = channelSelector(record->mChannel);
        for (int k = 0; k < 4; ++k) {
            quad[k].mU = uv[k][0];
            quad[k].mV = uv[k][1];
            quad[k].mChannel = channel;
        }
        ++quads;
    }
    return quads;
}

void tHudFont::render() {
    sFont* fonts = sFont::get();
    const sTexture* textures = sTexture::get();
    // mpFontData is the font the layout was made with, so the page bound here matches the records
    // the glyphs point to.
    if (!fonts || !textures || !mpFontData || mCharCount == 0) return;
    const cTexture* page = textures->findTexture(mpFontData->mTextureId);
    const Zarnik::CTextureData* pageData = page && page->getView() ? page->getView()->getData() : nullptr;
    if (!pageData) return;

    WALK_T walk;
    walk.mMatrix = getDisplayMatrix();
    walk.mPageWidth = static_cast<float>(pageData->getWidth());
    walk.mPageHeight = static_cast<float>(pageData->getHeight());
    std::vector<ICON_T> icons;
    {
        // Four vertices for each character counted by the layout; the walk gets the same count as
        // its quad limit and cannot write past the mapped room.
        cScopedMapTempVBIL<VERTEX_T> room(fonts->getGlyphLayout(), mCharCount * 4);
        VERTEX_T* vertices = room.get();
        if (!vertices) return;
        const uint32_t quads = writeGlyphVertices(vertices, mCharCount, walk, &icons);
        // Writing must be finished before the draws below read the buffer. Both passes use the
        // same vertices, so they are written once.
        room.unmap();
        Zarnik::bindIndexBuffer(fonts->getGlyphIndexBuffer(), 0);
        if (quads != 0) {
            fonts->setupTextDraw(*this);
            const uint32_t passes[2] = {sFont::SHADER_DROP_SHADOW, textShaderKind()};
            // The shadow goes first so that the text covers it; without a shadow the loop starts
            // at the text pass.
            for (uint32_t pass = hasShadowPass() ? 0 : 1; pass < 2; ++pass) {
                const Zarnik::CShader* shader = fonts->getTextShader(passes[pass]);
                if (!shader) continue;
                shader->apply(mBlend, 0xF);
                // One index buffer reaches sFont::kMaxQuads quads: longer texts draw in
                // batches, each from its own first vertex.
                for (uint32_t first = 0; first < quads; first += sFont::kMaxQuads) {
                    const uint32_t count = std::min(quads - first, sFont::kMaxQuads);
                    room.bindAt(first * 4);
                    // Six indices make the two triangles of one quad.
                    Zarnik::drawIndexed(count * 6, Zarnik::TOPOLOGY_TRIANGLE_LIST);
                }
            }
        }
    }
    // Stands outside the quad check, so a text made only of icons is still drawn.
    drawIcons(icons);
}

void tHudFont::drawIcons(const std::vector<ICON_T>& icons) {
    sGraphics* graphics = sGraphics::get();
    if (!graphics || icons.empty()) return;
    sGraphics::PARAM_T param;
    param[0] = mDensity;
    param[1] = mDensity;
    param[2] = mDensity;
    param[3] = mContrast;
    param[4] = 0.0f;
    param[5] = 0.04f;
    param[6] = 0.2f;
    param[7] = 0.0f;
    param[8] = 0.0f;
    param[9] = 0.0f;
    const Matrix matrix = getDisplayMatrix();
    const bool mirrored = is3d();
    const float brightness = getChainBrightness();
    for (const ICON_T& entry : icons) {
        // The widget's final alpha times the icon's reveal alpha: 128 and 0.5 give about 0.25.
        // Icons not yet revealed come out as 0 and are skipped.
        const float shown = static_cast<float>(mFinalColor.a()) / 255.0f * entry.mAlpha;
        if (shown < 1e-5f || entry.mGlyph >= mGlyphs.size()) continue;
        const GLYPH_T& glyph = mGlyphs[entry.mGlyph];
        // Set anew for each icon because each brings its own texture view; the kind returned here
        // is needed by the parameter call that follows.
        const int32_t kind = graphics->setTextureShader(mBlend, glyph.mpView, param);
        graphics->setShaderParams(kind, !mirrored, param);
        auto* vertices = static_cast<ICON_VERTEX_T*>(Zarnik::allocVertices(kIconFormat, 4));
        if (!vertices) continue;
        const float gy = mirrored ? -glyph.mY : glyph.mY;
        // Only the positions from this call survive: the corner colours it writes, at full reveal
        // alpha, are replaced in the loop below.
        setIconQuad(vertices, matrix, Vec2(entry.mPen.x + glyph.mX, entry.mPen.y + gy),
                    Vec2(glyph.mWidth, glyph.mHeight), 1.0f);
        // Icons take mExCodeColor dimmed by the chain's brightness instead of the widget's own
        // corner colours.
        Color color = Color::scaleRgb(mExCodeColor.mCurrent, brightness);
        color.setA(static_cast<uint8_t>(std::clamp(static_cast<float>(color.a()) * shown, 0.0f, 255.0f)));
        // These coordinates are used as the layout stored them, without the division by page size
        // that font records need.
        const float uv[4][2] = {{glyph.mU, glyph.mV},
                                {glyph.mU, glyph.mV + glyph.mUvHeight},
                                {glyph.mU + glyph.mUvWidth, glyph.mV},
                                {glyph.mU + glyph.mUvWidth, glyph.mV + glyph.mUvHeight}};
        for (int k = 0; k < 4; ++k) {
            putColor(vertices[k].mColor, color);
            vertices[k].mU = uv[k][0];
            vertices[k].mV = uv[k][1];
        }
        // The four vertices are complete at this point, so the ring is unmapped before the draw
        // that reads them.
        if (auto* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) ring->unmap();
        Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
    }
}

}  // namespace Vx
