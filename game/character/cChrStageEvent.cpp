// The stage event of a character: its talk volume, checker script and talk marker.
#include <cmath>
#include <cstring>
#include <vector>

#include "character/cChrDatabase.h"
#include "character/cChrTarget.h"
#include "character/tCharacter.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "event/cEvComInRangeAction.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "graphics/cTexture.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "script/tScriptCmd.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace {

constexpr const char* kStagePrefix = "Param/Bg/";
constexpr const char* kPromptTable = "Text/Event/Common.csvtxt";
constexpr const char* kPromptName = "InRangeAction_Talk";
constexpr const char* kCheckerName = "EventChecker.vxs";
constexpr const char* kMarkerTexture = "Hud/Icon/Marker/General.zktex";

// The stage's parameter folder below "Param/Bg/".
std::string stageFolder(const tBg& stage) {
    // A folder "Param/Bg/Town" gives "Town"; one without the prefix, or shorter than it, comes
    // back whole.
    const std::string& folder = stage.getDatabase().mFolder;
    const size_t prefix = std::strlen(kStagePrefix);
    return folder.compare(0, prefix, kStagePrefix) == 0 ? folder.substr(prefix) : folder;
}

}  // namespace

cChrStageEvent::cChrStageEvent() = default;

// mpEventObject is a plain pointer into mSphere, so it is cleared before the sphere goes. A file
// handle of -1 marks an empty slot, and each slot is set back to -1 here.
cChrStageEvent::~cChrStageEvent() {
    mChecker.reset();
    mpEventObject = nullptr;
    mSphere.reset();
    if (Vx::sFile* files = Vx::sFile::get()) {
        for (int32_t& handle : mFiles) {
            if (handle != -1) files->release(handle);
            handle = -1;
        }
    }
}

// Expects a script path the caller has already found registered and does not check it again. An
// event comes back even when the checker script is absent or fails to set up, so the talk volume
// does not depend on it.
std::unique_ptr<cChrStageEvent> cChrStageEvent::initialize(tCharacter& owner, const std::string& folder,
                                                           const std::string& path, uint32_t hash) {
    auto event = std::make_unique<cChrStageEvent>();
    event->mOwner = &owner;
    event->mHash = hash;

    auto sphere = std::make_unique<cEventSphere>(&owner, cEventObject::OWNER_CHARACTER, 100.0f);
    const Vx::Vec3 offset = owner.mDatabase ? owner.mDatabase->mStageEventOffset : Vx::Vec3();
    // Takes the address of the owner's matrix instead of a fixed position, so the volume can
    // follow the character. The owner must outlive the event, which tCharacter keeps in its
    // mStageEvent.
    sphere->mAttachment = Vx::cAttachment(&owner.mMatrix, offset);
    sphere->setSize(Vx::Vec3(200.0f, 200.0f, 200.0f));
    auto script = std::make_unique<cEvComScript>(sphere.get());
    script->setPath(path);
    script->mSwitch = cEvComScript::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON;
    sphere->addComponent(std::move(script));
    sphere->addComponent(std::make_unique<cEvComInRangeAction>(
        sphere.get(), Vx::cResourceCsv::getResourceText(kPromptTable, kPromptName)));
    event->mSphere = std::move(sphere);
    event->mpEventObject = event->mSphere.get();

    const std::string checkerPath = folder + kCheckerName;
    const Vx::sFile* files = Vx::sFile::get();
    if (files && files->isRegistered(checkerPath)) {
        auto checker = std::make_unique<tScriptCmd>(checkerPath, nullptr);
        if (checker->isSetUp()) {
            // Owner and frame delta are set before the first updateA, which runs during creation;
            // updateChecker refreshes the delta before each later step.
            checker->setOwnerObject(&owner);
            checker->setFrameDelta(owner.getFrameDelta());
            checker->updateA();
            event->mChecker = std::move(checker);
        } else {
            VX_ERROR("cChrStageEvent::initialize: EventCheckerScript load failed. (%s)", checkerPath.c_str());
        }
    }
    return event;
}

void cChrStageEvent::updateChecker() {
    if (!mChecker || !mOwner) return;
    mChecker->setFrameDelta(mOwner->getFrameDelta());
    mChecker->updateA();
}

// The object must be a cChrStageEvent, since the cast is unchecked. The quad is spanned by the
// right and up axes of camera 0, which keeps it facing the view.
void cChrStageEvent::drawMarker(void* object) {
    const auto* event = static_cast<const cChrStageEvent*>(object);
    const tCharacter* owner = event ? event->mOwner : nullptr;
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    const Vx::sTexture* textures = Vx::sTexture::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    if (!owner || !graphics || !textures || !camera || !Zarnik::hasGpuContext()) return;
    const Vx::cTexture* texture = textures->findTexture(Vx::sTexture::nameToId(kMarkerTexture));
    if (!texture) return;

    const Vx::sTimer* timer = Vx::sTimer::get();
    const float t = timer ? timer->mTotalTime : 0.0f;
    // Half the quad's side: it swings between 13 and 17, so the marker is 26 to 34 wide, one full
    // swing taking about 63 units of mTotalTime (2 pi / 0.1). Without a timer it stays at 15.
    const float d = 15.0f + 2.0f * std::sin(0.1f * t);
    const cChrDatabase* database = owner->mDatabase;
    float height = owner->mHeight;
    if (database && (owner->getFlagWord(1) & tCharacter::ACT_FLAG_SIT)) height = database->mHeightSit;
    const Vx::Vec3 pos = owner->getPosition();
    const Vx::Vec3 b(pos.x, pos.y + height + 15.0f, pos.z);
    const Vx::Vec3 r = camera->getRight() * d;
    const Vx::Vec3 u = camera->getUp() * d;
    // Top left, top right, bottom right, bottom left: the same order as kUv, so the two must
    // change together.
    const Vx::Vec3 corners[4] = {b - r + u, b + r + u, b + r - u, b - r - u};
    static constexpr float kUv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    Vx::sGraphics::TEXTURED_VERTEX_T vertices[4]{};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = corners[i].x;
        vertices[i].y = corners[i].y;
        vertices[i].z = corners[i].z;
        std::memset(vertices[i].rgba, 0xFF, 4);
        vertices[i].u = kUv[i][0];
        vertices[i].v = kUv[i][1];
    }
    const Vx::sGraphics::PARAM_T param;
    const int32_t kind = graphics->setTextureShader(2, texture->getView().get(), param);
    graphics->setShaderParams(kind, false, param);
    void* room = Zarnik::allocVertices(Vx::sGraphics::kTexturedVertexFormat, 4);
    std::memcpy(room, vertices, sizeof(vertices));
    // The vertices have to be copied before the ring is unmapped, and the draw follows; its six
    // indices make two triangles of the four corners.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::bindIndexBuffer(graphics->getQuadIndexBuffer().get(), 0);
    Zarnik::drawIndexed(6, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

void tCharacter::createStageEvent() {
    const sBg* bg = sBg::get();
    const tBg* stage = bg ? bg->getCurrentTask() : nullptr;
    std::string folder;
    // For a character Yorune on a stage folder Town the script is
    // "Script/stage/Town/Yorune/Yorune.vxs", and initialize looks for the checker in the same
    // folder. Without a stage the path stays empty and the hash 0, which drops any event below.
    if (stage) folder = "Script/stage/" + stageFolder(*stage) + "/" + mName + "/";
    const std::string path = folder.empty() ? std::string() : folder + mName + ".vxs";
    const uint32_t hash = path.empty() ? 0u : Vx::hashString(path);
    const Vx::sFile* files = Vx::sFile::get();
    if (hash != 0 && files && files->isRegistered(path)) {
        // A repeated call for the same script keeps the running event together with its checker's
        // progress.
        if (mStageEvent && mStageEvent->mHash == hash) return;
        // Assignment alone would destroy the old event only after the new one had been built and
        // its checker had run once; the reset keeps the two from existing together.
        mStageEvent.reset();
        mStageEvent = cChrStageEvent::initialize(*this, folder, path, hash);
        return;
    }
    // No script is registered for this stage, so an event from an earlier one must not linger.
    mStageEvent.reset();
}
