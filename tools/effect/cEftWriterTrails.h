#pragma once
#include <picojson.h>

namespace Vx {
struct EFT_ELEMENT_T;
}

namespace yoha::tools {

// The own keys of the bolt, spiral and spark kinds (nothing for other kinds), as texts the
// effect reader takes back.
void addTrailKindKeys(picojson::object& o, const Vx::EFT_ELEMENT_T& e);

}  // namespace yoha::tools
