/*
 * Checks the filter base class through two small subclasses. One supplies a JSON block, an export
 * line and a render that looks up its neighbour; the other overrides just the name and render, so
 * it shows the defaults. Writing and reading a block use the same field list, which is what makes
 * the round trip work. The last test also settles when a filter's pass may be skipped.
 */
#include "graphics/iFilter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/sRenderer.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace {

// A filter with a block of one float and one pair, and a script line for the clipboard.
class BlockFilter : public Vx::iFilter {
public:
    const char* getTypeName() const override { return "Block"; }
    void render() override {
        // Another filter is found from inside a render, under the renderer's lock.
        if (Vx::sRenderer::get()) mFoundOther = Vx::sRenderer::get()->findFilterByName("Other") != nullptr;
    }
    bool hasExport() const override { return true; }
    void exportToClipboard() override { exportLine("SetBlock(" + std::to_string(mPower) + ")"); }
    bool readJson(const picojson::object& members) override {
        return readJsonBlock(members, "Block", fields());
    }
    void writeJson(std::string& out, uint8_t depth) override {
        writeJsonBlock(out, "Block", depth, fields());
    }

    // Each entry names a key and points at one or two floats inside this object. Reading writes
    // through these pointers, so the list must not outlive the filter.
    std::vector<JSON_FIELD_T> fields() { return {{"Power", &mPower, 1}, {"Center", mCenter, 2}}; }

    float mPower = 1.5f;
    float mCenter[2] = {0.25f, 2.0f};
    bool mFoundOther = false;
};

class OtherFilter : public Vx::iFilter {
public:
    const char* getTypeName() const override { return "Other"; }
    void render() override {}
};

picojson::object parse(const std::string& text) {
    picojson::value value;
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object{};
}

TEST(iFilter, DefaultsHaveNoExportAndReadNothing) {
    OtherFilter filter;
    EXPECT_FALSE(filter.hasExport());
    std::string out;
    filter.writeJson(out, 1);
    EXPECT_TRUE(out.empty());
    // The block carries the filter's own type name and is still refused, because the base class
    // reads nothing by itself.
    EXPECT_FALSE(filter.readJson(parse(R"({"Other":[{}]})")));
}

TEST(iFilter, BlockIsWrittenByteForByteAndAlwaysEndsWithAComma) {
    BlockFilter filter;
    std::string out;
    filter.writeJson(out, 1);
    EXPECT_EQ(out, "\t\"Block\":[{\n\t\t\"Power\"\t: \"1.5\",\n\t\t\"Center\"\t: \"0.25,2\"\n\t}],\n");
    // As the only member it still ends with a comma; the writer's files are read back by a
    // reader that allows it, so the round trip goes through an end member here.
    const auto members = parse("{\n" + out + "\t\"_e\":0\n}");
    // The fields are zeroed so that the values found afterwards can only have come from the text.
    filter.mPower = 0.0f;
    filter.mCenter[0] = filter.mCenter[1] = 0.0f;
    EXPECT_TRUE(filter.readJson(members));
    EXPECT_EQ(filter.mPower, 1.5f);
    EXPECT_EQ(filter.mCenter[0], 0.25f);
    EXPECT_EQ(filter.mCenter[1], 2.0f);
}

TEST(iFilter, ReadingKeepsMissingKeysAndRejectsMissingOrMisshapenBlocks) {
    Vx::sLogger logger("T");
    BlockFilter filter;
    EXPECT_TRUE(filter.readJson(parse(R"({"Block":[{"Power":"0.125"}]})")));
    EXPECT_EQ(filter.mPower, 0.125f);
    EXPECT_EQ(filter.mCenter[0], 0.25f);

    const char* rejected[] = {
        R"({"Other":[{"Power":"3"}]})",  // missing
        R"({"Block":{"Power":"3"}})",    // not an array
        R"({"Block":["Power"]})",        // no object in it
        R"({"Block":[]})",
        R"({"Block":"3"})",
    };
    // Several of these texts hold a Power of 3, so finding 0.125 afterwards shows that a refused
    // block changes no field.
    for (const char* text : rejected) {
        EXPECT_FALSE(filter.readJson(parse(text))) << text;
        EXPECT_EQ(filter.mPower, 0.125f) << text;
        EXPECT_EQ(filter.mCenter[1], 2.0f) << text;
    }
}

TEST(iFilter, ExportPutsTheScriptLineOnTheClipboard) {
    BlockFilter filter;
    filter.exportToClipboard();  // no clipboard yet: dropped
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    filter.mPower = 2.0f;
    filter.exportToClipboard();
    char* text = SDL_GetClipboardText();
    // std::to_string prints a float with six decimals, hence 2.000000.
    EXPECT_STREQ(text, "SetBlock(2.000000)");
    SDL_free(text);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(iFilter, RenderFindsAnotherFilterUnderTheRenderersLock) {
    Vx::sRenderer renderer;
    auto* block = new BlockFilter();
    block->regist();
    auto* other = new OtherFilter();
    other->regist();
    // Both filters have to be registered before this frame, since the block filter searches for
    // the other one during it.
    renderer.render();
    EXPECT_TRUE(block->mFoundOther);
    EXPECT_EQ(renderer.findFilter(block->getId()), block);
    // A pass is skipped when the first argument is false, when the second is exactly 0, or when
    // the filter is disabled. There is no threshold: 1e-4 still draws.
    EXPECT_TRUE(block->skipsPass(false, 1.0f));
    EXPECT_TRUE(block->skipsPass(true, 0.0f));
    EXPECT_FALSE(block->skipsPass(true, 1e-4f));
    block->setEnabled(false);
    EXPECT_TRUE(block->skipsPass(true, 1.0f));
}

}  // namespace
