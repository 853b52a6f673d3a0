/*
 * Builds a dish's name from its entry and main food, and keeps the units of a reserve stack as
 * many as its count.
 */
#include "items/cItemMainFood.h"

#include <algorithm>

#include "items/cFoodDatabase.h"
#include "items/iDatabase.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"

namespace {

int32_t today() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate()->getDayIndex() : 0;
}

}  // namespace

std::string cItemMainFood::makeName() const {
    const iDatabase* entry = getDatabase();
    std::string name = entry ? entry->getName() : std::string();
    static const std::string kMarker = "~SourceMain~";
    const size_t at = name.find(kMarker);
    if (at != std::string::npos) name.replace(at, kMarker.size(), mpMainFood ? mpMainFood->getName() : "?");
    return name;
}

uint8_t cReserveFood::getStorageDays() const {
    const auto* food = dynamic_cast<const cFoodDatabase*>(getDatabase());
    const uint8_t days = food ? food->mLife : 0;
    return days == 0 ? kNeverSpoils : days;
}

int32_t cReserveFood::setCount(int32_t count) {
    // The units follow the count the base returns, which need not be the one asked for.
    const int32_t stored = cDbItem::setCount(count);
    const size_t wanted = stored > 0 ? static_cast<size_t>(stored) : 0;
    if (mUnits.size() < wanted) {
        const UNIT_T unit{today(), getStorageDays()};
        mUnits.resize(wanted, unit);
    } else if (mUnits.size() > wanted) {
        // Ascending order puts the units to drop at the front: of 3, 255 and 1 days with two
        // wanted, the 1 goes. The list stays sorted afterwards.
        std::sort(mUnits.begin(), mUnits.end(),
                  [](const UNIT_T& a, const UNIT_T& b) { return a.mDaysLeft < b.mDaysLeft; });
        mUnits.erase(mUnits.begin(), mUnits.begin() + static_cast<std::ptrdiff_t>(mUnits.size() - wanted));
    }
    return stored;
}
