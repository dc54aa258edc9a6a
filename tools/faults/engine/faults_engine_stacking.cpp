// The Markov chain of the layer types: existence probabilities from the
// transition probabilities, random and semi-random layer sequences, and the
// factor applied to the transition probabilities.
#include <chrono>
#include <random>
#include <string>

#include "faults_engine.h"
#include "faults_engine_internal.h"
#include "runtime_format.h"

namespace faults_engine {

using detail::say;

bool GET_G() {
  const int n = n_layer_types;
  static latx::barray2<double> a(max_layer_types, max_layer_types);
  static latx::barray1<int> row_order(max_layer_types);
  for (int i = 1; i <= n - 1; ++i) {
    double leaving = 0.0;
    for (int j = 1; j <= n; ++j) leaving += trans_prob(j, i);
    for (int m = 1; m <= n; ++m) a(i, m) = trans_prob(i, m) / leaving;
    a(i, i) -= 1.0;
    layer_prob(i) = 0.0;
  }
  for (int m = 1; m <= n; ++m) a(n, m) = 1.0;
  layer_prob(n) = 1.0;

  int absorbing = 0;
  for (int i = 1; i <= n; ++i)
    if (trans_prob(i, i) == 1.0) ++absorbing;
  if (absorbing > 0) {
    for (int i = 1; i <= n; ++i) layer_prob(i) = trans_prob(i, i) == 1.0 ? 1.0 / absorbing : 0.0;
    return true;
  }
  double det = 0.0;
  if (!LUDCMP(a, row_order, n, det)) {
    say(" => ERROR: Stacking probabilities give a singular matrix in GET_G");
    return false;
  }
  LU_SOLVE(a, layer_prob, row_order, n);
  return true;
}

namespace {

// The uniform source of the random sequences, reseeded from the clock by GETLAY.
std::mt19937_64& sequence_generator() {
  static std::mt19937_64 generator(std::random_device{}());
  return generator;
}

// A uniform draw in (0, 1); exactly 1 becomes 1 - 1e-7.
double draw() {
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  double r = 0.0;
  while (r == 0.0) r = uniform(sequence_generator());
  return r >= 1.0 ? 1.0 - 1.0e-7 : r;
}

// The smallest j whose cumulated weight reaches the draw; 0 when the weights fall short.
template <class Weight>
int choose(int n, Weight weight) {
  const double r = draw();
  double sum = 0.0;
  for (int j = 1; j <= n; ++j) {
    sum += weight(j);
    if (sum >= r) return j;
  }
  return 0;
}

bool refuse(const std::string& text) {
  say(" ERROR: " + text);
  return false;
}

}  // namespace

bool GETLAY() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  sequence_generator().seed(static_cast<std::uint64_t>(ticks));
  say(runtime_format::list_directed("Generating a random sequence of ", num_layers, " layers."));
  const int N = std::min(detail::layer_count(), max_sequence);
  const int n = n_layer_types;
  int p = 2;
  if (layer_sequence(1) == 0) {
    layer_sequence(1) = choose(n, [](int j) { return layer_prob(j); });
    if (layer_sequence(1) == 0) return refuse("GETLAY could not generate the first layer.");
  } else {
    while (p <= N && layer_sequence(p) != 0) ++p;
    if (p > N) return true;
  }
  for (int m = p; m <= N; ++m) {
    if (layer_sequence(m) == 0) {
      const int previous = layer_sequence(m - 1);
      layer_sequence(m) = choose(n, [previous](int j) { return trans_prob(j, previous); });
      if (layer_sequence(m) == 0)
        return refuse(runtime_format::format_line("(A,I4,A)", "GETLAY could not generate layer ", m, "."));
      continue;
    }
    if (trans_prob(layer_sequence(m), layer_sequence(m - 1)) != 0.0) continue;
    // The fixed layer cannot follow its predecessor: its run of fixed layers moves one place down.
    int k = m;
    while (k <= N && layer_sequence(k) != 0) {
      layer_sequence(k - 1) = layer_sequence(k);
      ++k;
    }
    layer_sequence(k - 1) = 0;
    m = k - 2;  // generation resumes at the freed place
  }
  return true;
}

void INIT_LAYER_FACTORS() {
  for (int i = 1; i <= n_layer_types; ++i)
    for (int j = 1; j <= n_layer_types; ++j) alpha_scale(j, i) = 0.999;
}

bool RANDOM_ALPHAS() {
  const int n = n_layer_types;
  for (int i = 1; i <= n; ++i) {
    double running = 0.0, total = 0.0;
    for (int j = 1; j <= n - 1; ++j) {
      const double r = draw();
      running += r;
      double stored = 0.0;
      if (running > 1.0) {
        stored = 1.0 - total;
        trans_prob(j, i) = stored;
        total = 1.0;
        continue;
      }
      stored = std::abs(running - 1.0) <= 1.0e-6 ? 0.0 : r;
      trans_prob(j, i) = stored;
      total += stored;
    }
    trans_prob(n, i) = 1.0 - total;
  }
  return true;
}

}  // namespace faults_engine
