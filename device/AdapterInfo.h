#pragma once
#include <string>

namespace Zarnik {

// The graphics adapter's name as the driver gives it (the GL renderer string); empty
// without a GPU context. Main thread only.
std::string getAdapterDescription();

}  // namespace Zarnik
