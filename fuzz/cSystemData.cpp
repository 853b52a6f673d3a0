// The system save body: parsed into its two blocks, applied to the seen demos and to an
// achievement manager without tables, and written back.
#include <cstddef>
#include <cstdint>

#include "state/cSystemData.h"
#include "state/sSystem.h"
#include "system/sAchieve.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Vx::sAchieve* achieve = new Vx::sAchieve();
    static sSystem* system = new sSystem();
    (void)achieve;
    cSystemData parsed(reinterpret_cast<const char*>(data), size);
    parsed.apply(0);
    parsed.apply(1);
    const std::string text = parsed.toJson();
    (void)text;
    system->getSeenDemos().clear();
    return 0;
}
