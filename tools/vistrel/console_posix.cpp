/*
 * Builds the console calls that do nothing outside Windows.
 */
#include "console.h"

void StartConsole() {}
void EndConsole() {}
