/*
 * Asks Windows for the executable's full path, doubling the buffer while the name fills it, since
 * a truncated name comes back with the buffer's full length.
 */
#include <windows.h>

#include <filesystem>
#include <vector>

#include "system/locate.h"

std::string ProgramFolder()
{
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        if (length < name.size())
            return std::filesystem::path(std::wstring(name.data(), length)).parent_path().string();
        name.resize(name.size() * 2);
    }
}
