// Site groups, orbits and multiplicities of positions on and near every
// special Wyckoff position, against the site symmetry that python3-cctbx
// gives for its 530 settings (tests/data/site_symmetry_settings.txt, made by
// scripts/gen_site_symmetry_fixture.py), and the agreement of the three on
// positions just off a special position in every setting of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_symmetry_tables.h"

namespace {

namespace cs = latx_crystallographic_symmetry;
namespace tables = latx_symmetry_tables;

using rotation = std::array<int, 9>;

constexpr float tolerance = 0.001f;

const cs::vec3<float> free_parameters{0.1331f, 0.2174f, 0.3093f};

struct reference_site {
  std::string kind;  // "site" (on the position) or "moved" (0.01 off it)
  char letter = ' ';
  int multiplicity = 0;
  cs::vec3<float> x{};
  std::set<rotation> rotations;  // of the site group
};

struct reference_setting {
  std::string hall;
  std::vector<rotation> rotations;
  std::vector<reference_site> sites;
};

std::vector<reference_setting> reference_settings() {
  std::ifstream in(SUITE_TEST_DATA "/site_symmetry_settings.txt");
  std::vector<reference_setting> settings;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "setting") {
      int number = 0, count = 0;
      words >> number >> count;
      settings.emplace_back();
      std::getline(words >> std::ws, settings.back().hall);
    } else if (kind == "op") {
      rotation r{};
      for (int& v : r) words >> v;
      settings.back().rotations.push_back(r);
    } else if (kind == "site" || kind == "moved") {
      reference_site s;
      s.kind = kind;
      words >> s.letter >> s.multiplicity >> s.x[0] >> s.x[1] >> s.x[2];
      for (int n = 0; words >> n;) s.rotations.insert(settings.back().rotations[std::size_t(n - 1)]);
      settings.back().sites.push_back(s);
    }
  }
  return settings;
}

rotation rotation_of(const cs::Sym_Oper_Type& op) {
  rotation r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[std::size_t(3 * (i - 1) + j - 1)] = op.Rot_Mat(i, j);
  return r;
}

std::set<rotation> site_rotations(const cs::Site_Symmetry_Type& site, const cs::Space_Group_Type& g) {
  std::set<rotation> r;
  for (int k : site.ops) r.insert(rotation_of(g.SymOp(k)));
  return r;
}

cs::vec3<float> plus(const cs::vec3<float>& x, const cs::vec3<float>& d) { return {x[0] + d[0], x[1] + d[1], x[2] + d[2]}; }

// What holds of every site whatever the tolerance made of it: a site group
// closed under its products, each operator with the translation that brings
// its image back near x, and an orbit of one position per coset, each the
// image of its operator.
void expect_consistent(const cs::Site_Symmetry_Type& site, const cs::Space_Group_Type& g, const cs::vec3<float>& x,
                       const std::string& label) {
  ASSERT_FALSE(site.ops.empty()) << label;
  EXPECT_EQ(site.ops.front(), 1) << label;
  ASSERT_EQ(site.translations.size(), site.ops.size()) << label;
  EXPECT_EQ(site.orbit.size() * site.ops.size(), std::size_t(g.Multiplicity)) << label;
  EXPECT_EQ(cs::get_multip_pos(x, g), int(site.orbit.size())) << label;
  const std::set<rotation> rotations = site_rotations(site, g);
  EXPECT_EQ(rotations.size(), site.ops.size()) << label;
  for (int a : site.ops)
    for (int b : site.ops) {
      const cs::Sym_Oper_Type p = cs::product_symop(g.SymOp(a), g.SymOp(b));
      EXPECT_TRUE(rotations.contains(rotation_of(p))) << label << ": the site group is not closed";
    }
  for (std::size_t s = 0; s < site.ops.size(); ++s) {
    const cs::vec3<float> y = cs::applyso(g.SymOp(site.ops[s]), x);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[std::size_t(i)] + site.translations[s][std::size_t(i)], x[std::size_t(i)], 0.01f) << label;
  }
  ASSERT_EQ(site.generators.size(), site.orbit.size()) << label;
  EXPECT_EQ(site.orbit.front(), x) << label;
  for (std::size_t j = 1; j < site.orbit.size(); ++j) {
    const cs::vec3<float> y = cs::applyso(g.SymOp(site.generators[j]), x);
    for (int i = 0; i < 3; ++i) {
      const float c = site.orbit[j][std::size_t(i)];
      EXPECT_TRUE(c >= 0.0f && c < 1.0f) << label;
      const float d = c - y[std::size_t(i)];
      EXPECT_NEAR(d, std::round(d), 1e-5f) << label;
    }
  }
}

// Every special position of the 530 settings has cctbx's site group and
// multiplicity, on the position and 0.0001 off it (within the tolerance),
// and a point 0.01 off it keeps the operators that cctbx keeps there.
TEST(SiteSymmetry, EverySpecialPositionHasTheSiteGroupOfCctbx) {
  const std::vector<reference_setting> references = reference_settings();
  ASSERT_EQ(references.size(), 530u);
  int sites = 0;
  for (const reference_setting& r : references) {
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(r.hall, g, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(cs::err_symm) << r.hall;
    std::set<rotation> rotations;
    for (int k = 1; k <= g.Multiplicity; ++k) rotations.insert(rotation_of(g.SymOp(k)));
    ASSERT_EQ(rotations, std::set<rotation>(r.rotations.begin(), r.rotations.end())) << r.hall;
    for (const reference_site& s : r.sites) {
      const std::string label = r.hall + " " + s.letter + " " + s.kind;
      std::vector<cs::vec3<float>> points{s.x};
      if (s.kind == "site") points.push_back(plus(s.x, {1e-4f, -1e-4f, 1e-4f}));
      for (const cs::vec3<float>& x : points) {
        const cs::Site_Symmetry_Type site = cs::get_site_symmetry(x, g, tolerance);
        EXPECT_EQ(int(site.orbit.size()), s.multiplicity) << label;
        EXPECT_EQ(site_rotations(site, g), s.rotations) << label;
        expect_consistent(site, g, x, label);
      }
      ++sites;
    }
  }
  EXPECT_EQ(sites, 2 * 2937);
}

// A position just off a special one, where single operators move it by about
// the tolerance and two together by more, gets a site group, an orbit and a
// multiplicity that agree, in every setting of the table and on every one of
// its Wyckoff positions, the general one too.
TEST(SiteSymmetry, PositionsJustOffASpecialPositionAgreeInEverySetting) {
  tables::set_spgr_info();
  int checked = 0;
  for (int h = 1; h <= tables::num_spgr_settings; ++h) {
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(tables::Spgr_Info(h).Spg_Hall, g, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(cs::err_symm) << tables::Spgr_Info(h).Spg_HM;
    std::vector<cs::vec3<float>> points{free_parameters};
    for (int k = 1; k <= g.Wyckoff_Sites.Num_Orbits; ++k) {
      cs::mat3<int> m{};
      cs::vec3<float> w{};
      cs::read_xsym(g.Wyckoff_Sites.Orbit(k).Coords(1), 1, m, &w, false);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) w[std::size_t(i - 1)] += float(m(i, j)) * free_parameters[std::size_t(j - 1)];
      points.push_back(w);
    }
    for (const cs::vec3<float>& p : points)
      for (const float offset : {0.0f, 5e-4f, 7e-4f, 1e-3f}) {
        const cs::vec3<float> x = plus(p, {offset, -offset, offset});
        const std::string label = tables::Spgr_Info(h).Spg_HM + " at " + std::to_string(x[0]) + " " +
                                  std::to_string(x[1]) + " " + std::to_string(x[2]);
        expect_consistent(cs::get_site_symmetry(x, g, tolerance), g, x, label);
        ++checked;
      }
  }
  EXPECT_GT(checked, 4 * 3000);
}

}  // namespace
