// The main loop at the console and under the xboard protocol.
#pragma once

// Runs passes until a command ends the program or input ends: the board
// (while chatter is set), the adjudication, then the computer's turn or one
// input line, and the turn charged. Returns the exit status. A first line
// "uci" hands the session to UCI, which takes the strong search unless an
// argument chose one (search_given).
int run_session(bool search_given);
