// The strong search's numbers: every margin, reduction, depth limit and
// ordering weight of the tree and the root, grouped by the step that uses
// them. Margins are in centipawns, depths in plies. Each comment gives what
// the number does and a range worth trying when tuning; values outside it
// still search, but are unlikely to help.
#pragma once

#include <cstdint>

// The table key.

// From this half-move count on, the table key of a position holds the count
// too (see strong_table_key). Range 20 .. 60.
constexpr int ClockKeyedFrom = 30;

// Step 1. Check extension.

// Plies added to the depth of a node in check. Range 0 .. 1.
constexpr int CheckExtension = 1;

// Step 9. Reverse futility pruning.

// The deepest node where a static evaluation far above beta returns. Range 4 .. 10.
constexpr int ReverseFutilityMaxDepth = 6;
// The margin per ply of depth that the evaluation must clear beta by. Range 50 .. 150.
constexpr int ReverseFutilityMarginPerDepth = 80;
// Taken off the margin where the evaluation improved on the one two plies up. Range 0 .. 80.
constexpr int ReverseFutilityImproving = 40;

// Step 10. Null move pruning.

// The shallowest node that tries passing the turn. Range 2 .. 4.
constexpr int NullMoveMinDepth = 3;
// The reduction of the null move's search at any depth. Range 2 .. 4.
constexpr int NullMoveBaseReduction = 3;
// One more ply of reduction per this many plies of depth. Range 3 .. 6.
constexpr int NullMoveDepthDivisor = 4;
// One more ply of reduction per this much evaluation above beta. Range 100 .. 400.
constexpr int NullMoveEvalDivisor = 200;
// The most plies that the evaluation above beta adds to the reduction. Range 0 .. 4.
constexpr int NullMoveEvalReductionMax = 3;

// Step 11. Razoring.

// The deepest node that drops to the quiescence search when far below alpha. Range 1 .. 4.
constexpr int RazorMaxDepth = 2;
// The margin per ply of depth below alpha. Range 150 .. 400.
constexpr int RazorMarginPerDepth = 250;

// Step 12. Internal iterative reduction.

// The shallowest node searched a ply shallower when the table has no move for it. Range 3 .. 8.
constexpr int IirMinDepth = 4;

// Step 13. Move ordering.

// The order value of the hash move, above every other. Range: above
// OrderGoodCapture plus the largest capture value; only its rank matters.
constexpr int OrderHash = 1 << 30;
// The base of captures that do not lose material and of queen promotions.
// Range: above OrderKiller + HistoryMax plus the capture values.
constexpr int OrderGoodCapture = 1 << 26;
// The base of the killers (the first killer gets one more). Range: above
// HistoryMax, below OrderGoodCapture.
constexpr int OrderKiller = 1 << 24;
// The base of captures that lose material and of under-promotions, below
// every quiet move. Range: below -HistoryMax minus the capture values.
constexpr int OrderBadCapture = -(1 << 26);
// The band above OrderBadCapture that holds the losing captures (their
// capture value is added to the base). Range: above the largest capture
// value, below -OrderBadCapture - HistoryMax.
constexpr int OrderBadCaptureBand = 1 << 20;
// The weight of the victim's value against the attacker's in the order of
// captures (most valuable victim, then least valuable attacker). Range 4 .. 16.
constexpr int MvvVictimWeight = 8;
// A capture orders as good when its exchange gains at least this. Range -100 .. 100.
constexpr int GoodCaptureSeeThreshold = 0;

// Steps 13 and 17. The history of quiet moves: their order, raised at a cut.

// The bound of a history value (the update saturates towards it). Range 4096 .. 65536.
constexpr int HistoryMax = 16384;
// The largest bonus (and malus) of one cut; a cut at depth d gives d * d up
// to this. Range HistoryMax / 16 .. HistoryMax / 2.
constexpr int HistoryBonusMax = HistoryMax / 4;
// Between searches the history is divided by this, so that the last
// search's cuts count most. Range 1 .. 4.
constexpr int HistoryAgeDivisor = 2;

// Step 15. Pruning of late, futile and losing moves.

// The deepest node that prunes late quiet moves. Range 3 .. 8.
constexpr int LateMovePruningMaxDepth = 4;
// Quiet moves searched before pruning begins are this many plus depth * depth. Range 1 .. 6.
constexpr int LateMovePruningBase = 3;
// The depth * depth term is multiplied by this where the evaluation improves. Range 1 .. 3.
constexpr int LateMovePruningImproving = 2;
// The deepest node that prunes quiet moves which cannot lift the evaluation to alpha. Range 2 .. 8.
constexpr int FutilityMaxDepth = 3;
// The futility margin per ply of depth. Range 60 .. 200.
constexpr int FutilityMarginPerDepth = 120;
// The futility margin at any depth. Range 0 .. 150.
constexpr int FutilityMarginBase = 60;
// The deepest node that prunes captures losing material. Range 1 .. 6.
constexpr int LosingCapturePruningMaxDepth = 3;

// Step 16. Late move reductions.

// The shallowest node that reduces late quiet moves. Range 2 .. 4.
constexpr int LmrMinDepth = 3;
// The reduction at depth d of the n-th move is Base / 100 + ln(d) ln(n) /
// (Divisor / 100), in hundredths of a ply. Base range 0 .. 150.
constexpr int LmrBaseHundredths = 75;
// See LmrBaseHundredths. Range 150 .. 350.
constexpr int LmrDivisorHundredths = 225;
// Plies less at a node of the principal variation. Range 0 .. 2.
constexpr int LmrPvNodeLess = 1;
// Plies less for a killer. Range 0 .. 2.
constexpr int LmrKillerLess = 1;
// Plies more where the evaluation did not improve. Range 0 .. 2.
constexpr int LmrNotImprovingMore = 1;
// Plies less for a quiet move whose history is above LmrGoodHistory. Range 0 .. 2.
constexpr int LmrGoodHistoryLess = 1;
// The history from which a quiet move is reduced less. Range 0 .. HistoryMax.
constexpr int LmrGoodHistory = HistoryMax / 2;

// The quiescence search.

// Plies beyond the frontier where a check is answered in full; beyond them
// the evaluation stands. Range 4 .. 16.
constexpr int QuiesceEvasionPlies = 8;
// Plies beyond the frontier from which only recaptures on the square of the
// last move are searched: a board crowded with pieces that take each other
// would otherwise branch without end. Range 2 .. 8.
constexpr int QuiesceRecapturePlies = 4;
// A capture is skipped when the evaluation plus its victim plus this stays
// at or below alpha (delta pruning). Range 50 .. 400.
constexpr int QuiesceDeltaMargin = 200;
// A capture is searched only when its exchange gains at least this. Range -100 .. 0.
constexpr int QuiesceSeeThreshold = 0;

// The root: aspiration windows and iterations.

// The first iteration searched within a window around the last score. Range 3 .. 6.
constexpr int AspirationMinDepth = 4;
// The half-width of the first window. Range 10 .. 50.
constexpr int AspirationDelta = 25;
// The half-width grows by this factor after each failed pass. Range 2 .. 4.
constexpr int AspirationGrowth = 2;
// Past this half-width the window opens in full. Range 500 .. 2000.
constexpr int AspirationMaxDelta = 1000;
// Where the time of the move is not fixed, no iteration starts once this
// fraction (one in ...) of the soft limit has gone. Range 2 .. 3.
constexpr int DeepenSoftDivisor = 2;

// Resignation.

// A run of this many searches scoring below SCORE_HOPELESS resigns. Range 2 .. 6.
constexpr int HopelessSearches = 3;
