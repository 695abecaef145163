/*
 * Turns the command line into one of the tool's commands and runs it. RunTool first checks for a
 * folder or manifest given alone and builds a saver beside it. Otherwise it takes the command's
 * name, answers --version and --help, looks the command up in the option tables, reads the rest
 * into a REQUEST and calls the command's run function. Each command checks its request before
 * touching any file; a wrong command line goes through UsageError, which returns 2. A build plans
 * the show, lints its applet scripts, builds it and then warns of the pictures it left out; lint
 * prints its findings as lines or as JSON.
 */
#include "cli/commands.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "lint/lint.h"
#include "make/build.h"
#include "plan/folder.h"
#include "plan/manifest.h"
#include "read/extract.h"
#include "read/info.h"
#include "system/locate.h"
#include "text/codepage.h"
#include "text/messages.h"

#ifndef VISTREL_VERSION
#define VISTREL_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

// What a build needs before anything is read: one input that is a folder
// or a manifest, an output, folder options only for a folder, and the
// player. Empty, or what is wrong with the command line.
std::string BuildRequestProblem(const REQUEST& r, bool* isFolder)
{
    if (r.inputs.empty())
        return "what to build: a folder of pictures or a manifest (.toml)";
    if (r.inputs.size() > 1)
        return "one folder or manifest at a time (" + r.inputs[0] + ", then " + r.inputs[1] + ")";
    if (r.output.empty())
        return "the saver to write: -o OUT.scr";
    const std::string& input = r.inputs[0];
    // With an error code, is_directory does not throw on a path it cannot look at; such a path
    // counts as not a folder, and then it must end in .toml.
    std::error_code ignored;
    *isFolder = fs::is_directory(fs::u8path(input), ignored);
    // The extension is compared without case, so SHOW.TOML is a manifest too.
    if (!*isFolder && strcasecmp(fs::u8path(input).extension().string().c_str(), ".toml") != 0)
        return input + " is neither a folder nor a manifest (.toml)";
    // folderOption holds the first folder-only option given, so the message names it, e.g. "--hold
    // is for a folder".
    if (!*isFolder && !r.folderOption.empty())
        return r.folderOption + " is for a folder; a manifest says it in its blocks";
    return "";
}

// Lints every applet script of the show before anything is built; false when
// one has an error.
bool ScriptsPass(const SHOWPLAN& plan)
{
    // Every finding of every script is printed; only errors fail the build, warnings are shown and
    // let it go on.
    bool errors = false;
    for (const BLOCKPLAN& block : plan.blocks)
        if (block.tag == TAG_APPL)
            for (FINDING f : LintScript(block.content)) {
                // Findings carry show text, so they are turned back to UTF-8 for the terminal.
                f.message = Utf8FromShowText(f.message);
                // A block is named by the file it came from when it has one, else by its place in
                // the manifest.
                std::cerr << FindingText(block.source.empty() ? block.place.Text() : block.source, f) << "\n";
                errors = errors || f.error;
            }
    return !errors;
}

// The pictures a folder build left out, each with why, then how many.
void WarnLeftOut(const SHOWPLAN& plan, const std::vector<std::string>& left)
{
    for (const std::string& warning : left)
        std::cerr << Message(PLACE{}, Severity::Warning, "left out " + warning) << "\n";
    // The total is the number of blocks of the plan, so 3 left out of 40 reads "3 of 40".
    const size_t pictures = plan.blocks.size();
    if (!left.empty())
        std::cerr << Message(PLACE{}, Severity::Warning,
                             std::to_string(left.size()) + " of " + std::to_string(pictures) +
                                 " pictures could not be read and were left out (--strict makes that an error)")
                  << "\n";
}

// A script file's text as the builder takes it (UTF-8 into the show's code
// page); a finding when it is not UTF-8.
std::string LintableText(const std::string& text, std::vector<FINDING>* findings)
{
    std::string bytes, reason;
    size_t at = 0;
    if (ShowTextFromUtf8(text, &bytes, &at, &reason))
        return bytes;
    FINDING f;
    f.line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    const size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
    // When at is 0, rfind still looks at byte 0, so the column is forced to 1 there.
    f.column = static_cast<int>(at - (lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1)) + 1;
    f.error = true;
    f.code = "text";
    f.message = reason;
    findings->push_back(f);
    // The text comes back unchanged with a finding; RunLintCommand then skips linting it.
    return text;
}

// A folder or a manifest given alone, as Explorer gives what is dropped on
// the tool: the saver is built beside it with the folder defaults, named
// after it.
bool DroppedOn(const std::vector<std::string>& args, REQUEST* build)
{
    // Only a single argument that is not an option, as a drop gives it.
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return false;
    std::error_code ignored;
    fs::path input = fs::u8path(args[0]);
    const bool folder = fs::is_directory(input, ignored);
    // A file must exist and end in .toml; a folder only needs to exist.
    if (!folder &&
        !(fs::is_regular_file(input, ignored) && strcasecmp(input.extension().string().c_str(), ".toml") == 0))
        return false;
    // Trailing separators are stripped, so "Photos/" is named Photos rather than by an empty name;
    // a root has no relative path and stops the loop.
    while (folder && input.has_relative_path() && input.filename().empty())
        input = input.parent_path();
    fs::path output = input;
    output.replace_extension(".scr");
    if (folder)
        output = input.parent_path() / fs::u8path(input.filename().u8string() + ".scr");
    // The input is kept as given; only the output is worked out from the trimmed path.
    build->inputs = {args[0]};
    build->output = output.u8string();
    return true;
}

bool AskedForHelp(const std::vector<std::string>& args)
{
    // Help is found anywhere among the arguments, and RunTool asks before reading them, so a wrong
    // option does not hide it.
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

}  // namespace

int UsageError(const std::string& command, const std::string& problem)
{
    // With a command, the hint reads "vistrel build --help"; without one, "vistrel --help".
    std::cerr << Message(PLACE{}, Severity::Error, problem) << " (vistrel " << (command.empty() ? "" : command + " ")
              << "--help says how it is used)\n";
    return 2;
}

int RunBuildCommand(const REQUEST& r)
{
    bool isFolder = false;
    const std::string problem = BuildRequestProblem(r, &isFolder);
    if (!problem.empty())
        return UsageError("build", problem);
    BUILDOPTIONS options;
    options.output = r.output;
    options.quiet = r.quiet;
    options.player = r.player;
    std::string error;
    // The player is looked for only when --player is not given; --32 picks the 32-bit one.
    if (options.player.empty() && !FindPlayer(r.thirtyTwo, &options.player, &error)) {
        std::cerr << Message(PLACE{}, Severity::Error, error) << "\n";
        return 1;
    }
    try {
        // Planning and building throw on bad input; the catch prints the reason and turns it into
        // exit code 1.
        const SHOWPLAN plan = isFolder ? PlanFolder(r.inputs[0], r.folder) : ReadManifest(r.inputs[0]);
        // Scripts are linted before BuildShow, so a script with an error leaves no saver written.
        if (!ScriptsPass(plan))
            return 1;
        WarnLeftOut(plan, BuildShow(plan, options));
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}

int RunInfoCommand(const REQUEST& r)
{
    // The message differs for no file and for too many.
    if (r.inputs.size() != 1)
        return UsageError("info", r.inputs.empty() ? "which saver to look into" : "one file at a time");
    return RunInfo(r.inputs[0], r.json, std::cout, std::cerr);
}

int RunExtractCommand(const REQUEST& r)
{
    // The count is checked first, so two savers are named as the fault even when -o is also
    // missing.
    if (r.inputs.size() > 1)
        return UsageError("extract", "one saver at a time");
    if (r.inputs.empty() || r.output.empty())
        return UsageError("extract", r.inputs.empty() ? "which saver to take apart" : "the folder to write: -o DIR");
    return RunExtract(r.inputs[0], r.output, std::cerr);
}

int RunLintCommand(const REQUEST& r)
{
    if (r.inputs.empty())
        return UsageError("lint", "which scripts to check");
    std::vector<std::pair<std::string, FINDING>> all;
    bool unreadable = false, errors = false;
    for (const std::string& file : r.inputs) {
        std::vector<SCRIPTTEXT> scripts;
        std::string error;
        if (!ReadScripts(file, &scripts, &error)) {
            std::cerr << error << "\n";
            unreadable = true;
            continue;
        }
        for (const SCRIPTTEXT& script : scripts) {
            std::vector<FINDING> findings;
            // A script from a saver is already in the show's code page; a script file is UTF-8 and
            // converted first.
            const std::string text = script.fromShow ? script.text : LintableText(script.text, &findings);
            // A finding from the conversion stands alone: text that is not UTF-8 is not linted.
            if (findings.empty())
                findings = LintScript(text);
            for (FINDING& f : findings) {
                f.message = Utf8FromShowText(f.message);
                all.push_back({script.name, f});
                errors = errors || f.error;
            }
        }
    }
    if (r.json)
        std::cout << FindingsJson(all);
    else
        for (const auto& [name, f] : all)
            std::cout << FindingText(name, f) << "\n";
    // Every file is read and every finding printed first; an unreadable file (2) outranks an error
    // (1).
    return unreadable ? 2 : errors ? 1 : 0;
}

int RunTool(std::vector<std::string> args)
{
    REQUEST dropped;
    // The drop is checked before anything else, while args still holds the command's name.
    if (DroppedOn(args, &dropped)) {
        std::cerr << "vistrel: building " << dropped.output << " from " << dropped.inputs[0] << "\n";
        const int result = RunBuildCommand(dropped);
        if (result == 0)
            std::cerr << "vistrel: made " << dropped.output << "\n";
        return result;
    }
    if (args.empty())
        return UsageError("", "which command");
    const std::string name = args[0];
    // From here args holds only what follows the command's name.
    args.erase(args.begin());
    if (name == "--version") {
        std::cout << "vistrel " << VISTREL_VERSION << "\n";
        return 0;
    }
    if (name == "--help" || name == "-h") {
        std::cout << ToolHelp();
        return 0;
    }
    const COMMAND* command = FindCommand(name);
    if (command == nullptr)
        return UsageError("", "unknown command \"" + name + "\"");
    // Help is answered before the options are read, so it never fails on them.
    if (AskedForHelp(args)) {
        std::cout << CommandHelp(*command);
        return 0;
    }
    REQUEST request;
    const std::string problem = ReadOptions(*command, args, &request);
    if (!problem.empty())
        return UsageError(command->name, problem);
    return command->run(request);
}
