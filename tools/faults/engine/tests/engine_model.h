// Small crystal models for the engine tests: a reset of the engine state, a
// scattering-factor file written from the library's atomic tables, and the
// set-up sequence that the program's front end runs before a calculation.
#ifndef FAULTS_ENGINE_TESTS_ENGINE_MODEL_H
#define FAULTS_ENGINE_TESTS_ENGINE_MODEL_H

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "faults_engine.h"
#include "latx_atomic_tables.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace engine_model {

namespace fe = faults_engine;
namespace at = latx_atomic_tables;

// What a call wrote on standard output.
template <class Fn>
std::string screen_of(Fn&& fn) {
  runtime_units::flush(fe::screen_unit);
  testing::internal::CaptureStdout();
  fn();
  runtime_units::flush(fe::screen_unit);
  return testing::internal::GetCapturedStdout();
}

// The engine state of an empty problem: no layers, X-rays of 1.5406 angstrom,
// no broadening, a recursive infinite stacking, lowest symmetry.
inline void reset() {
  fe::cell_a = fe::cell_b = fe::cell_c = 0.0;
  fe::cell_gamma = fe::pi / 2.0;
  fe::finite_lateral = false;
  fe::diameter_a = fe::diameter_b = 0.0;
  fe::radiation_kind = fe::X_RAY;
  fe::lambda = 1.5406;
  fe::lambda2 = fe::ratio = 0.0;
  fe::broadening_type = fe::NONE;
  fe::fwhm = fe::prof_u = fe::prof_v = fe::prof_w = 0.0;
  fe::prof_x = fe::prof_dg = fe::prof_dl = 0.0f;
  fe::ignore_origin = false;
  fe::pv_mix = 0.0f;
  fe::point_group_symbol = "-1          ";
  fe::sym_group = 1;
  fe::tolerance = 0.01;
  fe::n_layer_types = fe::n_unique_layers = 0;
  fe::layer_unique.fill(0);
  fe::layer_prob.fill(0.0);
  fe::layer_atom_count.fill(0);
  fe::layer_symmetry.fill(fe::NONE);
  fe::layer_top_z.fill(0.0);
  fe::layer_bottom_z.fill(0.0);
  fe::atom_label.fill("    ");
  fe::atom_serial.fill(0);
  fe::atom_type_index.fill(0);
  fe::atom_pos.fill(0.0);
  fe::atom_B.fill(0.0);
  fe::atom_occupancy.fill(0.0);
  fe::n_atom_types = 0;
  fe::trans_prob.fill(0.0);
  fe::trans_vector.fill(0.0);
  for (auto* c : {&fe::C11, &fe::C22, &fe::C33, &fe::C12, &fe::C13, &fe::C23}) c->fill(0.0);
  fe::alpha_scale.fill(0.0);
  fe::recursive = true;
  fe::infinite = true;
  fe::num_layers = 0.0f;
  fe::explicit_seq = fe::random_seq = fe::semirandom_seq = fe::specific_seq = fe::gen_sequence = false;
  fe::layer_sequence.fill(0);
  fe::calc_type = fe::SIMULATION;
  fe::sim_type = fe::POWDER;
  fe::th2_min = fe::th2_max = fe::d_theta = 0.0;
  fe::n_points = 0;
  fe::replace_files = false;
  fe::recalc_spectrum = 1;
  fe::n_evaluations = 0;
  fe::n_trials = 0;
  fe::threshold = 0.0;
  fe::mirror_h_l = fe::mirror_k_l = fe::mirror_h_eq_k = false;
}

// The scattering-factor line of an element symbol ("O", "Si") from the library's tables.
inline std::string sfc_line(const std::string& symbol) {
  at::Fill_Xray_FF_Table();
  at::Fill_Periodic_Table();
  const std::string key = latx_string_utilities::l_case(symbol);
  std::string line = latx_string_utilities::fit_width(latx_string_utilities::u_case(symbol), 4);
  for (const at::Xray_FF_Type& x : at::Xray_FF_Table) {
    if (latx_string_utilities::trim(x.Symb) != key) continue;
    float b = 0.0f;
    at::Get_Fermi_Length(symbol, b);
    line += runtime_format::format_line("(9F11.6,F11.6,I3)", x.a(1), x.b(1), x.a(2), x.b(2), x.a(3), x.b(3), x.a(4),
                                        x.b(4), x.c, b, x.Z);
    return line;
  }
  ADD_FAILURE() << "no X-ray form factor for " << symbol;
  return line;
}

// A scattering-factor file in the test's scratch directory holding the elements
// after a header and a hydrogen line.
inline std::string write_sfc(const std::vector<std::string>& symbols, const std::string& name = "data.sfc") {
  const std::string path = suite_testing::scratch_file(name);
  std::ofstream out(path);
  out << "Scattering factors for the tests\n  label  a1 b1 a2 b2 a3 b3 a4 b4 c  b  Z\n";
  out << sfc_line("H") << "\n";
  for (const std::string& s : symbols) out << sfc_line(s) << "\n";
  return path;
}

// Opens the file on unit 4 and resolves the labels of the layers.
inline bool read_sfc(const std::string& path) {
  latx_string_utilities::assign_text(fe::sfc_path, path);
  EXPECT_EQ(runtime_units::open(fe::sfc_unit, path, {.status = "old", .position = "rewind", .action = "read"}), 0);
  bool ok = false;
  screen_of([&] { ok = fe::READ_SCATT_FACTORS(); });
  return ok;
}

// The X-ray form factor of an element at (sin theta / lambda)^2 = q2, from the tables.
inline double xray_f(const std::string& symbol, double q2) {
  at::Fill_Xray_FF_Table();
  const std::string key = latx_string_utilities::l_case(symbol);
  for (const at::Xray_FF_Type& x : at::Xray_FF_Table)
    if (latx_string_utilities::trim(x.Symb) == key) {
      double f = x.c;
      for (int i = 1; i <= 4; ++i) f += x.a(i) * std::exp(-x.b(i) * q2);
      return f;
    }
  return 0.0;
}

// The neutron scattering length of an element.
inline double neutron_b(const std::string& symbol) {
  float b = 0.0f;
  at::Get_Fermi_Length(symbol, b);
  return b;
}

// Adds a unique layer and its layer type; atoms given by label, x, y, z, B, occupancy.
struct atom {
  std::string label;
  double x, y, z, B, occ;
};
inline int add_layer(const std::vector<atom>& atoms, int symmetry = fe::NONE) {
  const int j = ++fe::n_unique_layers;
  fe::layer_symmetry(j) = symmetry;
  fe::layer_atom_count(j) = static_cast<int>(atoms.size());
  for (int k = 1; k <= static_cast<int>(atoms.size()); ++k) {
    const atom& a = atoms[k - 1];
    fe::atom_label(k, j) = latx_string_utilities::fit_width(a.label, 4);
    fe::atom_serial(k, j) = k;
    fe::atom_pos(1, k, j) = a.x;
    fe::atom_pos(2, k, j) = a.y;
    fe::atom_pos(3, k, j) = a.z;
    fe::atom_B(k, j) = a.B;
    fe::atom_occupancy(k, j) = a.occ;
  }
  const int i = ++fe::n_layer_types;
  fe::layer_unique(i) = j;
  return i;
}

// Transition i -> j with probability p and stacking vector r.
inline void transition(int i, int j, double p, double rx, double ry, double rz) {
  fe::trans_prob(j, i) = p;
  fe::trans_vector(1, j, i) = rx;
  fe::trans_vector(2, j, i) = ry;
  fe::trans_vector(3, j, i) = rz;
}

// The set-up of the front end before a calculation; true when every step succeeded.
inline bool prepare() {
  bool ok = true;
  screen_of([&] {
    fe::RECIP_CELL_CONSTANTS();
    ok = fe::GET_G();
    fe::INIT_LAYER_FACTORS();
    if (ok) fe::SCALE_LAYER_COORDS();
    if (ok) fe::OPTIMZ("test", ok);
  });
  return ok;
}

// The set-up again after a change of the state (the coordinates stay scaled).
inline bool reoptimize() {
  bool ok = true;
  screen_of([&] {
    fe::RECIP_CELL_CONSTANTS();
    ok = fe::GET_G();
    if (ok) fe::OPTIMZ("test", ok);
  });
  return ok;
}

// The powder range in degrees of 2-theta.
inline void powder_range(double from, double to, double step) {
  fe::th2_min = from * fe::deg2rad;
  fe::th2_max = to * fe::deg2rad;
  fe::d_theta = 0.5 * step * fe::deg2rad;
  fe::n_points = static_cast<int>(std::lround((to - from) / step + 1.0));
}

}  // namespace engine_model

#endif
