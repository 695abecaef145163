// Hostile scripts meet the named limits (code 2) at the limit, not before.
#include <gtest/gtest.h>

#include <string>

#include "applet/applet_fixture.h"
#include "platform/limits.h"

namespace {

using applet_fixture::Applet;

// A distinct name of four letters for each number below 26^4.
std::string Name(int n)
{
    std::string name;
    for (int i = 0; i < 4; ++i, n /= 26)
        name += static_cast<char>('a' + n % 26);
    return name;
}

TEST_F(Applet, StackSizeLimit)
{
    EXPECT_EQ(Start("", APPLET_MAX_STACK), 1);
    EXPECT_EQ(applet.stackcapacity, APPLET_MAX_STACK);
    APPLETFreeApplet(&applet);
    EXPECT_EQ(Start("", APPLET_MAX_STACK + 1L), 0);
    EXPECT_EQ(applet.errorcode, 2);
    EXPECT_EQ(Start("", 0x7FFFFFFF), 0);
    EXPECT_EQ(applet.errorcode, 2);
}

TEST_F(Applet, LabelLimit)
{
    std::string script;
    for (int i = 0; i < APPLET_MAX_LABELS; ++i)
        script += ":" + Name(i) + "\n";
    EXPECT_EQ(Start(script), 1);
    EXPECT_EQ(applet.labelcount, APPLET_MAX_LABELS);
    APPLETFreeApplet(&applet);
    EXPECT_EQ(Start(script + ":" + Name(APPLET_MAX_LABELS) + "\n"), 0);
    EXPECT_EQ(applet.errorcode, 2);
}

TEST_F(Applet, LineLimit)
{
    const std::string lines(static_cast<size_t>(APPLET_MAX_LINES), '\n');
    EXPECT_EQ(Start(lines), 1);
    EXPECT_EQ(applet.linecount, APPLET_MAX_LINES);
    APPLETFreeApplet(&applet);
    EXPECT_EQ(Start(lines + "\n"), 0);
    EXPECT_EQ(applet.errorcode, 2);
}

TEST_F(Applet, VariableLimit)
{
    std::string script;
    // Two start-up strings are variables already.
    for (int i = 0; i < APPLET_MAX_VARIABLES - 2; ++i)
        script += "declareint(@" + Name(i) + ")\n";
    ASSERT_EQ(Start(script + "declareint(@" + Name(APPLET_MAX_VARIABLES) + ")\n"), 1);
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(applet.variablecount, APPLET_MAX_VARIABLES);
    EXPECT_EQ(applet.errorline, APPLET_MAX_VARIABLES - 2);
}

// A string doubling in a loop stops at the string limit.
TEST_F(Applet, StringLimit)
{
    ASSERT_EQ(Start("declarestring($s,\"0123456789abcdef\")\n"
                    "declareint(@n)\n"
                    ":top\n"
                    "@n=strlen($s)\n"
                    "strcat($s,$s)\n"
                    "goto(:top)\n"),
              1);
    EXPECT_EQ(Run(), 2);
    // The string as it was before the step that would pass the limit.
    EXPECT_LE(APPLETHeldSize(reinterpret_cast<void*>(Variable("s")->value)), APPLET_MAX_STRING_BYTES);
    EXPECT_GT(static_cast<uint32_t>(Int("n")), APPLET_MAX_STRING_BYTES / 4);
}

// Arrays declared until the applet holds its limit of bytes.
TEST_F(Applet, HeldBytesLimit)
{
    const uint64_t arrayBytes = 32767 * 4;
    const uint64_t fitting = APPLET_MAX_HELD_BYTES / arrayBytes;
    std::string script;
    for (uint64_t i = 0; i < fitting + 1; ++i)
        script += "declarearray(&" + Name(static_cast<int>(i)) + ",32767)\n";
    ASSERT_EQ(Start(script), 1);
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(static_cast<uint64_t>(applet.errorline), fitting) << "the first array past the limit";
    EXPECT_LE(applet.heldbytes, APPLET_MAX_HELD_BYTES);
}

}  // namespace
