#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "hud/cHudGuideCursor.h"
#include "math/Color.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "system/Singleton.h"
#include "widget/sFont.h"

namespace Vx {
class cHudGroup;
class cHudMenuRowData;
class cHudPrioritySort;
class iHudCreator;
class tHudBase;
class tHudMenu;
}  // namespace Vx

class iHudPlaneSelector;
class tScriptCmdHud;

// The game's HUD manager, on top of the framework's: the table of HUD scripts and the list of
// those running, the game's fonts and presets, the inline-icon table, the hooks it gives the
// framework's manager (creator, hide test, language change), the live plane selectors, the
// pause menu's priority sort and named lists of group ids.
//
// Lock order: this manager's lock is taken before the framework HUD manager's, never while
// that one is held.
class sHud : public Vx::Singleton, public Vx::GlobalInstance<sHud> {
public:
    static constexpr const char* kObjectListPath = "Resource/ResList_Object.json";
    static constexpr const char* kPresetPath = "Param/Hud/Preset.json";
    // HUD scripts that the game HUD starts run in this task list with this message id.
    static constexpr uint8_t kScriptTaskList = 6;
    static constexpr int32_t kScriptMessageId = 3;
    static constexpr uint32_t kIconCount = 44;
    static constexpr uint8_t kDefaultFontKind = 3;

    // Bits of the hide test's mask.
    enum HideMask : uint32_t {
        HIDE_PAUSE = 0x01,
        HIDE_GAUGE = 0x02,
        HIDE_GAUGE_HP = 0x04,
        HIDE_TIME = 0x08,
        HIDE_DEMO = 0x10,
        HIDE_SCENE = 0x20,
    };

    // One row of an item list for addMenuRow.
    struct MENU_ROW_T {
        std::string mText;
        // Usually an object pointer; the row's first user value.
        uint64_t mUserValue = 0;
        // 0: no icon column.
        int32_t mIcon = 0;
        bool mbNoRuby = false;
        // The two colours replace the text column's own.
        bool mbOwnColors = false;
        Vx::Color mTextColor{0xFF000000u};
        Vx::Color mOutlineColor{0xFFFFFFFFu};
    };
    // A row whose second column picks one of several objects keeps them in a list of this
    // type, its first user value pointing at it.
    using ROW_CHOICES_T = std::vector<void*>;

    // Handlers of the two screen tables, keyed by the hash of a layout path.
    using ScreenCommand = std::function<int(Vx::cHudGroup&, const std::array<int, 3>&)>;
    using SetupHandler = std::function<void(Vx::cHudGroup&)>;
    using ScreenCommandTable = std::unordered_map<uint32_t, ScreenCommand>;
    using SetupTable = std::unordered_map<uint32_t, SetupHandler>;

    // Start arguments of a HUD script.
    struct SPAWN_ARGS_T {
        std::vector<int32_t> mInts;
        std::vector<float> mFloats;
        std::vector<std::string> mStrings;
    };

    // Names the framework manager's lists 0-2, installs the hooks into it and fills the icon
    // table.
    sHud();
    // Kills every running script, deletes the plane selectors and the priority sort, and takes
    // the hooks back out of the framework manager.
    ~sHud() override;

    // Once the common resources are in: the HUD script table, the inline-icon hook, the
    // presets and fonts, the current language's font archive and the default font kind.
    void setup();

    // --- HUD scripts
    // Starts the script of the key in the group list groupKey (0-7) as a task of list 6,
    // with a copy of the arguments when given. runNow runs its first update on this thread
    // before returning. Null for key 0 (silently), an unknown key or no task scheduler
    // (logged). Any thread.
    tScriptCmdHud* spawnInternal(uint32_t key, const SPAWN_ARGS_T* args, uint8_t groupKey, bool runNow);
    // Kills and drops every running script of the group key, then clears that group list of
    // the framework manager (its first group emptied, the others deleted). Any thread.
    void killGroup(uint8_t groupKey);
    // Kills and drops the first running script with the task id; false when none runs. Any
    // thread.
    bool killScript(int32_t taskId);
    // Runs fn on the first running script with the task id, under this manager's lock; false
    // when none runs. Any thread.
    bool withRunningScript(int32_t taskId, const std::function<void(tScriptCmdHud&)>& fn) const;

    // --- the guide cursor
    static constexpr const char* kGuideCursorScript = "Script/hud/GuideCursor.vxs";
    static constexpr const char* kGuideCursorLayout = "Param/Hud/GameMain/GuideCursor.json";
    static constexpr uint8_t kGuideCursorGroupKey = 2;
    // Asked with the cursor each time the cursor script reads its state.
    using GuideCursorCallback = cHudGuideCursor::Callback;
    // Starts the guide-cursor script at the world position (its floats x, y, z) in group list 2
    // and runs its first step now, which opens the cursor's group and makes its cursor object.
    // group: that group, or null. A non-empty callback moves into the group's cursor object
    // (replacing any it held); without group or cursor object it is dropped. The task, or null.
    tScriptCmdHud* spawnGuideCursor(const Vx::Vec3& position, GuideCursorCallback callback,
                                    Vx::cHudGroup*& group);
    // spawnGuideCursor, then, when the group came back and both strings are non-empty, the
    // text of its "Text" widget from the table and code.
    tScriptCmdHud* createGuideCursor(const Vx::Vec3& position, GuideCursorCallback callback,
                                     const std::string& csvPath, const std::string& code);
    // The first running script whose path, after its last '/', is name. Any thread.
    tScriptCmdHud* findScript(const std::string& name) const;
    // The path of a key in the script table; null when there is none.
    const std::string* findScriptPath(uint32_t key) const;
    size_t getScriptCount() const { return mScripts.size(); }
    std::vector<uint32_t> getScriptKeys() const;
    size_t getRunningCount() const;

    // --- per-frame housekeeping on the main thread, outside the task phases
    // Scripts that are dying or dead leave the running list.
    void dropEndedTasks();
    // Every plane selector is updated; one whose update answers false is deleted.
    void updatePlaneSelectors();
    // Applies the priority sort while one is set.
    void sortPriorities();

    // --- plane selectors (owned). Any thread.
    void addPlaneSelector(std::unique_ptr<iHudPlaneSelector> selector);
    iHudPlaneSelector* findPlaneSelector(int32_t id) const;
    // Deletes the first selector with the id.
    void removePlaneSelector(int32_t id);
    size_t getPlaneSelectorCount() const;

    // --- the pause menu's priority sort: one owned slot, index 0.
    Vx::cHudPrioritySort* getPrioritySort(uint8_t index) const;
    // Deletes the sort held and keeps the new one (null empties the slot).
    void setPrioritySort(std::unique_ptr<Vx::cHudPrioritySort> sort);

    // --- named group lists
    void addWorldMapGroup(const Vx::cHudGroup& group);
    // Forgets the ids listed under the hash of a list name.
    void clearGroupList(uint32_t nameHash);
    // The ids listed under the hash of a list name; empty when none.
    const std::vector<int32_t>& getGroupList(uint32_t nameHash) const;

    // The hide test of a widget's mask: false without an in-game process; otherwise whether
    // any condition the mask selects holds (scene state, demo mode, stage flags).
    static bool isHidden(uint32_t mask);
    // Requests the font archive of the current text language unless it is registered, and
    // releases the other languages' archives that are.
    static void loadFontArchive();
    // The name of a text language's font archive ("FontEn.arc" for 1 and 5).
    static std::string getFontArchiveName(uint8_t textLanguage);
    // Whether the box (x and y of min and max) overlaps a live speech balloon of list 2's
    // first group (its box raised by 32 units at the top) or one of the widgets; touching
    // edges overlap.
    static bool overlapsBalloon(const Vx::Vec3& min, const Vx::Vec3& max,
                                const std::vector<Vx::tHudBase*>* widgets = nullptr);
    // The game's widget classes by the creator's class-name hash; null for others.
    Vx::tHudBase* createHudCb(Vx::iHudCreator& creator);
    // The font manager's inline-icon hook for the text at a "~": the active pad record's
    // button icon for a pad code, else the icon table's picture, else no icon. A "~" that ends
    // the text is logged; a code without a closing "~" runs to the end of the text.
    static void getExCodeCb(Vx::sFont::EXCODE_T& result, const char* text);

    // The icon table: the hash of a code name to its texture id; 0 when the code is none.
    int32_t findIcon(uint32_t codeHash) const;
    size_t getIconCount() const { return mIcons.size(); }
    int32_t getCheckBoxTexture(bool on) const { return on ? mCheckBoxOn : mCheckBoxOff; }

    // A temperature in degrees Celsius as the player reads it: the format of
    // "TemperatureFormat_C" of "Text/Game.csvtxt" (or "TemperatureFormat_F" with the value
    // converted, when the configuration asks for Fahrenheit) with its first "~Value~" replaced
    // by the value rounded to the nearest whole number, halves upwards (integer set), or
    // written to one decimal.
    static std::string makeValueText(float celsius, int32_t integer);
    // A range of temperatures the same way ("TemperatureRangeFormat_C"/"_F", "~ValueMin~" and
    // "~ValueMax~"), both ends whole numbers.
    static std::string makeRangeText(Vx::cRangeValue<float> range);
    // A number in kanji numerals from the words of "Text/System.csvtxt" in text language 0
    // (negative numbers give the empty text); the plain decimal text in the others.
    static std::string makeKansuuji(int32_t number);

    // --- menu rows
    // Appends a row with the user value, an optional 32 x 32 icon column and a text column;
    // the menu's second column layout (when it has one) stretches, left-aligned.
    static Vx::cHudMenuRowData* addMenuRow(Vx::tHudMenu& menu, const MENU_ROW_T& row);
    // A "Kohaku" row with the amount in an integer column (kept to the column's range),
    // right-aligned in the third column layout when there is one.
    static Vx::cHudMenuRowData* addKohakuRow(Vx::tHudMenu& menu, int32_t amount);
    // The object of the row's list at its second column's current value; null when the row,
    // its list or its text column is missing or the index is past the list.
    static void* getMenuRowChoice(const Vx::cHudMenuRowData* row);

    // --- the screen tables
    // Runs the screen command of the group's layout with {a, b, c}; 0 for a layout without one.
    static int callScreenCommand(Vx::cHudGroup& group, int a, int b, int c);
    // Makes the set-up handler of the group's layout its per-frame callback and runs it once;
    // a layout without one is left alone.
    static void setupScreen(Vx::cHudGroup& group);
    // The tables, built on first use and never changed.
    static const ScreenCommandTable& getScreenCommandTable();
    static const SetupTable& getSetupTable();

private:
    void readScriptList();

    std::unordered_map<uint32_t, int32_t> mIcons;
    std::unordered_map<uint32_t, std::string> mScripts;
    std::vector<tScriptCmdHud*> mRunning;  // the scheduler owns the tasks
    std::vector<std::unique_ptr<iHudPlaneSelector>> mPlaneSelectors;
    std::unordered_map<uint32_t, std::vector<int32_t>> mGroupLists;
    std::unique_ptr<Vx::cHudPrioritySort> mPrioritySort;
    int32_t mCheckBoxOff = 0;
    int32_t mCheckBoxOn = 0;
};
