// Helpers of the table tests: a small reader of operator texts, group closure
// and comparison modulo lattice translations, the full operator list of the
// group that the symmetry library builds from a Hall symbol, and the fixtures
// that scripts/gen_symtables.py recorded.
#ifndef SYMTAB_TEST_SUPPORT_H
#define SYMTAB_TEST_SUPPORT_H

#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"

namespace symtab_test {

// Translations are held in 1/24 of the cell edges, reduced into 0..23: every
// translation of the tables (halves, thirds, quarters, sixths, eighths and the
// twelfths of Hall origin shifts) is a whole number of 24ths.
constexpr int den = 24;

inline int mod_den(int v) { return ((v % den) + den) % den; }

struct Op {
  std::array<int, 9> r{};  // row-major rotation part
  std::array<int, 3> t{};  // translation in 1/24, reduced
  auto operator<=>(const Op&) const = default;
};

inline Op identity() {
  Op op;
  op.r = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return op;
}

inline Op product(const Op& a, const Op& b) {
  Op c;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c.r[3 * i + j] += a.r[3 * i + k] * b.r[3 * k + j];
    int t = a.t[i];
    for (int k = 0; k < 3; ++k) t += a.r[3 * i + k] * b.t[k];
    c.t[i] = mod_den(t);
  }
  return c;
}

inline int determinant(const std::array<int, 9>& r) {
  return r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
         r[2] * (r[3] * r[7] - r[4] * r[6]);
}

// One affine component read from a text such as "-2x+y", "x+1/2" or "1/4":
// coefficients of x, y, z and the constant as a fraction p/q.
struct Affine {
  std::array<int, 3> coef{};
  long num = 0;
  long q = 1;
  double constant() const { return static_cast<double>(num) / q; }
};

// Reads three comma-separated affine components; blanks are skipped. Throws on
// any character outside the grammar.
inline std::array<Affine, 3> read_triplet(const std::string& text) {
  std::array<Affine, 3> out;
  int comp = 0;
  std::size_t i = 0;
  auto add_constant = [&](long p, long q, int sign) {
    Affine& a = out[comp];
    a.num = a.num * q + sign * p * a.q;
    a.q *= q;
  };
  while (i <= text.size()) {
    if (i == text.size() || text[i] == ',') {
      if (++comp > 3) throw std::runtime_error("too many components: " + text);
      ++i;
      if (i > text.size()) break;
      continue;
    }
    if (text[i] == ' ') { ++i; continue; }
    int sign = 1;
    if (text[i] == '+' || text[i] == '-') sign = text[i++] == '-' ? -1 : 1;
    long p = 0;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      p = 10 * p + (text[i++] - '0');
      digits = true;
    }
    if (i < text.size() && (text[i] == 'x' || text[i] == 'y' || text[i] == 'z')) {
      out[comp].coef[text[i++] - 'x'] += sign * (digits ? static_cast<int>(p) : 1);
    } else if (digits) {
      long q = 1;
      if (i < text.size() && text[i] == '/') {
        ++i;
        q = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
          q = 10 * q + (text[i++] - '0');
        if (q == 0) throw std::runtime_error("bad fraction: " + text);
      }
      add_constant(p, q, sign);
    } else {
      throw std::runtime_error("bad character in: " + text);
    }
  }
  if (comp != 3) throw std::runtime_error("not three components: " + text);
  return out;
}

// An operator text as an operator; the translation must be whole 24ths.
inline Op read_op(const std::string& text) {
  const auto comps = read_triplet(text);
  Op op;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) op.r[3 * i + j] = comps[i].coef[j];
    if ((comps[i].num * den) % comps[i].q != 0) throw std::runtime_error("translation: " + text);
    op.t[i] = mod_den(static_cast<int>(comps[i].num * den / comps[i].q));
  }
  return op;
}

// The closure of a set of generators: every product, translations modulo 1.
inline std::set<Op> closure(const std::vector<Op>& generators) {
  std::set<Op> group{identity()};
  std::vector<Op> pending{identity()};
  while (!pending.empty()) {
    const Op g = pending.back();
    pending.pop_back();
    for (const Op& h : generators) {
      const Op p = product(h, g);
      if (group.insert(p).second) {
        if (group.size() > 1000) throw std::runtime_error("group does not close");
        pending.push_back(p);
      }
    }
  }
  return group;
}

// ------------------------------------------------------------- Hall symbols

// The operator of the library's record as an operator; the translation must
// be whole 24ths.
inline Op from_library(const latx_crystallographic_symmetry::Sym_Oper_Type& s) {
  Op op;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) op.r[3 * i + j] = s.Rot_Mat(i + 1, j + 1);
    const double t = den * static_cast<double>(s.Transl[i]);
    if (std::fabs(t - std::round(t)) > 1.0e-3) throw std::runtime_error("translation not in 24ths");
    op.t[i] = mod_den(static_cast<int>(std::lround(t)));
  }
  return op;
}

// Every operator (centring included, translations modulo 1) of the group that
// the library builds from a Hall symbol.
inline std::set<Op> hall_group(const std::string& hall) {
  namespace cs = latx_crystallographic_symmetry;
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
  if (cs::err_symm) throw std::runtime_error("no group from Hall symbol " + hall);
  std::set<Op> group;
  for (int k = 1; k <= g.Multiplicity; ++k) group.insert(from_library(g.SymOp(k)));
  return group;
}

inline int lattice_points(const std::set<Op>& group) {
  int n = 0;
  for (const Op& op : group) n += op.r == identity().r;
  return n;
}

inline bool centric(const std::set<Op>& group) {
  for (const Op& op : group)
    if (op.r == std::array<int, 9>{-1, 0, 0, 0, -1, 0, 0, 0, -1}) return true;
  return false;
}

// ------------------------------------------------------------- fixtures

// Lines of whole numbers of a fixture file, comment lines skipped.
inline std::vector<std::vector<int>> read_fixture(const std::string& name) {
  std::ifstream in(std::string(SUITE_TEST_DATA) + "/" + name);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::vector<std::vector<int>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<int> row;
    for (int v; fields >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

inline std::string trimmed(const std::string& s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace symtab_test

#endif  // SYMTAB_TEST_SUPPORT_H
