/*
 * Splits an item text into a category index, a code hash and a count.
 */
#include <cstring>

#include "items/iDatabase.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

void cItemData::analyze(const std::string& text) {
    static constexpr char kLetters[] = "MFCWAEKas";
    const char letter = text.empty() ? '\0' : text[0];
    // strchr also finds the closing zero, at index 9, so an empty text is kept away from it and
    // gets 255.
    const char* found = letter != '\0' ? std::strchr(kLetters, letter) : nullptr;
    mCategory = found ? static_cast<uint8_t>(found - kLetters) : 255;
    if (mCategory > 6) VX_ERROR("cItemData::analyze: Category Unknown (%c)", letter != '\0' ? letter : '?');
    // The second character is the ':' and is not checked.
    const std::string rest = text.size() > 2 ? text.substr(2) : std::string();
    // The last slash splits: "F:Food_A/3" hashes "Food_A" with count 3.
    const size_t slash = rest.rfind('/');
    if (slash == std::string::npos) {
        mCode = Vx::hashString(rest);
        mCount = 1;
    } else {
        mCode = Vx::hashString(rest.substr(0, slash));
        mCount = Vx::parseIntBase0<uint8_t>(rest.substr(slash + 1));
    }
}
