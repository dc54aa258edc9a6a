// The codes of the coordinates of an atom on a special position, against the
// shifts that python3-cctbx's site-symmetry constraints allow on every
// special Wyckoff position of every row of the settings table, each point
// written in three equivalent forms (tests/data/site_constraints.txt, made
// by scripts/gen_site_constraints_fixture.py).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_refinement_codes.h"
#include "latx_symmetry_tables.h"

namespace {

namespace cs = latx_crystallographic_symmetry;
namespace tables = latx_symmetry_tables;
using shift = std::array<double, 3>;

struct reference_point {
  char letter = ' ';
  latx_math_3d::vec3<float> x{};
  std::vector<shift> shifts;  // a basis of the shifts the site allows
};

struct reference_setting {
  int row = 0;
  int operators = 0;
  std::vector<reference_point> points;
};

double fraction(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::stod(text);
  return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

std::vector<reference_setting> reference_settings() {
  std::ifstream in(SUITE_TEST_DATA "/site_constraints.txt");
  std::vector<reference_setting> settings;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "#") continue;
    if (first == "setting") {
      reference_setting s;
      words >> s.row >> s.operators;
      settings.push_back(s);
      continue;
    }
    reference_point p;
    p.letter = first[0];
    int n = 0;
    words >> p.x[0] >> p.x[1] >> p.x[2] >> n;
    for (int k = 0; k < n; ++k) {
      shift s{};
      for (double& v : s) {
        std::string text;
        words >> text;
        v = fraction(text);
      }
      p.shifts.push_back(s);
    }
    settings.back().points.push_back(p);
  }
  return settings;
}

// The rank of a set of shifts, by elimination.
int rank_of(std::vector<shift> rows) {
  int rank = 0;
  for (int col = 0; col < 3 && rank < static_cast<int>(rows.size()); ++col) {
    std::size_t best = rank;
    for (std::size_t i = rank; i < rows.size(); ++i)
      if (std::fabs(rows[i][col]) > std::fabs(rows[best][col])) best = i;
    if (std::fabs(rows[best][col]) < 1e-4) continue;
    std::swap(rows[rank], rows[best]);
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (static_cast<int>(i) != rank) {
        const double f = rows[i][col] / rows[rank][col];
        for (int j = 0; j < 3; ++j) rows[i][j] -= f * rows[rank][j];
      }
    ++rank;
  }
  return rank;
}

// The shifts that the codes let a refinement make: one for each parameter,
// the coordinates it moves by their multipliers.
std::vector<shift> shifts_of(const latx_math_3d::vec3<int>& codes, const latx_math_3d::vec3<float>& mults) {
  std::set<int> numbers;
  for (int i = 0; i < 3; ++i)
    if (codes[i] != 0) numbers.insert(codes[i]);
  std::vector<shift> shifts;
  for (const int n : numbers) {
    shift s{};
    for (int i = 0; i < 3; ++i)
      if (codes[i] == n) s[i] = mults[i];
    shifts.push_back(s);
  }
  return shifts;
}

// Every coordinate asks for refinement; the codes must allow the shifts of
// the site and no other: one parameter for each free parameter of the site,
// spanning the same shifts.
TEST(SiteConstraints, EverySpecialPositionIsTiedAsItsSiteSymmetryAllows) {
  const std::vector<reference_setting> settings = reference_settings();
  ASSERT_EQ(static_cast<int>(settings.size()), tables::num_spgr_settings);
  tables::set_spgr_info();
  cs::Space_Group_Type g;
  int points = 0, failures = 0;
  std::ostringstream report;
  for (const reference_setting& s : settings) {
    cs::Set_SpaceGroup(tables::Spgr_Info(s.row).Spg_Hall, g, std::nullopt, std::nullopt, "HAL");
    ASSERT_EQ(g.Multiplicity, s.operators) << "row " << s.row;
    for (const reference_point& p : s.points) {
      int counter = 0;
      latx_math_3d::vec3<int> codes{};
      latx_math_3d::vec3<float> mults{1.0f, 1.0f, 1.0f};
      latx_refinement_codes::Get_atompos_ctr(p.x, g, counter, codes, mults);
      const std::vector<shift> got = shifts_of(codes, mults);
      std::vector<shift> both = got;
      both.insert(both.end(), p.shifts.begin(), p.shifts.end());
      const int n = static_cast<int>(p.shifts.size());
      ++points;
      if (static_cast<int>(got.size()) == n && rank_of(got) == n && rank_of(both) == n) continue;
      if (++failures <= 20)
        report << "row " << s.row << " " << tables::Spgr_Info(s.row).Spg_HM << " " << p.letter << " (" << p.x[0]
               << ", " << p.x[1] << ", " << p.x[2] << "): codes " << codes[0] << " " << codes[1] << " " << codes[2]
               << ", multipliers " << mults[0] << " " << mults[1] << " " << mults[2] << ", " << n
               << " free parameters\n";
    }
  }
  EXPECT_EQ(points, 10080);
  EXPECT_EQ(failures, 0) << report.str();
}

}  // namespace
