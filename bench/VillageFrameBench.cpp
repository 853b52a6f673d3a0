// One frame (the first and second updates) of the village outdoor stage with a full paddy: ten
// drying racks in the drying step with their rice sets, both water gates, the turning water wheel
// with its splash and its two sounds, and the flat water following the paddy's volume. The
// heroine is away from the gates (no label), nothing is drawn. The baseline is a plain loop that
// computes the same water height and factors, the rack meshes' hidden bits and event switches
// and the wheel's rotation into plain structs and writes them where the stage does.
#include <benchmark/benchmark.h>

#include "SilentPcm.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "BenchDataFolder.h"
#include "audio/cAudioChannel.h"
#include "audio/cAudioXA2.h"
#include "audio/iAudioDecoder.h"
#include "audio/sAudio.h"
#include "device/Model.h"
#include "effect/EFT_PARAM_T.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "event/cEventObject.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/cSpecTanboWater.h"
#include "farming/iSpecTanboLive.h"
#include "graphics/sRenderer.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"
#include "particle/sEffect.h"
#include "platform/AudioOutput.h"
#include "sound/sAudio.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgModel.h"
#include "stage/cBgObjectModel.h"
#include "stage/tBgDungeon.h"
#include "stage/tBgHomeOut.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"

namespace {

constexpr int kRacks = 10;

// Builds a small model in memory. The first joint is the root and the others are its direct
// children; every mesh is the same flat square of two triangles with the one material.
std::vector<uint8_t> modelBytes(const std::vector<std::string>& joints,
                                const std::vector<std::string>& meshes) {
    yoha::tools::MDL_DESC_T d;
    for (size_t i = 0; i < joints.size(); ++i) {
        yoha::tools::MDL_JOINT_T joint;
        joint.name = joints[i];
        if (i > 0) joint.parent = 0;
        d.joints.push_back(joint);
    }
    yoha::tools::MDL_MATERIAL_T material;
    material.name = "Mat";
    d.materials.push_back(material);
    for (const std::string& name : meshes) {
        yoha::tools::MDL_MESH_T mesh;
        mesh.name = name;
        mesh.format = 4;
        std::vector<std::vector<float>> vertices;
        // Bit 0 of i picks the sign of x and bit 1 that of z, so i = 0 to 3 gives (-50,-50),
        // (50,-50), (-50,50), (50,50). The indices below rely on this order.
        for (int i = 0; i < 4; ++i)
            vertices.push_back(
                {(i & 1) ? 50.0f : -50.0f, 0.0f, (i & 2) ? 50.0f : -50.0f, 255, 255, 255, 255});
        mesh.vertices = yoha::tools::packVertices(4, vertices);
        mesh.vertexCount = 4;
        mesh.indices = {0, 2, 1, 1, 2, 3};
        d.meshes.push_back(mesh);
    }
    return yoha::tools::writeModel(d);
}

// Sets up the managers, sound and effects first, then the stage with its models and objects, then
// the paddy's state, and finally runs one frame. The raw pointers village, racks and wheel refer
// to things the stage owns and are valid only while it lives.
struct VillageWorld {
    BenchDataFolder folder;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<Vx::cRandomPool> random;
    std::unique_ptr<sSpec> spec;
    std::unique_ptr<Vx::sAudio> engine;
    std::unique_ptr<::sAudio> front;
    Vx::sRenderer renderer;
    Vx::sEffect effects;
    ::sEffect gameEffects;
    cBgDatabase database;
    // The village, or for the comparison a plain dungeon stage with the same objects.
    std::unique_ptr<tBg> stage;
    // Stays null when the world is built with plain set, so only village worlds may use it.
    tBgHomeOut* village = nullptr;
    std::vector<cBgObjectModel*> racks;
    cBgObjectModel* wheel = nullptr;

    explicit VillageWorld(bool plain = false) {
        makeFrameManagers(tasks, timer, file);
        random = std::make_unique<Vx::cRandomPool>(1, 12345);
        spec = std::make_unique<sSpec>();
        engine = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        front = std::make_unique<::sAudio>();
        // Fills the pool with entries 0 to 974 so that ids 973 and 974 exist when they receive
        // their silent decoders below.
        for (uint32_t id = 0; id <= 974; ++id)
            front->getPool(0).addEntry(std::make_unique<Vx::cAudioDatabase>());
        for (uint16_t id : {973, 974})
            front->getPool(0).setDecoder(id, std::make_unique<yoha::bench::SilentPcm>(480000));
        effects.setSettings(1035, 0x10400000);
        auto splash = std::make_unique<Vx::cEftResChain>();
        splash->setHeader();
        Vx::EftParamPtr ring = Vx::createEftParam(Vx::EFT_KIND_RING);
        ring->mLife = 30000;
        splash->addRecord(std::move(ring));
        // Registered under the stage's own constant, and before the first frame, which starts the
        // splash.
        gameEffects.addResource(Vx::hashString(tBgHomeOut::kWheelSplash), std::move(splash));

        database.mName = "Mura";
        database.mFolder = "Param/Bg/Mura";
        if (plain) {
            stage = std::make_unique<tBgDungeon>(database);
        } else {
            auto made = std::make_unique<tBgHomeOut>(database);
            // The pointer must be taken before the move empties made; the stage object itself
            // stays at the same address.
            village = made.get();
            stage = std::move(made);
        }
        // Returns the hash of the path, which objects store as mModelHash to name their model.
        // That is why the models are added before the objects.
        const auto addModel = [this](const std::string& path, const std::vector<uint8_t>& bytes) {
            auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
            stage->addModel(
                std::make_shared<cBgModel>(stage.get(), path, std::make_shared<Vx::cModel>(data, nullptr)));
            return Vx::hashPath(path);
        };
        // Besides the pole there are four meshes in an A and a B pair, matching the four indices
        // the baseline reads from getRackMeshes().
        const uint32_t rackModel =
            addModel("Model/Bg/Mura/Hasa.zkmdl",
                     modelBytes({"Root"}, {"Pole", "Ine_Set_A", "Himo_A", "Ine_Set_B", "Himo_B"}));
        const uint32_t wheelModel =
            addModel("Model/Bg/Mura/Suisha.zkmdl", modelBytes({"Root", "Suisya"}, {"Wheel"}));
        // Name, model hash and transform are set before the stage takes ownership, and options are
        // bound once the object is registered. The returned pointer does not own the object.
        const auto addObject = [this](const std::string& name, uint32_t model) {
            auto object = std::make_unique<cBgObjectModel>();
            object->setName(name);
            object->mModelHash = model;
            object->updateTransform();
            cBgObjectModel* added = object.get();
            stage->addObject(std::move(object));
            stage->registerObject(tBg::kRegistrationNamed, added);
            added->bindOptions();
            return added;
        };
        for (int i = 0; i < kRacks; ++i) {
            cBgObjectModel* rack = addObject("Hasa" + std::to_string(i), rackModel);
            rack->mpEventObject = std::make_unique<cEventObject>(rack, cEventObject::OWNER_BG);
            racks.push_back(rack);
        }
        // Two gates of two objects each, the gate and its _Event partner. BM_VillageFrame refuses
        // to run unless the stage finds exactly two gates.
        for (const char* name : {"ToiIn", "ToiIn_Event", "ToiOut", "ToiOut_Event"})
            addObject(name, rackModel);
        wheel = addObject("Suisha", wheelModel);
        wheel->setState(iBgObject::STATE_ACTIVE);
        stage->initialize();

        cSpecTanbo& paddy = *spec->getTanbo();
        paddy.mCurrentSoilwork = tBgHomeOut::kStepDrying;
        // Cycles through 0, 1 and 2 filled sets, so four racks are empty, three half full and
        // three full, and both outcomes of the hidden bit occur.
        for (int i = 0; i < kRacks; ++i) paddy.getSoil()->HasaInataba[i] = static_cast<uint8_t>(i % 3);
        paddy.getWater()->mVolume = 0.37f;
        paddy.getSoil()->getLive(iSpecTanboLive::KIND_AOMIDORO)->mPopulation = 0.2;
        spec->getDate()->mTimeRange = Vx::cRangeValue<unsigned char>(2, 3);
        // The first frame looks the rack meshes up and starts the wheel's splash and sounds.
        frame();
    }
    // The stage is killed and freed while the sound objects still exist; then the front goes
    // before the engine it was created after.
    ~VillageWorld() {
        stage->kill();
        stage.reset();
        front.reset();
        engine.reset();
    }
    void frame() {
        stage->updateA();
        stage->updateB();
    }
};

// Receives the baseline's water results, so that they are written to memory as the stage would
// write its own.
struct WATER_T {
    float mHeight, mShallow, mAlgae;
    bool mbVisible;
    uint32_t mReflection[2];
    float mBlend;
};

void BM_VillageFrame(benchmark::State& state) {
    VillageWorld world;
    // Checks what the constructor's first frame should have set up: the fourth rack mesh, the
    // wheel's second sound and both gates. Without them the benchmark would time a stage that does
    // less work, so it reports an error instead.
    if (tBgHomeOut::getRackMeshes()[3] < 0 || world.village->getWaterWheel().mChannels[1] == 0 ||
        world.village->getGates().size() != 2) {
        state.SkipWithError("the village is not set up");
        return;
    }
    yoha::bench::runFramesCountingAllocs(state, [&] { world.frame(); });
}
BENCHMARK(BM_VillageFrame);

// The same frame of a plain dungeon stage holding the same objects: the part of the village's
// frame that every stage pays (stage sounds, scene, models, the objects' update jobs).
void BM_VillageFrame_PlainStage(benchmark::State& state) {
    VillageWorld world(true);
    for (auto _ : state) world.frame();
}
BENCHMARK(BM_VillageFrame_PlainStage);

void BM_VillageFrame_Baseline(benchmark::State& state) {
    // Uses the full village so that the writes below land in the same racks and joint, but never
    // calls frame() inside the loop.
    VillageWorld world;
    cSpecTanbo& paddy = *world.spec->getTanbo();
    const cSpecDate& date = *world.spec->getDate();
    // Has to be read after the world is built, because its first frame looks these indices up.
    const std::array<int32_t, 4> meshes = tBgHomeOut::getRackMeshes();
    // Joint 1 is Suisya, the child of the root in the wheel's model.
    float* joint = world.wheel->findModel()->getModel()->getJoint(1).local;
    const auto& spheres = tBgHomeOut::getEnvSpheres();
    WATER_T water{};
    float elapsed = 0.0f;
    for (auto _ : state) {
        const float volume = paddy.getWater()->mVolume;
        const float v = std::clamp(volume, 0.0f, 1.0f);
        // Spans 2019 when empty to 2069 when full; the volume of 0.37 set above gives 2037.5.
        water.mHeight = v * 50.0f + 2019.0f;
        const float s = std::clamp(volume / 0.05f, 0.0f, 1.0f);
        // A smooth step that saturates at a volume of 0.05: 0.025 gives s = 0.5 and a result of
        // 0.5, while 0.37 is clamped to 1.
        water.mShallow = s * s * (3.0f - 2.0f * s);
        water.mbVisible = volume >= 1e-5f;
        const auto a = static_cast<float>(paddy.getSoil()->getPopulation(iSpecTanboLive::KIND_AOMIDORO));
        // Rises steeply at first: a population of 0 gives -1, the 0.2 set above about -0.19, and 1
        // gives 0.5.
        water.mAlgae = (1.0f - std::pow(1.0f - a, 3.5f)) * 1.5f - 1.0f;
        water.mReflection[0] = spheres[date.mTimeRange.mMin][0];
        water.mReflection[1] = spheres[date.mTimeRange.mMax][0];
        water.mBlend = date.mTimeRangeBlend;
        const uint8_t step = paddy.getCurrentSoilwork();
        for (int i = 0; i < kRacks; ++i) {
            cBgObjectModel& rack = *world.racks[static_cast<size_t>(i)];
            const bool shown = step == 7 || step == 8;
            rack.putState(iBgObject::STATE_FORCED_OFF, !shown);
            const uint8_t filled = paddy.getSoil()->HasaInataba[i];
            for (int m = 0; m < 4; ++m) {
                uint32_t& flags =
                    rack.mMeshStates[static_cast<size_t>(meshes[static_cast<size_t>(m)])].mFlags;
                // Bit 0 hides a mesh, and m / 2 is the set it belongs to. With one set filled,
                // meshes 0 and 1 are shown and 2 and 3 hidden.
                flags = m / 2 < filled ? (flags & ~1u) : (flags | 1u);
            }
            rack.mpEventObject->mSettingsFlags = step == 8 ? 0 : 1;
        }
        elapsed += 1.0f;
        // About -0.00628 radians per frame, one full turn in 1,000 frames. It is computed from the
        // frame count rather than added up, so rounding in the angle does not accumulate.
        const float angle = elapsed * (-6.2831855f / 60.0f * 0.06f);
        // A quaternion about the x axis: the sine of the half angle in x, the cosine in w. The y
        // and z entries between them are left alone.
        joint[4] = std::sin(angle * 0.5f);
        joint[7] = std::cos(angle * 0.5f);
        benchmark::DoNotOptimize(water);
        // Makes the compiler treat the writes to the racks and the joint as observed, since
        // nothing in the loop reads them all back.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VillageFrame_Baseline);

}  // namespace
