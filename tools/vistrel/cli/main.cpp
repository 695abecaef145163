// vistrel: makes screen savers from pictures, texts, sounds and scripts, and
// looks inside them. The commands and their options are the tables of
// cli/options.cpp; `vistrel --help` lists them.
// Exit codes: 0 success, 1 the input is wrong, 2 usage.
#include <iostream>

#include "cli/commands.h"
#include "decode/decode.h"
#include "system/console.h"
#include "text/messages.h"

int main(int argc, char** argv)
{
    StartConsole();
    if (!StartDecoders(argv[0])) {
        std::cerr << Message(PLACE{}, Severity::Error, "the picture decoders could not start") << "\n";
        EndConsole();
        return 1;
    }
    const int result = RunTool(CommandLine(argc, argv));
    EndDecoders();
    EndConsole();
    return result;
}
