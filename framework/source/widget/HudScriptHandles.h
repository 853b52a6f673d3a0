#pragma once
#include <cstdint>

namespace Vx {

class tHudBase;

// Handles of compiled scripts: a widget handed to a script is registered, and its handle (the
// widget's address) reaches it only while the widget lives, so a handle kept past the widget's
// group finds nothing instead of freed memory. The widget's destructor takes it out. Any
// thread.
void registerHudScriptHandle(tHudBase* widget);
// The registered widget of a handle; null for 0, an unknown or a deleted one.
tHudBase* findHudScriptHandle(uint64_t handle);

}  // namespace Vx
