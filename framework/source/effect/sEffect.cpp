/*
 * Keeps the running effect groups and the GPU objects their elements draw with. spawn turns each
 * enabled record of a resource into an element task, or joins the group to an emitter already
 * running that record, and then lists the group under its id. mGroups and mGroupIds are parallel
 * and sorted by id, and both change only under the manager's lock. updateGroups takes killed and
 * empty groups off the lists, deletes them and calls the frame callbacks of the rest. The free
 * functions at the end convert colours and shift their hue.
 */
#include "effect/sEffect.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "device/Buffer.h"
#include "device/Files.h"
#include "device/InputLayoutData.h"
#include "device/Shader.h"
#include "effect/EffectShaders.h"
#include "effect/RingShaders.h"
#include "effect/ScreenEffectShaders.h"
#include "effect/TornadoShaders.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/tEftBase.h"
#include "effect/tEftBlur.h"
#include "effect/tEftElect.h"
#include "effect/tEftFxLine.h"
#include "effect/tEftOrb.h"
#include "effect/tEftParticle.h"
#include "effect/tEftRing.h"
#include "effect/tEftRipple.h"
#include "effect/tEftShine.h"
#include "effect/tEftSpark.h"
#include "effect/tEftSpiral.h"
#include "effect/tEftTornado.h"
#include "effect/tEftZanbbd.h"
#include "effect/tEftZanplu.h"
#include "file/AtomicWrite.h"
#include "math/cAttachment.h"
#include "system/APP_SETUP_T.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace Vx {

namespace {

using Zarnik::INPUT_ELEMENT_RECORD_T;

// Format A, 48 bytes: position, colour, two coordinate pairs and a four-float position.
constexpr INPUT_ELEMENT_RECORD_T kFormatA[] = {
    {Zarnik::SEMANTIC_POSITION, 0, Zarnik::ELEMENT_FLOAT3, 0, -1},
    {Zarnik::SEMANTIC_COLOR, 0, Zarnik::ELEMENT_UBYTE4_UNORM, 0, -1},
    {Zarnik::SEMANTIC_TEXCOORD, 0, Zarnik::ELEMENT_FLOAT2, 0, -1},
    {Zarnik::SEMANTIC_TEXCOORD, 1, Zarnik::ELEMENT_FLOAT2, 0, -1},
    {Zarnik::SEMANTIC_POSITION, 1, Zarnik::ELEMENT_FLOAT4, 0, -1},
    {-1, 0, 0, 0, 0},
};
// Format B, 44 bytes: position, colour, three coordinate pairs and one float.
constexpr INPUT_ELEMENT_RECORD_T kFormatB[] = {
    {Zarnik::SEMANTIC_POSITION, 0, Zarnik::ELEMENT_FLOAT3, 0, -1},
    {Zarnik::SEMANTIC_COLOR, 0, Zarnik::ELEMENT_UBYTE4_UNORM, 0, -1},
    {Zarnik::SEMANTIC_TEXCOORD, 0, Zarnik::ELEMENT_FLOAT2, 0, -1},
    {Zarnik::SEMANTIC_TEXCOORD, 1, Zarnik::ELEMENT_FLOAT2, 0, -1},
    {Zarnik::SEMANTIC_TEXCOORD, 2, Zarnik::ELEMENT_FLOAT2, 0, -1},
    {Zarnik::SEMANTIC_TEXCOORD, 3, Zarnik::ELEMENT_FLOAT1, 0, -1},
    {-1, 0, 0, 0, 0},
};

constexpr float kEffectRadToDeg = 57.295776f;

}  // namespace

sEffect::sEffect() {
    writeFile = &sEffect::defaultWriteFile;
    // In tool mode the buffers, layouts and shaders stay empty.
    if (!gAppSetup.mbToolMode) createGpuObjects();
}

sEffect::~sEffect() {
    // Groups tell their elements to forget them as they go.
    std::vector<cEftGroup*> groups;
    {
        // The lists are emptied under the lock, but the groups are deleted after it is released,
        // so no group's destructor runs while this thread holds it.
        cScopedLock lock(this);
        groups.swap(mGroups);
        for (const uint32_t id : mGroupIds) unlistId(id);
        mGroupIds.clear();
    }
    for (cEftGroup* group : groups) delete group;
    for (auto& buffer : mIndexBuffers) buffer.reset();
    mPairBuffer.reset();
    mRingIndexBuffer.reset();
    mElectIndexBuffer.reset();
    isElementVisible = nullptr;
    addParticleForce = nullptr;
    mpFormatA.reset();
    mpFormatB.reset();
    for (auto& buffer : mConstantBuffers) buffer.reset();
    for (auto& shader : mShaders) shader.reset();
}

void sEffect::createGpuObjects() {
    mpFormatA = std::make_unique<Zarnik::CInputLayoutData>(kFormatA, 1);
    mpFormatB = std::make_unique<Zarnik::CInputLayoutData>(kFormatB, 1);
    // The shaders come with the element kinds that draw with them; an empty entry skips the
    // draw that would use it.
    for (uint32_t i = 0; i < kConstantBufferCount; ++i) {
        // A size of 0 marks a slot without a constant buffer, which stays empty.
        if (kConstantBufferSizes[i] != 0)
            mConstantBuffers[i] = Zarnik::createConstantBuffer(kConstantBufferSizes[i]);
    }
    // The buffers are immutable, so each index list is built in full first and handed over with
    // its size in bytes.
    for (uint32_t kind = 0; kind < kIndexBufferKinds; ++kind) {
        const std::vector<uint16_t> indices = makeSharedIndices(kind);
        mIndexBuffers[kind] =
            Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                          static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
    }
    const std::vector<uint16_t> ring = makeRingIndices();
    mRingIndexBuffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, ring.data(),
                                                     static_cast<uint32_t>(ring.size() * sizeof(uint16_t)));
    createElectIndexBuffer();
    for (int32_t entry = 2; entry <= 11; ++entry) mShaders[entry] = ringShaders::create(entry);
    tornadoShaders::install(*this);
    screenEffectShaders::install(*this);
    const std::vector<uint16_t> pairs = makePairEntries();
    mPairBuffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, pairs.data(),
                                                static_cast<uint32_t>(pairs.size() * sizeof(uint16_t)));
    effect_shaders::install(*this);
}

std::vector<uint16_t> sEffect::makeSharedIndices(uint32_t kind) {
    std::vector<uint16_t> indices;
    // An unknown kind gives an empty list.
    if (kind >= kIndexBufferKinds) return indices;
    if (kind < 3) {
        // Points, lines and triangles: 1, 2 or 3 sequential indices per primitive.
        const uint32_t count = kIndexBufferPrimitives * (kind + 1);
        indices.resize(count);
        for (uint32_t i = 0; i < count; ++i) indices[i] = static_cast<uint16_t>(i);
        return indices;
    }
    // The remaining kinds draw quads as two triangles over four vertices: quad 1 gives 4, 5, 6 and
    // 4, 6, 7.
    indices.reserve(kIndexBufferPrimitives * 6);
    for (uint32_t quad = 0; quad < kIndexBufferPrimitives; ++quad) {
        // 5120 quads reach vertex 20479, inside 16 bits.
        const uint16_t v = static_cast<uint16_t>(quad * 4);
        for (const uint16_t add : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(v + add));
    }
    return indices;
}

std::vector<uint16_t> sEffect::makeRingIndices() {
    std::vector<uint16_t> indices;
    indices.reserve(kRingIndexCount);
    for (uint32_t segment = 0; segment < kRingSegments; ++segment) {
        // Columns of three: centre a, outer a + 1, inner a + 2.
        const uint32_t a = 3 * segment;
        // Four triangles join this column to the next: two between centre and outer edge, two
        // between centre and inner edge. Segment 1 has a = 3 and uses vertices 3 to 8. The last
        // segment reads one column past its own, so the vertices need kRingSegments + 1 columns.
        for (const uint32_t i : {a + 1, a + 4, a + 3, a + 1, a + 3, a, a, a + 3, a + 5, a, a + 5, a + 2}) {
            indices.push_back(static_cast<uint16_t>(i));
        }
    }
    return indices;
}

std::vector<uint16_t> sEffect::makeElectIndices() {
    std::vector<uint16_t> indices;
    indices.reserve(kElectIndexCount);
    for (uint32_t bolt = 0; bolt < kElectBolts; ++bolt) {
        for (uint32_t quad = 0; quad < 15; ++quad) {
            // A bolt is a strip of 16 vertex pairs, hence 32 vertices and 15 quads. Bolt 1 starts
            // at vertex 32 and its last quad uses 60 to 63, so no quad joins two bolts.
            const uint32_t c = 32 * bolt + 2 * quad;
            for (const uint32_t i : {c, c + 2, c + 1, c + 1, c + 2, c + 3})
                indices.push_back(static_cast<uint16_t>(i));
        }
    }
    return indices;
}

void sEffect::createElectIndexBuffer() {
    const std::vector<uint16_t> indices = makeElectIndices();
    mElectIndexBuffer =
        Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                      static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
}

std::vector<uint16_t> sEffect::makePairEntries() {
    std::vector<uint16_t> entries;
    entries.reserve(kPairBufferEntries * 2);
    for (uint32_t i = 0; i < kPairBufferEntries; ++i) {
        entries.push_back(0);
        // Each entry is a pair of 0 and a number counted from 1: 0, 1, then 0, 2, then 0, 3.
        entries.push_back(static_cast<uint16_t>(i + 1));
    }
    return entries;
}

void sEffect::setShader(uint32_t entry, std::shared_ptr<Zarnik::CShader> shader) {
    // An entry out of range is ignored, and a null shader empties its slot.
    if (entry < kShaderCount) mShaders[entry] = std::move(shader);
}

void sEffect::setSettings(uint16_t listAndLayer, uint32_t priorities) {
    // Two values are packed in each argument: 0x0305 means task list 5 and layer 3. The priorities
    // are signed halves, so 0xFFFF0010 means default 16 and offset -1.
    mTaskList = static_cast<uint8_t>(listAndLayer & 0xFF);
    mDrawLayer = static_cast<uint8_t>(listAndLayer >> 8);
    mDefaultPriority = static_cast<int16_t>(priorities & 0xFFFF);
    mPriorityOffset = static_cast<int16_t>(priorities >> 16);
}

void sEffect::setTimeScale(float scale) {
    cScopedLock lock(this);
    mTimeScale.store(scale, std::memory_order_relaxed);
}

bool sEffect::defaultWriteFile(const char* path, const void* data, uint32_t size) {
    // Null data is accepted only together with size 0.
    if (!path || (!data && size != 0)) return false;
    return writeFileAtomic(Zarnik::resolvePath(path), data, size);
}

tEftBase* sEffect::createElementTask(const EFT_ELEMENT_T* param, cEftGroup* group) {
    if (!param) return nullptr;
    // The casts are unchecked, so mEftKind must match the struct the record really is. A kind
    // without a case here gives null, which spawn logs and skips.
    switch (param->mEftKind) {
        case EFT_KIND_PARTICLE:
            return new tEftParticle(static_cast<const EFT_PARTICLE_T*>(param), group);
        case EFT_KIND_SHINE:
            return new tEftShine(static_cast<const EFT_SHINE_T*>(param), group);
        case EFT_KIND_RING:
            return new tEftRing(static_cast<const EFT_RING_T*>(param), group);
        case EFT_KIND_ZANPLU:
            return new tEftZanplu(static_cast<const EFT_ZANPLU_T*>(param), group);
        case EFT_KIND_RIPPLE:
            return new tEftRipple(static_cast<const EFT_RIPPLE_T*>(param), group);
        case EFT_KIND_BLUR:
            return new tEftBlur(static_cast<const EFT_BLUR_T*>(param), group);
        case EFT_KIND_FXLINE:
            return new tEftFxLine(static_cast<const EFT_FXLINE_T*>(param), group);
        case EFT_KIND_ZANBBD:
            return new tEftZanbbd(static_cast<const EFT_ZANBBD_T*>(param), group);
        case EFT_KIND_SPIRAL:
            return new tEftSpiral(static_cast<const EFT_SPIRAL_T*>(param), group);
        case EFT_KIND_ELECT:
            return new tEftElect(static_cast<const EFT_ELECT_T*>(param), group);
        case EFT_KIND_SPARK:
            return new tEftSpark(static_cast<const EFT_SPARK_T*>(param), group);
        case EFT_KIND_ORB:
            return new tEftOrb(static_cast<const EFT_ORB_T*>(param), group);
        case EFT_KIND_TORNADO:
            return new tEftTornado(static_cast<const EFT_TORNADO_T*>(param), group);
        default:
            return nullptr;
    }
}

bool sEffect::joinRunningEmitter(const EFT_ELEMENT_T* param, cEftGroup* group) {
    if (!param || !isEmitterKind(param->mEftKind)) return false;
    // This cast relies on the kind test above it.
    if (!static_cast<const EFT_EMITTER_T*>(param)->mbInstancing) return false;
    // The live list is copied under the manager's lock and each group's elements are read
    // under that group's lock, never both at once. Groups are deleted only between frames in
    // updateGroups, so the copied pointers stay valid here.
    for (cEftGroup* host : getGroups()) {
        // A group that has joined another is passed over, so the new group is linked straight to
        // one without a host. The new group cannot meet itself here, as spawn lists it only after
        // its records are done.
        if (host->getHost()) continue;
        for (tEftBase* element : host->getElements()) {
            // Records are compared by address, so only an element made from this very record
            // matches, not one with equal contents. An element that is dying or past its end takes
            // nobody in.
            if (element->getParam() != param || element->getState() >= Task::STATE_DYING ||
                element->getPhase() >= tEftBase::PHASE_END) {
                continue;
            }
            // Only the emitter kinds take in another group: the joining group's instance first,
            // then the links.
            if (!element->isEmitter()) continue;
            static_cast<tEftEmitBase*>(element)->addInstance(group);
            group->addElement(element);
            group->joinHost(host);
            return true;
        }
    }
    return false;
}

cEftGroup* sEffect::spawn(const cEftResChain* resource, const cAttachmentRot& attachment) {
    if ((mFlags & FLAG_NO_SPAWN) != 0 || !resource || !resource->getHeader()) return nullptr;
    const uint32_t id = static_cast<uint32_t>(mIdCounter.fetch_add(1) + 1);
    auto* group = new cEftGroup(id, *resource->getHeader(), attachment);
    sTask* tasks = sTask::get();
    for (const EftParamPtr& record : resource->getRecords()) {
        const EFT_ELEMENT_T* param = record.get();
        if (!param || (param->mEftF & EFT_F_DISABLED) != 0) continue;
        // Joining comes first, since an emitter that takes the group in makes a new task needless.
        if (joinRunningEmitter(param, group)) continue;
        tEftBase* element = createElementTask(param, group);
        if (!element) {
            VX_ERROR("sEffect::spawn: エフェクト種不正 %d", static_cast<int>(param->mEftKind));
            // A record of unknown kind is left out and the others still spawn.
            continue;
        }
        if (!tasks || !tasks->add(element, mTaskList)) {
            // Nothing would run or delete the task.
            VX_ERROR("sEffect::spawn: no task scheduler for the element");
            delete element;
        }
    }
    // A group that got no element is deleted before it is listed, so the caller gets null and
    // findGroup never sees its id.
    if (group->getElementCount() == 0) {
        delete group;
        return nullptr;
    }
    cScopedLock lock(this);
    // The list stays in id order, so findGroup is a binary search. Ids only grow, so this is
    // the end unless a spawn on another thread took a later id and got here first.
    const auto at = std::upper_bound(mGroupIds.begin(), mGroupIds.end(), id);
    // The same offset goes into both lists to keep them parallel: with 4, 5 and 7 listed, id 6
    // goes in at index 2. mGroupIds comes second because its insert invalidates the iterator the
    // offset is taken from.
    mGroups.insert(mGroups.begin() + (at - mGroupIds.begin()), group);
    mGroupIds.insert(at, id);
    listId(id);
    return group;
}

void sEffect::listId(uint32_t id) {
    // A slot's low 32 bits hold one listed id, and its high 32 bits count the other listed ids
    // that share the slot. The mask picks the slot, which needs kIdSlotCount to be a power of two.
    // Loading and storing separately loses no update because the callers hold the manager's lock.
    std::atomic<uint64_t>& slot = mIdSlots[id & (kIdSlotCount - 1)];
    const uint64_t word = slot.load(std::memory_order_relaxed);
    // A slot another listed id holds counts this one as held elsewhere.
    const uint64_t next = static_cast<uint32_t>(word) == 0 ? (word | id) : word + (uint64_t{1} << 32);
    slot.store(next, std::memory_order_release);
}

void sEffect::unlistId(uint32_t id) {
    std::atomic<uint64_t>& slot = mIdSlots[id & (kIdSlotCount - 1)];
    const uint64_t word = slot.load(std::memory_order_relaxed);
    // If the id holds the slot, only the low half is cleared and the count stays; otherwise the
    // count drops by one. With A held and B counted, removing A leaves 0 and count 1, and B is not
    // moved down. Call this only for an id that is listed, or the count would be wrong.
    const uint64_t next = static_cast<uint32_t>(word) == id ? (word & ~uint64_t{0xFFFFFFFFu})
                                                            : word - (uint64_t{1} << 32);
    slot.store(next, std::memory_order_release);
}

Vec3 sEffect::towardRotation(const Vec3& d) {
    // Degrees that turn +Z toward d, whose length does not matter: +Z itself gives yaw 0 and pitch
    // 0, +X gives yaw 90, and straight up gives pitch -90. A zero vector comes out like straight
    // up.
    const float yaw = std::atan2(-d.z, d.x) * kEffectRadToDeg + 90.0f;
    const float pitch = std::atan2(std::sqrt(d.x * d.x + d.z * d.z), d.y) * kEffectRadToDeg - 90.0f;
    return Vec3(pitch, yaw, 0.0f);
}

cEftGroup* sEffect::spawnToward(const cEftResChain* resource, const cAttachment& attachment,
                                const Vec3& direction) {
    return spawn(resource, cAttachmentRot(attachment, towardRotation(direction)));
}

cEftGroup* sEffect::findGroup(uint32_t id) const {
    if (id == 0) return nullptr;
    // The lock guards only the search. The returned pointer is good until updateGroups deletes the
    // group, so keep the id for longer use and look it up again.
    cScopedLock lock(this);
    const auto at = std::lower_bound(mGroupIds.begin(), mGroupIds.end(), id);
    return at != mGroupIds.end() && *at == id ? mGroups[at - mGroupIds.begin()] : nullptr;
}

std::vector<cEftGroup*> sEffect::getGroups() const {
    cScopedLock lock(this);
    // A copy, so callers can walk the groups and call into them without holding the lock.
    return mGroups;
}

size_t sEffect::getGroupCount() const {
    cScopedLock lock(this);
    return mGroups.size();
}

void sEffect::killAll() {
    for (cEftGroup* group : getGroups()) group->kill();
}

void sEffect::killGroup(uint32_t id) {
    // An id whose group has gone is ignored, so callers may keep ids past the end of their groups.
    if (cEftGroup* group = findGroup(id)) group->kill();
}

void sEffect::fadeOutGroup(uint32_t id, bool detach) {
    cEftGroup* group = findGroup(id);
    if (!group) return;
    if (detach) group->detach();
    group->fadeOut();
}

void sEffect::updateGroups(bool paused) {
    // A paused frame keeps the last count, but groups are still cleared out and their callbacks
    // still run.
    if (!paused) mDrawnParticleCount.store(0, std::memory_order_relaxed);
    std::vector<cEftGroup*> gone;
    // Kept between frames, so a frame without deaths allocates nothing.
    std::vector<cEftGroup*>& live = mFrameGroups;
    {
        cScopedLock lock(this);
        size_t keep = 0;
        // Closes the gaps in place and keeps the order findGroup relies on: when 5 leaves 4, 5 and
        // 7, 7 moves to index 1. keep never passes i, so no entry is overwritten before it is
        // read.
        for (size_t i = 0; i < mGroups.size(); ++i) {
            cEftGroup* group = mGroups[i];
            if (group->isKilled() || group->getTotalElementCount() == 0) {
                gone.push_back(group);
                unlistId(mGroupIds[i]);
            } else {
                mGroups[keep] = group;
                mGroupIds[keep] = mGroupIds[i];
                ++keep;
            }
        }
        mGroups.resize(keep);
        mGroupIds.resize(keep);
        live.assign(mGroups.begin(), mGroups.end());
    }
    // Deleted outside the lock, once no list holds them.
    for (cEftGroup* group : gone) delete group;
    for (cEftGroup* group : live) {
        group->mRequest = 0;
        // Tested again because the callback of an earlier group may have killed this one. Groups
        // spawned by a callback are not in this copy and get their first call in a later update.
        if (group->onFrame && !group->isKilled()) group->onFrame(group);
    }
}

Color rgbToHsv(Color color) {
    const int r = color.r();
    const int g = color.g();
    const int b = color.b();
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    const int v = max;
    // Black has no saturation, and testing for it avoids a division by zero.
    const int s =
        max == 0 ? 0 : static_cast<int>(static_cast<float>(max - min) / static_cast<float>(max) * 255.0f);
    int hue = 0;
    if (max != min) {
        const int range = max - min;
        if (r == max) {
            // Adding 360 keeps the hue positive when blue exceeds green: red 255, green 0 and blue
            // 128 give -30, which becomes 330.
            hue = ((g - b) * 60 / range + 360) % 360;
        } else if (g == max) {
            hue = (b - r) * 60 / range + 120;
        } else {
            hue = (r - g) * 60 / range + 240;
        }
    }
    // Fits the hue into a byte: 120 becomes 85, and the highest hue, 359, becomes 255.
    const int h = static_cast<int>(static_cast<float>(hue) / 360.0f * 256.0f);
    // Bytes in memory: V, S, H, A, the places of blue, green, red and alpha.
    return Color(static_cast<uint8_t>(h), static_cast<uint8_t>(s), static_cast<uint8_t>(v), color.a());
}

Color hsvToRgb(Color hsv) {
    const float v = static_cast<float>(hsv.b()) / 255.0f;
    const float s = static_cast<float>(hsv.g()) / 255.0f;
    // The factor just under 360 keeps hue byte 255 inside the sixth sector, so i stays within 0 to
    // 5.
    const float h = static_cast<float>(hsv.r()) / 255.0f * 359.9999f / 60.0f;
    const int i = static_cast<int>(std::floor(h));
    const float f = h - static_cast<float>(i);
    auto byte = [](float x) { return static_cast<uint8_t>(std::clamp(x, 0.0f, 255.0f)); };
    const uint8_t p = byte(v * (1.0f - s) * 255.0f);
    const uint8_t q = byte(v * (1.0f - s * f) * 255.0f);
    const uint8_t t = byte(v * (1.0f - s * (1.0f - f)) * 255.0f);
    const uint8_t w = byte(v * 255.0f);
    // These starting values are the result for sector 5, which the default case leaves as it is.
    uint8_t r = w, g = p, b = q;
    switch (i) {
        case 0:
            r = w, g = t, b = p;
            break;
        case 1:
            r = q, g = w, b = p;
            break;
        case 2:
            r = p, g = w, b = t;
            break;
        case 3:
            r = p, g = q, b = w;
            break;
        case 4:
            r = t, g = p, b = w;
            break;
        default:
            break;
    }
    return Color(r, g, b, hsv.a());
}

Color shiftHue(Color color, int32_t shift) {
    // Returns the exact colour, as the trip through HSV bytes can round it.
    if (shift == 0) return color;
    Color hsv = rgbToHsv(color);
    // The hue is the byte in red's place.
    hsv.setR(static_cast<uint8_t>(hsv.r() + shift));
    // The hue byte wraps round the colour circle: 250 shifted by 10 becomes 4. Alpha passes
    // through unchanged.
    return hsvToRgb(hsv);
}

void writeColorBytes(uint8_t (&out)[4], Color c) {
    // Writes red, green, blue, alpha whatever the order of the bytes inside Color.
    out[0] = c.r();
    out[1] = c.g();
    out[2] = c.b();
    out[3] = c.a();
}

}  // namespace Vx
