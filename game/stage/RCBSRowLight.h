#pragma once
#include "math/Vector.h"

class iRCBSRow;

// The light part of iRCBSRow::apply alone: the row's hemisphere, first directional light, rim
// and camera light into the first light group (no fog, filters, models or shadow). apply
// uses it for its lights; the pause lighting uses it by itself.
void iRCBSRow_applyLight(const iRCBSRow& row, const Vx::Vec3& sun);
