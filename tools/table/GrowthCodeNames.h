#pragma once
#include <string>
#include <vector>

namespace yoha::tools {

// Every growth code of the paddy's growth table, in the order the crop applies them: the rows
// a table written for tests or benchmarks must hold so that every code finds its row.
const std::vector<std::string>& growCodeNames();

// Every coefficient row of the damage-state table that the growing crop reads, in the order the
// crop's damage states are listed; the soil's own rows of that table are not among them.
const std::vector<std::string>& stateRowNames();

// Every coefficient row of the living-things table that the rules of the paddy's creatures and
// weeds read.
const std::vector<std::string>& liveRowNames();

}  // namespace yoha::tools
