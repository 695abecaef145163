// vistrel: makes screen savers from pictures, texts, sounds and scripts, and
// looks inside them.
//   vistrel build SHOW.toml|DIR -o OUT.scr [--player PATH | --32] [--quiet]
//   vistrel info FILE.scr [--json]
//   vistrel extract FILE.scr -o DIR
//   vistrel lint FILE... [--format json]
// Exit codes: 0 success, 1 the input is wrong, 2 usage.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "build.h"
#include "codepage.h"
#include "console.h"
#include "decode.h"
#include "extract.h"
#include "folder.h"
#include "import.h"
#include "info.h"
#include "lint.h"
#include "locate.h"
#include "manifest.h"
#include "platform/limits.h"

#ifndef VISTREL_VERSION
// Only the --version output uses this, and it shows this value when the build defines no version
// of its own.
#define VISTREL_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

// Usage prints this to stderr after a problem; "vistrel --help" prints it to stdout with exit code
// 0.
const char USAGE[] =
    "usage: vistrel COMMAND ...\n"
    "  build SHOW.toml -o OUT.scr   a saver from a manifest (docs/manifest.md)\n"
    "  build DIR -o OUT.scr         a saver from a folder of pictures\n"
    "  info FILE.scr [--json]       the blocks of a show, and whether the player plays each\n"
    "  extract FILE.scr -o DIR      the files of a show and a manifest that rebuilds it\n"
    "  lint FILE... [--format json] applet scripts, and the scripts inside savers\n"
    "  DIR or SHOW.toml alone       builds DIR.scr (SHOW.scr) beside it, as a drop on the tool does\n"
    "  --version, --help\n";

// Build prints this on a bad option, and prints it to stdout when any argument is --help or -h.
const char BUILD_HELP[] =
    "usage: vistrel build SHOW.toml|DIR -o OUT.scr [options]\n"
    "  -o OUT.scr       the saver to write (written whole or not at all)\n"
    "  --player PATH    the player to append the show to (default: the 64-bit player beside\n"
    "                   the tool, vistrel64.scr, or of its build tree)\n"
    "  --32             the 32-bit player (vistrel32.scr) instead\n"
    "  --quiet          no progress on the terminal\n"
    "From a folder: every picture in name order (hidden files left out), fitted by the player\n"
    "to the screen it plays on, with effects picked at random, the title from the folder's name:\n"
    "  --shuffle        the player shows the pictures in a new order every time it starts over\n"
    "  --order SEED     in one order shuffled with SEED (a whole number), the same every time\n"
    "  --screen WxH     fit pictures to this screen when building instead (the old way)\n"
    "  --fill           fill the screen, cutting off what sticks out, instead of fitting\n"
    "  --hold SECONDS   how long each picture stays, in whole seconds (default 5)\n"
    "  --transition SECONDS  how long a picture takes to come and to go (default 1.5; 0: the\n"
    "                   effects' own pace, slow on large screens)\n"
    "  --captions name|date  a line at the bottom of each picture: its file's name, or the date\n"
    "                   it was taken (its EXIF date, else its file's)\n"
    "  --strict         a picture that cannot be read is an error (else it is left out)\n";

const char INFO_HELP[] = "usage: vistrel info FILE.scr [--json]\n";
const char EXTRACT_HELP[] = "usage: vistrel extract FILE.scr -o DIR\n";
// The exit codes it lists are the ones Lint returns: 2 for an unreadable file wins over 1 for an
// error finding.
const char LINT_HELP[] =
    "usage: vistrel lint FILE... [--format json]\n"
    "Checks applet scripts (UTF-8 text files, and the applet blocks of savers). Exit code 0 when\n"
    "no finding is an error, 1 when one is, 2 when a file cannot be read. \"; lint: ignore CODE\"\n"
    "on a line silences that finding there.\n";

// A command line the tool does not understand: what was wrong, then how it
// is used.
int Usage(const std::string& command, const std::string& problem, const char* help)
{
    // An empty problem prints only the help text, with no "vistrel COMMAND: ..." line before it.
    if (!problem.empty())
        std::cerr << "vistrel" << (command.empty() ? "" : " " + command) << ": " << problem << "\n";
    std::cerr << help;
    // Every caller returns this value straight on, so each command-line mistake exits with 2.
    return 2;
}

// An argument counts as help wherever it stands, even as the value of an option, so "build -o
// --help" prints help instead of building.
bool Help(const std::vector<std::string>& args)
{
    for (const std::string& a : args)
        if (a == "--help" || a == "-h")
            return true;
    return false;
}

// A whole number of `text` within [low, high].
bool WholeNumber(const std::string& text, long long low, long long high, long long* value)
{
    // The character check turns away what strtoll would quietly take, such as leading spaces or a
    // '+' sign. A lone "-" or "1-2" passes it, but strtoll then stops before the end and the *end
    // test rejects it.
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos)
        return false;
    // errno is cleared so that an ERANGE from strtoll on a too-long number is seen, not one left
    // over from an earlier call.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    *value = v;
    return true;
}

int Build(const std::vector<std::string>& args)
{
    if (Help(args)) {
        std::cout << BUILD_HELP;
        return 0;
    }
    std::string input, player;
    BUILDOPTIONS options;
    FOLDEROPTIONS folder;
    bool thirtyTwo = false;
    std::vector<std::string> folderOptions;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that takes a value always consumes the next argument, even one that starts
        // with '-', so "-o --quiet" names the output "--quiet".
        const bool takesValue = a == "-o" || a == "--player" || a == "--order" || a == "--screen" || a == "--hold" ||
                                a == "--transition" || a == "--captions";
        // An option given last with no value is a usage error. It does not fall through to the
        // input name.
        if (takesValue && i + 1 >= args.size())
            return Usage("build", a + " needs a value", BUILD_HELP);
        // The ++i steps past the value, so that value is never read again as an option or as the
        // input.
        const std::string value = takesValue ? args[++i] : "";
        long long number = 0;
        if (a == "-o") {
            options.output = value;
        } else if (a == "--player") {
            player = value;
        } else if (a == "--32") {
            thirtyTwo = true;
        } else if (a == "--quiet") {
            options.quiet = true;
        } else if (a == "--shuffle") {
            // The seed it once took is --order's now.
            if (i + 1 < args.size() && !args[i + 1].empty() &&
                args[i + 1].find_first_not_of("0123456789") == std::string::npos)
                return Usage("build",
                             "--shuffle takes no seed: the player shuffles every time; --order " + args[i + 1] +
                                 " gives one order shuffled with that seed",
                             BUILD_HELP);
            // --shuffle sets only playerShuffles. The seeded order of --order uses the separate
            // shuffle and seed fields.
            folder.playerShuffles = true;
            folderOptions.push_back(a);
        } else if (a == "--order") {
            // A limit of 19 digits keeps strtoull in range. The largest 19-digit seed,
            // 9999999999999999999, is below the unsigned 64-bit maximum of about 1.8e19, so no
            // range check is needed after the call.
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 19)
                return Usage("build", "--order takes a whole number as its seed, not \"" + value + "\"", BUILD_HELP);
            folder.shuffle = true;
            folder.seed = std::strtoull(value.c_str(), nullptr, 10);
            folderOptions.push_back(a);
        } else if (a == "--screen") {
            long long w = 0, h = 0;
            // The text is split at the first 'x'. "1920x1080" gives 1920 and 1080, while
            // "1920x1080x2" fails because "1080x2" holds a non-digit.
            const size_t x = value.find('x');
            if (x == std::string::npos || !WholeNumber(value.substr(0, x), 1, INPUT_PICTURE_MAX_SIDE, &w) ||
                !WholeNumber(value.substr(x + 1), 1, INPUT_PICTURE_MAX_SIDE, &h))
                return Usage("build", "--screen takes WIDTHxHEIGHT, each 1 to " +
                                          std::to_string(INPUT_PICTURE_MAX_SIDE) + ", not \"" + value + "\"",
                             BUILD_HELP);
            folder.width = static_cast<int>(w);
            folder.height = static_cast<int>(h);
            folderOptions.push_back(a);
        } else if (a == "--fill") {
            folder.fill = true;
            folderOptions.push_back(a);
        } else if (a == "--strict") {
            folder.strict = true;
            folderOptions.push_back(a);
        } else if (a == "--transition") {
            char* end = nullptr;
            errno = 0;
            // An empty value becomes -1, which fails the seconds >= 0 test. The !(seconds >= 0)
            // form also rejects NaN, which fails every comparison.
            const double seconds = value.empty() ? -1 : std::strtod(value.c_str(), &end);
            if (errno != 0 || end == nullptr || *end != '\0' || !(seconds >= 0) ||
                seconds * 1000 > MAX_TRANSITION_MS)
                return Usage("build",
                             "--transition takes seconds from 0 to " + std::to_string(MAX_TRANSITION_MS / 1000) +
                                 ", not \"" + value + "\"",
                             BUILD_HELP);
            // Seconds are rounded to whole milliseconds: "1.5" becomes 1500.
            folder.transitionMs = static_cast<int32_t>(std::lround(seconds * 1000));
            folderOptions.push_back(a);
        } else if (a == "--captions") {
            if (value == "name")
                folder.captions = Caption::Name;
            else if (value == "date")
                folder.captions = Caption::Date;
            else
                return Usage("build", "--captions takes name or date, not \"" + value + "\"", BUILD_HELP);
            folderOptions.push_back(a);
        } else if (a == "--hold") {
            // 0 is a valid hold, and INT32_MAX keeps the later cast to int within range.
            if (!WholeNumber(value, 0, INT32_MAX, &number))
                return Usage("build", "--hold takes whole seconds, 0 or more, not \"" + value + "\"", BUILD_HELP);
            folder.hold = static_cast<int>(number);
            folderOptions.push_back(a);
        } else if (!a.empty() && a[0] == '-') {
            return Usage("build", "unknown option " + a, BUILD_HELP);
        } else if (input.empty()) {
            input = a;
        } else {
            return Usage("build", "one folder or manifest at a time (" + input + ", then " + a + ")", BUILD_HELP);
        }
    }
    if (input.empty())
        return Usage("build", "what to build: a folder of pictures or a manifest (.toml)", BUILD_HELP);
    if (options.output.empty())
        return Usage("build", "the saver to write: -o OUT.scr", BUILD_HELP);
    std::error_code ignored;
    // This is the error_code form, so a path that does not exist gives false instead of throwing,
    // and it is then judged by its extension alone.
    const bool isFolder = fs::is_directory(fs::u8path(input), ignored);
    // The extension is compared ignoring case, so "Show.TOML" is taken as a manifest.
    if (!isFolder && strcasecmp(fs::u8path(input).extension().string().c_str(), ".toml") != 0)
        return Usage("build", input + " is neither a folder nor a manifest (.toml)", BUILD_HELP);
    // The player shuffles runs of pictures, and a caption ends each run.
    if (folder.playerShuffles && folder.captions != Caption::None)
        return Usage("build", "--shuffle and --captions do not go together; --order SEED shuffles captioned pictures",
                     BUILD_HELP);
    // Folder-only options were recorded in order, so the error names the first one given.
    if (!isFolder && !folderOptions.empty())
        return Usage("build", folderOptions.front() + " is for a folder; a manifest says it in its blocks",
                     BUILD_HELP);
    // An explicit --player wins. --32 only chooses which default player FindPlayer looks for.
    if (!player.empty()) {
        options.player = player;
    } else {
        std::string error;
        if (!FindPlayer(thirtyTwo, &options.player, &error)) {
            std::cerr << "vistrel: error: " << error << "\n";
            return 1;
        }
    }
    try {
        // Both planners report bad input by throwing, which the catch below turns into exit code
        // 1.
        const SHOWPLAN plan = isFolder ? PlanFolder(input, folder) : ReadManifest(input);
        // Every script is linted first: an error stops the build.
        bool errors = false;
        // Every finding of every applet block is printed, warnings included. Only error findings
        // stop the build, and only after all scripts are reported.
        for (const BLOCKPLAN& block : plan.blocks)
            if (block.tag == TAG_APPL)
                for (FINDING f : LintScript(block.content)) {
                    // Messages may quote script text in the show's code page. They are turned back
                    // into UTF-8 for the terminal.
                    f.message = Utf8FromShowText(f.message);
                    // A block with no source file is named by its place text.
                    std::cerr << FindingText(block.source.empty() ? block.place.Text() : block.source, f) << "\n";
                    errors = errors || f.error;
                }
        if (errors)
            return 1;
        // BuildShow returns what it left out instead of failing. Each item is one warning line.
        const std::vector<std::string> left = BuildShow(plan, options);
        for (const std::string& warning : left)
            std::cerr << "vistrel: warning: left out " << warning << "\n";
        // The summary's total counts the blocks whose skipWith is below zero.
        const auto pictures = std::count_if(plan.blocks.begin(), plan.blocks.end(),
                                            [](const BLOCKPLAN& block) { return block.skipWith < 0; });
        if (!left.empty())
            std::cerr << "vistrel: warning: " << left.size() << " of " << pictures
                      << " pictures could not be read and were left out (--strict makes that an error)\n";
    } catch (const std::exception& e) {
        // The exception's text is printed bare, without the "vistrel: error:" prefix.
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}

int Info(const std::vector<std::string>& args)
{
    if (Help(args)) {
        std::cout << INFO_HELP;
        return 0;
    }
    std::string file;
    bool json = false;
    for (const std::string& a : args) {
        if (a == "--json")
            json = true;
        else if (!a.empty() && a[0] == '-')
            return Usage("info", "unknown option " + a, INFO_HELP);
        else if (file.empty())
            file = a;
        else
            return Usage("info", "one file at a time", INFO_HELP);
    }
    if (file.empty())
        return Usage("info", "which saver to look into", INFO_HELP);
    // RunInfo's own exit code becomes the tool's.
    return RunInfo(file, json, std::cout, std::cerr);
}

// A script file's text as the builder takes it (UTF-8 into the show's code
// page); a finding when it is not UTF-8.
std::string LintableText(const std::string& text, std::vector<FINDING>* findings)
{
    // On failure, ShowTextFromUtf8 reports the byte offset where conversion stopped (at) and the
    // reason.
    std::string bytes, reason;
    size_t at = 0;
    if (ShowTextFromUtf8(text, &bytes, &at, &reason))
        return bytes;
    FINDING f;
    // The line is one more than the newlines before the offset. In "ab\ncd" followed by a bad
    // byte, at is 5 and one newline comes before it, so the line is 2.
    f.line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    // The search starts at at-1, so a newline at the bad offset itself is not taken as its line's
    // start. When at is 0 the column is fixed at 1 below.
    const size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
    // Same example: lineStart is 2, so the column is 5 - 3 + 1 = 3, the third byte of "cd" plus
    // the bad byte.
    f.column = static_cast<int>(at - (lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1)) + 1;
    f.error = true;
    f.code = "text";
    f.message = reason;
    findings->push_back(f);
    // The raw text is returned, but Lint skips linting any script that already has a finding, so
    // the text is not checked as a script.
    return text;
}

int Lint(const std::vector<std::string>& args)
{
    if (Help(args)) {
        std::cout << LINT_HELP;
        return 0;
    }
    bool json = false;
    std::vector<std::string> files;
    // --format is consumed only when followed by json or text. "--format xml" reports "--format"
    // as an unknown option.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format" && i + 1 < args.size() && (args[i + 1] == "json" || args[i + 1] == "text"))
            json = args[++i] == "json";
        else if (!args[i].empty() && args[i][0] == '-')
            return Usage("lint", "unknown option " + args[i], LINT_HELP);
        else
            files.push_back(args[i]);
    }
    if (files.empty())
        return Usage("lint", "which scripts to check", LINT_HELP);
    std::vector<std::pair<std::string, FINDING>> all;
    bool unreadable = false, errors = false;
    for (const std::string& file : files) {
        std::vector<SCRIPTTEXT> scripts;
        std::string error;
        // An unreadable file is reported at once, and the other files are still checked.
        if (!ReadScripts(file, &scripts, &error)) {
            std::cerr << "vistrel: " << error << "\n";
            unreadable = true;
            continue;
        }
        for (const SCRIPTTEXT& script : scripts) {
            std::vector<FINDING> findings;
            // Scripts taken from a saver are already in the show's code page. Script files are
            // converted the way the builder converts them.
            const std::string text = script.fromShow ? script.text : LintableText(script.text, &findings);
            // A "text" finding takes the place of linting that script, so a file that is not UTF-8
            // gets only that one finding.
            if (findings.empty())
                findings = LintScript(text);
            for (FINDING& f : findings) {
                f.message = Utf8FromShowText(f.message);
                all.push_back({script.name, f});
                errors = errors || f.error;
            }
        }
    }
    // JSON is written once for all files together, after every file is read.
    if (json)
        std::cout << FindingsJson(all);
    else
        for (const auto& [name, f] : all)
            std::cout << FindingText(name, f) << "\n";
    // 2 for an unreadable file comes before 1 for error findings. Warnings alone give 0.
    return unreadable ? 2 : errors ? 1 : 0;
}

int Extract(const std::vector<std::string>& args)
{
    if (Help(args)) {
        std::cout << EXTRACT_HELP;
        return 0;
    }
    std::string file, dir;
    for (size_t i = 0; i < args.size(); ++i) {
        // A trailing "-o" with no folder after it falls through and is reported as an unknown
        // option.
        if (args[i] == "-o" && i + 1 < args.size())
            dir = args[++i];
        else if (!args[i].empty() && args[i][0] == '-')
            return Usage("extract", "unknown option " + args[i], EXTRACT_HELP);
        else if (file.empty())
            file = args[i];
        else
            return Usage("extract", "one saver at a time", EXTRACT_HELP);
    }
    if (file.empty() || dir.empty())
        return Usage("extract", file.empty() ? "which saver to take apart" : "the folder to write: -o DIR",
                     EXTRACT_HELP);
    return RunExtract(file, dir, std::cerr);
}

// A folder or a manifest given alone, as Explorer gives what is dropped on
// the tool: the saver is built beside it with the folder defaults, named
// after it.
bool DroppedOn(const std::vector<std::string>& args, std::vector<std::string>* build)
{
    // Only a single argument that does not look like an option is treated as a dropped item.
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return false;
    std::error_code ignored;
    fs::path input = fs::u8path(args[0]);
    const bool folder = fs::is_directory(input, ignored);
    // A folder is accepted as it stands. A manifest must be an existing regular file ending in
    // .toml, in any case.
    if (!folder && !(fs::is_regular_file(input, ignored) &&
                     strcasecmp(input.extension().string().c_str(), ".toml") == 0))
        return false;
    // Trailing separators give an empty filename, so "Pictures/" is reduced to "Pictures".
    // has_relative_path stops the loop at a bare root.
    while (folder && input.has_relative_path() && input.filename().empty())
        input = input.parent_path();
    fs::path output = input;
    // For a manifest, "show.toml" becomes "show.scr" next to it.
    output.replace_extension(".scr");
    // A folder keeps its whole name: "My.Photos" gives "My.Photos.scr", where replace_extension
    // would have given "My.scr".
    if (folder)
        output = input.parent_path() / (input.filename().string() + ".scr");
    *build = {args[0], "-o", output.string()};
    return true;
}

int Run(std::vector<std::string> args)
{
    int result;
    std::vector<std::string> dropped;
    if (DroppedOn(args, &dropped)) {
        // dropped holds input, "-o" and output at indexes 0 to 2, as set by DroppedOn.
        std::cerr << "vistrel: building " << dropped[2] << " from " << dropped[0] << "\n";
        result = Build(dropped);
        if (result == 0)
            std::cerr << "vistrel: made " << dropped[2] << "\n";
    } else if (args.empty()) {
        result = Usage("", "which command", USAGE);
    } else {
        const std::string command = args[0];
        // The command is removed, so each command's parser sees only its own arguments.
        args.erase(args.begin());
        if (command == "--version")
            std::cout << "vistrel " << VISTREL_VERSION << "\n", result = 0;
        else if (command == "--help" || command == "-h")
            std::cout << USAGE, result = 0;
        else if (command == "build")
            result = Build(args);
        else if (command == "info")
            result = Info(args);
        else if (command == "extract")
            result = Extract(args);
        else if (command == "lint")
            result = Lint(args);
        else
            result = Usage("", "unknown command \"" + command + "\"", USAGE);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    // The console is set up before anything is printed, and it is closed on both exit paths below.
    StartConsole();
    // The decoders are started before any arguments are read, so even --help or --version exits
    // with 1 if they fail.
    if (!StartDecoders(argv[0])) {
        std::cerr << "vistrel: error: the picture decoders could not start\n";
        EndConsole();
        return 1;
    }
    // Run takes the first item of the list as the command, or as the single dropped folder or
    // manifest.
    const int result = Run(CommandLine(argc, argv));
    // The decoders are closed before the console, the reverse of the order they were started in.
    EndDecoders();
    EndConsole();
    return result;
}
