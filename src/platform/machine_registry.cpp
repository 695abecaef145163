// The machine's names from the registry of Windows.
#include <cstring>

#include "platform/kernel.h"
#include "platform/machine.h"
#include "platform/machine_sources.h"
#include "platform/system_guards.h"

namespace {

// Indexed by MachineKey, so the order must match the enum: MACHINE_KEY_WINDOWS (0) picks the first
// path and MACHINE_KEY_WINDOWS_NT (1) the second.
const char* const registeredKeys[] = {
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
};
const char winlogonKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

// Copies a value's text into `out` when it exists and fits.
void ReadText(HKEY key, const char* name, char* out)
{
    // `out` must hold MACHINE_NAME_SIZE bytes. A value too large for `text` makes the query fail,
    // so `out` keeps what it had.
    char text[MACHINE_NAME_SIZE];
    DWORD size = sizeof text;
    DWORD type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
        return;
    // A value of any other type, such as a number, leaves `out` as it was.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return;
    // A value stored without its terminator still ends inside the buffer.
    text[size < sizeof text ? size : sizeof text - 1] = '\0';
    // Only a value that was read and checked reaches `out`. A failure at any earlier step leaves
    // the caller's text in place.
    std::strcpy(out, text);
}

bool ReadVolumeSerial(unsigned long* serial)
{
    char directory[MACHINE_NAME_SIZE];
    if (GetWindowsDirectoryA(directory, sizeof directory) == 0)
        return false;
    // The volume root is the first character of the Windows directory followed by ":\". For
    // example, "C:\Windows" gives "C:\".
    char root[4] = {directory[0], ':', '\\', '\0'};
    DWORD number = 0;
    if (!GetVolumeInformationA(root, nullptr, 0, &number, nullptr, nullptr, nullptr, 0))
        return false;
    *serial = number;
    return true;
}

void ReadRegisteredNames(MachineKey which, char* owner, char* organisation)
{
    // The guard closes the key on every return. When the key cannot be opened, both buffers stay
    // as they were.
    RegistryKeyGuard key(HKEY_LOCAL_MACHINE, registeredKeys[which], KEY_READ);
    if (!key)
        return;
    // Each value is read on its own, so a missing owner does not keep the organisation from being
    // read.
    ReadText(key.get(), "RegisteredOwner", owner);
    ReadText(key.get(), "RegisteredOrganization", organisation);
}

void ReadLogonName(MachineLogon which, char* owner)
{
    RegistryKeyGuard key(HKEY_LOCAL_MACHINE, winlogonKey, KEY_READ);
    // Any value of `which` other than MACHINE_LOGON_DEFAULT reads "AltDefaultUserName".
    if (key)
        ReadText(key.get(), which == MACHINE_LOGON_DEFAULT ? "DefaultUserName" : "AltDefaultUserName", owner);
}
}  // namespace

// Filled in member order: readRegisteredNames, readLogonName, volumeSerial.
MACHINESOURCES machineSources = {ReadRegisteredNames, ReadLogonName, ReadVolumeSerial};
