#pragma once
#include <utility>

// A component that lives inside its character instead of in an allocation of its own. It is
// reached with the same pointer syntax as the components the character allocates (->, *, get(),
// a test for presence that always holds), so that code reads every component alike; what it
// buys is that the frame's reads of the component sit beside the character's own fields rather
// than on a line of their own somewhere on the heap.
//
// Access is shallow, as through the owning pointer it replaces: a const character still
// reaches a component it may change.
template <class T>
class ChrEmbedded {
public:
    template <class... Args>
    explicit ChrEmbedded(Args&&... args) : mValue(std::forward<Args>(args)...) {}
    ChrEmbedded(const ChrEmbedded&) = delete;
    ChrEmbedded& operator=(const ChrEmbedded&) = delete;

    T* get() const { return &mValue; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return true; }

private:
    mutable T mValue;
};
