/*
 * Owns one COM reference for as long as it holds a pointer, and gives it back on reset, assignment
 * or destruction. The raw-pointer constructor adopts a reference the caller already has, while
 * retain adds one for a borrowed pointer; put hands out an emptied slot for an out-parameter.
 */
#pragma once

#include <unknwn.h>

#include <utility>

namespace comkit {

// An owning interface pointer: releases what it holds.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(T* adopted) : pointer_(adopted) {}
    ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
        if (pointer_)
            pointer_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    // The parameter already holds its own reference, so after the swap it releases the old
    // pointer, even on self-assignment.
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(pointer_, other.pointer_);
        return *this;
    }
    ~ComPtr() { reset(); }

    static ComPtr retain(T* pointer) {
        if (pointer)
            pointer->AddRef();
        return ComPtr(pointer);
    }

    void reset() {
        if (T* old = std::exchange(pointer_, nullptr))
            old->Release();
    }
    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    T** put() {
        reset();
        return &pointer_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    // For an in/out parameter: the callee may release what is held and store another.
    T** addressOf() { return &pointer_; }
    T* detach() { return std::exchange(pointer_, nullptr); }

private:
    T* pointer_ = nullptr;
};

} // namespace comkit
