/*
 * Parses a decimal integer by hand in one pass, then applies the caller's range and trailing-text
 * rules.
 */
#include "position/numbers.h"

// Reads the digits with the value held once it passes any range: no overflow.
bool read_int(const char *text, std::int64_t min, std::int64_t max, std::int64_t *out, out_of_range rule,
              const char **end) {
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    // A v just below held grows to at most held * 10 - 1, still under INT64_MAX; once v reaches
    // held, further digits are read but dropped.
    constexpr std::int64_t held = INT64_MAX / 10 - 10;
    std::int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        if (v < held) v = v * 10 + (*p - '0');
    if (!end && *p) return false;
    if (negative) v = -v;
    if (v < min || v > max) {
        if (rule == out_of_range::refuse) return false;
        v = v < min ? min : max;
    }
    *out = v;
    if (end) *end = p;
    return true;
}
