/*
 * Holds the command and option tables, which both read the command line and print its help.
 * ReadOptions walks the arguments: one not starting with '-' is an input, an option is looked up
 * in its command's table, and any value it takes is the next argument. The option's take function
 * checks that value and sets its field of the REQUEST, or returns what is wrong. The first
 * folder-only option is kept in folderOption so that a manifest build can refuse it. CommandHelp
 * puts the options for every input first, then the command's paragraph, then the folder ones;
 * ToolHelp lists the commands in table order.
 */
#include "cli/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "cli/commands.h"
#include "platform/limits.h"

namespace {

// A whole number of `text` within [low, high].
bool WholeNumber(const std::string& text, long long low, long long high, long long* value)
{
    // The character check refuses what strtoll would pass over or accept, such as leading spaces
    // or a '+'.
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // *end catches a minus sign inside the digits: for "5-2", strtoll stops at the '-'. errno
    // catches a number too large for long long.
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    *value = v;
    return true;
}

std::string Output(const std::string& value, const std::string*, REQUEST* r)
{
    r->output = value;
    return "";
}

std::string Player(const std::string& value, const std::string*, REQUEST* r)
{
    r->player = value;
    return "";
}

std::string ThirtyTwo(const std::string&, const std::string*, REQUEST* r)
{
    r->thirtyTwo = true;
    return "";
}

std::string Quiet(const std::string&, const std::string*, REQUEST* r)
{
    r->quiet = true;
    return "";
}

std::string Json(const std::string&, const std::string*, REQUEST* r)
{
    r->json = true;
    return "";
}

std::string Format(const std::string& value, const std::string*, REQUEST* r)
{
    if (value != "json" && value != "text")
        return "--format takes json or text, not \"" + value + "\"";
    r->json = value == "json";
    return "";
}

std::string Shuffle(const std::string&, const std::string* next, REQUEST* r)
{
    // The seed it once took is --order's now.
    if (next && !next->empty() && next->find_first_not_of("0123456789") == std::string::npos)
        return "--shuffle takes no seed: the player shuffles every time; --order " + *next +
               " gives one order shuffled with that seed";
    r->folder.playerShuffles = true;
    return "";
}

std::string Order(const std::string& value, const std::string*, REQUEST* r)
{
    // At most 19 digits keeps strtoull in range: 19 nines is below 2^64.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 19)
        return "--order takes a whole number as its seed, not \"" + value + "\"";
    // --order shuffles once at build time with its seed; --shuffle instead sets playerShuffles.
    r->folder.shuffle = true;
    r->folder.seed = std::strtoull(value.c_str(), nullptr, 10);
    return "";
}

std::string Screen(const std::string& value, const std::string*, REQUEST* r)
{
    long long w = 0, h = 0;
    // The first 'x' splits the value: "1920x1080" gives 1920 and 1080; "1920x" leaves an empty
    // height and is refused, and so is an upper-case 'X'.
    const size_t x = value.find('x');
    if (x == std::string::npos || !WholeNumber(value.substr(0, x), 1, INPUT_PICTURE_MAX_SIDE, &w) ||
        !WholeNumber(value.substr(x + 1), 1, INPUT_PICTURE_MAX_SIDE, &h))
        return "--screen takes WIDTHxHEIGHT, each 1 to " + std::to_string(INPUT_PICTURE_MAX_SIDE) + ", not \"" +
               value + "\"";
    r->folder.width = static_cast<int>(w);
    r->folder.height = static_cast<int>(h);
    return "";
}

std::string Fill(const std::string&, const std::string*, REQUEST* r)
{
    r->folder.fill = true;
    return "";
}

std::string NoSubfolders(const std::string&, const std::string*, REQUEST* r)
{
    r->folder.subfolders = false;
    return "";
}

std::string Strict(const std::string&, const std::string*, REQUEST* r)
{
    r->folder.strict = true;
    return "";
}

std::string Hold(const std::string& value, const std::string*, REQUEST* r)
{
    long long seconds = 0;
    // The upper bound keeps the cast to int exact.
    if (!WholeNumber(value, 0, INT32_MAX, &seconds))
        return "--hold takes whole seconds, 0 or more, not \"" + value + "\"";
    r->folder.hold = static_cast<int>(seconds);
    return "";
}

std::string Transition(const std::string& value, const std::string*, REQUEST* r)
{
    char* end = nullptr;
    errno = 0;
    // An empty value becomes -1 so that it fails the test below; strtod then has to consume the
    // whole value.
    const double seconds = value.empty() ? -1 : std::strtod(value.c_str(), &end);
    // !(seconds >= 0) refuses NaN as well as negatives, and the bound refuses infinity. "1.5"
    // passes and becomes 1500 ms.
    if (errno != 0 || end == nullptr || *end != '\0' || !(seconds >= 0) || seconds * 1000 > MAX_TRANSITION_MS)
        return "--transition takes seconds from 0 to " + std::to_string(MAX_TRANSITION_MS / 1000) + ", not \"" +
               value + "\"";
    // Rounded to the nearest millisecond, so "0.0004" is 0, the effects' own pace.
    r->folder.transitionMs = static_cast<int32_t>(std::lround(seconds * 1000));
    return "";
}

std::string Captions(const std::string& value, const std::string*, REQUEST* r)
{
    if (value == "name")
        r->folder.captions = Caption::Name;
    else if (value == "date")
        r->folder.captions = Caption::Date;
    else
        return "--captions takes name or date, not \"" + value + "\"";
    return "";
}

std::string EffectsOf(const std::string& value, const std::string*, REQUEST* r)
{
    if (value == "crossfade")
        r->folder.effects = Effects::Crossfade;
    else if (value == "classic")
        r->folder.effects = Effects::Classic;
    else
        return "--effects takes crossfade or classic, not \"" + value + "\"";
    return "";
}

std::string Motion(const std::string&, const std::string*, REQUEST* r)
{
    r->folder.motion = true;
    return "";
}

std::string Music(const std::string& value, const std::string*, REQUEST* r)
{
    r->folder.music = value;
    return "";
}

std::string Monitors(const std::string& value, const std::string*, REQUEST* r)
{
    // primary is stored as 0, the two others as their named values.
    if (value == "each")
        r->folder.monitors = HEAD_MONITORS_EACH;
    else if (value == "same")
        r->folder.monitors = HEAD_MONITORS_SAME;
    else if (value == "primary")
        r->folder.monitors = 0;
    else
        return "--monitors takes each, same or primary, not \"" + value + "\"";
    return "";
}

// Rows are listed in this order within their group; the group decides which part of the help a row
// goes in and whether it counts as a folder option.
const OPTION buildOptions[] = {
    {"-o", "OUT.scr", OPTIONS_EVERY, "the saver to write (written whole or not at all)", Output},
    {"--player", "PATH", OPTIONS_EVERY,
     "the player to append the show to (default: the 64-bit player beside\nthe tool, vistrel64.scr, or of its build "
     "tree)",
     Player},
    {"--32", nullptr, OPTIONS_EVERY, "the 32-bit player (vistrel32.scr) instead", ThirtyTwo},
    {"--quiet", nullptr, OPTIONS_EVERY, "no progress on the terminal", Quiet},
    {"--shuffle", nullptr, OPTIONS_FOLDER, "the player shows the pictures in a new order every time it starts over",
     Shuffle},
    {"--order", "SEED", OPTIONS_FOLDER, "in one order shuffled with SEED (a whole number), the same every time", Order},
    {"--screen", "WxH", OPTIONS_FOLDER, "fit pictures to this screen when building instead (the old way)", Screen},
    {"--fill", nullptr, OPTIONS_FOLDER, "fill the screen, cutting off what sticks out, instead of fitting", Fill},
    {"--hold", "SECONDS", OPTIONS_FOLDER, "how long each picture stays, in whole seconds (default 5)", Hold},
    {"--transition", "SECONDS", OPTIONS_FOLDER,
     "how long a picture takes to come and to go (default 1.5; 0: the\neffects' own pace, slow on large screens)",
     Transition},
    {"--captions", "name|date", OPTIONS_FOLDER,
     "a caption over the bottom of each picture: its file's name, or the\ndate it was taken (its EXIF date, else its "
     "file's)",
     Captions},
    {"--effects", "crossfade|classic", OPTIONS_FOLDER,
     "each picture fades into the next (the default), or comes and goes by\nthe twelve classic effects picked at random",
     EffectsOf},
    {"--motion", nullptr, OPTIONS_FOLDER,
     "each picture pans and zooms slowly while it is on the screen; a\npanorama is travelled end to end",
     Motion},
    {"--music", "FILE|FOLDER", OPTIONS_FOLDER,
     "music under the whole show: a sound file, or every one of a folder in\nname order (MP3 kept as it is; WAV; "
     "Ogg and FLAC made MP3), shuffled\nwith the pictures under --shuffle",
     Music},
    {"--monitors", "each|same|primary", OPTIONS_FOLDER,
     "what the other monitors show: each its own pictures (the default),\nthe same picture as the main one, or the "
     "show's background",
     Monitors},
    {"--no-subfolders", nullptr, OPTIONS_FOLDER, "the folder's own pictures only, not those of its subfolders",
     NoSubfolders},
    {"--strict", nullptr, OPTIONS_FOLDER, "a picture that cannot be read is an error (else it is left out)", Strict},
};

const OPTION infoOptions[] = {
    {"--json", nullptr, OPTIONS_EVERY, "as JSON", Json},
};

const OPTION extractOptions[] = {
    {"-o", "DIR", OPTIONS_EVERY, "the folder to write", Output},
};

const OPTION lintOptions[] = {
    {"--format", "json|text", OPTIONS_EVERY, "the findings as JSON, or as lines (the default)", Format},
};

// The length of an option table, taken from its type, so optionCount always matches its table.
template <size_t N>
constexpr size_t Count(const OPTION (&)[N])
{
    return N;
}

// The name and value of an option as --help shows them, padded to a column.
std::string OptionLine(const OPTION& option)
{
    // The head is two spaces, the name and any value; e.g. "  -o OUT.scr" is 12 characters.
    std::string head = std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
    const size_t column = 19;
    // A head shorter than 19 is padded to the column (12 gets 7 spaces); a longer one gets two
    // spaces.
    std::string text = head.size() < column ? head + std::string(column - head.size(), ' ') : head + "  ";
    for (const char* c = option.help; *c; ++c)
        text += *c == '\n' ? "\n" + std::string(column, ' ') : std::string(1, *c);
    return text + "\n";
}

}  // namespace

const std::vector<COMMAND>& Commands()
{
    // Built once on first use; FindCommand hands out pointers into it, which stay valid until the
    // program ends.
    static const std::vector<COMMAND> commands = {
        {"build", "SHOW.toml|DIR -o OUT.scr [options]", "a saver from a manifest (docs/manifest.md) or a folder of pictures",
         buildOptions, Count(buildOptions),
         "From a folder: every picture of it and its subfolders in name order (2 before 10; hidden\n"
         "files and folders left out), fitted by the player to the screen it plays on, each fading\n"
         "into the next, the title from the folder's name.\n",
         RunBuildCommand},
        {"info", "FILE.scr [--json]", "the blocks of a show, and whether the player plays each", infoOptions,
         Count(infoOptions), "", RunInfoCommand},
        {"extract", "FILE.scr -o DIR", "the files of a show and a manifest that rebuilds it", extractOptions,
         Count(extractOptions), "", RunExtractCommand},
        {"lint", "FILE... [--format json]", "applet scripts, and the scripts inside savers", lintOptions,
         Count(lintOptions),
         "Checks applet scripts (UTF-8 text files, and the applet blocks of savers). Exit code 0 when\n"
         "no finding is an error, 1 when one is, 2 when a file cannot be read. \"; lint: ignore CODE\"\n"
         "on a line silences that finding there.\n",
         RunLintCommand},
    };
    return commands;
}

const COMMAND* FindCommand(const std::string& name)
{
    // Names are compared exactly and the first match is returned; no match gives null.
    for (const COMMAND& command : Commands())
        if (name == command.name)
            return &command;
    return nullptr;
}

std::string CommandHelp(const COMMAND& command)
{
    std::string text = std::string("usage: vistrel ") + command.name + " " + command.arguments + "\n";
    for (size_t i = 0; i < command.optionCount; ++i)
        if (command.options[i].group == OPTIONS_EVERY)
            text += OptionLine(command.options[i]);
    text += command.more;
    for (size_t i = 0; i < command.optionCount; ++i)
        if (command.options[i].group == OPTIONS_FOLDER)
            text += OptionLine(command.options[i]);
    return text;
}

std::string ToolHelp()
{
    std::string text = "usage: vistrel COMMAND ...\n";
    for (const COMMAND& command : Commands()) {
        std::string head = std::string("  ") + command.name + " " + command.arguments;
        // Same layout as OptionLine, with the summaries at column 42.
        text += head + (head.size() < 42 ? std::string(42 - head.size(), ' ') : "  ") + command.summary + "\n";
    }
    text += "  DIR or SHOW.toml alone                builds DIR.scr (SHOW.scr) beside it, as a drop on the tool does\n"
            "  --version, --help\n";
    return text;
}

std::string ReadOptions(const COMMAND& command, const std::vector<std::string>& args, REQUEST* request)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument and a lone "-" count as inputs, not options.
        if (a.empty() || a[0] != '-' || a == "-") {
            request->inputs.push_back(a);
            continue;
        }
        const OPTION* option = nullptr;
        for (size_t k = 0; k < command.optionCount; ++k)
            if (a == command.options[k].name)
                option = &command.options[k];
        if (option == nullptr)
            return "unknown option " + a;
        // An option that takes a value cannot be the last argument.
        if (option->value && i + 1 >= args.size())
            return a + " needs a value";
        // ++i consumes the value, whatever it is: "-o --quiet" takes "--quiet" as the output.
        const std::string value = option->value ? args[++i] : "";
        // next is the argument after the value or after the switch, or null at the end.
        const std::string* next = i + 1 < args.size() ? &args[i + 1] : nullptr;
        const std::string problem = option->take(value, next, request);
        if (!problem.empty())
            return problem;
        // Recorded only after the option was taken without a problem, and only the first one.
        if (option->group == OPTIONS_FOLDER && request->folderOption.empty())
            request->folderOption = a;
    }
    return "";
}
