// "Random Effect": each operation goes to one of the other effects, picked
// at random: for appearing among those marked randomIn, and anew for leaving
// among those marked randomOut when the wait is over. A pick never repeats
// the one before it.
#include <cstdlib>

#include "effects/effect.h"
#include "effects/families.h"
#include "effects/memory.h"

namespace {

// The screen's pick: each screen picks its own.
int32_t& Pick(const STATUS* status) { return FamilyMemory(status)->pick; }

template <typename Allowed>
void PickAnother(const STATUS* status, Allowed allowed)
{
    int32_t& pick = Pick(status);
    int r;
    do {
        r = MAXEFFECT ? std::rand() % MAXEFFECT : 0;
    } while (r == pick || !allowed(effect[r]));
    pick = r;
}

}  // namespace

int GetRandomPick(const STATUS* status) { return Pick(status); }

int16_t SetupRandom(STATUS* status)
{
    PickAnother(status, [](const EFFECT& e) { return e.randomIn != 0; });
    return effect[Pick(status)].setup(status);
}

int16_t AppearRandom(STATUS* status) { return effect[Pick(status)].appear(status); }

int16_t WaitRandom(STATUS* status)
{
    const int16_t result = effect[Pick(status)].wait(status);
    if (result == EFFECT_DONE)
        PickAnother(status, [](const EFFECT& e) { return e.randomOut != 0; });
    return result;
}

int16_t DisappearRandom(STATUS* status) { return effect[Pick(status)].disappear(status); }

int16_t CloseRandom(STATUS* status) { return effect[Pick(status)].close(status); }

uint32_t CallsRandom(const STATUS* status, bool appear) { return effect[Pick(status)].calls(status, appear); }
