// Prints the principal variation by following the table's best moves.
#pragma once

void print_pv();
