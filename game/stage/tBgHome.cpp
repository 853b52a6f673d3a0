#include "stage/tBgHome.h"

#include "state/cSpecEvent.h"
#include "state/sSpec.h"

uint8_t tBgHome::selectHomeBgm() {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* events = spec ? spec->getEvent() : nullptr;
    const auto set = [events](const char* name) { return events && events->getFlagByName(name); };
    if (set("FreePlay")) return 255;
    if (!set("205_Dinner")) return 0;
    if (set("801_MatsuriReady") && !set("802_LastEntrance")) return 37;
    return 255;
}
