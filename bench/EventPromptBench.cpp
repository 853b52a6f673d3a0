/*
 * Times two ways of showing or hiding 200 event prompts whose widgets sit in a HUD list of about
 * 1,500. PromptField builds the managers, the player, the widgets and the events. One benchmark
 * then calls each prompt's own preUpdate, while the baseline makes the decision by hand through a
 * hash map and a mutex. Each benchmark makes its own field before the timed loop, so setup costs
 * nothing in the results. Both read the first prompt's shown state once per iteration.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEvComInRangeAction.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

using Vx::Vec3;

class PromptPlayer : public tCharacter {
public:
    bool isPlayer() const override { return true; }
};

// 200 events around the heroine, each with a script and its prompt, whose widgets are made;
// 1,300 more widgets spread over the 40 groups of HUD list 2 (1,500 in all).
class PromptField {
public:
    static constexpr int kPrompts = 200;
    static constexpr int kGroups = 40;
    static constexpr int kWidgets = 1500;

    PromptField() {
        mTasks = std::make_unique<Vx::sTask>(1);
        mHud = std::make_unique<Vx::sHud>();
        mRegistry = std::make_unique<sEvent>();
        mCharacters = std::make_unique<sCharacter>();
        mPlayer.mSysFlag = tCharacter::SYS_FLAG_EVENT_CONTACT;
        mCharacters->getTeam(0).add(&mPlayer);
        // Tops the list up, so groups already in it count toward the 40. The modulo below indexes
        // up to 39 and needs at least that many.
        while (mHud->getGroups(cEvComInRangeAction::kHudList).size() < static_cast<size_t>(kGroups))
            mHud->createGroup(cEvComInRangeAction::kHudList);
        const auto& groups = mHud->getGroups(cEvComInRangeAction::kHudList);
        // Spreads 1,300 widgets in turn: groups 0 to 19 get 33 each and groups 20 to 39 get 32.
        for (int i = 0; i < kWidgets - kPrompts; ++i) {
            Vx::cHudCreatorGroup creator(Vx::hashString("Base"),
                                         groups[static_cast<size_t>(i % kGroups)].get(), 7);
            creator.create();
        }
        for (int i = 0; i < kPrompts; ++i) {
            auto event = std::make_unique<cEventSphere>(nullptr, cEventObject::OWNER_NONE, 100.0f);
            // The events share ten points, x from 0 to 9, with twenty events on each.
            event->mAttachment = Vx::cAttachment(Vec3(static_cast<float>(i % 10), 0.0f, 0.0f));
            event->addComponent(std::make_unique<cEvComScript>(event.get(), "Script/Talk.vxs"));
            auto prompt = std::make_unique<cEvComInRangeAction>(event.get(), "Talk");
            // The raw pointer is taken before the move hands ownership to the event. It stays
            // usable only while mEvents holds that event.
            mPrompts.push_back(prompt.get());
            event->addComponent(std::move(prompt));
            event->update(1.0f, true, true);
            mEvents.push_back(std::move(event));
        }
    }
    // Takes things down in dependency order: events go while the managers still exist, and the
    // player leaves team 0 before the team's manager is destroyed, because the team was given its
    // address. The scheduler goes last, after its remaining tasks are killed.
    ~PromptField() {
        mEvents.clear();
        mCharacters->getTeam(0).erase(&mPlayer);
        mCharacters.reset();
        mRegistry.reset();
        mHud.reset();
        mTasks->killAll();
        mTasks.reset();
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mHud;
    std::unique_ptr<sEvent> mRegistry;
    std::unique_ptr<sCharacter> mCharacters;
    PromptPlayer mPlayer;
    std::vector<std::unique_ptr<cEventObject>> mEvents;
    std::vector<cEvComInRangeAction*> mPrompts;
};

// One frame of the prompt step: every prompt finds its widget and shows or hides it.
void BM_EventPrompts(benchmark::State& state) {
    PromptField field;
    uint32_t shown = 0;
    for (auto _ : state) {
        for (cEvComInRangeAction* prompt : field.mPrompts) prompt->preUpdate();
        shown += field.mPrompts.front()->isShown() ? 1u : 0u;
    }
    benchmark::DoNotOptimize(shown);
    // Counts prompts rather than frames, so one iteration adds 200 items and the reported rate is
    // per prompt.
    state.SetItemsProcessed(state.iterations() * PromptField::kPrompts);
}
BENCHMARK(BM_EventPrompts)->Unit(benchmark::kMicrosecond);

// The same 200 lookups in a map from widget id to widget, under a lock per lookup, and the
// same show-or-hide decision.
void BM_EventPrompts_Baseline(benchmark::State& state) {
    PromptField field;
    // Filled once, outside the timed loop, so only lookups are measured. If two widgets shared an
    // id, emplace would keep the first.
    std::unordered_map<uint32_t, Vx::tHudBase*> map;
    for (const auto& group : field.mHud->getGroups(cEvComInRangeAction::kHudList)) {
        for (Vx::tHudBase* widget : group->copyWidgets()) map.emplace(widget->getId(), widget);
    }
    std::mutex mutex;
    uint32_t shown = 0;
    for (auto _ : state) {
        for (const cEvComInRangeAction* prompt : field.mPrompts) {
            Vx::tHudBase* widget = nullptr;
            {
                // The inner braces release the lock before the decision, so it covers the lookup
                // alone and is taken 200 times per iteration.
                std::lock_guard lock(mutex);
                const auto it = map.find(prompt->mPromptHud);
                widget = it != map.end() ? it->second : nullptr;
            }
            if (!widget) continue;
            const cEventObject& object = *prompt->getObject();
            const cEvComScript* script = object.mScript;
            // The null test on script must come before its uses. An event without a script gives
            // false, so its widget is hidden, as it is when the touch bit is clear.
            const bool show = object.isActive() && script && !script->isRunning() &&
                              (script->mFlags & cEvComScript::FLAG_BLOCKED) == 0 &&
                              (object.mStatus & cEventObject::STATUS_TOUCH) != 0;
            if (show)
                widget->mHudF &= ~Vx::tHudBase::HUDF_HIDE;
            else
                widget->mHudF |= Vx::tHudBase::HUDF_HIDE;
        }
        shown += (field.mPrompts.front()->isShown()) ? 1u : 0u;
    }
    benchmark::DoNotOptimize(shown);
    state.SetItemsProcessed(state.iterations() * PromptField::kPrompts);
}
BENCHMARK(BM_EventPrompts_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
