/*
 * Keeps a text prompt for an event the player can touch. The first update during contact makes the
 * widget, hidden, and stores its id; from then on preUpdate shows or hides it from the event's and
 * the script's state. Each use looks the widget up again by id and accepts that it may be gone.
 * The destructor kills it.
 */
#include "event/cEvComInRangeAction.h"

#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "system/Hash.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"

std::unique_ptr<iEventComponent> cEvComInRangeAction::make(cEventObject& object) {
    return std::make_unique<cEvComInRangeAction>(&object);
}

cEvComInRangeAction::cEvComInRangeAction(cEventObject* object, std::string text)
    : iEventComponent(object), mPromptText(std::move(text)) {
    mWritten = false;
}

// The widget id is not taken over, so the copy makes its own widget on contact and its destructor
// cannot kill this one's.
cEvComInRangeAction::cEvComInRangeAction(const cEvComInRangeAction& other)
    : iEventComponent(other), mPromptText(other.mPromptText) {
    mWritten = false;
}

cEvComInRangeAction::~cEvComInRangeAction() {
    if (mPromptHud == 0) return;
    if (Vx::sHud* hud = Vx::sHud::get()) hud->killHud(mPromptHud);
}

void cEvComInRangeAction::setText(const std::string& text) {
    mPromptText = text;
    if (mPromptHud == 0) return;
    const Vx::sHud* hud = Vx::sHud::get();
    // Without a live font widget the new text just stays in mPromptText, which update reads when
    // it makes the widget.
    if (auto* font = hud ? dynamic_cast<Vx::tHudFont*>(hud->findHudByHash(mPromptHud)) : nullptr)
        font->setText(text);
}

bool cEvComInRangeAction::isShown() const {
    const Vx::sHud* hud = Vx::sHud::get();
    const Vx::tHudBase* widget = hud && mPromptHud != 0 ? hud->findHudByHash(mPromptHud) : nullptr;
    return widget && (widget->mHudF & Vx::tHudBase::HUDF_HIDE) == 0;
}

void cEvComInRangeAction::preUpdate() {
    if (mPromptHud == 0) return;
    const Vx::sHud* hud = Vx::sHud::get();
    Vx::tHudBase* widget = hud ? hud->findHudByHash(mPromptHud) : nullptr;
    if (!widget) return;
    const cEventObject* object = getObject();
    const cEvComScript* script = object ? object->mScript : nullptr;
    // An event without a script never shows its prompt, although update makes the widget on
    // contact alone.
    const bool show = object && object->isActive() && script && !script->isRunning() &&
                      (script->mFlags & cEvComScript::FLAG_BLOCKED) == 0 &&
                      (object->mStatus & cEventObject::STATUS_TOUCH) != 0;
    if (show)
        widget->clearFlags(Vx::tHudBase::HUDF_HIDE);
    else
        widget->mHudF |= Vx::tHudBase::HUDF_HIDE;
}

void cEvComInRangeAction::update(float dt) {
    (void)dt;
    const cEventObject* object = getObject();
    if (mPromptHud != 0 || !object || !(object->mStatus & cEventObject::STATUS_TOUCH)) return;
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    const auto& groups = hud->getGroups(kHudList);
    // No id is stored on this or the other early returns, so the next update during contact tries
    // again.
    if (groups.empty()) return;
    Vx::cHudCreatorGroup creator(Vx::hashString("Font"), groups.front().get(), kTaskList);
    Vx::tHudBase* widget = creator.create();
    if (!widget) return;
    widget->setup();
    // Assigned after setup, not or-ed in, so these flags replace whatever setup left.
    widget->mHudF = kWidgetFlags;
    widget->DrawPriority = kDrawPriority;
    // The same target, offset and has-offset flag: the prompt moves with the event.
    widget->mAttachment = object->mAttachment;
    if (auto* font = dynamic_cast<Vx::tHudFont*>(widget)) font->setText(mPromptText);
    mPromptHud = widget->getId();
}
