/*
 * Draws the state of the audio engine as text and bars in two passes over one channel list. The
 * first pass gives every channel a 16-unit row, 16 rows to a column. Its text follows the print
 * cursor while its bars use coordinates kept by hand, so the two must advance together. This pass
 * also counts the streams, and that count decides whether the second pass runs and how tall its
 * panel is. The second pass adds a line of times and loop points for each stream channel.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "audio/cAudioChannel.h"
#include "audio/cAudioChannelStream.h"
#include "audio/iAudioDecoder.h"
#include "audio/iAudioVoice.h"
#include "audio/sAudio.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "sound/sAudio.h"
#include "system/StringUtil.h"
#include "system/sTimer.h"

namespace {

using Vx::cAudioChannel;

// Packed as alpha, red, green, blue from the top byte down: 0x800000A0 is a half-transparent blue.
constexpr uint32_t kBackground = 0x800000A0u;
constexpr uint32_t kHeading = 0xFFA0FFA0u;
constexpr uint32_t kGrey = 0x80404040u;
constexpr float kColumn = 160.0f;

// One character per state, so the text after it keeps its column; a state without its own case
// shows as "|".
const char* stateMark(uint8_t state) {
    switch (state) {
        case cAudioChannel::CH_STARTING:
            return "-";
        case cAudioChannel::CH_PLAYING:
            return "+";
        case cAudioChannel::CH_PAUSED:
            return "=";
        default:
            return "|";
    }
}

// Red, green and blue halved, alpha half-way to opaque.
uint32_t dimmed(uint32_t color) {
    const uint32_t a = color >> 24;
    const uint32_t r = ((color >> 16) & 0xFF) / 2;
    const uint32_t g = ((color >> 8) & 0xFF) / 2;
    const uint32_t b = (color & 0xFF) / 2;
    // An opaque colour stays opaque: 0xFFFFFF00 gives 0xFF7F7F00, while an alpha of 0x80 rises to
    // 0xBF.
    return ((a + (255 - a) / 2) << 24) | (r << 16) | (g << 8) | b;
}

// Pause gain x volume x stop gain, times the emitter's distance gain for a live channel.
float volumeOf(const cAudioChannel& channel) {
    float v = channel.mPauseGain * channel.mVolume.mCurrent * channel.mStopGain;
    if (channel.isLiveChannel() && channel.getEmitter()) v *= channel.getEmitter()->mGain;
    return v;
}

// Drops the fraction: 125.9 seconds with "%d:%02d" gives 2:05. The format must take two integers,
// minutes then seconds.
std::string minutes(float seconds, const char* format) {
    const auto whole = static_cast<int32_t>(seconds);
    return Vx::formatString(format, whole / 60, whole % 60);
}

}  // namespace

void sAudio::drawDebug() {
    Vx::sAudio* engine = Vx::sAudio::get();
    Vx::sPrint* print = Vx::sPrint::get();
    Vx::sPrim* prim = Vx::sPrim::get();
    // Leaves before the first pushLocate, so pushes and pops stay balanced. Graphics, timer and
    // cameras may be null and have fallbacks.
    if (!engine || !print || !prim) return;
    const Vx::sGraphics* graphics = Vx::sGraphics::get();
    const float reference = graphics ? static_cast<float>(graphics->getVirtualHeight()) : 720.0f;
    // The 16:9 width for the virtual height: 720 gives 1280, so two columns of 160 start at 960.
    const auto width = static_cast<int32_t>(reference * 1.7777778f);
    const float firstX = static_cast<float>(width - 320);
    float x0 = firstX;
    const std::vector<cAudioChannel*>& channels = engine->getChannels();
    const auto n = static_cast<int32_t>(channels.size());
    const int32_t m = std::max(n, 32);

    // Sized for at least 32 channels: two columns, 280 high, ending at 308 where the stream panel
    // begins. A 33rd channel adds a third column.
    prim->addPrim2Rect(x0 - 4.0f, 28.0f, static_cast<float>((m - 1) / 16 + 1) * kColumn,
                       static_cast<float>(std::min(m, 16) * 16 + 24), kBackground, 4);
    print->pushLocate(x0, 32.0f);
    print->printColor(kHeading, "[AUDIO CHANNEL]  %2dch\n", n);

    const Vx::sTimer* timer = Vx::sTimer::get();
    const uint64_t frame = timer ? timer->mFrameCount : 0;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    // The remainder keeps the shift below the 32 bits of the mask.
    const uint32_t currentBit = 1u << ((cameras ? cameras->getCurrent() : 0u) % 32u);
    float e = 56.0f;
    uint32_t streams = 0;
    for (int32_t i = 0; i < n; ++i) {
        const cAudioChannel& channel = *channels[static_cast<size_t>(i)];
        // Popping before pushing keeps exactly one location pushed. The new column starts at 48,
        // level with the first row under the heading.
        if (i != 0 && i % 16 == 0) {
            print->popLocate();
            print->pushLocate(x0 + kColumn, 48.0f);
            x0 += kColumn;
            e = 56.0f;
        }
        // Loaded once, so the mark, colours and bars of a row agree even if the state changes
        // meanwhile.
        const uint8_t state = channel.mChannelState.load();
        const bool playing = state == cAudioChannel::CH_PLAYING;
        const bool stream = channel.isStream();
        if (stream) ++streams;
        const uint32_t textColor =
            playing ? (stream ? 0xFFFFFF00u : 0xFFFFFFFFu) : dimmed(stream ? 0xFFFFFF00u : 0xFFFFFFFFu);
        print->printColor(textColor, "%s%02d %d\n", stateMark(state), i, channel.getSoundId());

        const Vx::nAudio::EMITTER_T* emitter = channel.getEmitter();
        const bool live = channel.isLiveChannel();
        const float v = volumeOf(channel);
        const bool loop = (channel.mFlags.load() & cAudioChannel::FLAG_LOOP) != 0;
        prim->addPrim2Rect(x0 + 64.0f, e - 4.0f, 88.0f * v, 3.0f,
                           playing ? (loop ? 0xC000FFFFu : 0xC000FF00u) : kGrey, 1);
        const float p = live && emitter ? emitter->mLeftRight : channel.mPan.mCurrent;
        // The volume bar runs from 64 to 152 at full gain, with its middle at 108; pan -1, 0 and 1
        // put this mark at 63, 107 and 151.
        prim->addPrim2Rect(x0 + 107.0f + 44.0f * p, e - 7.0f, 2.0f, 10.0f, playing ? 0xC0FFFF00u : kGrey, 0);
        float f = channel.mBalance.mCurrent;
        if (state < cAudioChannel::CH_ENDED && emitter) f = emitter->mFrontRear;
        // Rides on the pan mark and moves up to 6 units for a balance of 1, down for -1.
        prim->addPrim2Rect(x0 + 107.0f + 44.0f * p - 12.0f, e - 3.0f - 6.0f * f, 24.0f, 2.0f,
                           playing ? 0xC0FF00FFu : kGrey, 0);
        // Deviation from normal speed: a combined factor of 1.5 draws 22 units right of the
        // middle, 0.5 draws 22 units left.
        const float k = (emitter ? emitter->mDopplerFactor : 1.0f) * channel.mPitch.mCurrent - 1.0f;
        if (std::fabs(k) >= 0.00001f) {
            const float left = k > 0.0f ? x0 + 108.0f : x0 + 108.0f + 44.0f * k;
            prim->addPrim2Rect(left, e - 7.0f, 44.0f * std::fabs(k), 10.0f, playing ? 0xC0FF0000u : kGrey, 2);
        }
        if (mDebugSerial != 0 && channel.getSerial() == mDebugSerial) {
            // Six degrees per frame make a full turn in 60 frames, so the highlight peaks twice,
            // at alpha 128.
            const float pulse =
                std::fabs(std::sin(static_cast<float>((frame + 1) % 60) * 6.0f * 0.017453292f)) * 128.0f;
            const auto alpha = static_cast<uint32_t>(std::clamp(pulse, 0.0f, 255.0f));
            prim->addPrim2Rect(x0 - 4.0f, e - 8.0f, 160.0f, 16.0f, (alpha << 24) | 0x0000FF00u, 3);
        }
        e += 16.0f;
        if (emitter) {
            prim->addPrimCross(Vx::cPrimCross(channel.getLastPosition(), 50.0f, Vx::Color(0xFFFFFF00u)), 0,
                               emitter->mListener == 0 ? currentBit : 1u);
        }
    }

    if (streams != 0) {
        print->popLocate();
        // Uses firstX because x0 has moved on if there was more than one column.
        print->pushLocate(firstX, 312.0f);
        prim->addPrim2Rect(firstX - 4.0f, 308.0f, 320.0f, static_cast<float>(streams * 16 + 24), kBackground,
                           3);
        print->printColor(kHeading, "[STREAM]\n");
        for (int32_t i = 0; i < n; ++i) {
            const cAudioChannel& channel = *channels[static_cast<size_t>(i)];
            if (!channel.isStream()) continue;
            const auto* stream = dynamic_cast<const Vx::cAudioChannelStream*>(&channel);
            const int32_t loops = stream ? stream->mLoopCount.load() : 0;
            const uint8_t state = channel.mChannelState.load();
            const float playTime = channel.mPlayTime.load();
            // From CH_ENDED on, the row shows placeholders and leaves voice and decoder unread.
            if (state >= cAudioChannel::CH_ENDED) {
                print->printColor(0xFF808080u, "%s%02d %-5.0f -:--/-:-- [-:--~-:--] L%d\n", stateMark(state),
                                  i, static_cast<double>(playTime), loops);
                print->print("\n");
                continue;
            }
            float lineX = 0.0f;
            float lineY = 0.0f;
            // Taken before the row is printed, since printing moves the cursor and the volume bar
            // below needs this row's position.
            print->getLocate(lineX, lineY);
            std::string line =
                Vx::formatString("%s%02d %-5.0f ", stateMark(state), i, static_cast<double>(playTime));
            const Vx::iAudioVoice* voice = channel.getVoice();
            const float position = voice ? voice->getStreamPosition() : 0.0f;
            line += position >= 1.0f ? minutes(position, "%d:%02d/") : std::string("0:00/");
            const Vx::iAudioDecoder* decoder = channel.getDecoder();
            line += decoder && decoder->mDuration >= 1.0f ? minutes(decoder->mDuration, "%d:%02d ")
                                                          : std::string("-:-- ");
            const float rate = decoder && decoder->getSampleRate() != 0
                                   ? static_cast<float>(decoder->getSampleRate())
                                   : 0.0f;
            // An unset point, 0xFFFFFFFF, becomes -1 and shows as dashes. Otherwise samples over
            // rate give seconds: 96000 at 48000 is 0:02.
            const auto begin = static_cast<int32_t>(stream ? stream->mLoopBegin : 0xFFFFFFFFu);
            const auto end = static_cast<int32_t>(stream ? stream->mLoopEnd : 0xFFFFFFFFu);
            line += begin >= 0 && rate > 0.0f ? minutes(static_cast<float>(begin) / rate, "[%d:%02d~")
                                              : std::string("[-:--~");
            line += end >= 0 && rate > 0.0f ? minutes(static_cast<float>(end) / rate, "%d:%02d] ")
                                            : std::string("-:--] ");
            const uint8_t ring = voice ? voice->getRingIndex() : 0;
            line += Vx::formatString("CB%d L%d\n", ring == 255 ? 0 : ring, loops);
            print->print("%s", line.c_str());
            const float v = volumeOf(channel);
            // The bar appears only for a stream below full volume.
            if (v < 0.99999f) {
                prim->addPrim2Rect(lineX - 72.0f, lineY + 6.0f, 64.0f, 2.0f, 0xFF404040u, 1);
                prim->addPrim2Rect(lineX - 72.0f, lineY + 6.0f, 64.0f * v, 2.0f, 0xFF00FF00u, 0);
            }
        }
    }
    print->popLocate();
}
