// The xboard session that the in-process tests run the protocol's commands on.
#pragma once

#include "session/engine.h"
#include "xboard/xboard.h"

// The tests' one xboard session, named as the protocol's: the protocol's
// commands then find it as they find main's in the program.
inline xboard_session &test_xboard_session() {
    static xboard_session session;
    eng.xboard = &session;
    return session;
}
