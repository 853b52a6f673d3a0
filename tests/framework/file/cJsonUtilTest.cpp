/*
 * Checks how the JSON helper gets hold of a parsed file, how it answers requests for arrays and
 * how it reports parse errors. The helper either borrows an entry that is already loaded or takes
 * a reference that its destructor gives back, which the tests follow through the entry's reference
 * count. Errors are checked both in the log and among the on-screen reports.
 */
#include "file/cJsonUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "FileTestSupport.h"
#include "graphics/sPrint.h"
#include "system/APP_SETUP_T.h"

namespace {

using yoha::test::contains;
using yoha::test::FileFixture;

class cJsonUtilTest : public FileFixture {};

TEST_F(cJsonUtilTest, ReferencesFollowHowTheFileWasFound) {
    writeData("Param/p.json", R"({"Param":[{"a":"1"}]})");

    {  // not loaded yet: read synchronously, one reference for the holder
        Vx::cJsonUtil json("Param/p.json");
        ASSERT_NE(json.getJson(), nullptr);
        EXPECT_NE(json.getHandle(), Vx::cJsonUtil::kNoHandle);
        EXPECT_EQ(mFile->findByHandle(static_cast<int32_t>(json.getHandle()))->getRefCount(), 1);
    }
    EXPECT_FALSE(mFile->isRegistered("Param/p.json"));  // the destructor released it

    // This reference keeps the file loaded through the next two blocks, so their counts start from
    // 1.
    const int32_t held = mFile->read("Param/p.json", sync());
    {  // loaded under exactly this text: no reference taken
        Vx::cJsonUtil json("Param/p.json");
        // kNoHandle also means there is nothing for the destructor to release; a release here
        // would take away the only reference, which belongs to the test.
        EXPECT_EQ(json.getHandle(), Vx::cJsonUtil::kNoHandle);
        EXPECT_EQ(mFile->findByHandle(held)->getRefCount(), 1);
        EXPECT_EQ(json.getObject("Param").size(), 1u);
    }
    {  // loaded, but asked for in another spelling: the read path takes a reference
        // The doubled slash defeats the comparison by exact text, but the path normalises to the
        // same entry. The count goes from 1 to 2 and falls back when the helper is destroyed.
        Vx::cJsonUtil json("Param//p.json");
        EXPECT_EQ(json.getHandle(), static_cast<uint32_t>(held));
        EXPECT_EQ(mFile->findByHandle(held)->getRefCount(), 2);
    }
    EXPECT_EQ(mFile->findByHandle(held)->getRefCount(), 1);

    uint32_t handle = 0;
    Vx::cResourceJson* resource = nullptr;
    Vx::getJsonFile("Param/none.json", &handle, &resource);
    EXPECT_EQ(handle, Vx::cJsonUtil::kNoHandle);
    EXPECT_EQ(resource, nullptr);
}

TEST_F(cJsonUtilTest, GetObjectReturnsArraysAndRaisesTypeErrors) {
    writeData("a.json", R"({"List":[{"x":"1"},{"x":"2"}],"Single":{"x":"3"}})");
    writeData("b.json", R"([1,2])");
    Vx::cJsonUtil json("a.json");
    EXPECT_EQ(json.getObject("List").size(), 2u);
    EXPECT_EQ(json.getObject("List")[1].get("x").to_str(), "2");
    EXPECT_THROW(json.getObject("Single"), std::runtime_error);

    // The flag is global to the process, so it is switched on just for the logged message and put
    // back at once for later tests.
    Vx::gAppSetup.mbDevelop = true;
    mark();
    EXPECT_THROW(json.getObject("Missing"), std::runtime_error);
    Vx::gAppSetup.mbDevelop = false;
    EXPECT_TRUE(contains(logSinceMark(), "オブジェクトが存在しない \"Missing\""));

    Vx::cJsonUtil array("b.json");
    EXPECT_THROW(array.getObject("List"), std::runtime_error);

    // A file that is missing altogether gives an empty array, unlike a missing member or a root
    // that is not an object, which throw.
    Vx::cJsonUtil missing("none.json");
    EXPECT_TRUE(missing.getObject("List").empty());
}

TEST_F(cJsonUtilTest, ParseErrorsNameTheFileAndLine) {
    struct Case {
        const char* mName;
        std::string mText;
        const char* mReport;  // null: no report
    };
    const Case cases[] = {
        {"third.json", "{\n\"a\":\"1\",\n\"b\":?x y\n}",
         "Json Parse Error : third.json, syntax error at line 3 near: ?x y"},
        {"blank.json", "  \n\n ", "Json Parse Error : blank.json, syntax error at line 3 near: "},
        {"control.json", std::string("{\"a\":1,\n@\x01\x02z\n}"),
         "Json Parse Error : control.json, syntax error at line 2 near: @z"},
        {"good.json", "{\"a\":[1,2]}", nullptr},
    };
    for (const Case& c : cases) {
        // Each case needs a log of its own: good.json expects no parse error although the three
        // cases before it logged one.
        restartLogger();
        // Made before the file is parsed, so that it receives the report, and anew for each case,
        // so that one report is the full count.
        Vx::sPrint print;
        writeData(c.mName, c.mText);
        Vx::cJsonUtil json(c.mName);
        ASSERT_NE(json.getJson(), nullptr) << c.mName;  // the resource exists either way
        const std::string log = logSinceMark();
        if (c.mReport) {
            EXPECT_TRUE(contains(log, std::string("[ERROR #")));
            EXPECT_TRUE(contains(log, std::string(c.mReport) + "\n")) << c.mName << "\n" << log;
            // And on screen for 1800 frames in red.
            const auto reports = print.getReports();
            ASSERT_EQ(reports.size(), 1u) << c.mName;
            EXPECT_EQ(reports[0].mText, c.mReport);
            EXPECT_EQ(reports[0].mColor, 0xFFFF0000u);
            EXPECT_EQ(reports[0].mFramesLeft, 1800.0f);
        } else {
            EXPECT_FALSE(contains(log, "Json Parse Error")) << log;
            EXPECT_TRUE(print.getReports().empty());
        }
    }
}

}  // namespace
