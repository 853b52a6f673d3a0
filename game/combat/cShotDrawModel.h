#pragma once
#include <memory>
#include <utility>

#include "math/Vector.h"
#include "system/Object.h"

class cModelColorFade;
class iShot;
namespace Vx {
class cModel;
}

// How a shot looks: made by the shot's start from its draw block, updated with the live shot
// and drawn from the shot's draw-list entry.
class iShotDraw : public Vx::Object {
public:
    ~iShotDraw() override = default;
    // Follows the shot's frame.
    virtual void update(iShot& shot) = 0;
    // Draws at once for the layer being rendered (main thread).
    virtual void draw() = 0;
};

// A model that follows the shot with its own scale, spin, rotation, offset and colour fade.
// A path that names no loaded model leaves it without a model: it then does nothing.
class cShotDrawModel : public iShotDraw {
public:
    explicit cShotDrawModel(iShot& shot);
    // Deletes the colour fade and lets go of the model.
    ~cShotDrawModel() override;

    void update(iShot& shot) override;
    void draw() override;

    Vx::cModel* getModel() const { return mpModel.get(); }
    // Tests and tools may stand another model in.
    void setModel(std::shared_ptr<Vx::cModel> model) { mpModel = std::move(model); }
    const Vx::Vec3& getSpin() const { return mSpin; }
    cModelColorFade* getColorFade() const { return mpColorFade.get(); }

private:
    std::shared_ptr<Vx::cModel> mpModel;
    // Degrees about x, y and z.
    Vx::Vec3 mSpin;
    std::unique_ptr<cModelColorFade> mpColorFade;
};
