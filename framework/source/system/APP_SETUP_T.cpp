#include "system/APP_SETUP_T.h"

namespace Vx {

APP_SETUP_T gAppSetup;

}  // namespace Vx
