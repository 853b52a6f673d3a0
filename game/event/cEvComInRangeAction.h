#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "event/iEventComponent.h"

// The in-range action component: a text prompt over its event, shown while the player touches
// the event and its script could start. The prompt widget is made on the first frame of
// contact and follows the event's attachment. Prompts are made at run time (by the script
// component, the character's talk event, scripts) and never stored.
class cEvComInRangeAction : public iEventComponent {
public:
    // The widget: a "Font" in the first group of HUD list 2, run in task list 7, created
    // hidden (flag bits 0, 2, 3 and 5) and drawn at priority 0x1020.
    static constexpr uint32_t kHudList = 2;
    static constexpr uint8_t kTaskList = 7;
    static constexpr uint32_t kWidgetFlags = 0x2D;
    static constexpr uint16_t kDrawPriority = 0x1020;

    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComInRangeAction(cEventObject* object, std::string text = {});
    // Kills the widget.
    ~cEvComInRangeAction() override;

    // The text, without the widget.
    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComInRangeAction(*this));
    }
    uint8_t getType() const override { return TYPE_IN_RANGE_ACTION; }
    bool needsPlayerContact() const override { return true; }
    // Shows the widget only while the player touches the active event and its script is
    // neither running nor blocked; hides it otherwise.
    void preUpdate() override;
    // Makes the widget on the first frame of contact.
    void update(float dt) override;
    // Keeps the text and shows it on the widget once there is one.
    void setText(const std::string& text);
    // Whether the widget exists and is not hidden.
    bool isShown() const;

    // The prompt widget's id; 0 none.
    uint32_t mPromptHud = 0;
    std::string mPromptText;

protected:
    cEvComInRangeAction(const cEvComInRangeAction& other);
};
