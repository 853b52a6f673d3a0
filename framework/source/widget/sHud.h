#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "system/Singleton.h"

namespace Vx {

// A group of HUD widgets loaded from one layout file. So far: its id and the hook value
// the manager sets each frame.
class cHudGroup {
public:
    explicit cHudGroup(int32_t id) : mId(id) {}
    virtual ~cHudGroup() = default;

    int32_t getId() const { return mId; }
    uint32_t mHookValue = 0;
    // Multiplies the alpha of every widget of the group (fades of whole displays).
    float mAlphaMultiplier = 1.0f;

private:
    int32_t mId;
};

// The framework's HUD manager: eight lists of groups, updated once a frame.
class sHud : public Singleton, public GlobalInstance<sHud> {
public:
    static constexpr uint32_t kListCount = 8;
    using GroupHook = std::function<uint32_t(int32_t groupId)>;

    sHud() = default;
    ~sHud() override = default;

    void setSettings(uint8_t value8, uint16_t value16) {
        mSetting8 = value8;
        mSetting16 = value16;
    }
    uint8_t getSetting8() const { return mSetting8; }
    uint16_t getSetting16() const { return mSetting16; }

    virtual void update() {}
    // Every group's hook value is cleared and, when a group hook is set, replaced by the
    // hook's answer for the group's id.
    void applyGroupHook();
    void setGroupHook(GroupHook hook) { mGroupHook = std::move(hook); }
    // A new group in a list (0-7) with the next id; null for a bad list.
    cHudGroup* createGroup(uint32_t list);
    const std::vector<std::unique_ptr<cHudGroup>>& getGroups(uint32_t list) const { return mLists[list]; }
    // The first group with the id in lists 0 to 7, or null. Id 0 is the first group of
    // list 0 (a created group never has id 0).
    cHudGroup* findGroup(int32_t id) const;
    // Sends a refresh code to every HUD of every group; code 1: the layout changed (the input
    // device or an assignment). The HUDs take it once they exist.
    virtual void refreshAll(uint8_t code);

    // Widgets that hold the mouse; while above 0 the cursor is never locked.
    uint32_t mCaptureCount = 0;

private:
    uint8_t mSetting8 = 0;
    uint16_t mSetting16 = 0;
    int32_t mGroupIdCounter = 0;
    std::array<std::vector<std::unique_ptr<cHudGroup>>, kListCount> mLists;
    GroupHook mGroupHook;
};

}  // namespace Vx
