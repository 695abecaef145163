// Where the machine's names come from: the registry on Windows, the account
// database natively. Each read leaves its buffer as it was when the value is
// missing or does not fit.
#pragma once

enum MachineKey {
    MACHINE_KEY_WINDOWS,     // SOFTWARE\Microsoft\Windows\CurrentVersion
    MACHINE_KEY_WINDOWS_NT,  // SOFTWARE\Microsoft\Windows NT\CurrentVersion
};

enum MachineLogon {
    MACHINE_LOGON_DEFAULT,    // Winlogon "DefaultUserName"; natively the full name
    MACHINE_LOGON_ALTERNATE,  // Winlogon "AltDefaultUserName"; natively the login name
};

// Where GetMachineName reads from: the platform's own sources unless a test
// replaces them.
struct MACHINESOURCES {
    // "RegisteredOwner" into owner and "RegisteredOrganization" into
    // organisation.
    void (*readRegisteredNames)(MachineKey key, char* owner, char* organisation);
    void (*readLogonName)(MachineLogon which, char* owner);
    // Serial number of the volume that holds the system, for the "User %lu"
    // fallback; false when it cannot be read.
    bool (*volumeSerial)(unsigned long* serial);
};
extern MACHINESOURCES machineSources;
