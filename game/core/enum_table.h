// enum_table.h — the check every table looked up by an enum value makes at compile time.
#pragma once

#include <cstddef>

// True when row i of `rows` holds enum value i in its `key` member, for every row, and there is
// one row for each value up to `last`: such a table can be indexed by the enum directly.
template <class Row, size_t N, class Enum>
constexpr bool rowsFollowEnum(const Row (&rows)[N], Enum Row::*key, Enum last) {
    if (N != static_cast<size_t>(last) + 1) return false;
    for (size_t i = 0; i < N; ++i)
        if (static_cast<size_t>(rows[i].*key) != i) return false;
    return true;
}
