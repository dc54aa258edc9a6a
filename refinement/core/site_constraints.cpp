// Site-symmetry constraints of atom parameters: positions from the shifts
// that the rotations of the stabiliser all keep (the geometric symbols of its
// operators go to the listing), betas and moments from a probe tensor or
// vector summed over the stabiliser.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control_model.h"
#include "core_numbers.h"
#include "latx_math_general.h"
#include "latx_row_echelon.h"
#include "latx_string_utilities.h"
#include "runtime_io.h"
#include "symmetry_constraints.h"

namespace symmetry_constraints {

namespace {

namespace sym = latx_crystallographic_symmetry;
namespace mag = latx_magnetic_groups;
namespace lsu = latx_string_utilities;
using core_numbers::nint;
using latx_math_3d::mat3;

// A codeword split into its parameter number and multiplier.
struct Split_Code {
  int n = 0;
  float m = 0.0f;
};

// The codeword split; one that asks for refinement without a number gets the next one.
Split_Code split(float code, float threshold, int& Max_Lcode) {
  const float magnitude = std::abs(code);
  const float q = std::trunc(magnitude / 10.0f);
  Split_Code s{q < 2.0e9f ? static_cast<int>(q) : 0, 0.0f};
  const float rest = magnitude - 10.0f * static_cast<float>(s.n);
  s.m = code < 0.0f ? -rest : rest;
  if (s.n == 0 && std::abs(s.m) > threshold) s.n = ++Max_Lcode;
  return s;
}

float codeword(int n, float m, float threshold) {
  if (std::abs(m) < threshold) return 0.0f;
  const float c = 10.0f * static_cast<float>(n) + std::abs(m);
  return m < 0.0f ? -c : c;
}

vec3<float> reduced(const vec3<float>& x) {
  const latx::barray1<float> r = latx_math_general::modulo_lat(std::span<const float>(x));
  return {r(1), r(2), r(3)};
}

Site_Stabiliser stabiliser_of(const vec3<float>& x, const sym::Space_Group_Type& group) {
  Site_Stabiliser s;
  sym::get_stabilizer(x, group, s.order, s.ptr, s.atr);
  return s;
}

// Ties of components: component i follows component lead[i] times mult[i]
// (lead[i] = i for a free component, -1 for a fixed one).
template <std::size_t N>
struct Ties {
  std::array<int, N> lead{};
  std::array<float, N> mult{};
};

// ---------------------------------------------------------------- positions

using Rows = std::array<std::array<double, 3>, 3>;

using latx_math_general::row_echelon;

// The shifts d of the site that the rotations R of operators 2 to last of
// the stabiliser all keep, (R - I) d = 0, as ties of the coordinates: a
// free coordinate leads itself, a tied one follows the first free
// coordinate of its shift (in the order x, y, z) times their ratio, a fixed
// one has no leader. The operators act together: one alone may leave free a
// coordinate that another ties, as a mirror z = 0 leaves y free that the
// diagonal mirror through the same site ties to 1/2 - x.
Ties<3> position_ties(const sym::Space_Group_Type& group, const Site_Stabiliser& st, int last) {
  Rows a{};  // sum of (R - I)^T (R - I): its null space is the common one
  for (int k = 2; k <= last; ++k) {
    const mat3<int>& r = group.SymOp(st.ptr(k)).Rot_Mat;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        for (int m = 1; m <= 3; ++m)
          a[i - 1][j - 1] += (r(m, i) - (m == i ? 1.0 : 0.0)) * (r(m, j) - (m == j ? 1.0 : 0.0));
  }
  std::array<int, 3> bound_by{};
  const int n_bound = row_echelon(a, 3, bound_by);
  std::array<bool, 3> bound{};
  for (int e = 0; e < n_bound; ++e) bound[bound_by[e]] = true;
  Rows shifts{};
  int n_free = 0;
  for (int j = 0; j < 3; ++j) {
    if (bound[j]) continue;
    std::array<double, 3> d{};
    d[j] = 1.0;
    for (int e = 0; e < n_bound; ++e) d[bound_by[e]] = -a[e][j];
    shifts[n_free++] = d;
  }
  std::array<int, 3> lead{};
  const int rank = row_echelon(shifts, n_free, lead);
  Ties<3> t{{-1, -1, -1}, {0, 0, 0}};
  for (int r = 0; r < rank; ++r)
    for (int j = 0; j < 3; ++j)
      if (std::abs(shifts[r][j]) > 1.0e-6 && t.lead[j] < 0) {
        t.lead[j] = lead[r];
        t.mult[j] = static_cast<float>(shifts[r][j]);
      }
  return t;
}

// The fields of the listing: "  a", "  b", "  c" for the free coordinates,
// "  0" for fixed ones, " -a" for one opposite to x, " 2a" for one twice x,
// and a coordinate that is half of x shows x as " 2a" and itself as "  a".
std::array<std::string, 3> position_fields(const Ties<3>& t) {
  std::array<std::string, 3> f{"  0", "  0", "  0"};
  for (int i = 0; i < 3; ++i) {
    const int lead = t.lead[i];
    if (lead < 0) continue;
    const std::string letter(1, static_cast<char>('a' + lead));
    const float m = t.mult[i];
    if (std::abs(m - 1.0f) < 1.0e-5f) {
      f[i] = "  " + letter;
    } else if (std::abs(m + 1.0f) < 1.0e-5f) {
      f[i] = " -" + letter;
    } else if (std::abs(m - 2.0f) < 1.0e-5f) {
      f[i] = " 2" + letter;
    } else if (std::abs(m - 0.5f) < 1.0e-5f) {
      f[i] = "  " + letter;
      f[static_cast<std::size_t>(lead)] = " 2" + letter;
    } else {
      f[i] = "  ?";
    }
  }
  return f;
}

// The listing line of operator k of the stabiliser: its text, its geometric
// symbol and the fields of the ties of the operators up to it.
void list_operator(int unit, const sym::Space_Group_Type& group, const Site_Stabiliser& st, int k) {
  const sym::Sym_Oper_Type& op = group.SymOp(st.ptr(k));
  vec3<float> t = op.Transl;
  for (int i = 0; i < 3; ++i) t[i] += st.atr(i + 1, k);
  std::string text(50, ' '), symbol(80, ' ');
  sym::get_symsymbi(op.Rot_Mat, t, text);
  sym::symmetry_symbol_xyz(text, symbol);
  const std::array<std::string, 3> f = position_fields(position_ties(group, st, k));
  runtime_io::write_formatted(unit, "(a,i3,a,a,a,a,a,3a)", "     Operator ", st.ptr(k), ": ", lsu::trim(text), " ",
                              lsu::trim(symbol), "  ssymb:", f[0], f[1], f[2]);
}

// ------------------------------------------------------------- tensor rules

struct Pattern6 {
  const char* letters;
  std::array<float, 6> mult;
};

Pattern6 beta_pattern(int t11, int t22, int t33, int t12, int t13, int t23) {
  const Pattern6 free{"abcdef", {1, 1, 1, 1, 1, 1}};
  if (t11 == t22 && t22 == t33) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"aaa000", {1, 1, 1, 0, 0, 0}};
    if (t12 == t13 && t12 == t23) return {"aaaddd", {1, 1, 1, 1, 1, 1}};
    if (t13 == -t12 && t23 == -t12) return {"aaaddd", {1, 1, 1, 1, -1, -1}};
    if (t13 == -t12 && t23 == t12) return {"aaaddd", {1, 1, 1, 1, -1, 1}};
    if (t13 == t12 && t23 == -t12) return {"aaaddd", {1, 1, 1, 1, 1, -1}};
    return free;
  }
  if (t11 == t22) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"aac000", {1, 1, 1, 0, 0, 0}};
    if (t13 == 0 && t23 == 0 && t12 == t11 / 2) return {"aaca00", {1, 1, 1, 0.5f, 0, 0}};
    if (t13 == 0 && t23 == 0) return {"aacd00", {1, 1, 1, 1, 0, 0}};
    if (t13 == t23) return {"aacdee", {1, 1, 1, 1, 1, 1}};
    if (t13 == -t23) return {"aacdee", {1, 1, 1, 1, 1, -1}};
    return free;
  }
  if (t11 == t33) {
    if (t12 == 0 && t23 == 0 && t13 == 0) return {"aba000", {1, 1, 1, 0, 0, 0}};
    if (t12 == 0 && t23 == 0) return {"aba0e0", {1, 1, 1, 0, 1, 0}};
    if (t12 == t23) return {"abaded", {1, 1, 1, 1, 1, 1}};
    if (t12 == -t23) return {"abaded", {1, 1, 1, 1, 1, -1}};
    return free;
  }
  if (t22 == t33) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"abb000", {1, 1, 1, 0, 0, 0}};
    if (t12 == 0 && t13 == 0) return {"abb00f", {1, 1, 1, 0, 0, 1}};
    if (t12 == t13) return {"abbddf", {1, 1, 1, 1, 1, 1}};
    if (t12 == -t13) return {"abbddf", {1, 1, 1, 1, -1, 1}};
    return free;
  }
  if (t12 == 0 && t13 == 0 && t23 == 0) return {"abc000", {1, 1, 1, 0, 0, 0}};
  if (t12 == 0 && t13 == 0) return {"abc00f", {1, 1, 1, 0, 0, 1}};
  if (t13 == 0 && t23 == 0 && t12 == t11 / 2) return {"abca00", {1, 1, 1, 0.5f, 0, 0}};
  if (t13 == 0 && t23 == 0 && t12 == t22 / 2) return {"abcb00", {1, 1, 1, 0.5f, 0, 0}};
  if (t13 == 0 && t23 == 0) return {"abcd00", {1, 1, 1, 1, 0, 0}};
  if (t12 == 0 && t23 == 0) return {"abc0e0", {1, 1, 1, 0, 1, 0}};
  if (t12 == t11 / 2 && t13 == 0) return {"abca0f", {1, 1, 1, 0.5f, 0, 1}};
  if (t12 == t22 / 2 && t23 == 0) return {"abcbe0", {1, 1, 1, 0.5f, 1, 0}};
  if (t12 == t22 / 2 && t13 == t23 / 2) return {"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}};
  if (t12 == t11 / 2 && t23 == t13 / 2) return {"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}};
  return free;
}

// The ties of a letter pattern: the leader of a letter is its first component of multiplier 1.
template <std::size_t N>
Ties<N> ties_of(const char* letters, const std::array<float, N>& mult) {
  Ties<N> t;
  for (std::size_t i = 0; i < N; ++i) {
    t.mult[i] = mult[i];
    if (letters[i] == '0') {
      t.lead[i] = -1;
      continue;
    }
    std::size_t lead = 0;
    while (!(letters[lead] == letters[i] && mult[lead] == 1.0f)) ++lead;
    t.lead[i] = static_cast<int>(lead);
  }
  return t;
}

// Applies the ties: tied values follow their leaders, codewords take the
// leader's number and the tie's multiplier; a component that asked for no
// refinement, or a fixed one, gets codeword 0.
template <std::size_t N>
void apply_ties(const Ties<N>& t, const std::array<Split_Code, N>& split_codes, std::array<float, N>& values,
                std::array<float, N>& codes, float threshold) {
  const std::array<float, N> original = values;
  for (std::size_t i = 0; i < N; ++i) {
    const int lead = t.lead[i];
    if (lead < 0) {
      values[i] = 0.0f;
      codes[i] = 0.0f;
      continue;
    }
    if (lead != static_cast<int>(i)) values[i] = t.mult[i] * original[static_cast<std::size_t>(lead)];
    codes[i] = std::abs(split_codes[i].m) < threshold
                   ? 0.0f
                   : codeword(split_codes[static_cast<std::size_t>(lead)].n, t.mult[i], threshold);
  }
}

// The ties of a moment from its symmetrised probe vector.
Ties<3> moment_ties(int t1, int t2, int t3) {
  Ties<3> r{{0, 1, 2}, {1, 1, 1}};
  const auto set = [&](std::array<int, 3> lead, std::array<float, 3> mult) {
    r.lead = lead;
    r.mult = mult;
  };
  if (t1 == t2 && t2 == t3) {
    if (t1 == 0) set({-1, -1, -1}, {1, 1, 1});
    else set({0, 0, 0}, {1, 1, 1});
  } else if (t1 == t2) {
    if (t1 == 0) set({-1, -1, 2}, {1, 1, 1});
    else if (t3 == 0) set({0, 0, -1}, {1, 1, 1});
    else if (t3 == -t1) set({0, 0, 0}, {1, 1, -1});
    else set({0, 0, 2}, {1, 1, 1});
  } else if (t1 == t3) {
    if (t1 == 0) set({-1, 1, -1}, {1, 1, 1});
    else if (t2 == 0) set({0, -1, 0}, {1, 1, 1});
    else if (t2 == -t1) set({0, 0, 0}, {1, -1, 1});
    else set({0, 1, 0}, {1, 1, 1});
  } else if (t2 == t3) {
    if (t2 == 0) set({0, -1, -1}, {1, 1, 1});
    else if (t1 == 0) set({-1, 1, 1}, {1, 1, 1});
    else if (t1 == -t2) set({1, 1, 1}, {-1, 1, 1});
    else set({0, 1, 1}, {1, 1, 1});
  } else {
    const std::array<int, 3> t{t1, t2, t3};
    for (int i = 0; i < 3; ++i)
      if (t[i] == 0) r.lead[i] = -1;
    for (const auto& [i, j] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
      if (t[i] == 0 || t[j] == 0) continue;
      const int larger = std::abs(t[i]) >= std::abs(t[j]) ? i : j, smaller = larger == i ? j : i;
      const float ratio = static_cast<float>(t[larger]) / static_cast<float>(t[smaller]);
      if (std::abs(ratio - std::round(ratio)) <= 0.01f) {
        r.lead[larger] = smaller;
        r.mult[larger] = std::round(ratio);
      }
    }
  }
  return r;
}

}  // namespace

void Get_atompos_ctr(const vec3<float>& x, const sym::Space_Group_Type& group, int& Max_Lcode,
                     std::array<float, 3>& codes, const Site_Stabiliser* stabiliser, std::optional<int> unit) {
  const vec3<float> xr = reduced(x);
  const Site_Stabiliser st = stabiliser ? *stabiliser : stabiliser_of(xr, group);
  std::array<Split_Code, 3> c{};
  for (int i = 0; i < 3; ++i) c[i] = split(codes[i], 0.001f, Max_Lcode);
  if (unit) {
    runtime_io::write_formatted(*unit, "(a,3f10.5)", " => Atom Position:", xr[0], xr[1], xr[2]);
    runtime_io::write_formatted(*unit, "(a)", " => List of symmetry element of the stabilizer without identity:");
  }
  if (unit)
    for (int k = 2; k <= st.order; ++k) list_operator(*unit, group, st, k);
  const Ties<3> t = position_ties(group, st, st.order);
  const std::array<Split_Code, 3> own = c;
  for (int i = 0; i < 3; ++i) {
    const int lead = t.lead[i];
    if (lead < 0) c[i] = {0, 0.0f};
    else if (lead != i) c[i] = {own[lead].n, t.mult[i] * own[lead].m};
  }
  const std::array<std::string, 3> f = position_fields(t);
  for (int i = 0; i < 3; ++i) codes[i] = codeword(c[i].n, c[i].m, 0.001f);
  if (unit) {
    runtime_io::write_formatted(*unit, "(a,3f10.2)", "     Codes positions: ", codes[0], codes[1], codes[2]);
    runtime_io::write_formatted(*unit, "(7a)", "     Codes   string : ( ", f[0], " ", f[1], " ", f[2], " )");
  }
}

void get_atombet_ctr(const vec3<float>& x, std::array<float, 6>& betas, const sym::Space_Group_Type& group,
                     int& Max_Lcode, std::array<float, 6>& codes, const Site_Stabiliser* stabiliser,
                     std::optional<int> unit) {
  float sum = 0.0f;
  for (const float c : codes) sum += std::abs(c);
  if (sum < 0.01f) return;
  std::array<Split_Code, 6> c{};
  for (int i = 0; i < 6; ++i) c[i] = split(codes[i], 0.01f, Max_Lcode);
  const vec3<float> xr = reduced(x);
  const Site_Stabiliser st = stabiliser ? *stabiliser : stabiliser_of(xr, group);
  mat3<float> b0{};
  b0(1, 1) = 17, b0(2, 2) = 13, b0(3, 3) = 11;
  b0(1, 2) = b0(2, 1) = 7, b0(1, 3) = b0(3, 1) = 3, b0(2, 3) = b0(3, 2) = 5;
  mat3<float> t = b0;
  for (int k = 2; k <= st.order; ++k) {
    const mat3<int>& r = group.SymOp(st.ptr(k)).Rot_Mat;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        for (int p = 1; p <= 3; ++p)
          for (int q = 1; q <= 3; ++q) t(i, j) += static_cast<float>(r(i, p)) * b0(p, q) * static_cast<float>(r(j, q));
  }
  const Pattern6 pattern =
      beta_pattern(nint(t(1, 1)), nint(t(2, 2)), nint(t(3, 3)), nint(t(1, 2)), nint(t(1, 3)), nint(t(2, 3)));
  apply_ties(ties_of(pattern.letters, pattern.mult), c, betas, codes, 0.01f);
  if (unit) {
    runtime_io::write_formatted(*unit, "(a,6f10.2)", "     Codes on Betas       : ", codes);
    runtime_io::write_formatted(*unit, "(a,a,6f7.3)", "     Codes and multipliers:  ", pattern.letters, pattern.mult);
    for (int i = 1; i <= 3; ++i)
      runtime_io::write_formatted(*unit, "(a,3f12.4)", "     Beta_TOT matrix:  ", t(i, 1), t(i, 2), t(i, 3));
  }
}

void Get_Moment_Ctr(const vec3<float>& x, std::array<float, 3>& moment, const mag::Magnetic_Space_Group_Type& group,
                    int& Max_Lcode, std::array<float, 3>& codes, const Site_Stabiliser* stabiliser,
                    std::optional<int> unit) {
  float sum = 0.0f;
  for (const float c : codes) sum += std::abs(c);
  if (sum < 0.01f) return;
  std::array<Split_Code, 3> c{};
  for (int i = 0; i < 3; ++i) c[i] = split(codes[i], 0.01f, Max_Lcode);
  std::vector<int> ops{1};
  if (stabiliser) {
    ops.clear();
    for (int k = 1; k <= stabiliser->order; ++k) ops.push_back(stabiliser->ptr(k));
  } else {
    const int m = std::min({group.multiplicity, group.ops.extent(1), group.mag_ops.extent(1)});
    for (int k = 2; k <= m; ++k) {
      const vec3<float> y = sym::applyso(group.ops(k), x);
      bool fixed = false;
      for (int a = -1; a <= 1 && !fixed; ++a)
        for (int b = -1; b <= 1 && !fixed; ++b)
          for (int d = -1; d <= 1 && !fixed; ++d)
            fixed = std::abs(y[0] + a - x[0]) + std::abs(y[1] + b - x[1]) + std::abs(y[2] + d - x[2]) <= 0.001f;
      if (fixed) ops.push_back(k);
    }
  }
  const vec3<float> m0{17.0f, 7.0f, 5.0f};
  vec3<float> total = m0;
  for (std::size_t s = 1; s < ops.size(); ++s) {
    const mat3<int>& r = group.mag_ops(ops[s]).rotation;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) total[i - 1] += static_cast<float>(r(i, j)) * m0[j - 1];
  }
  const Ties<3> ties = moment_ties(nint(total[0]), nint(total[1]), nint(total[2]));
  apply_ties(ties, c, moment, codes, 0.01f);
  if (unit) {
    runtime_io::write_formatted(*unit, "(a,i3)", " => Magnetic stabilizer without identity, order:",
                                static_cast<int>(ops.size()) - 1);
    runtime_io::write_formatted(*unit, "(a,3f10.2)", "     Codes on Moments     : ", codes[0], codes[1], codes[2]);
    runtime_io::write_formatted(*unit, "(a,3i3,3f7.3)", "     Codes and multipliers: ", ties.lead[0] + 1, ties.lead[1] + 1,
                                ties.lead[2] + 1, ties.mult[0], ties.mult[1], ties.mult[2]);
    runtime_io::write_formatted(*unit, "(a,3f10.2)", "     Moment_TOT vector    : ", total[0], total[1], total[2]);
  }
}

void Beta_From_Biso(int phase, float biso, float biso_code, std::array<float, 6>& betas,
                    std::array<float, 6>& codes) {
  const mat3<float>& g = control_model::Cells.Phase_Cell(phase).GR;
  const float s = biso / 4.0f;
  betas = {s * g(1, 1), s * g(2, 2), s * g(3, 3), s * g(1, 2), s * g(1, 3), s * g(2, 3)};
  codes.fill(0.0f);
  if (std::abs(biso_code) > 1.0e-5f) codes = {biso_code, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
}

}  // namespace symmetry_constraints
