// The tool's command line as tables: each command is a row (its name, its
// arguments, what it does, its options, how it runs), each option a row
// (its name, what it takes, its help, how it is taken). The same rows read
// the command line and print --help, so that the two cannot drift apart.
#pragma once

#include <string>
#include <vector>

#include "make/build.h"
#include "plan/folder.h"

// Everything a command line can ask, as the options take it.
struct REQUEST {
    std::vector<std::string> inputs;     // the arguments that are not options
    std::string output;                  // -o
    std::string player;                  // --player
    bool thirtyTwo = false;              // --32
    bool quiet = false;                  // --quiet
    bool json = false;                   // --json, --format json
    FOLDEROPTIONS folder;
    std::string folderOption;            // the first folder option given, for messages
};

// Options that only a folder build takes are in their own group.
enum OptionGroup { OPTIONS_EVERY, OPTIONS_FOLDER };

struct OPTION {
    const char* name;    // "--hold", "-o"
    const char* value;   // what it takes, for --help ("SECONDS"); none for a switch
    OptionGroup group;
    const char* help;    // what it does; lines break where the text has '\n'
    // Takes the value into the request: empty, or what is wrong with it.
    // `next` is the argument after a switch, which --shuffle looks at.
    std::string (*take)(const std::string& value, const std::string* next, REQUEST* request);
};

struct COMMAND {
    const char* name;        // "build"
    const char* arguments;   // "SHOW.toml|DIR -o OUT.scr [options]"
    const char* summary;     // one line for the tool's --help
    const OPTION* options;
    size_t optionCount;
    const char* more;        // a paragraph after the options; may be empty
    int (*run)(const REQUEST& request);
};

// The commands, in the order --help lists them.
const std::vector<COMMAND>& Commands();
const COMMAND* FindCommand(const std::string& name);

// The help of one command, and of the tool.
std::string CommandHelp(const COMMAND& command);
std::string ToolHelp();

// Reads the arguments after the command's name into `request`; empty, or
// what is wrong (an unknown option, a value missing or wrong).
std::string ReadOptions(const COMMAND& command, const std::vector<std::string>& args, REQUEST* request);
