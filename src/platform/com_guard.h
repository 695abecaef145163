// COM's guards (Windows-only code): the thread's COM apartment, ended
// when the guard goes if it was the guard that entered it, and an interface
// pointer, released when it goes.
#pragma once

#include <objbase.h>

#include <utility>

// CoInitializeEx for the calling thread; CoUninitialize when it succeeded
// (a thread already in another kind of apartment keeps it and goes on).
class ComApartment {
public:
    explicit ComApartment(DWORD kind) : result_(CoInitializeEx(nullptr, kind)) {}
    ~ComApartment()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    // False when COM cannot be used on this thread at all.
    explicit operator bool() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

template <typename T>
class ComGuard {
public:
    ComGuard() = default;
    ~ComGuard()
    {
        if (p_)
            p_->Release();
    }
    ComGuard(ComGuard&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ComGuard& operator=(ComGuard&& other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    ComGuard(const ComGuard&) = delete;
    ComGuard& operator=(const ComGuard&) = delete;
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};
