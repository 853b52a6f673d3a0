/*
 * Turns the crop's dry rate and the field's water volume into quality gains, then hands the season
 * on to threshing. Both ratings gather in one gains array before the crop is improved once.
 * Without game state or soil it stops after recordFinish, and threshing is not requested.
 */
#include "farming/cSoilworkHasahoshi.h"

#include <algorithm>
#include <iterator>

#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmGrow.h"
#include "state/sSpec.h"
#include "system/Hash.h"

void cSoilworkHasahoshi::evaluate() {
    recordFinish();
    sSpec* spec = sSpec::get();
    if (!spec || !mpSoil) return;
    cSpecTanbo& tanbo = *spec->getTanbo();
    cSpecTanboIneGrow& crop = mpSoil->getIneGrow();
    const float d = crop.mDryRate;
    const float v = tanbo.getWater()->mVolume;
    const cSwPrmGrow& grow = tanbo.getGrow();
    float gains[cSpecTanboIne::kQualityCount] = {};
    // The lower bounds are inclusive: 0.8 is Enough, 0.3 is Middle, and anything below is
    // Shortage.
    const uint32_t dryness = d >= 0.8f   ? Vx::hashStringConst("Hasahoshi_Dry_Enough")
                             : d >= 0.3f ? Vx::hashStringConst("Hasahoshi_Dry_Middle")
                                         : Vx::hashStringConst("Hasahoshi_Dry_Shortage");
    grow.apply(gains, dryness, 1.0f);
    // The weight grows with the water up to about a third: a volume of 0.1 gives 0.3, and 0.3333
    // or more gives 1.
    grow.apply(gains, Vx::hashStringConst("Hasahoshi_Water"), std::clamp(v / 0.3333f, 0.0f, 1.0f));
    double improvement[cSpecTanboIne::kQualityCount];
    for (uint8_t i = 0; i < cSpecTanboIne::kQualityCount; ++i) improvement[i] = gains[i];
    crop.improve(improvement, cSpecTanboIneGrow::IMPROVE_STATE);
    tanbo.getResult()->mHasahoshi_DryRate = d;
    std::fill(std::begin(mpSoil->HasaInataba), std::end(mpSoil->HasaInataba), uint8_t{0});
    tanbo.requestSoilwork(TYPE_DAKKOKU);
}
