/*
 * Collects debug text during a frame and draws it as quads from a fixed-cell font. The print calls
 * format into a stack buffer and meet in addText, which copies text and command into two fixed
 * arenas, registers the command with the graphics draw list and advances the cursor. The list
 * later calls cPrintCommand::render, which steps through the text with the same measureChar. Timed
 * reports are kept apart from the frame's text, and showReports prints them anew. The draw list
 * keeps bare pointers into the arenas, so endFrame must wait until the lists have run.
 */
#include "graphics/sPrint.h"

#include <cstdio>
#include <cstring>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace Vx {

namespace {

constexpr int16_t kCellWidth = 8;
constexpr int16_t kLineHeight = 16;
constexpr uint32_t kTextLimit = 512;

// Rounds up to a multiple of 16: 0 stays 0, 16 stays 16 and 17 becomes 32.
uint32_t alignUp(uint32_t value) {
    return (value + 15u) & ~15u;
}

uint32_t currentCameraBit() {
    const sCamera* camera = sCamera::get();
    return 1u << ((camera ? camera->getCurrent() : 0u) % 32u);
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// Checks the bytes one after another and stops at the first that does not fit, so the terminating
// zero of a cut-off sequence is never passed. A rejected lead leaves bytes at 1, and the caller
// goes on with the next byte.
uint32_t sPrint::measureChar(const char* p, uint32_t& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    bytes = 1;
    const unsigned char lead = s[0];
    if (lead < 0x80) return 1;
    uint32_t length;
    uint32_t code;
    // The range allowed for the second byte; some leads narrow it below.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        // A smaller second byte after F0 would encode a value under U+10000, and a larger one
        // after F4 a value above U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s[1] < low || s[1] > high) return 0;
    for (uint32_t i = 1; i < length; ++i) {
        if (!isContinuation(s[i])) return 0;
        // Appends six bits a step: E3 81 82 goes from 0x3 to 0xC1 to 0x3042, which takes two
        // cells.
        code = (code << 6) | (s[i] & 0x3F);
    }
    bytes = length;
    return code >= 0xFF61 && code <= 0xFF9F ? 1 : 2;
}

sPrint::sPrint()
    : mpCommandArena(std::make_unique<uint8_t[]>(kCommandArenaBytes)),
      mpTextArena(std::make_unique<uint8_t[]>(kTextArenaBytes)) {
    mCommands.reserve(64);
    resetFrame();
}

sPrint::~sPrint() {
    endFrame();
    mReports.clear();
}

void sPrint::resetFrame() {
    mCommands.clear();
    mDepth = 0;
    // Text printed without a locate starts 16 units in from the corner, and a newline returns to
    // 16. Deeper entries may keep old values, since pushLocate overwrites an entry before it is
    // used.
    mLocate[0] = LOCATE_T{0, 0, 16, 16, 16};
    mCommandUsed = 0;
    mTextUsed = 0;
    mPriorityOverride = -1;
}

void sPrint::pushLocate(float x, float y) {
    cScopedLock lock(this);
    // The depth counts on past the 16 entries so that pops still match pushes. From depth 15 on,
    // pushes share entry 15, so going back from 17 to 16 does not bring the earlier position back.
    if (mDepth < 255) ++mDepth;
    current() = LOCATE_T{static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, 0};
}

void sPrint::setLocate(float x, float y) {
    cScopedLock lock(this);
    LOCATE_T& entry = current();
    entry.mOriginX = static_cast<int16_t>(x);
    entry.mOriginY = static_cast<int16_t>(y);
    entry.mCursorX = entry.mCursorY = 0;
}

void sPrint::popLocate() {
    cScopedLock lock(this);
    if (mDepth > 0) --mDepth;
}

void sPrint::getLocate(float& x, float& y) const {
    cScopedLock lock(this);
    const LOCATE_T& entry = current();
    x = static_cast<float>(entry.mOriginX + entry.mCursorX);
    y = static_cast<float>(entry.mOriginY + entry.mCursorY);
}

void sPrint::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    addFormatted(kDefaultLayerMark, 0, kDefaultColor, format, args);
    va_end(args);
}

void sPrint::printColor(uint32_t color, const char* format, ...) {
    va_list args;
    va_start(args, format);
    addFormatted(kDefaultLayerMark, 0, color, format, args);
    va_end(args);
}

void sPrint::printAt(uint8_t layer, int16_t priority, uint32_t color, const char* format, ...) {
    va_list args;
    va_start(args, format);
    addFormatted(layer, priority, color, format, args);
    va_end(args);
}

void sPrint::addFormatted(uint8_t layer, int16_t priority, uint32_t color, const char* format, va_list args) {
    char text[kTextLimit];
    // Text is cut to 511 bytes and a terminator. If that splits a character, measureChar counts
    // the leftover bytes as no cells.
    std::vsnprintf(text, sizeof(text), format ? format : "", args);
    addText(text, color, priority, layer);
}

void sPrint::addText(const char* text, uint32_t color, int16_t priority, uint8_t layer) {
    if (!text) return;
    cScopedLock lock(this);
    if (layer == kDefaultLayerMark) layer = mDefaultLayer;
    if (mPriorityOverride != -1) priority = mPriorityOverride;
    const auto length = static_cast<uint32_t>(std::strlen(text));
    // Both offsets are found before either arena is written, so a print that does not fit changes
    // neither the arenas nor the cursor.
    const uint32_t textAt = alignUp(mTextUsed);
    const uint32_t commandAt = alignUp(mCommandUsed);
    // The arenas' bound: a frame that prints more loses the rest, counted for endFrame.
    if (textAt + length + 1 > kTextArenaBytes || commandAt + sizeof(cPrintCommand) > kCommandArenaBytes) {
        ++mDropped;
        return;
    }
    char* copy = reinterpret_cast<char*>(mpTextArena.get() + textAt);
    std::memcpy(copy, text, length + 1);
    mTextUsed = textAt + length + 1;
    // Nothing destroys the command; resetFrame just rewinds the offset. That holds as long as
    // cPrintCommand has no member that needs a destructor.
    auto* command = new (mpCommandArena.get() + commandAt) cPrintCommand;
    mCommandUsed = commandAt + static_cast<uint32_t>(sizeof(cPrintCommand));
    LOCATE_T& entry = current();
    command->mpText = copy;
    command->mX = static_cast<int16_t>(entry.mOriginX + entry.mCursorX);
    command->mY = static_cast<int16_t>(entry.mOriginY + entry.mCursorY);
    command->mColor = color;
    // Registered once the fields are filled in. The position stored is the one before this text
    // moves the cursor.
    if (sGraphics* graphics = sGraphics::get()) {
        graphics->addDraw(layer, static_cast<uint16_t>(priority), currentCameraBit(), &cPrintCommand::render,
                          command);
    }
    mCommands.push_back(command);
    // Leaves the cursor where the next print continues: "ab" from cursor 16 ends at 32, and a
    // newline then returns to mLineStart, 16 units lower.
    for (const char* p = copy; *p;) {
        if (*p == '\n') {
            entry.mCursorX = entry.mLineStart;
            entry.mCursorY = static_cast<int16_t>(entry.mCursorY + kLineHeight);
            ++p;
            continue;
        }
        uint32_t bytes;
        const uint32_t cells = measureChar(p, bytes);
        entry.mCursorX = static_cast<int16_t>(entry.mCursorX + kCellWidth * static_cast<int16_t>(cells));
        p += bytes;
    }
}

sPrint::REPORT_T* sPrint::report(uint32_t color, const char* format, ...) {
    char text[kTextLimit];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format ? format : "", args);
    va_end(args);
    return addReport(text, color, kReportFrames);
}

sPrint::REPORT_T* sPrint::reportFrames(uint32_t frames, uint32_t color, const char* format, ...) {
    char text[kTextLimit];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format ? format : "", args);
    va_end(args);
    return addReport(text, color, frames);
}

sPrint::REPORT_T* sPrint::addReport(const char* text, uint32_t color, uint32_t frames) {
    cScopedLock lock(this);
    return mReports.add(text, color, static_cast<float>(frames));
}

void sPrint::removeReports(uint32_t tag) {
    cScopedLock lock(this);
    mReports.removeTag(tag);
}

std::vector<sPrint::REPORT_T> sPrint::getReports() const {
    cScopedLock lock(this);
    return mReports.copy();
}

void sPrint::showReports() {
    // The locate and print calls below take the same lock again on this thread, so it has to allow
    // nesting.
    cScopedLock lock(this);
    const auto& reports = mReports.getList();
    for (auto it = reports.rbegin(); it != reports.rend(); ++it) {
        // A negative coordinate on either axis means no position of its own: the report goes to
        // the running cursor, and its newline stacks the next one below.
        const bool placed = it->mX >= 0 && it->mY >= 0;
        if (placed) pushLocate(it->mX, it->mY);
        // Passed through %s, so percent signs in the report are not read as format.
        printColor(it->mColor, "%s\n", it->mText.c_str());
        if (placed) popLocate();
    }
}

void sPrint::endFrame() {
    cScopedLock lock(this);
    if (mDropped != 0) {
        VX_WARNING("sPrint::endFrame: %u prints did not fit the frame and were dropped", mDropped);
        mDropped = 0;
    }
    resetFrame();
    sTimer* timer = sTimer::get();
    // With no timer the step is 1, one frame per call.
    mReports.countDown(timer ? timer->getDeltaTime() : 1.0f);
}

std::vector<sPrint::COMMAND_T> sPrint::getCommands() const {
    cScopedLock lock(this);
    std::vector<COMMAND_T> commands;
    commands.reserve(mCommands.size());
    for (const cPrintCommand* c : mCommands)
        commands.push_back(COMMAND_T{c->mpText, c->mX, c->mY, c->mColor});
    return commands;
}

uint32_t sPrint::getDroppedCount() const {
    cScopedLock lock(this);
    return mDropped;
}

void sPrint::setFonts(const Zarnik::CViewBase* small, const Zarnik::CViewBase* large) {
    cScopedLock lock(this);
    mpFonts[0] = small;
    mpFonts[1] = large;
}

void cPrintCommand::render(void* object) {
    const auto* command = static_cast<const cPrintCommand*>(object);
    sGraphics* graphics = sGraphics::get();
    sPrint* print = sPrint::get();
    if (!command || !graphics || !print) return;
    // Pixels per unit: a render height of 1440 over 720 gives 2, so a cell covers 16 x 32 pixels
    // and the large font is used.
    const float s =
        static_cast<float>(graphics->getRenderHeight()) / static_cast<float>(graphics->getVirtualHeight());
    const bool large = s > 1.0f;
    // A cell of the large font is 12 x 24 texels instead of 8 x 16; du and dv below depend on it.
    const float k = large ? 1.5f : 1.0f;
    const Zarnik::CViewBase* font = print->getFont(large);
    if (!font || !font->getData()) {
        VX_WARNING("cPrintCommand::render: テクスチャ未設定");
        return;
    }
    // Counted first because the vertices are reserved in one piece. The range must match the test
    // in the drawing loop, or the loop would write more or fewer quads than reserved. Counting
    // single bytes agrees with it, as the bytes of a longer character are all 0x80 or above.
    uint32_t glyphs = 0;
    for (const char* p = command->mpText; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x21 && c <= 0x7F) ++glyphs;
    }
    if (glyphs == 0 || !Zarnik::hasGpuContext()) return;

    graphics->beginTexturedQuads(2, font);
    using VERTEX_T = sGraphics::TEXTURED_VERTEX_T;
    const uint32_t color = command->mColor;
    // The packed colour has alpha in the top byte, then red, green and blue; the vertex wants red
    // first and alpha last.
    const uint8_t rgba[4] = {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                             static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 24)};
    const float du = 8.0f * k / static_cast<float>(font->getData()->getWidth());
    const float dv = 16.0f * k / static_cast<float>(font->getData()->getHeight());
    auto* out = static_cast<VERTEX_T*>(Zarnik::allocVertices(sGraphics::kTexturedVertexFormat, 4 * glyphs));
    const float startX = static_cast<float>(command->mX) * s;
    float px = startX;
    float py = static_cast<float>(command->mY) * s;
    const float w = 8.0f * s;
    const float h = 16.0f * s;
    for (const char* p = command->mpText; *p;) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            px = startX;
            py += h;
            ++p;
            continue;
        }
        if (c >= 0x21 && c <= 0x7F) {
            // The sheet has 16 glyphs to a row and its first row starts at 0x20: 'A', 0x41, is
            // column 1, row 2.
            const float u = static_cast<float>(c % 16) * du;
            const float v = static_cast<float>((c / 16 - 2) % 16) * dv;
            const VERTEX_T quad[4] = {
                {px, py, 0.0f, {rgba[0], rgba[1], rgba[2], rgba[3]}, u, v},
                {px + w, py, 0.0f, {rgba[0], rgba[1], rgba[2], rgba[3]}, u + du, v},
                {px + w, py + h, 0.0f, {rgba[0], rgba[1], rgba[2], rgba[3]}, u + du, v + dv},
                {px, py + h, 0.0f, {rgba[0], rgba[1], rgba[2], rgba[3]}, u, v + dv}};
            std::memcpy(out, quad, sizeof(quad));
            out += 4;
        }
        // The same cells as the cursor, so a wide character leaves a blank two cells wide.
        uint32_t bytes;
        px += w * static_cast<float>(sPrint::measureChar(p, bytes));
        p += bytes;
    }
    // The vertices must be unmapped before the draw reads them. Each glyph then takes six indices
    // over its four vertices.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::bindIndexBuffer(graphics->getQuadIndexBuffer().get(), 0);
    Zarnik::drawIndexed(6 * glyphs, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

}  // namespace Vx
