// The strong search's numbers: every margin, reduction, depth limit and
// ordering weight of the tree and the root, grouped by the step that uses
// them. Margins are in centipawns, depths in plies. Each comment gives what
// the number does and a range worth trying when tuning; values outside it
// still search, but are unlikely to help.
#pragma once

#include <cstdint>

// A number with a range for tuning. The tuning build (VEXOL_TUNE) makes each
// a variable that the front-end sets through an option of its name, within
// its range; every other build keeps it a constant.
#ifdef VEXOL_TUNE
#include "search/strong/tunable.h"
#define STRONG_PARAM(name, value, low, high) \
    inline int name = value;                 \
    inline const tunable name##_tunable { #name, &name, value, low, high }
#else
#define STRONG_PARAM(name, value, low, high) constexpr int name = value
#endif

// The table key.

// From this half-move count on, the table key of a position holds the count
// too (see strong_table_key). Range 20 .. 60.
STRONG_PARAM(ClockKeyedFrom, 30, 20, 60);

// Step 1. Check extension.

// Plies added to the depth of a node in check. Range 0 .. 1.
STRONG_PARAM(CheckExtension, 1, 0, 1);

// Step 9. Reverse futility pruning.

// The deepest node where a static evaluation far above beta returns. Range 4 .. 10.
STRONG_PARAM(ReverseFutilityMaxDepth, 6, 4, 10);
// The margin per ply of depth that the evaluation must clear beta by. Range 50 .. 150.
STRONG_PARAM(ReverseFutilityMarginPerDepth, 80, 50, 150);
// Taken off the margin where the evaluation improved on the one two plies up. Range 0 .. 80.
STRONG_PARAM(ReverseFutilityImproving, 40, 0, 80);

// Step 10. Null move pruning.

// The shallowest node that tries passing the turn. Range 2 .. 4.
STRONG_PARAM(NullMoveMinDepth, 3, 2, 4);
// The reduction of the null move's search at any depth. Range 2 .. 4.
STRONG_PARAM(NullMoveBaseReduction, 3, 2, 4);
// One more ply of reduction per this many plies of depth. Range 3 .. 6.
STRONG_PARAM(NullMoveDepthDivisor, 4, 3, 6);
// One more ply of reduction per this much evaluation above beta. Range 100 .. 400.
STRONG_PARAM(NullMoveEvalDivisor, 200, 100, 400);
// The most plies that the evaluation above beta adds to the reduction. Range 0 .. 4.
STRONG_PARAM(NullMoveEvalReductionMax, 3, 0, 4);

// Step 11. Razoring.

// The deepest node that drops to the quiescence search when far below alpha. Range 1 .. 4.
STRONG_PARAM(RazorMaxDepth, 2, 1, 4);
// The margin per ply of depth below alpha. Range 150 .. 400.
STRONG_PARAM(RazorMarginPerDepth, 250, 150, 400);

// Step 12. Internal iterative reduction.

// The shallowest node searched a ply shallower when the table has no move for it. Range 3 .. 8.
STRONG_PARAM(IirMinDepth, 4, 3, 8);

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
STRONG_PARAM(MvvVictimWeight, 8, 4, 16);
// A capture orders as good when its exchange gains at least this. Range -100 .. 100.
STRONG_PARAM(GoodCaptureSeeThreshold, 0, -100, 100);

// Steps 13 and 17. The history of quiet moves: their order, raised at a cut.

// The bound of a history value (the update saturates towards it). Range 4096 .. 65536.
constexpr int HistoryMax = 16384;
// The largest bonus (and malus) of one cut; a cut at depth d gives d * d up
// to this. Range HistoryMax / 16 .. HistoryMax / 2.
constexpr int HistoryBonusMax = HistoryMax / 4;
// Between searches the history is divided by this, so that the last
// search's cuts count most. Range 1 .. 4.
STRONG_PARAM(HistoryAgeDivisor, 2, 1, 4);

// Step 14. Singular extensions.

// The shallowest node that asks whether its hash move is singular. Range 6 .. 10.
STRONG_PARAM(SingularMinDepth, 8, 6, 10);
// The table's depth must be at least the node's less this. Range 2 .. 4.
STRONG_PARAM(SingularTableDepthLess, 3, 2, 4);
// The margin below the table's score, per ply of depth, that every other
// move must stay under. Range 1 .. 4.
STRONG_PARAM(SingularMarginPerDepth, 2, 1, 4);

// Step 15. Pruning of late, futile and losing moves.

// The deepest node that prunes late quiet moves. Range 3 .. 8.
STRONG_PARAM(LateMovePruningMaxDepth, 4, 3, 8);
// Quiet moves searched before pruning begins are this many plus depth * depth. Range 1 .. 6.
STRONG_PARAM(LateMovePruningBase, 3, 1, 6);
// The depth * depth term is multiplied by this where the evaluation improves. Range 1 .. 3.
STRONG_PARAM(LateMovePruningImproving, 2, 1, 3);
// The deepest node that prunes quiet moves which cannot lift the evaluation to alpha. Range 2 .. 8.
STRONG_PARAM(FutilityMaxDepth, 3, 2, 8);
// The futility margin per ply of depth. Range 60 .. 200.
STRONG_PARAM(FutilityMarginPerDepth, 120, 60, 200);
// The futility margin at any depth. Range 0 .. 150.
STRONG_PARAM(FutilityMarginBase, 60, 0, 150);
// The deepest node that prunes captures losing material. Range 1 .. 6.
STRONG_PARAM(LosingCapturePruningMaxDepth, 3, 1, 6);

// Step 16. Late move reductions.

// The shallowest node that reduces late quiet moves. Range 2 .. 4.
STRONG_PARAM(LmrMinDepth, 3, 2, 4);
// The reduction at depth d of the n-th move is Base / 100 + ln(d) ln(n) /
// (Divisor / 100), in hundredths of a ply. Base range 0 .. 150.
STRONG_PARAM(LmrBaseHundredths, 75, 0, 150);
// See LmrBaseHundredths. Range 150 .. 350.
STRONG_PARAM(LmrDivisorHundredths, 225, 150, 350);
// Plies less at a node of the principal variation. Range 0 .. 2.
STRONG_PARAM(LmrPvNodeLess, 1, 0, 2);
// Plies less for a killer. Range 0 .. 2.
STRONG_PARAM(LmrKillerLess, 1, 0, 2);
// Plies more where the evaluation did not improve. Range 0 .. 2.
STRONG_PARAM(LmrNotImprovingMore, 1, 0, 2);
// Plies less for a quiet move whose history is above LmrGoodHistory. Range 0 .. 2.
STRONG_PARAM(LmrGoodHistoryLess, 1, 0, 2);
// The history from which a quiet move is reduced less. Range 0 .. HistoryMax.
constexpr int LmrGoodHistory = HistoryMax / 2;

// The quiescence search.

// Plies beyond the frontier where a check is answered in full; beyond them
// the evaluation stands. Range 4 .. 16.
STRONG_PARAM(QuiesceEvasionPlies, 8, 4, 16);
// Plies beyond the frontier from which only recaptures on the square of the
// last move are searched: a board crowded with pieces that take each other
// would otherwise branch without end. Range 2 .. 8.
STRONG_PARAM(QuiesceRecapturePlies, 4, 2, 8);
// A capture is skipped when the evaluation plus its victim plus this stays
// at or below alpha (delta pruning). Range 50 .. 400.
STRONG_PARAM(QuiesceDeltaMargin, 200, 50, 400);
// A capture is searched only when its exchange gains at least this. Range -100 .. 0.
STRONG_PARAM(QuiesceSeeThreshold, 0, -100, 0);

// The root: aspiration windows and iterations.

// The first iteration searched within a window around the last score. Range 3 .. 6.
STRONG_PARAM(AspirationMinDepth, 4, 3, 6);
// The half-width of the first window. Range 10 .. 50.
STRONG_PARAM(AspirationDelta, 25, 10, 50);
// The half-width grows by this factor after each failed pass. Range 2 .. 4.
STRONG_PARAM(AspirationGrowth, 2, 2, 4);
// Past this half-width the window opens in full. Range 500 .. 2000.
STRONG_PARAM(AspirationMaxDelta, 1000, 500, 2000);
// Where the time of the move is not fixed, no iteration starts once this
// fraction (one in ...) of the soft limit has gone. Range 2 .. 3.
STRONG_PARAM(DeepenSoftDivisor, 2, 2, 3);

// Resignation.

// A run of this many searches scoring below SCORE_HOPELESS resigns. Range 2 .. 6.
STRONG_PARAM(HopelessSearches, 3, 2, 6);
