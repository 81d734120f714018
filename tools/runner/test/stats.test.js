'use strict';
// The statistics against figures computed independently (python3: the
// closest distribution by Newton's method instead of bisection, math.erf).
const test = require('node:test');
const assert = require('node:assert');
const stats = require('../lib/stats');

const close = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual}, expected ${expected}`);

test('Elo and score convert into each other', () => {
  for (const [elo, score] of [
    [0, 0.5],
    [100, 0.6400649998028851],
    [-400, 1 / 11],
    [88.73949984654251, 0.625],
  ]) {
    close(stats.scoreFromElo(elo), score, 1e-12, `score of ${elo}`);
    close(stats.eloFromScore(score), elo, 1e-9, `Elo of ${score}`);
  }
  assert.strictEqual(stats.eloFromScore(1), Infinity);
  assert.strictEqual(stats.eloFromScore(0), -Infinity);
});

test('erf matches to double precision', () => {
  for (const [x, v] of [
    [0.1, 0.1124629160182849],
    [0.5, 0.5204998778130465],
    [1, 0.8427007929497149],
    [2, 0.9953222650189527],
    [-2.9, -0.9999589021219005],
    [3.5, 0.9999992569016276],
  ]) {
    close(stats.erf(x), v, 1e-14, `erf(${x})`);
  }
});

test('Elo, its 95 % error and LOS from the games', () => {
  // [W, D, L, Elo, error, LOS]
  for (const [w, d, l, elo, error, los] of [
    [100, 50, 50, 88.73949984654251, 42.84303256164959, 0.999977721454698],
    [1200, 3000, 1100, 6.556166475267728, 6.1621525950860825, 0.9814718907179405],
    [30, 60, 28, 5.8893027282825186, 44.18622593984145, 0.6035755086858976],
  ]) {
    const e = stats.fromGames(w, d, l);
    close(e.elo, elo, 1e-9, `Elo of ${w}/${d}/${l}`);
    close(e.error, error, 1e-9, `error of ${w}/${d}/${l}`);
    close(e.los, los, 1e-12, `LOS of ${w}/${d}/${l}`);
  }
  assert.strictEqual(stats.fromGames(0, 0, 0), null);
  const even = stats.fromGames(0, 10, 0);
  assert.strictEqual(even.elo, 0);
  assert.strictEqual(even.los, 0.5);
});

test('Elo, its 95 % error and LOS from the pairs', () => {
  for (const [penta, elo, error, los] of [
    [[5, 20, 50, 30, 10], 30.288285575247322, 30.8728696143341, 0.9736767088816152],
    [[30, 200, 800, 180, 25], -4.220072933323298, 6.750810306940455, 0.11019545547166532],
  ]) {
    const e = stats.fromPairs(penta);
    close(e.elo, elo, 1e-9, `Elo of ${penta}`);
    close(e.error, error, 1e-9, `error of ${penta}`);
    close(e.los, los, 1e-9, `LOS of ${penta}`);
  }
});

test('the GSPRT log-likelihood ratio over pentanomial pairs', () => {
  // [penta, elo0, elo1, LLR]
  for (const [penta, elo0, elo1, value] of [
    [[5, 20, 50, 30, 10], 0, 5, 0.5519573886956376],
    [[1, 50, 300, 60, 2], 0, 4, 0.5666957616567939],
    [[10, 40, 100, 40, 10], 0, 5, -0.10347818418227515],
    [[0, 3, 10, 4, 0], 0, 10, 0.07155504976641196],
    [[30, 200, 800, 180, 25], -1, 3, -1.755261710525221],
    [[0, 0, 1, 0, 0], 0, 5, -0.011281921403603245],
  ]) {
    close(stats.llr(penta, elo0, elo1), value, 1e-9, `LLR of ${penta} for [${elo0}, ${elo1}]`);
  }
  assert.strictEqual(stats.llr([0, 0, 0, 0, 0], 0, 5), 0);
  // With many pairs the exact ratio and its normal approximation agree.
  const big = [300, 2000, 8000, 2100, 320];
  close(stats.llr(big, 0, 5), stats.llrNormal(big, 0, 5), 0.01, 'exact against normal approximation');
});

test('Wald bounds and decisions', () => {
  const { lower, upper } = stats.sprtBounds(0.05, 0.05);
  close(lower, -2.9444389791664403, 1e-12, 'lower');
  close(upper, 2.9444389791664403, 1e-12, 'upper');
  const options = { elo0: 0, elo1: 5, alpha: 0.05, beta: 0.05 };
  assert.strictEqual(stats.sprt([5, 20, 50, 30, 10], options).decision, null);
  // A clearly stronger side passes, a clearly weaker one fails, and at the
  // bounds' own strength the test waits.
  assert.strictEqual(stats.sprt([10, 200, 800, 400, 60], options).decision, 'H1');
  assert.strictEqual(stats.sprt([60, 400, 800, 200, 10], options).decision, 'H0');
});

test('the closest distribution has the asked mean and sums to one', () => {
  const ps = [0.05, 0.2, 0.45, 0.22, 0.08];
  for (const s of [0.3, 0.5, 0.5072, 0.7]) {
    const q = stats.closestWithMean(stats.PAIR_SCORES, ps, s);
    close(
      q.reduce((a, b) => a + b, 0),
      1,
      1e-12,
      'sum',
    );
    close(
      q.reduce((a, p, i) => a + p * stats.PAIR_SCORES[i], 0),
      s,
      1e-12,
      'mean',
    );
  }
});
