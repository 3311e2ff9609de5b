#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

// The entry of a generated table, sorted by its names as strcmp orders them, whose name (the
// member `name`) is `wanted`; null when the table has none.
template <class Entry>
const Entry* FindByName(const Entry* table, size_t count, const char* const Entry::*name,
                        const std::string& wanted)
{
    const Entry* end = table + count;
    const Entry* found = std::lower_bound(table, end, wanted, [&](const Entry& e, const std::string& w) {
        return std::strcmp(e.*name, w.c_str()) < 0;
    });
    return found != end && wanted == found->*name ? found : nullptr;
}
