// In the checked build, every make and undo of a test program asserts the
// soundness of the position it leaves (position/soundness.h).
#include "position/soundness.h"

namespace {
const bool asserted = moves_asserted = CHECKED_BUILD;
}  // namespace
