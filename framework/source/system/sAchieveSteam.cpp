#include "system/sAchieveSteam.h"

#include "platform/StoreClient.h"
#include "system/sDrmSteam.h"

namespace Vx {

// The user statistics are taken only from a started client connection; this system has no
// client, so unless a test installed one the achievements stay local.
sAchieveSteam::sAchieveSteam() {
    const auto* drm = dynamic_cast<const sDrmSteam*>(sDrm::get());
    if (!drm || !drm->isInitialized()) return;
    if (platform::StoreClient* client = platform::getStoreClient()) mpUserStats = client->getUserStats();
}

}  // namespace Vx
