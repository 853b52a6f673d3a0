#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "effect/EFT_PARAM_T.h"
#include "math/Color.h"
#include "math/Vector.h"
#include "system/Singleton.h"

namespace Zarnik {
class CViewBase;
class CShader;
class CConstantBuffer;
class CImmutableBuffer;
class CInputLayoutData;
}  // namespace Zarnik

namespace Vx {

class cAttachment;
class cAttachmentRot;
class cEftGroup;
class cEftResChain;
class tEftBase;

// The framework's effect manager: spawns groups from loaded effect files, finds them by id,
// fades, detaches and kills them, deletes them between frames, and owns the GPU objects every
// effect kind shares. Its lock guards the live-group list; each group's own lock guards its
// element list, and the manager's lock is never held while a group's is taken.
class sEffect : public Singleton, public GlobalInstance<sEffect> {
public:
    static constexpr uint8_t FLAG_NO_SPAWN = 0x01;
    static constexpr uint8_t FLAG_HIDE_A = 0x02;
    static constexpr uint8_t FLAG_HIDE_B = 0x04;
    static constexpr uint8_t FLAG_DEBUG = 0x08;
    static constexpr uint8_t FLAG_CURRENT_CAMERA = 0x10;

    static constexpr uint32_t kShaderCount = 19;
    static constexpr uint32_t kConstantBufferCount = 8;
    static constexpr uint32_t kConstantBufferSizes[kConstantBufferCount] = {96, 240, 96, 256, 96, 0, 160, 80};
    // The constant-buffer entry each shader entry fills.
    static constexpr uint8_t kShaderConstantBuffer[kShaderCount] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                                                    1, 1, 2, 3, 4, 5, 6, 6, 7};
    // Primitive kinds of the shared index buffers: points, lines, triangles, quads.
    static constexpr uint32_t kIndexBufferKinds = 4;
    static constexpr uint32_t kIndexBufferPrimitives = 5120;
    static constexpr uint32_t kPairBufferEntries = 32;
    static constexpr uint32_t kFormatABytes = 48;
    static constexpr uint32_t kFormatBBytes = 44;
    // The ring's shared index buffer: 65 segments of 12 indices.
    static constexpr uint32_t kRingSegments = 65;
    static constexpr uint32_t kRingIndexCount = 780;

    // Makes the shared GPU objects unless the application set-up record asks for tool mode.
    sEffect();
    ~sEffect() override;

    // Start-up's two words, in field order: task list (low byte) and draw layer (high byte);
    // default priority (low half) and priority offset (high half).
    void setSettings(uint16_t listAndLayer, uint32_t priorities);

    // The manager's time scale, written under the lock (the main loop), read by elements.
    void setTimeScale(float scale);
    float getTimeScale() const { return mTimeScale.load(std::memory_order_relaxed); }
    // The current view byte: every new element is tagged with it, and scripts re-tag a group's
    // elements with it.
    uint8_t getView() const { return mView; }
    void setView(uint8_t view) { mView = view; }

    // Null when spawning is off, the resource is null or has no header, or no element task
    // could be made.
    cEftGroup* spawn(const cEftResChain* resource, const cAttachmentRot& attachment);
    // Turned toward a direction: yaw atan2(-z, x) + 90 degrees, pitch atan2(sqrt(x^2 + z^2), y) - 90.
    cEftGroup* spawnToward(const cEftResChain* resource, const cAttachment& attachment,
                           const Vec3& direction);
    static Vec3 towardRotation(const Vec3& direction);
    // Null for id 0 or an id that names no live group.
    cEftGroup* findGroup(uint32_t id) const;
    // Whether findGroup would find the id (a killed group counts until it is deleted), answered
    // without the lock from the id's slot: only ids that share a slot with another listed one
    // fall back to the locked search.
    bool hasGroup(uint32_t id) const {
        if (id == 0) return false;
        const uint64_t slot = mIdSlots[id & (kIdSlotCount - 1)].load(std::memory_order_acquire);
        if (static_cast<uint32_t>(slot) == id) return true;
        return (slot >> 32) != 0 && findGroup(id) != nullptr;
    }
    // Listed ids map to slots by their low bits; ids are handed out in order, so the groups
    // alive at one time rarely share one.
    static constexpr uint32_t kIdSlotCount = 1024;
    void killAll();
    void killGroup(uint32_t id);
    void fadeOutGroup(uint32_t id, bool detach);
    // Once a frame on the main thread before the task phases, with no task running: the drawn-
    // particle count restarts unless paused; killed groups and groups without elements (their
    // own and their guests') are deleted; the others' request bits are cleared and their
    // onFrame called.
    void updateGroups(bool paused = false);

    // The element task of a record's kind for a group, or null for a kind outside 1-13.
    tEftBase* createElementTask(const EFT_ELEMENT_T* param, cEftGroup* group);
    // A later spawn of an instancing emitter joins the running element of the same record.
    bool joinRunningEmitter(const EFT_ELEMENT_T* param, cEftGroup* group);

    // Copies of the live-group list, under the lock.
    std::vector<cEftGroup*> getGroups() const;
    size_t getGroupCount() const;

    const std::shared_ptr<Zarnik::CShader>& getShader(uint32_t entry) const { return mShaders[entry]; }
    void setShader(uint32_t entry, std::shared_ptr<Zarnik::CShader> shader);
    const std::shared_ptr<Zarnik::CConstantBuffer>& getConstantBuffer(uint32_t entry) const {
        return mConstantBuffers[entry];
    }
    // The constant buffer of a shader entry.
    const std::shared_ptr<Zarnik::CConstantBuffer>& getShaderConstantBuffer(uint32_t shaderEntry) const {
        return mConstantBuffers[kShaderConstantBuffer[shaderEntry]];
    }
    const Zarnik::CInputLayoutData* getFormatA() const { return mpFormatA.get(); }
    const Zarnik::CInputLayoutData* getFormatB() const { return mpFormatB.get(); }
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getIndexBuffer(uint32_t kind) const {
        return mIndexBuffers[kind];
    }
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getPairBuffer() const { return mPairBuffer; }
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getRingIndexBuffer() const { return mRingIndexBuffer; }
    // The contents of the shared buffers, as they are made.
    static std::vector<uint16_t> makeSharedIndices(uint32_t kind);
    static std::vector<uint16_t> makePairEntries();
    // Per segment s, with a = 3s: (a+1, a+4, a+3), (a+1, a+3, a), (a, a+3, a+5), (a, a+5, a+2).
    static std::vector<uint16_t> makeRingIndices();
    // The electric kind's shared index buffer: 64 bolts of 32 vertices, 15 quads each; quad q of
    // bolt k, c = 32k + 2q: (c, c+2, c+1), (c+1, c+2, c+3).
    static constexpr uint32_t kElectBolts = 64;
    static constexpr uint32_t kElectIndexCount = 5760;
    static std::vector<uint16_t> makeElectIndices();
    // Makes it (replacing any earlier one); the constructor calls it with the other buffers.
    void createElectIndexBuffer();
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getElectIndexBuffer() const { return mElectIndexBuffer; }

    uint8_t mFlags = 0;
    uint8_t mTaskList = 0;
    uint8_t mDrawLayer = 0;
    int16_t mDefaultPriority = 0;
    int16_t mPriorityOffset = 0;
    float mTrailResetDistance = 0.0f;
    // Live particles of the visible particle elements this frame (the performance display).
    std::atomic<uint32_t> mDrawnParticleCount{0};

    // The texture view of an id; start-up installs the texture registry's. Null until then.
    const Zarnik::CViewBase* (*getTextureView)(int32_t id) = nullptr;
    // The file services (start-up installs the file manager's); writeFile starts as a plain
    // writer of whole files.
    bool (*requestFile)(const char* path) = nullptr;
    bool (*reloadFile)(const char* path) = nullptr;
    bool (*requestFileWithMode)(const char* path, int32_t sync) = nullptr;
    const uint8_t* (*getFileData)(const char* path) = nullptr;
    uint64_t (*getFileSize)(const char* path) = nullptr;
    bool (*releaseFile)(const char* path) = nullptr;
    bool (*writeFile)(const char* path, const void* data, uint32_t size) = nullptr;
    // When present an element draws only when it answers true.
    std::function<bool(const tEftBase*)> isElementVisible;
    // When present, moving particles and trail points add its displacement each frame.
    std::function<void(Vec3& out, const tEftBase* element, float time)> addParticleForce;

    // Creates or truncates the file (path prefixes as the device layer resolves them) and
    // writes the bytes; false when it cannot.
    static bool defaultWriteFile(const char* path, const void* data, uint32_t size);

private:
    void createGpuObjects();
    // Under the lock, beside every change of the listed ids.
    void listId(uint32_t id);
    void unlistId(uint32_t id);

    std::atomic<float> mTimeScale{1.0f};
    uint8_t mView = 0;
    std::array<std::shared_ptr<Zarnik::CShader>, kShaderCount> mShaders;
    std::array<std::shared_ptr<Zarnik::CConstantBuffer>, kConstantBufferCount> mConstantBuffers;
    std::unique_ptr<Zarnik::CInputLayoutData> mpFormatA;
    std::unique_ptr<Zarnik::CInputLayoutData> mpFormatB;
    std::array<std::shared_ptr<Zarnik::CImmutableBuffer>, kIndexBufferKinds> mIndexBuffers;
    std::shared_ptr<Zarnik::CImmutableBuffer> mPairBuffer;
    std::shared_ptr<Zarnik::CImmutableBuffer> mRingIndexBuffer;
    std::shared_ptr<Zarnik::CImmutableBuffer> mElectIndexBuffer;
    std::atomic<int32_t> mIdCounter{0};
    // The live groups in id order, and their ids beside them in the same order, so that
    // findGroup searches a packed array instead of reading every group it passes.
    std::vector<cEftGroup*> mGroups;
    std::vector<uint32_t> mGroupIds;
    // Per slot, written under the lock and read without it: the low word is the listed id that
    // holds the slot (0 for none), the high word counts listed ids of the slot held elsewhere.
    // Ids only grow, so a slot taken over by a later id cannot answer for an earlier one.
    std::array<std::atomic<uint64_t>, kIdSlotCount> mIdSlots{};
    // updateGroups' copy of mGroups for the onFrame calls.
    std::vector<cEftGroup*> mFrameGroups;
};

// Hue, saturation and value of a colour, in a colour's bytes: V in blue, S in green, H (in
// 1/256 turns) in red; alpha kept.
Color rgbToHsv(Color color);
// The colour of such bytes (H read in 1/255 turns).
Color hsvToRgb(Color hsv);
// The colour with its hue turned by shift/256 of a turn (the hue byte wraps).
Color shiftHue(Color color, int32_t shift);
// A vertex colour's four bytes in r, g, b, a order.
void writeColorBytes(uint8_t (&out)[4], Color c);

}  // namespace Vx
