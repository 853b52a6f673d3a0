#include "stage/cBgModel.h"

#include <utility>

#include "system/Hash.h"

cBgModel::cBgModel(tBg* stage, std::string path, std::shared_ptr<Vx::cModel> model)
    : mpStage(stage),
      mMatrix(Vx::Matrix::identity),
      mPath(std::move(path)),
      mPathHash(Vx::hashPath(mPath)),
      mpModel(std::move(model)) {}

std::shared_ptr<cBgModel> cBgModel::create(tBg* stage, const std::string& path) {
    std::shared_ptr<Vx::cModel> model = Vx::cModel::createFromFile(path);
    if (!model) return {};
    return std::make_shared<cBgModel>(stage, path, std::move(model));
}

void cBgModel::update(float dt) {
    ++mUpdateCount;
    if (mpModel) mpModel->update(mMatrix, dt);
}
