// The special Wyckoff orbits of every setting of the settings table, against
// the positions that python3-cctbx lists for its 530 settings
// (tests/data/wyckoff_settings.txt, made by scripts/gen_wyckoff_settings_fixture.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_symmetry_tables.h"

namespace {

namespace cs = latx_crystallographic_symmetry;
namespace tables = latx_symmetry_tables;

// An operator with its translation in 24ths, reduced into 0..23.
using coded_op = std::array<int, 12>;

// An operator with real entries: the rotation row by row, then the translation.
using real_op = std::array<double, 12>;

// A number written as p or p/q.
double fraction(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::stod(text);
  return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

struct reference_position {
  char letter = ' ';
  int multiplicity = 0;
  std::array<int, 9> N{};  // x = N x + c on the position, row by row
  std::array<int, 3> c{};  // in 24ths
};

struct reference_setting {
  int number = 0;
  std::string symbol;
  std::set<coded_op> operators;  // centring copies included
  std::vector<reference_position> positions;
  std::vector<real_op> normaliser;  // elements of the normaliser that permute the letters
};

int reduced24(int v) { return ((v % 24) + 24) % 24; }

std::vector<reference_setting> reference_settings() {
  std::ifstream in(SUITE_TEST_DATA "/wyckoff_settings.txt");
  std::vector<reference_setting> settings;
  std::vector<coded_op> ops;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "setting") {
      reference_setting s;
      int n_ops = 0, n_centring = 0, n_positions = 0;
      words >> s.number >> n_ops >> n_centring >> n_positions;
      std::getline(words >> std::ws, s.symbol);
      settings.push_back(s);
      ops.clear();
    } else if (kind == "op") {
      coded_op op{};
      for (int& v : op) words >> v;
      ops.push_back(op);
    } else if (kind == "centring") {
      std::array<int, 3> t{};
      for (int& v : t) words >> v;
      for (coded_op op : ops) {
        for (int i = 0; i < 3; ++i) op[9 + i] = reduced24(op[9 + i] + t[i]);
        settings.back().operators.insert(op);
      }
    } else if (kind == "position") {
      reference_position p;
      words >> p.letter >> p.multiplicity;
      for (int& v : p.N) words >> v;
      for (int& v : p.c) words >> v;
      settings.back().positions.push_back(p);
    } else if (kind == "normaliser") {
      real_op op{};
      for (double& v : op) {
        std::string text;
        words >> text;
        v = fraction(text);
      }
      settings.back().normaliser.push_back(op);
    }
  }
  return settings;
}

std::set<coded_op> operators_of(const cs::Space_Group_Type& g) {
  std::set<coded_op> ops;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    coded_op op{};
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) op[3 * (i - 1) + j - 1] = g.SymOp(k).Rot_Mat(i, j);
      op[8 + i] = reduced24(static_cast<int>(std::lround(24.0 * g.SymOp(k).Transl[i - 1])));
    }
    ops.insert(op);
  }
  return ops;
}

const cs::vec3<double> general_parameters{0.1331, 0.2174, 0.3093};

// A point of the orbit's first position at general values of its parameters.
cs::vec3<double> general_point(const cs::Wyckoff_Orbit_Type& o) {
  cs::mat3<int> m{};
  cs::vec3<float> w{};
  cs::read_xsym(o.Coords(1), 1, m, &w, false);
  cs::vec3<double> x{};
  for (int i = 1; i <= 3; ++i) {
    x[i - 1] = w[i - 1];
    for (int j = 1; j <= 3; ++j) x[i - 1] += m(i, j) * general_parameters[j - 1];
  }
  return x;
}

// The same for a reference position, moved by the operator op.
cs::vec3<double> general_point(const reference_position& p, const real_op& op) {
  cs::vec3<double> x{};
  for (int i = 0; i < 3; ++i) {
    x[i] = p.c[i] / 24.0;
    for (int j = 0; j < 3; ++j) x[i] += p.N[3 * i + j] * general_parameters[j];
  }
  cs::vec3<double> y{};
  for (int i = 0; i < 3; ++i) {
    y[i] = op[9 + i];
    for (int j = 0; j < 3; ++j) y[i] += op[3 * i + j] * x[j];
  }
  return y;
}

bool whole(double v) { return std::abs(v - std::round(v)) < 1e-5; }

// Some operator of the group takes x onto the reference position, modulo whole cells.
bool on_position(const cs::vec3<double>& x, const cs::Space_Group_Type& g, const reference_position& p) {
  for (int k = 1; k <= g.Multiplicity; ++k) {
    cs::vec3<double> y{};
    for (int i = 1; i <= 3; ++i) {
      y[i - 1] = g.SymOp(k).Transl[i - 1];
      for (int j = 1; j <= 3; ++j) y[i - 1] += g.SymOp(k).Rot_Mat(i, j) * x[j - 1];
    }
    bool on = true;
    for (int i = 0; i < 3 && on; ++i) {
      double image = p.c[i] / 24.0;
      for (int j = 0; j < 3; ++j) image += p.N[3 * i + j] * y[j];
      on = whole(y[i] - image);
    }
    if (on) return true;
  }
  return false;
}

// The letter of the reference position on which x lies, blank when none;
// the position of the letter likely is tried first.
char letter_of(const cs::vec3<double>& x, int multiplicity, const cs::Space_Group_Type& g,
               const reference_setting& r, char likely) {
  for (const reference_position& p : r.positions)
    if (p.letter == likely && p.multiplicity == multiplicity && on_position(x, g, p)) return p.letter;
  for (const reference_position& p : r.positions)
    if (p.letter != likely && p.multiplicity == multiplicity && on_position(x, g, p)) return p.letter;
  return ' ';
}

// The reference letter of each orbit of the group, blank where none holds it.
std::string reference_letters(const cs::Space_Group_Type& g, const reference_setting& r) {
  std::string letters;
  for (int k = 1; k <= g.Wyckoff_Sites.Num_Orbits; ++k)
    letters += letter_of(general_point(g.Wyckoff_Sites.Orbit(k)), g.Wyckoff_Sites.Orbit(k).Orbit_Mult, g, r,
                         static_cast<char>('a' + k - 1));
  return letters;
}

// The letters in order ("abc...") as the elements of the normaliser of the
// group permute them: the image of the letter order under each element.
std::set<std::string> normaliser_permutations(const cs::Space_Group_Type& g, const reference_setting& r) {
  std::string order;
  for (const reference_position& p : r.positions) order += p.letter;
  std::vector<std::string> generators;
  for (const real_op& n : r.normaliser) {
    std::string image;
    for (const reference_position& p : r.positions)
      image += letter_of(general_point(p, n), p.multiplicity, g, r, p.letter);
    generators.push_back(image);
  }
  std::set<std::string> permutations{order};
  std::vector<std::string> pending{order};
  while (!pending.empty()) {
    const std::string from = pending.back();
    pending.pop_back();
    for (const std::string& generator : generators) {
      std::string image = from;
      for (char& letter : image) letter = generator[order.find(letter)];
      if (permutations.insert(image).second) pending.push_back(image);
    }
  }
  return permutations;
}

// The group of settings row h, built from its Hall symbol into the record g.
const cs::Space_Group_Type& build_row(int h, cs::Space_Group_Type& g) {
  cs::Set_SpaceGroup(tables::Spgr_Info(h).Spg_Hall, g, std::nullopt, std::nullopt, "HAL");
  return g;
}

// Every setting that cctbx lists is a row of the table, and the row's orbits
// are cctbx's positions: the same multiplicities and the same points, under
// the same letters or under letters that an element of the normaliser of the
// group permutes (a table of letters is one of several that the normaliser
// gives, as the origin-choice rows "P n -3:1" of both show).
TEST(WyckoffSettings, EverySettingHasThePositionsOfItsGroup) {
  const std::vector<reference_setting> references = reference_settings();
  ASSERT_EQ(references.size(), 530u);
  tables::set_spgr_info();
  cs::Space_Group_Type record;
  std::map<std::set<coded_op>, int> rows;
  for (int h = tables::num_spgr_settings; h >= 1; --h) rows[operators_of(build_row(h, record))] = h;
  int compared = 0, permuted = 0;
  for (const reference_setting& r : references) {
    const auto found = rows.find(r.operators);
    ASSERT_NE(found, rows.end()) << r.symbol << ": no row of the table holds its group";
    const int h = found->second;
    const cs::Space_Group_Type& g = build_row(h, record);
    const std::string label = r.symbol + " (row " + std::to_string(h) + " " + tables::Spgr_Info(h).Spg_HM + ")";
    ASSERT_EQ(g.Wyckoff_Sites.Num_Orbits, static_cast<int>(r.positions.size())) << label;
    std::string expected;
    for (const reference_position& p : r.positions) expected += p.letter;
    const std::string letters = reference_letters(g, r);
    if (letters != expected) {
      ++permuted;
      EXPECT_TRUE(normaliser_permutations(g, r).contains(letters)) << label << ": " << letters;
    }
    compared += g.Wyckoff_Sites.Num_Orbits;
  }
  EXPECT_EQ(compared, 2937);
  EXPECT_LT(permuted, 50);
}

// Every setting of the table, those that cctbx does not list among them,
// has as many special orbits as the Wyckoff-table rows of its group.
TEST(WyckoffSettings, EverySettingHasAsManyOrbitsAsItsGroup) {
  tables::set_spgr_info();
  tables::set_wyckoff_info();
  std::map<int, int> orbits_of_number;
  int number = 0;
  for (int w = 1; w <= tables::num_wyckoff_rows; ++w) {
    const std::string key = tables::Wyckoff_Info(w).symbol;
    for (int h = 1; h <= tables::num_spgr_settings; ++h)
      if (tables::Spgr_Info(h).Spg_HM == key) number = tables::Spgr_Info(h).Spg_Num;
    orbits_of_number[number] = tables::Wyckoff_Info(w).num_orbits;
  }
  cs::Space_Group_Type record;
  for (int h = 1; h <= tables::num_spgr_settings; ++h) {
    const tables::Spgr_Setting_Type& e = tables::Spgr_Info(h);
    const cs::Space_Group_Type& g = build_row(h, record);
    EXPECT_EQ(g.Wyckoff_Sites.Num_Orbits, orbits_of_number[e.Spg_Num]) << "row " << h << " " << e.Spg_HM;
  }
}

}  // namespace
