#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "widget/tHudWindow.h"

namespace Vx {

class tHudFont;

// A framed window around one text: every frame the box takes the text's size plus its frame,
// margins, title and footer, and centres the text block inside whatever the text's alignment.
// On request a pulsing decide-button icon sits in its lower right corner. Speech balloons and
// the choice build on it.
class tHudMsgBox : public tHudWindow {
public:
    static constexpr const char* kDecideIconText = "~DecideButton~";
    static constexpr float kDecideIconFrames = 60.0f;

    tHudMsgBox() = default;
    ~tHudMsgBox() override;

    void updateA() override;
    void kill() override;
    const char* typeName() const override { return "MsgBox"; }
    void onCreated() override;
    void setup() override;
    void collectChildren(std::vector<tHudBase*>& list) override;
    // The text's reveal is the box's.
    bool advanceText(bool checkInput, uint32_t buttons, float delay) override;
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override;
    void readJson(const picojson::object& object) override;

    virtual void setTextFromCsv(const std::string& path, const std::string& code);
    virtual void setText(const std::string& text);
    // The text's width and height as scaled; zero without a text.
    virtual Vec2 getTextSize() const;

    // The text child, made when missing: a generated text drawn just behind the box's
    // priority. Null when the factory has no text class.
    tHudFont* createFontChild();
    // The decide icon, made and started on the first call.
    tHudFont* showDecideIcon();
    void hideDecideIcon();
    // The second text child (the slot the decide icon uses), made when missing as a plain
    // generated text styled like the box, one priority step behind, hanging from the box's
    // right-bottom point. Null when the factory has no text class.
    tHudFont* getSubFont();
    // Takes a text widget as the second child (null forgets it).
    void setSubFont(tHudFont* font) { mpDecideIcon = font; }
    // Kills the second child and forgets it.
    void killSubFont() { hideDecideIcon(); }

    tHudFont* getTextWidget() const { return mpText; }
    tHudFont* getDecideIcon() const { return mpDecideIcon; }

protected:
    // A generated child takes the box's 3D and depth flags, pass, priority and camera, then
    // sits one priority step behind.
    void styleLikeText(tHudBase& child) const;
    // Children killed from elsewhere are let go while the task system still holds them.
    void dropDeadChildren();

private:
    // Generated children: the task system owns and deletes them.
    tHudFont* mpText = nullptr;
    tHudFont* mpDecideIcon = nullptr;
};

}  // namespace Vx
