#pragma once
#include "system/Singleton.h"

namespace Vx {

// The framework base of the application object. Only the window-activity query
// exists yet; the desktop application overrides it with its window's active flag.
class sMain : public Singleton, public GlobalInstance<sMain> {
public:
    sMain() = default;
    ~sMain() override = default;

    virtual bool isActive() { return true; }
};

// The application's window counts as active while no application object exists.
inline bool isApplicationActive() {
    sMain* main = sMain::get();
    return main == nullptr || main->isActive();
}

}  // namespace Vx
