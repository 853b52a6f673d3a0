#include "character/cChrDatabase.h"

#include <utility>

#include "system/Hash.h"
#include "system/StringUtil.h"

std::vector<RELATED_CHARACTER_T> chr_parseCharacterList(const std::string& text) {
    std::vector<RELATED_CHARACTER_T> list;
    for (const std::string& item : Vx::splitString(text, ',')) {
        RELATED_CHARACTER_T entry;
        const size_t slash = item.find('/');
        if (slash == std::string::npos) {
            entry.mName = item;
            entry.mColors.push_back(0);
        } else {
            entry.mName = item.substr(0, slash);
            for (const std::string& piece : Vx::splitString(item.substr(slash + 1), '/')) {
                entry.mColors.push_back(Vx::parseIntBase0<uint8_t>(piece));
            }
        }
        entry.mNameHash = Vx::hashString(entry.mName);
        list.push_back(std::move(entry));
    }
    return list;
}
