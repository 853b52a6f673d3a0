#pragma once
#include <memory>
#include <string>

#include "event/iEventComponent.h"

// The in-range action component: a prompt shown while the heroine's centre lies in its event's
// volume. The prompt's widget comes with the component's full behaviour; mbShown says whether
// it shows this frame.
class cEvComInRangeAction : public iEventComponent {
public:
    explicit cEvComInRangeAction(cEventObject* object) : iEventComponent(object) {}
    ~cEvComInRangeAction() override = default;

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComInRangeAction(*this));
    }
    uint8_t getType() const override { return TYPE_IN_RANGE_ACTION; }
    bool needsPlayerContact() const override { return true; }
    void update(float dt) override;
    // Keeps the text the prompt shows; the prompt's widget, once it has one, shows it too.
    void setText(const std::string& text) { mText = text; }

    std::string mPrompt;
    // The text given by the event's owner (a script or the stage), shown in place of mPrompt.
    std::string mText;
    bool mbShown = false;

protected:
    cEvComInRangeAction(const cEvComInRangeAction& other) = default;
};
