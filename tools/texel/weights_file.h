// The weights as text: the block of eval/strong_weights.h that holds their
// values, and the named fields of strong_weight_set that the block lists.
#pragma once

#include <string>
#include <vector>

#include "eval/strong_weights.h"

// One field of strong_weight_set: its name, first weight, number of
// weights, and the weights written on each line (count for one line).
struct weight_field {
    const char *name;
    int first, count, per_line;
};
const std::vector<weight_field> &weight_fields();

// The weight at index i (0 .. STRONG_WEIGHT_COUNT - 1) of a set.
weight &weight_at(strong_weight_set &s, int i);
const weight &weight_at(const strong_weight_set &s, int i);

// The text between the clang-format lines of eval/strong_weights.h for a set.
std::string weights_block(const strong_weight_set &s);

// The header text with its block replaced by the set's; empty when the
// header holds no such block.
std::string replace_block(const std::string &header, const strong_weight_set &s);

// Which numbers of the tuner's vector (weights_to_vector: mg of weight i at
// 2i, eg at 2i + 1) belong to the named fields; every one when names is
// empty. False when a name is no field's.
bool field_mask(const std::vector<std::string> &names, std::vector<bool> *mask);

// The name of weight i: the field and, for arrays, the index ("mobility[3]").
std::string weight_name(int i);
