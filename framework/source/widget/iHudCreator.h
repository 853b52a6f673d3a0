#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Vx {

class cHudGroup;
class tHudBase;

// Makes a widget of a class (named by the hash of its class name) and places it.
class iHudCreator {
public:
    explicit iHudCreator(uint32_t classHash) : mClassHash(classHash) {}
    virtual ~iHudCreator() = default;

    // createHud, then, for a widget, attach and onCreated.
    tHudBase* create();
    virtual void attach(tHudBase* widget) = 0;

    uint32_t mClassHash;
};

// Adds the widget to a group (null: the first group of the manager's list 0) and to a task
// list.
class cHudCreatorGroup : public iHudCreator {
public:
    cHudCreatorGroup(uint32_t classHash, cHudGroup* group, uint8_t taskList, uint8_t append = 1)
        : iHudCreator(classHash), mpGroup(group), mTaskList(taskList), mAppend(append) {}
    void attach(tHudBase* widget) override;

    cHudGroup* mpGroup;
    uint8_t mTaskList;
    uint8_t mAppend;
};

// Adds the widget right after its parent in the parent's group, one task list after it.
class cHudCreatorParent : public iHudCreator {
public:
    cHudCreatorParent(uint32_t classHash, tHudBase* parent) : iHudCreator(classHash), mpParent(parent) {}
    void attach(tHudBase* widget) override;

    tHudBase* mpParent;
};

// Hands the widget to a callable that places it.
class cHudCreatorCb : public iHudCreator {
public:
    using Callback = std::function<void(tHudBase*, iHudCreator*)>;
    cHudCreatorCb(uint32_t classHash, Callback callback) : iHudCreator(classHash), mCallback(std::move(callback)) {}
    void attach(tHudBase* widget) override {
        if (mCallback) mCallback(widget, this);
    }

    Callback mCallback;
};

// The framework's widget classes by index, as layouts name them.
inline constexpr size_t kHudClassCount = 15;
extern const char* const kHudClassNames[kHudClassCount];
// A class's constructor as the factory calls it; null until the class exists.
using HudClassFactory = tHudBase* (*)();
// Plugs a widget class into the factory (index into kHudClassNames).
void setHudClassFactory(size_t index, HudClassFactory factory);

// A new, unattached widget of the creator's class: a framework class by its name's hash
// (null while that class has no factory), else what the manager's creator hook makes (null
// without a hook).
tHudBase* createHud(iHudCreator& creator);

// A task list for a widget: outside 0-31 it is clamped, with a warning naming the widget.
uint8_t clampHudTaskList(int64_t list, const char* what);

}  // namespace Vx
