// The displacement parameters of an atom as the written structures give them:
// the U tensor of its betas and B, Uiso or Ueq, and their deviations.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "codewords.h"
#include "control_model.h"
#include "final_output.h"
#include "latx_crystal_metrics.h"
#include "work_arrays.h"

namespace final_output {

using namespace control_model;

namespace {

constexpr double Eight_Pi2 = 78.95683520871486;

// The multiplier of an atom's slot: a shift d of its refined parameter moves
// the value by m d. The codes hold it, or its codeword once the model has
// been encoded for the control file.
float slot_multiplier(const Atom_Type& atom, int slot) {
  float m = atom.Atom_Code(slot);
  int number = 0;
  if (!Job_Options.Codes_Decoded && !codewords::Decode_Codeword(atom.Atom_Code(slot), number, m)) m = 0.0f;
  return m;
}

// The deviation of Ueq from the deviations of the refined betas. Ueq is
// linear in the betas, Ueq = sum_k d_k beta_k with d_k the Ueq of the unit
// beta k; betas refined through one parameter n move together (m_k times
// its shift), so they enter as one term (sum d_k m_k) sigma_n, and distinct
// parameters are taken as independent.
float ueq_sigma(const Atom_Type& atom, const latx_crystal_metrics::Cell_Type& cell) {
  std::vector<std::pair<int, double>> terms;
  const auto add = [&](int slot, double d) {
    const int n = atom.Atom_Lcode(slot);
    if (n == 0) return;
    auto term = std::find_if(terms.begin(), terms.end(), [n](const auto& t) { return t.first == n; });
    if (term == terms.end()) term = terms.insert(terms.end(), {n, 0.0});
    term->second += d * slot_multiplier(atom, slot);
  };
  for (int k = 0; k < 6; ++k) {
    latx_crystal_metrics::tensor6 unit{};
    unit[k] = 1.0f;
    add(13 + k, latx_crystal_metrics::u_equiv(cell, latx_crystal_metrics::convert_betas_u(unit, cell)));
  }
  // B adds its isotropic U, B / (8 pi^2), to Ueq.
  add(4, 1.0 / Eight_Pi2);
  double variance = 0.0;
  for (const auto& [n, g] : terms) variance += std::pow(g * Refined_Sigma(n), 2);
  return static_cast<float>(std::sqrt(variance));
}

}  // namespace

float Refined_Sigma(int n) {
  const auto& s = work_arrays::SVALX;
  if (n < 1 || s.empty() || n < s.lbound(1) || n > s.ubound(1)) return 0.0f;
  return s(n);
}

// The U of an atom's displacement as its structure factor takes it, the
// six betas and its B, exp(-B s^2) being the betas (B / 4) G* of the
// reciprocal metric: U = U(betas) + B / (8 pi^2) on the metric's isotropic
// tensor. The deviation of each U^ij is that of its beta and of B through
// the same conversion, the two parameters taken as independent.
void Atom_U_Values(const Atom_Type& atom, const latx_crystal_metrics::Cell_Type& cell,
                   latx_crystal_metrics::tensor6& u, latx_crystal_metrics::tensor6& su) {
  namespace lcm = latx_crystal_metrics;
  const lcm::tensor6 of_b = lcm::get_betas_from_biso(1.0f, cell);
  lcm::tensor6 beta{}, sbeta{};
  for (int j = 0; j < 6; ++j) {
    beta[j] = atom.Atom_Par(13 + j) + atom.Atom_Par(4) * of_b[j];
    sbeta[j] = std::abs(slot_multiplier(atom, 13 + j)) * Refined_Sigma(atom.Atom_Lcode(13 + j));
  }
  const float sb = std::abs(slot_multiplier(atom, 4)) * Refined_Sigma(atom.Atom_Lcode(4));
  u = lcm::convert_betas_u(beta, cell);
  su = lcm::convert_betas_u(sbeta, cell);
  const lcm::tensor6 su_of_b = lcm::convert_betas_u(of_b, cell);
  for (int j = 0; j < 6; ++j) su[j] = std::hypot(su[j], sb * su_of_b[j]);
}

// Uiso or Ueq of an atom with its deviation; false for a kind without a U.
// Ueq is the equivalent isotropic U of the whole tensor in the cell's metric,
// U_eq = 1/3 sum_ij U^ij a*_i a*_j a_i.a_j, which the mean of U11, U22 and
// U33 is only for orthogonal axes.
bool Atom_U_Iso(const Atom_Type& atom, const latx_crystal_metrics::Cell_Type& cell, float& u, float& su,
                std::string& adp_type) {
  const int nt = atom.N_t;
  if (nt == 0 || nt == 1 || nt == 4) {
    adp_type = "Uiso";
    u = static_cast<float>(atom.Atom_Par(4) / Eight_Pi2);
    su = static_cast<float>(Refined_Sigma(atom.Atom_Lcode(4)) / Eight_Pi2);
    return true;
  }
  if (nt == 2 || nt == 3 || nt == 5) {
    adp_type = "Uani";
    latx_crystal_metrics::tensor6 uu{}, s{};
    Atom_U_Values(atom, cell, uu, s);
    u = latx_crystal_metrics::u_equiv(cell, uu);
    su = ueq_sigma(atom, cell);
    return true;
  }
  adp_type = ".";
  return false;
}

}  // namespace final_output
