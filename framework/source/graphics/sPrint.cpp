#include "graphics/sPrint.h"

#include <cstdarg>
#include <cstdio>

namespace Vx {

void sPrint::locate(float x, float y) {
    cScopedLock lock(this);
    mLocateX[mDepth] = x;
    mLocateY[mDepth] = y;
}

void sPrint::pushLocate(float x, float y) {
    cScopedLock lock(this);
    if (mDepth + 1 < kLocateDepth) ++mDepth;
    mLocateX[mDepth] = x;
    mLocateY[mDepth] = y;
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
    mLines.push_back(LINE_T{mLocateX[mDepth], mLocateY[mDepth], color, text});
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
