/*
 * Holds the debug print's timed lines in arrival order: add appends one, and it leaves by tag or
 * when its frames run out.
 */
#include "graphics/cPrintReport.h"

namespace Vx {

cPrintReport::REPORT_T* cPrintReport::add(const char* text, uint32_t color, float frames) {
    REPORT_T& report = mReports.emplace_back();
    report.mFramesLeft = frames;
    report.mColor = color;
    // Null text becomes an empty string, because std::string cannot be assigned a null pointer.
    report.mText = text ? text : "";
    return &report;
}

void cPrintReport::removeTag(uint32_t tag) {
    mReports.remove_if([tag](const REPORT_T& r) { return r.mTag == tag; });
}

void cPrintReport::countDown(float d) {
    for (REPORT_T& r : mReports) r.mFramesLeft -= d;
    mReports.remove_if([](const REPORT_T& r) { return r.mFramesLeft <= 0.0f; });
}

}  // namespace Vx
