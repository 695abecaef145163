// The terminal the tool writes to. On Windows it takes UTF-8, and a console
// that belongs to the tool alone (it was started from Explorer, by a drop
// on it) stays open at the end until a key is pressed, so that what the
// tool said can be read.
#pragma once

void StartConsole();
void EndConsole();
