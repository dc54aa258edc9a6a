// Site-symmetry constraints of atom parameters: positions from the geometric
// symbols of the stabiliser's operators, betas and moments from a probe
// tensor or vector summed over the stabiliser.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control_model.h"
#include "core_numbers.h"
#include "latx_math_general.h"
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

// ---------------------------------------------------------------- positions

std::string trimmed_left(std::string_view text) { return lsu::trim(lsu::adjustl(text)); }

std::string right3(std::string_view text) {
  const std::string t(text.substr(0, 3));
  return std::string(3 - t.size(), ' ') + t;
}

// One component of a location: its letters and signs, remnants of offsets dropped.
std::string component_letters(std::string_view component) {
  std::string k;
  for (const char c : component) k += (c == ' ' || c == 'x' || c == 'y' || c == 'z' || c == '-' || c == '2') ? c : ' ';
  if (k.find_first_of("xyz") == std::string::npos) return "0";
  for (const char drop : {'2', '-'}) {
    const std::size_t first = k.find(drop);
    const std::size_t last = k.find_last_not_of(' ');
    if (first != std::string::npos && first == last) k[first] = ' ';
  }
  return trimmed_left(k);
}

bool accepted(int field, const std::string& f) {
  static const std::vector<std::vector<std::string>> forms{
      {"0", "a"}, {"0", "a", "b", "-a", "2a"}, {"0", "a", "b", "c", "2a", "2b", "-a", "-b"}};
  const std::string t = trimmed_left(f);
  return std::find(forms[field].begin(), forms[field].end(), t) != forms[field].end();
}

// The fields of the three coordinates from the geometric symbols of the stabiliser.
std::array<std::string, 3> position_fields(const vec3<float>& x, const sym::Space_Group_Type& group,
                                           const Site_Stabiliser& st, std::optional<int> unit) {
  std::array<std::string, 3> f{"  x", "  y", "  z"};
  if (st.order <= 1) return {"  a", "  b", "  c"};
  for (int k = 2; k <= st.order; ++k) {
    const sym::Sym_Oper_Type& op = group.SymOp(st.ptr(k));
    vec3<float> t = op.Transl;
    for (int i = 0; i < 3; ++i) t[i] += st.atr(i + 1, k);
    std::string text(50, ' '), symbol(80, ' ');
    sym::get_symsymbi(op.Rot_Mat, t, text);
    sym::symmetry_symbol_xyz(text, symbol);
    std::string s = lsu::trim(symbol);
    const std::size_t semicolon = s.find(';');
    bool on_centre = false;
    if (semicolon != std::string::npos) {
      mat3<int> r{};
      vec3<float> point{};
      sym::read_xsym(s.substr(semicolon + 1), 1, r, &point, false);
      on_centre = std::abs(point[0] - x[0]) + std::abs(point[1] - x[1]) + std::abs(point[2] - x[2]) <= 0.001f;
      s = s.substr(0, semicolon);
    }
    if (on_centre) {
      f = {"  0", "  0", "  0"};
    } else {
      const std::size_t blank = s.find(' ');
      const std::string location = blank == std::string::npos ? std::string() : s.substr(blank + 1);
      std::array<std::string, 3> parts{};
      std::size_t from = 0;
      for (int i = 0; i < 3; ++i) {
        const std::size_t comma = i < 2 ? location.find(',', from) : std::string::npos;
        parts[i] = location.substr(std::min(from, location.size()),
                                   comma == std::string::npos ? std::string::npos : comma - from);
        from = comma == std::string::npos ? location.size() : comma + 1;
      }
      for (int i = 0; i < 3; ++i) {
        const std::string letters = component_letters(parts[i]);
        if (letters == "0") f[i] = "  0";
        else if (!accepted(i, f[i])) f[i] = right3(letters);
      }
      for (std::string& field : f) {
        char& last = field[2];
        last = last == 'x' ? 'a' : last == 'y' ? 'b' : last == 'z' ? 'c' : last;
      }
    }
    if (unit)
      runtime_io::write_formatted(*unit, "(a,i3,a,a,a,a,a,3a)", "     Operator ", st.ptr(k), ": ", lsu::trim(text), " ",
                                  s, "  ssymb:", f[0], f[1], f[2]);
  }
  return f;
}

bool holds(const std::string& field, char c) { return field.find(c) != std::string::npos; }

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

// Ties of components: component i follows component lead[i] times mult[i]
// (lead[i] = i for a free component, -1 for a fixed one).
template <std::size_t N>
struct Ties {
  std::array<int, N> lead{};
  std::array<float, N> mult{};
};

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
  const std::array<std::string, 3> f = position_fields(xr, group, st, unit);
  for (int i = 0; i < 3; ++i)
    if (trimmed_left(f[i]) == "0") c[i] = {0, 0.0f};
  const auto tie = [&](int i) {
    if (trimmed_left(f[i]) == "0") return;
    if (trimmed_left(f[i]) == "-a") {
      c[i] = {c[0].n, -c[0].m};
    } else if (holds(f[i], 'a')) {
      float m = c[0].m;
      if (holds(f[i], '2')) m *= 2.0f;
      if (holds(f[0], '2')) m *= 0.5f;
      c[i] = {c[0].n, m};
    }
  };
  if (!holds(f[0], 'a')) {
    if (holds(f[1], 'b') && holds(f[2], 'b'))
      c[2] = {c[1].n, trimmed_left(f[1]) == trimmed_left(f[2]) ? c[1].m : -c[1].m};
  } else {
    tie(1);
    tie(2);
  }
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
