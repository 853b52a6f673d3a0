#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "system/Singleton.h"

namespace Zarnik {
class CViewBase;
}

namespace Vx {

// The debug print: text lines queued at a print position during the frame and drawn by
// the renderer. Any thread may print.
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

    sPrint() = default;
    ~sPrint() override = default;

    // The current position is the top of a 16-deep stack; a push past the bottom of the
    // stack's room overwrites its top.
    void locate(float x, float y);
    void pushLocate(float x, float y);
    void popLocate();
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void printColor(uint32_t color, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // The frame's lines; the renderer empties the queue once it has drawn them.
    std::vector<LINE_T> takeLines();
    size_t getLineCount() const;

    void setFonts(const Zarnik::CViewBase* font12, const Zarnik::CViewBase* font18);

    uint8_t mSettings = 0;

private:
    void add(uint32_t color, const char* format, va_list args);

    float mLocateX[kLocateDepth] = {};
    float mLocateY[kLocateDepth] = {};
    uint32_t mDepth = 0;
    std::vector<LINE_T> mLines;
    const Zarnik::CViewBase* mpFonts[2] = {nullptr, nullptr};
};

}  // namespace Vx
