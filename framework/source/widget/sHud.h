#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "math/Matrix.h"
#include "system/Singleton.h"
#include "widget/cHudGroup.h"
#include "widget/iHudPreset.h"

namespace Zarnik {
class CConstantBuffer;
class CShader;
}  // namespace Zarnik

namespace Vx {

class cDebugMenuRoot;
class iHudCreator;
class tHudBase;

// What a caller keeps of a group the manager made: the group while it lives, null once the
// manager has deleted it (an auto-delete group whose widgets have all gone is deleted by the
// next update; clearList and shutdown delete groups too). The pointer it gives is for use
// within the frame, or while the manager's lock is held; across frames keep the reference.
class cHudGroupRef {
public:
    cHudGroupRef() = default;
    explicit cHudGroupRef(int32_t id) : mId(id) {}

    int32_t getId() const { return mId; }
    // The group with the id, looked up in the manager; null without one (and for id 0).
    cHudGroup* get() const;
    cHudGroup* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    int32_t mId = 0;
};

// The framework's HUD manager: eight lists of groups (each with a default group first),
// the id counter of groups and widgets, the hooks the game installs, the global HUD
// settings and the button lock, housekept once a frame by update.
class sHud : public Singleton, public GlobalInstance<sHud> {
public:
    static constexpr uint32_t kListCount = 8;
    using GroupHook = std::function<uint32_t(int32_t id)>;
    using FlagHook = std::function<uint32_t(int32_t code)>;
    using CreatorHook = std::function<tHudBase*(iHudCreator&)>;
    using RefreshHook = std::function<void(uint8_t code)>;
    // Released by update after 30 frames at most (bits 15-26).
    static constexpr uint32_t kEarlyUnlockMask = 0xF8007FFFu;

    sHud();
    ~sHud() override;

    // The task list and priority that a layout's "TotOffset" 0 and "DrawPriority" 0 mean.
    void setSettings(uint8_t baseTaskList, uint16_t basePriority) {
        mBaseTaskList = baseTaskList;
        mBasePriority = basePriority;
    }
    uint8_t getSetting8() const { return mBaseTaskList; }
    uint16_t getSetting16() const { return mBasePriority; }
    uint8_t getBaseTaskList() const { return mBaseTaskList; }
    uint16_t getBasePriority() const { return mBasePriority; }
    // Groups and widgets share one counter; any thread may take the next number.
    uint32_t nextId() { return mIdCounter.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Bit 0 hides every widget; bit 1 every text widget that is not a number.
    uint32_t mGlobalFlags = 0;
    static constexpr uint32_t kGlobalHide = 0x1;
    static constexpr uint32_t kGlobalHideTexts = 0x2;
    // The flag hook: asked with a widget's extra-flag code by the widget's draw; its answer
    // joins the widget's extra flags for that frame. 0 without a hook.
    uint32_t callFlagHook(int32_t code) const { return mFlagHook ? mFlagHook(code) : 0u; }
    bool hasFlagHook() const { return static_cast<bool>(mFlagHook); }
    void setFlagHook(FlagHook hook) { mFlagHook = std::move(hook); }

    // The per-frame housekeeping: the button lock, then every group (auto-delete, easings,
    // update hook, life time, dead widgets, age).
    virtual void update();
    // Every group's hook value is cleared and, when a group hook is set, replaced by the
    // hook's answer for the group's id. The group hook is a separate slot from the flag hook:
    // the one is asked with group ids, the other with widget codes.
    void applyGroupHook();
    void setGroupHook(GroupHook hook) { mGroupHook = std::move(hook); }
    void setCreatorHook(CreatorHook hook) { mCreatorHook = std::move(hook); }
    tHudBase* callCreatorHook(iHudCreator& creator) const {
        return mCreatorHook ? mCreatorHook(creator) : nullptr;
    }
    void setRefreshHook(RefreshHook hook) { mRefreshHook = std::move(hook); }

    // A new group in a list (0-7) with the next id, loaded from the layout path when one is
    // given; an empty reference for a bad list.
    cHudGroupRef createGroup(uint32_t list, const char* path = nullptr);
    // Id 0: the first group of list 0.
    cHudGroup* findGroup(int32_t id) const;
    // The widget with that id (not its layout hash) in any group; null for 0.
    tHudBase* findHudByHash(uint32_t id) const;
    // Kills the widget and, first, its children in its group, depth first.
    void killHud(uint32_t id);
    void killHudList(std::vector<uint32_t>& ids);
    // Kills the widgets of the list's first group and deletes its other groups.
    void clearList(uint32_t list);
    const std::vector<std::unique_ptr<cHudGroup>>& getGroups(uint32_t list) const { return mLists[list]; }
    // The names the game gives its group lists (for the debug pages); empty until named, and
    // for a bad list.
    void setListName(uint32_t list, std::string name) {
        if (list < kListCount) mListNames[list] = std::move(name);
    }
    const std::string& getListName(uint32_t list) const;
    // The refresh hook, then every widget of every group; code 0: the text language
    // changed, 1: the layout changed (the input device or an assignment).
    virtual void refreshAll(uint8_t code);

    // Button lock: set the request on every frame input is taken; the locked mask is what
    // the player's character drops.
    uint8_t mLockRequest = 0;
    uint8_t mPrevLockRequest = 0;
    float mLockElapsed = 0.0f;
    uint32_t mLockedButtons = 0;
    // The held buttons update reads; the merged pad's by default (tests replace it).
    std::function<uint32_t()> mHeldButtons;

    // Mouse-over state: nothing in the framework fills it, so it stays 0.
    uint32_t mMouseOverId[2] = {0, 0};
    // Widgets that hold the mouse; while above 0 the cursor is never locked.
    uint32_t mCaptureCount = 0;
    uint8_t mMouseOver = 0;
    // The n-th preset of a kind (0 sound, 1 texture, 2 window, 3 select), or null.
    iHudPreset* getPreset(uint8_t kind, uint32_t n) const;
    std::vector<std::unique_ptr<iHudPreset>> mPresets;
    // Texture files the HUD had to request; held until shutdown.
    std::vector<int32_t> mTextureHandles;
    // 1: the editor works in the 1080-line layout.
    uint8_t m1080Mode = 0;
    // The HUD tree (its top page opens the editor, matrix-fix and font pages), made closed
    // while the debug menus are enabled and handed to the debug-menu manager; null otherwise.
    cDebugMenuRoot* getDebugRoot() const { return mpDebugRoot.get(); }

    // The window-mask shaders (hudMaskShaders::Kind: corners, side U, side V) and their
    // 80-byte parameter buffer, made with the manager and released with it. Null for a bad
    // kind.
    const Zarnik::CShader* getMaskShader(uint32_t kind) const;
    Zarnik::CConstantBuffer* getMaskBuffer() const { return mMaskBuffer.get(); }
    // The camera matrix and the corner ratios (rx, ry) into the parameter buffer, bound at
    // slot 0 of the vertex and pixel stages. Main thread.
    void setMaskParameters(const Matrix& camera, float rx, float ry);

private:
    void updateButtonLock(float delta);
    void killTree(tHudBase* widget);
    // The group joins or leaves the id index; the lock is held.
    void indexGroup(cHudGroup* group);
    void unindexGroup(int32_t id);

    uint8_t mBaseTaskList = 0;
    uint16_t mBasePriority = 4096;
    std::atomic<uint32_t> mIdCounter{0};
    std::array<std::vector<std::unique_ptr<cHudGroup>>, kListCount> mLists;
    // Every listed group by id, sorted by id: findGroup runs for most HUD script commands and
    // for every group reference, so it must not walk the lists. Kept with mLists under the lock.
    std::vector<std::pair<int32_t, cHudGroup*>> mGroupIndex;
    std::array<std::string, kListCount> mListNames;
    GroupHook mGroupHook;
    FlagHook mFlagHook;
    CreatorHook mCreatorHook;
    RefreshHook mRefreshHook;
    std::array<std::shared_ptr<Zarnik::CShader>, 3> mMaskShaders;
    std::shared_ptr<Zarnik::CConstantBuffer> mMaskBuffer;
    std::unique_ptr<cDebugMenuRoot> mpDebugRoot;
};

}  // namespace Vx
