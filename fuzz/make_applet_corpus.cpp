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
    {"errors", ":a\ngoto(:b)\nabs(\"x\")\n@y=1\nwhile(1)\nreturn()\n"},
};

std::set<std::string> CalledNames(const std::string& script)
{
    std::set<std::string> called;
    for (const APPLETFUNCTION& row : AppletFunctions()) {
        const std::string call = std::string(row.name) + "(";
        for (size_t at = script.find(call); at != std::string::npos; at = script.find(call, at + 1)) {
            const char before = at ? script[at - 1] : '\n';
            if (!(before >= 'a' && before <= 'z'))
                called.insert(row.name);
        }
    }
    return called;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_applet_corpus DIR DICTIONARY\n");
        return 2;
    }
    std::set<std::string> called;
    for (const auto& [name, script] : seeds) {
        const std::string path = std::string(argv[1]) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) {
            std::fprintf(stderr, "make_applet_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
        std::fputs(script, f);
        std::fclose(f);
        const std::set<std::string> these = CalledNames(script);
        called.insert(these.begin(), these.end());
    }
    FILE* dict = std::fopen(argv[2], "wb");
    if (dict == nullptr) {
        std::fprintf(stderr, "make_applet_corpus: cannot write %s\n", argv[2]);
        return 1;
    }
    for (const APPLETFUNCTION& row : AppletFunctions())
        std::fprintf(dict, "\"%s(\"\n", row.name);
    for (const char* token : {"@", "$", "&", ":", "\\\"", ",", ")", ";", "\\x0a", "\\\\n", "\\\\059", "\\\\065",
                              "\\\\000", "\\\\\\\\", "=", "-", "_OWN", "_ORG"})
        std::fprintf(dict, "\"%s\"\n", token);
    std::fclose(dict);
    int missing = 0;
    for (const APPLETFUNCTION& row : AppletFunctions())
        if (!called.count(row.name)) {
            std::fprintf(stderr, "make_applet_corpus: no seed calls %s\n", row.name);
            ++missing;
        }
    return missing ? 1 : 0;
}
