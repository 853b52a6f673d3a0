#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Zarnik {

class CModel;
struct CHANNEL_T;

// An animation image (.zkanm, also embedded in model files): a heap copy, checked once, and
// the tracks found by channel name. Applying writes into a model instance's value buffer,
// channel by channel in the model's channel order.
class CAnimation {
public:
    struct TRACK_T {
        std::string_view name;
        uint32_t hash = 0;
        uint16_t kind = 0;    // 0 one constant key, 1 one key per frame (F + 1 keys)
        uint16_t floats = 0;  // per key, 1 to 4
        const float* keys = nullptr;
    };

    // Copies and checks the image. Throws CGraphicsException naming the damaged table when
    // a field, a track, a name or key data lies outside the bytes.
    CAnimation(const void* image, size_t size);
    ~CAnimation();
    CAnimation(const CAnimation&) = delete;
    CAnimation& operator=(const CAnimation&) = delete;

    float getFrameRate() const { return mFrameRate; }
    uint32_t getFrameCount() const { return mFrameCount; }
    const uint8_t* getData() const { return mData.get(); }
    uint64_t getSize() const { return mSize; }
    // The 40-byte playback block whose offset the image stores at 24.
    const uint8_t* getPlaybackBlock() const { return mData.get() + mPlayback; }

    size_t getTrackCount() const { return mTracks.size(); }
    const TRACK_T& getTrack(size_t i) const { return mTracks[i]; }
    // The track of a channel: same hash, same name; null when there is none.
    const TRACK_T* findTrack(std::string_view name, uint32_t hash) const;

    // Writes every channel of the model at frame t of a timeline running at `rate` frames a
    // second: from its track, or its initial values without one.
    void apply(CModel& model, float frame, float rate) const;
    // Writes only the channels that have a track.
    void applyOver(CModel& model, float frame, float rate) const;
    // Moves the channels that have a track toward their sample by weight (1 is applyOver,
    // 0 changes nothing): quaternions by spherical interpolation, others linearly.
    void applyBlended(CModel& model, float frame, float rate, float weight) const;

    // Channels met whose track has another float count than the channel (each reported
    // once, then taken as missing).
    uint32_t getWidthMismatchCount() const { return mMismatches.load(std::memory_order_relaxed); }

private:
    enum EMode { MODE_ALL, MODE_OVER, MODE_BLEND };
    void run(CModel& model, float frame, float rate, EMode mode, float weight) const;
    // Reports a track whose width differs from its channel (once); null: taken as missing.
    const TRACK_T* reportWidth(const TRACK_T& track, const CHANNEL_T& channel) const;

    std::unique_ptr<uint8_t[]> mData;
    uint64_t mSize = 0;
    float mFrameRate = 0.0f;
    uint32_t mFrameCount = 0;
    uint64_t mPlayback = 0;
    std::vector<TRACK_T> mTracks;
    struct BUCKET_T {
        uint32_t hash;
        int32_t track;  // -1 empty
    };
    std::vector<BUCKET_T> mBuckets;  // open addressing by the stored hash
    uint32_t mBucketMask = 0;
    std::unique_ptr<std::atomic<uint8_t>[]> mReported;
    mutable std::atomic<uint32_t> mMismatches{0};
};

}  // namespace Zarnik
