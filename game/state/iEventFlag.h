#pragma once
#include <cstdint>
#include <string>

// A named story flag: a value, the default a new game starts from and the target the
// story moves it to, with the scenario number from which on it counts as passed. The
// event state owns the flags and finds them by the hashString of their names.
class iEventFlag {
public:
    enum TYPE : uint8_t { TYPE_BOOL = 0, TYPE_INT = 1, TYPE_FLOAT = 2 };

    iEventFlag(std::string name, uint16_t scenario) : mName(std::move(name)), mScenario(scenario) {}
    virtual ~iEventFlag() = default;
    iEventFlag(const iEventFlag&) = delete;
    iEventFlag& operator=(const iEventFlag&) = delete;

    virtual uint8_t getType() const = 0;
    // "O"/"X" for booleans, "value/target" for the others.
    virtual std::string getDisplayText() const = 0;
    virtual void setFromText(const char* text) = 0;
    virtual bool isTargetReached() const = 0;
    virtual bool isDefault() const = 0;
    virtual void reset() = 0;
    virtual void complete() = 0;
    virtual std::string getValueText() const = 0;

    // The value as a condition: a boolean's value, other types when not zero.
    virtual bool isTrue() const = 0;

    const std::string& getName() const { return mName; }
    uint16_t getScenario() const { return mScenario; }

    // The letter of the type in saved text: 'b', 's' or 'f'.
    static char getTypeLetter(uint8_t type);

private:
    std::string mName;
    uint16_t mScenario = 0xFFFF;
};

template <class T>
class cEventFlag;

template <>
class cEventFlag<bool> : public iEventFlag {
public:
    cEventFlag(std::string name, uint16_t scenario, bool value, bool target)
        : iEventFlag(std::move(name), scenario), mValue(value), mDefault(value), mTarget(target) {}
    uint8_t getType() const override { return TYPE_BOOL; }
    std::string getDisplayText() const override { return mValue ? "O" : "X"; }
    void setFromText(const char* text) override { mValue = !(text && text[0] == '0'); }
    bool isTargetReached() const override { return mValue == mTarget; }
    bool isDefault() const override { return mValue == mDefault; }
    void reset() override { mValue = mDefault; }
    void complete() override { mValue = mTarget; }
    std::string getValueText() const override { return mValue ? "1" : "0"; }
    bool isTrue() const override { return mValue != 0; }

    uint8_t mValue;
    uint8_t mDefault;
    uint8_t mTarget;
};

template <>
class cEventFlag<int> : public iEventFlag {
public:
    cEventFlag(std::string name, uint16_t scenario, int32_t value, int32_t target)
        : iEventFlag(std::move(name), scenario), mValue(value), mDefault(value), mTarget(target) {}
    uint8_t getType() const override { return TYPE_INT; }
    std::string getDisplayText() const override;
    void setFromText(const char* text) override;
    bool isTargetReached() const override { return mValue == mTarget; }
    bool isDefault() const override { return mValue == mDefault; }
    void reset() override { mValue = mDefault; }
    void complete() override { mValue = mTarget; }
    std::string getValueText() const override { return std::to_string(mValue); }
    bool isTrue() const override { return mValue != 0; }

    int32_t mValue;
    int32_t mDefault;
    int32_t mTarget;
};

template <>
class cEventFlag<float> : public iEventFlag {
public:
    cEventFlag(std::string name, uint16_t scenario, float value, float target)
        : iEventFlag(std::move(name), scenario), mValue(value), mDefault(value), mTarget(target) {}
    uint8_t getType() const override { return TYPE_FLOAT; }
    std::string getDisplayText() const override;
    void setFromText(const char* text) override;
    bool isTargetReached() const override;
    bool isDefault() const override;
    void reset() override { mValue = mDefault; }
    void complete() override { mValue = mTarget; }
    std::string getValueText() const override;
    bool isTrue() const override { return mValue != 0.0f; }

    float mValue;
    float mDefault;
    float mTarget;
};
