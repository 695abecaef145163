// The applet linter: a table of small scripts and the findings each must
// give (code, line, column), scripts that must be clean, and for a sample
// of errors, the interpreter stopping with the code the finding predicts.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "applet/applet_fixture.h"
#include "lint/lint.h"
#include "platform/limits.h"

namespace {

using applet_fixture::Applet;

// The code of one finding and where it starts: line and column, both counted from 1.
struct EXPECTED {
    const char* code;
    int line, column;
};

struct LINTCASE {
    const char* name;
    std::string script;
    std::vector<EXPECTED> findings;
};

// Renders the findings as text, so a failed comparison shows what the linter actually said.
std::string Describe(const std::vector<FINDING>& findings)
{
    std::string text;
    for (const FINDING& f : findings)
        text += FindingText("script", f) + "\n";
    return text;
}

// abs(abs(...abs(1)...)): `calls` calls, each in the one before.
std::string Nested(int calls)
{
    // Opens `calls` parentheses before the 1 and closes as many after it, so Nested(2) is
    // "abs(abs(1))\n".
    std::string text;
    for (int i = 0; i < calls; ++i)
        text += "abs(";
    text += "1";
    for (int i = 0; i < calls; ++i)
        text += ")";
    return text + "\n";
}

// Columns count from 1 at the token a finding concerns: in "  fillrect(1,2,3)" it is 3 after two
// spaces, in "abs( \"x\")" it is 6 at the string, and a line of 2100 spaces is reported at 2048.
const std::vector<LINTCASE> cases = {
    {"clean loop", "declareint(@n)\ndo()\ninc(@n)\nwhile(islessthan(@n,3))\n", {}},
    {"clean subroutine", "gosub(:draw)\nend()\n:draw\nfillrect(0,0,10,10)\nreturn()\n", {}},
    {"clean strings", "declarestring($s,\"a\\059b\")\nstrcat($s,$_OWN)\nprint($s,12,\"x\") ; a comment\n", {}},
    {"unknown name", "prnt(\"x\")\n", {{"unknown-function", 1, 1}}},
    {"argument count", "declareint(@n)\n  fillrect(1,2,3)\n", {{"argument-count", 2, 3}}},
    {"label where an integer goes", "abs(:top)\n:top\n", {{"argument-kind", 1, 5}}},
    {"string where an integer goes", "abs( \"x\")\n", {{"argument-kind", 1, 6}}},
    {"literal where a variable goes", "declareint(5)\n", {{"argument-kind", 1, 12}}},
    {"undeclared label", "goto(:nowhere)\n", {{"undeclared-label", 1, 6}}},
    {"label case", ":Top\ngoto(:top)\n", {{"label-case", 2, 6}}},
    {"labels agree in four bytes", ":loop1\n:loop2\nend()\n", {{"duplicate-label", 2, 1}}},
    {"empty label", ":\n", {{"empty-label", 1, 1}}},
    {"variable used before its declaration", "inc(@n,add(@x,1))\ndeclareint(@x)\n",
     {{"undeclared-variable", 1, 5}, {"undeclared-variable", 1, 12}}},
    {"variable declared twice", "declareint(@n)\ndeclarestring($n)\n", {{"duplicate-variable", 2, 15}}},
    {"names agree in four bytes", "declareint(@count)\ndeclareint(@counter)\n", {{"duplicate-variable", 2, 12}}},
    {"declaration in a loop", ":top\ndeclareint(@n)\nsleep(10)\ngoto(:top)\n", {{"declaration-in-loop", 2, 12}}},
    {"integer variable used as a string", "declareint(@n)\nstrlen($n)\n", {{"variable-kind", 2, 8}}},
    {"semicolon in a string", "print(\"a;b\")\n", {{"semicolon-in-string", 1, 9}}},
    {"unclosed string", "print(\"ab)\n", {{"unclosed-string", 1, 7}}},
    {"hexadecimal", "abs(0x1F)\n", {{"number-reads-differently", 1, 5}}},
    {"digits and letters", "abs(12abc)\n", {{"number-reads-differently", 1, 5}}},
    {"plus sign", "abs(+5)\n", {{"plus-number", 1, 5}}},
    {"while without do", "while(0)\n", {{"while-without-do", 1, 1}}},
    {"return without gosub", "return()\n", {{"return-without-gosub", 1, 1}}},
    {"lines after goto", "goto(:end)\nabs(1)\n:end\n", {{"unreachable", 2, 1}}},
    {"lines after end", "end()\n\nabs(1)\n", {{"unreachable", 3, 1}}},
    {"endless loop", ":top\nfillrect(0,0,5,5)\ngoto(:top)\n", {{"endless-loop", 3, 6}}},
    {"loop with a way out", "declareint(@n)\n:top\ninc(@n)\nif(isequal(@n,9),:out)\ngoto(:top)\n:out\n", {}},
    {"missing parenthesis", "abs(1\n", {{"missing-parenthesis", 1, 1}}},
    {"assignment without =", "declareint(@n)\n@n\n", {{"syntax", 2, 1}}},
    {"suppressed", "return() ; lint: ignore return-without-gosub\n", {}},
    {"suppression that silences nothing", "abs(1) ; lint: ignore unreachable\n", {{"unused-suppression", 1, 10}}},
    {"long line", std::string(2100, ' ') + "abs(1)\n", {{"line-too-long", 1, 2048}}},
    // Calls nested to the linter's depth are checked; one more is said and
    // the rest of the line left (the linter's reading must not overflow its
    // stack on a hostile script).
    {"nested to the limit", Nested(LINT_MAX_NESTING), {}},
    {"nested past the limit", Nested(LINT_MAX_NESTING + 1), {{"nesting", 1, 1}}},
};

TEST(Lint, FindingsOfEachScript)
{
    for (const LINTCASE& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FINDING> got = LintScript(c.script);
        // Turning findings into tuples compares code, line and column of every finding in order,
        // so one extra or missing finding fails the case too.
        std::vector<std::tuple<std::string, int, int>> want, have;
        for (const EXPECTED& e : c.findings)
            want.emplace_back(e.code, e.line, e.column);
        for (const FINDING& f : got)
            have.emplace_back(f.code, f.line, f.column);
        EXPECT_EQ(have, want) << Describe(got);
    }
}

TEST(Lint, TextAndJson)
{
    const std::vector<FINDING> findings = LintScript("prnt(1)\n");
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(FindingText("a.txt", findings[0]), "a.txt:1:1: error: no built-in is called \"prnt\" [unknown-function]");
    // Quotes in the file name and in the message are escaped in the JSON, and the array ends with
    // a newline.
    EXPECT_EQ(FindingsJson({{"a \"b\".txt", findings[0]}}),
              "[{\"file\": \"a \\\"b\\\".txt\", \"line\": 1, \"column\": 1, \"severity\": \"error\", \"code\": "
              "\"unknown-function\", \"message\": \"no built-in is called \\\"prnt\\\"\"}]\n");
}

// Every error of the table that the player stops on: the interpreter stops
// there with the predicted code (a start failure for the label errors).
class LintAgainstPlayer : public Applet {};

// Each script is checked against the player at most once, on its first error finding that has a
// player code.
TEST_F(LintAgainstPlayer, ErrorsStopThePlayerWithTheirCode)
{
    int checked = 0;
    for (const LINTCASE& c : cases) {
        for (const FINDING& f : LintScript(c.script)) {
            // Warnings, and errors the player does not stop on (player code 0), have nothing to
            // compare.
            if (!f.error || f.playerCode == 0)
                continue;
            SCOPED_TRACE(std::string(c.name) + ": " + f.code);
            // Frees what the previous case left before this script starts.
            APPLETFreeApplet(&applet);
            // Label errors stop the applet at its start, so only the error code can be compared
            // there.
            if (!Start(c.script)) {
                EXPECT_EQ(applet.errorcode, f.playerCode) << "the start fails with another code";
            } else {
                Run(1000);
                EXPECT_EQ(applet.errorcode, f.playerCode);
                // errorline counts from 0 and finding lines from 1.
                EXPECT_EQ(applet.errorline + 1, f.line);
            }
            ++checked;
            break;
        }
    }
    // At least 15 scripts must reach the player, so the filter above cannot quietly skip almost
    // every case.
    EXPECT_GE(checked, 15);
}

}  // namespace
