#pragma once
#include <memory>
#include <string>
#include <vector>

#include "widget/tHudBase.h"

namespace Vx {

// A rectangle through which a list of text rows scrolls vertically (long explanations,
// logs, credits). So far the row list its owners fill; placing and drawing the rows come
// with the widget framework.
class tHudVScroll : public tHudBase {
public:
    // One line of text: its scale, horizontal offset and the extra height below it.
    class cRow {
    public:
        cRow() = default;
        cRow(float scale, float offsetX, float extraHeight, std::string text)
            : mScale(scale), mOffsetX(offsetX), mExtraHeight(extraHeight), mText(std::move(text)) {}
        virtual ~cRow() = default;

        float mScale = 1.0f;
        float mOffsetX = 0.0f;
        float mExtraHeight = 0.0f;
        float mAlpha = 0.0f;
        std::string mText;
    };

    const char* typeName() const override { return "VScroll"; }

    // Deletes every row and scrolls back to the top.
    void clearRows() {
        mRows.clear();
        mScrollOffset = 0.0f;
    }
    void addRow(std::unique_ptr<cRow> row) { mRows.push_back(std::move(row)); }
    const std::vector<std::unique_ptr<cRow>>& getRows() const { return mRows; }

    uint8_t mFlags = 0;
    float mScrollOffset = 0.0f;
    float mScrollSpeed = 3.0f;

private:
    std::vector<std::unique_ptr<cRow>> mRows;
};

}  // namespace Vx
