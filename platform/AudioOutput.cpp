/*
 * Feeds the mixer's bus to whatever consumes it: SDL's audio thread calls pull, a caller without a
 * device calls mix, and both go through renderGuarded, so an exception from mixing becomes a
 * silent block and a count. create starts SDL audio, fills in the output's fields, then opens and
 * unpauses the device; the order matters because the callback uses those fields once the device
 * runs. Destruction closes the device before the base class frees the mixer.
 */
#include "platform/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "platform/DebugOutput.h"

namespace platform {

AudioOutput::AudioOutput(int busChannels) : mMixer(std::make_unique<AudioMixer>(busChannels)) {}

AudioOutput::~AudioOutput() = default;

void AudioOutput::renderGuarded(float* out, uint32_t frames) {
    const char* what = nullptr;
    try {
        mMixer->render(out, frames);
        return;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    // render may have filled part of the block before it threw, so the whole block is overwritten:
    // 480 stereo frames are 960 floats.
    std::fill_n(out, static_cast<size_t>(frames) * busChannels(), 0.0f);
    // fetch_add returns the count before this fault, so only the call that finds 0 goes on to
    // report; later ones return with the silence in place.
    if (mFaults.fetch_add(1) != 0) return;
    const std::string text = std::string("AudioOutput: mixing failed, silence output (") + what + ")";
    try {
        if (mFaultReport)
            mFaultReport(text);
        else
            writeDebugLine(text.c_str());
    } catch (...) {
        // The report itself could not be made; the silence stands.
    }
}

const std::vector<float>& NullAudioOutput::mix(uint32_t frames) {
    mFrames.resize(static_cast<size_t>(frames) * busChannels());
    renderGuarded(mFrames.data(), frames);
    return mFrames;
}

namespace {

// The channels the default device offers; 2 when SDL cannot tell.
int defaultDeviceChannels() {
    SDL_AudioSpec spec;
    std::memset(&spec, 0, sizeof spec);
    if (SDL_GetDefaultAudioInfo(nullptr, &spec, 0) == 0 && spec.channels > 0) return spec.channels;
    return 2;
}

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::create(std::string* error, AudioFaultReport report) {
    // Two attempts: the default driver and device, then the dummy driver.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool dummy = attempt == 1;
        const int started = dummy ? SDL_AudioInit("dummy") : SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (started != 0) continue;

        std::unique_ptr<SdlAudioOutput> output(
            new SdlAudioOutput(busChannelsForDevice(defaultDeviceChannels())));
        // Set before the device can fail to open: the destructor reads it to pair
        // SDL_InitSubSystem with SDL_QuitSubSystem, and SDL_AudioInit with SDL_AudioQuit.
        output->mOwnsSubsystem = !dummy;
        output->mFaultReport = report;
        const char* driver = SDL_GetCurrentAudioDriver();
        output->mDriver = driver != nullptr ? driver : "";

        SDL_AudioSpec want;
        std::memset(&want, 0, sizeof want);
        want.freq = static_cast<int>(kMixSampleRate);
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<uint8_t>(output->busChannels());
        want.samples = kMixQuantumFrames;
        want.callback = &SdlAudioOutput::pull;
        // The callback gets the raw pointer; it stays valid after the return, which moves the
        // unique_ptr and not the object.
        want.userdata = output.get();
        SDL_AudioSpec have;
        // No changes allowed: SDL converts to whatever the device really takes.
        output->mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (output->mDevice == 0) {
            output.reset();  // shuts its audio start down again
            continue;
        }
        SDL_PauseAudioDevice(output->mDevice, 0);
        return output;
    }
    if (error != nullptr) *error = SDL_GetError();
    return nullptr;
}

SdlAudioOutput::~SdlAudioOutput() {
    // Closing waits for the audio thread, so the mixer is no longer in use afterwards.
    if (mDevice != 0) SDL_CloseAudioDevice(mDevice);
    if (mOwnsSubsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else
        SDL_AudioQuit();
}

void SdlAudioOutput::pull(void* self, uint8_t* stream, int bytes) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    const int frameBytes = static_cast<int>(sizeof(float)) * output->busChannels();
    const uint32_t frames = static_cast<uint32_t>(bytes / frameBytes);
    float* samples = reinterpret_cast<float*>(stream);
    output->renderGuarded(samples, frames);
    // Zeroes what is left after the last whole frame: a stereo frame is 8 bytes, so 20 bytes give
    // 2 frames and a tail of 4.
    std::memset(stream + frames * frameBytes, 0,
                static_cast<size_t>(bytes - static_cast<int>(frames) * frameBytes));
}

}  // namespace platform
