// Speed of the stacking-fault engine: the powder pattern of a two-layer
// model with stacking faults (a close-packed stacking of a layer of three
// atoms, 10 % faults), X-rays, 2-theta 5 to 105 degrees in 5,000 points,
// pseudo-Voigt instrumental broadening. Prints the time of one pattern.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "faults_engine.h"
#include "latx_atomic_tables.h"
#include "latx_string_utilities.h"

namespace {

namespace fe = faults_engine;
namespace at = latx_atomic_tables;

// The X-ray coefficients of a species from the library's tables into atom type t.
void set_type(int t, const char* species) {
  // The table is filled before the search below reads it. A species that matches no entry leaves
  // the coefficients of type t as they were, with no message.
  at::Fill_Xray_FF_Table();
  for (const at::Xray_FF_Type& x : at::Xray_FF_Table)
    if (latx_string_utilities::trim(x.Symb) == species) {
      // Stores the pairs interleaved: i = 1 fills places 1 and 2 with a and b, i = 4 fills 7 and
      // 8, and the constant c goes to place 9.
      for (int i = 1; i <= 4; ++i) {
        fe::xray_coeff(2 * i - 1, t) = x.a(i);
        fe::xray_coeff(2 * i, t) = x.b(i);
      }
      fe::xray_coeff(9, t) = x.c;
    }
}

// Writes the whole model into the engine's namespace variables, so it has to run before the engine
// calls in main.
void model() {
  fe::cell_a = fe::cell_b = 3.1;
  fe::cell_c = 5.2;
  fe::cell_gamma = 2.0 * fe::pi / 3.0;
  fe::radiation_kind = fe::X_RAY;
  fe::lambda = 1.5406;
  fe::n_atom_types = 2;
  set_type(1, "zn");
  set_type(2, "s");
  fe::n_unique_layers = 2;
  fe::n_layer_types = 2;
  for (int j = 1; j <= 2; ++j) {
    fe::layer_unique(j) = j;
    fe::layer_atom_count(j) = 3;
    const double atoms[3][4] = {{1, 0.0, 0.0, 0.0}, {2, 1.0 / 3, 2.0 / 3, 0.12}, {2, 2.0 / 3, 1.0 / 3, -0.12}};
    for (int k = 1; k <= 3; ++k) {
      fe::atom_type_index(k, j) = static_cast<int>(atoms[k - 1][0]);
      // The second layer is the first one mirrored in z: its atom at 0.12 moves to -0.12 and the
      // one at -0.12 to 0.12, while x and y stay.
      for (int c = 1; c <= 3; ++c) fe::atom_pos(c, k, j) = atoms[k - 1][c] * (j == 2 && c == 3 ? -1.0 : 1.0);
      fe::atom_B(k, j) = 0.5 + 0.1 * k;
      fe::atom_occupancy(k, j) = 1.0;
    }
  }
  const double fault = 0.1;
  // The arguments come as (i, j) but are stored with j first. For each i the probabilities must
  // add up to 1, here 0.1 + 0.9.
  auto transition = [](int i, int j, double p, double x, double y, double z) {
    fe::trans_prob(j, i) = p;
    fe::trans_vector(1, j, i) = x;
    fe::trans_vector(2, j, i) = y;
    fe::trans_vector(3, j, i) = z;
  };
  transition(1, 1, fault, 0.0, 0.0, 0.5);
  transition(1, 2, 1.0 - fault, 1.0 / 3, 2.0 / 3, 0.5);
  transition(2, 2, fault, 0.0, 0.0, 0.5);
  // Without faults the layers alternate, and the two shifts add up to (1, 1, 1), a whole lattice
  // translation, so the stacking repeats after two layers.
  transition(2, 1, 1.0 - fault, 2.0 / 3, 1.0 / 3, 0.5);
  fe::recursive = true;
  fe::infinite = true;
  fe::sym_group = 1;
  fe::broadening_type = fe::PS_VGT;
  fe::prof_u = 0.01;
  fe::prof_v = -0.005;
  fe::prof_w = 0.005;
  fe::prof_x = 0.0f;
  fe::prof_dg = 100000.0f;
  fe::prof_dl = 100000.0f;
  const double from = 5.0, to = 105.0;
  fe::n_points = 5000;
  // 5000 points span 4999 intervals, so both ends are points: 100 / 4999 = 0.0200 degrees in
  // 2-theta.
  const double step = (to - from) / (fe::n_points - 1);
  fe::th2_min = from * fe::deg2rad;
  fe::th2_max = to * fe::deg2rad;
  // The step is kept in theta, hence the half: about 0.0100 degrees, turned into radians like the
  // limits.
  fe::d_theta = 0.5 * step * fe::deg2rad;
}

}  // namespace

int main() {
  model();
  bool ok = true;
  fe::RECIP_CELL_CONSTANTS();
  ok = fe::GET_G();
  fe::INIT_LAYER_FACTORS();
  fe::SCALE_LAYER_COORDS();
  fe::OPTIMZ("bench", ok);
  if (!ok) return 1;
  // The clock starts after the preparation, so the figure covers GOSPEC alone.
  const auto start = std::chrono::steady_clock::now();
  fe::GOSPEC("bench", "bench", ok);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) return 1;
  double total = 0.0;
  // A plain sum over the points, not multiplied by the step, so it changes with n_points. Printed
  // beside the time, it shows whether two runs gave the same pattern.
  for (int i = 1; i <= fe::n_points; ++i) total += fe::broadened_spectrum(i);
  std::printf("faults powder pattern: 2 layer types, 3 atoms each, 10%% faults, %d points (2-theta 5-105 deg),\n"
              "pseudo-Voigt broadening: %.3f s (integrated intensity %.6g)\n",
              fe::n_points, seconds, total);
  return 0;
}
