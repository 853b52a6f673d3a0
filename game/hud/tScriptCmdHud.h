#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/cEasing.h"
#include "script/tScriptCmd.h"

namespace Vx {
class cHudGroup;
class cHudNode;
class tHudBase;
}  // namespace Vx

// The script task of HUD screens: a compiled HUD script with the widgets and groups it
// opened (closed when it ends), the arguments it was started with, the nodes widgets follow
// and the easings the script owns. It also owns the HUD command groups 58-62 of the table.
class tScriptCmdHud : public tScriptCmd {
public:
    static constexpr size_t kHudGroupCount = 5;
    // The created-HUD list is pruned each time it grows past another multiple of this.
    static constexpr uint32_t kPruneStep = 50;
    // A node whose lifetime falls below this leaves the ticked list.
    static constexpr float kLifeEpsilon = 1e-5f;

    // The loaded script at path (see tScriptCmd); groupKey is the HUD group list (0-7) its
    // widgets go to and the key sHud::killGroup finds it by; ownerSlot is cleared when the
    // script terminates (may be null).
    tScriptCmdHud(const std::string& path, uint8_t groupKey, void* ownerSlot);
    // The same over bytes the task keeps (tests and tools).
    tScriptCmdHud(std::vector<uint8_t> image, const std::string& name, uint8_t groupKey, void* ownerSlot);
    ~tScriptCmdHud() override;

    // The script's threads, then the nodes and the script's easings by the task's delta.
    void updateA() override;
    // Drops the ids of widgets that are gone, once the list has grown past the next multiple
    // of kPruneStep since the last time.
    void updateB() override;
    // Ends the script and closes what it opened; a second kill closes nothing.
    void kill() override;
    // Kills every recorded widget that still exists, with the widgets of its group that hang
    // from it, and empties the list.
    virtual void closeGroups();

    // The text of string argument index as scripts read it: kept for the run and registered
    // read-only, so its address stays good after the task has gone. Past the end: "".
    const char* getStringArgumentText(uint64_t index) const;

    // Fills the command table's places 58-62 (called by tScriptCmd::registerCommands).
    static void registerCommands();

    int32_t getTaskId() const { return mTaskId; }
    uint8_t getGroupKey() const { return static_cast<uint8_t>(mGroupKey); }
    // The script's path (its name).
    const std::string& getScriptPath() const { return getName(); }

    // --- the widgets the script created or opened (ids of Vx::tHudBase). Any thread.
    void addCreatedHud(uint32_t id);
    std::vector<uint32_t> getCreatedHuds() const;
    uint32_t getPruneMark() const { return mPruneMark; }
    // The group of the first recorded widget whose group was loaded from the layout whose
    // path hashes to key; null when none.
    Vx::cHudGroup* findOpenedGroup(uint32_t key) const;

    // --- nodes: owned by the task until it is deleted, whether they are still ticked or not.
    // A new node (identity frame, stopped position easing, unlimited lifetime), ticked each
    // frame from now on.
    Vx::cHudNode* createNode();
    // Stops ticking the first entry that is node; the node stays valid (widgets may still
    // follow its frame) until the task goes.
    void removeNode(Vx::cHudNode* node);
    const std::vector<Vx::cHudNode*>& getNodes() const { return mTicked; }
    // The node a script handle names when the task made it (ticked or not); null otherwise.
    Vx::cHudNode* findNode(uint64_t handle) const;

    // --- start arguments. Reads past the end give 0, 0.0 or an empty text.
    void setArguments(std::vector<int32_t> ints, std::vector<float> floats, std::vector<std::string> strings);
    int32_t getIntArgument(uint64_t index) const;
    float getFloatArgument(uint64_t index) const;
    const std::string& getStringArgument(uint64_t index) const;
    const std::vector<int32_t>& getIntArguments() const { return mIntArgs; }
    const std::vector<float>& getFloatArguments() const { return mFloatArgs; }
    const std::vector<std::string>& getStringArguments() const { return mStringArgs; }

    // The script's own float easings, addressed by index.
    std::vector<Vx::cEasing<float>>& getEasings() { return mEasings; }

    // The group's widget of the name as the instruction at site finds it, by the group's own
    // search; kept per site until the group's widget list changes or the found widget is
    // named otherwise. Only from the task's own threads (they run under its run lock).
    Vx::tHudBase* findWidgetByName(const uint8_t* site, Vx::cHudGroup& group, const char* name);

private:
    void tickNodes(float delta);
    void releaseNodeFollowers();

    int32_t mTaskId;
    int32_t mGroupKey;
    uint32_t mPruneMark = 0;
    mutable std::mutex mHudMutex;  // guards mCreatedHuds: kills come from any thread
    std::vector<uint32_t> mCreatedHuds;
    std::vector<std::unique_ptr<Vx::cHudNode>> mNodes;  // every node made, owned
    std::vector<Vx::cHudNode*> mTicked;                 // those still ticked, in creation order
    std::vector<int32_t> mIntArgs;
    std::vector<float> mFloatArgs;
    std::vector<std::string> mStringArgs;
    std::vector<Vx::cEasing<float>> mEasings;
    // Per instruction that finds a widget by name: the group (by id, so that a new group at
    // the same address never matches), its widget generation and the widget found.
    struct NAMED_WIDGET_T {
        int32_t mGroupId = 0;
        uint32_t mGeneration = 0;
        Vx::tHudBase* mpWidget = nullptr;
    };
    std::unordered_map<const uint8_t*, NAMED_WIDGET_T> mNamedWidgets;
};
