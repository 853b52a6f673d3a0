#pragma once
#include <string>
#include <vector>

namespace yoha::tools {

// Every growth code of the paddy's growth table, in the order the crop applies them: the rows
// a table written for tests or benchmarks must hold so that every code finds its row.
const std::vector<std::string>& growCodeNames();

}  // namespace yoha::tools
