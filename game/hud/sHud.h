#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/Vector.h"
#include "system/Singleton.h"
#include "widget/sFont.h"

namespace Vx {
class cHudGroup;
class cHudPrioritySort;
class iHudCreator;
class tHudBase;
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
    // Kills and drops the first running script with the task id. Any thread.
    void killScript(int32_t taskId);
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
    // The font manager's inline-icon hook. The code tables come with the text codes; until
    // then every code has no icon.
    static void getExCodeCb(Vx::sFont::EXCODE_T& result, const char* text);

    // The icon table: the hash of a code name to its texture id; 0 when the code is none.
    int32_t findIcon(uint32_t codeHash) const;
    size_t getIconCount() const { return mIcons.size(); }
    int32_t getCheckBoxTexture(bool on) const { return on ? mCheckBoxOn : mCheckBoxOff; }

    // A temperature in degrees Celsius as the player reads it: the format of
    // "TemperatureFormat_C" of "Text/Game.csvtxt" (or "TemperatureFormat_F" with the value
    // converted, when the configuration asks for Fahrenheit) with its first "~Value~" replaced
    // by the value rounded to a whole number (integer set) or to one decimal.
    static std::string makeValueText(float celsius, int32_t integer);
    // A number as the place names write it: kanji numerals come with the text operations of
    // the HUD screens; until then the plain decimal text, as every text language but 0 has.
    static std::string makeKansuuji(int32_t number) { return std::to_string(number); }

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
