#pragma once

// What containers hold on the heap, for the memory figures of the routing structures.

#include <cstddef>
#include <string>
#include <vector>

namespace kelda {

template <typename T> std::size_t HeapBytes(const std::vector<T>& v)
{
    return v.capacity() * sizeof(T);
}

inline std::size_t HeapBytes(const std::string& s)
{
    return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
}

inline std::size_t HeapBytes(const std::vector<std::string>& v)
{
    std::size_t bytes = v.capacity() * sizeof(std::string);
    for (const std::string& s : v)
        bytes += HeapBytes(s);
    return bytes;
}

} // namespace kelda
