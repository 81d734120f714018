// Memory for the transposition tables: pages that the system hands out
// zeroed and that cost nothing until they are written, in huge pages where
// the system offers them.
#pragma once

#include <cstddef>

// bytes of zeroed memory, aligned to a huge page when that large; nullptr
// when the system has none (or no room in the address space).
void *map_table(std::size_t bytes);
// Gives back the memory of map_table(bytes).
void unmap_table(void *memory, std::size_t bytes);
// Zeroes the memory of map_table(bytes) again by handing its pages back to
// the system, which gives zeroed ones at the next write.
void zero_table(void *memory, std::size_t bytes);
