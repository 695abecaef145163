// vistrel: makes screen savers from pictures, texts, sounds and scripts, and
// looks inside them.
//   vistrel build SHOW.toml|DIR -o OUT.scr [--player PATH | --32] [--seed N]
//   vistrel info FILE.scr [--json]
//   vistrel extract FILE.scr -o DIR
//   vistrel lint FILE... [--format json]
// Exit codes: 0 success, 1 the input is wrong, 2 usage.
#include <vips/vips8>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "build.h"
#include "extract.h"
#include "folder.h"
#include "import.h"
#include "info.h"
#include "lint.h"
#include "manifest.h"

#ifndef VISTREL_VERSION
#define VISTREL_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

const char USAGE[] =
    "usage: vistrel COMMAND ...\n"
    "  build SHOW.toml -o OUT.scr   a saver from a manifest (docs/manifest.md)\n"
    "  build DIR -o OUT.scr         a saver from a folder of pictures\n"
    "  info FILE.scr [--json]       the blocks of a show\n"
    "  extract FILE.scr -o DIR      the files of a show and a manifest that rebuilds it\n"
    "  lint FILE... [--format json] applet scripts, and the scripts inside savers\n"
    "  --version, --help\n";

const char BUILD_HELP[] =
    "usage: vistrel build SHOW.toml|DIR -o OUT.scr [options]\n"
    "  -o OUT.scr       the saver to write (written whole or not at all)\n"
    "  --player PATH    the player to append the show to (default: the 64-bit player of this tree)\n"
    "  --32             the 32-bit player of this tree\n"
    "  --quiet          no progress on the terminal\n"
    "From a folder: every picture in name order, fitted to the screen, with effects picked at\n"
    "random by the player, the title from the folder's name:\n"
    "  --shuffle SEED   in an order shuffled with SEED instead\n"
    "  --screen WxH     the screen to fit pictures to (default 1920x1080)\n"
    "  --fill           fill the screen, cutting off what sticks out, instead of fitting\n"
    "  --hold SECONDS   how long each picture stays (default 5)\n";

const char INFO_HELP[] = "usage: vistrel info FILE.scr [--json]\n";
const char EXTRACT_HELP[] = "usage: vistrel extract FILE.scr -o DIR\n";
const char LINT_HELP[] =
    "usage: vistrel lint FILE... [--format json]\n"
    "Checks applet scripts (text files, and the applet blocks of savers). Exit code 0 when no\n"
    "finding is an error, 1 when one is, 2 when a file cannot be read. \"; lint: ignore CODE\"\n"
    "on a line silences that finding there.\n";

int Usage(const char* text)
{
    std::cerr << text;
    return 2;
}

bool Help(const std::vector<std::string>& args)
{
    for (const std::string& a : args)
        if (a == "--help" || a == "-h")
            return true;
    return false;
}

std::string DefaultPlayer(bool thirtyTwo)
{
    return std::string(VISTREL_SOURCE_DIR) + (thirtyTwo ? "/build/win32/src/vistrel.scr" : "/build/win64/src/vistrel.scr");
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
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (a == "-o") {
            const std::string* v = value();
            if (v == nullptr)
                return Usage(BUILD_HELP);
            options.output = *v;
        } else if (a == "--player") {
            const std::string* v = value();
            if (v == nullptr)
                return Usage(BUILD_HELP);
            player = *v;
        } else if (a == "--32") {
            thirtyTwo = true;
        } else if (a == "--quiet") {
            options.quiet = true;
        } else if (a == "--shuffle") {
            const std::string* v = value();
            if (v == nullptr)
                return Usage(BUILD_HELP);
            folder.shuffle = true;
            folder.seed = std::strtoull(v->c_str(), nullptr, 10);
        } else if (a == "--screen") {
            const std::string* v = value();
            if (v == nullptr || std::sscanf(v->c_str(), "%dx%d", &folder.width, &folder.height) != 2 ||
                folder.width < 1 || folder.height < 1 || folder.width > PICTURE_MAX_SIDE ||
                folder.height > PICTURE_MAX_SIDE)
                return Usage(BUILD_HELP);
        } else if (a == "--fill") {
            folder.fill = true;
        } else if (a == "--hold") {
            const std::string* v = value();
            if (v == nullptr)
                return Usage(BUILD_HELP);
            folder.hold = std::atoi(v->c_str());
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "vistrel build: unknown option " << a << "\n";
            return Usage(BUILD_HELP);
        } else if (input.empty()) {
            input = a;
        } else {
            return Usage(BUILD_HELP);
        }
    }
    if (input.empty() || options.output.empty())
        return Usage(BUILD_HELP);
    options.player = player.empty() ? DefaultPlayer(thirtyTwo) : player;
    try {
        const SHOWPLAN plan = fs::is_directory(input) ? PlanFolder(input, folder) : ReadManifest(input);
        // Every script is linted first: an error stops the build.
        bool errors = false;
        for (const BLOCKPLAN& block : plan.blocks)
            if (block.tag == TAG_APPL)
                for (const FINDING& f : LintScript(block.content)) {
                    std::cerr << FindingText(block.source.empty() ? block.place.Text() : block.source, f) << "\n";
                    errors = errors || f.error;
                }
        if (errors)
            return 1;
        BuildShow(plan, options);
    } catch (const std::exception& e) {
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
            return Usage(INFO_HELP);
        else if (file.empty())
            file = a;
        else
            return Usage(INFO_HELP);
    }
    if (file.empty())
        return Usage(INFO_HELP);
    return RunInfo(file, json, std::cout, std::cerr);
}

int Lint(const std::vector<std::string>& args)
{
    if (Help(args)) {
        std::cout << LINT_HELP;
        return 0;
    }
    bool json = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format" && i + 1 < args.size() && (args[i + 1] == "json" || args[i + 1] == "text"))
            json = args[++i] == "json";
        else if (!args[i].empty() && args[i][0] == '-')
            return Usage(LINT_HELP);
        else
            files.push_back(args[i]);
    }
    if (files.empty())
        return Usage(LINT_HELP);
    std::vector<std::pair<std::string, FINDING>> all;
    bool unreadable = false, errors = false;
    for (const std::string& file : files) {
        std::vector<std::pair<std::string, std::string>> scripts;
        std::string error;
        if (!ReadScripts(file, &scripts, &error)) {
            std::cerr << "vistrel: " << error << "\n";
            unreadable = true;
            continue;
        }
        for (const auto& [name, script] : scripts)
            for (const FINDING& f : LintScript(script)) {
                all.push_back({name, f});
                errors = errors || f.error;
            }
    }
    if (json)
        std::cout << FindingsJson(all);
    else
        for (const auto& [name, f] : all)
            std::cout << FindingText(name, f) << "\n";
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
        if (args[i] == "-o" && i + 1 < args.size())
            dir = args[++i];
        else if (!args[i].empty() && args[i][0] == '-')
            return Usage(EXTRACT_HELP);
        else if (file.empty())
            file = args[i];
        else
            return Usage(EXTRACT_HELP);
    }
    if (file.empty() || dir.empty())
        return Usage(EXTRACT_HELP);
    return RunExtract(file, dir, std::cerr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        vips_error_exit(nullptr);
    // The builder imports pictures side by side with workers of its own;
    // libvips keeps to one thread in each.
    vips_concurrency_set(1);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage(USAGE);
    const std::string command = args[0];
    args.erase(args.begin());
    int result;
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
        result = Usage(USAGE);
    vips_shutdown();
    return result;
}
