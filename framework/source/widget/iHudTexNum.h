#pragma once
#include <cstdint>
#include <vector>

#include "widget/tHudTexture.h"

namespace Vx {

class cTexture;

// A number drawn as a row of digit pictures cut from one texture that holds the digits 0-9
// row by row. Each place is a generated picture widget hanging from the number's right-centre
// point; the number picks each one's cell and place. Its own texture, when it has one, is a
// leading picture (an icon or a sign). Value, texture and layout come from code, never from
// the layout file.
class iHudTexNum : public tHudTexture {
public:
    // Where the digits sit in the texture.
    struct DIGIT_LAYOUT_T {
        Vec2 mOrigin;            // UV of the left-top cell (digit 0)
        Vec2 mCell{1.0f, 1.0f};  // cell size in UV
        uint8_t mColumns = 1;    // cells per row
        // Kept with the layout as scripts give it; the number does not read them.
        uint8_t mKind = 2;       // a sheet of rows of mColumns cells
        uint8_t mUserByte = 0;
        uint8_t mReserved[2] = {1, 0};
    };

    ~iHudTexNum() override = default;

    void updateA() override;
    void kill() override;
    const char* typeName() const override { return "TexNum"; }
    bool isDrawable() const override;
    void collectChildren(std::vector<tHudBase*>& list) override;

    virtual uint8_t getDigitCount() const = 0;
    // Shows the first count places of the value.
    virtual void setDigits(uint8_t count) = 0;
    // The length of a row of count digits.
    virtual float getDigitsExtent(uint8_t count) const = 0;

    // Set together: digits made later take both, digits already made are given both now.
    void setDigitTexture(cTexture* texture, const DIGIT_LAYOUT_T& layout);
    cTexture* getDigitTexture() const { return mpDigitTexture; }
    const DIGIT_LAYOUT_T& getDigitLayout() const { return mDigitLayout; }
    // Most significant place first.
    const std::vector<tHudTexture*>& getDigitWidgets() const { return mDigits; }

    // Before the first digit and between digits.
    float mSpacing = 0.0f;

protected:
    // The digit of place i (0 the most significant) shows cell d: its texture coordinates,
    // place along the row and size. A digit the texture cannot show stays hidden.
    void showDigit(size_t i, uint32_t d);

private:
    void applyDigitTexture(tHudTexture& digit) const;

    // Generated children: the task system owns and deletes them.
    std::vector<tHudTexture*> mDigits;
    cTexture* mpDigitTexture = nullptr;
    DIGIT_LAYOUT_T mDigitLayout;
};

// The integer number ("TexNumI").
class tHudTexNumI : public iHudTexNum {
public:
    const char* typeName() const override { return "TexNumI"; }
    uint8_t getDigitCount() const override;
    void setDigits(uint8_t count) override;
    float getDigitsExtent(uint8_t count) const override;

    int32_t mValue = 0;
};

}  // namespace Vx
