// The control, variable, arithmetic, logic, string and time built-ins: a
// table of one-line expressions, then scripts for what needs variables.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

#include "applet/applet_fixture.h"

namespace {

using applet_fixture::Applet;

// In this table, code 11 marks a wrong argument count, 12 division by zero, 4 an argument of the
// wrong kind and 9 an undeclared variable. Code 0 is success.
struct ExpressionCase {
    // Numeric literals are read up to the first non-digit, so "12abc" gives 12 and "0x1F" gives 0.
    // Spaces inside a number are skipped, and a bare "-" reads as 0. Values beyond 32 bits
    // saturate to INT_MAX or INT_MIN.
    const char* expression;
    // The int the global returnvalue must hold after the line, even when the line failed. strcmp
    // gives 1 when one text starts the other, so "" matches anything, and it is case-sensitive.
    // strcmpi folds letters only, so "[" and "{" stay different. strgetchar clamps a negative
    // index to 0 and reads byte 255 as unsigned.
    int32_t result;
    int code;
};

// Arithmetic wraps in 32 bits. For example, 65536 * 65537 = 2^32 + 65536 leaves 65536, and
// pow(2,32) leaves 0. Shift counts are taken mod 32: 33 acts as 1 and -1 as 31. div by 0 returns
// its first argument with code 12. INT_MIN / -1 gives INT_MIN without trapping. A negative
// exponent gives 0 unless the base is 1 or -1.
const ExpressionCase expressions[] = {
    // Literals.
    {"abs(12abc)", 12, 0},
    {"abs(-)", 0, 0},
    {"abs(0x1F)", 0, 0},
    {"abs(1 000)", 1000, 0},
    {"abs(99999999999)", INT_MAX, 0},
    {"add(-99999999999,0)", INT_MIN, 0},
    {"abs()", 0, 11},
    // Arithmetic.
    {"abs(-5)", 5, 0},
    {"abs(-2147483648)", INT_MIN, 0},
    {"add(2147483647,1)", INT_MIN, 0},
    {"sub(-2147483648,1)", INT_MAX, 0},
    {"mul(65536,65537)", 65536, 0},
    {"div(7,2)", 3, 0},
    {"div(-7,2)", -3, 0},
    {"mod(-7,2)", -1, 0},
    {"mod(7,-2)", 1, 0},
    {"div(5,0)", 5, 12},
    {"mod(5,0)", 0, 12},
    {"div(-2147483648,-1)", INT_MIN, 0},
    {"mod(-2147483648,-1)", 0, 0},
    {"pow(2,10)", 1024, 0},
    {"pow(2,31)", INT_MIN, 0},
    {"pow(2,32)", 0, 0},
    {"pow(3,-1)", 0, 0},
    {"pow(1,-5)", 1, 0},
    {"pow(-1,-3)", -1, 0},
    {"pow(0,-1)", 0, 0},
    {"pow(10,100)", 0, 0},
    {"pow(2)", 1, 11},
    {"max(-3,2)", 2, 0},
    {"min(-3,2)", -3, 0},
    // Bits and logic.
    {"bitand(12,10)", 8, 0},
    {"bitor(12,10)", 14, 0},
    {"bitxor(12,10)", 6, 0},
    {"shiftleft(1,33)", 2, 0},
    {"shiftleft(1,-1)", INT_MIN, 0},
    {"shiftright(-8,1)", -4, 0},
    {"shiftright(-8,32)", -8, 0},
    {"shiftright(8,2)", 2, 0},
    {"and(2,3)", 1, 0},
    {"and(2,0)", 0, 0},
    {"or(0,0)", 0, 0},
    {"or(0,-1)", 1, 0},
    {"not(0)", 1, 0},
    {"not(7)", 0, 0},
    {"isequal(3,3)", 1, 0},
    {"isnotequal(3,3)", 0, 0},
    {"isgreaterthan(-1,-2)", 1, 0},
    {"islessthan(-1,-2)", 0, 0},
    {"isgreaterthanorequalto(2,2)", 1, 0},
    {"islessthanorequalto(3,2)", 0, 0},
    {"random(0)", 0, 0},
    {"random(1)", 0, 0},
    {"random(-1)", 0, 0},
    // Arguments of the wrong kind: code 4, the default, the work still done.
    {"add(\"x\",3)", 3, 4},
    {"add(:label,3)", 3, 4},
    {"add($s,3)", 3, 4},
    {"add(@nothing,3)", 3, 9},
    // Strings and time with literals.
    {"strlen(\"hello\")", 5, 0},
    {"strlen(\"\")", 0, 0},
    {"strcmp(\"abc\",\"abcdef\")", 1, 0},
    {"strcmp(\"\",\"anything\")", 1, 0},
    {"strcmp(\"ABC\",\"abc\")", 0, 0},
    {"strcmpi(\"ABC\",\"abc\")", 1, 0},
    {"strcmpi(\"AB[\",\"ab{\")", 0, 0},
    {"strgetchar(\"abc\",1)", 'b', 0},
    {"strgetchar(\"abc\",-5)", 'a', 0},
    {"strgetchar(\"\\255\",0)", 255, 0},
    {"strgetchar(5,0)", 0, 4},
    {"strlen()", 0, 11},
    {"strcpy($d)", 1, 11},
    {"strsub($d)", 16, 11},
    {"strfromint($d)", -1, 11},
    {"strgettime(1,2)", -1, 11},
};

TEST_F(Applet, Expressions)
{
    for (const ExpressionCase& c : expressions) {
        SCOPED_TRACE(c.expression);
        // Start must return 1. A single APPLETProcessLine then runs the one line of the script.
        ASSERT_EQ(Start(std::string(c.expression) + "\n"), 1);
        EXPECT_EQ(APPLETProcessLine(&applet, window), c.code);
        EXPECT_EQ(applet.errorcode, c.code);
        EXPECT_EQ(returnvalue.type, VALUE_INT);
        EXPECT_EQ(APPLETGetIntFromValue(&returnvalue), c.result);
        // The call must have popped its arguments and frame, even when it ended with an error.
        EXPECT_EQ(applet.stackdepth, 0) << "arguments and frame taken";
        // Freed before the next Start; TearDown frees the last applet once more.
        APPLETFreeApplet(&applet);
    }
}

TEST_F(Applet, RandomStaysWithinTheMagnitude)
{
    // random(-5) uses the argument's magnitude, giving 0 to 4. After declareint, each pass of
    // three lines runs the label, the assignment and the goto, so r is checked after every draw.
    ASSERT_EQ(Start("declareint(@r)\n:top\n@r=random(-5)\ngoto(:top)\n"), 1);
    APPLETProcessLine(&applet, window);
    for (int i = 0; i < 300; ++i) {
        APPLETProcessLine(&applet, window);
        APPLETProcessLine(&applet, window);
        APPLETProcessLine(&applet, window);
        ASSERT_GE(Int("r"), 0);
        ASSERT_LE(Int("r"), 4);
    }
}

TEST_F(Applet, Variables)
{
    ASSERT_EQ(Start("declareint(@a,7)\n"
                    "declareint(@b)\n"
                    "inc(@a)\n"
                    "dec(@b,5)\n"
                    "declarestring($s,\"hi\")\n"
                    "declarestring($e)\n"
                    "declarearray(&one,0)\n"
                    "declarearray(&big,100000)\n"
                    "setarrayvalue(&big,32766,42)\n"
                    "declareint(@g)\n"
                    "@g=getarrayvalue(&big,32766)\n"
                    "declareint(@up)\n"
                    "@up=inc(@nothing,3)\n"
                    "declareint(@down)\n"
                    "@down=dec(@nothing,3)\n"),
              1);
    // Here -1 is what Run returns once every line has run without an error.
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Int("a"), 8);
    EXPECT_EQ(Int("b"), -5);
    // The stored bytes carry the 0x01 end marker that Text stops at, plus what follows it up to
    // the zero byte.
    EXPECT_EQ(Raw("s"), std::string("hi\x01)"));
    EXPECT_EQ(Raw("e"), "") << "16 zero bytes";
    // An array's type keeps 0x8100 in its low bits and the element count in its top 16. A count of
    // 0 becomes 1, and 100000 is capped at 32767.
    EXPECT_EQ(Variable("one")->type, 0x8100u | (1u << 16));
    EXPECT_EQ(Variable("big")->type, 0x8100u | (32767u << 16));
    // 32766 is the last valid index of the capped array.
    EXPECT_EQ(Int("g"), 42);
    // inc and dec of an undeclared variable do not stop the script.
    EXPECT_EQ(Int("up"), 3) << "an undeclared variable: the step";
    EXPECT_EQ(Int("down"), -3);
}

TEST_F(Applet, VariableErrors)
{
    const struct {
        const char* name;
        const char* script;
        int result;
    } cases[] = {
        {"array_index_past_the_end", "declarearray(&a,100000)\ngetarrayvalue(&a,32767)\n", 4},
        {"array_index_negative", "declarearray(&a,3)\nsetarrayvalue(&a,-1,5)\n", 4},
        {"not_an_array", "declareint(@a)\ngetarrayvalue(&a,0)\n", 4},
        {"undeclared_array", "getarrayvalue(&a,0)\n", 9},
        {"array_count", "declarearray(&a)\n", 11},
        {"inc_of_a_string", "declarestring($a)\ninc(@a)\n", 10},
        {"declare_with_the_wrong_reference", "declareint($a)\n", 4},
        {"name_taken_by_another_kind", "declareint(@a)\ndeclarestring($a)\n", 3},
        {"string_initial_of_the_wrong_kind", "declarestring($a,5)\n", 4},
    };
    // Run returns the error code of the first failing line. Examples: index 32767 is past the
    // capped array (4), inc of a string gives 10, and a name already taken by another kind gives
    // 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Start(c.script), 1);
        EXPECT_EQ(Run(), c.result);
        APPLETFreeApplet(&applet);
    }
}

TEST_F(Applet, StringsAndVariables)
{
    ASSERT_EQ(Start("declarestring($s)\n"
                    "strcpy($s,\"hello\")\n"
                    "declareint(@n)\n"
                    "@n=strlen($s)\n"
                    "strcat($s,\"world\")\n"
                    "declarestring($e)\n"
                    "strcat($e,\"only\")\n"
                    "declarestring($num)\n"
                    "declareint(@w)\n"
                    "@w=strfromint($num,-42)\n"
                    "declarestring($sub)\n"
                    "strsub($sub,\"abcdef\",0,6)\n"
                    "declarestring($bc)\n"
                    "declareint(@taken)\n"
                    "@taken=strsub($bc,$sub,3,1)\n"
                    "declarestring($none)\n"
                    "declareint(@zero)\n"
                    "@zero=strsub($none,$sub,-1,100)\n"
                    "declarestring($hell)\n"
                    "strsub($hell,$num,0,100)\n"
                    "declarestring($mix)\n"
                    "strcpy($mix,\"aZ9!\\128b\")\n"
                    "strupr($mix)\n"
                    "declarestring($lower)\n"
                    "strcpy($lower,\"ABc\")\n"
                    "strlwr($lower)\n"
                    "declareint(@t)\n"
                    "declarestring($time)\n"
                    "@t=strgettime($time)\n"
                    "declarestring($c65)\n"
                    "declarestring($c321)\n"
                    "declarestring($c0)\n"
                    "declarestring($c1)\n"
                    "declareint(@r0)\n"
                    "declareint(@r1)\n"
                    "strfromchar($c65,65)\n"
                    "strfromchar($c321,321)\n"
                    "@r0=strfromchar($c0,0)\n"
                    "@r1=strfromchar($c1,1)\n"
                    "declarestring($copy)\n"
                    "strcpy($copy,$_OWN)\n"),
              1);
    EXPECT_EQ(Run(), -1) << APPLETError(&applet) << " at line " << applet.errorline;
    EXPECT_EQ(Int("n"), 5);
    EXPECT_EQ(Text("s"), "helloworld");
    EXPECT_EQ(Text("e"), "only");
    EXPECT_EQ(Text("num"), "-42");
    // strfromint returns the number of characters written: three for "-42".
    EXPECT_EQ(Int("w"), 3);
    EXPECT_EQ(Raw("sub"), "abcdef\x01");
    EXPECT_EQ(Text("bc"), "bc");
    EXPECT_EQ(Int("taken"), 2);
    EXPECT_EQ(Text("none"), "");
    // A negative start with an overlong count gives empty text and takes 0 characters.
    EXPECT_EQ(Int("zero"), 0);
    EXPECT_EQ(Text("hell"), "-4") << "a stored text of n characters gives at most n - 1";
    // strupr changes only a to z. Digits, punctuation and byte 128 stay as they were.
    EXPECT_EQ(Text("mix"), "AZ9!\x80" "B");
    EXPECT_EQ(Text("lower"), "abc");
    // strgettime writes a 24-character time text and returns that length.
    EXPECT_EQ(Int("t"), 24);
    EXPECT_EQ(Text("time").size(), 24u);
    EXPECT_EQ(Text("c65"), "A");
    // strfromchar keeps the low byte: 321 = 256 + 65, which is 'A'.
    EXPECT_EQ(Text("c321"), "A");
    EXPECT_EQ(Text("c0"), "");
    // Character 0 gives empty text and returns -1.
    EXPECT_EQ(Int("r0"), -1);
    // Character 1 has the end marker's value; it is stored raw before the marker and returns 1.
    EXPECT_EQ(Raw("c1"), "\x01\x01");
    EXPECT_EQ(Int("r1"), 1);
    // The start-up string _OWN works as a source, though StringErrors shows it is refused as a
    // destination.
    EXPECT_EQ(Text("copy"), Text("_OWN"));
}

TEST_F(Applet, StringErrors)
{
    // Each script either ends with a code, or with -1 when it ran through. When text is set,
    // variable must hold it afterwards; an undeclared source leaves "old" in place.
    const struct {
        const char* name;
        const char* script;
        int result;
        const char* variable;
        const char* text;
    } cases[] = {
        {"start_up_strings_are_no_destination", "strcpy($_OWN,\"x\")\n", 10, "_OWN", nullptr},
        {"undeclared_destination_is_left_alone", "strcpy($nothing,\"x\")\n", -1, nullptr, nullptr},
        {"integer_destination", "declareint(@i)\nstrcpy($i,\"x\")\n", 10, nullptr, nullptr},
        {"undeclared_source_does_no_work", "declarestring($d,\"old\")\nstrcpy($d,$nothing)\n", 9, "d", "old"},
        {"integer_read_as_text_is_the_wrong_kind", "declareint(@i,12345)\nstrlen($i)\n", 4, nullptr, nullptr},
        {"array_read_as_text_is_the_wrong_kind", "declarearray(&a,4)\nstrlen($a)\n", 4, nullptr, nullptr},
        {"substring_of_an_empty_variable", "declarestring($e)\ndeclarestring($d)\nstrsub($d,$e,0,5)\n", -1, "d", ""},
        {"character_of_an_empty_variable", "declarestring($e)\nstrgetchar($e,3)\n", -1, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Start(c.script), 1);
        EXPECT_EQ(Run(), c.result);
        if (c.text) {
            EXPECT_EQ(Text(c.variable), c.text);
        }
        APPLETFreeApplet(&applet);
    }
}

TEST_F(Applet, GetSystemTimeIsTheClock)
{
    ASSERT_EQ(Start("getsystemtime()\ngetsystemtime(1)\n"), 1);
    // The result must fall within two seconds of std::time, read just before the line runs.
    const auto before = static_cast<int32_t>(std::time(nullptr));
    EXPECT_EQ(APPLETProcessLine(&applet, window), 0);
    EXPECT_GE(APPLETGetIntFromValue(&returnvalue), before);
    EXPECT_LE(APPLETGetIntFromValue(&returnvalue), before + 2);
    // An extra argument gives code 11, yet the time is still computed.
    EXPECT_EQ(APPLETProcessLine(&applet, window), 11);
    EXPECT_GE(APPLETGetIntFromValue(&returnvalue), before) << "computed despite the count";
}

TEST_F(Applet, SleepWaitsInSlicesUntilInput)
{
    // A sleep reaches the host as slices of at most 100, so 250 becomes 100, 100, 50, and a
    // negative time sleeps not at all. With abortAfter set to 3, the recording host ends the
    // largest sleep after three slices.
    const struct {
        const char* script;
        long abortAfter;
        std::vector<long> slices;
    } cases[] = {
        {"sleep(250)\n", -1, {100, 100, 50}},
        {"sleep(-3)\n", -1, {}},
        {"sleep(100)\n", -1, {100}},
        {"sleep(2147483647)\n", 3, {100, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ResetRecordingHost();
        RecordingHost().abortAfter = c.abortAfter;
        ASSERT_EQ(Start(c.script), 1);
        // The line returns 0 whether the sleep ran out or was cut short.
        EXPECT_EQ(APPLETProcessLine(&applet, window), 0);
        std::vector<long> slices;
        for (const HOSTCALL& call : RecordingHost().calls)
            if (call.op == "sleep")
                slices.push_back(call.args[0]);
        EXPECT_EQ(slices, c.slices);
        APPLETFreeApplet(&applet);
    }
}

}  // namespace
