/*
 * Makes the model objects of a stage and moves them each frame. create loads the model, lets a
 * hash of the path choose the class, attaches animation files that are already loaded and has the
 * material backup taken. From then on update copies the calendar's wind into the model and hands
 * it the matrix built from position and rotation. Mesh states can be replaced and put back,
 * through a backup taken at the first replacement.
 */
#include "stage/cBgModel.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "file/cFileContents.h"
#include "file/sFile.h"
#include "math/Quaternion.h"
#include "model/cWind.h"
#include "stage/cBgModelGimmick.h"
#include "stage/sBg.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

struct KIND_PATH_T {
    const char* mPath;
    uint8_t mKind;
};
// findKind compares hashes of the whole path, so a model that moves to another folder needs its
// entry changed too; a path with no match here becomes KIND_NORMAL.
constexpr KIND_PATH_T kKindPaths[] = {
    {"Model/Bg/Miyako/L05_Flower_D/L05_Flower_D.zkmdl", cBgModel::KIND_ANIMATION},
    {"Model/Object/Ornament/Gim_Cannon/Gim_Cannon.zkmdl", cBgModel::KIND_ANIMATION},
    {"Model/Object/Event/LastBoss_Aurora/LastBoss_Aurora.zkmdl", cBgModel::KIND_ANIMATION},
    {"Model/Bg/Common/Skydome/Skydome.zkmdl", cBgModel::KIND_SKYDOME},
    {"Model/Bg/Kin/L05_GateKabuki/L05_GateKabuki_Door.zkmdl", cBgModel::KIND_GATE_KABUKI},
    {"Model/Bg/Kin/L05_GateYagura/L05_GateYagura_Door.zkmdl", cBgModel::KIND_GATE_YAGURA},
    {"Model/Object/Ornament/Gim_SpringMushroom/Gim_SpringMushroom.zkmdl", cBgModel::KIND_GIM_SPRING},
};

// Built on first use; a function-local static is initialised once even when loader threads
// meet it together.
const std::unordered_map<uint32_t, uint8_t>& kindTable() {
    static const std::unordered_map<uint32_t, uint8_t> table = [] {
        std::unordered_map<uint32_t, uint8_t> t;
        // emplace keeps the first entry should two paths ever share a hash.
        for (const KIND_PATH_T& entry : kKindPaths) t.emplace(Vx::hashString(entry.mPath), entry.mKind);
        return t;
    }();
    return table;
}

std::string fileStem(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searched after the folders are cut off, so a dot in a folder name does no harm. Only the
    // last dot counts: "Bg/a.b.zkmdl" gives "a.b".
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

}  // namespace

// The hash and the name are taken from mPath, not from the parameter, which has been moved from by
// then. This needs mPath to be declared ahead of both members.
cBgModel::cBgModel(tBg* stage, std::string path, std::shared_ptr<Vx::cModel> model)
    : mpStage(stage),
      mPath(std::move(path)),
      mPathHash(Vx::hashPath(mPath)),
      mName(fileStem(mPath)),
      mpModel(std::move(model)) {}

uint8_t cBgModel::findKind(const std::string& path) {
    const auto& table = kindTable();
    const auto found = table.find(Vx::hashString(path));
    return found == table.end() ? static_cast<uint8_t>(KIND_NORMAL) : found->second;
}

// Returns an empty pointer when the model cannot be loaded, so callers must test the result.
std::shared_ptr<cBgModel> cBgModel::create(tBg* stage, const std::string& path) {
    std::shared_ptr<Vx::cModel> model = Vx::cModel::createFromFile(path);
    if (!model) return {};
    // Each model object runs its own option instances; the shared model's never start.
    model->mbOptionEnableDefault = 0;
    std::shared_ptr<cBgModel> made;
    switch (findKind(path)) {
        case KIND_ANIMATION:
            made = std::make_shared<cBgModelWithAnimation>(stage, path, std::move(model));
            break;
        case KIND_SKYDOME:
            made = std::make_shared<cBgModelSkydome>(stage, path, std::move(model));
            break;
        case KIND_GATE_KABUKI:
            made = std::make_shared<cBgModelGateKabuki>(stage, path, std::move(model));
            break;
        case KIND_GATE_YAGURA:
            made = std::make_shared<cBgModelGateYagura>(stage, path, std::move(model));
            break;
        case KIND_GIM_SPRING:
            made = std::make_shared<cBgModelGimSpring>(stage, path, std::move(model));
            break;
        default:
            made = std::make_shared<cBgModel>(stage, path, std::move(model));
            break;
    }
    // The switch moved the model into the new object, so from here on it is reached through that
    // object.
    Vx::cModel* instance = made->getModel();
    if (made->getKind() == KIND_GATE_KABUKI || made->getKind() == KIND_GATE_YAGURA) {
        instance->createAnimation();
        const char* open = made->getKind() == KIND_GATE_KABUKI ? cBgModelGateKabuki::kOpenAnimation
                                                                : cBgModelGateYagura::kOpenAnimation;
        const Vx::sFile* files = Vx::sFile::get();
        // Only a completely loaded file is attached; otherwise the gate is still made, but without
        // its open animation in slot 0.
        if (Vx::cFileContents* entry =
                files ? files->findByPathHash(Vx::hashPath(open), Vx::cFileContents::STATE_COMPLETE) : nullptr)
            instance->addAnimationData(0, entry);
    } else if (made->getKind() == KIND_ANIMATION) {
        instance->createAnimation();
        const sBg* stages = sBg::get();
        const Vx::sFile* files = Vx::sFile::get();
        const std::vector<std::string>* related =
            stages ? stages->findRelativeResources(Vx::hashString(path)) : nullptr;
        // A missing stage manager, file system or list of related files just skips the loop,
        // leaving the model with no animation data.
        for (size_t i = 0; related && files && i < related->size(); ++i) {
            const std::string& resource = (*related)[i];
            const size_t dot = resource.rfind('.');
            // Lets through only names whose text after the last dot is exactly zkanm, since the
            // list may hold other kinds of resource.
            if (dot == std::string::npos || resource.compare(dot + 1, std::string::npos, "zkanm") != 0) continue;
            Vx::cFileContents* entry = files->find(resource, Vx::cFileContents::STATE_COMPLETE);
            if (!entry || !entry->getResource()) continue;
            // The slot number is the hash of the bare file name: "Bg/Open.zkanm" is filed under
            // the hash of "Open". Files with equal names in different folders would therefore
            // share a number.
            instance->addAnimationData(static_cast<int32_t>(Vx::hashString(fileStem(resource))), entry);
        }
    }
    // The material backup: the first apply keeps it; no records change nothing else.
    if (!instance->getMaterialOwSnapshot()) instance->applyMaterialOw(nullptr, 0);
    return made;
}

Vx::Matrix cBgModel::makeMatrix() const {
    // mRotation is in degrees, so 90 becomes about 1.571 before the Euler conversion. The
    // translation goes into the fourth row after the rotation is built.
    Vx::Matrix m = Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(mRotation * kDegToRad));
    m.r3 = Vx::Vec4(mPosition.x, mPosition.y, mPosition.z, 1.0f);
    return m;
}

void cBgModel::copyCalendarWind() {
    Vx::cWind* wind = mpModel ? mpModel->mpWind.get() : nullptr;
    if (!wind) return;
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return;
    if (date->mWind.mbEnable != 0) {
        *wind = date->mWind;
    } else {
        // Only the switch is cleared; the model's other wind values stay as last copied.
        wind->mbEnable = 0;
    }
}

void cBgModel::update(float step) {
    ++mUpdateCount;
    // Copied ahead of the model's update, so that the model moves with this frame's wind.
    copyCalendarWind();
    if (mpModel) mpModel->update(makeMatrix(), step);
}

// The sphere is four floats, centre first and radius last; getSphereRadius reads the fourth.
// Without a model or a sphere both fall back to zero values.
Vx::Vec3 cBgModel::getSphereCenter() const {
    const float* sphere = mpModel ? mpModel->getModelData()->getBoundingSphere() : nullptr;
    return sphere ? Vx::Vec3(sphere[0], sphere[1], sphere[2]) : Vx::Vec3();
}

float cBgModel::getSphereRadius() const {
    const float* sphere = mpModel ? mpModel->getModelData()->getBoundingSphere() : nullptr;
    return sphere ? sphere[3] : 0.0f;
}

Vx::Vec3 cBgModel::getBoundsMin() const {
    if (!mpModel) return {};
    const float* p = mpModel->getModelData()->getBoundsMin();
    return Vx::Vec3(p[0], p[1], p[2]);
}

Vx::Vec3 cBgModel::getBoundsMax() const {
    if (!mpModel) return {};
    const float* p = mpModel->getModelData()->getBoundsMax();
    return Vx::Vec3(p[0], p[1], p[2]);
}

Vx::Vec3 cBgModel::getCenterInModel() const {
    return mpModel ? mpModel->getBoundingCenter() : Vx::Vec3();
}

// The new states must match the model's draws in number; otherwise nothing changes and the result
// is false.
bool cBgModel::overwriteMeshes(const std::vector<Vx::cModel::MESH_DRAW_T>& states) {
    if (!mpModel || states.size() != mpModel->mMeshDraws.size()) return false;
    // Taken once only: a second overwrite would otherwise save the already replaced states as the
    // originals.
    if (!mbMeshBackup) {
        mMeshBackup = mpModel->mMeshDraws;
        mbMeshBackup = true;
    }
    mpModel->mMeshDraws = states;
    return true;
}

void cBgModel::restoreMeshes() {
    // The backup is kept afterwards, so overwriting and restoring can be repeated. Without a
    // backup, or with a different number of draws, nothing happens.
    if (mpModel && mbMeshBackup && mMeshBackup.size() == mpModel->mMeshDraws.size())
        mpModel->mMeshDraws = mMeshBackup;
}
