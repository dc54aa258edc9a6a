// Pair parameters of the bond-valence module: the (d0, B0) tables of a
// species list from the internal tables and user lines, the bond valence of
// one bond, and the energy-landscape tables, tabulated or derived from the
// ionic softness.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>

#include "latx_bond_valence.h"
#include "latx_bond_valence_internal.h"
#include "latx_bond_valence_tables.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"

namespace latx_bond_valence {

namespace {

namespace bvt = latx_bond_valence_tables;
namespace lsu = latx_string_utilities;
using latx_bond_valence_internal::anion_slot;
using latx_bond_valence_internal::fail;
using latx_bond_valence_internal::sized_for;
using latx_bond_valence_internal::species_key;
using latx_bond_valence_internal::species_named;

// A word read as a real in free format; false when it is not a number.
bool read_real(const std::string& word, float& value) {
  return runtime_format::read_list(lsu::trim(word), value) == runtime_iostat::iostat_ok;
}

// The words of a user line, at most n of the width given; count as getword gives it.
template <std::size_t n>
std::array<std::string, n> line_words(const std::string& line, std::size_t width, int& count) {
  std::array<std::string, n> words;
  words.fill(std::string(width, ' '));
  lsu::getword(line, words, count);
  return words;
}

// Species numbers f and g named by the first two words, f <= g, f a cation;
// false with the error state set otherwise.
bool named_pair(const BVS_Atom_List_Type& A, const std::string& w1, const std::string& w2, int& f, int& g) {
  if (A.N_Species <= 0) {
    fail("The given Cation or Anion cannot be found in the atom list");
    return false;
  }
  f = species_named(A, w1);
  g = species_named(A, w2);
  if (f == 0 || g == 0) {
    fail("The given Cation or Anion cannot be found in the atom list");
    return false;
  }
  if (f > g) std::swap(f, g);
  if (f > A.N_cations) {
    fail("One of the given cations is not found in the atom list");
    return false;
  }
  return true;
}

// The user lines 1..N (as many as given) into the (d0, B0) tables; false at
// the first line that fails. A line without B0 takes 0.37.
bool apply_user_d0_b(const BVS_Atom_List_Type& A, int N, std::span<const std::string> lines) {
  const int n = std::min(N, static_cast<int>(lines.size()));
  for (int l = 0; l < n; ++l) {
    int count = 0;
    const auto words = line_words<5>(lines[l], 10, count);
    if (count == 0) continue;
    if (count < 3) {
      fail("Cation-Anion D0,b parameters must be provided");
      return false;
    }
    int f = 0, g = 0;
    if (!named_pair(A, words[0], words[1], f, g)) return false;
    float d0 = 0.0f, b0 = 0.37f;
    if (!read_real(words[2], d0) || (count >= 4 && !read_real(words[3], b0)) || !(b0 > 0.0f)) {
      fail("Cation-Anion D0,b parameters must be numbers, B0 above 0: " + lsu::trim(lines[l]));
      return false;
    }
    Pair_D0(f, g) = Pair_D0(g, f) = d0;
    Pair_B0(f, g) = Pair_B0(g, f) = b0;
    Pair_Ref(f, g) = Pair_Ref(g, f) = 0;
  }
  return true;
}

template <class T>
void reset_table(latx::barray2<T>& table, int n, T value) {
  table.allocate(latx::bounds{1, n}, latx::bounds{1, n});
  table.fill(value);
}

// Row of a cation key in a parameter table; 0 when none.
template <class Row>
int cation_row(const latx::barray1<Row>& table, const std::string& key) {
  for (int r = 1; r <= table.ubound(1); ++r)
    if (table(r).Cation_Key == key) return r;
  return 0;
}

// Sets the pairs of cation i with every anion of A from slot values; false
// (error set) at an anion that the tables do not know. An extended slot
// without parameters (b = 0) leaves the pair at its initial values.
template <class Row>
bool set_cation_pairs(const BVS_Atom_List_Type& A, int i, const Row& row, const latx::barray1<float>& d0) {
  for (int k = 1; k <= A.N_anions; ++k) {
    const int a = A.N_cations + k;
    const int s = anion_slot(species_key(A, a));
    if (s == 0) {
      fail(" Anion not found on the internal list: " + species_key(A, a));
      return false;
    }
    if (!(row.B0(s) > 0.0f)) continue;
    Pair_D0(i, a) = Pair_D0(a, i) = d0(s);
    Pair_B0(i, a) = Pair_B0(a, i) = row.B0(s);
    Pair_Ref(i, a) = Pair_Ref(a, i) = row.Source_No(s);
  }
  return true;
}

// ------------------------------------------------ energy-landscape pairs

void store_bvel_pair(int c, int a, float nc, float r0, float rcut, float d0, float rmin, float alpha, int ref) {
  BVEL_Nc(c, a) = BVEL_Nc(a, c) = nc;
  BVEL_R0(c, a) = BVEL_R0(a, c) = r0;
  BVEL_Rcut(c, a) = BVEL_Rcut(a, c) = rcut;
  BVEL_D0(c, a) = BVEL_D0(a, c) = d0;
  BVEL_Rmin(c, a) = BVEL_Rmin(a, c) = rmin;
  BVEL_Alpha(c, a) = BVEL_Alpha(a, c) = alpha;
  Pair_Ref(c, a) = Pair_Ref(a, c) = ref;
}

// A cation that no internal table holds: the user lines when N is given,
// else a failure. False when the calculation stops.
bool missing_bvel_cation(const BVS_Atom_List_Type& A, int c, std::optional<int> N,
                         std::span<const std::string> Lines) {
  if (!N) {
    fail(" Cation not found on the internal list: " + species_key(A, c));
    return false;
  }
  Set_BVEL_User_Pairs(A, *N, Lines);
  return !err_bondval;
}

// Tabulated source: cation-oxide records of the internal energy-landscape table.
bool tabulated_bvel_pairs(const BVS_Atom_List_Type& A, std::optional<int> N, std::span<const std::string> Lines) {
  bvt::Fill_BVEL_Table();
  for (int c = 1; c <= A.N_cations; ++c) {
    const std::string key = species_key(A, c) + " ";
    int row = 0;
    for (int r = 1; r <= bvt::num_bvel_records && row == 0; ++r)
      if (bvt::BVEL_Table(r).Symb == key) row = r;
    if (row == 0) {
      if (!missing_bvel_cation(A, c, N, Lines)) return false;
      continue;
    }
    const bvt::BVEL_Param_Type& p = bvt::BVEL_Table(row);
    for (int a = A.N_cations + 1; a <= A.N_Species; ++a) {
      if (species_key(A, a) != "O-2 ") {
        fail(" Anion not found on the internal list: " + species_key(A, a));
        return false;
      }
      store_bvel_pair(c, a, p.Nc, p.R0, p.Rcutoff, p.D0, p.Rmin, p.Alpha, p.Ref_Index);
    }
  }
  bvt::Free_BVEL_Table();
  return true;
}

// Record of a species key in the ionic-species table; 0 when none.
int ionic_record(const std::string& key) {
  for (int r = 1; r <= bvt::num_ionic_species; ++r)
    if (bvt::Ionic_Species_Table(r).Symb == key) return r;
  return 0;
}

// Derived source: R0, b, Nc and Rcut of the extended table; Rmin and D0 from
// the softness, oxidation states and principal quantum numbers of the ions.
bool derived_bvel_pairs(const BVS_Atom_List_Type& A, std::optional<int> N, std::span<const std::string> Lines) {
  bvt::Fill_Ionic_Species_Table();
  bvt::Fill_BVS_Table_Ext();
  for (int c = 1; c <= A.N_cations; ++c) {
    const std::string key = species_key(A, c);
    const int row = cation_row(bvt::BV_Ext_Param_Table, key);
    const int ion_c = row == 0 ? 0 : ionic_record(key);
    if (ion_c == 0) {
      if (!missing_bvel_cation(A, c, N, Lines)) return false;
      continue;
    }
    const bvt::Ionic_Species_Type& cation = bvt::Ionic_Species_Table(ion_c);
    const bvt::BV_Ext_Cation_Params& ext = bvt::BV_Ext_Param_Table(row);
    for (int a = A.N_cations + 1; a <= A.N_Species; ++a) {
      const std::string anion_key = species_key(A, a);
      const int s = anion_slot(anion_key);
      const int ion_a = s == 0 ? 0 : ionic_record(anion_key);
      if (ion_a == 0) {
        fail(" Anion not found on the internal list: " + anion_key);
        return false;
      }
      const bvt::Ionic_Species_Type& anion = bvt::Ionic_Species_Table(ion_a);
      const float r0 = ext.R0(s), b = ext.B0(s);
      if (r0 + b < 1.0e-5f) {
        fail(" Bond-Valence parameters not found for pair: " + lsu::trim(key) + "-" + Anion_Keys(s));
        return false;
      }
      const float nc = ext.Nc(s) < 0.1f ? 6.0f : ext.Nc(s);
      const float alpha = 1.0f / b;
      const float vc = static_cast<float>(cation.Valence);
      const float rmin = r0 * (0.9185f + 0.2285f * std::abs(cation.Softness - anion.Softness)) - b * std::log(vc / nc);
      const float qc = std::abs(vc), qa = std::abs(static_cast<float>(anion.Valence));
      const float shells = std::sqrt(static_cast<float>(cation.Principal_Qn) * static_cast<float>(anion.Principal_Qn));
      const float d0 = cation.Elem_Class <= 1 ? 14.4f * b * b * qc * qa / (2.0f * rmin * shells)
                                              : 14.4f * b * b * std::sqrt(qc * qa) / (rmin * shells);
      store_bvel_pair(c, a, nc, r0, ext.Rcut(s), d0, rmin, alpha, ext.Source_No(s));
    }
  }
  bvt::Free_BVS_Table_Ext();
  bvt::Free_Ionic_Species_Table();
  return true;
}

}  // namespace

void Set_BVS_Tables(const BVS_Atom_List_Type& A, std::optional<int> N, std::span<const std::string> lines,
                    const bool* extended) {
  if (A.N_Species <= 0) {
    fail(" The number of different species is zero, tables cannot be set");
    return;
  }
  reset_table(Pair_D0, A.N_Species, 0.0f);
  reset_table(Pair_B0, A.N_Species, 0.37f);
  reset_table<int32_t>(Pair_Ref, A.N_Species, 0);
  bvt::Fill_BVS_Table();
  if (extended) bvt::Fill_BVS_Table_Ext();
  for (int i = 1; i <= A.N_cations; ++i) {
    const std::string key = species_key(A, i);
    if (const int r = extended ? cation_row(bvt::BV_Ext_Param_Table, key) : 0; r > 0) {
      if (!set_cation_pairs(A, i, bvt::BV_Ext_Param_Table(r), bvt::BV_Ext_Param_Table(r).R0)) return;
    } else if (const int m = cation_row(bvt::BV_Param_Table, key); m > 0) {
      if (!set_cation_pairs(A, i, bvt::BV_Param_Table(m), bvt::BV_Param_Table(m).D0)) return;
    } else if (!N) {
      fail(" Cation not found on the internal list: " + key);
      return;
    } else if (!apply_user_d0_b(A, *N, lines)) {
      return;
    }
  }
  bvt::Free_BVS_Table();
  if (extended) bvt::Free_BVS_Table_Ext();
}

void Set_User_D0_B(const BVS_Atom_List_Type& A, int N, std::span<const std::string> lines) {
  if (N > 0 && A.N_Species > 0 && !latx_bond_valence_internal::pair_tables_ready(A)) return;
  apply_user_d0_b(A, N, lines);
}

void Bond_Valence(float d0, float b0, float d, float sigma_d, float& s, float& sigma_s) {
  s = std::exp((d0 - d) / b0);
  sigma_s = s * sigma_d / b0;
}

void Set_BVEL_Tables(const BVS_Atom_List_Type& A, std::optional<int> N, std::span<const std::string> Lines,
                     const bool* Soft) {
  if (A.N_Species <= 0) {
    fail(" The number of different species is zero, tables cannot be set");
    return;
  }
  for (latx::barray2<float>* table : {&BVEL_Nc, &BVEL_R0, &BVEL_Rcut, &BVEL_D0, &BVEL_Rmin, &BVEL_Alpha})
    reset_table(*table, A.N_Species, 0.0f);
  reset_table<int32_t>(Pair_Ref, A.N_Species, 0);
  if (Soft)
    derived_bvel_pairs(A, N, Lines);
  else
    tabulated_bvel_pairs(A, N, Lines);
}

void Set_BVEL_User_Pairs(const BVS_Atom_List_Type& A, int N, std::span<const std::string> Lines) {
  if (N <= 0) return;
  if (A.N_Species > 0) {
    for (const latx::barray2<float>* table : {&BVEL_Nc, &BVEL_R0, &BVEL_Rcut, &BVEL_D0, &BVEL_Rmin, &BVEL_Alpha})
      if (!sized_for(*table, A.N_Species)) {
        fail(" The energy-landscape tables are not set for the species of the atom list");
        return;
      }
    if (!sized_for(Pair_Ref, A.N_Species)) {
      fail(" The energy-landscape tables are not set for the species of the atom list");
      return;
    }
  }
  const int n = std::min(N, static_cast<int>(Lines.size()));
  for (int l = 0; l < n; ++l) {
    int count = 0;
    const auto words = line_words<9>(Lines[l], 12, count);
    if (count == 0) continue;
    if (count < 8) {
      fail("Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided");
      return;
    }
    int f = 0, g = 0;
    if (!named_pair(A, words[0], words[1], f, g)) return;
    std::array<float, 6> v{};
    for (std::size_t k = 0; k < v.size(); ++k)
      if (!read_real(words[k + 2], v[k])) {
        fail("Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided");
        return;
      }
    store_bvel_pair(f, g, v[0], v[1], v[2], v[3], v[4], v[5], 0);
  }
}

}  // namespace latx_bond_valence
