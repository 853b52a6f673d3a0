#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "event/iEventComponent.h"

namespace Vx {
class cEftResChain;
}

// The effect component: plays an effect at its event object. So far it keeps its settings
// (the effect's path and the resource it names) and the groups it started, which it can start
// and kill on request; its own triggers and JSON come with the component's behaviour.
class cEvComFx : public iEventComponent {
public:
    explicit cEvComFx(cEventObject* object, std::string path = {});
    // The live groups are killed with the component.
    ~cEvComFx() override;

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComFx(*this));
    }
    uint8_t getType() const override { return TYPE_FX; }

    // Sets the path and looks its resource up in the game's effect list (null when unknown).
    void setPath(const std::string& path);
    const Vx::cEftResChain* getResource() const { return mpResource; }
    // Whether one of the groups started is still live; ended ones leave the list.
    bool hasLiveEffect();
    // Starts the effect at the event object's position; nothing without a resource.
    void spawnEffect();
    // Kills every live group the component started.
    void killEffects();

    std::string mPath;
    std::vector<uint32_t> mGroupIds;

protected:
    // A copy starts with no groups.
    cEvComFx(const cEvComFx& other)
        : iEventComponent(other), mPath(other.mPath), mpResource(other.mpResource) {}

private:
    const Vx::cEftResChain* mpResource = nullptr;
};
