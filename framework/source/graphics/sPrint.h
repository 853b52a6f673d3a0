#pragma once
#include <cstdarg>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "system/Singleton.h"

namespace Zarnik {
class CViewBase;
}

namespace Vx {

// The debug print: text lines queued at a print position during the frame and drawn by
// the renderer, and timed reports that stay up for a number of frames. Any thread may print.
// A print starts at the current position (origin plus cursor); its line feeds move the
// cursor down 16 units and back to the line start, other characters 8 units right.
class sPrint : public Singleton, public GlobalInstance<sPrint> {
public:
    static constexpr uint32_t kLocateDepth = 16;
    static constexpr uint32_t kDefaultColor = 0xFFFFFFFF;

    struct LINE_T {
        float mX = 0.0f;
        float mY = 0.0f;
        uint32_t mColor = kDefaultColor;
        std::string mText;
    };

    // A line shown for a number of frames. The tag lets its owner find it again.
    struct REPORT_T {
        std::string mText;  // at most 511 characters
        uint32_t mColor = kDefaultColor;
        float mFramesLeft = 0.0f;
        uint32_t mTag = 0;
    };
    static constexpr float kReportFrames = 240.0f;

    sPrint() = default;
    ~sPrint() override = default;

    // The current position is the top of a 16-deep stack; a push past the bottom of the
    // stack's room overwrites its top. locate moves the origin and resets the cursor; a push
    // also makes 0 the line start.
    void locate(float x, float y);
    void pushLocate(float x, float y);
    void popLocate();
    // The current position: origin plus cursor.
    void getLocate(float& x, float& y) const;
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void printColor(uint32_t color, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Queues a report shown for 240 frames; returns its tag field, which the caller may set
    // at once (the pointer is not kept).
    uint32_t* report(uint32_t color, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Removes every report carrying the tag.
    void removeReports(uint32_t tag);
    // Ages the reports by d frames and drops those whose time has run out.
    void countDownReports(float d);
    // The reports, oldest first.
    std::vector<REPORT_T> getReports() const;

    // The frame's lines; the renderer empties the queue once it has drawn them.
    std::vector<LINE_T> takeLines();
    size_t getLineCount() const;

    void setFonts(const Zarnik::CViewBase* font12, const Zarnik::CViewBase* font18);

    uint8_t mSettings = 0;

private:
    struct LOCATE_T {
        float mOriginX = 0.0f;
        float mOriginY = 0.0f;
        float mCursorX = 0.0f;
        float mCursorY = 0.0f;
        float mLineStart = 0.0f;
    };

    void add(uint32_t color, const char* format, va_list args);

    LOCATE_T mLocate[kLocateDepth];
    uint32_t mDepth = 0;
    std::vector<LINE_T> mLines;
    std::list<REPORT_T> mReports;
    const Zarnik::CViewBase* mpFonts[2] = {nullptr, nullptr};
};

}  // namespace Vx
