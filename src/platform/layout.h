// The sizes of records that hold handles or pointers differ by build: the
// 32-bit player's handles and pointers take 4 bytes, the 64-bit player's
// (and the native build's) 8. Each such record states both sizes beside its
// definition, so that a field added or moved shows in every build.
#pragma once

#include <cstddef>

constexpr size_t SizeFor(size_t bytes32, size_t bytes64) { return sizeof(void*) == 4 ? bytes32 : bytes64; }
