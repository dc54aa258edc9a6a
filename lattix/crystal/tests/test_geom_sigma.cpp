// Distances and angles with standard deviations, the restraints file and the
// CIF geometry loops.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geom_test_support.h"
#include "latx_geometry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

using namespace latx_geometry;
using namespace geom_test;

namespace {

Cell_Type cell_with_sigmas(float a, float b, float c, const vec3<float>& sl) {
  Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({a, b, c}, {90, 90, 90}, cell, std::nullopt, sl, vec3<float>{0, 0, 0});
  return cell;
}

// Rutile with deviations on a, b, c and on the O coordinates.
struct Rutile {
  Cell_Type cell = cell_with_sigmas(4.594f, 4.594f, 2.959f, {0.001f, 0.001f, 0.001f});
  cs::Space_Group_Type spg = group("P 42/m n m");
  Atom_List_Type atoms = [] {
    Atom_List_Type l = atom_list({{"Ti", {0, 0, 0}}, {"O", {0.305f, 0.305f, 0}}});
    l.atoms(2).x_std = {0.001f, 0.001f, 0};
    return l;
  }();
};

struct Outputs {
  std::vector<std::string> listing, restraints, cif;
};

Outputs run(const Rutile& r, float d_ang, std::optional<float> d_restr = std::nullopt) {
  Outputs o;
  const auto restraints = temp_path("restraints.tpcr");
  const auto cif = temp_path("geometry.cif");
  o.listing = captured(51, [&](int u) {
    runtime_units::open(53, cif.string(), {.status = "replace"});
    Calc_Distances_Angles_Sigma(2.0f, d_ang, r.cell, r.spg, r.atoms, u, 52, 53, restraints.string(), d_restr);
    runtime_units::close(53);
  });
  o.restraints = read_lines(restraints);
  o.cif = read_lines(cif);
  std::filesystem::remove(restraints);
  std::filesystem::remove(cif);
  return o;
}

std::vector<std::string> lines_starting(const std::vector<std::string>& lines, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& l : lines)
    if (l.rfind(start, 0) == 0) found.push_back(l);
  return found;
}

}  // namespace

TEST(DistanceSigma, PropagatesCellAndCoordinateDeviations) {
  const Cell_Type cell = cell_with_sigmas(5, 5, 5, {0.01f, 0.01f, 0.01f});
  latx::barray3<float> d;
  latx_crystal_metrics::get_deriv_orth_cell(cell, d, "A");
  float dist = 0, sigma = 0;
  // Along a: d = a/2, so sigma(a) contributes 0.005 and sigma(x1) = 0.001 contributes a 0.001 = 0.005.
  Distance_With_Sigma(cell, d, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}, {0.001f, 0, 0}, dist, sigma);
  EXPECT_NEAR(dist, 2.5f, 1e-6);
  EXPECT_NEAR(sigma, std::sqrt(2.0f) * 0.005f, 1e-6);
  // Deviations perpendicular to the bond do not count to first order; none at all give 0.
  Distance_With_Sigma(cell, d, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.01f, 0}, {0, 0, 0.01f}, dist, sigma);
  EXPECT_NEAR(sigma, 0.005f, 1e-6);
  const Cell_Type exact = cell_with_sigmas(5, 5, 5, {0, 0, 0});
  Distance_With_Sigma(exact, d, {0, 0, 0}, {0.5f, 0.5f, 0}, {0, 0, 0}, {0, 0, 0}, dist, sigma);
  EXPECT_FLOAT_EQ(sigma, 0.0f);
}

TEST(DistanceSigma, RutileRecordListingAndDisplayNames) {
  const Rutile r;
  const Outputs o = run(r, 2.0f);
  ASSERT_FALSE(geom_error_flag);
  const Coordination_Info_Type& ci = Coordination_Info;
  ASSERT_EQ(ci.Neighbour_Count(1), 6);
  ASSERT_EQ(ci.Neighbour_Count(2), 3);
  // Slot 1 of Ti: O itself at (x, x, 0), 1.982 A, with sigma from a, b and x, y:
  // d = sqrt(2) a x; sigma^2 = 2 (x 0.001 / sqrt 2)^2 + 2 (a 0.001 / sqrt 2)^2.
  EXPECT_NEAR(ci.Neighbour_Distance(1, 1), 1.9816f, 1e-4);
  EXPECT_NEAR(ci.Neighbour_Sigma(1, 1), std::sqrt(std::pow(0.305e-3, 2) + std::pow(4.594e-3, 2)), 1e-6);
  EXPECT_EQ(ci.Neighbour_Symop(1, 1), 1);
  EXPECT_EQ(ci.Neighbour_Symop(2, 1), 2);
  EXPECT_FLOAT_EQ(ci.Neighbour_Translation(2, 2, 1), -1.0f);
  // Names: a two-character label after one blank, a one-character label after two.
  EXPECT_TRUE(contains(o.listing, "    Distances less than  2.0000  to atom:  Ti     0.0000  0.0000  0.0000"));
  const std::string first = "    1   2   1  ( Ti   )-(  O   ): 1.982(5)     0.3050  0.3050  0.0000  (0,0,0)      x,y,z";
  EXPECT_TRUE(contains(o.listing, first));
  EXPECT_TRUE(contains(o.listing, "    (  O   )-( Ti   )-(  O   ): 90.0(2)    "));
  // O and its image through the centre at Ti stay in line whatever moves.
  EXPECT_TRUE(contains(o.listing, "    (  O   )-( Ti   )-(  O   ): 180.00000  "));
}

// The deviations of rutile's Ti-O distances and O-Ti-O angles are those of
// an exact propagation from the cell's and the O coordinates' deviations
// (tests/data/geometry_sigmas.txt, scripts/gen_geometry_sigma_fixture.py):
// the two O of an angle that are images of one atom move together, so that
// the angles through the centre at Ti stay 180 degrees and an O-O edge along
// c takes the deviation of c alone; the sum of independent distance terms
// gave 90.0(3) and 180.0(4).
TEST(DistanceSigma, DeviationsAreThoseOfAnExactPropagation) {
  const Rutile r;
  const Outputs o = run(r, 2.0f);
  ASSERT_FALSE(geom_error_flag);
  std::ifstream in(SUITE_TEST_DATA "/geometry_sigmas.txt");
  ASSERT_TRUE(in) << "geometry_sigmas.txt";
  std::multiset<std::string> distances, angles;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind, a, b, c;
    double value = 0;
    float sigma = 0;
    fields >> kind >> a >> b;
    if (kind != "D" && kind != "A") continue;
    if (kind == "A") fields >> c;
    fields >> value >> sigma;
    std::string text;
    latx_string_utilities::setnum_std(value, sigma, text);
    std::istringstream words(text);
    words >> text;
    (kind == "D" ? distances : angles).insert(text);
  }
  ASSERT_EQ(distances.size(), 6u);
  ASSERT_EQ(angles.size(), 15u);
  std::multiset<std::string> listed_distances, listed_angles;
  const auto value_after = [](const std::string& line, const std::string& names) {
    std::istringstream rest(line.substr(line.find(names) + names.size()));
    std::string word;
    rest >> word;
    return word;
  };
  for (const std::string& line : o.listing) {
    if (line.find("  ( Ti   )-(  O   ): ") != std::string::npos) listed_distances.insert(value_after(line, "( Ti   )-(  O   ): "));
    if (line.find("(  O   )-( Ti   )-(  O   ): ") != std::string::npos)
      listed_angles.insert(value_after(line, "(  O   )-( Ti   )-(  O   ): "));
  }
  EXPECT_EQ(listed_distances, distances);
  EXPECT_EQ(listed_angles, angles);
  // The O-O edge along c, two images of one O: the deviation of c.
  EXPECT_TRUE(contains(o.listing, "     Atm-1   Atm-2   Atm-3            d12 = 1.948(3)        d23 = 1.948(3)        d13 = 2.9590(10)  "));
}

// A value whose text with its deviation passes twelve columns (the S-O
// distances of lead sulphate, whose cell of five decimals has deviations of
// 1e-4 A) is listed whole, the columns
// after it moved over, and so is its row of the CIF bond loop, where both
// were cut after their twelfth character ("1.462053(18").
TEST(DistanceSigma, ValuesWiderThanTheirColumnsAreWrittenWhole) {
  Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({8.46685f, 5.38953f, 6.94872f}, {90, 90, 90}, cell, std::nullopt,
                                         vec3<float>{0.00012f, 0.00008f, 0.00011f}, vec3<float>{0, 0, 0});
  const Atom_List_Type atoms = atom_list({{"S", {0.06480f, 0.25f, 0.68241f}},
                                          {"O1", {-0.09249f, 0.25f, 0.59558f}},
                                          {"O3", {0.08081f, 0.02706f, 0.80929f}}});
  const auto cif = temp_path("lead.cif");
  const std::vector<std::string> listing = captured(51, [&](int u) {
    runtime_units::open(53, cif.string(), {.status = "replace"});
    Calc_Distances_Angles_Sigma(1.6f, 1.6f, cell, group("P n m a"), atoms, u, std::nullopt, 53);
    runtime_units::close(53);
  });
  ASSERT_FALSE(geom_error_flag);
  EXPECT_TRUE(contains(listing, "    1   2   1  (  S   )-( O1   ): 1.462053(18) -0.0925  0.2500  0.5956  (0,0,0)     x,y,z"));
  EXPECT_TRUE(contains(listing, "    ( O1   )-(  S   )-( O3   ): 109.0046(4)"));
  EXPECT_TRUE(contains(listing, "    (  S   )-( O3   )-( O1   ): 35.0225(4) "));
  const std::vector<std::string> rows = read_lines(cif);
  std::filesystem::remove(cif);
  EXPECT_TRUE(contains(rows, "S     O1    1.462053(18)   1_555 ?"));
  EXPECT_TRUE(contains(rows, " O1      S     O3    109.0046(4)            1_555    7_555 ?"));
}

TEST(DistanceSigma, RestraintsFileKeepsIndependentDistances) {
  const Rutile r;
  const Outputs o = run(r, 2.0f);
  const std::vector<std::string>& f = o.restraints;
  ASSERT_GT(f.size(), 11u);
  EXPECT_EQ(f[0], " FILE with lines for soft distance and angle constraints (restraints).");
  EXPECT_EQ(f[2], " after correcting the values as wished, to the appropriate lines.  ");
  EXPECT_EQ(f[7], " Warning! ");
  // Each Ti-O bond is met from both atoms and by symmetry: two independent lengths remain.
  EXPECT_TRUE(contains(f, "=> Total number of independent distances:     2"));
  EXPECT_TRUE(contains(f, "  Ti    O       1   0.00000   0.00000   0.00000      1.9816 0.0046"));
  const std::vector<std::string> dfix = lines_starting(f, "DFIX");
  ASSERT_EQ(dfix.size(), 2u);
  EXPECT_EQ(dfix[0], "DFIX   1.98155  0.00460  Ti  O");
  // Operator 2 with translation (0, -1, -1): code _2.544.
  EXPECT_EQ(dfix[1], "DFIX   1.94780  0.00301  Ti  O_2.544");
  // Angles: lines up to their first "_" are kept once.
  const std::vector<std::string> afix = lines_starting(f, "AFIX");
  EXPECT_TRUE(contains(f, "=> Total number of possible angle restraints: " + std::to_string(afix.size()).insert(0, 5 - std::to_string(afix.size()).size(), ' ')));
  EXPECT_TRUE(std::find(afix.begin(), afix.end(), "AFIX    90.000    0.222   O  Ti   O_2.544") != afix.end());
  for (std::size_t a = 0; a < afix.size(); ++a)
    for (std::size_t b = a + 1; b < afix.size(); ++b) {
      const std::size_t p = afix[b].find('_') == std::string::npos ? afix[b].size() : afix[b].find('_') + 1;
      EXPECT_NE(afix[a].substr(0, p), afix[b].substr(0, p));
    }
  EXPECT_TRUE(contains(f, "=> Help for possible angle restraints around atom Ti"));
}

TEST(DistanceSigma, RestraintLimitEmptiesDistanceListsOnly) {
  const Rutile r;
  const Outputs o = run(r, 2.0f, 1.0f);
  EXPECT_TRUE(contains(o.restraints, "=> Total number of independent distances:     0"));
  EXPECT_TRUE(contains(o.restraints, "=> Total number of independent distance restraints:     0"));
  EXPECT_FALSE(lines_starting(o.restraints, "AFIX").empty());
  // The CIF takes every distance up to d_max.
  EXPECT_EQ(lines_starting(o.cif, "Ti    O ").size(), 6u);
}

TEST(DistanceSigma, CifPreambleAndLoops) {
  const Rutile r;
  const Outputs o = run(r, 2.0f);
  const std::vector<std::string>& c = o.cif;
  ASSERT_GT(c.size(), 30u);
  EXPECT_EQ(c[0], " ");
  EXPECT_EQ(c[4], "_symmetry_cell_setting                Tetragonal");
  EXPECT_EQ(c[5], "_symmetry_space_group_name_H-M       'P 42/m n m'");
  EXPECT_EQ(c[10], "'x,y,z'");
  EXPECT_TRUE(contains(c, "Ti    O     1.948(3)      2_544 ?"));
  EXPECT_TRUE(contains(c, "   _geom_angle_publ_flag"));
  EXPECT_TRUE(contains(c, "  O     Ti      O    98.9(2)                2_544    2_545 ?"));
  // Without angles there is no angle loop.
  const Outputs no_angles = run(r, 0.0f);
  EXPECT_TRUE(contains(no_angles.cif, "   _geom_bond_publ_flag"));
  EXPECT_FALSE(contains(no_angles.cif, "_geom_angle"));
  EXPECT_FALSE(contains(no_angles.listing, "Angles around atom"));
}

TEST(DistanceSigma, TooManyNeighboursLeavesRestraintsWithoutSummary) {
  const Cell_Type cell = cell_with_sigmas(0.5f, 0.5f, 0.5f, {0, 0, 0});
  const Atom_List_Type atoms = atom_list({{"Na1", {0, 0, 0}}});
  const auto restraints = temp_path("overflow.tpcr");
  Calc_Distances_Angles_Sigma(1.2f, 0.0f, cell, group("P 1"), atoms, std::nullopt, 54, std::nullopt,
                              restraints.string());
  runtime_units::close(54);
  EXPECT_TRUE(geom_error_flag);
  EXPECT_EQ(crystal_test::trimmed(geom_error_message), " => Too many distances around atom:  Na1");
  EXPECT_FALSE(contains(read_lines(restraints), "Total number"));
  std::filesystem::remove(restraints);
}

// A square net, Fe at 0,0,0 of P 4/n (origin choice 2, its images at the
// corners of squares of 2 A), with the axial (2 A) and diagonal (2.83 A)
// neighbours: its angles are 45 and 90 degrees by symmetry. Each angle of 45
// degrees reaches the bound a_min = 45 of the restraint lines, in both orders
// of a pair, though double precision puts some of them a hair below it (12 of
// the 24 lines at 45 degrees were dropped); the CIF loop, whose bound of 45 is
// a strict one, takes none of them (it took the 2 of 8 a hair above it).
TEST(DistanceSigma, AnglesThatSymmetryMakesEqualToABoundFallOnOneSideOfIt) {
  const Cell_Type cell = cell_with_sigmas(4, 4, 8, {0, 0, 0});
  const cs::Space_Group_Type spg = group("P 4/n");
  const Atom_List_Type atoms = atom_list({{"Fe", {0, 0, 0}}});
  const auto restraints = temp_path("square.tpcr");
  const auto cif = temp_path("square.cif");
  runtime_units::open(53, cif.string(), {.status = "replace"});
  Calc_Distances_Angles_Sigma(3.0f, 3.0f, cell, spg, atoms, std::nullopt, 52, 53, restraints.string());
  runtime_units::close(53);
  ASSERT_FALSE(geom_error_flag);
  const std::vector<std::string> lines = read_lines(restraints), cif_lines = read_lines(cif);
  std::filesystem::remove(restraints);
  std::filesystem::remove(cif);
  // the angle lines around Fe: three names, two rotation numbers, six translations, the angle, its deviation
  std::map<std::string, int> angles;
  for (const std::string& l : lines) {
    if (l.rfind("Fe      Fe     Fe ", 0) != 0) continue;
    std::istringstream words(l);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    ASSERT_EQ(w.size(), 13u) << l;
    ++angles[w[11]];
  }
  EXPECT_EQ(angles, (std::map<std::string, int>{{"45.00", 24}, {"90.00", 8}}));
  ASSERT_TRUE(contains(cif_lines, "   _geom_angle"));
  for (const std::string& l : cif_lines) EXPECT_EQ(l.find(" 45.0000"), std::string::npos) << l;
}

// An oxygen in the plane of the square net of Fe (P 4/n, a = 4 A), at
// positions of hundredths whose images by the operators and translations lie
// from Fe at 0,0,0 exactly at the limit of 3 A (dx^2 + dy^2 = (3/4)^2, counted
// in whole hundredths): every such image is a neighbour, its distance
// restrained, where single precision put some of them a hair beyond the
// limit and dropped them, and all of those of one position (0.10, 0.95: both).
TEST(DistanceSigma, DistancesThatSymmetryMakesEqualToTheLimitAreWithinIt) {
  // the operators of P 4/n as the group lists them (origin choice 2), in hundredths of a cell
  const auto images = [](int x, int y) {
    const std::vector<std::pair<int, int>> by_operator{{x, y},  {50 - y, x},  {50 - x, 50 - y}, {y, 50 - x},
                                                       {-x, -y}, {y + 50, -x}, {x + 50, y + 50}, {-y, x + 50}};
    std::set<std::pair<int, int>> at_limit;
    for (const auto& [u, v] : by_operator)
      for (int tx = -300; tx <= 300; tx += 100)
        for (int ty = -300; ty <= 300; ty += 100)
          if ((u + tx) * (u + tx) + (v + ty) * (v + ty) == 75 * 75) at_limit.insert({u + tx, v + ty});
    return static_cast<int>(at_limit.size());
  };
  const Cell_Type cell = cell_with_sigmas(4, 4, 8, {0, 0, 0});
  const cs::Space_Group_Type spg = group("P 4/n");
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 95}, {40, 95}, {95, 60}, {45, 60}, {60, 95}}) {
    SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y));
    const int expected = images(x, y);
    ASSERT_GT(expected, 0);
    const Atom_List_Type atoms = atom_list({{"Fe", {0, 0, 0}}, {"Oxyg2_", {x / 100.0f, y / 100.0f, 0}}});
    const auto restraints = temp_path("square.tpcr");
    Calc_Distances_Angles_Sigma(3.0f, 0.0f, cell, spg, atoms, std::nullopt, 52, std::nullopt, restraints.string());
    ASSERT_FALSE(geom_error_flag);
    int found = 0;
    const Coordination_Info_Type& ci = Coordination_Info;
    for (int n = 1; n <= ci.Neighbour_Count(1); ++n)
      found += ci.Neighbour_Index(n, 1) == 2 && std::abs(ci.Neighbour_Distance(n, 1) - 3) < 1e-4f;
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(contains(read_lines(restraints), "DFIX   3.00000  0.00000  Fe  Oxyg2_"));
    std::filesystem::remove(restraints);
  }
}

namespace {

// The angle at x0 between the directions to x1 and x2 in a cubic cell of
// edge a, from the positions as given, in long double.
long double exact_angle(double a, const vec3<double>& x0, const vec3<double>& x1, const vec3<double>& x2) {
  long double u[3], v[3];
  for (int m = 0; m < 3; ++m) {
    u[m] = a * (static_cast<long double>(x1[m]) - x0[m]);
    v[m] = a * (static_cast<long double>(x2[m]) - x0[m]);
  }
  const long double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  const long double nu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const long double nv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return std::acos(std::clamp(dot / (nu * nv), -1.0L, 1.0L)) * 180.0L / std::numbers::pi_v<long double>;
}

// The angle text of the block line that names the three atoms, "" when none does.
std::string angle_text(const std::vector<std::string>& listing, const std::string& names) {
  for (const std::string& l : listing)
    if (l.rfind(names, 0) == 0) return crystal_test::trimmed(l.substr(names.size()));
  return "";
}

}  // namespace

// Three atoms in line and nearly in line, 2 A apart in a cubic cell of 10 A:
// the angles at the middle atom C and at the ends A and B are those of the
// positions as given in decimals, each of the five decimals the listing
// writes (they lost the second decimal near 180 and 0 degrees: 179.97 for
// atoms in line, and an angle held in single precision its fifth), and with
// deviations on the coordinates each angle has a finite deviation above 0.
TEST(DistanceSigma, AnglesNearStraightAndNearZeroKeepTheirDecimals) {
  const struct {
    const char* what;
    vec3<double> b;
  } cases[] = {{"in line", {0.3, 0.5, 0.5}},
               {"bent by 0.29 degrees", {0.3, 0.501, 0.5}},
               {"bent by 0.0029 degrees", {0.3, 0.50001, 0.5}},
               {"bent by 0.29 degrees out of the plane", {0.30001, 0.5, 0.499}},
               {"bent by 2.1 degrees, of five-digit coordinates", {0.30017, 0.50733, 0.49871}}};
  const vec3<double> c{0.5, 0.5, 0.5}, a{0.7, 0.5, 0.5};
  const auto in_float = [](const vec3<double>& x) {
    return vec3<float>{static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2])};
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    for (const float s : {0.0f, 0.001f}) {
      Atom_List_Type atoms = atom_list({{"C", in_float(c)}, {"A", in_float(a)}, {"B", in_float(k.b)}});
      for (int i = 1; i <= 3; ++i) atoms.atoms(i).x_std = {s, s, s};
      const Cell_Type cell = cell_with_sigmas(10, 10, 10, {0, 0, 0});
      const std::vector<std::string> listing = captured(51, [&](int u) {
        Calc_Distances_Angles_Sigma(2.1f, 2.1f, cell, group("P 1"), atoms, u);
      });
      ASSERT_FALSE(geom_error_flag);
      // around C: A then B; the angles at C, at B and at A
      const std::string at_c = angle_text(listing, "    (  A   )-(  C   )-(  B   ):");
      const std::string at_b = angle_text(listing, "    (  C   )-(  B   )-(  A   ):");
      const std::string at_a = angle_text(listing, "    (  C   )-(  A   )-(  B   ):");
      const long double truth[3] = {exact_angle(10, c, a, k.b), exact_angle(10, k.b, c, a), exact_angle(10, a, c, k.b)};
      const std::string texts[3] = {at_c, at_b, at_a};
      for (int t = 0; t < 3; ++t) {
        ASSERT_FALSE(texts[t].empty()) << t;
        const double value = std::stod(texts[t]);
        if (s == 0.0f) {
          // five decimals, each of them right
          const std::string written = runtime_format::format_line("(F16.5)", static_cast<double>(truth[t]));
          EXPECT_EQ(texts[t].substr(texts[t].find_first_not_of(' ')), written.substr(written.find_first_not_of(' ')));
        } else {
          const std::size_t open = texts[t].find('(');
          ASSERT_NE(open, std::string::npos) << texts[t];
          const double sigma = std::stod(texts[t].substr(open + 1));
          EXPECT_NEAR(value, static_cast<double>(truth[t]), 0.05) << texts[t];
          EXPECT_TRUE(std::isfinite(sigma) && sigma > 0) << texts[t];
        }
      }
    }
  }
}

// The CIF loops name each atom by its label whole: labels that share their
// first four (or six) characters stay apart, and gemmi, an independent CIF
// reader, reads the loops (after a data block line) with each distance and
// angle that the cell and the positions give.
TEST(DistanceSigma, CifLoopsKeepLabelsWholeForAnIndependentReader) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const Cell_Type cell = cell_with_sigmas(10, 10, 10, {0.001f, 0.001f, 0.001f});
  const Atom_List_Type atoms = atom_list(
      {{"OxygA1_apex", {0.5f, 0.5f, 0.5f}}, {"OxygB2_base", {0.7f, 0.5f, 0.5f}}, {"O", {0.5f, 0.72f, 0.5f}}});
  const auto cif = temp_path("labels.cif");
  runtime_units::open(53, cif.string(), {.status = "replace"});
  runtime_units::write_line(53, "data_labels");
  Calc_Distances_Angles_Sigma(2.3f, 2.3f, cell, group("P 1"), atoms, std::nullopt, std::nullopt, 53);
  runtime_units::close(53);
  ASSERT_FALSE(geom_error_flag);
  const std::string check = R"(import sys, gemmi
b = gemmi.cif.read(sys.argv[1]).sole_block()
sites = {'OxygA1_apex': (0.5, 0.5, 0.5), 'OxygB2_base': (0.7, 0.5, 0.5), 'O': (0.5, 0.72, 0.5)}
cell = gemmi.UnitCell(10, 10, 10, 90, 90, 90)
ops = [gemmi.Op(gemmi.cif.as_string(v)) for v in b.find_values('_symmetry_equiv_pos_as_xyz')]
def place(label, code):
    n, t = gemmi.cif.as_string(code).split('_')
    x = ops[int(n) - 1].apply_to_xyz(list(sites[label]))
    return cell.orthogonalize(gemmi.Fractional(*[x[m] + int(t[m]) - 5 for m in range(3)]))
def number(v):
    return float(gemmi.cif.as_string(v).split('(')[0])
s = lambda v: gemmi.cif.as_string(v)
bonds = b.find('_geom_bond_', ['atom_site_label_1', 'atom_site_label_2', 'distance', 'site_symmetry_2'])
pairs = sorted((s(r[0]), s(r[1])) for r in bonds)
assert pairs == sorted([('OxygA1_apex', 'OxygB2_base'), ('OxygB2_base', 'OxygA1_apex'), ('OxygA1_apex', 'O'),
                        ('O', 'OxygA1_apex')]), pairs
for r in bonds:
    d = place(s(r[1]), r[3]).dist(place(s(r[0]), '1_555'))
    assert abs(d - number(r[2])) < 2e-4, (list(r), d)
angles = b.find(['_geom_angle_atom_site_label_1', '_geom_angle_atom_site_label_2', '_geom_angle_atom_site_label_3',
                 '_geom_angle', '_geom_angle_site_symmetry_1', '_geom_angle_site_symmetry_3'])
assert [(s(r[0]), s(r[1]), s(r[2])) for r in angles] == [('OxygB2_base', 'OxygA1_apex', 'O')], list(angles)
for r in angles:
    a = gemmi.calculate_angle(place(s(r[0]), r[4]), place(s(r[1]), '1_555'), place(s(r[2]), r[5]))
    assert abs(a * 180 / 3.141592653589793 - number(r[3])) < 1e-3, (list(r), a)
)";
  EXPECT_EQ(suite_testing::python_check(check, cif.string()), "");
}
