/*
 * Finds a parameter block's object inside its parent JSON and hands it to the block's own reader,
 * and prints a block's debug line.
 */
#include "combat/iInternalData.h"

#include <stdexcept>

#include "graphics/sPrint.h"
#include "system/JsonGetters.h"

bool iInternalData::readChild(const picojson::object& parent) {
    const picojson::value* member = Vx::jsonFind(parent, getTypeName());
    if (!member) return false;
    const picojson::array& list = Vx::jsonGetArray(*member);
    // The emptiness test comes first because front() on an empty array is undefined.
    if (list.empty() || !list.front().is<picojson::object>()) {
        throw std::runtime_error(std::string("type mismatch: \"") + getTypeName() +
                                 "\" is not an array that starts with an object");
    }
    readJson(list.front().get<picojson::object>());
    return true;
}

void iInternalData::printDebugValue(uint32_t item) const {
    const std::string text = getDebugValueText(item);
    Vx::sPrint* print = Vx::sPrint::get();
    if (!text.empty() && print) print->print("%s", text.c_str());
}
