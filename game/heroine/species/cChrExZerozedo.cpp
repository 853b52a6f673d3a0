#include "heroine/species/cChrExZerozedo.h"

#include <stdexcept>

#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

cChrExZerozedo::cChrExZerozedo(tCharacter& owner) : iChrEx(owner) {}

cChrExZerozedo::~cChrExZerozedo() = default;

void cChrExZerozedo::cDatabaseEx::read(const picojson::object& ex) {
    Vx::jsonGetFloat(mGear_RotateRate_Base, ex, "Gear_RotateRate_Base");
    Vx::jsonGetFloat(mGear_RotateRate_Small, ex, "Gear_RotateRate_Small");
    Vx::jsonGetFloat(mGear_RotateRate_Mid, ex, "Gear_RotateRate_Mid");
    Vx::jsonGetFloat(mGear_RotateRate_Large, ex, "Gear_RotateRate_Large");
    if (!Vx::jsonGetFloat(mGear_Standard_RotateSpeed, ex, "mGear_Standard_RotateSpeed")) {
        VX_WARNING("cChrExZerozedo::cDatabaseEx: No mGear_Standard_RotateSpeed, %g frames taken",
                   kDefaultStandardRotateSpeed);
    }

    const picojson::value* member = Vx::jsonFind(ex, "Clothes");
    if (!member) return;
    if (!member->is<picojson::array>())
        throw std::runtime_error("type mismatch! call is<type>() before get<type>() && is<array>()");
    const picojson::array& list = member->get<picojson::array>();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is<picojson::object>())
            throw std::runtime_error("type mismatch! call is<type>() before get<type>() && is<object>()");
        if (i >= kClothCount) continue;
        const picojson::object& element = list[i].get<picojson::object>();
        CLOTH_T& cloth = mClothes[i];
        Vx::jsonGetString(cloth.mJointName, element, "mJointName");
        if (Vx::jsonGetRangeFloat(cloth.AngleRange, element, "AngleRange")) {
            cloth.AngleRange = Vx::cRangeValue<float>(cloth.AngleRange.mMin * kDegreesToRadians,
                                                      cloth.AngleRange.mMax * kDegreesToRadians);
        }
        Vx::jsonGetFloat(cloth.mRotateCycle, element, "mRotateCycle");
    }
    if (list.size() > kClothCount) {
        VX_WARNING("cChrExZerozedo::cDatabaseEx: Clothes has %zu entries, only %zu are read", list.size(),
                   kClothCount);
    }
}
