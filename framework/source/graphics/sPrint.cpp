#include "graphics/sPrint.h"

#include <cstdarg>
#include <cstdio>

namespace Vx {

void sPrint::locate(float x, float y) {
    cScopedLock lock(this);
    LOCATE_T& entry = mLocate[mDepth];
    entry.mOriginX = x;
    entry.mOriginY = y;
    entry.mCursorX = entry.mCursorY = 0.0f;
}

void sPrint::pushLocate(float x, float y) {
    cScopedLock lock(this);
    if (mDepth + 1 < kLocateDepth) ++mDepth;
    mLocate[mDepth] = LOCATE_T{x, y, 0.0f, 0.0f, 0.0f};
}

void sPrint::getLocate(float& x, float& y) const {
    cScopedLock lock(this);
    const LOCATE_T& entry = mLocate[mDepth];
    x = entry.mOriginX + entry.mCursorX;
    y = entry.mOriginY + entry.mCursorY;
}

void sPrint::popLocate() {
    cScopedLock lock(this);
    if (mDepth > 0) --mDepth;
}

void sPrint::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    add(kDefaultColor, format, args);
    va_end(args);
}

void sPrint::printColor(uint32_t color, const char* format, ...) {
    va_list args;
    va_start(args, format);
    add(color, format, args);
    va_end(args);
}

void sPrint::add(uint32_t color, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof(text), format ? format : "", args);
    cScopedLock lock(this);
    LOCATE_T& entry = mLocate[mDepth];
    mLines.push_back(LINE_T{entry.mOriginX + entry.mCursorX, entry.mOriginY + entry.mCursorY, color, text});
    // The text is UTF-8: a character takes one cell whatever its byte count.
    for (const char* p = text; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '\n') {
            entry.mCursorX = entry.mLineStart;
            entry.mCursorY += 16.0f;
        } else if ((byte & 0xC0) != 0x80) {
            entry.mCursorX += 8.0f;
        }
    }
}

uint32_t* sPrint::report(uint32_t color, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format ? format : "", args);
    va_end(args);
    cScopedLock lock(this);
    mReports.push_back(REPORT_T{text, color, kReportFrames, 0});
    return &mReports.back().mTag;
}

void sPrint::removeReports(uint32_t tag) {
    cScopedLock lock(this);
    mReports.remove_if([tag](const REPORT_T& r) { return r.mTag == tag; });
}

void sPrint::countDownReports(float d) {
    cScopedLock lock(this);
    for (REPORT_T& r : mReports) r.mFramesLeft -= d;
    mReports.remove_if([](const REPORT_T& r) { return r.mFramesLeft <= 0.0f; });
}

std::vector<sPrint::REPORT_T> sPrint::getReports() const {
    cScopedLock lock(this);
    return {mReports.begin(), mReports.end()};
}

std::vector<sPrint::LINE_T> sPrint::takeLines() {
    cScopedLock lock(this);
    std::vector<LINE_T> lines;
    lines.swap(mLines);
    return lines;
}

size_t sPrint::getLineCount() const {
    cScopedLock lock(this);
    return mLines.size();
}

void sPrint::setFonts(const Zarnik::CViewBase* font12, const Zarnik::CViewBase* font18) {
    cScopedLock lock(this);
    mpFonts[0] = font12;
    mpFonts[1] = font18;
}

}  // namespace Vx
