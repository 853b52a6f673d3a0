#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"

namespace platform {

// Where the mixer's bus goes: a sound device, or nowhere (tests). The output owns the
// mixer; voices are made through mixer().
class AudioOutput {
public:
    virtual ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    AudioMixer& mixer() { return *mMixer; }
    int busChannels() const { return mMixer->busChannels(); }
    uint32_t speakerBits() const { return mMixer->speakerBits(); }

protected:
    explicit AudioOutput(int busChannels);

    std::unique_ptr<AudioMixer> mMixer;
};

// An output with no device: the caller's thread drives the mixer a block at a time.
class NullAudioOutput final : public AudioOutput {
public:
    explicit NullAudioOutput(int busChannels = 2) : AudioOutput(busChannels) {}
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
    // Null when neither opens, with SDL's error text in error.
    static std::unique_ptr<SdlAudioOutput> create(std::string* error = nullptr);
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
