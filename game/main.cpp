#include "system/sLogger.h"

int main() {
    Vx::sLogger logger("Yoha");
    logger.log("Yoha");
    return 0;
}
