#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/cAudioChannel.h"
#include "audio/iAudioDecoder.h"

namespace Vx {

// The channel of a streamed sound: it owns its decoder, and the mixing thread refills its
// voice from a ring of three buffers.
class cAudioChannelStream : public cAudioChannel {
public:
    explicit cAudioChannelStream(uint16_t key = 0) : cAudioChannel(key) {}
    ~cAudioChannelStream() override;

    bool play(cAudioPool* pool, uint16_t id, const cAudioPlayParam& param) override;
    bool isStream() const override { return true; }
    // A stream is set playing by its first submitted buffer.
    void onStart() override {}

protected:
    // The voice has gone, so nothing reads the decoder any more.
    void onKilled() override;

public:
    std::unique_ptr<iAudioDecoder> mOwnDecoder;
    std::string mPath;
    float mStartOffset = 0.0f;
    std::atomic<int32_t> mLoopCount{0};
    uint32_t mLoopBegin = 0;
    uint32_t mLoopEnd = 0;
};

}  // namespace Vx
