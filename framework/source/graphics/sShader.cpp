/*
 * Keeps the model shaders in two parallel vectors, mNames and mShaders, which grow together in add
 * and are emptied together in clear, so one index serves both. Light and fog group 0 are gathered
 * into a scene that goes to whatever binder the instance holds. Without an instance,
 * bindDefaultScene does nothing.
 */
#include "graphics/sShader.h"

#include "graphics/cMSConstant.h"
#include "graphics/cMSDepth.h"
#include "graphics/iModelShader.h"
#include "graphics/sFog.h"
#include "graphics/sLight.h"

namespace Vx {

sShader::~sShader() {
    clear();
}

sShader::SCENE_T sShader::defaultScene() {
    SCENE_T scene;
    const sLight* lights = sLight::get();
    const sFog* fogs = sFog::get();
    scene.mpLightGroup = lights ? lights->selectGroup(0) : nullptr;
    scene.mpFogGroup = fogs ? fogs->selectGroup(0) : nullptr;
    return scene;
}

void sShader::bindDefaultScene(bool geometryStage) {
    const sShader* shaders = get();
    if (!shaders) return;
    SCENE_T scene = defaultScene();
    scene.mbGeometryStage = geometryStage;
    shaders->bindScene(scene);
}

void sShader::clear() {
    for (iModelShader* shader : mShaders) delete shader;
    mShaders.clear();
    mNames.clear();
}

void sShader::reset() {
    clear();
    add("Constant", new cMSConstant());
    add("Depth", new cMSDepth());
}

void sShader::add(const std::string& name, iModelShader* shader) {
    mNames.push_back(name);
    mShaders.push_back(shader);
}

uint32_t sShader::find(const std::string& name) const {
    for (size_t i = 0; i < mNames.size(); ++i) {
        if (mNames[i] == name) return static_cast<uint32_t>(i);
    }
    // Lies past the shader count, so handing the result straight to getShader gives null for an
    // unknown name.
    return 0xFFFFFFFFu;
}

iModelShader* sShader::getShader(uint32_t index) const {
    return index < mShaders.size() ? mShaders[index] : nullptr;
}

}  // namespace Vx
