// GetMachineName against registry contents set by the test, through the
// real registry of the wine prefix.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "platform/kernel.h"
#include "platform/machine.h"
#include "platform/machine_sources.h"

namespace {

const char windowsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char ntKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const char winlogonKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

struct Value {
    const char* key;
    const char* name;
};
// These are all the values the tests touch. SetUp saves and deletes each one, and TearDown
// restores them by the same index, so saved[i] belongs to allValues[i].
const Value allValues[] = {
    {windowsKey, "RegisteredOwner"}, {windowsKey, "RegisteredOrganization"}, {ntKey, "RegisteredOwner"},
    {ntKey, "RegisteredOrganization"}, {winlogonKey, "DefaultUserName"},    {winlogonKey, "AltDefaultUserName"},
};

// Gives nullopt when the key or value is missing, or when it is longer than the 1024-byte buffer.
// The size from RegQueryValueExA counts the terminating zero of a REG_SZ, hence size - 1; a zero
// size gives an empty text.
std::optional<std::string> Read(const Value& v)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, v.key, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    char text[1024];
    DWORD size = sizeof text;
    LONG r = RegQueryValueExA(key, v.name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(text, size ? size - 1 : 0);
}

// Creates the key if it is missing. nullopt deletes the value so it reads as missing, and a stored
// size includes the terminating zero. A failing ASSERT_EQ returns from Write only, not from the
// test.
void Write(const Value& v, const std::optional<std::string>& text)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, v.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (text)
        RegSetValueExA(key, v.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                       static_cast<DWORD>(text->size() + 1));
    else
        RegDeleteValueA(key, v.name);
    RegCloseKey(key);
}

// FakeSerial reads these; each test sets them before it calls Names.
unsigned long serialAnswer;
bool serialReadable;
bool FakeSerial(unsigned long* serial)
{
    *serial = serialAnswer;
    return serialReadable;
}

class MachineName : public testing::Test {
protected:
    void SetUp() override
    {
        // Every value is saved before it is deleted, so each test starts with none of the six and
        // the prefix gets its own values back afterwards.
        for (const Value& v : allValues) {
            saved.emplace_back(Read(v));
            Write(v, std::nullopt);
        }
        realSources = machineSources;
    }
    void TearDown() override
    {
        for (size_t i = 0; i < saved.size(); ++i)
            Write(allValues[i], saved[i]);
        machineSources = realSources;
    }

    void Set(const char* key, const char* name, const std::string& text) { Write(Value{key, name}, text); }

    std::pair<std::string, std::string> Names()
    {
        // The buffers are filled with x, so an expected empty organisation shows that
        // GetMachineName wrote it.
        char owner[MACHINE_NAME_SIZE], organisation[MACHINE_NAME_SIZE];
        std::memset(owner, 'x', sizeof owner);
        std::memset(organisation, 'x', sizeof organisation);
        EXPECT_EQ(GetMachineName(owner, organisation), 1);
        return {owner, organisation};
    }

    std::vector<std::optional<std::string>> saved;
    MACHINESOURCES realSources{};
};

using NamePair = std::pair<std::string, std::string>;

TEST_F(MachineName, FirstKeyWithBothNames)
{
    Set(windowsKey, "RegisteredOwner", "Ada");
    Set(windowsKey, "RegisteredOrganization", "Engines Ltd");
    Set(ntKey, "RegisteredOwner", "Not read");
    Set(ntKey, "RegisteredOrganization", "Not read either");
    EXPECT_EQ(Names(), (NamePair{"Ada", "Engines Ltd"}));
}

TEST_F(MachineName, SecondKeyReplacesTheOwnerWhenTheOrganisationIsMissing)
{
    Set(windowsKey, "RegisteredOwner", "Ada");
    // Ada is replaced by Grace, the NT key's owner.
    Set(ntKey, "RegisteredOwner", "Grace");
    Set(ntKey, "RegisteredOrganization", "Navy");
    EXPECT_EQ(Names(), (NamePair{"Grace", "Navy"}));
}

TEST_F(MachineName, SecondKeyWithoutAnOwnerKeepsTheFirst)
{
    Set(windowsKey, "RegisteredOwner", "Ada");
    Set(ntKey, "RegisteredOrganization", "Navy");
    EXPECT_EQ(Names(), (NamePair{"Ada", "Navy"}));
}

TEST_F(MachineName, DefaultUserName)
{
    Set(winlogonKey, "DefaultUserName", "alice");
    Set(winlogonKey, "AltDefaultUserName", "not read");
    EXPECT_EQ(Names(), (NamePair{"alice", ""}));
}

TEST_F(MachineName, AltDefaultUserName)
{
    Set(winlogonKey, "AltDefaultUserName", "bob");
    EXPECT_EQ(Names(), (NamePair{"bob", ""}));
}

TEST_F(MachineName, OverlongValueCountsAsMissing)
{
    // A 300-character owner is expected to be passed over like a missing one, so the default user
    // name is taken.
    Set(windowsKey, "RegisteredOwner", std::string(300, 'a'));
    Set(winlogonKey, "DefaultUserName", "carol");
    EXPECT_EQ(Names(), (NamePair{"carol", ""}));
}

TEST_F(MachineName, VolumeSerial)
{
    // Only the serial source is faked. With every registry value deleted, the lookup reaches the
    // serial step, and 4000000000 checks an unsigned value above the signed 32-bit range.
    machineSources.volumeSerial = FakeSerial;
    serialAnswer = 99;
    serialReadable = true;
    EXPECT_EQ(Names(), (NamePair{"User 99", ""}));
    serialAnswer = 4000000000ul;
    EXPECT_EQ(Names(), (NamePair{"User 4000000000", ""}));
}

TEST_F(MachineName, RealVolumeSerial)
{
    char directory[MAX_PATH];
    ASSERT_NE(GetWindowsDirectoryA(directory, MAX_PATH), 0u);
    const char root[4] = {directory[0], ':', '\\', '\0'};
    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformationA(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(Names().first, "User " + std::to_string(serial));
}

TEST_F(MachineName, UnknownUser)
{
    // With no registry values and an unreadable serial, only the fixed fallback name is left.
    machineSources.volumeSerial = FakeSerial;
    serialReadable = false;
    EXPECT_EQ(Names(), (NamePair{"Unknown user", ""}));
}

}  // namespace
