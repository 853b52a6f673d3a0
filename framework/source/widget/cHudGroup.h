#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <picojson.h>

#include "math/Color.h"
#include "math/cEasing.h"
#include "platform/LocalTime.h"
#include "system/Object.h"
#include "widget/iParam.h"

namespace Vx {

class tHudBase;

// One screen's worth of widgets: those of one layout file and those code adds to it. The
// group lists its widgets (the task system owns them), multiplies their colour and alpha,
// hides them, and counts down a life time. Layout files are the JSON text that loadJson reads
// and save writes.
class cHudGroup : public Object {
public:
    using Hook = std::function<void(cHudGroup*)>;
    static constexpr const char* kDefaultLayoutPath = "Param/Hud/";

    explicit cHudGroup(int32_t id);
    // Calls the close hook, kills every widget of the list and deletes the owned objects.
    ~cHudGroup() override;
    cHudGroup(const cHudGroup&) = delete;
    cHudGroup& operator=(const cHudGroup&) = delete;

    int32_t getId() const { return mId; }

    // Reads a layout file into the group. A missing or unparsable file, or one of the wrong
    // shape, is logged with its path; the widgets made before the fault stay. False then.
    bool loadJson(const char* path);
    // The same on a parsed document (the file's root).
    bool loadJsonRoot(const picojson::value& root, const char* path);
    // Writes the group as a layout file; false for an empty group or a failed write.
    bool save(const char* path);
    // The layout text save writes (gives every widget without a layout hash one). Empty for
    // an empty group.
    std::string buildLayoutText();
    // The base of new layout hashes: the sum of the time's fields (not the weekday) x 10000.
    static uint32_t layoutHashStamp(const platform::LocalTime& time);
    // Every widget without a layout hash gets stamp + its id, raised by one while another
    // widget of the group holds that value.
    void assignLayoutHashes(uint32_t stamp);

    // Under the widget mutex.
    tHudBase* getHud(size_t index) const;
    tHudBase* findHudByName(const std::string& name) const;
    tHudBase* findHudById(uint32_t id) const;
    // The index of the widget the manager finds for the id, when it is in this group; else -1.
    int32_t indexOfHud(uint32_t id) const;
    // Kills every widget of the list and empties it.
    void killAll();
    void setCallback(Hook hook) { mCloseHook = std::move(hook); }
    void setGuideCursor(void* cursor) { mpGuideCursor = cursor; }
    void* getGuideCursor() const { return mpGuideCursor; }

    // The widget list is changed only under the mutex; widgets are attached from job threads.
    void addWidget(tHudBase* widget);
    // Right after `after` (at the end when it is not listed).
    void insertWidgetAfter(tHudBase* after, tHudBase* widget);
    void removeWidget(tHudBase* widget);
    // Takes out every dying widget; the group's widgets whose parent it was are killed and
    // unlinked, as a held child would otherwise read its deleted parent.
    void removeDeadWidgets();
    std::vector<tHudBase*> copyWidgets() const;
    size_t getWidgetCount() const;
    std::recursive_mutex& getWidgetMutex() const { return mWidgetMutex; }
    const std::vector<tHudBase*>& getWidgets() const { return mWidgets; }
    // Raised by every change of the widget list and by tHudBase::setName on a listed widget:
    // widgets found in the list by name or place stay the ones a search would find while it
    // holds.
    uint32_t getWidgetGeneration() const { return mWidgetGeneration.load(std::memory_order_acquire); }
    void touchWidgets() { mWidgetGeneration.fetch_add(1, std::memory_order_acq_rel); }

    float mAge = 0.0f;
    float mPrevAge = 0.0f;
    uint8_t mUpdated = 0;
    // Deleted by the manager once its list is empty (cleared for the manager's default groups).
    uint8_t mAutoDelete = 1;
    // Frames left when 0 or more; reaching 0 kills every widget.
    float mLifeTime = -1.0f;
    std::string mLayoutPath = kDefaultLayoutPath;
    uint32_t mPathHash = 0;
    // The layout's "Texture" list, kept while the debug menus are enabled.
    std::vector<std::string> mTexturePaths;
    // Bits of the HUD script commands.
    uint32_t mScriptFlags = 0;
    // The extra-flag word every widget of the group starts its extra flags from.
    uint32_t mHookValue = 0;
    uint8_t mHidden = 0;
    uint32_t mHideWord = 0;
    cEasing<Color> mColor;
    cEasing<float> mAlpha;
    float mAlphaMultiplier = 1.0f;
    Hook mUpdateHook;
    Hook mCloseHook;
    // Objects the game hangs on the group; deleted with it.
    std::vector<std::unique_ptr<Object>> mOwnedObjects;
    // The values the group's handler and its HUD script share, in the order they were added;
    // deleted with the group.
    std::vector<std::unique_ptr<iParam>> mParams;
    // What the per-frame callback keeps between frames for itself (the widgets it found),
    // marked with a key of the callback's choosing; deleted with the group.
    std::unique_ptr<Object> mHookCache;
    const void* mpHookCacheKey = nullptr;

private:
    void readWidgetArray(const picojson::value& array, const char* path);

    int32_t mId;
    void* mpGuideCursor = nullptr;
    mutable std::recursive_mutex mWidgetMutex;
    std::vector<tHudBase*> mWidgets;
    std::atomic<uint32_t> mWidgetGeneration{0};
};

// The element of an object's "InnerHuds" whose "InnerHudHash" is hashString(name) + index (a
// missing "InnerHudHash" counts as 0); null when there is none.
const picojson::object* findInnerHudJson(const picojson::object& object, const char* name, uint32_t index);

}  // namespace Vx
