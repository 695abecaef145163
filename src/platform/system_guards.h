// Guards for the Windows-only handles of a routine that are not GDI
// objects: registry keys and loaded libraries.
#pragma once

#include <utility>

#include "platform/kernel.h"

// An open registry key; RegCloseKey.
class RegistryKeyGuard {
public:
    // RegOpenKeyA.
    RegistryKeyGuard(HKEY root, const char* path)
    {
        if (RegOpenKeyA(root, path, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    // RegOpenKeyExA with the given access.
    RegistryKeyGuard(HKEY root, const char* path, REGSAM access)
    {
        if (RegOpenKeyExA(root, path, 0, access, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~RegistryKeyGuard()
    {
        if (key_)
            RegCloseKey(key_);
    }
    RegistryKeyGuard(const RegistryKeyGuard&) = delete;
    RegistryKeyGuard& operator=(const RegistryKeyGuard&) = delete;
    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }

private:
    HKEY key_ = nullptr;
};

// A library from LoadLibraryA; FreeLibrary.
class LibraryGuard {
public:
    explicit LibraryGuard(const char* name) : module_(LoadLibraryA(name)) {}
    ~LibraryGuard()
    {
        if (module_)
            FreeLibrary(module_);
    }
    LibraryGuard(const LibraryGuard&) = delete;
    LibraryGuard& operator=(const LibraryGuard&) = delete;
    HMODULE get() const { return module_; }
    explicit operator bool() const { return module_ != nullptr; }
    // The address of an export as a function of type F; none when missing.
    template <typename F>
    F Find(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

private:
    HMODULE module_;
};
