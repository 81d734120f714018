// vexol convert: training positions from the text form into binary records
// and back, filtered as datagen filters them.
#pragma once

#include <cstdio>

// Runs "convert --to=bin|text [--in=FILE] [--out=FILE]" on the arguments after
// "convert" (standard input and output where no file is named). Text lines
// that the filters leave out are counted, not written; a broken line or
// record stops the run with its number and the reason. The exit status.
int run_convert(int argc, char **argv);
