// The tuning build's registry of the strong search's numbers (params.h):
// each one's name, its variable, its default and its range, in the order
// params.h declares them.
#pragma once

#include <vector>

struct tunable {
    const char *name;
    int *value;
    int fallback;  // the default
    int low, high;
    tunable(const char *n, int *v, int d, int lo, int hi) : name(n), value(v), fallback(d), low(lo), high(hi) {
        registry().push_back(this);
    }
    // Every number that the build lets the front-end set.
    static std::vector<const tunable *> &registry() {
        static std::vector<const tunable *> all;
        return all;
    }
};
