/*
 * Places a looping sound in 3D through a running engine and checks the numbers that reach the
 * emitter and the mixer voice. A typical test attaches the channel to a point or a matrix, lets
 * the engine run a frame so that the field works out gain, doppler and panning, and then reads the
 * emitter, the output matrix or the source voice's frequency ratio. An attachment shows in the
 * matrix only after a frame, so the order attach, frame, check matters. Table-driven tests build a
 * new rig for each case, so no matrix or velocity carries over.
 */
#include "audio/cAudioFieldXA2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/cAudioVoiceXA2.h"

namespace {

using yoha::test::AudioRig;
using C = Vx::cAudioChannel;
using Vx::Vec3;

// As the full volume distance this turns attenuation off, so the panning tests below see pure
// speaker shares with a gain of 1.
constexpr float kMaxFloat = std::numeric_limits<float>::max();
// The smallest positive normal float: a limit this small must be kept as given, while zero or a
// negative value is replaced by the largest float.
constexpr float kMinNormal = std::numeric_limits<float>::min();

// The cast is unchecked, so the channel must be non-null and its voice must come from the XA2
// engine.
Vx::cAudioVoiceXA2* voiceOf(const C* channel) {
    return static_cast<Vx::cAudioVoiceXA2*>(channel->getVoice());
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A listener at the origin facing +z with +y up, the engine's field on the null output
// and one looping mono sound playing.
struct FieldRig : AudioRig {
    // The hook captures this and returns the member listener at each call, so the rig must stay at
    // its address while the engine can call it. The sound loops so that it cannot run out during a
    // test, and the closing frame gets it past its start before a test takes its first reading.
    explicit FieldRig(int bus = 2, uint16_t channels = 1) : AudioRig(bus) {
        audio->setListenerTransformCb([this](uint8_t, const Vec3&) { return listener; });
        const uint16_t id = addSound(C::CATEGORY_SE, 48000, true, 0, channels);
        Vx::cAudioPlayParam param;
        param.mFlags = Vx::cAudioPlayParam::FLAG_NO_HISTORY;
        channel = audio->play(&pool, id, param);
        frame();
    }
    // Returns a reference to the voice's own array, which later frames overwrite. A test that
    // compares before and after has to copy it first.
    const std::array<float, 16>& matrix() const { return voiceOf(channel)->getMatrix(); }
    float ratio() const { return voiceOf(channel)->getSourceVoice()->frequencyRatio(); }

    Vx::nAudio::LISTENER_TRANSFORM_T listener{{}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {}};
    C* channel = nullptr;
};

TEST(AudioField, EngineMakesTheMixerFieldWithOneListener) {
    AudioRig rig;
    // getField returns a base pointer, so the dynamic_cast is what proves which class the engine
    // made.
    auto* field = dynamic_cast<Vx::cAudioFieldXA2*>(rig.audio->getField());
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->getListenerCount(), 1u);
    auto* listener = dynamic_cast<Vx::cAudioListenerXA2*>(field->getListener(0));
    ASSERT_NE(listener, nullptr);
    // Read before the test runs a frame: the listener starts out with -z and -y, not with the +z
    // and +y that FieldRig's hook supplies.
    EXPECT_FLOAT_EQ(listener->mListener.front.z, -1.0f);
    EXPECT_FLOAT_EQ(listener->mListener.top.y, -1.0f);
}

TEST(AudioField, SetAttachmentCreatesTheEmitterOnceAndTakesItsLimits) {
    FieldRig rig;
    ASSERT_NE(rig.channel, nullptr);
    EXPECT_EQ(rig.channel->getEmitter(), nullptr);
    rig.channel->setAttachment(Vx::cAttachment(Vec3(0, 0, 10)), 0.0f, -1.0f, 0);
    const Vx::nAudio::EMITTER_T* emitter = rig.channel->getEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->mFullVolumeDistance, kMaxFloat) << "distance 0: never attenuated";
    EXPECT_EQ(emitter->mDopplerScaler, kMaxFloat);
    EXPECT_EQ(emitter->mCurve, 0);
    EXPECT_FLOAT_EQ(emitter->mGain, 1.0f);

    // The second call overwrites the limits in place. That is why the pointer taken after the
    // first call can still be read here.
    rig.channel->setAttachment(Vx::cAttachment(Vec3(0, 0, 10)), 500.0f, kMinNormal, 2);
    EXPECT_EQ(rig.channel->getEmitter(), emitter) << "the same emitter";
    EXPECT_EQ(emitter->mListener, 2);
    EXPECT_FLOAT_EQ(emitter->mFullVolumeDistance, 500.0f);
    EXPECT_EQ(emitter->mDopplerScaler, kMinNormal);

    // An ended channel takes no attachment; the emitter goes with the kill.
    rig.channel->kill();
    EXPECT_EQ(rig.channel->getEmitter(), nullptr);
}

TEST(AudioField, DistanceGainByCurve) {
    struct Case {
        const char* name;
        float fullVolume;
        uint8_t curve;
        float distance;
        float gain;
    };
    // The curves build on the plain gain, 0.692 at twice the full volume distance. Curve 2 squares
    // it: 0.692 * 0.692 = 0.479. Curve 3 squares the loss instead: 1 - (1 - 0.692)^2 = 0.905. The
    // expected values are rounded to three decimals, hence the tolerance of 0.0005.
    const Case cases[] = {
        {"never attenuated", 0.0f, 0, 1.0e6f, 1.0f}, {"within the distance", 1000.0f, 0, 900.0f, 1.0f},
        {"plain", 1000.0f, 0, 2000.0f, 0.692f},      {"curve 1 is plain", 1000.0f, 1, 2000.0f, 0.692f},
        {"squared", 1000.0f, 2, 2000.0f, 0.479f},    {"inverse-squared", 1000.0f, 3, 2000.0f, 0.905f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldRig rig;
        rig.channel->setAttachment(Vx::cAttachment(Vec3(0, 0, c.distance)), c.fullVolume, 1.0f, 0);
        // The curve is stored in the emitter, which setAttachment creates with curve 0, so it is
        // set after attaching and before the frame that uses it.
        rig.channel->setEmitterCurve(c.curve);
        rig.frame();
        EXPECT_NEAR(rig.channel->getEmitter()->mGain, c.gain, 0.0005f);
        // Straight ahead: the two front speakers share the sound with equal power.
        EXPECT_NEAR(rig.matrix()[0], c.gain * std::sqrt(0.5f), 0.0005f);
        EXPECT_NEAR(rig.matrix()[1], c.gain * std::sqrt(0.5f), 0.0005f);
    }
}

TEST(AudioField, NothingIsPlacedWithoutListenerOrHook) {
    struct Case {
        const char* name;
        uint8_t listener;
        bool hook;
    };
    // The engine has one listener, so index 3 names none; the second case has a valid index but
    // nothing to supply the transform.
    for (const Case& c : {Case{"listener past the list", 3, true}, Case{"no listener hook", 0, false}}) {
        SCOPED_TRACE(c.name);
        FieldRig rig;
        rig.channel->setPitch(1.5f);
        // A copy, taken before attaching. The sound is then put at the far right, which would
        // change the matrix if it were placed, so equality afterwards means something.
        const auto before = rig.matrix();
        if (!c.hook) rig.audio->setListenerTransformCb({});
        rig.channel->setAttachment(Vx::cAttachment(Vec3(100, 0, 0)), kMaxFloat, 1.0f, c.listener);
        rig.frames(2);
        EXPECT_EQ(rig.matrix(), before);
        EXPECT_FLOAT_EQ(rig.ratio(), 1.5f);
        EXPECT_FLOAT_EQ(rig.channel->getEmitter()->mGain, 1.0f);
    }
}

TEST(AudioField, NanPositionWarnsEveryUpdateAndKeepsTheMatrix) {
    FieldRig rig;
    rig.channel->setAttachment(Vx::cAttachment(Vec3(100, 0, 0)), kMaxFloat, 1.0f, 0);
    rig.frame();
    // Kept as a copy of a good placement: the NaN updates must leave exactly these values, not
    // reset them.
    const auto placed = rig.matrix();
    EXPECT_FLOAT_EQ(placed[1], 1.0f) << "to the right";
    rig.channel->setAttachment(Vx::cAttachment(Vec3(std::nanf(""), 0, 0)), kMaxFloat, 1.0f, 0);
    // Two updates must give two log lines, so the frame count here and the expected count below
    // belong together.
    rig.frames(2);
    EXPECT_EQ(rig.matrix(), placed);
    EXPECT_EQ(count(rig.logText(), "iAudioField::isValidCalcDsp: Position is NaN (sound0.wav)"), 2u);
}

TEST(AudioField, FollowsItsTargetAndDetachFixesThePosition) {
    FieldRig rig;
    rig.channel->detach();
    EXPECT_EQ(rig.channel->getEmitter(), nullptr) << "nothing to detach";

    Vx::Matrix target;
    target.r3 = Vx::Vec4(0, 0, 100, 1);
    // The attachment follows the matrix through its address, so target has to outlive it or be
    // detached first. Moving r3 is enough to move the sound at the next frame.
    rig.channel->setAttachment(Vx::cAttachment(&target, Vec3()), kMaxFloat, 1.0f, 0);
    rig.frame();
    target.r3.x = 10.0f;
    rig.frame();
    EXPECT_FLOAT_EQ(rig.channel->getLastPosition().x, 10.0f);
    // Velocity is the change of position between two updates: x went from 0 to 10.
    EXPECT_FLOAT_EQ(rig.channel->getEmitter()->mVelocity.x, 10.0f) << "units per update";

    // Detaching keeps the emitter and its last position but drops the pointer. The later move to
    // 50 is therefore not seen, and the velocity falls to 10 - 10 = 0.
    rig.channel->detach();
    target.r3.x = 50.0f;
    rig.frames(2);
    EXPECT_FLOAT_EQ(rig.channel->getLastPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(rig.channel->getEmitter()->mVelocity.x, 0.0f);
    EXPECT_FALSE(rig.channel->getEmitter()->mAttachment.hasTarget());
}

TEST(AudioField, FrequencyRatioIsDopplerTimesPitch) {
    FieldRig rig;
    Vx::Matrix target;
    target.r3 = Vx::Vec4(0, 0, 1000, 1);
    rig.channel->setAttachment(Vx::cAttachment(&target, Vec3()), kMaxFloat, 1.0f, 0);
    rig.channel->setPitch(1.2f);
    rig.frames(2);  // the first update moves the sound from the origin to the target
    EXPECT_FLOAT_EQ(rig.channel->getEmitter()->mDopplerFactor, 1.0f) << "still";
    EXPECT_NEAR(rig.ratio(), 1.2f, 1e-6f);
    // Coming closer at 20 units per update.
    target.r3.z = 980.0f;
    rig.frame();
    const float doppler = rig.channel->getEmitter()->mDopplerFactor;
    // With the listener at rest, an approach of 1000 - 980 = 20 units gives 343.5 / 323.5, about
    // 1.062. Times the pitch of 1.2, the voice runs at about 1.274.
    EXPECT_NEAR(doppler, 343.5f / (343.5f - 20.0f), 1e-4f);
    EXPECT_NEAR(rig.ratio(), doppler * 1.2f, 1e-5f);
    EXPECT_FLOAT_EQ(rig.channel->mPitch.mCurrent, 1.2f) << "the pitch itself stays";
}

TEST(AudioField, OverlayBalancesForTwoAndSixOutputs) {
    struct Case {
        const char* name;
        int bus;
        Vec3 position;
        float leftRight;
        float frontRear;
    };
    // With two outputs the front-rear balance stays 0. With six, a sound straight to the side
    // counts as fully rear (-1) and one straight ahead as fully front (1).
    const Case cases[] = {
        {"stereo, right", 2, {100, 0, 0}, 1.0f, 0.0f}, {"stereo, left", 2, {-100, 0, 0}, -1.0f, 0.0f},
        {"5.1, right", 6, {100, 0, 0}, 1.0f, -1.0f},   {"5.1, ahead", 6, {0, 0, 100}, 0.0f, 1.0f},
        {"5.1, left", 6, {-100, 0, 0}, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldRig rig(c.bus);
        rig.channel->setAttachment(Vx::cAttachment(c.position), kMaxFloat, 1.0f, 0);
        rig.frame();
        const Vx::nAudio::EMITTER_T* emitter = rig.channel->getEmitter();
        EXPECT_NEAR(emitter->mLeftRight, c.leftRight, 1e-5f);
        EXPECT_NEAR(emitter->mFrontRear, c.frontRear, 1e-5f);
    }

    // Other outputs keep the last values.
    FieldRig quad(4);
    // The sound is far to the right, yet with four outputs the balance keeps its initial 0.
    quad.channel->setAttachment(Vx::cAttachment(Vec3(100, 0, 0)), kMaxFloat, 1.0f, 0);
    quad.frame();
    EXPECT_FLOAT_EQ(quad.channel->getEmitter()->mLeftRight, 0.0f);
}

TEST(AudioField, PlacedStereoSoundOnAWideBusAndTooManyChannels) {
    // Stereo only on a 5.1 bus: the field places for two speakers, the other rows stay silent.
    AudioRig rig(6, {100, 1, 1, 8});
    // FieldRig takes only a bus width and a channel count, so this rig with its own settings needs
    // the hook set by hand.
    rig.audio->setListenerTransformCb([](uint8_t, const Vec3&) {
        return Vx::nAudio::LISTENER_TRANSFORM_T{{}, {0, 0, 1}, {0, 1, 0}, {}};
    });
    Vx::cAudioPlayParam param;
    param.mFlags = Vx::cAudioPlayParam::FLAG_NO_HISTORY;
    C* channel = rig.audio->play(&rig.pool, rig.addSound(C::CATEGORY_SE, 48000, true), param);
    ASSERT_NE(channel, nullptr);
    channel->setAttachment(Vx::cAttachment(Vec3(-100, 0, 0)), kMaxFloat, 1.0f, 0);
    rig.frame();
    // One source channel times six outputs. getOutputMatrix gets only a pointer, so the vector
    // must have its full size before the call.
    std::vector<float> pushed(6);
    voiceOf(channel)->getSourceVoice()->getOutputMatrix(pushed.data());
    EXPECT_EQ(pushed, (std::vector<float>{1, 0, 0, 0, 0, 0}));

    // Three channels on six speakers pass the voice's 16 entries: left as it was.
    FieldRig wide(6, 3);
    // 3 * 6 = 18 coefficients do not fit into 16, so the whole update of the matrix is skipped
    // rather than cut short.
    const auto before = wide.matrix();
    wide.channel->setAttachment(Vx::cAttachment(Vec3(100, 0, 0)), kMaxFloat, 1.0f, 0);
    wide.frame();
    EXPECT_EQ(wide.matrix(), before);
}

}  // namespace
