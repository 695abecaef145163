// "No Clear": appears like "None" and never leaves; the sequencer leaves
// the slide's area as it is when the block ends.
#include "effects/effect.h"
#include "effects/families.h"
#include "effects/memory.h"
#include "effects/steps.h"

namespace {


}  // namespace

int16_t SetupNclear(STATUS* status)
{
    EFFECTSIZE& nclear = FamilyMemory(status)->nclear;
    const int16_t failed = PictureSetup(status, &nclear);
    return failed ? failed : EFFECT_DONE;
}

int16_t AppearNclear(STATUS* status)
{
    EFFECTSIZE& nclear = FamilyMemory(status)->nclear;
    return PutAll(status, nclear);
}

int16_t WaitNclear(STATUS* status) { return StandardWait(status); }

int16_t DisappearNclear(STATUS*) { return EFFECT_DONE; }

int16_t CloseNclear(STATUS* status) { return StandardClose(status); }

uint32_t CallsNclear(const STATUS*, bool) { return 1; }
