#pragma once
#include <string>
#include <vector>

namespace yoha::tools {

// Small HUD layouts of the game's screens, written by the HUD group's own writer, for tests
// and fuzz seeds. Each holds the widgets its screen looks up by name, placed apart so their
// screen boxes do not touch. A task scheduler and the framework's HUD manager must be alive;
// the layout is built in a scratch group of HUD list 7 that is emptied again.
//
// Names: "QuestInfoTitle.json", "QuestInfoTicket.json", "KohakuGet.json",
// "SoilworkTitle.json", "Manure_Create.json", "IneStatus.json", "RadarCharts.json" and
// "ChartPanel.json" (a radar chart and two blurred panels).
const std::vector<std::string>& hudLayoutNames();
// The layout text of a name; empty for a name not in the list.
std::string writeHudLayout(const std::string& name);

}  // namespace yoha::tools
