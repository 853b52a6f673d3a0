#pragma once
#include <cstdint>

#include "system/Object.h"
#include "system/Singleton.h"

namespace Vx {

// Facts about the machine that start-up reads once, before any window exists: the primary
// screen and the user's locale. The configuration takes its desktop-sized defaults and its
// language from them.
class iInitializer : public Object, public GlobalInstance<iInitializer> {
public:
    iInitializer() = default;
    ~iInitializer() override = default;
    iInitializer(const iInitializer&) = delete;
    iInitializer& operator=(const iInitializer&) = delete;

    int32_t mDesktopWidth = 0;  // 0 x 0 when no screen could be queried
    int32_t mDesktopHeight = 0;
    int32_t mRefreshRate = 60;  // Hz
    uint32_t mLocaleId = 0;     // platform/Locale.h identifiers; 0 for any other locale
    // Always clear in this program.
    bool mbReserved[2] = {false, false};
};

// The facts as the desktop reports them.
class cInitializerWindows : public iInitializer {
public:
    cInitializerWindows();
};

}  // namespace Vx
