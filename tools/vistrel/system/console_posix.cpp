/*
 * Arguments pass through as given, without the program name; the console needs nothing.
 */
#include "system/console.h"

std::vector<std::string> CommandLine(int argc, char** argv) { return {argv + 1, argv + argc}; }

void StartConsole() {}
void EndConsole() {}
