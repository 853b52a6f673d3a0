/*
 * Checks the shape tests that fetch a text, array or object from JSON and log a type error when
 * the member has another form. Small adapters give the checks one signature and turn each answer
 * into a string, so a single table can drive them all. Every row runs with its own folder and
 * logger, once with a file name and once without, and the test then compares the answer and the
 * logged line.
 */
#include "system/JsonShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/TempDir.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace {

namespace shape = Vx::jsonShape;

picojson::object parseObject(const std::string& json) {
    picojson::value root;
    const std::string error = picojson::parse(root, json);
    EXPECT_EQ(error, "") << json;
    // A root that is no object yields an empty one, so get is never called on the wrong type.
    return root.is<picojson::object>() ? root.get<picojson::object>() : picojson::object{};
}

// One check on member "k" of {"k": json}: what it answers and the one line it logs, if any. Each case
// gets its own logger, which writes only the first few errors of its life.
struct ShapeCase {
    const char* mName;
    const char* mJson;  // the member's value; null: no member at all
    // One of the adapters below; it receives the object holding "k" and the file name to be
    // logged.
    std::function<std::string(const picojson::object&, const std::string& file)> mCheck;
    const char* mAnswer;
    const char* mLogged;  // the error after "Who: Json type error : ", or empty
};

std::string text(const picojson::object& object, const std::string& file) {
    // The marker shows whether a failed check left the output alone: an answer of "false" followed
    // by the marker means it was not written.
    std::string out = "<kept>";
    return shape::getText(out, object, "k", "Who", file) ? out : "false " + out;
}
std::string value(const picojson::object& object, const std::string& file) {
    return shape::isValue(object, "k", "Who", file) ? "true" : "false";
}
std::string array(const picojson::object& object, const std::string& file) {
    const picojson::array* found = shape::getArray(object, "k", "Who", file);
    // The element count stands for a found array, so an empty one gives "0" and stays distinct
    // from "null".
    return found ? std::to_string(found->size()) : "null";
}
std::string object(const picojson::object& object, const std::string& file) {
    const picojson::object* found = shape::getObject(object, "k", "Who", file);
    return found ? std::to_string(found->size()) : "null";
}
std::string elementObject(const picojson::object& object, const std::string& file) {
    const picojson::value* element = Vx::jsonFind(object, "k");
    // These checks take the element itself, not a key, so the adapter looks it up first. A missing
    // member answers "null" without running the check. "List" is the name the message uses for the
    // containing list.
    return element && shape::elementObject(*element, "List", "Who", file) ? "object" : "null";
}
std::string elementText(const picojson::object& object, const std::string& file) {
    std::string out = "<kept>";
    const picojson::value* element = Vx::jsonFind(object, "k");
    return element && shape::elementText(out, *element, "List", "Who", file) ? out : "false " + out;
}

TEST(JsonShape, EachCheckTakesItsShapesAndLogsTheOthers) {
    // Absent members fail silently; only a member of the wrong shape is logged. A number passes as
    // a text for getText and isValue, but not for elementText, which takes real strings only.
    const ShapeCase cases[] = {
        {"text from a string", "\"abc\"", text, "abc", ""},
        {"text from a number", "12.5", text, "12.5", ""},
        {"absent text", nullptr, text, "false <kept>", ""},
        {"text from an array", "[1]", text, "false <kept>", "k is not a text"},
        {"text from a bool", "true", text, "false <kept>", "k is not a text"},
        {"value from a number", "3", value, "true", ""},
        {"absent value", nullptr, value, "false", ""},
        {"value from an object", "{}", value, "false", "k is not a text"},
        {"array", "[1,2]", array, "2", ""},
        {"array from text", "\"1,2\"", array, "null", "k is not an array"},
        {"object", "{\"a\":1}", object, "1", ""},
        {"object from an array", "[{}]", object, "null", "k is not an object"},
        {"absent object", nullptr, object, "null", ""},
        {"element object", "{}", elementObject, "object", ""},
        {"element object from null", "null", elementObject, "null", "an element of List is not an object"},
        {"element text", "\"x\"", elementText, "x", ""},
        {"element text from a number", "5", elementText, "false <kept>", "an element of List is not a text"},
    };
    for (const ShapeCase& c : cases) {
        for (const std::string file : {"Param/A.json", ""}) {
            yoha::test::TempDir dir{true};
            std::string answer;
            {
                // The inner block destroys the logger before the log is read. The folder is
                // declared outside it and so outlives both.
                Vx::sLogger logger{"Shape"};
                const picojson::object holder =
                    parseObject(c.mJson ? std::string("{\"k\":") + c.mJson + "}" : std::string("{}"));
                answer = c.mCheck(holder, file);
            }
            EXPECT_EQ(answer, c.mAnswer) << c.mName;
            const std::string log = yoha::test::TempDir::read(dir / "Shape.log");
            if (*c.mLogged == '\0') {
                // Rows without an expected message must log no type error of any kind, not just a
                // different one.
                EXPECT_EQ(log.find("Json type error"), std::string::npos) << c.mName;
                continue;
            }
            // Save blocks read from memory have no file: the line leaves the part out.
            const std::string line = std::string("Who: Json type error : ") + c.mLogged +
                                     (file.empty() ? std::string("\n") : " (" + file + ")\n");
            // The searched text runs to the line break, so anything extra after the message fails.
            // With a file it ends like "k is not a text (Param/A.json)".
            EXPECT_NE(log.find(line), std::string::npos) << c.mName << "\n" << log;
        }
    }
}

}  // namespace
