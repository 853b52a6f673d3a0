/*
 * Times two parts of the event system, each next to a plain-loop baseline: updating 1,000 placed
 * events that test for contact with a player, and finding events by id. The update pair shares
 * EventField, which puts the player, camera and characters in place before it creates the events.
 * The lookup pair makes 2,000 bare events and draws its ids from lookupIds, so both search for ids
 * in the same spread order. Each benchmark adds its results into a counter that is handed to
 * DoNotOptimize, so the work can't be removed.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEventObject.h"
#include "event/iEventComponent.h"
#include "event/sEvent.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"

namespace {

using Vx::Vec3;

// A component that asks for the player's contact and does nothing else.
class ContactComponent : public iEventComponent {
public:
    ContactComponent(cEventObject* object, uint8_t type) : iEventComponent(object), mType(type) {}
    std::unique_ptr<iEventComponent> clone() const override {
        // The copy is bound to the same event object as the original, not to a new one.
        return std::make_unique<ContactComponent>(mEventObject, mType);
    }
    uint8_t getType() const override { return mType; }
    bool needsPlayerContact() const override { return true; }

    uint8_t mType;
};

class BenchPlayer : public tCharacter {
public:
    bool isPlayer() const override { return true; }
};

// 1,000 events, spheres, boxes and planes in turn, on a 40 x 25 grid 100 apart, each with 1
// to 3 contact-asking components; the player in the middle of the field.
class EventField {
public:
    // Sizes both the matrices and the events, which are paired by index.
    static constexpr int kEvents = 1000;

    // Order matters: the registry and characters exist before any event, and the camera must be
    // there before its view matrix is read.
    EventField() {
        mRegistry = std::make_unique<sEvent>();
        mCharacters = std::make_unique<sCharacter>();
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mPlayer.mSysFlag = tCharacter::SYS_FLAG_EVENT_CONTACT;
        // On the grid point of event 500, at column 20 and row 12, so the nearby events are in
        // reach while the distant ones are not.
        mPlayer.setPosition(Vec3(2000.0f, 1200.0f, 0.0f));
        // The team is given the address of a member, so mPlayer has to outlive the characters.
        mCharacters->getTeam(0).add(&mPlayer);
        mCharacters->mPlayerExtent = Vx::Vec2(300.0f, 200.0f);
        const Vec3 view = Vec3::transformNormal(mPlayer.getPosition(), mCamera->getViewMatrix());
        // Set once by hand. Neither player nor camera moves afterwards, so the value holds for the
        // whole run.
        mCharacters->mPlayerView = Vx::Vec2(view.x, view.y);
        // Sized in full before the first bind, because events are bound to the addresses of
        // elements and a growing vector would move them.
        mMatrices.resize(kEvents);
        for (int i = 0; i < kEvents; ++i) {
            mMatrices[i].r3 = Vx::Vec4(static_cast<float>(i % 40) * 100.0f,
                                       static_cast<float>(i / 40) * 100.0f, 0.0f, 1.0f);
            std::unique_ptr<cEventObject> event;
            switch (i % 3) {
                case 0:
                    event = std::make_unique<cEventSphere>(nullptr, cEventObject::OWNER_NONE, 150.0f);
                    break;
                case 1:
                    event = std::make_unique<cEventBox>();
                    break;
                default:
                    event = std::make_unique<cEventPlane>();
                    break;
            }
            event->bindToMatrix(&mMatrices[i]);
            // The shape sets the count: a sphere gets one component of type 3, a box types 3 and
            // 4, and a plane types 3, 4 and 5, for 1,999 components in the field.
            for (int c = 0; c <= i % 3; ++c) {
                event->addComponent(
                    std::make_unique<ContactComponent>(event.get(), static_cast<uint8_t>(3 + c)));
            }
            mEvents.push_back(std::move(event));
        }
    }
    // Events go first, while the characters, cameras, registry and matrices still exist, and the
    // camera goes before its sCamera. The registry, player and matrices follow once this body
    // ends.
    ~EventField() {
        mEvents.clear();
        mCamera.reset();
        mCameras.reset();
        mCharacters.reset();
    }

    std::vector<Vx::Matrix> mMatrices;
    BenchPlayer mPlayer;
    std::unique_ptr<sEvent> mRegistry;
    std::unique_ptr<sCharacter> mCharacters;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::vector<std::unique_ptr<cEventObject>> mEvents;
};

void BM_EventUpdate(benchmark::State& state) {
    EventField field;
    uint32_t touching = 0;
    for (auto _ : state) {
        for (const auto& event : field.mEvents) {
            event->update(1.0f, true, true);
            // Adds the value of the status bit, not one per touching event, so the sum only serves
            // to keep the result in use.
            touching += event->mStatus & cEventObject::STATUS_TOUCH;
        }
    }
    benchmark::DoNotOptimize(touching);
    state.SetItemsProcessed(state.iterations() * EventField::kEvents);
}
BENCHMARK(BM_EventUpdate)->Unit(benchmark::kMicrosecond);

// The same contact and near tests called in a plain loop.
void BM_EventUpdate_Baseline(benchmark::State& state) {
    EventField field;
    uint32_t touching = 0;
    const sCharacter& characters = *field.mCharacters;
    for (auto _ : state) {
        // Read once a frame, as the player stands still.
        const Vec3 at = field.mPlayer.getPosition();
        for (const auto& event : field.mEvents) {
            // Both tests run for each event whatever the first one gives, so the cost doesn't
            // depend on how many are touched.
            touching += event->contains(at) ? 1u : 0u;
            touching += characters.isNearPlayerOnScreen(event->mAttachment.getPosition(), 1.2f) ? 1u : 0u;
        }
    }
    benchmark::DoNotOptimize(touching);
    state.SetItemsProcessed(state.iterations() * EventField::kEvents);
}
BENCHMARK(BM_EventUpdate_Baseline)->Unit(benchmark::kMicrosecond);

// 2,000 registered events; 100 characters look up 20 sensor ids each, spread over the list.
constexpr int kRegistered = 2000;
constexpr int kLookups = 100 * 20;

// The list must not be empty, since its size is the divisor that picks each event.
std::vector<uint32_t> lookupIds(const std::vector<std::unique_ptr<cEventObject>>& events) {
    std::vector<uint32_t> ids;
    ids.reserve(kLookups);
    // 7919 shares no factor with 2,000, so 2,000 lookups visit each of 2,000 events once, in
    // scattered order: 0, 1919, 1838 and so on.
    for (int i = 0; i < kLookups; ++i)
        ids.push_back(events[(static_cast<size_t>(i) * 7919u) % events.size()]->mUid);
    return ids;
}

void BM_EventFindObject(benchmark::State& state) {
    // Declared before the events because nothing here passes them to it: they have to find it when
    // they are constructed. It is also destroyed after them.
    sEvent registry;
    std::vector<std::unique_ptr<cEventObject>> events;
    for (int i = 0; i < kRegistered; ++i) events.push_back(std::make_unique<cEventObject>());
    const std::vector<uint32_t> ids = lookupIds(events);
    size_t found = 0;
    for (auto _ : state) {
        // The comparison adds 1 for a hit and 0 for a miss.
        for (uint32_t id : ids) found += registry.findObject(id) != nullptr;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_EventFindObject)->Unit(benchmark::kMicrosecond);

// The same lookups in a map guarded by a recursive mutex taken per lookup.
void BM_EventFindObject_Baseline(benchmark::State& state) {
    std::vector<std::unique_ptr<cEventObject>> events;
    for (int i = 0; i < kRegistered; ++i) events.push_back(std::make_unique<cEventObject>());
    std::unordered_map<uint32_t, cEventObject*> map;
    // emplace keeps the first entry if an id comes twice.
    for (const auto& event : events) map.emplace(event->mUid, event.get());
    std::recursive_mutex mutex;
    const std::vector<uint32_t> ids = lookupIds(events);
    size_t found = 0;
    for (auto _ : state) {
        for (uint32_t id : ids) {
            // Locked and released within each lookup, on a single thread, so the baseline pays for
            // an uncontended lock every time.
            std::lock_guard<std::recursive_mutex> lock(mutex);
            const auto it = map.find(id);
            // The end test comes first, so a missing id is never dereferenced.
            found += it != map.end() && it->second != nullptr;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_EventFindObject_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
