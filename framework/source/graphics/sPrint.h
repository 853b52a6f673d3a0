#pragma once
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/cPrintReport.h"
#include "system/Singleton.h"

namespace Zarnik {
class CViewBase;
}

namespace Vx {

// One print of the frame: its text lives in the print's text arena.
struct cPrintCommand {
    const char* mpText;
    int16_t mX;
    int16_t mY;
    uint32_t mColor;

    // The draw-list callback: the text's glyphs from the debug font as one batch of quads.
    static void render(void* command);
};

// The debug print: text drawn from a fixed-cell font at a print position, and timed
// reports that stay up for a number of frames. Positions are in the 720-unit 2D space; a
// cell is 8 x 16 units. Any thread may print; rendering and endFrame run on the main
// thread. Text is UTF-8: a character below U+0080 or a half-width katakana takes one cell,
// any other character two, a byte that starts no valid character none. Glyphs exist for
// 0x21-0x7F only; other characters leave their cells blank.
class sPrint : public Singleton, public GlobalInstance<sPrint> {
public:
    static constexpr uint32_t kLocateDepth = 16;
    static constexpr uint32_t kDefaultColor = 0xFFFFFFFF;
    static constexpr uint32_t kTextArenaBytes = 16384;
    static constexpr uint32_t kCommandArenaBytes = 24576;
    static constexpr uint32_t kReportFrames = 240;
    static constexpr uint8_t kDefaultLayerMark = 255;
    using REPORT_T = cPrintReport::REPORT_T;

    // A copy of a frame's print, for readers outside the frame.
    struct COMMAND_T {
        std::string mText;
        int16_t mX;
        int16_t mY;
        uint32_t mColor;
    };

    sPrint();
    ~sPrint() override;

    // The entry min(depth, 15) becomes the position, with cursor (0, 0); a push also makes
    // 0 the line start, setLocate keeps it. A pop only counts the depth down.
    void pushLocate(float x, float y);
    void setLocate(float x, float y);
    void popLocate();
    // The current position: origin plus cursor.
    void getLocate(float& x, float& y) const;

    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void printColor(uint32_t color, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Layer 255 is the default layer.
    void printAt(uint8_t layer, int16_t priority, uint32_t color, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // Copies the text into the frame, registers its draw entry and moves the cursor. A print
    // that no longer fits the frame's arenas is dropped and counted.
    void addText(const char* text, uint32_t color, int16_t priority, uint8_t layer);

    // Timed reports: report shows for 240 frames. The record returned lets the caller set
    // its position or tag at once; it is not to be kept.
    REPORT_T* report(uint32_t color, const char* format, ...) __attribute__((format(printf, 3, 4)));
    REPORT_T* reportFrames(uint32_t frames, uint32_t color, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    REPORT_T* addReport(const char* text, uint32_t color, uint32_t frames);
    // Removes every report carrying the tag.
    void removeReports(uint32_t tag);
    // The reports, oldest first.
    std::vector<REPORT_T> getReports() const;
    // Prints the reports, newest first; the renderer does this at the start of its frame.
    void showReports();

    // After present: the frame's prints go, the position and priority override reset, and
    // the reports age by the timer's frame delta.
    void endFrame();

    // The frame's prints in order.
    std::vector<COMMAND_T> getCommands() const;
    uint32_t getDroppedCount() const;

    void setFonts(const Zarnik::CViewBase* small, const Zarnik::CViewBase* large);
    // Small for a render height up to the reference height, else large.
    const Zarnik::CViewBase* getFont(bool large) const { return mpFonts[large ? 1 : 0]; }

    // Cells of the character at p (0 for a byte that starts none) and its byte count
    // (1 for such a byte).
    static uint32_t measureChar(const char* p, uint32_t& bytes);

    // Used when a print asks for layer 255.
    uint8_t mDefaultLayer = 0;
    // When not -1, the priority of every print of this frame.
    int16_t mPriorityOverride = -1;

private:
    struct LOCATE_T {
        int16_t mOriginX = 0;
        int16_t mOriginY = 0;
        int16_t mCursorX = 0;
        int16_t mCursorY = 0;
        int16_t mLineStart = 0;
    };

    void addFormatted(uint8_t layer, int16_t priority, uint32_t color, const char* format, va_list args);
    LOCATE_T& current() { return mLocate[mDepth < kLocateDepth - 1 ? mDepth : kLocateDepth - 1]; }
    const LOCATE_T& current() const { return mLocate[mDepth < kLocateDepth - 1 ? mDepth : kLocateDepth - 1]; }
    void resetFrame();

    const Zarnik::CViewBase* mpFonts[2] = {nullptr, nullptr};
    LOCATE_T mLocate[kLocateDepth];
    uint8_t mDepth = 0;
    std::vector<cPrintCommand*> mCommands;
    std::unique_ptr<uint8_t[]> mpCommandArena;
    std::unique_ptr<uint8_t[]> mpTextArena;
    uint32_t mCommandUsed = 0;
    uint32_t mTextUsed = 0;
    uint32_t mDropped = 0;
    cPrintReport mReports;
};

}  // namespace Vx
