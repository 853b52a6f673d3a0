#include "heroine/species/cChrExAburamushi.h"

#include <stdexcept>

#include "system/JsonGetters.h"
#include "system/sLogger.h"

cChrExAburamushi::cChrExAburamushi(tCharacter& owner) : iChrEx(owner) {}

cChrExAburamushi::~cChrExAburamushi() = default;

void cChrExAburamushi::cDatabaseEx::read(const picojson::object& ex) {
    const picojson::value* member = Vx::jsonFind(ex, "DamageDir");
    if (!member) return;
    if (!member->is<picojson::array>())
        throw std::runtime_error("type mismatch! call is<type>() before get<type>() && is<array>()");
    const picojson::array& list = member->get<picojson::array>();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is<picojson::object>())
            throw std::runtime_error("type mismatch! call is<type>() before get<type>() && is<object>()");
        if (i >= kDirectionCount) continue;
        const picojson::object& element = list[i].get<picojson::object>();
        DAMAGE_DIR_T& entry = mDamageDir[i];
        Vx::jsonGetS16(entry.mTime, element, "mTime");
        Vx::jsonGetFloat(entry.mDistance, element, "mDistance");
        Vx::jsonGetFloat(entry.mSpeed, element, "mSpeed");
    }
    if (list.size() > kDirectionCount) {
        VX_WARNING("cChrExAburamushi::cDatabaseEx: DamageDir has %zu entries, only %zu are read", list.size(),
                   kDirectionCount);
    }
}
