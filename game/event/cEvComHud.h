#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "event/iEventComponent.h"

// Opens a HUD layout once, on its event's first active frame, and places the layout's
// event-anchored widgets (flag bit 2) where the event is. The widgets go with the component.
class cEvComHud : public iEventComponent {
public:
    static constexpr uint32_t kHudList = 2;
    // The widgets placed at the event.
    static constexpr uint32_t kPlacedFlag = 1u << 2;

    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComHud(cEventObject* object) : iEventComponent(object) {}
    // Kills the group's widgets.
    ~cEvComHud() override;

    // The layout path; the copy opens its own group.
    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComHud(*this));
    }
    uint8_t getType() const override { return TYPE_HUD; }
    // One try at opening the layout, kept or not.
    void update(float dt) override;
    void collectResources(std::vector<std::string>& paths) const override;
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    std::string mResourcePath;
    // The opened group's id; 0 none.
    uint32_t mHudGroupKey = 0;
    bool mPending = true;

protected:
    cEvComHud(const cEvComHud& other) : iEventComponent(other), mResourcePath(other.mResourcePath) {}
};
