#include "script/tScript.h"

#include "system/Hash.h"

namespace Vx {

void tScript::addEntry(ENTRY_T* entry, void* object, const std::string& name, uint8_t index) {
    if (!entry) return;
    entry->mpObject = object;
    entry->mKey = hashString(name) + index;
}

}  // namespace Vx
