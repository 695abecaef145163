#include "effects/memory.h"

namespace {

// The record of slides that have no screen of their own.
EFFECTMEMORY processMemory;

}  // namespace

EFFECTMEMORY* FamilyMemory(const STATUS* status) { return status->families ? status->families : &processMemory; }
