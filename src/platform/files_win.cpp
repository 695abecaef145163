#include "platform/files.h"

#include "platform/guards.h"
#include "platform/memory.h"

HFILE OpenFileUtf8(const char* path)
{
    if (path == nullptr)
        return HFILE_ERROR;
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (units <= 0)
        return HFILE_ERROR;
    HeapGuard memory(HeapAllocZeroed(static_cast<size_t>(units) * sizeof(wchar_t)));
    auto* wide = static_cast<wchar_t*>(memory.get());
    if (wide == nullptr || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, units) != units)
        return HFILE_ERROR;
    // The sharing _lopen's compatibility mode gives on Windows NT.
    HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return HFILE_ERROR;
    // The old-style calls take the handle as an HFILE, as _lopen gives it:
    // kernel handles keep to 32 bits in 64-bit Windows too.
    return static_cast<HFILE>(HandleToLong(file));
}

bool GetModulePathUtf8(HINSTANCE module, char* path, size_t size)
{
    if (size == 0)
        return false;
    path[0] = '\0';
    // Long paths reach 32767 units.
    constexpr DWORD MOST = 32768;
    HeapGuard memory(HeapAllocZeroed(MOST * sizeof(wchar_t)));
    auto* wide = static_cast<wchar_t*>(memory.get());
    if (wide == nullptr)
        return false;
    const DWORD n = GetModuleFileNameW(module, wide, MOST);
    if (n == 0 || n >= MOST)
        return false;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, path, static_cast<int>(size), nullptr, nullptr);
    if (bytes <= 0) {
        path[0] = '\0';
        return false;
    }
    return true;
}
