#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "system/Singleton.h"

namespace Vx {

class cFogGroup;
class cLightGroup;
class iLight;
class iModelShader;

// The shader manager: the model shaders by name and by index (the index of a shader is its
// position), and the scene binder that fills the per-scene constants before a model shader
// applies. The registry owns every shader it holds.
class sShader : public Singleton, public GlobalInstance<sShader> {
public:
    // What one model draw sees of the scene.
    struct SCENE_T {
        cLightGroup* mpLightGroup = nullptr;
        cFogGroup* mpFogGroup = nullptr;  // null when the mesh takes no fog
        std::vector<iLight*> mPointLights;
        bool mbGeometryStage = false;  // the scene constants go to the geometry stage too
    };
    using SceneBinder = std::function<void(const SCENE_T&)>;

    sShader() = default;
    ~sShader() override;

    // Deletes every shader, then registers the built-in "Constant" (index 0) and "Depth"
    // (index 1).
    void reset();
    // Appends the name and the shader (no duplicate check: the first of two equal names
    // wins in find).
    void add(const std::string& name, iModelShader* shader);
    // The first entry of that name, or 0xFFFFFFFF.
    uint32_t find(const std::string& name) const;
    // Null past the count.
    iModelShader* getShader(uint32_t index) const;
    size_t getShaderCount() const { return mShaders.size(); }

    // The scene of light and fog group 0; a group whose manager is absent stays null.
    static SCENE_T defaultScene();
    // Binds defaultScene() through the shader list's binder, when the list exists.
    static void bindDefaultScene(bool geometryStage = false);

    void setSceneBinder(SceneBinder binder) { mSceneBinder = std::move(binder); }
    // Runs the scene binder, when there is one.
    void bindScene(const SCENE_T& scene) const {
        if (mSceneBinder) mSceneBinder(scene);
    }

private:
    void clear();

    std::vector<iModelShader*> mShaders;
    std::vector<std::string> mNames;
    SceneBinder mSceneBinder;
};

}  // namespace Vx
