// Site-symmetry constraints on a table of sites: the constrained positions,
// betas and moments are left unchanged by every operator of the stabiliser,
// they keep exactly as many free parameters as the site allows, and the beta
// ties are those of the library's tensor rules.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "latx_atoms.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_math_3d.h"
#include "latx_symmetry_tables.h"
#include "symmetry_constraints.h"

namespace sc = symmetry_constraints;
namespace sym = latx_crystallographic_symmetry;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

namespace {

struct Site {
  const char* group;
  vec3<float> x;
  int free_positions;  // dimension of the space of shifts the site allows
  int free_betas;
};

// The sites: general position, mirrors, 2-, 3-, 4-fold axes, cubic sites.
const Site Sites[] = {
    {"P n m a", {0.11f, 0.17f, 0.29f}, 3, 6},       {"P n m a", {0.19f, 0.25f, 0.17f}, 2, 4},
    {"P 1 2/m 1", {0.0f, 0.31f, 0.0f}, 1, 4},       {"P 4/m m m", {0.0f, 0.0f, 0.27f}, 1, 2},
    {"P 4/m m m", {0.13f, 0.87f, 0.31f}, 2, 4},     {"P -3 m 1", {1.0f / 3, 2.0f / 3, 0.21f}, 1, 2},
    {"P 6/m m m", {0.14f, 0.28f, 0.19f}, 2, 4},     {"R -3 m", {0.0f, 0.0f, 0.31f}, 1, 2},
    {"P m -3 m", {0.23f, 0.23f, 0.23f}, 1, 2},      {"F m -3 m", {0.0f, 0.0f, 0.0f}, 0, 1},
    {"F d -3 m", {0.125f, 0.125f, 0.125f}, 0, 1},   {"P 21 21 21", {0.1f, 0.2f, 0.3f}, 3, 6},
};

sym::Space_Group_Type group_of(const char* symbol) {
  sym::Space_Group_Type g;
  sym::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(sym::err_symm) << symbol;
  return g;
}

sc::Site_Stabiliser stabiliser(const vec3<float>& x, const sym::Space_Group_Type& g) {
  sc::Site_Stabiliser s;
  sym::get_stabilizer(x, g, s.order, s.ptr, s.atr);
  return s;
}

// Values that follow the codewords: parameter n takes value v(n), a component m v(n).
template <std::size_t N>
std::array<double, N> values_of(const std::array<float, N>& codes, const std::map<int, double>& v) {
  std::array<double, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const int n = static_cast<int>(std::abs(codes[i]) / 10.0f);
    const float m = std::abs(codes[i]) - 10.0f * n;
    out[i] = n == 0 ? 0.0 : (codes[i] < 0 ? -m : m) * v.at(n);
  }
  return out;
}

template <std::size_t N>
std::map<int, double> random_parameters(const std::array<float, N>& codes, int seed) {
  std::map<int, double> v;
  for (const float c : codes) {
    const int n = static_cast<int>(std::abs(c) / 10.0f);
    if (n > 0 && !v.count(n)) v[n] = 0.1 + 0.37 * ((n * 7 + seed * 13) % 11);
  }
  return v;
}

template <std::size_t N>
int distinct_numbers(const std::array<float, N>& codes) {
  std::set<int> n;
  for (const float c : codes)
    if (static_cast<int>(std::abs(c) / 10.0f) > 0) n.insert(static_cast<int>(std::abs(c) / 10.0f));
  return static_cast<int>(n.size());
}

}  // namespace

TEST(Site_Constraints, PositionsStayOnTheirSites) {
  for (const Site& site : Sites) {
    const sym::Space_Group_Type g = group_of(site.group);
    int max_lcode = 10;
    std::array<float, 3> codes{1.0f, 1.0f, 1.0f};
    sc::Get_atompos_ctr(site.x, g, max_lcode, codes);
    EXPECT_EQ(distinct_numbers(codes), site.free_positions) << site.group;
    const std::array<double, 3> d = values_of(codes, random_parameters(codes, 1));
    const sc::Site_Stabiliser s = stabiliser(site.x, g);
    for (int k = 2; k <= s.order; ++k) {
      const mat3<int>& r = g.SymOp(s.ptr(k)).Rot_Mat;
      for (int i = 1; i <= 3; ++i) {
        const double rd = r(i, 1) * d[0] + r(i, 2) * d[1] + r(i, 3) * d[2];
        EXPECT_NEAR(rd, d[i - 1], 1e-6) << site.group << " operator " << s.ptr(k);
      }
    }
  }
}

TEST(Site_Constraints, BetasAgreeWithTheTensorRulesOfTheLibrary) {
  for (const Site& site : Sites) {
    const sym::Space_Group_Type g = group_of(site.group);
    int max_lcode = 10;
    std::array<float, 6> codes{};
    codes.fill(1.0f);
    std::array<float, 6> betas{0.011f, 0.013f, 0.017f, 0.002f, 0.003f, 0.005f};
    sc::get_atombet_ctr(site.x, betas, g, max_lcode, codes);
    EXPECT_EQ(distinct_numbers(codes), site.free_betas) << site.group;
    // invariance: R beta R^T = beta for every operator of the stabiliser
    const std::array<double, 6> b = values_of(codes, random_parameters(codes, 2));
    const double t[3][3] = {{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}};
    const sc::Site_Stabiliser s = stabiliser(site.x, g);
    for (int k = 2; k <= s.order; ++k) {
      const mat3<int>& r = g.SymOp(s.ptr(k)).Rot_Mat;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          double rt = 0.0;
          for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) rt += r(i + 1, p + 1) * t[p][q] * r(j + 1, q + 1);
          EXPECT_NEAR(rt, t[i][j], 1e-6) << site.group << " operator " << s.ptr(k);
        }
    }
    // the library's rules: the same fixed components and the same ties with the same multipliers
    std::array<float, 6> lib_values{0.011f, 0.013f, 0.017f, 0.002f, 0.003f, 0.005f};
    std::array<int, 6> lib_codes{};
    std::array<float, 6> lib_mult{1, 1, 1, 1, 1, 1};
    int ic = 10;
    latx_atoms::Get_Tensor_Symmetry_Codes(site.x, lib_values, g, ic, lib_codes, lib_mult);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(lib_codes[i] == 0, codes[i] == 0.0f) << site.group << " beta " << i + 1;
      EXPECT_NEAR(lib_values[i], betas[i], 1e-7) << site.group << " beta " << i + 1;
      for (int j = 0; j < i; ++j)
        EXPECT_EQ(lib_codes[i] != 0 && lib_codes[i] == lib_codes[j],
                  codes[i] != 0.0f && static_cast<int>(std::abs(codes[i]) / 10) == static_cast<int>(std::abs(codes[j]) / 10))
            << site.group << " betas " << j + 1 << ", " << i + 1;
      if (codes[i] != 0.0f) {
        const float m = std::abs(codes[i]) - 10.0f * static_cast<int>(std::abs(codes[i]) / 10.0f);
        EXPECT_NEAR(std::copysign(m, codes[i]), lib_mult[i], 1e-5) << site.group << " beta " << i + 1;
      }
    }
  }
}

TEST(Site_Constraints, PositionCodesOfTheKnownCases) {
  const sym::Space_Group_Type p4mmm = group_of("P 4/m m m");
  int max_lcode = 4;
  std::array<float, 3> mirror{1.0f, 0.0f, 31.0f};  // x asks for refinement, y fixed, z has parameter 3
  sc::Get_atompos_ctr({0.13f, 0.87f, 0.31f}, p4mmm, max_lcode, mirror);
  EXPECT_FLOAT_EQ(mirror[0], 51.0f);
  EXPECT_FLOAT_EQ(mirror[1], -51.0f);
  EXPECT_FLOAT_EQ(mirror[2], 31.0f);
  // O2 of SrTiO3 on 8h of I 4/m c m, written as (x, 1/2 - x, 0): the mirror
  // z = 0 comes before the diagonal mirror that ties y to x
  const sym::Space_Group_Type i4mcm = group_of("I 4/m c m");
  std::array<float, 3> o2{1.0f, 1.0f, 0.0f};
  sc::Get_atompos_ctr({0.24157f, 0.25843f, 0.0f}, i4mcm, max_lcode, o2);
  EXPECT_EQ(o2, (std::array<float, 3>{61.0f, -61.0f, 0.0f}));
  std::array<float, 3> origin{11.0f, 21.0f, 31.0f};
  sc::Get_atompos_ctr({0.0f, 0.0f, 0.0f}, p4mmm, max_lcode, origin);
  EXPECT_EQ(origin, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  std::array<float, 3> general{1.0f, 0.0f, 0.5f};
  const sym::Space_Group_Type p1 = group_of("P 1");
  max_lcode = 0;
  sc::Get_atompos_ctr({0.1f, 0.2f, 0.3f}, p1, max_lcode, general);
  EXPECT_EQ(general, (std::array<float, 3>{11.0f, 0.0f, 20.5f}));
  std::array<float, 6> none{};
  std::array<float, 6> betas{0.1f, 0.1f, 0.1f, 0.0f, 0.0f, 0.0f};
  max_lcode = 7;
  sc::get_atombet_ctr({0.0f, 0.0f, 0.27f}, betas, p4mmm, max_lcode, none);
  EXPECT_EQ(max_lcode, 7);  // no codeword, no number handed out
}

TEST(Site_Constraints, MomentsFollowTheMagneticSiteSymmetry) {
  // P 2'/m': the 2' axis along b and the mirror m' perpendicular to it (magnetic matrices
  // t det(R) R); a site on the axis at (0, y, 0) keeps its moment in the plane of the mirror.
  latx_magnetic_groups::Magnetic_Space_Group_Type g;
  g.multiplicity = 4;
  g.ops = latx::barray1<sym::Sym_Oper_Type>(4);
  g.mag_ops = latx::barray1<latx_magnetic_groups::Mag_Sym_Oper_Type>(4);
  const auto diag = [](int a, int b, int c) {
    mat3<int> m{};
    m(1, 1) = a, m(2, 2) = b, m(3, 3) = c;
    return m;
  };
  g.ops(1).Rot_Mat = diag(1, 1, 1);
  g.ops(2).Rot_Mat = diag(-1, 1, -1);  // 2 along b, time reversal: M = -R
  g.ops(3).Rot_Mat = diag(-1, -1, -1);
  g.ops(4).Rot_Mat = diag(1, -1, 1);  // m perpendicular to b, time reversal: M = -(-1) R
  g.mag_ops(1).rotation = diag(1, 1, 1);
  g.mag_ops(2).rotation = diag(1, -1, 1);
  g.mag_ops(3).rotation = diag(1, 1, 1);
  g.mag_ops(4).rotation = diag(1, -1, 1);
  int max_lcode = 0;
  std::array<float, 3> moment{1.0f, 2.0f, 3.0f}, codes{1.0f, 1.0f, 1.0f};
  sc::Get_Moment_Ctr({0.0f, 0.3f, 0.0f}, moment, g, max_lcode, codes);
  EXPECT_FLOAT_EQ(codes[1], 0.0f);
  EXPECT_FLOAT_EQ(moment[1], 0.0f);
  EXPECT_EQ(distinct_numbers(codes), 2);
  const std::array<double, 3> m = values_of(codes, random_parameters(codes, 3));
  for (int k = 2; k <= 4; ++k)
    for (int i = 1; i <= 3; ++i) {
      const mat3<int>& r = g.mag_ops(k).rotation;
      EXPECT_NEAR(r(i, 1) * m[0] + r(i, 2) * m[1] + r(i, 3) * m[2], m[i - 1], 1e-6);
    }
}

namespace {

// The rank of a set of shifts, by elimination.
int rank_of(std::vector<std::array<double, 3>> rows) {
  int rank = 0;
  for (int col = 0; col < 3 && rank < static_cast<int>(rows.size()); ++col) {
    std::size_t best = rank;
    for (std::size_t i = rank; i < rows.size(); ++i)
      if (std::abs(rows[i][col]) > std::abs(rows[best][col])) best = i;
    if (std::abs(rows[best][col]) < 1e-4) continue;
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

double fraction(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::stod(text);
  return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

}  // namespace

// Every special Wyckoff position of every row of the settings table, each
// written in three equivalent forms, against the shifts that python3-cctbx's
// site-symmetry constraints allow (the fixture of the library's refinement
// codes, made by scripts/gen_site_constraints_fixture.py): with every
// coordinate refined, the codewords allow those shifts and no other.
TEST(Site_Constraints, EverySpecialPositionIsTiedAsItsSiteSymmetryAllows) {
  std::ifstream in(SITE_CONSTRAINTS_FIXTURE);
  ASSERT_TRUE(in.good());
  latx_symmetry_tables::set_spgr_info();
  sym::Space_Group_Type g;
  int row = 0, points = 0, failures = 0;
  std::ostringstream report;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "#") continue;
    if (first == "setting") {
      int operators = 0;
      words >> row >> operators;
      sym::Set_SpaceGroup(latx_symmetry_tables::Spgr_Info(row).Spg_Hall, g, std::nullopt, std::nullopt, "HAL");
      ASSERT_EQ(g.Multiplicity, operators) << "row " << row;
      continue;
    }
    vec3<float> x{};
    int n = 0;
    words >> x[0] >> x[1] >> x[2] >> n;
    std::vector<std::array<double, 3>> allowed(static_cast<std::size_t>(n));
    for (std::array<double, 3>& s : allowed)
      for (double& v : s) {
        std::string text;
        words >> text;
        v = fraction(text);
      }
    int max_lcode = 0;
    std::array<float, 3> codes{1.0f, 1.0f, 1.0f};
    sc::Get_atompos_ctr(x, g, max_lcode, codes);
    // the shift of each parameter: the coordinates it moves by their multipliers
    std::vector<std::array<double, 3>> shifts;
    for (int p = 1; p <= 3; ++p) {
      std::array<double, 3> s{};
      for (int i = 0; i < 3; ++i)
        if (static_cast<int>(std::abs(codes[i]) / 10.0f) == p)
          s[i] = std::copysign(std::abs(codes[i]) - 10.0f * static_cast<float>(p), codes[i]);
      if (s != std::array<double, 3>{}) shifts.push_back(s);
    }
    std::vector<std::array<double, 3>> both = shifts;
    both.insert(both.end(), allowed.begin(), allowed.end());
    ++points;
    if (distinct_numbers(codes) == n && rank_of(shifts) == n && rank_of(both) == n) continue;
    if (++failures <= 20)
      report << "row " << row << " " << latx_symmetry_tables::Spgr_Info(row).Spg_HM << " " << first << " (" << x[0]
             << ", " << x[1] << ", " << x[2] << "): codewords " << codes[0] << " " << codes[1] << " " << codes[2]
             << ", " << n << " free parameters\n";
  }
  EXPECT_EQ(points, 10080);
  EXPECT_EQ(failures, 0) << report.str();
}
