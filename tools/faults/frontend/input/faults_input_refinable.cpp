// The list of refinable parameters: one entry per refined quantity, in
// ascending parameter number and, within a number, in the order of the
// groups (global slots, atoms, transitions), each with its value, number,
// multiplier and name.
#include <string>
#include <vector>

#include "faults_input.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace faults_input {

namespace lsu = latx_string_utilities;

namespace {

const char* const global_names[] = {"",   "Scale_Factor", "zero_shift", "sycos",  "sysin",      "U",
                                    "V",  "W",            "x",          "Dg",     "Dl",         "cell_a",
                                    "cell_b", "cell_c",   "cell_gamma", "diameter_a", "diameter_b", "num_layers"};
const char* const atom_names[] = {"", "pos_x", "pos_y", "pos_z", "Biso", "Occ"};
const char* const trans_names[] = {"", "alpha", "tx", "ty", "tz", "FW_11", "FW_22", "FW_33", "FW_12", "FW_31", "FW_23"};

std::string two_digits(int n) { return runtime_format::format_line("(I2.2)", n); }

std::string global_name(int s) {
  if (s <= 17) return global_names[s];
  const int k = s - 17;
  if (k <= STRUCT_INPUT.bgr_ncheb) return "ChebCoeff_" + two_digits(k);
  return "Bkg_Scale_" + two_digits(k - STRUCT_INPUT.bgr_ncheb);
}

}  // namespace

void BUILD_REFINABLE_LIST(int n) {
  Struct_Input_Type& r = STRUCT_INPUT;
  r.n_ref = 0;
  // The solver's name of a parameter, under which its correlations are
  // listed, is that of a quantity it moves the same way (a positive
  // multiplier) when it has one.
  std::vector<bool> named_positive(static_cast<std::size_t>(max_refinable) + 1, false);
  auto add = [&](int p, float value, float multiplier, const std::string& name) {
    if (r.n_ref >= max_refinable) return;
    const int j = ++r.n_ref;
    r.ref_val(j) = value;
    r.ref_pnum(j) = p;
    r.ref_mult(j) = multiplier;
    lsu::assign_text(r.ref_name(j), name);
    r.par_val(p) = value;
    if (multiplier > 0.0f || !named_positive[static_cast<std::size_t>(p)])
      lsu::assign_text(lsq_state.nampar(p), name);
    named_positive[static_cast<std::size_t>(p)] = named_positive[static_cast<std::size_t>(p)] || multiplier > 0.0f;
  };
  for (int p = 1; p <= n && p <= max_refinable; ++p) {
    for (int s = 1; s <= n_glb; ++s)
      if (glb_pnum(s) == p) add(p, glb_val(s), glb_code(s), global_name(s));
    for (int l = 1; l <= r.n_fund_layers; ++l)
      for (int a = 1; a <= r.layer_natoms(l); ++a)
        for (int q = 1; q <= 5; ++q)
          if (atom_pnum(q, a, l) == p)
            add(p, atom_val(q, a, l), atom_code(q, a, l), atom_names[q] + two_digits(a) + two_digits(l));
    for (int i = 1; i <= r.nlayers; ++i)
      for (int j = 1; j <= r.nlayers; ++j)
        for (int q = 1; q <= 10; ++q)
          if (trans_pnum(q, j, i) == p)
            add(p, trans_val(q, j, i), trans_code(q, j, i), trans_names[q] + two_digits(i) + two_digits(j));
  }
}

}  // namespace faults_input
