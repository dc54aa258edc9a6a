// The engine's copy of the input record, the store of refined values into
// the variables that the calculation uses, and the kinds of quantities
// refined.
#include <string>

#include "faults_engine.h"
#include "faults_input.h"
#include "faults_refine.h"
#include "latx_string_utilities.h"

namespace faults_refine {

namespace fe = faults_engine;
namespace fi = faults_input;
namespace lsu = latx_string_utilities;

// Moves model values from the input record into the engine's variables, first all at once and then
// entry by entry during a refinement. COPY_INPUT_TO_ENGINE must come first: it also fills
// eng_ref_mult, which the later shifts are multiplied by. STORE_REFINED_VALUES hands each value to
// store, which finds the target from the entry's name, and SET_REFINED_KINDS reads the same names
// to decide which engine steps an evaluation repeats. A new refinable name therefore has to be
// known to both.
void COPY_INPUT_TO_ENGINE(const fi::Struct_Input_Type& r) {
  fe::radiation_kind = r.rad_type;
  fe::broadening_type = r.profile_type;
  fe::broadening_failed = false;
  fe::n_unique_layers = r.n_fund_layers;
  fe::sym_group = r.laue_code;
  fe::n_layer_types = r.nlayers;
  fe::lambda = r.lambda1;
  fe::lambda2 = r.lambda2;
  fe::ratio = r.ratio;
  fe::cell_a = r.cell_a;
  fe::cell_b = r.cell_b;
  fe::cell_c = r.cell_c;
  fe::cell_gamma = r.cell_gamma;
  fe::diameter_a = r.diameter_a;
  fe::diameter_b = r.diameter_b;
  fe::prof_u = r.U;
  fe::prof_v = r.V;
  fe::prof_w = r.W;
  fe::prof_x = r.x;
  fe::prof_dg = r.Dg;
  fe::prof_dl = r.Dl;
  fe::num_layers = r.num_layers;
  fe::tolerance = r.sym_tolerance;
  // The engine's symbol has a fixed width of 12 characters, so the text is fitted to it.
  fe::point_group_symbol = lsu::fit_width(r.laue_symm, 12);
  lsu::assign_text(fe::report_settings.title, r.title);
  fe::recursive = r.recursive;
  fe::explicit_seq = r.explicit_stacking;
  fe::finite_lateral = r.finite_width;
  fe::infinite = r.inf_thick;
  fe::ignore_origin = r.trim_origin;
  fe::random_seq = r.seq_random;
  fe::semirandom_seq = r.seq_semirandom;
  fe::specific_seq = r.seq_specific;

  for (int l = 1; l <= fi::max_layers; ++l) fe::layer_symmetry(l) = r.layer_symm(l);
  for (int i = 1; i <= r.nlayers; ++i) {
    fe::layer_unique(i) = r.layer_fund(i);
    fe::layer_atom_count(i) = r.layer_natoms(i);
    fe::layer_top_z(i) = r.layer_zmax(i);
    fe::layer_bottom_z(i) = r.layer_zmin(i);
  }
  for (int m = 1; m <= fi::max_sequence; ++m) fe::layer_sequence(m) = r.layer_seq(m);
  for (int l = 1; l <= r.nlayers; ++l)
    for (int a = 1; a <= r.max_layer_atoms; ++a) {
      // Labels are fitted to four characters, the width of the label column in data.sfc.
      fe::atom_label(a, l) = lsu::fit_width(r.a_name(a, l), 4);
      fe::atom_serial(a, l) = r.a_number(a, l);
      // Positions are copied as the record holds them, whereas store writes them multiplied by two
      // pi; the run driver calls SCALE_LAYER_COORDS between the two.
      for (int c = 1; c <= 3; ++c) fe::atom_pos(c, a, l) = r.a_pos(c, a, l);
      fe::atom_B(a, l) = r.a_biso(a, l);
      fe::atom_occupancy(a, l) = r.a_occ(a, l);
    }
  for (int i = 1; i <= r.nlayers; ++i)
    for (int j = 1; j <= r.nlayers; ++j) {
      // The first index is the layer stacked onto, the second the layer it follows, so
      // trans_prob(2, 1) belongs to the step from layer 1 to layer 2.
      fe::trans_prob(j, i) = r.l_alpha(j, i);
      for (int c = 1; c <= 3; ++c) fe::trans_vector(c, j, i) = r.l_r(c, j, i);
      fe::C11(j, i) = r.r_b11(j, i);
      fe::C22(j, i) = r.r_b22(j, i);
      fe::C33(j, i) = r.r_b33(j, i);
      fe::C12(j, i) = r.r_b12(j, i);
      fe::C23(j, i) = r.r_b23(j, i);
      // The record names this factor 31 and the engine 13; the two orders denote the same element
      // of a symmetric set.
      fe::C13(j, i) = r.r_b31(j, i);
    }
  // LMA_COST and STORE_SHIFTED_VALUES take the multipliers from this copy, not from the record.
  for (int j = 1; j <= r.n_ref; ++j) eng_ref_mult(j) = r.ref_mult(j);
}

namespace {

// The number in the two characters of the name from position at (from 0).
int index_at(const std::string& name, std::size_t at) {
  const std::string digits = name.substr(at, 2);
  // Both characters must be digits: "07" gives 7, while "7_" gives 0. Numbering starts at 1, so
  // callers can treat 0 as no index.
  if (digits.size() != 2 || digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9') return 0;
  return (digits[0] - '0') * 10 + (digits[1] - '0');
}

// Stores one value under its name; a name that matches no pattern changes nothing.
void store(const std::string& name, float v) {
  fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  auto equal = [&](const char* pattern) { return name == pattern; };
  auto begins = [&](std::string_view pattern) { return name.starts_with(pattern); };
  // Scale, background and aberration values go into the record, because CALC_RESIDUALS and
  // INTERPOLATE_PATTERN read them there; the others go into the engine. Short names such as "U"
  // and "x" are compared whole, so they cannot catch longer names.
  if (equal("Scale_Factor")) r.Scale_Factor = v;
  else if (equal("U")) fe::prof_u = v;
  else if (equal("V")) fe::prof_v = v;
  else if (equal("W")) fe::prof_w = v;
  else if (equal("x")) fe::prof_x = v;
  else if (equal("Dg")) fe::prof_dg = v;
  else if (equal("Dl")) fe::prof_dl = v;
  else if (equal("cell_a")) fe::cell_a = v;
  else if (equal("cell_b")) fe::cell_b = v;
  else if (equal("cell_c")) fe::cell_c = v;
  else if (equal("num_layers")) fe::num_layers = v;
  else if (equal("diameter_a")) fe::diameter_a = v;
  else if (equal("diameter_b")) fe::diameter_b = v;
  else if (equal("zero_shift")) r.zero_shift = v;
  else if (equal("sycos")) r.sycos = v;
  else if (equal("sysin")) r.sysin = v;
  else if (begins("cell_gamma")) fe::cell_gamma = v * fe::deg2rad;
  else if (begins("ChebCoeff_")) {
    if (const int k = index_at(name, 10); k >= 1 && k <= fi::max_cheb) r.bgr_cheb_coef(k) = v;
  } else if (begins("Bkg_Scale_")) {
    if (const int k = index_at(name, 10); k >= 1 && k <= fi::max_bgr_patterns) r.bgr_scale(k) = v;
  } else {
    struct pattern {
      const char* prefix;
      int kind;  // 1..3 coordinate, 4 Biso, 5 Occ; 11 alpha, 12..14 stacking vector, 21..26 FW factors
    };
    // No prefix here begins another, so the order of the rows does not affect the match. The
    // numbers do matter: they choose the coordinate, the vector component or the place in the
    // factors list below.
    static const pattern patterns[] = {{"pos_x", 1},  {"pos_y", 2},  {"pos_z", 3},  {"Biso", 4},   {"Occ", 5},
                                       {"alpha", 11}, {"tx", 12},    {"ty", 13},    {"tz", 14},    {"FW_11", 21},
                                       {"FW_22", 22}, {"FW_33", 23}, {"FW_12", 24}, {"FW_31", 25}, {"FW_23", 26}};
    for (const pattern& p : patterns) {
      const std::size_t len = std::string_view(p.prefix).size();
      if (!begins(p.prefix)) continue;
      // Two digits follow the prefix for the first index and two more for the second: "pos_x0302"
      // is atom 3 of layer 2, and "alpha0102" the step from layer 1 to layer 2.
      const int first = index_at(name, len), second = index_at(name, len + 2);
      // The first index may be an atom or a layer, so this limit on it is loose; each branch below
      // applies its own before writing. An index out of range leaves the engine unchanged.
      if (first < 1 || first > fi::max_layers * 10 || second < 1 || second > fi::max_layers) return;
      if (p.kind <= 5) {
        const int a = first, l = second;
        if (a > fi::max_atoms) return;
        // Stored already scaled, as the engine uses it: "pos_x0302" with 0.25 puts 1.5708 into
        // atom_pos(1, 3, 2).
        if (p.kind <= 3) fe::atom_pos(p.kind, a, l) = v * fe::two_pi;
        if (p.kind == 4) fe::atom_B(a, l) = v;
        if (p.kind == 5) fe::atom_occupancy(a, l) = v;
        return;
      }
      const int i = first, j = second;  // the transition from layer i to layer j
      if (i > fi::max_layers) return;
      if (p.kind == 11) fe::trans_prob(j, i) = v;
      if (p.kind >= 12 && p.kind <= 14) fe::trans_vector(p.kind - 11, j, i) = v;
      // The order must follow kinds 21 to 26. "FW_310201" has kind 25, so it takes element 4, C13,
      // and writes C13(1, 2).
      latx::barray2<double>* factors[] = {&fe::C11, &fe::C22, &fe::C33, &fe::C12, &fe::C13, &fe::C23};
      if (p.kind >= 21) (*factors[p.kind - 21])(j, i) = v;
      return;
    }
  }
}

}  // namespace

// Entry j takes values[j - 1]. A span shorter than n_ref leaves the remaining entries as they
// were.
void STORE_REFINED_VALUES(std::span<const float> values) {
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  for (int j = 1; j <= r.n_ref && j <= static_cast<int>(values.size()); ++j)
    store(lsu::trim(r.ref_name(j)), values[static_cast<std::size_t>(j - 1)]);
}

void STORE_SHIFTED_VALUES(const latx_optimization_lsq::LSQ_State_Vector_Type& state, fi::Struct_Input_Type& record) {
  for (int j = 1; j <= record.n_ref; ++j) {
    const int k = record.ref_pnum(j);
    // With multiplier 2, par_val 0.10 and a state value of 0.13 the entry grows by 0.06. par_val
    // is not moved here, so a second call with the same state would add the shift again.
    record.ref_val(j) += eng_ref_mult(j) * (state.value(k) - record.par_val(k));
  }
  STORE_REFINED_VALUES(std::span<const float>(record.ref_val.data(), static_cast<std::size_t>(record.n_ref)));
}

// The kinds are only ever switched on here, so they rely on starting false. A name can set
// several: "alpha0102" sets ref_trans, ref_alpha and ref_struct.
void SET_REFINED_KINDS() {
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  for (int j = 1; j <= r.n_ref; ++j) {
    const std::string name = lsu::trim(r.ref_name(j));
    auto begins = [&](std::string_view prefix) { return name.starts_with(prefix); };
    if (begins("t") || begins("alpha") || begins("FW_")) ref_trans = true;
    if (begins("cell")) ref_cell = true;
    if (begins("alpha")) ref_alpha = true;
    if (begins("num")) ref_num = true;
    if (begins("Biso")) ref_biso = true;
    // Every quantity of the structure changes the unbroadened spectrum: the occupancies, the
    // uncertainty factors and the lateral widths as well as the positions and probabilities.
    for (const char* prefix : {"t", "alpha", "num", "Biso", "pos", "cell", "Occ", "FW_", "diameter"})
      if (begins(prefix)) ref_struct = true;
  }
  // Stays 0 when only terms such as scale, background or U, V, W are refined, since those act
  // after the unbroadened spectrum.
  fe::recalc_spectrum = ref_struct ? 1 : 0;
}

}  // namespace faults_refine
