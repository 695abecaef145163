// GetMachineName natively: the order of its steps, each source present or
// missing, through stand-ins for the sources; then the real sources of this
// system, where the account gives the owner.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/machine.h"
#include "platform/machine_sources.h"

namespace {

// What each stand-in source holds; an empty text is a missing value.
struct Sources {
    const char* windowsOwner = "";
    const char* windowsOrganisation = "";
    const char* ntOwner = "";
    const char* ntOrganisation = "";
    const char* logonDefault = "";
    const char* logonAlternate = "";
    bool serialReadable = false;
    unsigned long serial = 0;
};
// This is the one set of values the fakes read; each case is copied in before GetMachineName runs.
Sources current;

// Empty text leaves the buffer as it is, so a missing value keeps whatever an earlier step put
// there, as the first key's owner does in second_key_without_owner_keeps_the_first.
void Put(const char* text, char* out)
{
    if (*text)
        std::strcpy(out, text);
}

// Any key other than MACHINE_KEY_WINDOWS reads the NT pair.
void FakeRegistered(MachineKey key, char* owner, char* organisation)
{
    Put(key == MACHINE_KEY_WINDOWS ? current.windowsOwner : current.ntOwner, owner);
    Put(key == MACHINE_KEY_WINDOWS ? current.windowsOrganisation : current.ntOrganisation, organisation);
}

void FakeLogon(MachineLogon which, char* owner)
{
    Put(which == MACHINE_LOGON_DEFAULT ? current.logonDefault : current.logonAlternate, owner);
}

// The serial is written even when it is reported unreadable.
bool FakeSerial(unsigned long* serial)
{
    *serial = current.serial;
    return current.serialReadable;
}

struct Case {
    const char* name;
    Sources sources;
    const char* owner;
    const char* organisation;
};

// The lambdas capture nothing, so they convert to this plain function pointer; fields they do not
// set stay empty or false.
Sources With(void (*set)(Sources&))
{
    Sources s;
    set(s);
    return s;
}

// The cases fix the order of the steps. default_logon_name has a readable serial yet expects
// alice, so a logon name wins over the serial. volume_serial checks that a value above the signed
// 32-bit range is printed in full.
const Case cases[] = {
    {"first_key_with_both_names",
     With([](Sources& s) {
         s.windowsOwner = "Ada";
         s.windowsOrganisation = "Engines Ltd";
         s.ntOwner = "Not read";
         s.ntOrganisation = "Not read either";
     }),
     "Ada", "Engines Ltd"},
    {"second_key_replaces_the_owner",
     With([](Sources& s) {
         s.windowsOwner = "Ada";
         s.ntOwner = "Grace";
         s.ntOrganisation = "Navy";
     }),
     "Grace", "Navy"},
    {"second_key_without_owner_keeps_the_first",
     With([](Sources& s) {
         s.windowsOwner = "Ada";
         s.ntOrganisation = "Navy";
     }),
     "Ada", "Navy"},
    {"default_logon_name",
     With([](Sources& s) {
         s.logonDefault = "alice";
         s.logonAlternate = "not read";
         s.serialReadable = true;
     }),
     "alice", ""},
    {"alternate_logon_name", With([](Sources& s) { s.logonAlternate = "bob"; }), "bob", ""},
    {"volume_serial",
     With([](Sources& s) {
         s.serialReadable = true;
         s.serial = 4000000000ul;
     }),
     "User 4000000000", ""},
    {"unknown_user", Sources{}, "Unknown user", ""},
};

class MachineName : public testing::Test {
protected:
    // The real source table is saved here and put back in TearDown, so the fakes never reach the
    // next test.
    void SetUp() override { real = machineSources; }
    void TearDown() override { machineSources = real; }
    MACHINESOURCES real{};
};

TEST_F(MachineName, StepsInOrder)
{
    // The brace order must follow the member order of MACHINESOURCES.
    machineSources = {FakeRegistered, FakeLogon, FakeSerial};
    for (const Case& c : cases) {
        current = c.sources;
        char owner[MACHINE_NAME_SIZE], organisation[MACHINE_NAME_SIZE];
        // The buffers are filled with x, so an expected empty organisation shows that
        // GetMachineName wrote it.
        std::memset(owner, 'x', sizeof owner);
        std::memset(organisation, 'x', sizeof organisation);
        ASSERT_EQ(GetMachineName(owner, organisation), 1) << c.name;
        EXPECT_STREQ(owner, c.owner) << c.name;
        EXPECT_STREQ(organisation, c.organisation) << c.name;
    }
}

TEST_F(MachineName, ThisSystemsAccountGivesTheOwner)
{
    char owner[MACHINE_NAME_SIZE], organisation[MACHINE_NAME_SIZE];
    std::memset(organisation, 'x', sizeof organisation);
    ASSERT_EQ(GetMachineName(owner, organisation), 1);
    EXPECT_STRNE(owner, "");
    EXPECT_STRNE(owner, "Unknown user");
    // There is no registry to give an organisation.
    EXPECT_STREQ(organisation, "");
    unsigned long serial = 0;
    // volumeSerial is called directly, through the real table that SetUp saved.
    EXPECT_TRUE(machineSources.volumeSerial(&serial)) << "the root file system has an id";
}

}  // namespace
