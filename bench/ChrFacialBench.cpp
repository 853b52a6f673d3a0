/*
 * Times one frame of facial animation and speech for 200 characters, once through the character
 * classes and once over plain arrays. TalkerWorld prepares the data files, the systems and the
 * characters, and gives each character a phase that decides when it begins a line. In a frame a
 * character may receive a new line, then its speech queue steps, then its face updates, so the
 * face works from the speech state of that same frame. The plain version keeps this order as well
 * as the blink range, line length and phases.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchDataFolder.h"
#include "character/CharacterFileWriter.h"
#include "character/cChrFacial.h"
#include "character/cChrSpeak.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "file/sFile.h"
#include "graphics/sRenderer.h"
#include "model/CharacterPreset.h"
#include "model/cModel.h"
#include "platform/RecursiveMutex.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

constexpr int kCharacters = 200;
constexpr const char* kFolder = "Model/Character/NPC/Talker/";
// Lines last this long, then the next waits as long again: the mouths blend in and out.
constexpr int kLineFrames = 90;

// A line that speaks for a fixed number of queue steps, without a sound.
class TimedLine : public cChrSpeak::cData {
public:
    TimedLine() : cData(4, -1) {}
    // Counts its own calls and returns true on the 90th. The length in frames therefore depends on
    // being asked once per queue step, and a finished line cannot be used again because mSteps is
    // not reset.
    bool isFinished(cChrSpeak&) override { return ++mSteps >= kLineFrames; }
    int mSteps = 0;
};

// 200 characters with the preset model, an expression with its face and mouth animation, a UV
// wink on the eye material and blinks every 10 to 30 frames.
struct TalkerWorld {
    TalkerWorld() {
        yoha::tools::CharacterFileDesc desc;
        // The resource lists the sitting and the facial animation, the two whose name hashes the
        // expression record below refers to.
        desc.mResources.push_back({{{"ArchivePath", "Character/Talker/Common.arc"}},
                                   {std::string(kFolder) + yoha::tools::kPresetSit + ".zkanm",
                                    std::string(kFolder) + yoha::tools::kPresetFacial + ".zkanm"}});
        data.write("Character/NPC/Talker.json", yoha::tools::writeCharacterFile(desc));
        data.write(cChrDatabase::kListPath, yoha::tools::writeCharacterList({"Character/NPC/Talker.json"}));
        tasks = std::make_unique<Vx::sTask>(1);
        timer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        timer->mFixedDelta = 1.0f;
        file = std::make_unique<Vx::sFile>(1);
        renderer = std::make_unique<Vx::sRenderer>();
        data.writeAndRead(yoha::tools::characterPresetFiles(kFolder), *file);
        characters = std::make_unique<sCharacter>();
        characters->setupDatabase();
        // Pairs the body animation's hash with that of the facial animation. One record is enough,
        // since the characters share the same preset.
        const cChrFacial::RECORD_T record{static_cast<int32_t>(Vx::hashString(yoha::tools::kPresetSit)),
                                          static_cast<int32_t>(Vx::hashString(yoha::tools::kPresetFacial))};
        for (int i = 0; i < kCharacters; ++i) {
            cChrCreateParamPlayer param("Talker");
            param.mCtrl = iChrCreateParam::CTRL_PLAIN;
            tCharacter* made = characters->createCharacterInstance(param);
            if (!made || !made->loadModel(std::string(kFolder) + "Model.zkmdl"))
                throw std::runtime_error("no talker");
            made->registAnimationDataFromDatabase();
            made->setFrameDelta(1.0f);
            cChrFacial& facial = *made->getFacial();
            facial.mExpressions[0] = record;
            // The same 10 to 30 frames that the plain version draws from its uniform distribution.
            facial.mBlinkInterval = Vx::cRangeValue<uint16_t>(10, 30);
            // The scroll moves along u only, from 0 to 0.5, as mScroll does in the plain version.
            facial.setupUvWink(*made, "Mat_Eye",
                               Vx::cRangeValue<Vx::Vec2>(Vx::Vec2(0.0f, 0.0f), Vx::Vec2(0.5f, 0.0f)));
            // Staggered, so some mouths open while others close.
            facial.mFace.mBlinkTimer = static_cast<float>(i % 30);
            // Phases run from 0 to 179; characters 180 to 199 repeat 0 to 19. This spreads the
            // starts of lines over the cycle instead of putting 200 of them in one frame.
            phases.push_back(i % (2 * kLineFrames));
            all.push_back(made);
        }
    }
    // The characters are released before the tasks, renderer, files and timer they were created
    // on, so keep them first when adding a system.
    ~TalkerWorld() {
        characters.reset();
        tasks.reset();
        renderer.reset();
        file.reset();
        timer.reset();
    }

    BenchDataFolder data;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<Vx::sRenderer> renderer;
    std::unique_ptr<sCharacter> characters;
    std::vector<tCharacter*> all;
    std::vector<int> phases;
};

// One frame of 200 faces and speech queues: blinks, winks, the face and mouth layers and the
// queue's step.
void BM_ChrFacialUpdate(benchmark::State& state) {
    TalkerWorld world;
    int frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < world.all.size(); ++i) {
            tCharacter& character = *world.all[i];
            cChrSpeak& speak = *character.getSpeak();
            // True once in 180 frames for a given character: character 0 starts a line at frame 0,
            // character 100 at frame 80. A line lasts 90 steps, so the queue is empty again before
            // the next one arrives.
            if ((frame + world.phases[i]) % (2 * kLineFrames) == 0)
                speak.addData(std::make_unique<TimedLine>());
            speak.update();
            character.getFacial()->update(character);
        }
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_ChrFacialUpdate)->Unit(benchmark::kMicrosecond);

// The same timers, wink and mouth weights over plain arrays. Each speech queue has its own lock,
// taken for its step every frame and for a new line, as the character's queue is.
void BM_ChrFacialUpdate_Baseline(benchmark::State& state) {
    struct FACE_T {
        float mBlinkTimer = 0.0f;
        // Progress of a blink: 0 when it has just begun, 1 when it is over. Starting at 1 means
        // the eyes begin at rest.
        float mWink = 1.0f;
        float mScroll[2] = {0.0f, 0.0f};
        float mTalkTime = 0.0f;
        float mWeight = 0.0f;
        int mLine = 0;
        int mPhase = 0;
    };
    std::vector<FACE_T> faces(kCharacters);
    // Sized once and left alone: growing the vector later would need locks that can be moved.
    std::vector<platform::RecursiveMutex> queueLocks(kCharacters);
    for (int i = 0; i < kCharacters; ++i) {
        faces[static_cast<size_t>(i)].mBlinkTimer = static_cast<float>(i % 30);
        faces[static_cast<size_t>(i)].mPhase = i % (2 * kLineFrames);
    }
    // A fixed seed gives the same blink intervals on each call of the benchmark.
    std::minstd_rand random(7);
    std::uniform_int_distribution<int> interval(10, 30);
    int frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < faces.size(); ++i) {
            FACE_T& face = faces[i];
            platform::RecursiveMutex& queueLock = queueLocks[i];
            if ((frame + face.mPhase) % (2 * kLineFrames) == 0) {
                platform::ScopedLock lock(queueLock);
                face.mLine = kLineFrames;
            }
            bool talking;
            {
                platform::ScopedLock lock(queueLock);
                // Read before the count goes down, so a line set to 90 gives exactly 90 talking
                // frames. The lock covers just this step and is released before the face is worked
                // out.
                talking = face.mLine > 0;
                if (talking) --face.mLine;
            }
            face.mBlinkTimer -= 1.0f;
            // A new interval and a new blink start together. The blink then needs 8 frames at 1/8
            // each, less than the shortest interval of 10, so it finishes before the next begins.
            // Faces whose timer starts at 0 blink in the first frame.
            if (face.mBlinkTimer <= 0.0f) {
                face.mBlinkTimer = static_cast<float>(interval(random));
                face.mWink = 0.0f;
            } else {
                face.mWink = std::min(1.0f, face.mWink + 1.0f / 8.0f);
            }
            // A triangle over the blink: progress 0, 0.25, 0.5, 0.75 and 1 gives 0, 0.5, 1, 0.5
            // and 0. The scroll thus goes out to 0.5 and comes back.
            const float t = face.mWink < 0.5f ? 2.0f * face.mWink : 1.0f - 2.0f * (face.mWink - 0.5f);
            face.mScroll[0] = 0.5f * t;
            face.mScroll[1] = 0.0f;
            if (talking) {
                // Uses the talk time from before this frame's increment: the first talking frame
                // has weight 0, the fourth 0.5 and the seventh 1, after which the clamp holds it.
                face.mWeight = std::clamp(face.mTalkTime / 6.0f, 0.0f, 1.0f);
                face.mTalkTime += 1.0f;
            } else {
                // Silence clears the time as well as the weight, so the next line blends in from
                // zero.
                face.mTalkTime = 0.0f;
                face.mWeight = 0.0f;
            }
        }
        // Passing out the array's pointer keeps the compiler from treating the stored results as
        // unused.
        benchmark::DoNotOptimize(faces.data());
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_ChrFacialUpdate_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
