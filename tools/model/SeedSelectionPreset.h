#pragma once
#include <string>
#include <utility>
#include <vector>

#include "model/cModelWriter.h"

// Small stand-ins for the seed-selection scene's models, for tests and sample data: a tub (an
// open box 60 wide and 25 high, the water's surface at 23), a jar and a jewel, each one root
// joint "Root", one material "Mat" and box meshes of the colour format.
namespace yoha::tools {

MDL_DESC_T seedTubModel();
MDL_DESC_T seedJarModel();
MDL_DESC_T seedJewelModel();

// The four models under the scene's data paths (tub, mud jar, salt jar, jewel); {path, bytes}.
std::vector<std::pair<std::string, std::vector<uint8_t>>> seedSelectionModelFiles();

}  // namespace yoha::tools
