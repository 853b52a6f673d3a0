#pragma once
#include <vector>

#include "heroine/cloth/cRizavodiPoint.h"

namespace Vx {
class cModel;
}

// The heroine's eleven cloth anchors on a model of her, in the cloth's order: the first is the
// tip's anchor, the last the far end's. Each sits on a joint of the model with an offset; a
// joint the model lacks leaves that anchor unbound (no joint, zero offset). The anchors read
// the model's world matrix and joints, so the model must outlive the ribbon made from them.
std::vector<RIZAVODI_ANCHOR_T> yorune_buildClothAnchors(Vx::cModel& model);
