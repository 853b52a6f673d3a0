#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "system/Object.h"

namespace Vx {

// The timed reports of the debug print, oldest first. Its owner (sPrint) locks around it.
class cPrintReport : public Object {
public:
    struct REPORT_T {
        float mFramesLeft = 0.0f;
        uint32_t mColor = 0xFFFFFFFF;
        // -1 prints at the current position.
        int16_t mX = -1;
        int16_t mY = -1;
        std::string mText;
        // Lets its owner find the report again.
        uint32_t mTag = 0;
    };

    // The returned record stays valid until it is removed.
    REPORT_T* add(const char* text, uint32_t color, float frames);
    void removeTag(uint32_t tag);
    // Ages every report by d frames and drops those at 0 or below, keeping the order.
    void countDown(float d);
    void clear() { mReports.clear(); }

    const std::list<REPORT_T>& getList() const { return mReports; }
    std::vector<REPORT_T> copy() const { return {mReports.begin(), mReports.end()}; }

private:
    // A list, so that a record handed out keeps its address while others come and go.
    std::list<REPORT_T> mReports;
};

}  // namespace Vx
