// The geometry calculations against independent truth: cell quantities of
// simple cells, distances and angles against the library's own routines,
// molecular weights and X-ray densities of anglesite and rutile against their
// published values, and the listings of the atom-reference commands.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "calc_geometry.h"
#include "calc_shell.h"
#include "latx_crystal_metrics.h"
#include "latx_geometry.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace cs = calc_state;
namespace cg = calc_geometry;
namespace sh = calc_shell;
using latx_math_3d::vec3;
using namespace latx_math_3d::vector_arithmetic;

void fresh() {
  sh::init_global_defaults();
  cg::cell_volume = 0.0f;
  cg::mol_weight = 0.0f;
}

void set_cell(float a, float b, float c, float al, float be, float ga) {
  cs::current_cell.par = {a, b, c, al, be, ga};
  sh::flag("CELL") = true;
  cg::volume_calculation("no_out");
}

void add_atom(const std::string& label, vec3<float> x) {
  cs::Atom_Entry& a = cs::current_atoms(++cs::nb_atoms);
  a.label = latx_string_utilities::fit_width(label, 8);
  a.x = x;
}

void add_operator(const std::array<int, 9>& rot, const std::array<std::string, 3>& text) {
  cs::Symm_Op_Entry& op = cs::symm_op_list(++cs::nb_symm_op);
  for (int i = 0; i < 9; ++i) op.rot(i / 3 + 1, i % 3 + 1) = rot[std::size_t(i)];
  op.text = text;
}

float number_after(const std::string& text, const std::string& label) {
  const std::size_t p = text.find(label);
  return p == std::string::npos ? -1.0f : std::stof(text.substr(p + label.size()));
}

// The screen listing of a call.
template <class F>
std::string listing(F&& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

TEST(Cell, DerivedQuantitiesOfSimpleCells) {
  fresh();
  set_cell(10, 10, 10, 90, 90, 90);
  EXPECT_NEAR(cg::cell_volume, 1000.0f, 1e-2);
  EXPECT_NEAR(cg::reciprocal_cell[0], 0.1f, 1e-6);
  EXPECT_NEAR(cg::reciprocal_cell[3], 90.0f, 1e-4);
  EXPECT_NEAR(cg::reciprocal_cell_volume, 0.001f, 1e-7);
  const std::string cell_listing = listing([] { cg::volume_calculation("out"); });
  const std::size_t gamma_star = cell_listing.find(". gamma* = ");
  ASSERT_NE(gamma_star, std::string::npos) << cell_listing;
  EXPECT_EQ(cell_listing.substr(gamma_star + 21, 7), " (deg)\n") << cell_listing;
  cg::calcul_reciprocal_cell();
  float Q = 0, d = 0, stl = 0;
  cg::calcul_dstar_hkl({1, 0, 0}, Q, d, stl);
  EXPECT_NEAR(d, 10.0f, 1e-5);
  EXPECT_NEAR(stl, 0.05f, 1e-7);
  EXPECT_NEAR(Q, 0.6283185f, 1e-6);
  // Angles that close no cell are refused with their values, not replaced by
  // their supplements: 130, 130, 130 (a sum above 360 degrees), 30, 30, 90
  // (one at the sum of the others) and 120, 120, 120 (a flat cell).
  const std::pair<vec3<float>, const char*> impossible[] = {
      {{130, 130, 130}, "alpha = 130.0000, beta = 130.0000, gamma = 130.0000"},
      {{30, 30, 90}, "alpha = 30.00000, beta = 30.00000, gamma = 90.00000"},
      {{120, 120, 120}, "alpha = 120.0000, beta = 120.0000, gamma = 120.0000"}};
  for (const auto& [angles, values] : impossible) {
    const std::string refused = listing([&] { set_cell(5, 6, 7, angles[0], angles[1], angles[2]); });
    EXPECT_NE(refused.find(" => Bad cell parameters!"), std::string::npos) << refused;
    EXPECT_NE(refused.find(std::string("the three angles close no cell: ") + values), std::string::npos) << refused;
    EXPECT_FALSE(sh::flag("CELL"));
    EXPECT_EQ(cs::current_cell.par[3], angles[0]);
  }
  // A flat cell is refused.
  cs::current_cell.par = {5, 6, 7, 90, 90, 180};
  const std::string out = listing([] { cg::volume_calculation("no_out"); });
  EXPECT_NE(out.find(" => Bad cell parameters!"), std::string::npos);
  EXPECT_FALSE(sh::flag("CELL"));
  // Cells of a virus crystal, above 1e8 A3 (the determinant of their
  // reciprocal matrix below 1e-8), are cells: V = abc sin(beta).
  const struct {
    std::array<float, 6> par;
    double volume;
  } large[] = {{{480, 480, 480, 90, 90, 90}, 480.0 * 480.0 * 480.0},
               {{600, 400, 900, 90, 95, 90}, 600.0 * 400.0 * 900.0 * std::sin(95.0 * std::numbers::pi / 180.0)}};
  for (const auto& c : large) {
    const std::string read = listing([&] { set_cell(c.par[0], c.par[1], c.par[2], c.par[3], c.par[4], c.par[5]); });
    EXPECT_EQ(read.find("Bad cell"), std::string::npos) << c.par[0] << "\n" << read;
    EXPECT_TRUE(sh::flag("CELL"));
    EXPECT_NEAR(cg::cell_volume, c.volume, c.volume * 1e-6) << c.par[0];
  }
}

TEST(Cell, DistancesAndAnglesAgreeWithTheLibrary) {
  fresh();
  set_cell(5.1f, 6.3f, 7.7f, 83.0f, 104.0f, 117.0f);
  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({5.1f, 6.3f, 7.7f}, {83.0f, 104.0f, 117.0f}, cell);
  const vec3<float> p[4] = {{0.1f, 0.2f, 0.3f}, {0.45f, -0.1f, 0.72f}, {-0.3f, 0.6f, 0.05f}, {0.9f, 0.95f, -0.4f}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float d = 0;
      cg::distance_calculation(p[i], p[j], d);
      EXPECT_NEAR(d, latx_geometry::Distance_Fractional(p[i], p[j], cell), 2e-4) << i << " " << j;
    }
  auto cart = [&](const vec3<float>& v) { return latx_crystal_metrics::cart_vector("D", v, cell); };
  float angle = 0;
  cg::angle_calculation(p[0], p[1], p[2], cg::no_point, angle);
  const vec3<float> u = cart(p[0] - p[1]), v = cart(p[2] - p[1]);
  EXPECT_NEAR(angle, latx_geometry::Vector_Angle_Real(u, v), 2e-2);
  cg::angle_calculation(p[0], p[1], p[2], p[3], angle);
  EXPECT_NEAR(angle, latx_geometry::Vector_Angle_Real(cart(p[0] - p[1]), cart(p[3] - p[2])), 2e-2);
  // Collinear points and a cosine within 1e-5 of 1.
  set_cell(4, 4, 4, 90, 90, 90);
  cg::angle_calculation({0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, cg::no_point, angle);
  EXPECT_FLOAT_EQ(angle, 180.0f);
  cg::angle_calculation({1, 0, 0}, {0, 0, 0}, {0, 1, 0}, cg::no_point, angle);
  EXPECT_NEAR(angle, 90.0f, 1e-4);
}

TEST(Cell, VectorAnglesInDirectAndReciprocalSpace) {
  fresh();
  set_cell(3, 3, 5, 90, 90, 120);
  cs::direct_angle_requests.count = cs::reciprocal_angle_requests.count = 1;
  cs::direct_angle_requests.u(1) = cs::reciprocal_angle_requests.u(1) = {1, 0, 0};
  cs::direct_angle_requests.v(1) = cs::reciprocal_angle_requests.v(1) = {0, 1, 0};
  const std::string direct = listing([] { cg::calcul_vector_angle("direct"); });
  const std::string reciprocal = listing([] { cg::calcul_vector_angle("reciprocal"); });
  EXPECT_NE(direct.find(" -> Angle between them: 120.0000 degrees"), std::string::npos) << direct;
  EXPECT_NE(direct.find("Length:   3.0000 A"), std::string::npos) << direct;
  EXPECT_NE(reciprocal.find(" -> Angle between them:  60.0000 degrees"), std::string::npos) << reciprocal;
}

TEST(AtomReferences, LabelsOperatorsAndFailures) {
  fresh();
  set_cell(10, 10, 10, 90, 90, 90);
  add_atom("C9", {0.1f, 0.2f, 0.3f});
  add_atom("C10", {0.4f, 0.5f, 0.6f});
  add_atom("c9", {0.11f, 0.21f, 0.31f});
  add_atom("Si_long1", {0.7f, 0.8f, 0.9f});
  add_operator({1, 0, 0, 0, 1, 0, 0, 0, 1}, {"x", "y", "z"});
  add_operator({-1, 0, 0, 0, -1, 0, 0, 0, -1}, {"-x", "-y", "-z"});
  struct Case {
    const char* reference;
    bool ok;
    vec3<float> point;
    const char* message;
  } cases[] = {
      {"c9", true, {0.11f, 0.21f, 0.31f}, ""},          // the last atom bearing the label
      {"C10_$2", true, {-0.4f, -0.5f, -0.6f}, ""},
      {"C10_$12", false, {}, " ... Symmetry operator not available ..."},  // read whole: operator 12
      {"SI_LONG1_$2", true, {-0.7f, -0.8f, -0.9f}, ""},  // a label of eight characters
      {"C9_$4", false, {}, " ... Symmetry operator not available ..."},
      {"_$1", false, {}, "   ...  atom not available ..."},
      {"O1", false, {}, "   ... O1 atom not available ..."},
      {"C9_$A", false, {}, "Wrong symmetry operator"},
  };
  for (const Case& c : cases) {
    bool ok = false;
    int atom = 0;
    const std::string out = listing([&] { cg::decode_atom_reference(c.reference, atom, ok); });
    EXPECT_EQ(ok, c.ok) << c.reference;
    if (c.ok) {
      for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(cg::label_atom_coord[std::size_t(i)], c.point[std::size_t(i)]) << c.reference;
    } else {
      EXPECT_NE(out.find(c.message), std::string::npos) << c.reference << ": " << out;
    }
  }
}

TEST(GeometryCommands, DistancesNewAtomsPlanesAndCentroids) {
  fresh();
  set_cell(10, 10, 10, 90, 90, 90);
  add_atom("O1", {0, 0, 0});
  add_atom("O2", {0.2f, 0, 0});
  add_atom("C1", {1.1f, 0.5f, 0.5f});
  add_atom("C2", {1.3f, 0.5f, 0.5f});
  auto& d = cs::distance_requests;
  d.count = 1;
  d.label_1(1) = "O1", d.label_2(1) = "O2";
  std::string out = listing(cg::calcul_distances);
  EXPECT_NE(out.find("    . d(O1     - O2    ) =    2.00000 A"), std::string::npos) << out;
  // The hydrogen placed 0.9 A from O2 towards O1, and an atom 0.5 A beyond O2.
  d.new_atom(1) = cs::New_Atom::hydrogen, d.value(1) = 0.9f;
  out = listing(cg::calcul_distances);
  EXPECT_NE(out.find("Coordinates of the new atom:   0.11000   0.00000   0.00000"), std::string::npos) << out;
  d.new_atom(1) = cs::New_Atom::term, d.value(1) = 0.5f;
  out = listing(cg::calcul_distances);
  EXPECT_NE(out.find("Coordinates of the new atom:   0.25000"), std::string::npos) << out;
  d.new_atom(1) = cs::New_Atom::none;
  // Equivalent positions within the distance window.
  add_operator({1, 0, 0, 0, 1, 0, 0, 0, 1}, {"x", "y", "z"});
  d.label_2(1) = "O2_*";
  out = listing(cg::calcul_distances);
  EXPECT_NE(out.find("( 0 0 0)   x,y,z"), std::string::npos) << out;
  EXPECT_EQ(out.find("( 1 0 0)"), std::string::npos) << out;  // 8 A away
  cs::plane_count = 1;
  cs::plane_labels(1) = {"O1", "O2", "C1"};
  add_atom("N1", {0, 1, 0});
  cs::plane_labels(1) = {"O1", "O2", "N1"};
  out = listing(cg::plane);
  EXPECT_NE(out.find("C =    0.20000"), std::string::npos) << out;
  EXPECT_NE(out.find("0.00000", out.find("D = ")), std::string::npos) << out;
  // A request naming no atom is said; the request after it is still made.
  cs::centroid_count = 2;
  cs::centroid_labels(1) = {"c1", "C9"};  // letter case aside, C9 is no atom
  cs::centroid_labels(2) = {"C1", "C2"};
  out = listing(cg::barycentre);
  EXPECT_NEAR(cg::centroid_coord[0], 1.2f, 1e-6);
  EXPECT_NE(out.find("  SHELX instruction : MOVE   -1   0   0"), std::string::npos) << out;
  EXPECT_NE(out.find(">> C9 : wrong input label !!"), std::string::npos) << out;
  EXPECT_EQ(out.find("==> Centroid #:   1"), std::string::npos) << out;
  EXPECT_NE(out.find("==> Centroid #:   2"), std::string::npos) << out;
}

// The MOVE that brings a centroid into the cell, 0 <= x <= 1: a coordinate
// of exactly 1 stays, and one of 1e11 is reduced at once (a loop of x -= 1
// never moved it).
TEST(GeometryCommands, CentroidMoveOfEveryCoordinate) {
  const struct {
    float x;
    const char* move;  // empty: no MOVE line
  } cases[] = {{0.5f, ""}, {1.0f, ""}, {0.0f, ""}, {2.0f, "MOVE   -1   0   0"}, {-0.25f, "MOVE    1   0   0"},
               {-3.0f, "MOVE    3   0   0"}, {7.5f, "MOVE   -7   0   0"}, {1e11f, "MOVE   **   0   0"}};
  for (const auto& c : cases) {
    fresh();
    add_atom("C1", {c.x, 0.5f, 0.5f});
    cs::centroid_count = 1;
    cs::centroid_labels(1) = {"C1"};
    const std::string out = listing(cg::barycentre);
    const std::size_t move = out.find("SHELX instruction : ");
    if (*c.move) {
      EXPECT_NE(out.find(std::string("SHELX instruction : ") + c.move), std::string::npos) << c.x << out;
    } else {
      EXPECT_EQ(move, std::string::npos) << c.x << out;
    }
  }
}

TEST(Chemistry, WeightsAndDensitiesOfPublishedCrystals) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, float>> formula;
    std::array<float, 6> cell;
    float z, weight, density;
  } cases[] = {
      // Anglesite PbSO4, Pnma: 303.26 g/mol, X-ray density 6.32 g/cm3.
      {"PbSO4", {{"PB", 1}, {"S", 1}, {"O", 4}}, {8.482f, 5.398f, 6.959f, 90, 90, 90}, 4, 303.26f, 6.32f},
      // Rutile TiO2, P42/mnm: X-ray density 4.25 g/cm3; the weight 79.90 g/mol of
      // the calculator's table (Ti 47.905), where current tables give 79.87.
      {"TiO2", {{"ti", 1}, {"O", 2}}, {4.5937f, 4.5937f, 2.9587f, 90, 90, 90}, 2, 79.90f, 4.25f},
  };
  for (const Case& c : cases) {
    fresh();
    set_cell(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
    auto& f = cs::current_formula;
    f.formula_n_elements = int(c.formula.size());
    for (int i = 1; i <= f.formula_n_elements; ++i) {
      f.formula_element(i) = c.formula[std::size_t(i - 1)].first;
      f.formula_count(i) = c.formula[std::size_t(i - 1)].second;
      f.cell_content(i) = c.z * f.formula_count(i);
    }
    cs::current_z_unit = c.z;
    sh::flag("CHEM") = sh::flag("ZUNIT") = true;
    listing(cg::cell_content_chain);
    EXPECT_NEAR(cg::mol_weight, c.weight, 0.02f) << c.name;
    EXPECT_NEAR(cg::crystal_density, c.density, 0.006f) << c.name;
  }
  // Found whatever the case; only a second letter is lowered.
  EXPECT_EQ(cg::molecular_formula, " ti O2");
}

TEST(Chemistry, FormulaTextElectronsAndPieces) {
  fresh();
  set_cell(10, 10, 10, 90, 90, 90);
  auto& f = cs::current_formula;
  f.formula_n_elements = 3;
  const char* symbols[3] = {"C", "H", "O"};
  const float counts[3] = {6, 12, 6};
  for (int i = 1; i <= 3; ++i) f.formula_element(i) = symbols[i - 1], f.cell_content(i) = 4 * counts[i - 1];
  cs::current_z_unit = 4;
  sh::flag("SFAC") = sh::flag("ZUNIT") = true;
  const std::string out = listing(cg::cell_content_chain);
  EXPECT_EQ(cg::molecular_formula, " C6 H12 O6");
  EXPECT_EQ(cg::nb_electrons, 96);
  EXPECT_NE(out.find("   >> Molecular weight:   180.16"), std::string::npos) << out;
  EXPECT_NEAR(cg::crystal_density, 1.197f, 0.001f);
  // The count of a piece right after its symbol, with the decimals it needs
  // up to two, none when it is 1, whole from 1000 up; no count below 0.
  const std::pair<float, const char*> pieces[] = {
      {2.5f, " C2.5"},   {2.004f, " C2"}, {5.999f, " C6"},      {12.5f, " C12.5"},        {999.5f, " C999.5"},
      {0.25f, " C0.25"}, {1.0f, " C"},    {1.004f, " C"},       {10.0f, " C10"},          {1000.0f, " C1000"},
      {12345.5f, " C12345.5"},            {100000.0f, " C100000"}, {-1.0f, " ?"}};
  sh::flag("CHEM") = true;
  f.formula_n_elements = 1;
  f.formula_element(1) = "C";
  for (const auto& [count, text] : pieces) {
    f.formula_count(1) = count;
    listing(cg::molecular_weight);
    EXPECT_EQ(cg::molecular_formula, text) << count;
  }
  f.formula_element(1) = "XX";
  EXPECT_NE(listing(cg::atomic_identification).find("   !!! XX: incorrect atomic symbol !!"), std::string::npos);
}

TEST(SmallCommands, SizeAnglesRootsAndTheZEstimate) {
  fresh();
  cs::current_crystal_size = {0.2f, 0.3f, 0.1f};
  cg::get_crystal_size_min_max();
  cg::crystal_volume_calculation("no_out");
  EXPECT_NEAR(cg::crystal_volume, 0.006f, 1e-7);
  EXPECT_NEAR(cg::crystal_Req, 0.11273f, 1e-5);
  EXPECT_FLOAT_EQ(cg::crystal_size_min, 0.1f);
  EXPECT_FLOAT_EQ(cg::crystal_size_mid, 0.2f);
  EXPECT_FLOAT_EQ(cg::crystal_size_max, 0.3f);
  cs::current_wavelength = 1.0f;
  float two_theta = 0;
  cg::calcul_2theta(0.5f, two_theta);
  EXPECT_NEAR(two_theta, 60.0f, 1e-4);
  cg::calcul_2theta(1.0f, two_theta);
  EXPECT_FLOAT_EQ(two_theta, 180.0f);
  EXPECT_NEAR(cg::find_root_brent([](float x) { return x - 0.25f; }, 0, 1, 1e-6f), 0.25f, 1e-6);
  EXPECT_NEAR(cg::find_root_brent([](float x) { return std::cos(x) - x; }, 0, 1, 1e-6f), 0.7390851f, 2e-6);
}

TEST(SmallCommands, CellDeducedFromTheUBMatrix) {
  suite_testing::in_scratch_dir here;
  fresh();
  // The orientation matrix of a cubic cell of 10 A in the diffractometer frame.
  cs::ub_matrix = {};
  for (int i = 1; i <= 3; ++i) cs::ub_matrix(i, i) = 0.1f;
  const std::string out = listing(cg::write_UB_matrix);
  EXPECT_NE(out.find("  UB_matrix 11 12 13:     0.10000    0.00000    0.00000"), std::string::npos) << out;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(cs::current_cell.par[std::size_t(i)], 10.0f, 1e-3) << out;
  for (int i = 3; i < 6; ++i) EXPECT_NEAR(cs::current_cell.par[std::size_t(i)], 90.0f, 1e-3) << out;
  EXPECT_TRUE(sh::flag("CELL"));
  EXPECT_FALSE(std::filesystem::exists("tmp_ub.txt"));

  // A singular matrix (rows in arithmetic progression) has no cell: the cell
  // in use stays, not a cell of NaN.
  set_cell(5, 6, 7, 90, 100, 90);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) cs::ub_matrix(i, j) = 0.01f * float(3 * (i - 1) + j);
  listing(cg::write_UB_matrix);
  EXPECT_FLOAT_EQ(cs::current_cell.par[0], 5.0f);
  EXPECT_FLOAT_EQ(cs::current_cell.par[4], 100.0f);
  EXPECT_TRUE(sh::flag("CELL"));
}

TEST(SmallCommands, SpacingTableWithWavelengthAndSatellites) {
  fresh();
  set_cell(10, 10, 10, 90, 90, 90);
  cs::current_wavelength = 1.5406f;
  sh::flag("WAVE") = true;
  cs::nb_hkl = 1;
  cs::hkl_list(1) = {2, 0, 0};
  std::string out = listing(cg::calcul_dhkl);
  EXPECT_NE(out.find("5.0000"), std::string::npos) << out;
  // theta = asin(0.15406) = 8.86228 degrees.
  EXPECT_NE(out.find("8.8623"), std::string::npos) << out;
  EXPECT_NE(out.find("17.7246"), std::string::npos) << out;
  sh::flag("WAVE") = false;
  sh::flag("QVEC") = true;
  cs::current_qvec = {0, 0, 0.5f};
  cs::hkl_list(1) = {1, 1, 0};
  out = listing(cg::calcul_dhkl);
  EXPECT_NE(out.find("    -   1.00   1.00  -0.50"), std::string::npos) << out;
  EXPECT_NE(out.find("    +   1.00   1.00   0.50"), std::string::npos) << out;
}

}  // namespace

namespace {

TEST(Connectivity, RutileOctahedronAndSpeciesTexts) {
  suite_testing::in_scratch_dir here;
  fresh();
  set_cell(4.5937f, 4.5937f, 2.9587f, 90, 90, 90);
  cs::current_space_group_symbol = "P 42/m n m";
  sh::flag("SPGR") = true;
  add_atom("Ti", {0, 0, 0});
  add_atom("O", {0.3048f, 0.3048f, 0});
  cs::current_atoms(1).type = "Ti4+";
  cs::current_atoms(2).type = "O2-";
  cs::CONN_label = "TI";
  cs::CONN_ALL = cs::CONN_ALL_species = cs::CONN_NO_X = cs::CONN_SHAPE = cs::CONN_VOL = cs::CONN_SELF = false;
  cs::CONN_dmin = 0.5f, cs::CONN_dmax = 2.5f;
  const std::string out = listing(cg::calcul_connectivity_atom);
  // Four equatorial bonds of 1.949 A and two apical ones of 1.980 A.
  EXPECT_NE(out.find(" Number of ligands    =   6"), std::string::npos) << out;
  EXPECT_NEAR(number_after(out, " Mean distance        = "), (4 * 1.9486f + 2 * 1.9801f) / 6, 0.001f) << out;
  EXPECT_FALSE(std::filesystem::exists("nexdist.out"));
  // The distribution of the Ti-O bonds, 4 of 1.9485 A and 2 of 1.9801 A,
  // every bond counted: n_eff 6, <r> the mean distance and r_eff, the root
  // of the mean of 1/d^3, a little below it.
  EXPECT_NE(out.find(" Bond type: TI - O"), std::string::npos) << out;
  EXPECT_NE(out.find("  >> n_eff =    6"), std::string::npos) << out;
  EXPECT_NEAR(number_after(out, "  >> <r>   = "), number_after(out, " Mean distance        = "), 1e-4f) << out;
  EXPECT_NEAR(number_after(out, "  >> r_eff = "), std::cbrt(6 / (4 / std::pow(1.9485f, 3) + 2 / std::pow(1.9801f, 3))), 2e-5f)
      << out;
  // The octahedron itself: six ligands, the SHAPE file and its volume, that of
  // an octahedron of vertices +-u, +-v, +-w: 4/3 |u.(v x w)| = 9.9058 A3.
  cs::CONN_SHAPE = cs::CONN_VOL = true;
  const std::string poly = listing(cg::calcul_connectivity_atom);
  std::ifstream shape("shape_TI.dat");
  std::vector<std::string> rows;
  for (std::string t; std::getline(shape, t);) rows.push_back(t);
  ASSERT_EQ(rows.size(), 16u) << poly;
  EXPECT_EQ(rows[3], "6   1");
  EXPECT_EQ(rows[7], "POLY_TI");
  EXPECT_NEAR(number_after(poly, " >> Polyedron volume = "), 9.9058f, 0.002f) << poly;
  cs::CONN_SHAPE = cs::CONN_VOL = false;
  // Bond-valence sums: about 4 for Ti4+ in rutile.
  cs::CONN_BVS = true;
  const std::string bvs = listing(cg::calcul_connectivity_atom);
  EXPECT_NE(bvs.find("=> Bond-valence and coordination of atom: Ti"), std::string::npos) << bvs;
  EXPECT_NEAR(number_after(bvs, "Sums:"), 4.0f, 0.1f) << bvs;
  EXPECT_NE(bvs.find("{r2=<sij-<sij>>rms}"), std::string::npos) << bvs;
  cs::CONN_BVS = false;
  // All atoms in the short form, and with CIF output one bond row per distance.
  const std::string cif = suite_testing::scratch_file("rows.cif");
  runtime_units::open(cs::cif_unit, cif, {.status = "replace"});
  cs::CONN_ALL = cs::CONN_CONDENSED = true;
  const std::string all = listing(cg::calcul_connectivity_atom);
  cg::write_geom_loops(cs::cif_unit);
  runtime_units::close(cs::cif_unit);
  cs::CONN_ALL = cs::CONN_CONDENSED = false;
  EXPECT_NE(all.find("    ..... Interatomic distances ....."), std::string::npos) << all;
  std::ifstream rows_file(cif);
  std::vector<std::string> cif_rows;
  for (std::string t; std::getline(rows_file, t);) cif_rows.push_back(t);
  // Ti has six oxygen neighbours, O three titanium ones: a blank line, a
  // loop header of 6 lines and 9 rows.
  ASSERT_EQ(cif_rows.size(), 16u) << all;
  EXPECT_EQ(cif_rows[7], "Ti    O        1.98012       . ?");
  // The second neighbour comes from -y+1/2,x+1/2,z+1/2 shifted by (0,-1,-1): code n_544.
  int op = 0;
  for (int i = 1; i <= cs::current_space_group.Multiplicity; ++i)
    if (latx_string_utilities::trim(cs::current_space_group.SymopSymb(i)) == "-y+1/2,x+1/2,z+1/2") op = i;
  EXPECT_NE(cif_rows[8].find(" " + std::to_string(op) + "_544 ?"), std::string::npos) << cif_rows[8];
  cs::CONN_label = "O9";
  EXPECT_NE(listing(cg::calcul_connectivity_atom).find(" Wrong atom for connectivity calculations !"), std::string::npos);
  // A sign without its digit is a charge of 1, and the element stays whole (Na+ is Na, not N).
  const std::pair<const char*, int> charges[] = {{"O2-", -2}, {"Fe3+", 3}, {"O-2", -2}, {"Cl1-", -1},
                                                 {"Na+", 1},  {"Cl-", -1}, {"H+", 1},   {"C", 0}};
  for (const auto& [text, charge] : charges) EXPECT_EQ(cg::ion_charge(text), charge) << text;
  for (const auto& [text, element] : {std::pair{"Fe3+", "Fe"}, {"Fe+3", "Fe"}, {"O2-", "O"}, {"Na+", "Na"}, {"Cl-", "Cl"}})
    EXPECT_EQ(cg::remove_ion_charge(text), element) << text;
}

}  // namespace
