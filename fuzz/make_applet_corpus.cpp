// Writes the applet fuzzer's seeds and dictionary:
//   make_applet_corpus DIR DICTIONARY
// The seeds are valid scripts that together call every built-in of the
// table (checked here: a built-in no seed calls fails the run); the
// dictionary holds every built-in's name, the sigils and the escapes.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "applet/functions.h"

namespace {

// Each pair names a seed file under DIR and the script written to it; only the union of all their
// calls is checked against the table, so one seed need not cover much, and the one named errors
// holds labels and calls out of place.
const std::vector<std::pair<const char*, const char*>> seeds = {
    {"flow",
     "declareint(@n)\n:top\ninc(@n)\nif(islessthan(@n,3),:top)\ngosub(:sub)\ndo()\ndec(@n)\nwhile(@n)\n"
     "sleep(150)\ngoto(:done)\n:sub\nreturn()\n:done\nend()\n"},
    {"variables",
     "declareint(@a,5)\ndeclarestring($s,\"text\")\ndeclarearray(&v,10)\nsetarrayvalue(&v,3,@a)\n"
     "@a=getarrayvalue(&v,3)\ninc(@a,2)\ndec(@a)\n@a=add(@a,1)\n"},
    {"arithmetic",
     "declareint(@x)\n@x=abs(-3)\n@x=sub(mul(@x,7),div(9,2))\n@x=mod(@x,5)\n@x=pow(2,10)\n@x=max(@x,min(3,4))\n"
     "@x=bitand(@x,bitor(1,bitxor(3,5)))\n@x=shiftleft(1,shiftright(256,4))\n"
     "@x=and(or(not(0),0),1)\n@x=isequal(isnotequal(1,2),isgreaterthan(3,2))\n"
     "@x=islessthan(isgreaterthanorequalto(1,1),islessthanorequalto(2,1))\n@x=random(100)\n"},
    {"strings",
     "declarestring($a)\ndeclarestring($b)\nstrcpy($a,\"Hello\\n\\065\")\nstrcat($a,_OWN)\nstrcat($a,$_ORG)\n"
     "strsub($b,$a,1,4)\nstrfromint($b,-42)\nstrfromchar($b,65)\nstrgettime($b)\ndeclareint(@n)\n"
     "@n=strlen($a)\n@n=strcmp($a,$b)\n@n=strcmpi(\"ab\",\"AB\")\n@n=strgetchar($a,2)\nstrupr($a)\nstrlwr($a)\n"
     "@n=getsystemtime()\n"},
    {"graphics",
     "setfont(\"Arial\",20,1,0,0,90)\nsetposition(10,10)\nsettextforecolor(makecolor(255,0,0))\n"
     "settextbackcolor(getfixedcolor(3))\nsettexttransparent(1)\nprint(\"ab\",12,\"c\")\ndeclareint(@n)\n"
     "@n=getsyscolor(5)\n@n=getsavercolor()\n@n=getscreenwidth()\n@n=getscreendepth()\n@n=getscreenbits()\n"
     "@n=gethorizontalpos()\n@n=getverticalpos()\n@n=gettextlength(\"abc\")\n@n=gettextdepth(\"abc\")\n"
     "@n=paragraphtext(\"one two three\",0,0,50,1)\nsavegraphicstate()\nsetdrawingoffset(5,5)\n"
     "setbrushcolor(255)\nsetpencolor(65280,2)\nrestoregraphicstate()\nclearscreen(0)\n"},
    {"shapes",
     "fillrect(0,0,10,10)\nframerect(1,1,9,9)\nfillellipse(0,0,20,10)\nframeellipse(0,0,20,10)\n"
     "fillroundrect(0,0,30,30,5,5)\nframeroundrect(0,0,30,30,5,5)\nline(0,0,50,50)\nsetpixel(3,3,255)\n"
     "declareint(@c)\n@c=getpixel(3,3)\ndrawedge(1,2,30,40,10,15)\ndeclarearray(&p,8)\nsetarrayvalue(&p,0,0)\n"
     "setarrayvalue(&p,1,0)\nsetarrayvalue(&p,2,20)\nsetarrayvalue(&p,3,0)\nsetarrayvalue(&p,4,20)\n"
     "setarrayvalue(&p,5,20)\nsetarrayvalue(&p,6,0)\nsetarrayvalue(&p,7,20)\nframepolygon(&p,4)\n"
     "fillpolygon(&p,4)\nbeziercurve(&p,4)\narc(0,0,100,50,0,45)\nframepie(0,0,100,100,90,270)\n"
     "fillpie(0,0,100,100,45,300)\ndrawgradient(0,255,0,0,100,50,1)\n"},
    {"pictures",
     "drawpicture(1,10,10)\ndrawpicture(2,30,10,0,16711935)\ndrawpicture(32516,60,10)\ndeclareint(@w)\n"
     "declareint(@h)\ndeclareint(@b)\ngetpicturedimensions(1,@w,@h,@b)\ncopyscreenarea(0,0,20,20,9,9)\n"
     "savescreenarea(0,0,9,9)\nrestorescreenarea(5,5)\n"},
    {"sound",
     "declareint(@s)\n@s=playsound(1)\n@s=issoundplaying()\nkillsound()\n@s=playsound(2)\nbeep(1)\nbeep()\n"},
    {"errors", ":a\ngoto(:b)\nabs(\"x\")\n@y=1\nwhile(1)\nreturn()\n"},
};

std::set<std::string> CalledNames(const std::string& script)
{
    // Collects each table name that appears written as a call, the name followed directly by an
    // opening parenthesis; a name found several times is still added once.
    std::set<std::string> called;
    for (const APPLETFUNCTION& row : AppletFunctions()) {
        const std::string call = std::string(row.name) + "(";
        // The search resumes one character past each hit, so every occurrence is checked, not just
        // the first.
        for (size_t at = script.find(call); at != std::string::npos; at = script.find(call, at + 1)) {
            // A call at the very start of the script counts as following a newline.
            const char before = at ? script[at - 1] : '\n';
            // A hit preceded by a lowercase letter is part of a longer name: "sub(" inside
            // "strsub(" or "and(" inside "bitand(" is not counted, while "@x=sub(" and a call at
            // the start of a line are.
            if (!(before >= 'a' && before <= 'z'))
                called.insert(row.name);
        }
    }
    return called;
}

}  // namespace

int main(int argc, char** argv)
{
    // Anything other than exactly two arguments exits with 2.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_applet_corpus DIR DICTIONARY\n");
        return 2;
    }
    std::set<std::string> called;
    for (const auto& [name, script] : seeds) {
        // DIR must already exist; it is not created here.
        const std::string path = std::string(argv[1]) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        // The first seed that cannot be written stops the run with 1, before the dictionary is
        // touched; seeds already written stay.
        if (f == nullptr) {
            std::fprintf(stderr, "make_applet_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
        std::fputs(script, f);
        std::fclose(f);
        // Calls are gathered per seed and merged, so coverage counts calls from any seed.
        const std::set<std::string> these = CalledNames(script);
        called.insert(these.begin(), these.end());
    }
    FILE* dict = std::fopen(argv[2], "wb");
    if (dict == nullptr) {
        std::fprintf(stderr, "make_applet_corpus: cannot write %s\n", argv[2]);
        return 1;
    }
    // Each built-in's name with its opening parenthesis becomes one quoted dictionary entry.
    for (const APPLETFUNCTION& row : AppletFunctions())
        std::fprintf(dict, "\"%s(\"\n", row.name);
    // Each token is written inside double quotes as a libFuzzer dictionary entry, whose own
    // escapes need a doubled backslash: "\\\\065" writes \\065, which the dictionary reads as a
    // backslash then 065, the script escape the strings seed uses, and "\\x0a" writes \x0a, a
    // newline byte.
    for (const char* token : {"@", "$", "&", ":", "\\\"", ",", ")", ";", "\\x0a", "\\\\n", "\\\\059", "\\\\065",
                              "\\\\000", "\\\\\\\\", "=", "-", "_OWN", "_ORG"})
        std::fprintf(dict, "\"%s\"\n", token);
    std::fclose(dict);
    // The coverage check runs only after the seeds and dictionary are written, so both exist even
    // when it fails; every uncalled name is reported before the run exits with 1.
    int missing = 0;
    for (const APPLETFUNCTION& row : AppletFunctions())
        if (!called.count(row.name)) {
            std::fprintf(stderr, "make_applet_corpus: no seed calls %s\n", row.name);
            ++missing;
        }
    return missing ? 1 : 0;
}
