/*
 * Maps a strong_weight_set to text and back to names by treating it as one flat run of weights. A
 * table built once gives each field's name, its offset in that run and its length; the block
 * writer, the mask and the naming of single weights all walk this table. The block writer emits a
 * positional initializer, so the table must list the fields in the order the struct declares them.
 * Nothing here touches a file: replace_block works on header text the caller supplies.
 */
#include "tools/texel/weights_file.h"

#include <cstddef>
#include <cstdio>

namespace {

constexpr const char *BLOCK_START = "// clang-format off\n";
constexpr const char *BLOCK_END = "// clang-format on\n";

// Offset and size are divided by sizeof(weight), so first and count are in weights, not bytes; a
// multidimensional array counts all its elements. This holds only while the struct consists of
// weights without padding.
#define WEIGHT_FIELD(name, per_line)                                                       \
    weight_field {                                                                         \
#name, static_cast < int>(offsetof(strong_weight_set, name) / sizeof(weight)),     \
            static_cast < int>(sizeof(strong_weight_set::name) / sizeof(weight)), per_line \
    }

std::string pair_text(const weight &w) {
    std::string text = "{";
    text += std::to_string(w.mg);
    text += ", ";
    text += std::to_string(w.eg);
    text += "}";
    return text;
}

}  // namespace

const std::vector<weight_field> &weight_fields() {
    static const std::vector<weight_field> fields = [] {
        std::vector<weight_field> f = {
            WEIGHT_FIELD(piece_value, 7),
            WEIGHT_FIELD(piece_square, 8),
            WEIGHT_FIELD(mobility, 7),
            WEIGHT_FIELD(rook_open_file, 1),
            WEIGHT_FIELD(rook_half_open_file, 1),
            WEIGHT_FIELD(bishop_pair, 1),
            WEIGHT_FIELD(doubled_pawn, 1),
            WEIGHT_FIELD(isolated_pawn, 1),
            WEIGHT_FIELD(passed_pawn, 8),
            WEIGHT_FIELD(passed_blocked, 8),
            WEIGHT_FIELD(passed_enemy_king, 1),
            WEIGHT_FIELD(passed_own_king, 1),
            WEIGHT_FIELD(shield_missing, 1),
            WEIGHT_FIELD(shield_pawn, 3),
            WEIGHT_FIELD(pawn_threat, 1),
            WEIGHT_FIELD(minor_threat, 1),
            WEIGHT_FIELD(rook_threat, 1),
            WEIGHT_FIELD(hanging, 1),
            WEIGHT_FIELD(safe_check, 7),
            WEIGHT_FIELD(connected_pawn, 8),
            WEIGHT_FIELD(backward_pawn, 1),
            WEIGHT_FIELD(outpost, 2),
            WEIGHT_FIELD(space, 1),
            WEIGHT_FIELD(pawn_storm, 3),
            WEIGHT_FIELD(passed_free, 8),
        };
        return f;
    }();
    return fields;
}

// No bounds check: i must lie below STRONG_WEIGHT_COUNT.
weight &weight_at(strong_weight_set &s, int i) { return reinterpret_cast<weight *>(&s)[i]; }
const weight &weight_at(const strong_weight_set &s, int i) { return reinterpret_cast<const weight *>(&s)[i]; }

std::string weights_block(const strong_weight_set &s) {
    static constexpr const char *piece_names[7] = {"none", "pawn", "knight", "bishop", "rook", "queen", "king"};
    std::string out = "inline constexpr strong_weight_set strong_weights = {\n";
    for (const weight_field &f : weight_fields()) {
        out += "    // " + std::string(f.name) + "\n";
        if (f.count == 1) {
            out += "    " + pair_text(weight_at(s, f.first)) + ",\n";
            continue;
        }
        // Lines of per_line weights; a table of squares by piece type, one brace per piece.
        const bool by_piece = f.count == 7 * 64;
        out += "    {";
        for (int i = 0; i < f.count; i++) {
            // At i = 64 this closes the brace of "none" and opens the one labelled "pawn".
            if (by_piece && i % 64 == 0)
                out += std::string(i ? "\n        },\n" : "\n") + "        {  // " + piece_names[i / 64];
            if (f.count > f.per_line && i % f.per_line == 0) out += by_piece ? "\n            " : "\n        ";
            out += pair_text(weight_at(s, f.first + i));
            // A field spread over several lines keeps a comma after its last weight too; one that
            // fits on a line does not. The last weight of a full line gets no trailing space.
            if (f.count > f.per_line || i + 1 < f.count) out += i % f.per_line == f.per_line - 1 ? "," : ", ";
        }
        if (by_piece) out += "\n        },";
        out += f.count > f.per_line ? "\n    },\n" : "},\n";
    }
    out += "};\n";
    return out;
}

// Both marker lines stay in the result, so the text returned can be passed through here again.
std::string replace_block(const std::string &header, const strong_weight_set &s) {
    const std::size_t start = header.find(BLOCK_START);
    if (start == std::string::npos) return "";
    const std::size_t body = start + std::string(BLOCK_START).size();
    // Searched from the end of the start marker, so an earlier end marker is not matched.
    const std::size_t end = header.find(BLOCK_END, body);
    if (end == std::string::npos) return "";
    return header.substr(0, body) + weights_block(s) + header.substr(end);
}

bool field_mask(const std::vector<std::string> &names, std::vector<bool> *mask) {
    // With no names every entry starts true and the loop is skipped.
    mask->assign(2 * static_cast<std::size_t>(STRONG_WEIGHT_COUNT), names.empty());
    for (const std::string &name : names) {
        const weight_field *found = nullptr;
        for (const weight_field &f : weight_fields())
            if (name == f.name) found = &f;
        // The mask then keeps the entries set for the names before this one.
        if (!found) return false;
        // A field with first 10 and count 3 sets entries 20 to 25.
        for (int i = 2 * found->first; i < 2 * (found->first + found->count); i++)
            (*mask)[static_cast<std::size_t>(i)] = true;
    }
    return true;
}

// The index is flat even for tables by piece: piece 1, square 6 of piece_square reads
// "piece_square[70]". An i outside all fields gives "?".
std::string weight_name(int i) {
    for (const weight_field &f : weight_fields())
        if (i >= f.first && i < f.first + f.count)
            return f.count == 1 ? f.name : std::string(f.name) + "[" + std::to_string(i - f.first) + "]";
    return "?";
}
