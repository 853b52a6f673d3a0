/*
 * Turns an image of keyed tracks into values on a model. The constructor copies the image, checks
 * its parts and builds a hash table over tracks whose names and keys point into that copy.
 * apply(), applyOver() and applyBlended() all end in run(), which works out one key position, then
 * finds a track for each channel of the model and writes the sample into the model's values. The
 * modes differ in what they do with channels that have no track and with the values already there.
 * After construction only the atomic mismatch records change.
 */
#include "device/Animation.h"

#include <cmath>
#include <cstring>

#include "device/Model.h"
#include "device/ModelImage.h"
#include "device/ModelMath.h"
#include "device/debugPrint.h"

namespace Zarnik {

CAnimation::CAnimation(const void* image, size_t size) : mSize(size) {
    // An empty image still gets one byte, so base is a real pointer when the header check looks at
    // the size.
    mData.reset(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0) std::memcpy(mData.get(), image, size);
    const uint8_t* base = mData.get();
    const CImageReader r(base, size, "Animation image");
    // Has to come before the header fields are read, as these reads have no check of their own.
    r.need(0, mdl::ANIM_HEADER_SIZE, "header");
    mFrameRate = readAt<float>(base + mdl::ANIM_RATE);
    mFrameCount = readAt<uint32_t>(base + mdl::ANIM_FRAMES);
    mPlayback = readAt<uint64_t>(base + mdl::ANIM_PLAYBACK);
    r.need(mPlayback, mdl::PLAYBACK_SIZE, "playback block");

    const auto tracks = r.ref(mdl::ANIM_TRACKS, mdl::TRACK_SIZE, "tracks");
    mTracks.reserve(static_cast<size_t>(tracks.count));
    for (uint64_t i = 0; i < tracks.count; ++i) {
        const uint64_t at = tracks.at + i * mdl::TRACK_SIZE;
        TRACK_T t;
        t.name = r.string(at, "track names");
        t.hash = readAt<uint32_t>(base + at + mdl::TRACK_HASH);
        t.kind = readAt<uint16_t>(base + at + mdl::TRACK_KIND);
        t.floats = readAt<uint16_t>(base + at + mdl::TRACK_FLOATS);
        // run() samples into an array of four floats, so a wider track must not get in. Kind 0 is
        // a constant, kind 1 has keys.
        if (t.kind > 1 || t.floats < 1 || t.floats > 4) r.fail("tracks");
        // A keyed track has one key more than the frame count: 30 frames have keys 0 to 30, and
        // run() reads number 30 at the end. The sum is widened first so that the largest count
        // does not wrap to zero.
        const uint64_t keys = t.kind == 0 ? 1 : uint64_t(mFrameCount) + 1;
        const uint64_t at2 = r.relptr(at + mdl::TRACK_KEYS, keys * t.floats * 4, "track keys", 4);
        t.keys = reinterpret_cast<const float*>(base + at2);
        mTracks.push_back(t);
    }

    // Open addressing by the stored hash, at most half full.
    uint32_t buckets = 1;
    while (buckets < mTracks.size() * 2) buckets <<= 1;
    // A power of two, so the mask can replace a division: 5 tracks give 16 buckets. No tracks give
    // one empty bucket. There is at least one free bucket in any case, which is what ends a search
    // for a missing name.
    mBuckets.assign(buckets, BUCKET_T{0, -1});
    mBucketMask = buckets - 1;
    for (size_t i = 0; i < mTracks.size(); ++i) {
        // A taken bucket sends the track on to the next, wrapping at the end. Of two tracks with
        // equal name and hash, the earlier is the one found.
        uint32_t b = mTracks[i].hash & mBucketMask;
        while (mBuckets[b].track >= 0) b = (b + 1) & mBucketMask;
        mBuckets[b] = {mTracks[i].hash, static_cast<int32_t>(i)};
    }
    mReported.reset(new std::atomic<uint8_t>[mTracks.size() + 1]);
    for (size_t i = 0; i <= mTracks.size(); ++i) mReported[i].store(0, std::memory_order_relaxed);
}

CAnimation::~CAnimation() = default;

// The hash must be made the same way as the stored ones. It only narrows the search: different
// names can share a hash, so the name decides.
const CAnimation::TRACK_T* CAnimation::findTrack(std::string_view name, uint32_t hash) const {
    uint32_t b = hash & mBucketMask;
    for (;;) {
        const BUCKET_T& bucket = mBuckets[b];
        if (bucket.track < 0) return nullptr;
        if (bucket.hash == hash) {
            const TRACK_T& t = mTracks[static_cast<size_t>(bucket.track)];
            if (t.name.size() == name.size() && std::memcmp(t.name.data(), name.data(), name.size()) == 0)
                return &t;
        }
        b = (b + 1) & mBucketMask;
    }
}

// Returns null so that the caller can assign the result straight to its track pointer. t must be
// an element of mTracks, not a copy, because its index comes from its address.
const CAnimation::TRACK_T* CAnimation::reportWidth(const TRACK_T& t, const CHANNEL_T& c) const {
    // A track of another width would be read past its keys: it counts as missing.
    const size_t index = static_cast<size_t>(&t - mTracks.data());
    // exchange() hands back the old flag, so one caller reports the track even when several
    // threads meet it at once.
    if (mReported[index].exchange(1, std::memory_order_relaxed) == 0) {
        mMismatches.fetch_add(1, std::memory_order_relaxed);
        debugPrint("CAnimation: track %.*s has %u floats per key, its channel %u; taken as missing",
                   static_cast<int>(c.name.size()), c.name.data(), t.floats, c.count);
    }
    return nullptr;
}

// Channels without a usable track go back to the model's initial values.
void CAnimation::apply(CModel& model, float frame, float rate) const {
    run(model, frame, rate, MODE_ALL, 1.0f);
}

// Channels without a usable track keep the values they have, so this can be laid over an earlier
// apply().
void CAnimation::applyOver(CModel& model, float frame, float rate) const {
    run(model, frame, rate, MODE_OVER, 1.0f);
}

void CAnimation::applyBlended(CModel& model, float frame, float rate, float weight) const {
    // Full weight skips the blend and overwrites. Zero, negative and NaN weights fail both tests
    // and leave the model as it is.
    if (weight >= 1.0f) {
        run(model, frame, rate, MODE_OVER, 1.0f);
    } else if (weight > 0.0f) {
        run(model, frame, rate, MODE_BLEND, weight);
    }
}

void CAnimation::run(CModel& model, float frame, float rate, EMode mode, float weight) const {
    // Converts the caller's frames to the animation's own: frame 30 at rate 60 in a 30-per-second
    // animation is x = 15.
    const float x = frame * (mFrameRate / rate);
    // Which keys and how far between them, the same for every interpolated track.
    uint64_t k0 = 0;
    float f = 0.0f;
    // Written as a negation so that NaN lands on the first key along with zero and negatives.
    if (!(x > 0.0f)) {
        k0 = 0;
    } else if (x >= static_cast<float>(mFrameCount)) {
        // f stays 0 here, so no key after the last is read.
        k0 = mFrameCount;
    } else {
        // x = 12.25 gives key 12 and f = 0.25.
        k0 = static_cast<uint64_t>(x);
        f = x - static_cast<float>(k0);
    }

    const CModelData& data = *model.getModelData();
    const std::vector<CHANNEL_T>& channels = data.getChannels();
    const float* initial = data.getInitialValues();
    float* values = model.getValues();
    // Kept in locals: the value writes below would otherwise make the compiler reload them.
    const BUCKET_T* buckets = mBuckets.data();
    const TRACK_T* tracks = mTracks.data();
    const uint32_t mask = mBucketMask;
    for (const CHANNEL_T& c : channels) {
        float* out = values + c.first;
        const TRACK_T* t = nullptr;
        // The same probing as findTrack(), done here on the local copies.
        for (uint32_t b = c.hash & mask;; b = (b + 1) & mask) {
            const BUCKET_T bucket = buckets[b];
            if (bucket.track < 0) break;
            if (bucket.hash != c.hash) continue;
            const TRACK_T& candidate = tracks[bucket.track];
            // Empty names may have no storage at all, which memcmp must not be given.
            if (candidate.name.size() == c.name.size() &&
                (c.name.empty() || std::memcmp(candidate.name.data(), c.name.data(), c.name.size()) == 0)) {
                t = &candidate;
                break;
            }
        }
        if (t && t->floats != c.count) t = reportWidth(*t, c);
        if (!t) {
            if (mode == MODE_ALL) std::memcpy(out, initial + c.first, sizeof(float) * c.count);
            continue;
        }
        float sample[4];
        if (t->kind == 0) {
            std::memcpy(sample, t->keys, sizeof(float) * c.count);
        } else {
            const float* a = t->keys + k0 * c.count;
            // An exact key is copied without forming b, which past the last key would point
            // outside the track.
            if (f == 0.0f) {
                std::memcpy(sample, a, sizeof(float) * c.count);
            } else {
                const float* b = a + c.count;
                for (uint32_t i = 0; i < c.count; ++i) sample[i] = a[i] + (b[i] - a[i]) * f;
            }
        }
        if (c.quaternion != 0) {
            // Mixing two unit quaternions shortens the result: halfway between two at right angles
            // the length is about 0.707. A zero length gives zeros instead of a division by zero.
            // All four floats are used here, so a quaternion channel must be four wide.
            const float len = std::sqrt((sample[0] * sample[0] + sample[2] * sample[2]) +
                                        (sample[1] * sample[1] + sample[3] * sample[3]));
            for (int i = 0; i < 4; ++i) sample[i] = len > 0.0f ? sample[i] / len : 0.0f;
            if (mode == MODE_BLEND) {
                float blended[4];
                // Goes from the model's present value towards the sample, through a temporary
                // because out is also an input.
                slerpQuaternion(out, sample, weight, blended);
                std::memcpy(out, blended, sizeof(blended));
            } else {
                std::memcpy(out, sample, sizeof(sample));
            }
        } else if (mode == MODE_BLEND) {
            // With 2 in the model, a sample of 6 and weight 0.25 the result is 3.
            for (uint32_t i = 0; i < c.count; ++i) out[i] = (sample[i] - out[i]) * weight + out[i];
        } else {
            std::memcpy(out, sample, sizeof(float) * c.count);
        }
    }
}

}  // namespace Zarnik
