#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system/Singleton.h"

namespace Vx {
class Task;
}

// A group of the game's HUD screens; it reports when it is done.
class iHudGroup {
public:
    virtual ~iHudGroup() = default;
    virtual bool isFinished() const = 0;
};

// The game's HUD manager. So far: its task list, its group list, the priority sort the
// frame loop runs and the texts that screens share.
class sHud : public Vx::Singleton, public Vx::GlobalInstance<sHud> {
public:
    sHud() = default;
    ~sHud() override = default;

    // Tasks that are dying or dead leave the list; no lock is taken.
    void dropEndedTasks();
    // Finished groups are deleted and leave the list.
    void dropFinishedGroups();
    // The draw priorities of the HUD widgets are sorted, when a sorter is set.
    void sortPriorities();

    void addTask(Vx::Task* task);
    // Reads the HUD presets and the HUD script list once the common resources are in. They
    // come with the HUD screens; until then this only counts the calls.
    void setup();
    uint32_t mSetupCount = 0;
    void addGroup(std::unique_ptr<iHudGroup> group);
    size_t getTaskCount() const { return mTasks.size(); }
    size_t getGroupCount() const { return mGroups.size(); }
    void setPrioritySorter(std::function<void()> sorter) { mPrioritySorter = std::move(sorter); }

    // A temperature in degrees Celsius as the player reads it: the format of
    // "TemperatureFormat_C" of "Text/Game.csvtxt" (or "TemperatureFormat_F" with the value
    // converted, when the configuration asks for Fahrenheit) with its first "~Value~" replaced
    // by the value rounded to a whole number (integer set) or to one decimal.
    static std::string makeValueText(float celsius, int32_t integer);
    // A number as the place names write it: kanji numerals come with the text operations of
    // the HUD screens; until then the plain decimal text, as every text language but 0 has.
    static std::string makeKansuuji(int32_t number) { return std::to_string(number); }

private:
    std::vector<Vx::Task*> mTasks;
    std::vector<std::unique_ptr<iHudGroup>> mGroups;
    std::function<void()> mPrioritySorter;
};
