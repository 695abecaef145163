// Files by their UTF-8 names. The player keeps every path as UTF-8, so that
// a saver opens its own file from a folder whose name the system's code
// page cannot spell (a user folder named in Cyrillic or Chinese): Windows
// opens it through its wide calls, elsewhere the name is the file system's.
#pragma once

#include <cstddef>

#include "platform/kernel.h"

// Opens a file for reading as _lopen(OF_READ) does, by its UTF-8 path: a
// handle that _lread, _llseek and _lclose take, or HFILE_ERROR.
HFILE OpenFileUtf8(const char* path);

// The path of a module (the program's own for none) as UTF-8, within
// `size` bytes with its terminator; false when it does not fit or cannot be
// had (`path` is then empty).
bool GetModulePathUtf8(HINSTANCE module, char* path, size_t size);
