#include "search/table_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t{1} << 21;

// The length a table of bytes is mapped with: whole huge pages when it
// fills one, else whole pages.
std::size_t mapped_length(std::size_t bytes) {
    const std::size_t unit = bytes >= HUGE_PAGE ? HUGE_PAGE : static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return bytes > SIZE_MAX - unit ? 0 : (bytes + unit - 1) / unit * unit;
}

}  // namespace

// A mapping one huge page longer than asked, trimmed to start on a huge
// page, so that the whole table can be backed by them.
void *map_table(std::size_t bytes) {
    const std::size_t length = mapped_length(bytes);
    if (bytes == 0 || length == 0) return nullptr;
    const bool huge = length >= HUGE_PAGE;
    const std::size_t slack = huge ? HUGE_PAGE : 0;
    if (length > SIZE_MAX - slack) return nullptr;
    void *p = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (!huge) return p;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~static_cast<std::uintptr_t>(HUGE_PAGE - 1);
    if (aligned > start) munmap(p, aligned - start);
    if (const std::size_t tail = slack - (aligned - start); tail > 0)
        munmap(reinterpret_cast<void *>(aligned + length), tail);
    void *table = reinterpret_cast<void *>(aligned);
    madvise(table, length, MADV_HUGEPAGE);
    return table;
}

void unmap_table(void *memory, std::size_t bytes) {
    if (memory) munmap(memory, mapped_length(bytes));
}

// Without the system's help the pages are written with zeros.
void zero_table(void *memory, std::size_t bytes) {
    if (!memory) return;
    if (madvise(memory, mapped_length(bytes), MADV_DONTNEED) != 0) std::memset(memory, 0, bytes);
}
