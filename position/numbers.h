// Whole numbers read from text, with the range each reader allows.
#pragma once

#include <cstdint>

// What read_int does with a number outside the range it is given.
enum class out_of_range { clamp, refuse };

// Reads a decimal whole number (blanks before it, an optional sign) at the
// start of text into *out. With end null the whole text must be the number;
// otherwise *end gets the first character after its digits. A number
// outside min .. max, however long, is clamped into it or refused as rule
// says; digits past the eighteenth count as no more than that. False (nothing
// written) for text that holds no such number.
bool read_int(const char *text, std::int64_t min, std::int64_t max, std::int64_t *out,
              out_of_range rule = out_of_range::clamp, const char **end = nullptr);
