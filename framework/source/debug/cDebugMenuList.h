#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Vx {

class cDebugMenu;

// The arguments of the list printer, filled by a page for one line: a choice among texts.
// On the cursor line of the tree that has the input the choices around the chosen one pop
// up; elsewhere the line reads "label n/last [text] suffix".
struct cDebugMenuList {
    cDebugMenu* mpPage = nullptr;
    uint8_t mbCursor = 0;
    int32_t mColor = -1;
    // The choices; the caller keeps them.
    const std::vector<std::string>* mpEntries = nullptr;
    int32_t mIndex = 0;
    // The number shown for entry 0, and the last number (0: count + first - 1).
    int32_t mFirstNumber = 0;
    int32_t mLastNumber = 0;
    // Entries shown above and below the chosen one in the pop-up.
    uint8_t mRadius = 5;
    const char* mpLabel = "";
    // Printed after the line; null for none.
    const char* mpSuffix = nullptr;

    void print() const;
};

}  // namespace Vx
