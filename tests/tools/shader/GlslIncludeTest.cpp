#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shader/GlslInclude.h"
#include "support/TempDir.h"

namespace {

using yoha::test::TempDir;

// Nested includes resolve beside the file that names them; the search path serves what is not
// beside it; an include under #if goes in whatever the condition; a file taken in twice appears
// twice (only a chain back to itself is refused).
TEST(GlslInclude, ResolvesBesideThenSearchPathInPlace) {
    TempDir dir;
    dir.write("src/Main.glsl",
              "#version 450 core\n#include \"Local.glsl\"\n#if FEATURE\n  #  include \"Shared.glsl\"  // "
              "x\n#endif\n"
              "#include \"Local.glsl\"\nvoid main() {}\n");
    dir.write("src/Local.glsl", "float local;");  // no final newline
    dir.write("inc/Shared.glsl", "#include \"Inner.glsl\"\nfloat shared;\n");
    dir.write("inc/Inner.glsl", "float inner;\n");
    dir.write("other/Inner.glsl", "float wrong;\n");
    const tools::GLSL_TEXT_T out = tools::resolveGlslIncludes(
        (dir / "src/Main.glsl").string(), {(dir / "other").string(), (dir / "inc").string()});
    ASSERT_TRUE(out.mbOk) << out.mError;
    // Inner.glsl is found beside Shared.glsl before the search path's other/Inner.glsl.
    EXPECT_EQ(
        out.mText,
        "#version 450 core\nfloat local;\n#if FEATURE\nfloat inner;\nfloat shared;\n#endif\nfloat local;\n"
        "void main() {}\n");
    EXPECT_EQ(out.mFiles.size(), 5u);
}

TEST(GlslInclude, RefusesBrokenIncludes) {
    struct CASE_T {
        const char* name;
        const char* main;
        const char* error;  // part of the message
    };
    const CASE_T cases[] = {
        {"missing file", "\n#include \"Gone.glsl\"\n", "Main.glsl:2: cannot find \"Gone.glsl\""},
        {"angle brackets", "#include <Common.glsl>\n", "Main.glsl:1: an include names one file"},
        {"text after the name", "#include \"A.glsl\" float x;\n", "Main.glsl:1: an include names one file"},
        {"empty name", "#include \"\"\n", "Main.glsl:1: an include names one file"},
        {"chain back to itself", "#include \"A.glsl\"\n", "includes itself"},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("Main.glsl", c.main);
        dir.write("A.glsl", "#include \"B.glsl\"\n");
        dir.write("B.glsl", "#include \"Main.glsl\"\n");
        const tools::GLSL_TEXT_T out = tools::resolveGlslIncludes((dir / "Main.glsl").string(), {});
        EXPECT_FALSE(out.mbOk);
        EXPECT_NE(out.mError.find(c.error), std::string::npos) << out.mError;
        EXPECT_TRUE(out.mText.empty());
    }
    const tools::GLSL_TEXT_T missing = tools::resolveGlslIncludes("/nonexistent/Main.glsl", {});
    EXPECT_FALSE(missing.mbOk);
    EXPECT_NE(missing.mError.find("cannot read"), std::string::npos) << missing.mError;
}

// Quotes, backslashes, tabs and bytes outside printable ASCII are escaped; a byte written in
// octal keeps its three digits so a following digit cannot join the escape.
TEST(GlslInclude, CxxLiteralEscapes) {
    EXPECT_EQ(tools::toCxxLiteral(""), "\"\"");
    EXPECT_EQ(tools::toCxxLiteral("a\nb"), "\"a\\n\"\n    \"b\"");
    EXPECT_EQ(tools::toCxxLiteral("\"\\\t\x01"
                                  "7\xC3"),
              "\"\\\"\\\\\\t\\0017\\303\"");
}

}  // namespace
