// Operator listings, site symmetry, the star of k, structure factors of given
// reflections, the PM2K file, the group after a transformation, setting
// listings, transformed reflection and faces files and the obverse/reverse
// twin file, against International Tables, hand-read operators, published
// scattering lengths and round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "calc_calcs.h"
#include "calc_io.h"
#include "calc_cifout.h"
#include "calc_geometry.h"
#include "calc_reflections.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"

namespace {

namespace cs = calc_state;
namespace cc = calc_calcs;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace fs = std::filesystem;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// Runs the callable between gtest's start and end of stdout capture and returns what it printed.
// gtest allows one stdout capture at a time, so the callable must not call listing again, nor
// set_group or typed, which capture themselves. Where a test drops the result, the call only
// serves to keep the printing out of the test log.
template <class F>
std::string listing(F&& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// A final newline adds no empty last entry, while blank lines inside the text are kept: "a\n\nb\n"
// gives three entries.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so check the size
// before indexing the result.
std::vector<std::string> file_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// A scratch folder made current for the test's files.
struct Scratch {
  // The old path is taken by its member initialiser, before the constructor body changes the
  // current folder. The destructor relies on that value to go back.
  fs::path old = fs::current_path(), dir;
  // Anything left under this name by an interrupted run is wiped first, so the checks that a file
  // does not exist see this test's output alone. The name must differ between tests that may run
  // at the same time, since each removes the whole folder.
  explicit Scratch(const char* name) : dir(fs::temp_directory_path() / name) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  // Leaves the folder before deleting it: some platforms refuse to remove the current folder, and
  // later relative paths would point nowhere. Being a destructor, it also runs when a failed
  // ASSERT returns early from the test.
  ~Scratch() {
    fs::current_path(old);
    fs::remove_all(dir);
  }
};

// Puts the symbol, fitted to 20 characters, into the shared state and has SPACE_GROUP_INFO derive
// the group from it, dropping the listing. It captures stdout, so call it outside any listing
// callable.
void set_group(const char* symbol) {
  cs::current_space_group_symbol = lsu::fit_width(symbol, 20);
  sh::flag("SPGR") = true;
  listing(cc::SPACE_GROUP_INFO);
}

// Takes a, b, c in angstroms, then alpha, beta, gamma in degrees. The volume of the previous cell
// is cleared before the new one is computed, so call this again rather than writing
// current_cell.par alone when the volume matters.
void set_cell(std::array<float, 6> p) {
  cs::current_cell.par = p;
  sh::flag("CELL") = true;
  calc_geometry::cell_volume = 0.0f;
  calc_geometry::volume_calculation("no_out");
}

// Appends to the 1-based shared atom list by raising nb_atoms first, so a test sets nb_atoms to 0
// before its first atom. Only the five fields below are written; other fields of the slot keep
// their earlier content. The position is fractional.
void add_atom(const char* label, const char* type, vec3<float> x, float b = 0.0f) {
  cs::Atom_Entry& a = cs::current_atoms(++cs::nb_atoms);
  a.label = lsu::fit_width(label, 8);
  a.type = lsu::fit_width(type, 4);
  a.x = x;
  a.biso = b;
  a.occ = 1.0f;
}

// Sets the matrix number, the matrix and its determinant together, so that the three agree when a
// transformation routine reads them. The list must have been filled by
// set_transformation_matrices_list before. matrix_integral is not touched; a test that depends on
// it sets it itself.
void take_list_matrix(int k) {
  cs::matrix_number = k;
  cs::current_matrix = cs::matrix_list(k);
  cs::matrix_determinant = cc::determinant_3x3(cs::current_matrix);
}

// ---------------------------------------------------------------- listings

TEST(OperatorListings, KindsOfHandReadOperators) {
  // One operator and its expected kind: r holds the rotation part row by row, t the translation in
  // fractions of the cell.
  struct Case {
    std::array<float, 9> r;
    vec3<float> t;
    const char* kind;
  };
  // The pairs differ by translation alone. x,-y,z is a mirror, reported as a rotoinversion; a
  // shift of 1/2 along z, inside the plane, makes it a glide. For the twofold axis along y, a
  // shift of 1/2 along y, of either sign, makes a screw, while a shift across the axis only moves
  // it. The last row has a zero third row, so its determinant is 0 and it is no symmetry
  // operation.
  const Case cases[] = {
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, "Identity"},
      {{-1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}, "Inversion"},
      {{-1, 0, 0, 0, -1, 0, 0, 0, -1}, {0.5f, 0, 0}, "Inversion"},  // the centre at 1/4,0,0
      {{1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0}, "Rotoinversion"},
      {{1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0.5f}, "Glide plane"},
      {{-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 0.5f, 0}, "Screw axis"},
      {{-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, -0.5f, 0}, "Screw axis"},
      {{-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0.5f, 0, 0.5f}, "Pure rotation"},  // the axis at 1/4,y,1/4
      {{0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 0}, "Pure rotation"},
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.5f, 0.5f, 0}, "Pure translation"},
      {{1, 0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 0}, "No valid symmetry operation"},
  };
  for (const Case& c : cases) {
    mat3<float> R{};
    // Turns the flat index into 1-based row and column: e = 5 gives R(2, 3).
    for (int e = 0; e < 9; ++e) R(e / 3 + 1, e % 3 + 1) = c.r[std::size_t(e)];
    std::string kind;
    const std::string text = listing([&] { cc::classify_symm_op(kind, R, c.t); });
    EXPECT_EQ(lsu::trim(kind), c.kind);
    // The kind comes back blank-padded to a fixed width of 64, which is why the comparison above
    // trims it.
    EXPECT_EQ(kind.size(), 64u);
    // For a singular matrix the routine also prints the determinant, here 0.00.
    if (std::string(c.kind) == "No valid symmetry operation") {
      EXPECT_NE(text.find("  Mat_det:  0.00"), std::string::npos);
    }
  }
}

TEST(OperatorListings, MatrixShelxAndOneLineForms) {
  sh::init_global_defaults();
  // The LATT number of the SHELX cards comes through this hook, so it is set before
  // write_SHELX_symm_card runs. The typed-keyword test gets it from register_io_handlers instead.
  cc::SHELX_Lattice_Number = calc_io::get_SHELX_nlatt;  // as the export module installs it
  set_group("P 21/c");
  std::string text = listing(cc::write_symm_op_mat);
  EXPECT_NE(text.find(">>> SYMMETRY OPERATORS FOR: P 21/c <<<"), std::string::npos);
  EXPECT_EQ(count_of(text, "   . SYMM #"), 4);
  EXPECT_NE(text.find("==> Identity"), std::string::npos);
  EXPECT_NE(text.find("==> Screw axis"), std::string::npos);
  EXPECT_NE(text.find("==> Inversion"), std::string::npos);
  EXPECT_NE(text.find("==> Glide plane"), std::string::npos);
  // The second formula line carries row 2: -x, y+1/2, -z+1/2 gives new_y = y + 1/2.
  EXPECT_NE(text.find("new_y =    0.0000 * x  +    1.0000 * y  +    0.0000 * z  +    0.5000"), std::string::npos) << text;
  text = listing(cc::write_SHELX_symm_card);
  EXPECT_NE(text.find("   LATT      1     ! Bravais P (centric)"), std::string::npos) << text;
  // SHELX leaves the identity out of its SYMM cards, and a positive LATT implies the centre. Of
  // the four operators of P 21/c, two are inverted images and one is the identity, so one card is
  // left.
  EXPECT_EQ(count_of(text, "   SYMM "), 1);
  text = listing(cc::write_symm_on_one_line);
  EXPECT_EQ(lines_of(text).size(), 4u);
  set_group("P 1");
  text = listing(cc::write_SHELX_symm_card);
  // P 1 has the identity alone, which gets no card.
  EXPECT_EQ(count_of(text, "SYMM"), 0);
  EXPECT_NE(text.find("(acentric)"), std::string::npos);
}

// The star of k = (1/2, 0, 0): the two vectors -k and k in P -1; the four arms
// of the fourfold axis in P 4; k = 0 is its own star.
TEST(StarOfK, ArmsOfTheStar) {
  sh::init_global_defaults();
  set_group("P -1");
  // The propagation vector is shared state: set_group does not have to be followed by a new
  // assignment, and the P 4 check further down still uses this value.
  cs::current_qvec = {0.5f, 0.0f, 0.0f};
  std::string text = listing(cc::star_K);
  EXPECT_NE(text.find(" * Qvect :   0.5000  0.0000  0.0000"), std::string::npos) << text;
  EXPECT_NE(text.find("K1   = [  0.50000  0.00000  0.00000]"), std::string::npos) << text;
  EXPECT_NE(text.find("K2   = [ -0.50000  0.00000  0.00000]"), std::string::npos) << text;
  set_group("P 4");
  text = listing(cc::star_K);
  // The arms are (1/2,0,0), (0,1/2,0), (-1/2,0,0) and (0,-1/2,0). 1/2 and -1/2 differ by a
  // reciprocal lattice vector but are listed as separate arms, so the count is 4 and not 2.
  EXPECT_EQ(count_of(text, " = ["), 4);
  cs::current_qvec = {0.0f, 0.0f, 0.0f};
  text = listing(cc::star_K);
  // All four operators map k = 0 onto itself, and equal vectors are listed once.
  EXPECT_EQ(count_of(text, " = ["), 1);
  EXPECT_NE(text.find("K1 "), std::string::npos);
}

// ------------------------------------------------------------ site symmetry

// Multiplicities of the Wyckoff positions of International Tables: F m -3m
// 4a, 8c, 24d, 32f and the general 192l; P 21/c on an inversion centre 2a and
// the general 4e; with the ADP codes of a cubic site and of a general one.
TEST(SiteSymmetry, WyckoffMultiplicitiesOrbitsAndAdpCodes) {
  sh::init_global_defaults();
  set_group("F m -3 m");
  cs::nb_atoms = 0;
  // The five atoms follow the order of the positions in the comment above: 0,0,0 is 4a;
  // 1/4,1/4,1/4 is 8c; 0,1/4,1/4 is 24d; x,x,x is 32f; and three unrelated coordinates are the
  // general position.
  add_atom("Na", "NA", {0, 0, 0});
  add_atom("F1", "F", {0.25f, 0.25f, 0.25f});
  add_atom("O1", "O", {0, 0.25f, 0.25f});
  add_atom("C1", "C", {0.1f, 0.1f, 0.1f});
  add_atom("H1", "H", {0.12f, 0.31f, 0.05f});
  // Emptied so that the size check below counts the atoms of this call alone: 4 + 8 + 24 + 32 +
  // 192 = 260.
  cc::generated_atoms.clear();
  std::string text = listing([] { cc::GET_SITE_INFO(""); });
  const int expected[] = {4, 8, 24, 32, 192};
  // site_multiplicities is indexed by the atom's 1-based number, the expected array from 0, hence
  // h against h - 1.
  for (int h = 1; h <= 5; ++h) EXPECT_EQ(cc::site_multiplicities[std::size_t(h)], expected[h - 1]) << h;
  EXPECT_EQ(cc::generated_atoms.size(), 4u + 8 + 24 + 32 + 192);
  // The occupancy is the site multiplicity over the general one: 4 / 192 = 0.0208333.
  EXPECT_NE(text.find("     . site occupancy   :   4 / 192 =   0.02083333"), std::string::npos) << text;
  // 4a: beta11 = beta22 = beta33, the others zero; general: six parameters.
  EXPECT_NE(text.find("   11.00   11.00   11.00    0.00    0.00    0.00"), std::string::npos) << text;
  EXPECT_NE(text.find("   11.00   21.00   31.00   41.00   51.00   61.00"), std::string::npos) << text;
  EXPECT_NE(text.find("H1_192:"), std::string::npos);
  // Generated labels are the atom's label plus its running number in the orbit, so the last atom
  // of the last orbit is H1_192.
  EXPECT_EQ(cc::generated_atoms.back().label, lsu::fit_width("H1_192", 8));
  // Every orbit position is a distinct point of the cell.
  for (std::size_t a = 4 + 8 + 24 + 32; a < cc::generated_atoms.size(); ++a)
    for (std::size_t b = a + 1; b < cc::generated_atoms.size(); ++b) {
      // Squared distance in fractional units between nearest lattice images. Subtracting the
      // rounded difference removes whole cells: 0.95 - 0.05 = 0.90 becomes -0.10. The limit 1e-6
      // thus stands for a separation of 0.001. The outer loop starts after the first 68 atoms, so
      // it covers the general orbit of H1.
      float d = 0;
      for (int c = 0; c < 3; ++c) {
        float x = cc::generated_atoms[a].x[std::size_t(c)] - cc::generated_atoms[b].x[std::size_t(c)];
        x -= std::round(x);
        d += x * x;
      }
      // A fatal assertion ends the test at the first coincident pair instead of reporting up to
      // 192 * 191 / 2 = 18336 of them.
      ASSERT_GT(d, 1e-6f) << a << " " << b;
    }

  set_group("P 21/c");
  cs::nb_atoms = 0;
  add_atom("Fe1", "FE", {0, 0, 0});
  add_atom("O1", "O", {0.1f, 0.2f, 0.3f});
  // Limits the listing to two named atoms. "o1" has to find O1, so case does not matter; "Xx9"
  // names no atom and is reported in upper case; Fe1 is not named and must not appear.
  cc::site_info_count = 2;
  cc::site_info_labels[0] = "o1";
  cc::site_info_labels[1] = "Xx9";
  text = listing([] { cc::GET_SITE_INFO("pcr"); });
  // Back to 0, so the next GET_SITE_INFO call lists all atoms again and reaches Fe1.
  cc::site_info_count = 0;
  EXPECT_NE(text.find(">> Wrong XX9 atom !!"), std::string::npos) << text;
  EXPECT_EQ(text.find("Fe1"), std::string::npos);
  EXPECT_NE(text.find("     . site multiplicity:     4"), std::string::npos);
  EXPECT_NE(text.find("     . site occupancy   :   4 /   4 =   1.00000000"), std::string::npos);
  EXPECT_EQ(count_of(text, "        Operator "), 1);
  EXPECT_EQ(count_of(text, "   0.300    1.000   0   0   0"), 4);
  text = listing([] { cc::GET_SITE_INFO(""); });
  // Fe1 sits on an inversion centre, whose site group has order 2, so its orbit has 4 / 2 = 2
  // positions.
  EXPECT_EQ(cc::site_multiplicities[1], 2);
  EXPECT_NE(text.find("     . site occupancy   :   2 /   4 =   0.50000000"), std::string::npos);
}

// ------------------------------------------------- structure factors of SF_HKL

// Rock salt with neutrons: F(111) = 4 (b_Na - b_Cl) and F(200) = 4 (b_Na + b_Cl)
// with the published scattering lengths 0.363 and 0.9577 (10^-12 cm); F(100)
// is forbidden by the F lattice.
TEST(GivenReflections, RockSaltNeutronStructureFactors) {
  sh::init_global_defaults();
  set_cell({5.64f, 5.64f, 5.64f, 90, 90, 90});
  set_group("F m -3 m");
  // The beam is shared state and picks the scattering lengths; it is put back to its default at
  // the end of the test.
  cs::current_beam = {"neutrons", false, true, false};
  sh::flag("WAVE") = true;
  cs::current_wavelength = 1.5f;
  cs::nb_atoms = 0;
  add_atom("Na", "NA", {0, 0, 0});
  add_atom("Cl", "CL", {0.5f, 0.5f, 0.5f});
  // sf_hkl_list is 1-based. Two of the four entries give a message and no result: 1 0 0 has mixed
  // parity, and 0 0 0 has no Bragg angle.
  cs::nb_sf_hkl = 4;
  cs::sf_hkl_list(1) = {1, 0, 0};
  cs::sf_hkl_list(2) = {1, 1, 1};
  cs::sf_hkl_list(3) = {2, 0, 0};
  cs::sf_hkl_list(4) = {0, 0, 0};
  std::string text = listing(cc::calcul_SFAC_hkl);
  EXPECT_NE(text.find(" Reflection (  0  0  0) has no Bragg angle: it is skipped !"), std::string::npos);
  EXPECT_NE(text.find(" Reflection (  1  0  0) is absent in the current space group !"), std::string::npos);
  // Fatal because the next lines index the results. The skipped entries leave no gaps, so [0] is 1
  // 1 1 and [1] is 2 0 0.
  ASSERT_EQ(cc::sf_hkl_reflections.size(), 2u) << text;
  const float b_na = 0.363f, b_cl = 0.9577f;
  // Cl at 1/2,1/2,1/2 has the phase factor -1 for 1 1 1 and +1 for 2 0 0. This gives 4 * 0.5947 =
  // 2.379 and 4 * 1.3207 = 5.283. The atoms have Biso 0, so no thermal factor lowers these values.
  EXPECT_NEAR(cc::sf_hkl_reflections[0].f, 4 * std::fabs(b_na - b_cl), 0.02f);
  EXPECT_NEAR(cc::sf_hkl_reflections[1].f, 4 * (b_na + b_cl), 0.02f);
  // The cubic form {111} has the eight sign combinations of 1 1 1.
  EXPECT_EQ(cc::sf_hkl_reflections[0].mult, 8);
  // Bragg's law for the printed angle, and a constant shift moves it by that much.
  const double tt = 2 * std::asin(1.5 * std::sqrt(3.0) / (2 * 5.64)) * 180 / M_PI;
  EXPECT_NEAR(cc::sf_hkl_reflections[0].two_theta, tt, 2e-3);
  // The first of the three components is the constant shift in degrees. Reading [0] after the
  // second call also shows that the result list is rebuilt on each run and not extended.
  cs::shift_2th = {0.1f, 0, 0};
  listing(cc::calcul_SFAC_hkl);
  EXPECT_NEAR(cc::sf_hkl_reflections[0].two_theta, tt + 0.1, 2e-3);
  cs::shift_2th = {};
  // Without atoms nothing is computed.
  cs::nb_atoms = 0;
  text = listing(cc::calcul_SFAC_hkl);
  EXPECT_NE(text.find("  !! No input atoms !!"), std::string::npos);
  cs::current_beam = {};
}

// --------------------------------------------------------------- PM2K file

TEST(Pm2kFile, PeakLinesHeaderAndReflections) {
  // A negative last argument gives the bare "1000." while 1.0 is written as "1000.00". The number
  // after int_ is the reflection's running number, so each peak has an intensity parameter of its
  // own.
  EXPECT_EQ(cc::PM2K_addPeak_line(12, {1, 1, 0}, -999.0f), "addPeak(   1,   1,   0, int_12  1000. min 0.)");
  EXPECT_EQ(cc::PM2K_addPeak_line(3, {-2, 0, 4}, 1.0f), "addPeak(  -2,   0,   4, int_3      1000.00 min 0.)");
  // The parameter's name holds no blank past reflection 999.
  EXPECT_EQ(cc::PM2K_addPeak_line(1234, {1, 0, 0}, -1.0f), "addPeak(   1,   0,   0, int_1234 1000. min 0.)");
  // Comes before anything that writes, since PM2K_hkl.inp is created in the current folder.
  Scratch scratch("tab43_pm2k");
  sh::init_global_defaults();
  set_cell({5.4309f, 5.4309f, 5.4309f, 90, 90, 90});
  set_group("F d -3 m");
  sh::flag("WAVE") = true;
  cs::current_wavelength = 1.5406f;
  cs::nb_atoms = 0;
  // Position 8a in the description of F d -3 m with the origin on the inversion centre.
  add_atom("Si", "SI", {0.125f, 0.125f, 0.125f}, 0.5f);
  // Starts from defaults so that no option of an earlier generation remains; the same reset at the
  // end keeps the pm2k option from reaching later tests.
  cs::hkl_generation = {};
  cs::hkl_generation.range = cs::Hkl_Range::two_theta;
  cs::hkl_generation.x_min = 20.0f;
  cs::hkl_generation.x_max = 90.0f;
  cs::hkl_generation.out = true;
  cs::hkl_generation.pm2k = true;
  const std::string text = listing(cc::generate_HKL);
  EXPECT_NE(text.find("PM2K_hkl.inp file has been created"), std::string::npos);
  const auto lines = file_lines("PM2K_hkl.inp");
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "// Part of input file for PM2K ");
  // PM2K lengths are in nanometres, a tenth of the angstrom values set above: 1.5406 becomes
  // 0.15406, and the cell edge 5.4309 becomes 0.54309.
  EXPECT_EQ(lines[3], "addWavelength(  0.15406000, 1)");
  EXPECT_EQ(lines[6], "par aCub   0.54309000         /* unit cell parameters in nm */");
  EXPECT_EQ(lines[7], "addPhase(aCub, aCub, aCub, 90, 90, 90, \"Fd-3m\")");
  int peaks = 0, strongest = 0;
  for (const std::string& l : lines) {
    // rfind with position 0 can match only at the start, so this tests whether the line begins
    // with "addPeak(".
    if (l.rfind("addPeak(", 0) == 0) ++peaks;
    // The two-decimal 1000.00 marks a reflection at full scale. Just one is expected, because the
    // others are scaled down relative to the strongest.
    if (l.find("1000.00 min 0.)") != std::string::npos) ++strongest;
  }
  EXPECT_EQ(peaks, int(cc::sf_reflections.size()));
  EXPECT_EQ(strongest, 1);
  // The file ends with a blank line, which file_lines returns as an empty last entry.
  EXPECT_EQ(lines.back(), "");
  // A trigonal group has the cell block of its axes: hexagonal for P 31 and
  // R -3 m:H, rhombohedral for R -3 m:R, where it had none.
  const struct {
    const char* group;
    std::array<float, 6> cell;
    std::vector<std::string> block;
  } trigonal[] = {
      {"P 31", {4.9f, 4.9f, 5.4f, 90, 90, 120},
       {"par aHexa   0.49000000         /* unit cell parameters in nm */", "par cHexa   0.54000000",
        "addPhase(aHexa, aHexa, cHexa, 90, 90, 120, \"P31\")"}},
      {"R -3 m:H", {4.9f, 4.9f, 13.4f, 90, 90, 120},
       {"par aHexa   0.49000000         /* unit cell parameters in nm */", "par cHexa   1.34000000",
        "addPhase(aHexa, aHexa, cHexa, 90, 90, 120, \"R-3m\")"}},
      {"R -3 m:R", {5.6f, 5.6f, 5.6f, 52, 52, 52},
       {"par aRhomb   0.56000000         /* unit cell parameters in nm */", "par alphaRhomb   52.00000",
        "addPhase(aRhomb, aRhomb, aRhomb, alphaRhomb, alphaRhomb, alphaRhomb, \"R-3m:r\")"}}};
  for (const auto& t : trigonal) {
    set_cell(t.cell);
    set_group(t.group);
    // Opening and closing without any reflections is enough here, as the cell block belongs to the
    // header. Each round replaces the PM2K_hkl.inp of the round before.
    ASSERT_TRUE(cc::open_PM2K_file());
    listing(cc::close_PM2K_file);
    const auto trig = file_lines("PM2K_hkl.inp");
    ASSERT_GT(trig.size(), 6u + t.block.size()) << t.group;
    for (std::size_t i = 0; i < t.block.size(); ++i) EXPECT_EQ(trig[6 + i], t.block[i]) << t.group;
  }
  cs::hkl_generation = {};
}

// ------------------------------------------------ group after a transformation

std::string new_group_after(const char* symbol, int entry) {
  // Order matters: the defaults come first, the matrix list must exist before an entry is taken
  // from it, and the group must be set before find_new_group transforms it. Besides the returned
  // text, the result stays in current_space_group and new_group_op_texts, which callers read
  // afterwards.
  sh::init_global_defaults();
  cc::set_transformation_matrices_list();
  set_group(symbol);
  take_list_matrix(entry);
  const std::string text = listing(cc::find_new_group);
  return text;
}

TEST(NewGroup, MonoclinicSettingsAndTrigonalInversion) {
  // Entries 29 and 30 lead from the n and a glide settings to the c setting. These are
  // descriptions of one group type, so the number stays 14.
  std::string text = new_group_after("P 1 21/n 1", 29);
  EXPECT_NE(text.find("  > New Space group: P 1 21/c 1"), std::string::npos) << text;
  EXPECT_EQ(cs::current_space_group.SG_Num, 14);
  text = new_group_after("P 1 21/a 1", 30);
  EXPECT_NE(text.find("  > New Space group: P 1 21/c 1"), std::string::npos) << text;
  // Reversing the hand turns a translation of z+1/3 into z-1/3, which is z+2/3 modulo the cell.
  // The 31 axis becomes a 32 axis, and the group number goes from 144 to 145.
  text = new_group_after("P 31", 2);
  EXPECT_NE(text.find("-y,x-y,z+2/3"), std::string::npos) << text;
  EXPECT_NE(text.find("-x+y,-x,z+1/3"), std::string::npos) << text;
  EXPECT_EQ(cs::current_space_group.SG_Num, 145);
  // The identity gives the group back, with its operators.
  text = new_group_after("P b c a", 1);
  EXPECT_EQ(cs::current_space_group.SG_Num, 61);
  // P b c a is primitive with point group mmm, hence eight operators.
  EXPECT_EQ(cc::new_group_op_texts.size(), 8u);
}

// --------------------------------------------------------- setting listings

TEST(SettingListings, RhombohedralHexagonalRoundTripAndFixedCell) {
  sh::init_global_defaults();
  cc::set_transformation_matrices_list();
  // The checks below read the converted cell back from current_cell, so the conversions have to be
  // allowed to replace it.
  cs::update_parameters = true;
  const float a = 5.0f, alpha = 70.0f;
  set_cell({a, a, a, alpha, alpha, alpha});
  const float v = calc_geometry::cell_volume;
  std::string text = listing(cc::trasnf_rhomb_to_hex);
  // The hexagonal a axis is the difference of two rhombohedral edges, of length a * sqrt(2 - 2
  // cos(alpha)). With a = 5 and alpha = 70 degrees this is 5 * 1.1472 = 5.736.
  const float ah = a * std::sqrt(2 - 2 * std::cos(alpha * float(M_PI) / 180));
  EXPECT_NEAR(cs::current_cell.par[0], ah, 1e-3);
  EXPECT_NEAR(cs::current_cell.par[1], ah, 1e-3);
  EXPECT_NEAR(cs::current_cell.par[5], 120.0f, 1e-3);
  // 17 is the length of "New cell volume :", so stof starts right after the colon and skips the
  // blanks. The hexagonal description of a rhombohedral lattice is a triple cell, hence 3 * v.
  EXPECT_NEAR(std::stof(text.substr(text.find("New cell volume :") + 17)), 3 * v, 0.05f);
  // Clears the volume of the hexagonal cell before converting back, as set_cell does for a new
  // cell.
  calc_geometry::cell_volume = 0.0f;
  listing(cc::transf_hex_to_rhomb);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(cs::current_cell.par[std::size_t(i)], a, 1e-3);
  for (int i = 3; i < 6; ++i) EXPECT_NEAR(cs::current_cell.par[std::size_t(i)], alpha, 1e-3);
  // The triclinic listing shows five matrices and leaves the cell unchanged.
  const auto before = cs::current_cell.par;
  // The flag is raised for this one call and lowered again, as are the twin and monoclinic flags
  // below, so that no setting request stays pending for later calls.
  sh::flag("TRICLINIC") = true;
  text = listing(cc::transf_triclinic);
  sh::flag("TRICLINIC") = false;
  EXPECT_EQ(count_of(text, "  *** M "), 5);
  EXPECT_EQ(cs::current_cell.par, before);
  // The listing does change the shared matrix number even though the cell is kept, so code that
  // needs a particular matrix must select it again afterwards.
  EXPECT_EQ(cs::matrix_number, 7);
  // A hexagonal cell is its own image under the hexagonal twin laws.
  set_cell({3, 3, 5, 90, 90, 120});
  sh::flag("HEXA_TWIN") = true;
  text = listing(cc::twin_hexa);
  sh::flag("HEXA_TWIN") = false;
  EXPECT_EQ(count_of(text, "     3.0000   3.0000   5.0000  90.0000  90.0000 120.0000"), 5) << text;
  // The monoclinic summary without its listing.
  set_cell({5, 6, 7, 90, 100, 90});
  // With cell_output off the detailed listing is dropped, but the summary still starts with the
  // input cell as #1. It is a global switch and is turned on again after the call.
  cc::cell_output = false;
  sh::flag("MONOCLINIC") = true;
  text = listing(cc::transf_monoclinic);
  sh::flag("MONOCLINIC") = false;
  cc::cell_output = true;
  EXPECT_EQ(text.find("Monoclinic transformations"), std::string::npos);
  EXPECT_NE(text.find(". cell #1:     5.0000    6.0000    7.0000   90.0000  100.0000   90.0000"), std::string::npos)
      << text;
}

// ------------------------------------------------- reflection and faces files

TEST(TransformedFiles, ReflectionFileThereAndBackAndFaces) {
  Scratch scratch("tab43_hkl");
  sh::init_global_defaults();
  cc::set_transformation_matrices_list();
  {
    // The stream lives in its own block so that it is flushed and closed before the file is read.
    // Records have three 4-column indices, two 8-column values and a 4-column number; the 0 0 0
    // record ends the data.
    std::ofstream f("crystal.hkl");
    f << "   1   2   3  100.00    2.00   1\n   2   0  -1   50.50    1.50   1\n   1   1   0    7.00    0.70   1\n"
         "   0   0   0    0.00    0.00   0\n";
  }
  cs::hkl_file.name = "crystal.hkl";
  calc_reflections::HKL_SHELX_file = "crystal.hkl";
  // Entry 4 swaps a and b and turns c: integral, one file.
  take_list_matrix(4);
  // take_list_matrix does not set this. With an integral matrix all records go to one output file,
  // and the split files must not appear.
  cs::matrix_integral = true;
  listing(cc::transf_HKl_file);
  auto out = file_lines("crystal_trans.HKL");
  // Three reflections plus the 0 0 0 end record, which passes through unchanged.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "   2   1  -3  100.00    2.00   1");
  EXPECT_EQ(out[3], "   0   0   0    0.00    0.00   0");
  EXPECT_FALSE(fs::exists("crystal_ini_1.HKL"));
  // Its inverse applied to the result gives the original records back.
  cs::hkl_file.name = "crystal_trans.HKL";
  calc_reflections::HKL_SHELX_file = "crystal_trans.HKL";
  // The matrix is its own inverse, so the same one is applied again: 2 1 -3 returns to 1 2 3. The
  // output name adds _trans to the stem of the input, giving crystal_trans_trans.HKL.
  listing(cc::transf_HKl_file);
  const auto back = file_lines("crystal_trans_trans.HKL");
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[1], "   2   0  -1   50.50    1.50   1");
  // A matrix with halves splits whole and fractional new indices.
  cs::hkl_file.name = "crystal.hkl";
  calc_reflections::HKL_SHELX_file = "crystal.hkl";
  cs::current_matrix = {};
  // Here h' = (h + k) / 2, k' = (k - h) / 2 and l' = l. So 2 0 -1 becomes 1 -1 -1 and 1 1 0
  // becomes 1 0 0, both whole, while 1 2 3 becomes 1.5 0.5 3. The assignment above has zeroed the
  // remaining elements.
  cs::current_matrix(1, 1) = 0.5f, cs::current_matrix(1, 2) = 0.5f;
  cs::current_matrix(2, 1) = -0.5f, cs::current_matrix(2, 2) = 0.5f;
  cs::current_matrix(3, 3) = 1.0f;
  // Turned off so that the records are sorted by whether their new indices are whole.
  cs::matrix_integral = false;
  const std::string text = listing(cc::transf_HKl_file);
  EXPECT_NE(text.find("  >> Initial HKL file with \"odd\" indices : crystal_ini_2.HKL"), std::string::npos);
  // 1 2 3 goes to (3/2, 1/2, 3); 2 0 -1, 1 1 0 and 0 0 0 to whole indices.
  EXPECT_EQ(file_lines("crystal_trans.HKL").size(), 3u);
  EXPECT_EQ(file_lines("crystal_ini_1.HKL").size(), 3u);
  // Suffix 1 goes with whole new indices and suffix 2 with fractional ones; "ini" files keep the
  // original indices and "new" files the transformed ones. Fractional indices are written with
  // three decimals in wider columns.
  EXPECT_EQ(file_lines("crystal_new_2.HKL").size(), 1u);
  EXPECT_EQ(file_lines("crystal_ini_2.HKL")[0], "   1   2   3  100.00    2.00   1");
  EXPECT_EQ(file_lines("crystal_new_2.HKL")[0], "   1.500   0.500   3.000   100.00    2.00   1");
  // Faces: the new indices truncated toward zero, the new file named after the old.
  calc_state::nb_faces = 1;
  calc_state::face_hkl[0] = {1, 1, 1};
  calc_state::face_dist[0] = 0.125f;
  cs::faces_file_name = "absorb.ins";
  // The faces file is written without a known cell; only the indices are transformed.
  sh::flag("CELL") = false;
  listing(cc::transf_faces);
  const auto faces = file_lines("absorb_new.ins");
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0], "FACE      1     0     1    0.1250");
  calc_state::nb_faces = 0;
}

// ----------------------------------------------------- obverse/reverse twins

TEST(ObverseReverse, ClassesAndTwinRecords) {
  Scratch scratch("tab43_obv");
  sh::init_global_defaults();
  namespace cr = calc_reflections;
  // The 1-based reflection arrays must be allocated before they are filled by hand below.
  cr::allocate_HKL_arrays();
  // Obverse reflections obey -h + k + l = 3n, reverse ones h - k + l = 3n. 4 1 3 gives 0 and 6, so
  // it meets both; 1 0 1 gives 0 and 2; 0 1 1 gives 2 and 0; 1 0 0 gives -1 and 1, so it meets
  // neither.
  const int refl[][3] = {{4, 1, 3}, {1, 0, 1}, {0, 1, 1}, {1, 0, 0}};
  cr::n_ref = 4;
  for (int i = 1; i <= 4; ++i) {
    cr::h(i) = refl[i - 1][0], cr::k(i) = refl[i - 1][1], cr::l(i) = refl[i - 1][2];
    cr::F2(i) = 10.0f * float(i);
    cr::sig_F2(i) = 1.0f;
  }
  // Marks the hand-filled arrays as a loaded file. The name serves only to build the output name,
  // which is cut at its first dot: x.y.hkl gives x_hklf5.hkl.
  cr::file_read_ok = true;
  cs::hkl_file.name = "x.y.hkl";
  cc::obverse_reverse_twin_law = 1;
  std::string text = listing(cc::twin_obverse_reverse);
  auto records = file_lines("x_hklf5.hkl");
  // 4 1 3 twice (twin record first), 1 0 1 obverse, 0 1 1 reverse, under
  // the indices of the reverse component; 1 0 0 neither.
  ASSERT_EQ(records.size(), 4u);
  // In HKLF 5 a negative component number says that the next record belongs to the same measured
  // intensity, and the last record of a group is positive. Law 1 maps h k l to -h -k l, so 4 1 3
  // becomes -4 -1 3 for component 2, ahead of component 1.
  EXPECT_EQ(records[0].substr(0, 32), "  -4  -1   3   10.00    1.00  -2");
  EXPECT_EQ(records[1].substr(0, 32), "   4   1   3   10.00    1.00   1");
  // Joins the three index columns with the component number in columns 29 to 32, leaving out the
  // intensity and sigma in between.
  EXPECT_EQ(records[2].substr(0, 12) + records[2].substr(28, 4), "   1   0   1   1");
  EXPECT_EQ(records[3].substr(0, 12) + records[3].substr(28, 4), "   0  -1   1   2");
  EXPECT_EQ(records[0].size(), 80u);
  EXPECT_NE(text.find("       . number of reflections :        2"), std::string::npos);
  EXPECT_NE(text.find(">>>>> x_hklf5.hkl file has been created (HKLF5 format)"), std::string::npos);
  cc::obverse_reverse_twin_law = 2;
  listing(cc::twin_obverse_reverse);
  records = file_lines("x_hklf5.hkl");
  // Law 2 maps h k l to -k -h -l, so 4 1 3 becomes -1 -4 -3.
  EXPECT_EQ(records[0].substr(0, 12), "  -1  -4  -3");
  // A zero sigma adds nothing to I/sigma; with no obverse or reverse
  // reflection the fractions are 0, not a division by zero.
  cr::n_ref = 1;
  cr::h(1) = 1, cr::k(1) = 0, cr::l(1) = 0;
  cr::sig_F2(1) = 0.0f;
  text = listing(cc::twin_obverse_reverse);
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  EXPECT_NE(text.find("       . from mean intensities:             0.000"), std::string::npos) << text;
  cc::obverse_reverse_twin_law = 1;
  // Both marks of a loaded file are cleared, so the routine has no data to work on and asks for a
  // file instead.
  cr::file_read_ok = false;
  cs::hkl_file.read_done = false;
  text = listing(cc::twin_obverse_reverse);
  EXPECT_NE(text.find(" Please input hkl file !"), std::string::npos);
}

}  // namespace

namespace {

// ------------------------------------------------------ space-group lists

TEST(SpaceGroupLists, AllGroupsFiltersAndLaueClasses) {
  sh::init_global_defaults();
  cs::sg_list_options = {};
  cs::sg_list_options.system.fill(true);
  std::string text = listing(cc::list_space_groups);
  EXPECT_EQ(count_of(text, "IT# "), 230);  // International Tables
  // 65 groups compatible with a chiral structure, 22 forming the 11 enantiomorphic pairs
  int chiral = 0, enantio = 0;
  for (std::size_t at = text.find("IT# "); at != std::string::npos; at = text.find("IT# ", at + 1)) {
    // Steps over "IT# ", the three-digit number, the dot and five more characters to the two mark
    // columns: "+" for chiral, then "*" for enantiomorphic. The comparisons add 0 or 1.
    const std::size_t marks = at + 4 + 3 + 1 + 5;
    chiral += text[marks] == '+';
    enantio += text[marks + 1] == '*';
  }
  EXPECT_EQ(chiral, 65);
  EXPECT_EQ(enantio, 22);
  // Numbers are right-aligned in three columns, so 1 is looked up as "IT#   1." and 14 as "IT#
  // 14.".
  for (int n : {1, 14, 62, 142, 167, 194, 230})
    EXPECT_NE(text.find("IT# " + std::string(n < 10 ? "  " : n < 100 ? " " : "") + std::to_string(n) + "."),
              std::string::npos) << n;
  EXPECT_NE(text.find("     (* enantiomorphic space group)"), std::string::npos);
  EXPECT_NE(text.find("     (+ chiral space group)"), std::string::npos);
  // Cubic chiral: 195-199 and 207-214, no chiral footnote and no "+" mark.
  cs::sg_list_options.system.fill(false);
  // Index 6 is the cubic system; 4 and 3, used below, are trigonal and tetragonal. The count is 5
  // + 8 = 13 groups. When the filter already asks for chiral groups, the mark would say nothing
  // new and is left out.
  cs::sg_list_options.system[6] = true;
  cs::sg_list_options.chiral = true;
  text = listing(cc::list_space_groups);
  EXPECT_EQ(count_of(text, "IT# "), 13);
  EXPECT_EQ(text.find("(+ chiral"), std::string::npos);
  EXPECT_EQ(text.find("+"), std::string::npos);
  // Trigonal enantiomorphic: 144, 145, 151 to 154.
  cs::sg_list_options = {};
  cs::sg_list_options.system[4] = true;
  cs::sg_list_options.enantiomorphic = true;
  text = listing(cc::list_space_groups);
  EXPECT_EQ(count_of(text, "IT# "), 6);
  for (int n : {144, 145, 151, 152, 153, 154}) EXPECT_NE(text.find("IT# " + std::to_string(n)), std::string::npos);
  // Centric I-lattice tetragonal groups with their multiplicity.
  cs::sg_list_options = {};
  cs::sg_list_options.system[3] = true;
  cs::sg_list_options.centric = true;
  cs::sg_list_options.multiplicity = true;
  cs::sg_list_options.lattice.fill(false);
  cs::sg_list_options.lattice[4] = true;
  text = listing(cc::list_space_groups);
  for (const char* n : {"IT#  87.", "IT#  88.", "IT# 139.", "IT# 140.", "IT# 141.", "IT# 142."})
    EXPECT_NE(text.find(n), std::string::npos) << n;
  EXPECT_EQ(count_of(text, "IT# "), 6) << text;
  // International Tables orders: I 4/m and I 41/a 16, the I 4/mmm groups 32.
  EXPECT_EQ(count_of(text, "mult.= 16"), 2);
  EXPECT_EQ(count_of(text, "mult.= 32"), 4);
  cs::sg_list_options = {};
  text = listing(cc::list_Laue_classes);
  // There are 11 Laue classes, but the listing keeps the trigonal axis choices apart, as the -3m1
  // row checked next shows, and so has 14 rows.
  EXPECT_EQ(count_of(text, "   ["), 14);
  EXPECT_NE(text.find("   [10]   trigonal                  -3m1 (hex. axes)"), std::string::npos);
}

}  // namespace

namespace {

// The reduced set with the rows of the International Tables numbering of
// m-3m and 6/mmm; the translationengleiche subgroups of P 2/m (point groups
// 2/m, 2, m, -1 and 1) with index x subgroup order = group order.
TEST(SpaceGroupInfo, ReducedSetAndSubgroups) {
  Scratch scratch("tab43_sg");
  sh::init_global_defaults();
  sh::flag("SG_INFO") = true;
  // Set directly and not through set_group, because the text of SPACE_GROUP_INFO is what is being
  // checked.
  cs::current_space_group_symbol = "P m m 2";
  std::string text = listing(cc::SPACE_GROUP_INFO);
  EXPECT_NE(text.find("  -> Reduced set of symmetry operators:"), std::string::npos);
  EXPECT_NE(text.find(": (27)   m ( x, 0, z) -->     ( x,-y, z) + {  0.0000  0.0000  0.0000}"), std::string::npos)
      << text;
  cs::current_space_group_symbol = "P -6";
  text = listing(cc::SPACE_GROUP_INFO);
  EXPECT_NE(text.find("(16)   m ( x, y, 0) --> ( x  ,   y,-z)"), std::string::npos) << text;
  sh::flag("SG_INFO") = false;
  // SG_INFO is lowered before SG_SUB is raised, so this run is asked for the subgroups alone.
  sh::flag("SG_SUB") = true;
  cs::current_space_group_symbol = "P 1 2/m 1";
  text = listing(cc::SPACE_GROUP_INFO);
  sh::flag("SG_SUB") = false;
  EXPECT_NE(text.find("   => LIST of Translationengleische Subgroups:"), std::string::npos);
  int subgroups = 0;
  for (const std::string& l : lines_of(text)) {
    const std::size_t p = l.find(" Index: [");
    if (p == std::string::npos) continue;
    ++subgroups;
    // " Index: [" has 9 characters, and the index fills the two columns after it.
    const int index = std::stoi(l.substr(p + 9, 2));
    // Operators are separated by " : ", so their number is one more than the separators.
    const int ops = count_of(l, " : ") + 1;  // reduced operators listed
    EXPECT_TRUE(index == 1 || index == 2 || index == 4) << l;
    // An upper bound, not an equality, because the list is reduced: a centric subgroup can show
    // fewer operators than its order. Index times full order would be 4, the order of 2/m.
    EXPECT_LE(ops * index, 4) << l;
  }
  // A lower bound on the subgroup lines found, so that the loop's checks cannot pass by matching
  // nothing.
  EXPECT_GE(subgroups, 3);
  EXPECT_FALSE(fs::exists("sg.out"));
}

}  // namespace

namespace {

// Keyword lines typed at the keyboard reach the handlers with their arguments.
std::string typed(const std::string& line) {
  // Sends one line along the keyboard path: the first word, in upper case and padded to 32,
  // becomes the current keyword; two passes then read the arguments from the upper-case line;
  // last, the keyword's handler runs. keyboard_input is on only for this time. The whole path is
  // captured, so do not wrap typed in listing.
  return listing([&] {
    const std::string upper = lsu::u_case(line);
    cs::current_keyword = lsu::fit_width(upper.substr(0, upper.find(' ')), 32);
    cs::keyboard_input = true;
    sh::IDENTIFICATION_CFL_KEYWORDS(upper);
    sh::identification_keywords(upper);
    sh::run_keyword_interactive(cs::current_keyword);
    cs::keyboard_input = false;
  });
}

TEST(TypedKeywords, ArgumentsReachTheHandlers) {
  Scratch scratch("tab43_typed");
  // The handlers must be registered before the first typed line, as the keywords are run through
  // them. From here on each line builds on the state left by the ones before it, so their order
  // matters.
  cc::register_calcs_handlers();
  calc_io::register_io_handlers();  // the SHELX lattice number comes with the export module
  sh::init_global_defaults();
  calc_settings::init_settings_defaults();
  typed("CELL 5 6 7 90 100 90");
  typed("SPGR P 1 21/n 1");
  typed("ATOM Fe1 FE 0.1 0.2 0.3 0.5");
  typed("ATOM O1 O 0 0 0 0.5");
  std::string text = typed("SITE_INFO O1 PCR");
  // The number is the atom's place in the whole list, not in the selection: O1 is shown as 2
  // although it is the only atom asked for.
  EXPECT_NE(text.find("     ATOM #:    2    O1"), std::string::npos) << text;
  EXPECT_EQ(text.find("Fe1"), std::string::npos);
  EXPECT_NE(text.find("!Atom Typ       X        Y        Z     Biso"), std::string::npos);
  text = typed("WRITE_SYM_OP SHELX");
  EXPECT_NE(text.find("   LATT      1"), std::string::npos) << text;
  typed("QVEC 0.5 0 0");
  text = typed("STAR_K");
  // The twofold axis along b and the inversion both take (1/2,0,0) to (-1/2,0,0), which leaves two
  // arms.
  EXPECT_EQ(count_of(text, " = ["), 2) << text;
  // A volume-keeping matrix also gives the group in the new axes.
  text = typed("MATR -1 0 0 0 -1 0 1 0 1");
  EXPECT_NE(text.find("  > New Space group: P 1 21/c 1"), std::string::npos) << text;
  text = typed("SF_HKL 1 0 1");
  EXPECT_NE(text.find("Structure factor calculation (X-rays)"), std::string::npos) << text;
  // SIZE= broadens the simulated pattern only.
  typed("WAVE 1.5406");
  // Without PAT the size must be ignored; the next line asks for the pattern and also has a blank
  // after "SIZE=", which must still be read as 300.
  typed("GEN_HKL 2THETA_MIN=10 2THETA_MAX=40 OUT SIZE=300");
  EXPECT_FALSE(cs::hkl_generation.size_given);
  text = typed("GEN_HKL 2THETA_MIN=10 2THETA_MAX=40 PAT SIZE= 300");
  EXPECT_TRUE(cs::hkl_generation.size_given);
  EXPECT_FLOAT_EQ(cs::hkl_generation.particle_size, 300.0f);
  const auto xy = file_lines("tabulon_pat.xy");
  ASSERT_GT(xy.size(), 12u) << text;
  EXPECT_EQ(xy[11], "! Particle size =   300.00 A");
  // A group typed with a reflection file held counts its absence violations:
  // 0 1 0 breaks the 21 axis, 1 0 1 the c glide.
  std::ofstream("typed.hkl") << "   0   1   0   10.00    1.00   1\n   0   2   0   50.00    1.00   1\n"
                                "   1   0   1   10.00    1.00   1\n   1   1   1   80.00    2.00   1\n"
                                "   0   0   0    0.00    0.00   0\n";
  // The reflection handlers are registered just here, ahead of the first keyword that reads a
  // reflection file.
  calc_reflections::register_reflection_handlers();
  typed("FILE typed.hkl");
  text = typed("SPGR P 1 21/c 1");
  EXPECT_NE(text.find("  Reflections in agreement with P 1 21/c 1 space group:"), std::string::npos) << text;
  EXPECT_NE(text.find("  >> Systematic absence violations:               2"), std::string::npos) << text;
  // The cell is typed again so that the settings start from known values and not from what the
  // matrix and group keywords left.
  typed("CELL 5 6 7 90 100 90");
  text = typed("MONOCLINIC NO_OUT");
  EXPECT_EQ(text.find("Monoclinic transformations"), std::string::npos);
  EXPECT_NE(text.find("     Summary of monoclinic settings:"), std::string::npos);
  EXPECT_FALSE(cc::cell_output);
  // NO_OUT holds for its own line only: a plain MONOCLINIC must switch cell_output on again.
  text = typed("MONOCLINIC");
  EXPECT_NE(text.find("Monoclinic transformations"), std::string::npos);
  EXPECT_TRUE(cc::cell_output);
  // No cubic point group is polar, so the two conditions together select nothing and the message
  // for an empty list must appear.
  text = typed("LST_SG cubic polar");
  EXPECT_NE(text.find("  >> No space group founded with the required conditions."), std::string::npos) << text;
  EXPECT_EQ(text.find("not available"), std::string::npos);
}

}  // namespace

namespace {

// APPLY_OP in archive mode: the new atoms as an atom-site loop, labels whole.
TEST(ApplyOperators, ArchiveLoopRows) {
  Scratch scratch("tab43_apply");
  sh::init_global_defaults();
  cs::nb_symm_op = 2;
  cs::symm_op_list(1).text = {lsu::fit_width("x", 12), lsu::fit_width("y", 12), lsu::fit_width("z", 12)};
  cs::symm_op_list(2).text = {lsu::fit_width("-x+1/2", 12), lsu::fit_width("y", 12), lsu::fit_width("-z", 12)};
  // The operators are held as text here, so get_op_mat has to turn them into matrices before
  // apply_symm can use them.
  cs::symm_op_as_matrix = false;
  cc::get_op_mat();
  cs::nb_atoms = 0;
  // The label has 7 characters, so with "_2" the new one has 9, more than the 8 of an atom's label
  // field. The row below must still show it uncut.
  add_atom("Fe1long", "FE", {0.1f, 0.2f, 0.3f});
  calc_cifout::create_archive_mode = true;
  // apply_symm writes its loop to this unit in archive mode, so the unit is opened before the call
  // and closed before the file is read back.
  ASSERT_EQ(runtime_units::open(cs::cif_unit, "archive.cif", {.status = "replace"}), 0);
  listing(cc::apply_symm);
  runtime_units::close(cs::cif_unit);
  calc_cifout::create_archive_mode = false;
  const auto lines = file_lines("archive.cif");
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "loop_");
  // The second operator gives -0.1 + 1/2 = 0.4, 0.2 and -0.3; the negative z is written as it is,
  // not moved into the cell.
  EXPECT_EQ(lines[11], "Fe1long_2    FE  0.40000  0.20000 -0.30000  0.05   Uiso  1  1");
}

}  // namespace
