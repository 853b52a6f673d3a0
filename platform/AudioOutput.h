#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"

namespace platform {

// Receives the text of a fault the output caught while mixing (on the mixing thread).
using AudioFaultReport = std::function<void(const std::string& text)>;

// Where the mixer's bus goes: a sound device, or nowhere (tests). The output owns the
// mixer; voices are made through mixer().
//
// An exception out of the mixer (a voice callback's refill that cannot allocate) must not
// end the program from the device's thread: the block it was mixing is output as silence,
// the first such fault goes to the fault report (standard output without one), later ones
// are only counted.
class AudioOutput {
public:
    virtual ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    AudioMixer& mixer() { return *mMixer; }
    int busChannels() const { return mMixer->busChannels(); }
    uint32_t speakerBits() const { return mMixer->speakerBits(); }
    uint64_t faultCount() const { return mFaults.load(); }

protected:
    explicit AudioOutput(int busChannels);
    // The mixer's frames, or silence when mixing them threw.
    void renderGuarded(float* out, uint32_t frames);

    std::unique_ptr<AudioMixer> mMixer;
    AudioFaultReport mFaultReport;

private:
    std::atomic<uint64_t> mFaults{0};
};

// An output with no device: the caller's thread drives the mixer a block at a time.
class NullAudioOutput final : public AudioOutput {
public:
    explicit NullAudioOutput(int busChannels = 2) : AudioOutput(busChannels) {}
    void setFaultReport(AudioFaultReport report) { mFaultReport = std::move(report); }
    // Mixes the frames as a device would pull them and hands them back, interleaved and
    // clamped to -1..1; valid until the next call.
    const std::vector<float>& mix(uint32_t frames);

private:
    std::vector<float> mFrames;
};

// The SDL sound device. The mixer runs on SDL's audio thread.
class SdlAudioOutput final : public AudioOutput {
public:
    // Opens the default device at 48000 Hz, float samples, with a bus of 2, 4, 6 or 8
    // channels after the channels the device offers; when that fails, SDL's dummy driver.
    // Null when neither opens, with SDL's error text in error. The report is installed
    // before the device starts.
    static std::unique_ptr<SdlAudioOutput> create(std::string* error = nullptr, AudioFaultReport report = {});
    ~SdlAudioOutput() override;

    // The driver in use ("dummy" after the fallback).
    const std::string& driverName() const { return mDriver; }

private:
    SdlAudioOutput(int busChannels) : AudioOutput(busChannels) {}
    static void pull(void* self, uint8_t* stream, int bytes);

    uint32_t mDevice = 0;
    bool mOwnsSubsystem = false;  // SDL_InitSubSystem, else SDL_AudioInit for the dummy
    std::string mDriver;
};

}  // namespace platform
