#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "math/Vector.h"

// Binds characters that ride or hold one another: each queued request attaches a child to a
// joint of its parent, slides the child from where it stood into the joint, and moves both to
// the task lists that update the parent first. Requests come from species code on job
// threads, so appending and taking the queue are locked.
class cChrAttachManager {
public:
    struct ATTACH_REQUEST_T {
        uint32_t mChildId = 0;
        uint32_t mParentId = 0;
        char mJoint[32] = {};
        Vx::Vec3 mOffset;
        float mEaseTime = 0.0f;  // frames
    };
    // The parent runs in a list no later than this, the child in one no earlier.
    static constexpr uint8_t kParentList = 2;
    static constexpr uint8_t kChildList = 3;

    virtual ~cChrAttachManager() = default;
    // Once a frame from the post-process pass (main thread): every request in order, then the
    // queue is empty.
    virtual void update();
    // Any thread. The joint name is cut to the field.
    void request(uint32_t childId, uint32_t parentId, const char* joint, const Vx::Vec3& offset,
                 float easeTime);
    void request(const ATTACH_REQUEST_T& request);
    size_t getRequestCount() const;

private:
    mutable std::mutex mMutex;
    std::vector<ATTACH_REQUEST_T> mRequests;
};
