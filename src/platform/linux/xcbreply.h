#pragma once

#include <cstdlib>
#include <memory>

// An xcb reply (or error, or other malloc'ed result) that frees itself.
template <typename T>
struct XcbFree
{
    void operator()(T *pointer) const { std::free(pointer); }
};

template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree<T>>;
