'use strict';
// The match statistics: Elo with its 95 % interval and the likelihood of
// superiority from the game tally or from the pairs of games, and the
// generalised sequential probability ratio test over the pairs.
//
// Scores are fractions of a point: a game scores 1, 1/2 or 0 for the engine
// under test, a pair of games (one opening, both colours) 0, 1/4, 1/2, 3/4
// or 1 of its two points; the pentanomial counts are the numbers of pairs
// that scored 0, 1/2, 1, 3/2 and 2 points.

// The two-sided 95 % quantile of the normal distribution.
const Z95 = 1.959963984540054;

// The error function, to double precision: its Taylor series below 2, the
// continued fraction of its complement above.
function erf(x) {
  if (Number.isNaN(x)) return NaN;
  const sign = x < 0 ? -1 : 1;
  const a = Math.abs(x);
  if (a < 2) {
    // erf(a) = 2/sqrt(pi) * sum_n (-1)^n a^(2n+1) / (n! (2n+1))
    let term = a;
    let sum = a;
    for (let n = 1; n < 200; n++) {
      term *= (-a * a) / n;
      const add = term / (2 * n + 1);
      sum += add;
      if (Math.abs(add) < 1e-17 * Math.abs(sum)) break;
    }
    return (sign * 2 * sum) / Math.sqrt(Math.PI);
  }
  if (a > 27) return sign;
  // erfc(a) = exp(-a^2)/sqrt(pi) * 1/(a + (1/2)/(a + 1/(a + (3/2)/(a + ...)))),
  // evaluated from the tail (300 levels reach double precision from 2 on).
  let f = a;
  for (let k = 300; k >= 1; k--) f = a + k / 2 / f;
  const erfc = Math.exp(-a * a) / Math.sqrt(Math.PI) / f;
  return sign * (1 - erfc);
}

// The standard normal distribution function.
function phi(x) {
  return 0.5 * (1 + erf(x / Math.SQRT2));
}

// Logistic Elo difference of an expected score: -400 log10(1/s - 1).
function eloFromScore(s) {
  if (s <= 0) return -Infinity;
  if (s >= 1) return Infinity;
  return -400 * Math.log10(1 / s - 1) + 0; // + 0: no negative zero
}

// Expected score of a logistic Elo difference: 1 / (1 + 10^(-elo/400)).
function scoreFromElo(elo) {
  return 1 / (1 + Math.pow(10, -elo / 400));
}

// Mean and variance of a distribution over the scores xs with weights ps.
function moments(xs, ps) {
  let mean = 0;
  for (let i = 0; i < xs.length; i++) mean += ps[i] * xs[i];
  let variance = 0;
  for (let i = 0; i < xs.length; i++) variance += ps[i] * (xs[i] - mean) ** 2;
  return { mean, variance };
}

// Elo, its 95 % interval and LOS from a sample of n independent units (games
// or pairs) with the given mean score and per-unit variance: the interval is
// mean +- 1.96 sqrt(variance / n) taken through eloFromScore, and LOS is
// Phi((mean - 1/2) / sqrt(variance / n)).
function eloEstimate(mean, variance, n) {
  const se = Math.sqrt(variance / n);
  const elo = eloFromScore(mean);
  const low = eloFromScore(mean - Z95 * se);
  const high = eloFromScore(mean + Z95 * se);
  const los = se > 0 ? phi((mean - 0.5) / se) : mean > 0.5 ? 1 : mean < 0.5 ? 0 : 0.5;
  return { score: mean, elo, low, high, error: (high - low) / 2, los };
}

// The estimate from the game tally W/D/L (games taken as independent). Its
// LOS is the usual one of wins against losses, draws left out:
// 1/2 (1 + erf((W - L) / sqrt(2 (W + L)))).
function fromGames(wins, draws, losses) {
  const n = wins + draws + losses;
  if (n === 0) return null;
  const { mean, variance } = moments([1, 0.5, 0], [wins / n, draws / n, losses / n]);
  const estimate = eloEstimate(mean, variance, n);
  const decisive = wins + losses;
  estimate.los = decisive > 0 ? 0.5 * (1 + erf((wins - losses) / Math.sqrt(2 * decisive))) : 0.5;
  estimate.games = n;
  return estimate;
}

// The pair scores of the pentanomial model, as fractions of the pair's two points.
const PAIR_SCORES = [0, 0.25, 0.5, 0.75, 1];

// The estimate from the pentanomial counts (pairs taken as independent, which
// keeps the correlation of the two games of one opening in the error).
function fromPairs(penta) {
  const n = penta.reduce((a, b) => a + b, 0);
  if (n === 0) return null;
  const { mean, variance } = moments(
    PAIR_SCORES,
    penta.map((c) => c / n),
  );
  const estimate = eloEstimate(mean, variance, n);
  estimate.pairs = n;
  return estimate;
}

// The distribution closest to the observed one (largest likelihood of the
// sample) among those over the same scores whose mean is s: q_i = p_i / (1 +
// theta (x_i - s)), where theta solves sum_i p_i (x_i - s) / (1 + theta (x_i
// - s)) = 0. That sum falls strictly with theta between the poles -1/(x_max -
// s) and 1/(s - x_min), so bisection finds its root.
function closestWithMean(xs, ps, s) {
  let xmin = Infinity;
  let xmax = -Infinity;
  for (let i = 0; i < xs.length; i++) {
    if (ps[i] > 0) {
      xmin = Math.min(xmin, xs[i]);
      xmax = Math.max(xmax, xs[i]);
    }
  }
  if (!(xmin < s && s < xmax)) return null;
  let lo = -1 / (xmax - s);
  let hi = 1 / (s - xmin);
  const f = (theta) => {
    let sum = 0;
    for (let i = 0; i < xs.length; i++) sum += (ps[i] * (xs[i] - s)) / (1 + theta * (xs[i] - s));
    return sum;
  };
  for (let i = 0; i < 200; i++) {
    const mid = (lo + hi) / 2;
    if (mid === lo || mid === hi) break;
    if (f(mid) > 0) lo = mid;
    else hi = mid;
  }
  const theta = (lo + hi) / 2;
  return ps.map((p, i) => p / (1 + theta * (xs[i] - s)));
}

// Counts of zero get a small weight, so that the test can start from a
// sample that lacks some outcome.
const REGULARIZE = 1e-3;

// The generalised log-likelihood ratio of H1 (logistic Elo = elo1) against H0
// (logistic Elo = elo0) for the pentanomial counts: with N the number of pairs,
// p the observed frequencies and q0, q1 the distributions closest to p with
// the means s0 = scoreFromElo(elo0) and s1 = scoreFromElo(elo1),
// LLR = N sum_i p_i ln(q1_i / q0_i).
function llr(penta, elo0, elo1) {
  const counts = penta.map((c) => (c > 0 ? c : REGULARIZE));
  const n = counts.reduce((a, b) => a + b, 0);
  if (penta.reduce((a, b) => a + b, 0) === 0) return 0;
  const ps = counts.map((c) => c / n);
  const q0 = closestWithMean(PAIR_SCORES, ps, scoreFromElo(elo0));
  const q1 = closestWithMean(PAIR_SCORES, ps, scoreFromElo(elo1));
  let sum = 0;
  for (let i = 0; i < ps.length; i++) sum += ps[i] * Math.log(q1[i] / q0[i]);
  return n * sum;
}

// The normal approximation of the same ratio, N (s1 - s0) (2 mu - s0 - s1) /
// (2 var), with mu and var the observed mean and variance per pair: close to
// llr() once the sample is large; the tests compare the two.
function llrNormal(penta, elo0, elo1) {
  const counts = penta.map((c) => (c > 0 ? c : REGULARIZE));
  const n = counts.reduce((a, b) => a + b, 0);
  const { mean, variance } = moments(
    PAIR_SCORES,
    counts.map((c) => c / n),
  );
  const s0 = scoreFromElo(elo0);
  const s1 = scoreFromElo(elo1);
  return (n * (s1 - s0) * (2 * mean - s0 - s1)) / (2 * variance);
}

// Wald's bounds for the error rates alpha (accepting H1 when H0 holds) and
// beta (accepting H0 when H1 holds): ln(beta / (1 - alpha)) and ln((1 - beta) / alpha).
function sprtBounds(alpha, beta) {
  return { lower: Math.log(beta / (1 - alpha)), upper: Math.log((1 - beta) / alpha) };
}

// The test's state for the pentanomial counts: the LLR, its bounds and the
// decision, 'H1' (the change gains at least elo1), 'H0' (it gains at most
// elo0) or null (play on).
function sprt(penta, { elo0, elo1, alpha, beta }) {
  const value = llr(penta, elo0, elo1);
  const { lower, upper } = sprtBounds(alpha, beta);
  const decision = value >= upper ? 'H1' : value <= lower ? 'H0' : null;
  return { llr: value, lower, upper, decision };
}

module.exports = {
  Z95,
  erf,
  phi,
  eloFromScore,
  scoreFromElo,
  fromGames,
  fromPairs,
  llr,
  llrNormal,
  sprtBounds,
  sprt,
  closestWithMean,
  PAIR_SCORES,
};
