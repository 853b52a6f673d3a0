#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "math/Matrix.h"
#include "model/cModel.h"

class tBg;

// A stage model: one instance of a model file of the stage's resource list. So far the plain
// kind (0), made from the loaded model and running the common update; the sky dome and the
// gimmick kinds come later.
class cBgModel {
public:
    enum KIND : uint8_t { KIND_NORMAL = 0, KIND_GIMMICK = 1, KIND_SKYDOME = 2 };

    cBgModel(tBg* stage, std::string path, std::shared_ptr<Vx::cModel> model);
    virtual ~cBgModel() = default;

    // A new model of the loaded file (the resource built); none when it is not loaded.
    static std::shared_ptr<cBgModel> create(tBg* stage, const std::string& path);

    virtual uint8_t getKind() const { return KIND_NORMAL; }
    // The model's update with the stage's delta, at the model's matrix.
    virtual void update(float dt);
    virtual void preDraw() {}

    const std::string& getPath() const { return mPath; }
    // The hashPath of the path: the key its file is loaded under.
    uint32_t getPathHash() const { return mPathHash; }
    Vx::cModel* getModel() const { return mpModel.get(); }

    tBg* mpStage;
    Vx::Matrix mMatrix;
    uint8_t mbActive = 1;
    // Set for the models listed in "-" (not the extra instances).
    uint8_t mbFromResourceList = 0;
    uint32_t mUpdateCount = 0;

private:
    std::string mPath;
    uint32_t mPathHash;
    std::shared_ptr<Vx::cModel> mpModel;
};
