/*
 * Gives event tests components that log what is called on them and helpers to get them in and out
 * of JSON. A RecordingComponent appends one line per logged call to a list owned by the test, so
 * the order across several components can be checked. The maker templates build such components
 * for the event factory, and ScopedMaker installs one for as long as it lives. parseObject() and
 * asStageObject() turn written event text back into an object that can be read.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "character/tCharacter.h"
#include "event/cEventObject.h"
#include "event/iEventComponent.h"
#include "event/iEventParam.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

namespace yoha::test {

class EventTestPlayer : public tCharacter {
public:
    bool isPlayer() const override { return true; }
};

// A component of any type code that records what its event calls, with a text key of its
// own ("Text") and, on request, a float, a Vec3 and a text parameter.
class RecordingComponent : public iEventComponent {
public:
    RecordingComponent(cEventObject* object, uint8_t type, std::string tag = {},
                       std::vector<std::string>* calls = nullptr)
        : iEventComponent(object), mType(type), mTag(std::move(tag)), mCalls(calls) {}

    // Uses new directly because make_unique cannot reach the protected copy constructor. The clone
    // copies the mCalls pointer, so it logs into the same list as its source.
    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new RecordingComponent(*this));
    }
    uint8_t getType() const override { return mType; }
    // Logs before running the hook, so calls the hook triggers appear after "pre". The hook is
    // handed the component, so one copied by clone() acts on the clone.
    void preUpdate() override {
        record("pre");
        if (mOnPreUpdate) mOnPreUpdate(*this);
    }
    void update(float dt) override {
        (void)dt;
        record("update");
    }
    void onActive(bool active) override { record(active ? "active on" : "active off"); }
    void onVisible(bool visible) override { record(visible ? "visible on" : "visible off"); }
    void draw() override { record("draw"); }
    bool allowsMultiple() const override { return mbMultiple; }
    bool needsPlayerContact() const override { return mbContact; }
    bool isHittable() const override { return mbHittable; }
    bool runsWhileInactive() const override { return mbWhileInactive; }
    void writeInternal(std::string& out, uint8_t indent) const override {
        if (!mText.empty()) Vx::jsonWriteString(out, "Text", mText, indent, ",");
    }
    void readInternalChild(const picojson::object& object) override {
        Vx::jsonGetString(mText, object, "Text");
    }

    // The order is fixed: the accessors below cast by index without a check, 0 as float, 1 as Vec3
    // and 2 as string. Call this before using them, since mParams has no such entries otherwise.
    void addParams() {
        mParams.push_back(std::make_unique<cEventParam<float>>(1.5f, 0.1f));
        mParams.push_back(std::make_unique<cEventParam<Vx::Vec3>>(Vx::Vec3(1.0f, 2.0f, 3.0f)));
        mParams.push_back(std::make_unique<cEventParam<std::string>>("hello"));
    }
    float floatParam() const { return static_cast<cEventParam<float>&>(*mParams[0]).mValue; }
    Vx::Vec3 vecParam() const { return static_cast<cEventParam<Vx::Vec3>&>(*mParams[1]).mValue; }
    std::string textParam() const { return static_cast<cEventParam<std::string>&>(*mParams[2]).mValue; }

    uint8_t mType;
    std::string mTag;
    std::string mText;
    // Not owned, and null turns logging off. The list must outlive the component and its clones.
    std::vector<std::string>* mCalls;
    bool mbMultiple = false;
    bool mbContact = false;
    bool mbHittable = false;
    bool mbWhileInactive = false;
    std::function<void(RecordingComponent&)> mOnPreUpdate;

protected:
    RecordingComponent(const RecordingComponent&) = default;

private:
    // With tag "A", preUpdate() logs "A pre" and onActive(false) logs "A active off".
    void record(const char* what) {
        if (mCalls) mCalls->push_back(mTag + " " + what);
    }
};

// The maker of a recording component with parameters, installed for one code while it
// lives.
template <uint8_t Type>
std::unique_ptr<iEventComponent> makeRecording(cEventObject& object) {
    // No call list is passed, so the component logs nothing until a test sets mCalls.
    auto component = std::make_unique<RecordingComponent>(&object, Type, iEventComponent::getTypeName(Type));
    component->addParams();
    return component;
}

// The same without parameters.
template <uint8_t Type>
std::unique_ptr<iEventComponent> makeBareRecording(cEventObject& object) {
    return std::make_unique<RecordingComponent>(&object, Type, iEventComponent::getTypeName(Type));
}

// setMaker() hands back the maker it replaces, which the destructor reinstalls. Scopes for the
// same type must therefore end in reverse order, as nested locals do.
class ScopedMaker {
public:
    ScopedMaker(uint8_t type, iEventComponent::Maker maker)
        : mType(type), mPrevious(iEventComponent::setMaker(type, maker)) {}
    ~ScopedMaker() { iEventComponent::setMaker(mType, mPrevious); }
    // A copy would reinstall the previous maker a second time, possibly over a newer one.
    ScopedMaker(const ScopedMaker&) = delete;
    ScopedMaker& operator=(const ScopedMaker&) = delete;

private:
    uint8_t mType;
    iEventComponent::Maker mPrevious;
};

// A parsed JSON object; empty on a syntax error.
inline picojson::object parseObject(const std::string& text) {
    picojson::value value;
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    // Valid JSON that is not an object, such as an array, also gives an empty object.
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object();
}

// The writer's "Event" member as a stage object's JSON text.
inline std::string asStageObject(const std::string& member) {
    // The member must end with its own comma; the "_e" entry then closes the list without a
    // trailing one.
    return "{\n" + member + "\"_e\":0\n}\n";
}

}  // namespace yoha::test
