#include "system/sMain.h"

namespace Vx {

bool sMain::init(const char* appName) {
    mAppName = appName ? appName : "";
    return true;
}

}  // namespace Vx
