// Groups read by the symbol interpreters, for their tests: the reduced list of
// one call, its completion with the inversion partners and the centring
// translations of the current lattice, and the group axioms checked on it.
#ifndef TEST_SYMMETRY_INTERP_SUPPORT_H
#define TEST_SYMMETRY_INTERP_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace interp_test {

namespace cs = latx_crystallographic_symmetry;

// What an interpreter returned, with the current lattice it left.
struct reduced_group {
  int system = -1, centre = -1, lattice = -1, count = -1, generators = -1;
  std::vector<cs::mat3<int>> rotations = std::vector<cs::mat3<int>>(384);
  std::vector<cs::vec3<float>> translations = std::vector<cs::vec3<float>>(384);
  std::string lattice_symbol = "  ";
  cs::vec3<float> centre_position{};
  std::vector<cs::vec3<float>> centring;  // lattice points of the current lattice, null vector first
  bool failed = false;
  std::string message;  // the error message without trailing blanks

  // The text of operator k (from 1).
  std::string text(int k) const {
    std::string t(50, ' ');
    cs::get_symsymbi(rotations[k - 1], translations[k - 1], t);
    return latx_string_utilities::trim(t);
  }
  // The texts of the operators, joined by "; ".
  std::string texts() const {
    std::string all;
    for (int k = 1; k <= count; ++k) all += (k > 1 ? "; " : "") + text(k);
    return all;
  }
};

inline void take_state(reduced_group& g) {
  g.failed = cs::err_symm;
  g.message = latx_string_utilities::trim(cs::err_symm_mess);
  g.centring.clear();
  for (int j = 1; j <= cs::Num_Latt_Pts; ++j)
    g.centring.push_back({cs::Latt_Vectors(1, j), cs::Latt_Vectors(2, j), cs::Latt_Vectors(3, j)});
}

inline reduced_group hall(std::string_view symbol) {
  reduced_group g;
  cs::latsym("P");
  cs::get_so_from_hall(g.system, g.centre, g.lattice, g.count, g.rotations, g.translations, g.lattice_symbol,
                       g.centre_position, g.generators, symbol);
  take_state(g);
  return g;
}

inline reduced_group hms(std::string_view symbol) {
  reduced_group g;
  cs::latsym("P");
  cs::get_so_from_hms(g.system, g.centre, g.lattice, g.count, g.rotations, g.translations, g.lattice_symbol,
                      symbol);
  take_state(g);
  return g;
}

// The group of generator texts, with the centring vectors it returns.
struct generated_group : reduced_group {
  std::string letter = std::string(20, ' ');
  int centring_count = -1;
  latx::barray2<float> centring_vectors;
};

inline generated_group gener(const std::vector<std::string>& texts) {
  generated_group g;
  g.count = static_cast<int>(texts.size());
  for (int k = 0; k < g.count; ++k) cs::read_xsym(texts[k], 1, g.rotations[k], &g.translations[k]);
  cs::latsym("P");
  cs::get_so_from_gener(g.system, g.centre, g.lattice, g.count, g.rotations, g.translations, g.lattice_symbol,
                        g.centre_position, g.generators, g.letter, &g.centring_count, &g.centring_vectors);
  take_state(g);
  return g;
}

// Equal rotations and translations equal modulo whole cells.
inline bool same_op(const cs::Sym_Oper_Type& a, const cs::Sym_Oper_Type& b) {
  if (a.Rot_Mat != b.Rot_Mat) return false;
  for (int i = 0; i < 3; ++i) {
    const float d = a.Transl[i] - b.Transl[i];
    if (std::fabs(d - std::round(d)) > 1.0e-4f) return false;
  }
  return true;
}

inline bool contains(const std::vector<cs::Sym_Oper_Type>& ops, const cs::Sym_Oper_Type& o) {
  for (const cs::Sym_Oper_Type& e : ops)
    if (same_op(e, o)) return true;
  return false;
}

// The whole group: the reduced list, its inversion partners for a centric
// group, all of them repeated with every centring translation.
inline std::vector<cs::Sym_Oper_Type> complete(const reduced_group& g) {
  std::vector<cs::Sym_Oper_Type> ops;
  for (int k = 0; k < g.count; ++k) ops.push_back({g.rotations[k], g.translations[k]});
  if (g.centre != 1) {
    const std::size_t n = ops.size();
    for (std::size_t k = 0; k < n; ++k) {
      cs::Sym_Oper_Type p;
      for (int i = 0; i < 9; ++i) p.Rot_Mat.e[i] = -ops[k].Rot_Mat.e[i];
      const float c = g.centre == 0 ? 2.0f : 0.0f;
      for (int i = 0; i < 3; ++i) p.Transl[i] = c * g.centre_position[i] - ops[k].Transl[i];
      ops.push_back(p);
    }
  }
  const std::size_t m = ops.size();
  for (std::size_t l = 1; l < g.centring.size(); ++l)
    for (std::size_t k = 0; k < m; ++k) {
      cs::Sym_Oper_Type p = ops[k];
      for (int i = 0; i < 3; ++i) p.Transl[i] += g.centring[l][i];
      ops.push_back(p);
    }
  return ops;
}

// The operators form a group modulo whole-cell translations: no repeats,
// the identity, closure under products and an inverse for each operator.
inline ::testing::AssertionResult is_group(const std::vector<cs::Sym_Oper_Type>& ops) {
  cs::Sym_Oper_Type identity;
  identity.Rot_Mat = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  if (!contains(ops, identity)) return ::testing::AssertionFailure() << "no identity";
  for (std::size_t i = 0; i < ops.size(); ++i) {
    for (std::size_t j = i + 1; j < ops.size(); ++j)
      if (same_op(ops[i], ops[j])) return ::testing::AssertionFailure() << "operators " << i + 1 << " and " << j + 1 << " repeat";
    bool inverse = false;
    for (const cs::Sym_Oper_Type& b : ops) {
      const cs::Sym_Oper_Type p = cs::product_symop(ops[i], b);
      if (!contains(ops, p)) return ::testing::AssertionFailure() << "product of operator " << i + 1 << " not in the list";
      inverse = inverse || same_op(p, identity);
    }
    if (!inverse) return ::testing::AssertionFailure() << "operator " << i + 1 << " has no inverse";
  }
  return ::testing::AssertionSuccess();
}

// The two operator lists hold the same operators, in any order.
inline ::testing::AssertionResult same_group(const std::vector<cs::Sym_Oper_Type>& a,
                                             const std::vector<cs::Sym_Oper_Type>& b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " against " << b.size() << " operators";
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!contains(b, a[k])) return ::testing::AssertionFailure() << "operator " << k + 1 << " is missing";
  return ::testing::AssertionSuccess();
}

// The record that get_laue_pg reads, from a reduced list.
inline cs::Space_Group_Type laue_record(const reduced_group& g) {
  cs::Space_Group_Type r;
  r.Num_Red_Ops = g.count;
  r.Centre_Kind = g.centre;
  r.SymOp.allocate(latx::bounds{1, g.count});
  for (int k = 1; k <= g.count; ++k) r.SymOp(k) = {g.rotations[k - 1], g.translations[k - 1]};
  r.Hexa_Axes = cs::is_hexa(g.count, g.rotations);
  return r;
}

// Laue class and point group of a reduced list, "laue pg".
inline std::string laue_and_point_group(const reduced_group& g) {
  std::string laue(5, ' '), pg(5, ' ');
  cs::get_laue_pg(laue_record(g), laue, pg);
  return latx_string_utilities::trim(laue) + " " + latx_string_utilities::trim(pg);
}

}  // namespace interp_test

#endif
