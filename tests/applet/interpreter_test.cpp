// The interpreter: starting, lines, cleaning, statements, dispatch, labels,
// values, the stack and the errors, natively on the recording host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "applet/applet.h"
#include "applet/applet_fixture.h"
#include "applet/functions.h"
#include "imaging/display.h"
#include "platform/guards.h"

namespace {

using applet_fixture::Applet;

// Wraps APPLETCleanLine for comparing with std::string; the buffer is sized like the one
// APPLETGetLine fills, one line of bytes plus a terminator.
std::string Clean(const std::string& raw)
{
    char out[APPLET_LINE_BYTES + 1];
    APPLETCleanLine(out, raw.c_str());
    return out;
}

TEST(CleanLine, Rules)
{
    // The cases pin the cleaning rules. Blanks and controls outside quotes go; a semicolon ends
    // the line even between quotes; a closing quote becomes 0x01; a decimal escape gives its byte,
    // so \065 gives A; \000, \001 and \300 give nothing; \n and \N give CR LF; case is kept. The
    // split literal "\x01" "b\"" is needed because \x01b would be read as a single longer hex
    // escape.
    const struct {
        const char* name;
        const char* raw;
        const char* cleaned;
    } cases[] = {
        {"blanks_and_comment", "  print(\"Hi there\\n\", 3) ; a comment", "print(\"Hi there\r\n\x01,3)"},
        {"tabs_and_controls_outside", "\tadd( 1 ,\r 2 )\r", "add(1,2)"},
        {"semicolon_ends_even_in_quotes", "print(\"a;b\")", "print(\"a"},
        {"escaped_semicolon", "print(\"a\\059b\")", "print(\"a;b\x01)"},
        {"decimal_escape", "\"\\065\"", "\"A\x01"},
        {"escapes_of_nothing", "\"\\000\\001\\300x\"", "\"x\x01"},
        {"short_digit_escape", "\"\\7x\"", "\"x\x01"},
        {"backslash", "\"a\\\\b\"", "\"a\\b\x01"},
        {"capital_n", "\"\\N\"", "\"\r\n\x01"},
        {"backslash_before_quote_does_not_protect_it", "\"a\\\"b\"", "\"a\x01" "b\""},
        {"backslash_at_the_end", "\"ab\\", "\"ab"},
        {"backslash_outside_quotes", "a\\b", "a\\b"},
        {"case_kept", "PrInT(\"X y\")", "PrInT(\"X y\x01)"},
        {"one_blank_line", "   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Clean(c.raw), std::string(c.cleaned)) << c.name;
}

// A 3000-byte line comes back in two pieces: 2048 bytes first, then the remaining 3000 - 2048 =
// 952. Each call returns where the next read starts, and it returns nullptr once no line is left.
TEST(GetLine, TwoThousandAndFortyEightBytesALine)
{
    const std::string text = std::string(3000, 'x') + "\nshort\n";
    char out[APPLET_LINE_BYTES + 1];
    const char* at = APPLETGetLine(out, text.c_str());
    EXPECT_EQ(std::string(out).size(), 2048u);
    at = APPLETGetLine(out, at);
    EXPECT_EQ(std::string(out).size(), 952u);
    at = APPLETGetLine(out, at);
    EXPECT_STREQ(out, "short");
    EXPECT_EQ(APPLETGetLine(out, at), nullptr);
}

// A last line without a newline still counts, so "a\n\nb" gives 3 lines. The 3000-blank line
// counts twice because it is fetched in two pieces.
TEST_F(Applet, LinesAreCountedAsTheyAreFetched)
{
    const struct {
        const char* name;
        std::string script;
        int lines;
    } cases[] = {
        {"no_text", "", 0},
        {"two_lines", "a\nb\n", 2},
        {"empty_middle", "a\n\nb", 3},
        {"long_line", std::string(3000, ' ') + "\n", 2},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Start(c.script), 1) << c.name;
        EXPECT_EQ(applet.linecount, c.lines) << c.name;
        // Each case frees the record so that the fixture's applet can be started again.
        APPLETFreeApplet(&applet);
    }
}

// A stack of 20000 is kept as given; the remaining fields show the defaults a start sets.
TEST_F(Applet, StartSetsTheRecord)
{
    ASSERT_EQ(Start("abs(1)", 20000), 1);
    EXPECT_EQ(applet.window, window);
    EXPECT_EQ(applet.stackcapacity, 20000);
    EXPECT_EQ(applet.stackdepth, 0);
    EXPECT_EQ(applet.errorline, -1);
    EXPECT_EQ(applet.errorcode, 0);
    EXPECT_EQ(applet.screenwide, 800);
    EXPECT_EQ(applet.screendeep, 600);
    EXPECT_EQ(applet.textforecolour, 0xFFFFFFu);
    EXPECT_EQ(applet.textmode, 2);
    EXPECT_EQ(applet.savercolour, 0x123456u);
    // The font, both brushes and the pen, in that order.
    const auto& calls = RecordingHost().calls;
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].op, "createFont");
    EXPECT_EQ(calls[0].args[0], 16);
    EXPECT_EQ(calls[0].args[2], 400);
    EXPECT_EQ(calls[0].text, "ARIAL");
    EXPECT_EQ(calls[1].op, "createBrush");
    EXPECT_EQ(calls[1].args[0], 0xFFFFFF);
    EXPECT_EQ(calls[2].args[0], 0x123456);
    EXPECT_EQ(calls[3].op, "createPen");
    // The fourth argument is compared with itself, so only the first three pen arguments are
    // pinned.
    EXPECT_EQ(calls[3].args, (std::vector<long>{0, 1, 0xFFFFFF, calls[3].args[3]}));
    // The start-up strings.
    EXPECT_NE(Variable("_OWN"), nullptr);
    EXPECT_EQ(Variable("_OWN")->type, 0x8002u);
    EXPECT_NE(Text("_OWN"), "");
    EXPECT_EQ(Text("_ORG"), "UNKNOWN USER") << "natively there is no organisation";
    APPLETFreeApplet(&applet);
    // Capacities below 8192, including negative ones, come out as 8192.
    ASSERT_EQ(Start("", 100), 1);
    EXPECT_EQ(applet.stackcapacity, 8192) << "small stacks are raised";
    APPLETFreeApplet(&applet);
    ASSERT_EQ(Start("", -5), 1);
    EXPECT_EQ(applet.stackcapacity, 8192);
}

TEST_F(Applet, StartFailures)
{
    // Labels are compared on their first four bytes, so :loop1 and :loop2 clash with code 13, just
    // like a real duplicate; an empty label gives code 4.
    const struct {
        const char* name;
        const char* script;
        int code;
    } cases[] = {
        {"labels_agreeing_in_four_bytes", ":loop1\n:loop2\n", 13},
        {"empty_label", "abs(1)\n:\n", 4},
        {"same_label_twice", ":a\n:a\n", 13},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Start(c.script), 0) << c.name;
        EXPECT_EQ(applet.errorcode, c.code) << c.name;
        // The error text reported by the applet must match the table text for the same code.
        EXPECT_STREQ(APPLETError(&applet), APPLETErrorText(c.code));
        // An empty problem report means every host object made before the failure was released.
        EXPECT_EQ(RecordingHostProblems(), "") << c.name << ": a failed start frees what it made";
    }
    // A block without a script.
    MovableFree(block.payload);
    block.payload = nullptr;
    EXPECT_EQ(APPLETInitApplet(&applet, window, &block, nullptr, 0, 0, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(applet.errorcode, 2);
}

// Every allocation the start makes, made to fail in turn: the start fails
// with code 2 and leaves nothing behind.
TEST_F(Applet, StartWithoutMemory)
{
    // The three labels make the start build a label table, so that allocation is among those made
    // to fail.
    const std::string script = ":a\n:b\n:c\nabs(1)\n";
    Script(script);
    int failures = 0;
    // Pass n fails the nth allocation of the init call; the first n at which init succeeds ends
    // the loop.
    for (long n = 0; n < 40; ++n) {
        FailAllocation(n);
        const int started = APPLETInitApplet(&applet, window, &block, nullptr, 0, 0, 0, nullptr, 0, nullptr, 0);
        FailAllocation(-1);
        if (started) {
            APPLETFreeApplet(&applet);
            // Success may only come after the first three allocations have been allowed through.
            EXPECT_GT(n, 2) << "the stack, the line table and a label table come first";
            break;
        }
        ++failures;
        EXPECT_EQ(applet.errorcode, 2) << n;
        EXPECT_EQ(RecordingHostProblems(), "") << n;
        EXPECT_EQ(applet.heldbytes, 0u) << n;
        EXPECT_EQ(applet.stack, nullptr);
        EXPECT_EQ(applet.labels, nullptr);
        EXPECT_EQ(applet.variables, nullptr);
        EXPECT_EQ(applet.lineoffsets, nullptr);
    }
    // A start that survived fewer than five failed allocations would skip one of the allocations
    // named here.
    EXPECT_GE(failures, 5) << "stack, line offsets, labels, _OWN, _ORG and the variable table";
}

// Scripts that call every built-in, a family each.
const struct {
    const char* family;
    const char* script;
} familyScripts[] = {
    {"flow", "declareint(@n)\ngosub(:sub)\ndo()\ninc(@n)\nwhile(islessthan(@n,3))\nif(1,:next)\n:next\nsleep(1)\n"
             "goto(:done)\n:sub\nreturn()\n:done\nend()\n"},
    {"variables", "declareint(@a,5)\ndeclarestring($s,\"text\")\ndeclarestring($e)\ndeclarearray(&r,4)\n"
                  "setarrayvalue(&r,1,7)\n@a=getarrayvalue(&r,1)\ninc(@a)\ndec(@a,2)\n"},
    {"arithmetic", "declareint(@a)\n@a=add(abs(-3),sub(mul(2,3),div(9,mod(7,4))))\n@a=pow(max(2,1),min(3,4))\n"
                   "@a=bitand(bitor(5,2),bitxor(3,1))\n@a=shiftleft(shiftright(-8,1),2)\n@a=and(or(0,1),not(0))\n"
                   "@a=isequal(isnotequal(1,2),isgreaterthan(3,islessthan(1,2)))\n"
                   "@a=isgreaterthanorequalto(1,islessthanorequalto(2,3))\n@a=random(10)\n"},
    {"strings", "declarestring($s,\"hello\")\ndeclarestring($t)\ndeclareint(@a)\nstrcpy($t,$s)\nstrcat($t,\" world\")\n"
                "strsub($t,$s,1,3)\nstrfromint($t,1234)\nstrfromchar($t,65)\nstrgettime($t)\n@a=strlen($s)\n"
                "@a=strcmp($s,$t)\n@a=strcmpi($s,\"HELLO\")\n@a=strgetchar($s,1)\nstrupr($s)\nstrlwr($s)\n"
                "@a=getsystemtime()\n"},
    {"graphics", "print(\"a\",1,2,3,4,5,6,7,8,\"b\")\nsetfont(\"Arial\",20,1,0,0)\nsetposition(5,6)\n"
                 "settextforecolor(255)\nsettextbackcolor(0)\nsettexttransparent(1)\ndeclareint(@a)\n"
                 "@a=makecolor(1,2,3)\n@a=getfixedcolor(4)\n@a=getsyscolor(5)\n@a=getsavercolor()\n"
                 "@a=getscreenwidth()\n@a=getscreendepth()\n@a=getscreenbits()\n@a=gethorizontalpos()\n"
                 "@a=getverticalpos()\n@a=gettextlength(\"abc\")\n@a=gettextdepth(\"abc\")\n"
                 "savegraphicstate()\nsetbrushcolor(9)\nsetpencolor(9,2)\nparagraphtext(\"some words\",0,0,50,1,2)\n"
                 "restoregraphicstate()\nsetdrawingoffset(3,4)\nsavegraphicstate()\nclearscreen(7)\n"},
    {"shapes", "declarearray(&p,8)\nsetarrayvalue(&p,2,10)\nsetarrayvalue(&p,5,10)\nfillrect(1,2,3,4)\n"
               "framerect(1,2,3,4)\nfillellipse(1,2,3,4)\nframeellipse(1,2,3,4)\nfillroundrect(1,2,30,40,5,6)\n"
               "frameroundrect(1,2,30,40,5,6)\nline(1,2,3,4)\nsetpixel(1,2,3)\ngetpixel(1,2)\n"
               "drawedge(1,2,3,4,5,6)\nframepolygon(&p,4)\nfillpolygon(&p,4)\nbeziercurve(&p,4)\n"
               "arc(0,0,20,20,0,90)\nframepie(0,0,20,20,0,90)\nfillpie(0,0,20,20,0,90)\n"
               "drawgradient(0,255,0,0,100,50,1)\n"},
    {"pictures", "declareint(@w)\ndeclareint(@h)\ndeclareint(@b)\ndrawpicture(1,5,6)\ndrawpicture(2,5,6,1,3)\n"
                 "drawpicture(32512,1,2)\ngetpicturedimensions(1,@w,@h,@b)\ncopyscreenarea(0,0,1,1,10,10)\n"
                 "savescreenarea(1,1,10,10)\nsavescreenarea(2,2,20,20)\nrestorescreenarea(4,4)\n"},
    {"sound", "playsound(1)\nplaysound(2)\nissoundplaying()\nkillsound()\nbeep(0)\n"},
};

TEST_F(Applet, EveryAllocationOfEveryFamilyCanFail)
{
    // Pictures and sound objects numbered 1 and 2 are added so that drawpicture and playsound find
    // what they name.
    Pictures();
    const uint8_t wave[] = {1, 0, 1, 0, 0x40, 0x1f, 0, 0, 0x40, 0x1f, 0, 0, 1, 0, 8, 0, 128, 129};
    const char midi[] = "MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0";
    const std::pair<uint32_t, std::string> sounds[] = {{TAG_WAVE, std::string(reinterpret_cast<const char*>(wave), sizeof wave)},
                                                       {TAG_MIDI, std::string(midi, sizeof midi - 1)}};
    for (int i = 0; i < 2; ++i) {
        APPLETOBJECT object{};
        object.tag = sounds[i].first;
        object.number = i + 1;
        object.data = MovableAlloc(GMEM_MOVEABLE, sounds[i].second.size());
        // The lock guard gives a writable pointer to the movable block while the sound bytes are
        // copied in.
        std::memcpy(GlobalLockGuard<char>(object.data).get(), sounds[i].second.data(), sounds[i].second.size());
        AddAppletObject(&block.sounds, &block.soundCount, &object);
    }
    // Every family runs at 24 and at 8 bits; the depth is set back to 24 afterwards for later
    // tests.
    for (const int bits : {24, 8})
        for (const auto& family : familyScripts) {
            SCOPED_TRACE(std::string(family.family) + " at " + std::to_string(bits) + " bits");
            devicebits = bits;
            EveryAllocationFails(family.script);
        }
    devicebits = 24;

    // Together the scripts call every built-in.
    for (const APPLETFUNCTION& row : AppletFunctions()) {
        bool called = false;
        for (const auto& family : familyScripts)
            called = called || std::string(family.script).find(std::string(row.name) + "(") != std::string::npos;
        EXPECT_TRUE(called) << row.name;
    }
}

TEST_F(Applet, FreeingTwiceDoesNothingMore)
{
    ASSERT_EQ(Start("declarestring($s,\"text\")\ndo()\nnosuchthing(1)\n"), 1);
    EXPECT_EQ(Run(), 8);
    EXPECT_EQ(applet.errorline, 2);
    // Freeing clears the stack and font but keeps the error code and line for later reporting.
    APPLETFreeApplet(&applet);
    EXPECT_EQ(applet.errorcode, 8) << "the code stays";
    EXPECT_EQ(applet.errorline, 2);
    EXPECT_EQ(applet.stack, nullptr);
    EXPECT_EQ(applet.font, nullptr);
    APPLETFreeApplet(&applet);
    EXPECT_EQ(applet.errorcode, 8) << "popping the empty stack leaves no code 1";
}

struct ScriptCase {
    const char* name;
    const char* script;
    // Run gives -1 when the script finishes without an error.
    int result;       // of the last line run
    // Lines count from zero.
    int errorline;    // -1: none recorded
};

// Built-in names ignore case but labels do not, so :Top does not satisfy goto(:top). end() stops
// with result -1 yet still records its line. if(0,...) never looks up its label, so a missing one
// passes. A lone reference or number does nothing.
const ScriptCase scripts[] = {
    {"empty", "", -1, -1},
    {"comments_and_blanks", "; nothing\n   \n\t\nabs(1) ; one\n", -1, -1},
    {"unknown_name", "abs(1)\nfrobnicate(2)\n", 8, 1},
    {"names_ignore_case", "ABS(1)\nAbS(2)\n", -1, -1},
    {"label_case_counts", ":Top\ngoto(:top)\n", 14, 1},
    {"semicolon_in_quotes", "strlen(\"a;b\")\n", 5, 0},
    {"unclosed_string", "strlen(\"abc)\n", 5, 0},
    {"missing_parenthesis", "abs(1\n", 5, 0},
    {"no_parenthesis", "abs\n", 5, 0},
    {"plus_is_a_call", "abs(+5)\n", 5, 0},
    {"end_stops", "abs(1)\nend()\nfrobnicate()\n", -1, 1},
    {"end_with_arguments", "end(1)\n", 11, 0},
    {"assignment_undeclared", "@x=5\n", 9, 0},
    {"assignment_to_a_string", "declarestring($x)\n@x=5\n", 10, 1},
    {"assignment_without_equals", "declareint(@x)\n@x\n", 5, 1},
    {"assignment_of_an_undeclared_reference", "declareint(@x)\n@x=@y\n", 9, 1},
    {"assignment_of_a_string_variable", "declarestring($a)\ndeclarestring($b)\n@b=@a\n", 10, 2},
    {"lone_references_do_nothing", "$x\n&y\n-3\n12\n", -1, -1},
    {"while_before_do", "while(1)\n", 1, 0},
    {"while_on_a_return_marker", ":sub\ngoto(:go)\n:go\ngosub(:w)\n:w\nwhile(1)\n", 15, 5},
    {"return_on_a_do_marker", "do()\nreturn()\n", 7, 1},
    {"return_without_gosub", "return()\n", 1, 0},
    {"declared_twice_in_a_loop", "do()\ndeclareint(@n)\nwhile(1)\n", 3, 1},
    {"divide_by_zero", "div(5,0)\n", 12, 0},
    {"missing_label", "goto(:nowhere)\n", 14, 0},
    {"label_argument_of_the_wrong_kind", "goto(5)\n", 14, 0},
    {"if_zero_with_missing_label", "if(0,:nowhere)\nabs(1)\n", -1, -1},
};

TEST_F(Applet, Scripts)
{
    // Every case starts on a fresh record and frees it before the next case begins.
    for (const ScriptCase& c : scripts) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Start(c.script), 1);
        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(applet.errorline, c.errorline);
        APPLETFreeApplet(&applet);
    }
}

TEST_F(Applet, AssignmentAndReferences)
{
    // @count goes from 3 to 3 + 1 = 4; @c2 copies it, and the bare "@c2=" keeps that same 4.
    ASSERT_EQ(Start("declareint(@count,3)\n@count=add(@count,1)\ndeclareint(@c2)\n@c2=@count\n@c2=\n"), 1);
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Int("count"), 4);
    EXPECT_EQ(Int("c2"), 4) << "an empty expression assigns the previous result";
}

TEST_F(Applet, LoopsAndSubroutines)
{
    // A do with the condition 0 runs its body once; a counted loop; a
    // subroutine returning to the line after its gosub.
    ASSERT_EQ(Start("declareint(@once)\n"
                    "declareint(@n)\n"
                    "declareint(@sub)\n"
                    "do()\n"
                    "inc(@once)\n"
                    "while(0)\n"
                    "do()\n"
                    "inc(@n)\n"
                    "while(islessthan(@n,10))\n"
                    "gosub(:twice)\n"
                    "gosub(:twice)\n"
                    "end()\n"
                    ":twice\n"
                    "inc(@sub,2)\n"
                    "return()\n"),
              1);
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Int("once"), 1);
    EXPECT_EQ(Int("n"), 10);
    EXPECT_EQ(Int("sub"), 4);
    // Each do is closed by its while and each gosub by its return, so no records are left on the
    // stack.
    EXPECT_EQ(applet.stackdepth, 0) << "markers taken by while and return";
}

TEST_F(Applet, EndlessLoopRunsALineAtATime)
{
    ASSERT_EQ(Start(":top\ndeclareint(@x)\n:again\ninc(@x)\ngoto(:again)\n"), 1);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(APPLETProcessLine(&applet, window), 0);
    EXPECT_EQ(Int("x"), 999);
}

TEST_F(Applet, JumpsTakeEffectForTheNextLine)
{
    // The first call declares; the second call's goto only sets the next line, so inc(@a,100)
    // never runs and @a ends at 1.
    ASSERT_EQ(Start("declareint(@a)\ngoto(:there)\ninc(@a,100)\n:there\ninc(@a)\n"), 1);
    EXPECT_EQ(APPLETProcessLine(&applet, window), 0);
    EXPECT_EQ(APPLETProcessLine(&applet, window), 0);
    EXPECT_EQ(applet.nextline, 3) << "the label line runs next, doing nothing";
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Int("a"), 1);
}

// With a capacity of 8192 at most 8191 records fit: do markers pile up until
// a goto's frame would need the 8192nd record.
TEST_F(Applet, StackCapacityRule)
{
    ASSERT_EQ(Start(":top\ndo()\ngoto(:top)\n", 8192), 1);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(applet.errorline, 2);
    EXPECT_EQ(applet.stackdepth, 8191);
    APPLETFreeApplet(&applet);

    // The direct pushes show the same limit: 8191 pushes succeed, the 8192nd returns 1, and the
    // depth does not change.
    ASSERT_EQ(Start("", 8192), 1);
    VALUE v;
    APPLETMakeValue(&v, VALUE_INT, 7, 0);
    for (int i = 0; i < 8191; ++i)
        ASSERT_EQ(APPLETPush(&applet, &v), 0) << i;
    EXPECT_EQ(APPLETPush(&applet, &v), 1);
    EXPECT_EQ(applet.stackdepth, 8191);
}

// Only the first four bytes of a name are kept, low byte first, so "ab" packs as 0x61 + 0x62 * 256
// = 0x6261. Names that agree in those four bytes are the same name.
TEST_F(Applet, NamesPackFourBytes)
{
    EXPECT_EQ(APPLETMakeVariableName("count"), APPLETMakeVariableName("coun"));
    EXPECT_EQ(APPLETMakeVariableName("count"), APPLETMakeVariableName("counter"));
    EXPECT_NE(APPLETMakeVariableName("Total"), APPLETMakeVariableName("total"));
    EXPECT_EQ(APPLETMakeVariableName(""), 0u);
    EXPECT_EQ(APPLETMakeVariableName("ab"), 0x6261u);
    // @counter and @count pack alike, so the second declaration fails with code 3.
    ASSERT_EQ(Start("declareint(@counter)\ndeclareint(@count)\n"), 1);
    EXPECT_EQ(Run(), 3);
    APPLETFreeApplet(&applet);
    // @Total and @total pack differently, so @total is never declared.
    ASSERT_EQ(Start("declareint(@Total)\ninc(@total)\nabs(@total)\n"), 1);
    EXPECT_EQ(Run(), 9) << "inc leaves an undeclared variable alone; abs does not";
}

TEST_F(Applet, WindowGoneTerminates)
{
    ASSERT_EQ(Start("add(1,2)\n"), 1);
    // Resetting the owner takes the window away, and the next line then ends with code 6.
    owner.reset();
    EXPECT_EQ(APPLETProcessLine(&applet, window), 6);
}

TEST_F(Applet, NestingAsDeepAsALineAllows)
{
    std::string line;
    int depth = 0;
    // Each level takes "abs(" and ")".
    while (5 * (depth + 1) + 2 <= APPLET_LINE_BYTES) {
        line = "abs(" + line;
        ++depth;
    }
    line += "-7" + std::string(static_cast<size_t>(depth), ')');
    ASSERT_LE(line.size(), static_cast<size_t>(APPLET_LINE_BYTES));
    ASSERT_EQ(Start(line + "\n"), 1);
    EXPECT_EQ(APPLETProcessLine(&applet, window), 0);
    // The innermost abs turns -7 into 7, and each outer abs keeps it; every level's records are
    // popped again.
    EXPECT_EQ(APPLETGetIntFromValue(&returnvalue), 7);
    EXPECT_EQ(applet.stackdepth, 0);
}

TEST_F(Applet, ErrorTexts)
{
    // Code 17 has a text of its own while 18 and -1 do not, so out-of-range codes fall back to the
    // same text.
    EXPECT_STREQ(APPLETErrorText(0), "Ok");
    EXPECT_STREQ(APPLETErrorText(13), "Label previously declared");
    EXPECT_STREQ(APPLETErrorText(17), "Too many animations running");
    EXPECT_STREQ(APPLETErrorText(18), "Unknown error");
    EXPECT_STREQ(APPLETErrorText(-1), "Unknown error");
}

TEST(BuiltinTable, NamesAreUniqueAndFound)
{
    // Looking up each row's own name and length must return that very row, which also proves that
    // no earlier row shares its name. Rows with ANY_COUNT have no upper bound to check.
    const auto& table = AppletFunctions();
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(FindAppletFunction(table[i].name, table[i].length), &table[i]) << table[i].name;
        EXPECT_NE(table[i].args.kinds, nullptr) << table[i].name;
        if (table[i].args.max != ANY_COUNT) {
            EXPECT_LE(table[i].args.min, table[i].args.max) << table[i].name;
        }
    }
    // Lookup ignores case, and only whole names match, so "addx" finds nothing.
    EXPECT_EQ(FindAppletFunction("ADD", 3), FindAppletFunction("add", 3));
    EXPECT_EQ(FindAppletFunction("addx", 4), nullptr);
}

}  // namespace
