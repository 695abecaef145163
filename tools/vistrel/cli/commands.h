// What each command of the tool does, from its request (cli/options.h).
// Each returns the tool's exit code: 0 success, 1 the input is wrong, 2 the
// command line is.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

int RunBuildCommand(const REQUEST& request);
int RunInfoCommand(const REQUEST& request);
int RunExtractCommand(const REQUEST& request);
int RunLintCommand(const REQUEST& request);

// The whole command line after the program's name: a command and its
// arguments, --help or --version, or a folder or a manifest alone (as
// Explorer gives what is dropped on the tool).
int RunTool(std::vector<std::string> args);

// A command line that is wrong: one line saying what, and where the help
// is. Exit code 2.
int UsageError(const std::string& command, const std::string& problem);
