// The operator texts against hand-read operators and the write-then-read round
// trip over a whole space group of the library; the reciprocal-space
// conversions against Bragg's law.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "calc_calcs.h"
#include "calc_geometry.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace {

namespace cs = calc_state;
namespace cc = calc_calcs;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// Runs f and returns what it wrote to standard output. Google Test allows one capture at a time,
// so f must not itself call listing, and the capture ends here before an expectation reads the
// text.
template <class F>
std::string listing(F&& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Reads the number behind the first occurrence of the label; std::stof skips blanks and stops at
// the unit, so " 210.00 A3" gives 210. A missing label gives -1, which fails the comparisons with
// the positive values expected here.
float number_after(const std::string& text, const std::string& label) {
  const std::size_t p = text.find(label);
  return p == std::string::npos ? -1.0f : std::stof(text.substr(p + label.size()));
}

struct Component {
  const char* text;
  float x, y, z, t;
};

TEST(OperatorTexts, ComponentsReadAsHandRead) {
  const Component cases[] = {
      {"x+1/2", 1, 0, 0, 0.5f},      {"-y+1/2", 0, -1, 0, 0.5f},     {"X-Y", 1, -1, 0, 0},
      {"1/4-x", -1, 0, 0, 0.25f},    {"z", 0, 0, 1, 0},              {"+2x-y", 2, -1, 0, 0},
      {"-2x+y", -2, 1, 0, 0},        {"2x-y", 2, -1, 0, 0},          {"x+3/2", 1, 0, 0, 1.5f},
      {"x-3/2", 1, 0, 0, -1.5f},     {"x+0.125", 1, 0, 0, 0.125f},   {"-y-5/6", 0, -1, 0, -5.0f / 6.0f},
      {"x + 1 / 2", 1, 0, 0, 0.5f},  {"1/2", 0, 0, 0, 0.5f},         {"-x+y+1/3", -1, 1, 0, 1.0f / 3.0f},
      // A fraction outside the table is its value, not its numerator.
      {"x+1/8", 1, 0, 0, 0.125f},    {"-y-3/16", 0, -1, 0, -0.1875f}, {"z+0.5/2", 0, 0, 1, 0.25f},
  };
  for (const Component& c : cases) {
    std::array<std::string, 3> texts{c.text, "y", "z"};
    mat3<float> R{};
    // Starts at 9 so that a reader that leaves the translation alone for a text without one, such
    // as "y", would be noticed: t[1] must come back as 0.
    vec3<float> t{9, 9, 9};
    cc::read_symm_op_components(texts, R, t);
    EXPECT_EQ(R(1, 1), c.x) << c.text;
    EXPECT_EQ(R(1, 2), c.y) << c.text;
    EXPECT_EQ(R(1, 3), c.z) << c.text;
    EXPECT_NEAR(t[0], c.t, 1e-6) << c.text;
    // The caller gets the texts back normalised.
    EXPECT_EQ(texts[0].find(' '), lsu::trim(texts[0]).size()) << c.text;
    EXPECT_EQ(R(2, 2), 1.0f);
    EXPECT_EQ(t[1], 0.0f);
  }
}

// decode_symm_op_string writes each term with its sign, pads the text to 12 columns and gives the
// translation as a fraction where it knows one.
TEST(OperatorTexts, WritingGivesTheShortForms) {
  mat3<float> R{};
  R(1, 1) = 1; R(2, 2) = 1; R(3, 3) = 1;
  std::array<std::string, 3> texts;
  cc::decode_symm_op_string(R, {0.0005f, 0, 0}, texts);
  EXPECT_EQ(texts[0], lsu::fit_width("+x", 12));  // translation below the threshold
  EXPECT_EQ(texts[2], lsu::fit_width("+z", 12));
  mat3<float> S{};
  // Row 1 is -y, row 2 is x - y, and row 3 holds 3 for x beside -2 for z. The translations 1/2 and
  // -1/3 come out as fractions and the zero leaves no term.
  S(1, 2) = -1; S(2, 1) = 1; S(2, 2) = -1; S(3, 3) = -2; S(3, 1) = 3;
  cc::decode_symm_op_string(S, {0.5f, 0.0f, -1.0f / 3.0f}, texts);
  EXPECT_EQ(lsu::trim(texts[0]), "-y+1/2");
  EXPECT_EQ(lsu::trim(texts[1]), "+x-y");
  EXPECT_EQ(lsu::trim(texts[2]), "-2z-1/3");  // the element 3 has no term
  // These translations are written as decimals with three places in a fixed field: 0.1 shows a
  // blank after its plus sign, while -0.1 brings its own minus sign and no blank.
  cc::decode_symm_op_string(R, {0.1f, 1.5f, -0.1f}, texts);
  EXPECT_EQ(lsu::trim(texts[0]), "+x+ 0.100");
  EXPECT_EQ(lsu::trim(texts[1]), "+y+ 1.500");
  EXPECT_EQ(lsu::trim(texts[2]), "+z-0.100");
}

// Every operator of a few space groups of the library, written and read back.
TEST(OperatorTexts, RoundTripOverLibraryGroups) {
  namespace lcs = latx_crystallographic_symmetry;
  for (const char* symbol : {"P 63/m m c", "I a -3 d", "R -3 c", "F d d d"}) {
    lcs::Space_Group_Type g;
    lcs::Set_SpaceGroup(symbol, g);
    // Stops if the symbol is not recognised; with no operators the loop below would run zero times
    // and the test would pass without checking anything.
    ASSERT_GT(g.Multiplicity, 0) << symbol;
    for (int k = 1; k <= g.Multiplicity; ++k) {
      mat3<float> R{};
      vec3<float> t{};
      for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) R(i, j) = static_cast<float>(g.SymOp(k).Rot_Mat(i, j));
        t[std::size_t(i - 1)] = static_cast<float>(g.SymOp(k).Transl[std::size_t(i - 1)]);
      }
      std::array<std::string, 3> texts;
      cc::decode_symm_op_string(R, t, texts);
      mat3<float> R2{};
      vec3<float> t2{};
      cc::read_symm_op_components(texts, R2, t2);
      EXPECT_EQ(R, R2) << symbol << " op " << k;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[std::size_t(i)], t2[std::size_t(i)], 1e-5) << symbol << " op " << k;
    }
  }
}

TEST(OperatorTexts, WholeListBothWays) {
  sh::init_global_defaults();
  cs::nb_symm_op = 2;
  // Typed without leading plus signs, so that the later change to "+y+1/2" shows that the texts
  // were rewritten from the matrices.
  cs::symm_op_list(1).text = {lsu::fit_width("-x", 12), lsu::fit_width("y+1/2", 12), lsu::fit_width("-z", 12)};
  cs::symm_op_list(2).text = {lsu::fit_width("x", 12), lsu::fit_width("y", 12), lsu::fit_width("z", 12)};
  cc::get_op_mat();
  EXPECT_EQ(cs::symm_op_list(1).rot(1, 1), -1);
  EXPECT_EQ(cs::symm_op_list(1).rot(2, 2), 1);
  EXPECT_FLOAT_EQ(cs::symm_op_list(1).transl[1], 0.5f);
  EXPECT_EQ(lsu::trim(cs::symm_op_list(1).text[1]), "y+1/2");  // texts left as typed
  cc::get_op_text();
  EXPECT_EQ(lsu::trim(cs::symm_op_list(1).text[1]), "+y+1/2");
  EXPECT_EQ(lsu::trim(cs::symm_op_list(2).text[0]), "+x");
}

// The numbers of the first row of a listing.
std::vector<float> first_row(const std::string& text) {
  // A row counts only if numbers run to the end of the line. A heading such as "2Theta(deg)" may
  // give up a leading 2, but the next read fails before the end, eof() is false and the line is
  // passed over. If no row qualifies, the result is empty.
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::vector<float> v;
    float x;
    while (row >> x) v.push_back(x);
    if (!v.empty() && row.eof()) return v;
  }
  return {};
}

TEST(ReciprocalSpace, ConversionsFollowBraggsLaw) {
  sh::init_global_defaults();
  // One value and no usable wavelength give four columns: sinθ/λ, Q = 4π · 0.25 = 3.14159, d = 1 /
  // (2 · 0.25) = 2 and d* = 0.5.
  cs::hkl_value_lists["STL"].count = 1;
  cs::hkl_value_lists["STL"].values(1) = 0.25f;
  std::vector<float> r = first_row(listing([] { cc::X_space_calculation("STL"); }));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_NEAR(r[1], 3.14159f, 1e-5);
  EXPECT_NEAR(r[2], 2.0f, 1e-5);
  EXPECT_NEAR(r[3], 0.5f, 1e-5);

  sh::flag("WAVE") = true;
  cs::current_wavelength = 1.5406f;
  // The zero gives no row, so the first row is that of d = 1. The value 0.5 would need sinθ =
  // 1.5406, which no angle has, and its row shows 180 and 360 instead.
  cs::hkl_value_lists["D_HKL"].count = 3;
  cs::hkl_value_lists["D_HKL"].values(1) = 0.0f;  // skipped
  cs::hkl_value_lists["D_HKL"].values(2) = 1.0f;
  cs::hkl_value_lists["D_HKL"].values(3) = 0.5f;  // beyond the Bragg limit
  const std::string text = listing([] { cc::X_space_calculation("DHKL"); });
  r = first_row(text);
  ASSERT_EQ(r.size(), 6u);
  const double theta = std::asin(1.5406 / 2.0) * 180.0 / M_PI;  // lambda = 2 d sin(theta)
  EXPECT_NEAR(r[4], theta, 1e-4);
  EXPECT_NEAR(r[5], 2 * theta, 2e-4);
  EXPECT_NEAR(r[3], 6.28319f, 1e-5);
  EXPECT_NE(text.find("180.00000      360.00000"), std::string::npos);

  // 2θ back to d, and the threshold on half the angle.
  cs::hkl_value_lists["2THETA"].count = 2;
  // Above 0.001 as typed but 0.00075 once halved, so it is skipped; the first row then belongs to
  // the angle computed above for d = 1.
  cs::hkl_value_lists["2THETA"].values(1) = 0.0015f;
  cs::hkl_value_lists["2THETA"].values(2) = static_cast<float>(2 * theta);
  r = first_row(listing([] { cc::X_space_calculation("2THETA"); }));
  ASSERT_EQ(r.size(), 5u);
  EXPECT_NEAR(r[1], 1.0f, 1e-4);

  sh::flag("WAVE") = false;
  EXPECT_NE(listing([] { cc::X_space_calculation("THETA"); }).find("!! WAVE keyword is a mandatory keyword !!"),
            std::string::npos);
}

}  // namespace

namespace {

namespace cg = calc_geometry;

// Sets the current cell from three edges and three angles in degrees and brings cg::cell_volume in
// line with it, which the volume checks rely on.
void set_cell(std::array<float, 6> p) {
  cs::current_cell.par = p;
  sh::flag("CELL") = true;
  cg::volume_calculation("no_out");
}

// Takes the nine elements row by row: e = 5 goes to row 2, column 3. The stored determinant is
// renewed with the matrix, so the two agree on return.
void set_matrix(std::array<float, 9> rows) {
  for (int e = 0; e < 9; ++e) cs::current_matrix(e / 3 + 1, e % 3 + 1) = rows[std::size_t(e)];
  cs::matrix_number = 0;
  cs::matrix_determinant = cc::determinant_3x3(cs::current_matrix);
}

// The new axes are b, a and -c, so the edges 5 and 6 change places. The angle of 100 between a and
// c becomes the one between the new b and the reversed c, 180 - 100 = 80, and moves to alpha.
TEST(Transformations, SwappedAxesGiveTheKnownCell) {
  cc::register_calcs_handlers();  // the built-in matrix list comes with the module
  sh::init_global_defaults();
  cs::update_parameters = true;
  set_cell({5, 6, 7, 90, 100, 90});
  cs::current_matrix = cs::matrix_list(4);  // b a -c
  cs::matrix_determinant = cc::determinant_3x3(cs::current_matrix);
  const std::string text = listing(cc::transf_cell_parameters);
  const std::array<float, 6> expected{6, 5, 7, 80, 90, 90};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(cs::current_cell.par[std::size_t(i)], expected[std::size_t(i)], 1e-3) << i;
  EXPECT_NEAR(number_after(text, "New cell volume :"), cg::cell_volume, 0.01f);
}

// A general matrix and its inverse: cell, coordinates and indices come back.
TEST(Transformations, ThereAndBackIsTheIdentity) {
  cc::register_calcs_handlers();  // the built-in matrix list comes with the module
  sh::init_global_defaults();
  // Both passes depend on this: the second one has to start from the cell and the atom that the
  // first one stored.
  cs::update_parameters = true;
  const std::array<float, 6> cell{5.1f, 6.3f, 7.7f, 84.0f, 101.5f, 93.0f};
  set_cell(cell);
  cs::nb_atoms = 1;
  cs::current_atoms(1).label = lsu::fit_width("O1", 8);
  cs::current_atoms(1).x = {0.13f, 0.27f, 0.61f};
  // The determinant is 1 · (2 - 0) - 1 · (-2 - 0) = 4, so the new volume must be four times v0.
  set_matrix({1, 1, 0, -1, 1, 0, 0, 1, 2});
  const mat3<float> M = cs::current_matrix;
  const float v0 = cg::cell_volume;
  std::string text = listing([] {
    cc::transf_cell_parameters();
    cc::transf_coord();
  });
  EXPECT_NEAR(number_after(text, "New cell volume :"), 4.0f * v0, 0.05f);
  // The new coordinates describe the same point: x . a = x' . a'.
  const vec3<float> h{1, -2, 3};
  // M turns (1, -2, 3) into (-1, -3, 4). With x2 that must still give 0.13 - 0.54 + 1.83 = 1.42,
  // the value of h.x before the change.
  const vec3<float> h2 = cc::matrix_times_vector_3x3(M, h);
  const vec3<float> x2 = cs::current_atoms(1).x;
  EXPECT_NEAR(h2[0] * x2[0] + h2[1] * x2[1] + h2[2] * x2[2], 0.13f * 1 - 0.27f * 2 + 0.61f * 3, 1e-5);
  set_matrix({0, 0, 0, 0, 0, 0, 0, 0, 0});
  // matrix_inverse was left by the first transf_coord and belongs to M. It has to be copied before
  // the second transf_coord, which replaces it with the inverse of this inverse.
  cs::current_matrix = cc::matrix_inverse;
  cs::matrix_determinant = cc::determinant_3x3(cs::current_matrix);
  text = listing([] {
    cc::transf_cell_parameters();
    cc::transf_coord();
  });
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(cs::current_cell.par[std::size_t(i)], cell[std::size_t(i)], 2e-3) << i;
  EXPECT_NEAR(cs::current_atoms(1).x[0], 0.13f, 1e-5);
  EXPECT_NEAR(cs::current_atoms(1).x[2], 0.61f, 1e-5);
  EXPECT_NE(text.find("  ATOM     O1"), std::string::npos);
  // Indices: M then M^-1 returns h.
  const vec3<float> back = cc::matrix_times_vector_3x3(cs::current_matrix, h2);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[std::size_t(i)], h[std::size_t(i)], 1e-5);
}

TEST(Transformations, NoUpdateAndSingularMatrix) {
  cc::register_calcs_handlers();  // the built-in matrix list comes with the module
  sh::init_global_defaults();
  cs::update_parameters = false;
  set_cell({5, 6, 7, 90, 90, 90});
  cs::nb_atoms = 1;
  cs::current_atoms(1).x = {0.1f, 0.2f, 0.3f};
  // Doubles a, so the new edge is 10 and x falls from 0.1 to 0.05. With the update off these show
  // only in new_cell and transformed_coords.
  set_matrix({2, 0, 0, 0, 1, 0, 0, 0, 1});
  listing([] {
    cc::transf_cell_parameters();
    cc::transf_coord();
  });
  EXPECT_FLOAT_EQ(cs::current_cell.par[0], 5.0f);
  EXPECT_FLOAT_EQ(cs::current_atoms(1).x[0], 0.1f);
  EXPECT_NEAR(cc::new_cell[0], 10.0f, 1e-4);
  EXPECT_NEAR(cc::transformed_coords[0][0], 0.05f, 1e-6);
  // Two equal rows make the determinant 0. The update is on for this call, so the unchanged
  // coordinate comes from the refusal and not from the flag.
  set_matrix({1, 0, 0, 1, 0, 0, 0, 0, 1});
  cs::update_parameters = true;
  EXPECT_NE(listing(cc::transf_coord).find("  !!! matrix determinant equal to zero !!!"), std::string::npos);
  EXPECT_FLOAT_EQ(cs::current_atoms(1).x[0], 0.1f);
}

TEST(Transformations, MatrixListing) {
  cc::register_calcs_handlers();  // the built-in matrix list comes with the module
  sh::init_global_defaults();
  cs::user_matrix_count = 0;
  const std::string text = listing(cc::write_list_matrice);
  std::size_t blocks = 0;
  for (std::size_t p = text.find("> det ="); p != std::string::npos; p = text.find("> det =", p + 1)) ++blocks;
  EXPECT_EQ(blocks, 34u);
  // Each label numbers its own entry, in the order of the list.
  const auto label = [](int k) { return std::string(k < 10 ? " #" : "#") + std::to_string(k) + ": "; };
  // The labels are padded to two digits, " #9: " and "#10: ". The order check compares the
  // position of each with that of the label before it, from the second on.
  for (int k = 1; k <= 34; ++k) {
    EXPECT_NE(text.find(label(k)), std::string::npos) << k;
    if (k > 1) {
      EXPECT_LT(text.find(label(k - 1)), text.find(label(k))) << k;
    }
  }
  EXPECT_NE(text.find("#10: R_reverse  ==>  O_obverse"), std::string::npos);
  // Entry 9 is the inverse of entry 8 and every built-in entry with its inverse is the identity.
  for (int k = 1; k <= 34; ++k) {
    cs::current_matrix = cs::matrix_list(k);
    ASSERT_TRUE(cc::get_matrice_inverse_transposee()) << k;
    const mat3<float> I = cc::matrix_product_3x3(cs::matrix_list(k), cc::matrix_inverse);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(I(i, j), i == j ? 1.0f : 0.0f, 1e-5) << k;
  }
  // The call is repeated for entry 9, since the loop left the inverse of entry 34. The determinant
  // 1/3 is that of entry 9 itself, not of its inverse.
  cs::current_matrix = cs::matrix_list(9);
  cc::get_matrice_inverse_transposee();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(cc::matrix_inverse(i, j), cs::matrix_list(8)(i, j), 1e-5);
  EXPECT_NEAR(cs::matrix_determinant, 1.0f / 3.0f, 1e-6);
  // The listing leaves the last entry as the current matrix.
  listing(cc::write_list_matrice);
  EXPECT_EQ(cs::current_matrix, cs::matrix_list(34));
}

}  // namespace

namespace {

// A C-centred cell given on its primitive basis needs reduction; the reduced
// cell must be the library's and the matrix must carry the metric across.
TEST(Niggli, ReducedCellAndMatrixAgreeWithTheMetric) {
  sh::init_global_defaults();
  // Right angles with the edges in rising order are already reduced, so the listing says so and
  // prints no matrix.
  const std::array<float, 6> cell{5.0f, 7.0f, 9.0f, 90.0f, 90.0f, 90.0f};
  set_cell(cell);
  std::string text = listing(cc::Niggli_cell_LATX);
  EXPECT_NE(text.find("    >> Original cell WAS the Niggli one !"), std::string::npos);
  EXPECT_EQ(text.find("Niggli matrix"), std::string::npos);

  const std::array<float, 6> skew{5.0f, 7.0f, 12.0f, 80.0f, 95.0f, 60.0f};
  // The determinant is 1, so the volume is kept and only the choice of c has to be undone by the
  // reduction.
  set_matrix({1, 0, 0, 0, 1, 0, 1, 2, 1});  // c' = a + 2b + c: same lattice, longer basis
  set_cell(skew);
  cs::update_parameters = true;
  listing(cc::transf_cell_parameters);
  const std::array<float, 6> given = cs::current_cell.par;
  text = listing(cc::Niggli_cell_LATX);
  EXPECT_EQ(cs::current_cell.par, given);  // the current cell is left as it was
  EXPECT_NE(text.find("    >> Original cell WAS NOT the Niggli one !"), std::string::npos);
  EXPECT_NE(text.find("         Niggli matrix:  "), std::string::npos);
  // Whole numbers in F4.0, a zero without a sign ("-0." was written).
  EXPECT_EQ(text.find("-0."), std::string::npos) << text;
  // Sixteen characters are the label and its two blanks; the stream then stands before the nine
  // numbers, read row by row. A number written as "1." reads as 1.
  const std::string rows = text.substr(text.find("Niggli matrix:  ") + 16);
  std::istringstream numbers(rows);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float m = 0.0f;
      numbers >> m;
      EXPECT_EQ(m, std::round(cc::niggli_matrix(i, j))) << rows;
    }
  // The reduced cell has the volume of the given one and no longer edges than the original basis.
  std::array<float, 6> lib = given;
  latx_crystal_metrics::niggli_cell_abc(lib);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(cc::niggli_cell[std::size_t(i)], lib[std::size_t(i)], 1e-4);
  EXPECT_NEAR(std::fabs(cc::determinant_3x3(cc::niggli_matrix)), 1.0f, 1e-5);
  // The matrix has to reproduce the reduced cell from the lengthened one, which is still the
  // current cell here because the reduction did not store its result.
  cs::current_matrix = cc::niggli_matrix;
  cs::matrix_determinant = cc::determinant_3x3(cs::current_matrix);
  listing(cc::transf_cell_parameters);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(cc::new_cell[std::size_t(i)], lib[std::size_t(i)], 2e-3) << i;
  EXPECT_LE(lib[2], 12.0f + 1e-3f);
}

TEST(Displacements, IsotropicAndAnisotropicConversions) {
  sh::init_global_defaults();
  cs::therm_kind = "BISO";
  cs::therm_count = 3;
  // U is B / 8π², and 8π² is 78.957: 0.52 gives 0.0066, 0.76 gives 0.0096 and 0.35 gives 0.0044.
  cs::therm_values = {0.52f, 0.76f, 0.35f};
  std::string text = listing(cc::calc_therm_iso);
  for (const char* row : {"0.5200       0.0066", "0.7600       0.0096", "0.3500       0.0044"})
    EXPECT_NE(text.find(row), std::string::npos) << row;

  // Cubic: three eigenvalues 0.01, B 0.78957, Ueq 0.01.
  set_cell({6, 6, 6, 90, 90, 90});
  cs::therm_kind = "U_IJ";
  cs::therm_count = 6;
  cs::therm_values = {0.01f, 0.01f, 0.01f, 0, 0, 0};
  text = listing(cc::calc_therm_aniso);
  EXPECT_NEAR(number_after(text, ">> Ueq  (A2):"), 0.01f, 1e-5);
  EXPECT_NEAR(number_after(text, ">> Beq  (A2):"), 0.78957f, 1e-5);
  EXPECT_NEAR(number_after(text, ">> B_ij (A2):"), 0.78957f, 1e-5);

  // Monoclinic, SHELX order: Ueq against the trace formula
  // Ueq = 1/3 sum_ij U_ij a*_i a*_j (a_i . a_j).
  const std::array<float, 6> p{7.0f, 9.0f, 11.0f, 90.0f, 104.0f, 90.0f};
  set_cell(p);
  const std::array<float, 6> u{0.021f, 0.034f, 0.027f, 0.0f, 0.006f, 0.0f};  // 11 22 33 23 13 12
  cs::therm_kind = "UIJ";
  cs::therm_shelx_order = true;
  cs::therm_values = {u[0], u[1], u[2], u[3], u[4], u[5]};
  text = listing(cc::calc_therm_aniso);
  const double beta = p[4] * M_PI / 180.0, s2 = std::sin(beta) * std::sin(beta);
  // The monoclinic form of the trace: 1/3 [U22 + (U11 + U33 + 2 U13 cos beta) / sin^2 beta].
  const double ueq = (u[1] + (u[0] + u[2] + 2 * u[4] * std::cos(beta)) / s2) / 3.0;
  EXPECT_NEAR(number_after(text, ">> Ueq  (A2):"), ueq, 2e-5);
  EXPECT_EQ(cs::therm_kind, "BETA");

  // A tensor with a negative eigenvalue stops after the eigenvalues.
  cs::therm_kind = "U_IJ";
  cs::therm_shelx_order = false;
  set_cell({6, 6, 6, 90, 90, 90});
  // The tensor is diagonal and the cell cubic, so the eigenvalues are the three values given and
  // the third is negative. No Ueq may follow the message.
  cs::therm_values = {0.01f, 0.01f, -0.01f, 0, 0, 0};
  text = listing(cc::calc_therm_aniso);
  EXPECT_NE(text.find("   -> Matrix U non-positive definite!"), std::string::npos);
  EXPECT_EQ(text.find("Ueq"), std::string::npos);
}

}  // namespace

namespace {

// The defaults come first, so that the symbol and the flag set after them hold. Each call thus
// starts from a fresh state, and the operators it installs stay in calc_state for the caller to
// check.
std::string space_group_info(const char* symbol, bool info) {
  sh::init_global_defaults();
  cs::current_space_group_symbol = symbol;
  sh::flag("SG_INFO") = info;
  return listing(cc::SPACE_GROUP_INFO);
}

TEST(SpaceGroupInfo, SummaryInstallsTheGeneralPositions) {
  std::string text = space_group_info("P 21 21 21", false);
  EXPECT_NE(text.find("              centric : no"), std::string::npos);
  EXPECT_NE(text.find("               chiral : yes"), std::string::npos);
  EXPECT_NE(text.find(" general multiplicity :   4"), std::string::npos);
  // An ASSERT and not an EXPECT: the loops below index four operators and need them to be there.
  ASSERT_EQ(cs::nb_symm_op, 4);
  // The installed operators form a group: every product is in the list
  // modulo lattice translations (International Tables order 4).
  auto find = [](const mat3<int>& r, const vec3<float>& t) {
    for (int k = 1; k <= cs::nb_symm_op; ++k) {
      if (!(cs::symm_op_list(k).rot == r)) continue;
      bool same = true;
      for (int i = 0; i < 3; ++i) {
        // A difference of a whole number is a lattice translation: 0.5 against -0.5 differs by 1
        // and counts as the same, while 0.5 against 0 does not.
        const float d = t[std::size_t(i)] - cs::symm_op_list(k).transl[std::size_t(i)];
        if (std::fabs(d - std::round(d)) > 1e-4f) same = false;
      }
      if (same) return true;
    }
    return false;
  };
  for (int a = 1; a <= 4; ++a)
    for (int b = 1; b <= 4; ++b) {
      const auto& A = cs::symm_op_list(a);
      const auto& B = cs::symm_op_list(b);
      mat3<int> r{};
      // The product of A and B has the rotation Ra·Rb and the translation ta + Ra·tb, so t starts
      // as the translation of A and r at zero. The sum for t belongs to the loop over j, outside
      // the one over k.
      vec3<float> t = A.transl;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
          for (int k = 1; k <= 3; ++k) r(i, j) += A.rot(i, k) * B.rot(k, j);
          t[std::size_t(i - 1)] += float(A.rot(i, j)) * B.transl[std::size_t(j - 1)];
        }
      EXPECT_TRUE(find(r, t)) << a << " x " << b;
    }
  text = space_group_info("P -1", false);
  EXPECT_EQ(text.find("chiral"), std::string::npos);
  EXPECT_EQ(cs::nb_symm_op, 2);
  text = space_group_info("X 99 q", false);
  EXPECT_NE(text.find(" >>> Erroneous space group !!!"), std::string::npos);
}

TEST(SpaceGroupInfo, ChiralityAndInversionInstructions) {
  std::string text = space_group_info("P 41", true);
  // The mirror image of P 41 belongs to the other group of an enantiomorphic pair, so inverting
  // the structure takes the operators along as well as the atoms.
  EXPECT_NE(text.find(" => Enantiomorphic space group:  yes"), std::string::npos);
  EXPECT_NE(text.find("MOVE 1 1 1 -1 and invert translation parts of the s.o."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("sg.out"));
  // I 41 is its own mirror image, but the inversion needs a shifted origin, hence the 0.50 in y.
  text = space_group_info("I 41", true);
  EXPECT_NE(text.find(" => Inverse structure in SHELXL: MOVE     1.00  0.50  1.00  -1"), std::string::npos);
  text = space_group_info("P m m 2", true);
  EXPECT_NE(text.find(" => Polar space group:           yes"), std::string::npos);
  EXPECT_NE(text.find(" => Chiral space group:          no"), std::string::npos);
  // The International Tables multiplicities of a few groups.
  for (const auto& [symbol, order] : {std::pair{"F m -3 m", 192}, {"I a -3 d", 96}, {"P 63/m m c", 24}, {"R -3 c", 36}}) {
    // nb_symm_op holds the operators of the whole cell, centring included: F m -3 m has 48 times
    // 4, which is 192.
    space_group_info(symbol, false);
    EXPECT_EQ(cs::nb_symm_op, order) << symbol;
  }
  sh::init_global_defaults();
  cs::current_space_group_symbol = "P m -3 m";
  sh::flag("SG_EXTI") = true;
  text = listing(cc::SPACE_GROUP_INFO);
  EXPECT_NE(text.find("   > h,k,l permutable."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("sg.out"));
  EXPECT_EQ(cc::get_MOVE_string(43, "abc"), "MOVE     0.25  0.25  1.00  -1");
}

}  // namespace

namespace {

// Rock salt on F m -3 m: the listed sets, with their multiplicities, cover
// exactly the reciprocal-lattice points of the F lattice in the shell, and
// each line's angle is Bragg's.
TEST(ReflectionList, CoversTheAllowedLatticePoints) {
  cc::register_calcs_handlers();
  sh::init_global_defaults();
  set_cell({5.64f, 5.64f, 5.64f, 90, 90, 90});
  sh::flag("SPGR") = true;
  latx_crystallographic_symmetry::Set_SpaceGroup("F m -3 m", cs::current_space_group);
  sh::flag("WAVE") = true;
  cs::current_wavelength = 1.5406f;
  cs::hkl_generation = {};
  cs::hkl_generation.range = cs::Hkl_Range::stl;
  cs::hkl_generation.x_min = 0.05f;
  cs::hkl_generation.x_max = 0.5f;
  cs::hkl_generation.out = true;
  const std::string text = listing(cc::generate_HKL);
  // Counts the lattice points without the library. The upper limit 0.5 means sqrt(h² + k² + l²) up
  // to 5.64, so no index goes past 5 and the loops to 6 cover the shell.
  int points = 0;
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -6; l <= 6; ++l) {
        // True when h, k and l are all even or all odd, the condition for an F lattice: (1, 1, 1)
        // passes and (2, 1, 0) does not.
        const bool even = (h % 2 == 0) == (k % 2 == 0) && (k % 2 == 0) == (l % 2 == 0);
        const double s = std::sqrt(double(h * h + k * k + l * l)) / (2 * 5.64);
        if (even && s >= 0.05 && s <= 0.5) ++points;
      }
  int total = 0;
  for (const auto& r : cc::generated_reflections) total += r.mult;
  EXPECT_EQ(total, points);
  ASSERT_FALSE(cc::generated_reflections.empty());
  // (±1, ±1, ±1) gives eight equivalents. The listed one may have any signs, so the check below is
  // on the absolute values.
  const auto& first = cc::generated_reflections.front();
  EXPECT_EQ(first.mult, 8);  // {111}
  EXPECT_EQ(std::abs(first.h[0]) + std::abs(first.h[1]) + std::abs(first.h[2]), 3);
  for (std::size_t i = 1; i < cc::generated_reflections.size(); ++i)
    EXPECT_LE(cc::generated_reflections[i - 1].s, cc::generated_reflections[i].s);
  // The first listed line: 2 theta from lambda = 2 d sin(theta).
  const double d111 = 5.64 / std::sqrt(3.0);
  // d is 5.64 / √3 = 3.256, which gives a 2θ of about 27.37 degrees, laid out in seven columns
  // with three decimals for the search.
  char expected[32];
  std::snprintf(expected, sizeof expected, "%7.3f", 2 * std::asin(1.5406 / (2 * d111)) * 180 / M_PI);
  const std::size_t row = text.find("     1 ");
  ASSERT_NE(row, std::string::npos);
  EXPECT_NE(text.substr(row, text.find('\n', row) - row).find(expected), std::string::npos) << expected;

  // A d range, and the missing wavelength of an angle range.
  cs::hkl_generation = {};
  cs::hkl_generation.range = cs::Hkl_Range::d;
  cs::hkl_generation.x_min = 0.5f;
  cs::hkl_generation.x_max = 5.0f;
  EXPECT_NE(listing(cc::generate_HKL).find("   Nb of reflections in the  0.50000 -  5.00000 d_hkl(A) range: "),
            std::string::npos);
  sh::flag("WAVE") = false;
  cs::hkl_generation = {};
  cs::hkl_generation.range = cs::Hkl_Range::two_theta;
  cs::hkl_generation.x_max = 120.0f;
  EXPECT_NE(listing(cc::generate_HKL).find(" WAVE parameter (wavelength in A) is a mandatory parameter"),
            std::string::npos);
}

}  // namespace

namespace {

TEST(Intensities, LorentzPolarisationFactors) {
  float lp = 0;
  // At 2θ = 90 the cosine of 2θ is 0, so the polarisation term drops out and both radiations give
  // 1 / (2 · 0.5 · cos 45) = 1.41421.
  cc::calcul_LP_Xrays(90.0f, lp);
  EXPECT_NEAR(lp, 1.41421f, 1e-5);
  cc::calcul_LP_neutrons(90.0f, lp);
  EXPECT_NEAR(lp, 1.41421f, 1e-5);
  // At 2θ = 60 neutrons give 1 / (2 · 0.25 · cos 30) = 2.30940; X-rays multiply that by 1 + 0.79 ·
  // 0.25 = 1.1975, which gives 2.76551.
  cc::calcul_LP_Xrays(60.0f, lp);
  EXPECT_NEAR(lp, 2.76551f, 1e-5);
  cc::calcul_LP_neutrons(60.0f, lp);
  EXPECT_NEAR(lp, 2.30940f, 1e-5);
}

// Appends to the current atoms by raising nb_atoms first, so the caller sets the count to 0 before
// the first atom. Label and type are padded to widths of 8 and 4.
void add_atom(const char* label, const char* type, vec3<float> x, float b) {
  cs::Atom_Entry& a = cs::current_atoms(++cs::nb_atoms);
  a.label = lsu::fit_width(label, 8);
  a.type = lsu::fit_width(type, 4);
  a.x = x;
  a.biso = b;
  a.occ = 1.0f;
}

// Anglesite PbSO4 (P n m a) with Cu K-alpha1: each reflection at the 2θ of
// Bragg's law for the library's reflection list, its intensity m |F|^2 LP,
// the strongest at 100, and the absent reflections of the n and a glides missing.
TEST(Intensities, AnglesiteWithXrays) {
  cc::register_calcs_handlers();
  sh::init_global_defaults();
  set_cell({8.482f, 5.398f, 6.959f, 90, 90, 90});
  sh::flag("SPGR") = true;
  latx_crystallographic_symmetry::Set_SpaceGroup("P n m a", cs::current_space_group);
  sh::flag("WAVE") = true;
  cs::current_wavelength = 1.5406f;
  cs::nb_atoms = 0;
  add_atom("Pb", "PB", {0.1879f, 0.25f, 0.1673f}, 1.5f);
  add_atom("S", "S", {0.0654f, 0.25f, 0.6841f}, 0.6f);
  add_atom("O1", "O", {0.9076f, 0.25f, 0.5953f}, 1.3f);
  add_atom("O2", "O", {0.1935f, 0.25f, 0.5433f}, 1.3f);
  add_atom("O3", "O", {0.0812f, 0.0274f, 0.8089f}, 1.2f);
  cs::hkl_generation = {};
  cs::hkl_generation.range = cs::Hkl_Range::two_theta;
  cs::hkl_generation.x_min = 10.0f;
  cs::hkl_generation.x_max = 80.0f;
  cs::hkl_generation.out = true;
  listing(cc::generate_HKL);
  ASSERT_GT(cc::sf_reflections.size(), 50u);
  float top = 0;
  for (const auto& r : cc::sf_reflections) {
    const int h = r.h[0], k = r.h[1], l = r.h[2];
    // The cell is orthorhombic, so 1/d² is h²/a² + k²/b² + l²/c² without cross terms.
    const double d = 1.0 / std::sqrt(h * h / (8.482 * 8.482) + k * k / (5.398 * 5.398) + l * l / (6.959 * 6.959));
    const double tt = 2 * std::asin(1.5406 / (2 * d)) * 180 / M_PI;
    EXPECT_NEAR(r.two_theta, tt, 2e-3) << h << k << l;
    const double t = tt / 2 * M_PI / 180;
    const double lp = (1 + 0.79 * std::cos(2 * t) * std::cos(2 * t)) / (2 * std::sin(t) * std::sin(t) * std::cos(t));
    EXPECT_NEAR(r.intensity, r.mult * r.f * r.f * lp, 1e-3 * r.intensity + 1e-3) << h << k << l;
    // P n m a: 0kl with k + l odd and hk0 with h odd are absent.
    EXPECT_FALSE(h == 0 && (k + l) % 2 != 0) << h << k << l;
    EXPECT_FALSE(l == 0 && h % 2 != 0) << h << k << l;
    top = std::max(top, r.relative);
  }
  EXPECT_FLOAT_EQ(top, 100.0f);
  // A constant shift of 2θ moves every reflection by exactly that amount.
  const float first = cc::sf_reflections.front().two_theta;
  // The first angle was saved before this run because generate_HKL refills the list. The shift is
  // global state, so it is cleared at the end for the tests that follow.
  cs::shift_2th = {0.1f, 0.0f, 0.0f};
  listing(cc::generate_HKL);
  EXPECT_NEAR(cc::sf_reflections.front().two_theta, first + 0.1f, 1e-4);
  cs::shift_2th = {};
}

}  // namespace

namespace {

// The simulated pattern of one reflection: a single peak centred at its 2θ,
// its area the scaled intensity, on the background; the grid ends below 2θ_max.
TEST(PowderPattern, PeakAreaPositionAndGrid) {
  sh::init_global_defaults();
  const auto dir = std::filesystem::temp_directory_path() / "tab43_pattern";
  std::filesystem::create_directories(dir);
  const auto cwd = std::filesystem::current_path();
  // The pattern files go to the current directory, so the test works in a temporary one and keeps
  // the old path to return to.
  std::filesystem::current_path(dir);
  cs::CIF_file_name = "phase.cif";
  cs::INS_file_name.clear();
  cc::Structure_Factor_Line r;
  r.h = {1, 1, 1};
  r.two_theta = 40.0f;
  r.intensity = 1000.0f;
  calc_settings::init_settings_defaults();
  cs::hkl_generation = {};
  listing([&] { cc::create_diffraction_pattern("x", 1.5406f, 20.0f, 60.0f, {r}); });
  const auto& p = calc_settings::x_pattern;
  // From 20 to 60 in steps of 0.01 is 4000 points, 20.00 to 59.99; the upper limit itself is not a
  // point.
  ASSERT_EQ(cc::pattern_y.size(), 4000u);
  double area = 0;
  std::size_t peak = 0;
  for (std::size_t j = 0; j < cc::pattern_y.size(); ++j) {
    // Height above the background times the step, summed, is the area under the peak; the highest
    // point gives its position as 20 + index · step.
    area += (cc::pattern_y[j] - p.background) * p.step;
    if (cc::pattern_y[j] > cc::pattern_y[peak]) peak = j;
  }
  EXPECT_NEAR(area, p.scale * 1000.0, 0.02 * p.scale * 1000.0);  // unit-area shapes, tails cut at 40 widths
  EXPECT_NEAR(20.0 + peak * p.step, 40.0, 1e-3);
  EXPECT_NEAR(cc::pattern_y.front(), p.background, 0.05f);
  EXPECT_TRUE(std::filesystem::exists("phase_tabulon.PRF"));
  std::ifstream xy("phase_pat.XY");
  std::string line, last;
  int header = 0;
  while (std::getline(xy, line)) {
    if (line[0] == '!') ++header;
    else last = line;
  }
  EXPECT_EQ(header, 14);  // no particle-size line
  EXPECT_NE(last.find("59.99000"), std::string::npos);
  // A particle size broadens the peak: a lower maximum for the same area.
  const float top = cc::pattern_y[peak];
  // top was copied before this second run, which refills pattern_y. The same peak index is read
  // again, since only the width of the peak is meant to change.
  cs::hkl_generation.size_given = true;
  cs::hkl_generation.particle_size = 200.0f;
  listing([&] { cc::create_diffraction_pattern("x", 1.5406f, 20.0f, 60.0f, {r}); });
  EXPECT_LT(cc::pattern_y[peak], top);
  cs::hkl_generation = {};
  cs::CIF_file_name.clear();
  // The old directory is restored before the temporary one is removed, so that the process does
  // not stand in a deleted directory.
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(AtomTranslation, TranslateReverseAndBringInside) {
  sh::init_global_defaults();
  cs::update_parameters = true;
  cs::nb_atoms = 1;
  cs::current_atoms(1).x = {0.1f, 0.2f, 0.3f};
  // With the sign -1 the new value is t - x: 1 - 0.1 = 0.9 and 1 - 0.3 = 0.7.
  cs::translation_vector = {1, 1, 1};
  cs::translation_sign = -1;
  const std::string text = listing(cc::transl_coord);
  EXPECT_NEAR(cs::current_atoms(1).x[0], 0.9f, 1e-6);
  EXPECT_NEAR(cs::current_atoms(1).x[2], 0.7f, 1e-6);
  EXPECT_NE(text.find(" -1"), std::string::npos);
  // Whole shifts into [0, 1): 1, the 0 of the next cell, is 0.
  struct Case {
    vec3<float> in, out;
  };
  // -0.25 and -1.2 go up to 0.75 and 0.8, as whole cells are taken off with floor and not by
  // truncation; 1.0 becomes 0.
  for (const Case& c : {Case{{-0.25f, 1.5f, 1.0f}, {0.75f, 0.5f, 0.0f}}, Case{{-1.2f, 0.0f, 2.3f}, {0.8f, 0.0f, 0.3f}}}) {
    cs::current_atoms(1).x = c.in;
    listing(cc::inside_unit_cell);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(cs::current_atoms(1).x[std::size_t(i)], c.out[std::size_t(i)], 1e-5);
  }
}

}  // namespace

namespace {

TEST(CellMetric, OrthogonalisationMetricAndInverse) {
  mat3<float> A{}, G{};
  // The columns are the cell axes and b lies along the second Cartesian axis, so a has the
  // components 3 sin 120 = 2.598 and 3 cos 120 = -1.5.
  cc::orthogonalisation_matrix({3, 4, 5}, {90, 90, 120}, A);
  EXPECT_NEAR(A(1, 1), 2.598076f, 1e-5);
  EXPECT_NEAR(A(2, 1), -1.5f, 1e-5);
  EXPECT_NEAR(A(2, 2), 4.0f, 1e-5);
  // A^T A is the metric tensor, and the angle of a and b is gamma.
  cc::metric_tensor({3, 4, 5}, {90, 90, 120}, G);
  const mat3<float> AtA = cc::matrix_product_3x3(cc::transpose_3x3(A), A);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(AtA(i, j), G(i, j), 1e-4) << i << j;
  // The lengths come through A and the dot product through G: 3 · 4 · cos 120 = -6, and -6 / 12 is
  // the cosine of 120. The two routes must agree.
  float la = 0, lb = 0;
  cc::cartesian_vector_length(A, {1, 0, 0}, la);
  cc::cartesian_vector_length(A, {0, 1, 0}, lb);
  EXPECT_NEAR(std::acos(cc::dot_product_3({1, 0, 0}, cc::matrix_times_vector_3x3(G, {0, 1, 0})) / (la * lb)) * 180 / M_PI,
              120.0, 1e-3);
  mat3<float> inv{}, sentinel{};
  // Marks the output matrix, so that a refused inversion can be seen to leave it untouched.
  sentinel(1, 1) = 7;
  int flag = -1;
  cc::inverse_3x3_with_flag(A, inv, flag);
  EXPECT_EQ(flag, 0);
  const mat3<float> I = cc::matrix_product_3x3(A, inv);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(I(i, i), 1.0f, 1e-5);
  mat3<float> twin{};
  // Rows 1 and 2 are both (1, 2, 0), so the determinant is 0 and the flag must be 1.
  twin(1, 1) = twin(2, 1) = 1;
  twin(1, 2) = twin(2, 2) = 2;
  twin(3, 3) = 1;
  inv = sentinel;
  cc::inverse_3x3_with_flag(twin, inv, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(inv, sentinel);
  EXPECT_FLOAT_EQ(cc::transmission_factor(0.0f, 2.0f), 1.0f);
}

}  // namespace

namespace {

TEST(Symm, TypedOperatorsAppliedToAtoms) {
  sh::init_global_defaults();
  cs::nb_symm_op = 1;
  // Applied to (0.1, 0.2, 0.3) this gives 0.1 + 0.5 = 0.6, -0.2 + 0.5 = 0.3 and -0.3. The label of
  // the new atom gains the ending _1.
  cs::symm_op_list(1).text = {lsu::fit_width("x+1/2", 12), lsu::fit_width("-y+1/2", 12), lsu::fit_width("-z", 12)};
  cs::symm_op_as_matrix = false;
  cs::nb_atoms = 1;
  cs::current_atoms(1).label = lsu::fit_width("Fe1", 8);
  cs::current_atoms(1).type = lsu::fit_width("FE", 4);
  cs::current_atoms(1).x = {0.1f, 0.2f, 0.3f};
  sh::flag("APPLY_OP") = true;
  const std::string text = listing(cc::decode_sym_op);
  EXPECT_NE(text.find("ATOM:    Fe1_1    FE  0.60000  0.30000 -0.30000"), std::string::npos) << text;
  // Twelve numbers give the texts.
  cs::symm_op_list(1) = {};
  // Three rows of four numbers: the rotation elements, then the translation. Row r and column c
  // sit at 4r + c, so v[5] = -1 is the middle element of the rotation.
  const std::array<float, 12> v{1, 0, 0, 0.5f, 0, -1, 0, 0.5f, 0, 0, -1, 0};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) cs::symm_op_list(1).rot(r + 1, c + 1) = int(v[std::size_t(4 * r + c)]);
    cs::symm_op_list(1).transl[std::size_t(r)] = v[std::size_t(4 * r + 3)];
  }
  cs::symm_op_as_matrix = true;
  sh::flag("APPLY_OP") = false;
  cc::decode_sym_op();
  EXPECT_EQ(lsu::trim(cs::symm_op_list(1).text[0]), "+x+1/2");
  EXPECT_EQ(lsu::trim(cs::symm_op_list(1).text[1]), "-y+1/2");
  EXPECT_EQ(lsu::trim(cs::symm_op_list(1).text[2]), "-z");
}

}  // namespace
