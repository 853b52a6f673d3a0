#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "math/Color.h"
#include "math/cEasing.h"
#include "system/Singleton.h"

namespace Vx {

// A group of HUD widgets loaded from one layout file. So far: its id and the hook value
// the manager sets each frame.
class tHudBase;

class cHudGroup {
public:
    explicit cHudGroup(int32_t id);
    virtual ~cHudGroup() = default;

    int32_t getId() const { return mId; }
    // The extra-flag word every widget of the group starts its extra flags from.
    uint32_t mHookValue = 0;

    cEasing<Color> mColor;
    cEasing<float> mAlpha;
    float mAlphaMultiplier = 1.0f;
    uint8_t mHidden = 0;
    uint32_t mHideWord = 0;

    // The widget list is changed only under the mutex; widgets are attached from job threads.
    void addWidget(tHudBase* widget);
    void removeWidget(tHudBase* widget);
    std::vector<tHudBase*> copyWidgets() const;
    std::recursive_mutex& getWidgetMutex() const { return mWidgetMutex; }
    const std::vector<tHudBase*>& getWidgets() const { return mWidgets; }

private:
    int32_t mId;
    mutable std::recursive_mutex mWidgetMutex;
    std::vector<tHudBase*> mWidgets;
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
    // The task list widgets start from (the settings byte).
    uint8_t getBaseTaskList() const { return mSetting8; }
    uint16_t getBasePriority() const { return mBasePriority; }
    // Groups and widgets share one counter; any thread may take the next number.
    uint32_t nextId() { return mIdCounter.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Bit 0 hides every widget.
    uint32_t mGlobalFlags = 0;
    static constexpr uint32_t kGlobalHide = 0x1;
    // The flag hook: asked with a group's id by applyGroupHook and with a widget's extra-flag
    // code by its draw. 0 without a hook.
    uint32_t callFlagHook(int32_t code) const { return mGroupHook ? mGroupHook(code) : 0u; }
    bool hasFlagHook() const { return static_cast<bool>(mGroupHook); }
    uint16_t getSetting16() const { return mSetting16; }

    virtual void update() {}
    // Every group's hook value is cleared and, when a group hook is set, replaced by the
    // hook's answer for the group's id.
    void applyGroupHook();
    void setGroupHook(GroupHook hook) { mGroupHook = std::move(hook); }
    // A new group in a list (0-7) with the next id; null for a bad list.
    cHudGroup* createGroup(uint32_t list);
    const std::vector<std::unique_ptr<cHudGroup>>& getGroups(uint32_t list) const { return mLists[list]; }
    // Sends a refresh code to every HUD of every group; code 1: the layout changed (the input
    // device or an assignment). The HUDs take it once they exist.
    virtual void refreshAll(uint8_t code);

    // Widgets that hold the mouse; while above 0 the cursor is never locked.
    uint32_t mCaptureCount = 0;

private:
    uint8_t mSetting8 = 0;
    uint16_t mSetting16 = 0;
    uint16_t mBasePriority = 4096;
    std::atomic<uint32_t> mIdCounter{0};
    std::array<std::vector<std::unique_ptr<cHudGroup>>, kListCount> mLists;
    GroupHook mGroupHook;
};

}  // namespace Vx
