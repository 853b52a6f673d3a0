#include "system/sAchieveSteam.h"

namespace Vx {

// The user-statistics interface is taken only from a started client connection, which
// this system never has, so the achievements stay local.
sAchieveSteam::sAchieveSteam() = default;

}  // namespace Vx
