#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "effect/EFT_PARAM_T.h"
#include "math/cAttachment.h"

namespace Vx {

class tEftBase;

// One spawned effect: a copy of its file's header, where it stands, and the element tasks
// that play it. The effect manager owns its groups and deletes them between frames; the task
// scheduler owns the elements. A group and its elements point at each other and either side
// unlinks itself when it goes.
class cEftGroup {
public:
    // Request bits, read by every element in its first update and cleared by the manager's
    // housekeeping each frame before onFrame.
    static constexpr uint32_t REQUEST_SKIP_UPDATE = 0x1;
    static constexpr uint32_t REQUEST_HIDE = 0x2;
    static constexpr uint32_t REQUEST_FADE_OUT = 0x4;
    static constexpr uint32_t REQUEST_END = 0x8;

    cEftGroup(uint32_t id, const EFT_GROUP_T& header, const cAttachmentRot& attachment);
    // Every element forgets the group, the host and guest links are undone, then kill.
    ~cEftGroup();
    cEftGroup(const cEftGroup&) = delete;
    cEftGroup& operator=(const cEftGroup&) = delete;

    // Once: every element's endNow in list order; elements that answer true (an emitter that
    // keeps serving other groups) leave the list. A second call does nothing.
    void kill();
    // Every element's fadeOut: waiting ones end unseen, running ones fade.
    void fadeOut();
    // The effect plays out where it is: particles to world space, a bound attachment frozen at
    // its world position (a killed group's cleared), both callbacks dropped.
    void detach();
    // Every occurrence of the element leaves the list.
    void removeElement(const tEftBase* element);
    void addElement(tEftBase* element);

    // Copies, under the group's lock.
    std::vector<tEftBase*> getElements() const;
    size_t getElementCount() const;
    // The elements of this group and of every guest.
    size_t getTotalElementCount() const;
    cEftGroup* getHost() const { return mpHost; }
    std::vector<cEftGroup*> getGuests() const;
    bool isKilled() const { return mbKilled; }

    // Joining a host's running emitter: the link both ways, under the host's lock.
    void joinHost(cEftGroup* host);

    // The attachment as it stands, copied under its own lock: detach rewrites it from any
    // thread while elements place themselves on job threads. Nothing else is locked inside.
    cAttachmentRot getAttachment() const;
    bool isAttachmentBound() const;

    // Element times, -100 keeping a value: an emitter (kinds 1, 5, 6, 7) takes only life as
    // its emission length; every other element its delay, fade-in, life and fade-out.
    static constexpr int32_t kKeepTime = -100;
    void setElementTimes(int32_t delay, int32_t fadeIn, int32_t life, int32_t fadeOut);

    uint32_t mId;
    EFT_GROUP_T mHeader;
    float mTimeScale = 1.0f;
    cAttachmentRot mAttachment;
    bool mbHidden = false;
    std::function<void(cEftGroup*)> onFrame;
    uint64_t mOnFrameOwner = 0;
    uint32_t mRequest = 0;
    std::function<void(tEftBase*)> onElementUpdate;
    uint64_t mOnElementUpdateOwner = 0;

private:
    void removeGuest(const cEftGroup* guest);

    mutable std::recursive_mutex mMutex;
    // Guards mAttachment's writes by detach and the element's reads; taken last, alone.
    mutable std::mutex mAttachmentMutex;
    bool mbKilled = false;
    std::vector<tEftBase*> mElements;
    cEftGroup* mpHost = nullptr;
    std::vector<cEftGroup*> mGuests;
};

}  // namespace Vx
