// A COM interface pointer released when it goes (Windows-only code).
#pragma once

#include <objbase.h>

#include <utility>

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
