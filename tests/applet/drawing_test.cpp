// The graphics, shape and picture built-ins on the recording host: what
// they ask the host to draw, their arguments' counts, kinds and defaults,
// the graphics state, and the limits on what a script may save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "applet/applet_fixture.h"
#include "imaging/dib.h"
#include "imaging/display.h"
#include "platform/limits.h"
#include "show/objects.h"

namespace {

using applet_fixture::Applet;

// Builds on the Applet fixture and its recording host, which keeps each host call as an operation
// name, its arguments and its text.
class Drawing : public Applet {
protected:
    // The calls of one operation, in order.
    std::vector<HOSTCALL> Calls(const std::string& op)
    {
        // The recording keeps every call since it was last cleared, in order; this returns only
        // those of one operation.
        std::vector<HOSTCALL> found;
        for (const HOSTCALL& call : RecordingHost().calls)
            if (call.op == op)
                found.push_back(call);
        return found;
    }

    // Runs a script to its end; its final result.
    int RunScript(const std::string& script)
    {
        // Calls are cleared again after Start so that only the run's own calls are looked at; a
        // failed start gives -1000 minus the error code.
        APPLETFreeApplet(&applet);
        RecordingHost().calls.clear();
        if (!Start(script))
            return -1000 - applet.errorcode;
        RecordingHost().calls.clear();
        return Run();
    }

    // The tests read a built-in's result from returnvalue after its line has run.
    int32_t Result() const { return APPLETGetIntFromValue(&returnvalue); }

    // Adds the pictures to the block before writing the script, then starts with the saver colour
    // 0x123456. It gives APPLETInitApplet's own result, which is 1 when the applet starts.
    int StartWithPictures(const std::string& script)
    {
        Pictures();
        Applet::Script(script);
        RecordingHost().calls.clear();
        return APPLETInitApplet(&applet, window, &block, nullptr, 0, 0x123456, 0, block.pictures, block.pictureCount,
                                nullptr, 0);
    }
};

// One call of a built-in: its code and result, and the host call it made
// (its operation and leading arguments), or none.
struct CallCase {
    // One script line, without its newline.
    const char* line;
    // What APPLETProcessLine gives for the line: 0 when it ran, otherwise the error code.
    int code;
    // The value of returnvalue after the line.
    int32_t result;
    const char* op;                 // nullptr: the host is asked to do nothing that draws
    std::vector<long> args;         // leading arguments of that call
    // When set, the text the host call must carry.
    const char* text = nullptr;
};

// The codes seen here are 11 for a wrong number of arguments, 4 for a wrong kind and 16 for a
// picture number with no picture. makecolor keeps the low byte of each part: 300 gives 0x2C, -1
// gives 0xFF and 2 stays, so the colour is 0x02FF2C. In setfont, bold gives weight 700 and
// otherwise 400, the angle goes in tenths (90 gives 900), and a wrong face or height falls back to
// ARIAL or 16.
const CallCase calls[] = {
    // Counts: a wrong one draws nothing.
    {"fillrect(1,2,3)", 11, 1, nullptr, {}},
    {"framepolygon(&a)", 11, 0, nullptr, {}},
    {"drawgradient(0,255,0,0,10,10)", 11, 0, nullptr, {}},
    {"drawpicture(1,2)", 11, 1, nullptr, {}},
    {"clearscreen(1,2)", 11, 1, nullptr, {}},
    {"print()", 11, 0, nullptr, {}},
    {"setfont(\"Arial\",20,1,0)", 11, 1, nullptr, {}},
    {"paragraphtext(\"text\",0,0,50)", 11, 0, nullptr, {}},
    // Kinds: code 4 and the default, the work done all the same.
    {"setpencolor(\"x\",3)", 4, 1, "createPen", {6, 3, 0}},
    {"setpencolor(255)", 11, 1, nullptr, {}},
    {"setfont(5,20,1,0,0)", 4, 1, "createFont", {20, 0, 700, 0, 0}, "ARIAL"},
    {"setfont(\"Times\",\"big\",0,1,1,90)", 4, 1, "createFont", {16, 900, 400, 1, 1}, "Times"},
    {"setfont(\"Courier\",12,0,0,0,45,\"more\",7)", 0, 1, "createFont", {12, 450, 400, 0, 0}, "Courier"},
    {"fillrect(\"x\",2,3,4)", 4, 1, "shape", {SHAPE_RECTANGLE, 1}},
    {"paragraphtext(5,0,0,50,0)", 4, 0, nullptr, {}},
    {"gettextlength(5)", 4, 0, nullptr, {}},
    {"gettextlength(\"abc\")", 0, 24, "measure", {3}, "abc"},
    {"gettextdepth(\"abc\")", 0, 16, "measure", {3}, "abc"},
    // Results.
    {"makecolor(300,-1,2)", 0, 0x02FF2C, nullptr, {}},
    {"makecolor(1,2)", 11, 0, nullptr, {}},
    {"getfixedcolor(-5)", 0, 0, nullptr, {}},
    {"getfixedcolor(1000)", 0, 0xFFFFFF, nullptr, {}},
    {"getfixedcolor(224)", 0, 0x0000FF, nullptr, {}},
    {"getfixedcolor(3)", 0, 0xFF0000, nullptr, {}},
    {"getfixedcolor(37)", 0, 0x552424, nullptr, {}},
    {"getsyscolor(40)", 0, 0x181818, "sysColour", {24}},
    {"getsyscolor(-3)", 0, static_cast<int32_t>(0xFDFDFD), "sysColour", {-3}},
    {"getsavercolor()", 0, 0x123456, nullptr, {}},
    {"getsavercolor(1)", 11, 0x123456, nullptr, {}},
    {"getscreenwidth()", 0, 800, nullptr, {}},
    {"getscreendepth(9)", 11, 600, nullptr, {}},
    {"getscreenbits()", 0, 24, nullptr, {}},
    {"setpixel(3,4,255)", 0, 255, "setPixel", {3, 4, 255}},
    {"getpixel(3,4)", 0, 0x0403, "getPixel", {3, 4}},
    {"drawedge(1,2,3,4,10,15)", 0, 1, "edge", {1, 2, 3, 4, 10, 15}},
    {"fillroundrect(1,2,30,40,5,6)", 0, 1, "shape", {SHAPE_ROUNDRECT, 1}},
    {"frameellipse(1,2,30,40)", 0, 1, "shape", {SHAPE_ELLIPSE, 0}},
    {"clearscreen()", 0, 1, "fill", {0x123456, 0}, "client"},
    {"clearscreen(255)", 0, 1, "fill", {255, 0}, "client"},
    {"drawpicture(32516,5,6)", 0, 1, "drawIcon", {32516, 5, 6}},
    {"drawpicture(0,5,6)", 16, 1, nullptr, {}},
    {"drawpicture(-3,5,6)", 16, 1, nullptr, {}},
    {"drawpicture(99,5,6)", 16, 1, nullptr, {}},
    {"copyscreenarea(-5,3,10,10,19,19)", 0, 1, "putArea", {0, 0, 3}},
};

TEST_F(Drawing, CountsKindsDefaultsAndResults)
{
    // Each line starts as a script of its own, and exactly one line is run. When no host call is
    // expected, none of the drawing operations may appear; otherwise exactly one call of the
    // operation must match each leading argument given.
    for (const CallCase& c : calls) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(Start(std::string(c.line) + "\n"), 1);
        RecordingHost().calls.clear();
        EXPECT_EQ(APPLETProcessLine(&applet, window), c.code);
        EXPECT_EQ(Result(), c.result);
        if (c.op == nullptr) {
            for (const char* drawing : {"shape", "print", "drawText", "fill", "bands", "drawDib", "drawIcon"})
                EXPECT_TRUE(Calls(drawing).empty()) << drawing;
        } else {
            const std::vector<HOSTCALL> made = Calls(c.op);
            ASSERT_EQ(made.size(), 1u) << c.op;
            // The bitmap handle of putArea is the host's own.
            for (size_t i = std::string(c.op) == "putArea" ? 1 : 0; i < c.args.size(); ++i) {
                EXPECT_EQ(made[0].args[i], c.args[i]) << c.op << " argument " << i;
            }
            if (c.text) {
                EXPECT_EQ(made[0].text, c.text);
            }
        }
        APPLETFreeApplet(&applet);
    }
}

TEST_F(Drawing, GraphicsFieldsChange)
{
    // settexttransparent sets textmode to 1 for any non-zero argument, here 5, and to 2 for 0. The
    // second offset (7, 8) replaces the first.
    ASSERT_EQ(RunScript("settexttransparent(5)\nsettextforecolor(255)\nsettextbackcolor(65280)\nsetdrawingoffset(3,4)\n"
                     "setdrawingoffset(7,8)\nsetposition(9,10)\n"),
              -1);
    EXPECT_EQ(applet.textmode, 1);
    EXPECT_EQ(applet.textforecolour, 255u);
    EXPECT_EQ(applet.textbackcolour, 65280u);
    EXPECT_EQ(applet.xoffset, 7) << "the offset is absolute";
    EXPECT_EQ(applet.yoffset, 8);
    EXPECT_EQ(applet.xpos, 9);
    ASSERT_EQ(RunScript("settexttransparent(0)\n"), -1);
    EXPECT_EQ(applet.textmode, 2);
}

TEST_F(Drawing, PrintMovesThePositionWithoutTheOffset)
{
    // At 8 pixels a character, print("ab") at (10, 10) under the offset (100, 50) goes to the host
    // at (110, 60) and moves xpos to 26, without the offset; the second print then goes to 100 +
    // 26 = 126. The recorded text ends each argument with '|', and the result 4 counts the
    // characters of "a", "12" and "b".
    RecordingHost().textWidth = 8;
    ASSERT_EQ(RunScript("setdrawingoffset(100,50)\nsetposition(10,10)\nprint(\"ab\")\ndeclareint(@x)\n"
                     "@x=gethorizontalpos()\nprint(\"a\",12,\"b\")\n"),
              -1);
    const auto prints = Calls("print");
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].args[0], 110);
    EXPECT_EQ(prints[0].args[1], 60);
    EXPECT_EQ(prints[0].text, "ab|");
    EXPECT_EQ(Int("x"), 10 + 16);
    EXPECT_EQ(prints[1].args[0], 126) << "the second print goes on after the first";
    EXPECT_EQ(prints[1].text, "a|12|b|");
    EXPECT_EQ(Result(), 4);
}

TEST_F(Drawing, PrintArguments)
{
    // Each case gives the run's code and, for its one print call, the recorded text and the
    // result, which counts the characters printed: "-7" and "hi" give 2, and an empty string plus
    // "x" gives 1. A string left open stops with code 5 before anything is printed. An undeclared
    // variable (9), a label (4) or an int or array named as a string (4) prints as nothing, while
    // the rest of the line is still printed.
    const struct {
        const char* script;
        int result;
        const char* text;
        int code;
    } cases[] = {
        {"declareint(@n,-7)\nprint(@n)\n", 2, "-7|", 0},
        {"declarestring($s,\"hi\")\nprint($s)\n", 2, "hi|", 0},
        {"declarestring($s)\nprint($s,\"x\")\n", 1, "|x|", 0},
        {"print(\"no end\n", 0, nullptr, 5},
        {"print(@none,\"x\")\n", 1, "|x|", 9},
        {"print(:label,\"x\")\n", 1, "|x|", 4},
        {"declareint(@i,9)\nprint($i)\n", 0, "|", 4},
        {"declarearray(&a,4)\nprint($a)\n", 0, "|", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(RunScript(c.script), c.code ? c.code : -1);
        if (c.text) {
            ASSERT_EQ(Calls("print").size(), 1u);
            EXPECT_EQ(Calls("print")[0].text, c.text);
            EXPECT_EQ(Result(), c.result);
        }
        APPLETFreeApplet(&applet);
    }
}

TEST_F(Drawing, ParagraphBoxMarginAndFill)
{
    ASSERT_EQ(RunScript("setdrawingoffset(5,6)\nsettextbackcolor(255)\nparagraphtext(\"words\",10,20,3,7,4)\n"), -1);
    const auto layouts = Calls("layoutText");
    ASSERT_EQ(layouts.size(), 1u);
    // The box from (x, y) with the offset, 10 wide (3 is raised), 10 high
    // before the layout; alignment's low two bits, word breaks, no prefix.
    EXPECT_EQ(layouts[0].args, (std::vector<long>{layouts[0].args[0], 15, 26, 25, 42, 0x813}));
    // The laid-out box (15, 26, 25, 42) is 16 high; grown by the margin 4 it becomes (11, 22, 29,
    // 46), and the result 24 is that height plus both margins.
    const auto fills = Calls("fill");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].args, (std::vector<long>{11, 22, 29, 46, 255, 0})) << "the laid-out box grown by the margin";
    ASSERT_EQ(Calls("drawText").size(), 1u);
    EXPECT_EQ(Calls("drawText")[0].args[4], 0x813);
    EXPECT_EQ(Result(), 16 + 2 * 4);

    ASSERT_EQ(RunScript("settexttransparent(1)\nparagraphtext(\"words\",0,0,100,0)\n"), -1);
    EXPECT_TRUE(Calls("fill").empty()) << "transparent text: no fill";
    RecordingHost().drawTextResult = 0;
    ASSERT_EQ(RunScript("paragraphtext(\"words\",0,0,100,0,9)\n"), -1);
    EXPECT_EQ(Result(), 0) << "a failed drawing gives 0";
}

TEST_F(Drawing, SavedStatesComeBackInReverseOrder)
{
    // Three pens are made and two states are saved. The first restore brings back position 5 and
    // the second brings back position 0; the third finds nothing saved and stops the script with
    // code 1. args[3] of the first createPen is taken as the handle that call returned.
    ASSERT_EQ(RunScript("setpencolor(1,1)\nsavegraphicstate()\nsetpencolor(2,2)\nsetposition(5,5)\nsavegraphicstate()\n"
                     "setpencolor(3,3)\nsetposition(9,9)\nrestoregraphicstate()\ndeclareint(@a)\n"
                     "@a=gethorizontalpos()\nrestoregraphicstate()\ndeclareint(@b)\n@b=gethorizontalpos()\n"
                     "restoregraphicstate()\n"),
              1);
    EXPECT_EQ(Int("a"), 5);
    EXPECT_EQ(Int("b"), 0);
    EXPECT_EQ(applet.savedstates, 0);
    // The pens of the states came back: the first one (width 1) is current.
    const auto pens = Calls("createPen");
    ASSERT_EQ(pens.size(), 3u);
    EXPECT_EQ(applet.pen, reinterpret_cast<HPEN>(static_cast<uintptr_t>(pens[0].args[3])));
}

TEST_F(Drawing, RestoreTakesWhateverIsOnTop)
{
    // The return marker left by gosub is on top, so restoregraphicstate stops with code 7 but
    // still takes the marker off. A saved screen area on top is taken off the same way.
    // restorescreenarea gives code 1 when nothing is saved and code 7 when a saved state is on
    // top.
    EXPECT_EQ(RunScript("gosub(:sub)\n:sub\nrestoregraphicstate()\n"), 7);
    EXPECT_EQ(applet.stackdepth, 0) << "the return marker is lost";
    EXPECT_EQ(RunScript("savescreenarea(0,0,9,9)\nrestoregraphicstate()\n"), 7);
    EXPECT_EQ(applet.savedareas, 0) << "the lost area went with its bitmap";
    EXPECT_EQ(RunScript("restorescreenarea(0,0)\n"), 1);
    EXPECT_EQ(RunScript("savegraphicstate()\nrestorescreenarea(0,0)\n"), 7);
    EXPECT_EQ(applet.savedstates, 0);
}

// States and areas left on the stack when the applet ends go with it, the
// objects inside the states too (the fixture checks that none is left).
TEST_F(Drawing, WhatTheStackHoldsGoesWithTheApplet)
{
    // Both endings stop the run with a non-zero result (-1 and error 8) while two states and one
    // area are still saved. Freeing the applet must release them, and the recording host must
    // report no problems.
    for (const char* ending : {"end()\n", "nosuchthing()\n"}) {
        SCOPED_TRACE(ending);
        ASSERT_NE(RunScript(std::string("setfont(\"A\",9,0,0,0)\nsavegraphicstate()\nsetbrushcolor(5)\n"
                                     "savegraphicstate()\nsavescreenarea(0,0,99,99)\n") +
                         ending),
                  0);
        EXPECT_EQ(applet.savedstates, 2);
        EXPECT_EQ(applet.savedareas, 1);
        APPLETFreeApplet(&applet);
        EXPECT_EQ(RecordingHostProblems(), "");
    }
}

// Saved states and areas that a line takes off the stack in the wrong
// place (as an argument, by while or return, after an error on the line)
// are released there; those that stay go with the applet, once.
TEST_F(Drawing, SavesTakenOffTheStackAnywhereAreReleasedOnce)
{
    // Each script takes a saved state or area off the stack somewhere other than its own restore:
    // nested as an argument, in a line with a wrong number of arguments, by while or return, or by
    // a restore of the wrong kind or with a wrong argument. After freeing, heldbytes must be back
    // to 0 and the host must report nothing.
    for (const char* script :
         {"fillrect(0,0,savegraphicstate(10,10))\n", "fillrect(0,0,savescreenarea(0,0,9,9,9))\n",
          "fillrect(0,0,savescreenarea(0,0,9,9),1)\n", "fillrect(savegraphicstate(),0,0,1)\n",
          "savescreenarea(0,0,9,9)\nwhile(0)\n", "savegraphicstate()\nreturn()\n",
          "savescreenarea(0,0,9,9)\nrestoregraphicstate(1)\n", "savegraphicstate()\nrestorescreenarea(1,\"x\")\n",
          "savescreenarea(0,0,9,9)\nrestorescreenarea(0,\"x\")\n", "savegraphicstate()\nrestoregraphicstate(1)\n"}) {
        SCOPED_TRACE(script);
        RunScript(script);
        APPLETFreeApplet(&applet);
        EXPECT_EQ(applet.heldbytes, 0u);
        EXPECT_EQ(RecordingHostProblems(), "");
    }
}

TEST_F(Drawing, SavedStatesAndAreasAreLimited)
{
    // One save more than APPLET_MAX_SAVED_STATES: the last save fails with code 2, the count stays
    // at the limit, and errorline equals the limit, which is the index of that last line counted
    // from 0.
    std::string saves;
    for (int i = 0; i <= APPLET_MAX_SAVED_STATES; ++i)
        saves += "savegraphicstate()\n";
    EXPECT_EQ(RunScript(saves), 2);
    EXPECT_EQ(applet.savedstates, APPLET_MAX_SAVED_STATES);
    EXPECT_EQ(applet.errorline, APPLET_MAX_SAVED_STATES);
    APPLETFreeApplet(&applet);

    // Full screens of 800 x 600 until the pixels run out.
    const uint64_t fitting = APPLET_MAX_SAVED_PIXELS / (800 * 600);
    EXPECT_EQ(RunScript(":top\nsavescreenarea(-10,-10,2000,2000)\ngoto(:top)\n"), 2);
    EXPECT_EQ(static_cast<uint64_t>(applet.savedareas), fitting);
    EXPECT_LE(applet.savedpixels, APPLET_MAX_SAVED_PIXELS);
    APPLETFreeApplet(&applet);

    // Empty areas take no pixels but count.
    EXPECT_EQ(RunScript(":top\nsavescreenarea(5,5,1,1)\ngoto(:top)\n"), 2);
    // An area whose right and bottom lie before its left and top, as in (5, 5, 1, 1), is empty, so
    // here APPLET_MAX_SAVED_AREAS is the limit that stops the loop.
    EXPECT_EQ(applet.savedareas, APPLET_MAX_SAVED_AREAS);
}

TEST_F(Drawing, PointLists)
{
    // Each case gives the run's code, the result and the number of points in the one shape call.
    // An array gives half its length in points: 7 entries with 10 asked for draw 3, and the result
    // is that count. Too few points (1 for a polygon, or 3 for a bezier of 5), a negative count or
    // an int in place of an array give code 4; an undeclared name gives code 9; nothing is drawn
    // in any of these.
    const struct {
        const char* script;
        int code;
        int32_t result;
        int points;       // points drawn; -1: nothing drawn
    } cases[] = {
        {"declarearray(&a,7)\nframepolygon(&a,10)\n", 0, 3, 3},
        {"declarearray(&a,7)\nframepolygon(&a,1)\n", 4, 1, -1},
        {"declarearray(&a,6)\nbeziercurve(&a,5)\n", 4, 3, -1},
        {"declarearray(&a,10)\nbeziercurve(&a,5)\n", 0, 5, 5},
        {"declarearray(&a,10)\nfillpolygon(&a,-2)\n", 4, -2, -1},
        {"fillpolygon(&nothing,4)\n", 9, 4, -1},
        {"declareint(@a)\nfillpolygon(&a,4)\n", 4, 0, -1},
        {"fillpolygon(@a,4)\n", 9, 4, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(RunScript(c.script), c.code ? c.code : -1);
        EXPECT_EQ(Result(), c.result);
        const auto shapes = Calls("shape");
        if (c.points < 0) {
            EXPECT_TRUE(shapes.empty());
        } else {
            ASSERT_EQ(shapes.size(), 1u);
            // Each shape call carries 12 values ahead of its points, then an x and a y for each
            // point.
            EXPECT_EQ(shapes[0].args.size(), 12u + 2 * static_cast<size_t>(c.points));
        }
        APPLETFreeApplet(&applet);
    }
    // The points with the offset, read in pairs.
    ASSERT_EQ(RunScript("declarearray(&a,4)\nsetarrayvalue(&a,0,1)\nsetarrayvalue(&a,1,2)\nsetarrayvalue(&a,2,3)\n"
                     "setarrayvalue(&a,3,4)\nsetdrawingoffset(10,20)\nfillpolygon(&a,2)\n"),
              -1);
    // Entries 0 to 3 are read as the points (1, 2) and (3, 4), each moved by (10, 20).
    const std::vector<long> args = Calls("shape")[0].args;
    EXPECT_EQ(std::vector<long>(args.end() - 4, args.end()), (std::vector<long>{11, 22, 13, 24}));
}

TEST_F(Drawing, RadialPointsOfArcsAndPies)
{
    // Arguments from index 4 are the bounding box and then the start and end points passed to the
    // host. For a 100 by 50 box, 0 degrees gives (100, 25) and 45 degrees gives (100, -25), and
    // both -10 and 400 give the same point as 0 degrees.
    const struct {
        const char* line;
        std::vector<long> coords;
    } cases[] = {
        {"arc(0,0,100,50,0,45)", {0, 0, 100, 50, 100, 25, 100, -25}},
        {"arc(0,0,100,50,-10,400)", {0, 0, 100, 50, 100, 25, 100, 25}},
        {"framepie(0,0,100,100,90,270)", {0, 0, 100, 100, 50, 0, 50, 100}},
        {"fillpie(0,0,100,100,30,60)", {0, 0, 100, 100, 100, 25, 100, -50}},
        {"arc(0,0,100,100,135,225)", {0, 0, 100, 100, 0, 0, 0, 100}},
        {"arc(0,0,100,100,300,359)", {0, 0, 100, 100, 100, 150, 100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(RunScript(std::string(c.line) + "\n"), -1);
        const auto shapes = Calls("shape");
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(std::vector<long>(shapes[0].args.begin() + 4, shapes[0].args.end()), c.coords);
        APPLETFreeApplet(&applet);
    }
    // The offset moves every point.
    ASSERT_EQ(RunScript("setdrawingoffset(1000,2000)\narc(0,0,100,50,0,45)\n"), -1);
    // Every coordinate, box and points alike, moves by (1000, 2000).
    const std::vector<long> moved = Calls("shape")[0].args;
    EXPECT_EQ(std::vector<long>(moved.begin() + 4, moved.end()),
              (std::vector<long>{1000, 2000, 1100, 2050, 1100, 2025, 1100, 1975}));
}

TEST_F(Drawing, GradientBands)
{
    // Each band is five values: left, top, right, bottom and colour. Black to red over rows 0 to
    // 256 gives 256 one-pixel bands, band k running from row k to k + 1.
    ASSERT_EQ(RunScript("drawgradient(0,255,0,0,100,256,1)\n"), -1);
    EXPECT_EQ(Result(), 0);
    const auto bands = Calls("bands");
    ASSERT_EQ(bands.size(), 1u);
    const std::vector<long>& b = bands[0].args;
    ASSERT_EQ(b.size(), 256u * 5);
    for (int k = 0; k < 256; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(b[5 * k + 1], k) << "one-pixel bands";
        EXPECT_EQ(b[5 * k + 3], k + 1);
        EXPECT_EQ(b[5 * k + 4], k == 0 ? 0 : k - 1) << "red goes 0, 0, 1, 2, ...";
    }
    // Left to right over 100 pixels: overlapping bands, 256 of them.
    ASSERT_EQ(RunScript("drawgradient(16777215,0,10,0,110,5,0)\n"), -1);
    // Left to right from 10 to 110 there are fewer pixels than bands but still 256 bands, so they
    // overlap: the first runs from 10 to 11 in white, and the last ends at 110.
    const std::vector<long> across = Calls("bands")[0].args;
    ASSERT_EQ(across.size(), 256u * 5);
    EXPECT_EQ(across[0], 10);
    EXPECT_EQ(across[2], 11);
    EXPECT_EQ(across[5 * 255 + 2], 110);
    EXPECT_EQ(across[4], 0xFFFFFF);
    ASSERT_EQ(RunScript("drawgradient(0,255,0,5,100,5,1)\n"), -1);
    EXPECT_TRUE(Calls("bands").empty()) << "no span, nothing drawn";
    ASSERT_EQ(RunScript("drawgradient(0,255,0,-2147483648,100,2147483647,1)\n"), -1);
    EXPECT_EQ(Calls("bands")[0].args.size(), 256u * 5) << "a span of 32 bits still has 256 bands";
}

TEST_F(Drawing, LineMovesThePosition)
{
    // line(1,2,30,40) under the offset (5, 5) is drawn from (6, 7) to (35, 45) and leaves the
    // position at (30, 40), without the offset, so print adds the offset once more and starts at
    // (35, 45).
    ASSERT_EQ(RunScript("setdrawingoffset(5,5)\nline(1,2,30,40)\nprint(\"x\")\n"), -1);
    const auto shapes = Calls("shape");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].args[0], SHAPE_LINE);
    EXPECT_EQ(std::vector<long>(shapes[0].args.begin() + 4, shapes[0].args.begin() + 8),
              (std::vector<long>{6, 7, 35, 45}));
    EXPECT_EQ(Calls("print")[0].args[0], 35) << "print starts where the line ended";
    EXPECT_EQ(Calls("print")[0].args[1], 45);
}

TEST_F(Drawing, ExtremeCoordinatesStayWithin32Bits)
{
    // With offsets and coordinates at the limits of 32 bits, INT32_MAX plus INT32_MAX stays
    // INT32_MAX and INT32_MIN plus INT32_MIN stays INT32_MIN, and the script still runs to its
    // end. Only fillrect and framepie make shape calls.
    ASSERT_EQ(RunScript("setdrawingoffset(2147483647,-2147483648)\nfillrect(2147483647,-2147483648,1,1)\n"
                     "framepie(-2147483648,-2147483648,2147483647,2147483647,45,300)\n"
                     "paragraphtext(\"x\",2147483647,2147483647,2147483647,3,2147483647)\n"
                     "savescreenarea(2147483647,2147483647,-2147483648,-2147483648)\nrestorescreenarea(5,5)\n"),
              -1);
    const auto shapes = Calls("shape");
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].args[4], INT32_MAX);
    EXPECT_EQ(shapes[0].args[5], INT32_MIN);
}

TEST_F(Drawing, Pictures)
{
    // Each drawDib call records the picture, x, y, the transparent flag and its colour. No picture
    // has the number 32512, so it goes to drawIcon with the offset added: (1, 2) becomes (101,
    // 202).
    ASSERT_EQ(StartWithPictures("drawpicture(1,5,6)\ndrawpicture(2,7,8,0,255)\ndrawpicture(1,0,0,1)\n"
                                "setdrawingoffset(100,200)\ndrawpicture(32512,1,2)\n"),
              1);
    EXPECT_EQ(Run(), -1);
    const auto dibs = Calls("drawDib");
    ASSERT_EQ(dibs.size(), 3u);
    EXPECT_EQ(dibs[0].args[1], 5);
    EXPECT_EQ(dibs[0].args[3], 0) << "three arguments: drawn whole";
    EXPECT_EQ(dibs[1].args[3], 1) << "five arguments: through the transparent colour";
    EXPECT_EQ(dibs[1].args[4], 255);
    EXPECT_EQ(dibs[2].args[3], 0) << "four arguments: the reduction only";
    EXPECT_EQ(Calls("drawIcon")[0].args, (std::vector<long>{32512, 101, 202}));
}

TEST_F(Drawing, PicturesOnPaletteDisplaysAreReducedCopies)
{
    // before is read before the script and pictures are added, so the four blocks that remain
    // afterwards are theirs.
    const long before = LiveMovableBlocks();
    // An 8-bit display makes pictures go through reduced copies and fills through the nearest
    // displayable colour; the depth is set back to 24 before the checks.
    devicebits = 8;
    ASSERT_EQ(StartWithPictures("drawpicture(1,0,0)\ndrawpicture(1,0,0,1)\nclearscreen()\n"
                                "paragraphtext(\"x\",0,0,50,0)\n"),
              1);
    EXPECT_EQ(Run(), -1);
    devicebits = 24;
    APPLETOBJECT picture;
    FindNumberedAppletObject(&picture, block.pictures, block.pictureCount, 1);
    for (const HOSTCALL& call : Calls("drawDib"))
        EXPECT_NE(call.args[0], static_cast<long>(reinterpret_cast<uintptr_t>(picture.data)))
            << "a reduced copy is drawn";
    for (const HOSTCALL& call : Calls("fill"))
        EXPECT_EQ(call.args.back(), 1) << "fills take the nearest displayable colour";
    // The script, the picture list and its two pictures stay; the reduced
    // copies are freed.
    EXPECT_EQ(LiveMovableBlocks(), before + 4);
}

TEST_F(Drawing, PictureDimensions)
{
    // Each case gives the run's code and the three variables afterwards, all declared as -1. With
    // @w given twice, @w ends as the width 6. A string in the height's place gives code 4 and
    // writes nothing; an undeclared @s gives code 10 after the width has already been written.
    const struct {
        const char* script;
        int code;
        int w, h, bits;
    } cases[] = {
        {"getpicturedimensions(1,@w,@h,@b)\n", 0, 6, 4, 24},
        {"getpicturedimensions(2,@w,@h,@b)\n", 0, 3, 2, 8},
        {"getpicturedimensions(32517,@w,@h,@b)\n", 0, 32, 32, 4},
        {"getpicturedimensions(0,@w,@h,@b)\n", 16, -1, -1, -1},
        {"getpicturedimensions(1,@w,@w,@b)\n", 0, 6, -1, 24},
        {"getpicturedimensions(1,@w,$s,@b)\n", 4, -1, -1, -1},
        {"getpicturedimensions(1,@w,@s,@b)\n", 10, 6, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(StartWithPictures(std::string("declareint(@w,-1)\ndeclareint(@h,-1)\ndeclarestring($s)\n"
                                                "declareint(@b,-1)\n") +
                                    c.script),
                  1);
        EXPECT_EQ(Run(), c.code ? c.code : -1);
        EXPECT_EQ(Int("w"), c.w);
        EXPECT_EQ(Int("h"), c.h);
        EXPECT_EQ(Int("b"), c.bits);
        APPLETFreeApplet(&applet);
    }
}

TEST_F(Drawing, ScreenAreas)
{
    // The offset (1, 2) turns the inclusive area (10, 10, 19, 19) into the capture (11, 12, 21,
    // 22). A capture's args[4] is the bitmap the host returned and putArea's args[0] is the bitmap
    // drawn back, so the first put takes the second capture's bitmap. The second put lands at (30,
    // 40) plus the offset, (31, 42).
    ASSERT_EQ(RunScript("setdrawingoffset(1,2)\nsavescreenarea(10,10,19,19)\nsavescreenarea(0,0,4,4)\n"
                     "restorescreenarea(0,0)\nrestorescreenarea(30,40)\n"),
              -1);
    const auto captures = Calls("captureArea");
    ASSERT_EQ(captures.size(), 2u);
    EXPECT_EQ(std::vector<long>(captures[0].args.begin(), captures[0].args.begin() + 4),
              (std::vector<long>{11, 12, 21, 22})) << "inclusive: 10 x 10, with the offset";
    const auto puts = Calls("putArea");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].args[0], captures[1].args[4]) << "the area saved last comes back first";
    EXPECT_EQ(std::vector<long>(puts[0].args.begin() + 1, puts[0].args.end()), (std::vector<long>{1, 2}));
    EXPECT_EQ(puts[1].args[0], captures[0].args[4]);
    EXPECT_EQ(std::vector<long>(puts[1].args.begin() + 1, puts[1].args.end()), (std::vector<long>{31, 42}));
    EXPECT_EQ(Calls("deleteObject").size(), 2u) << "each bitmap goes when it is drawn back";

    // The source (0, 0, 9, 9) moves with the offset (100, 0) and is captured as (100, 0, 110, 10).
    // The destination (-5, 3) takes no offset, and its x is raised to 0.
    ASSERT_EQ(RunScript("setdrawingoffset(100,0)\ncopyscreenarea(-5,3,0,0,9,9)\n"), -1);
    const std::vector<long> source = Calls("captureArea")[0].args;
    const std::vector<long> destination = Calls("putArea")[0].args;
    EXPECT_EQ(std::vector<long>(source.begin(), source.begin() + 4), (std::vector<long>{100, 0, 110, 10}))
        << "the source moves with the offset";
    EXPECT_EQ(std::vector<long>(destination.begin() + 1, destination.end()), (std::vector<long>{0, 3}))
        << "the destination does not";
    // With captures failing, copyscreenarea and savescreenarea get no bitmap, yet the script still
    // runs to its end with -1.
    RecordingHost().failCapture = true;
    ASSERT_EQ(RunScript("copyscreenarea(0,0,0,0,9,9)\nsavescreenarea(0,0,9,9)\nrestorescreenarea(0,0)\n"), -1);
    EXPECT_TRUE(Calls("putArea").empty()) << "nothing captured, nothing drawn";
}

}  // namespace
