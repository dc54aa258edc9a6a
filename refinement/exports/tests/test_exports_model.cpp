// Writers of the structure exports on small models built in the test,
// checked against independent truths: International Tables multiplicities,
// an eigen decomposition known by construction, an independent CIF reader
// (python3-gemmi), the library's CFL reader, and the file layouts that the
// viewer and the outside programs read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codewords.h"
#include "control_model.h"
#include "exports_internal.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_structure_files.h"
#include "latx_symmetry_tables.h"
#include "resolution_file.h"
#include "run_files.h"
#include "run_setup.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "structure_exports.h"
#include "suite_testing.h"
#include "viewer_internal.h"
#include "work_arrays.h"

namespace {

namespace cm = control_model;
namespace se = structure_exports;
namespace fs = std::filesystem;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

bool have_gemmi() { return std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") == 0; }

bool python_check(const std::string& program, const std::string& file) {
  const std::string script = suite_testing::scratch_file("check.py");
  std::ofstream(script) << program;
  return std::system(("/usr/bin/python3 " + script + " " + file).c_str()) == 0;
}

std::string text(const std::string& t, std::size_t width) {
  std::string s = t;
  s.resize(width, ' ');
  return s;
}

class Exports : public testing::Test {
 protected:
  void SetUp() override {
    suite_testing::scratch_path();
    cm::Job_Options = {};
    cm::Head = {};
    cm::Head.Title = text("A model", 150);
    cm::Patterns(1) = {};
    for (int k = 1; k <= 2; ++k) {
      cm::Phases(k) = {};
      cm::Phase_Patterns(k, 1) = {};
      cm::Lsq_Phase_Patterns(k, 1) = {};
    }
    for (int a = 1; a <= 8; ++a) cm::Atoms(a) = {};
    run_dimensions::NUM_PATT = 1;
    run_dimensions::MaxPOINT = 10;
    run_dimensions::MaxREFLX = 10;
    run_dimensions::MaxPARAM = 20;
    run_dimensions::MaxOVERL = 10;
    work_arrays::Deallocate_Work_Arrays();
    work_arrays::Allocate_Work_Arrays();
    run_files::codfil = text(suite_testing::scratch_file("run"), run_files::Name_Width);
    run_files::Run_Error_Flag = 0;
  }
  void TearDown() override {
    runtime_units::close_all_units();
  }

  // Phase k with its group, cell and cell parameters of pattern 1.
  static void set_phase(int k, const std::string& symbol, vec3<float> lengths, vec3<float> angles) {
    auto& ph = cm::Phases(k);
    ph.SpG_Symbol = text(symbol, 20);
    ph.Phase_Name = text("Phase " + std::to_string(k), 164);
    latx_crystallographic_symmetry::Set_SpaceGroup(symbol, ph.Space_Group);
    ASSERT_FALSE(latx_crystallographic_symmetry::err_symm) << symbol;
    ph.Nsym = ph.Space_Group.Num_Red_Ops;
    ph.Cen = ph.Space_Group.Centre_Kind == 2 ? 2 : 1;
    latx_crystal_metrics::set_crystal_cell(lengths, angles, cm::Cells.Phase_Cell(k), "A");
    for (int e = 1; e <= 3; ++e) {
      cm::Phase_Patterns(k, 1).Cell_Par(e) = lengths[e - 1];
      cm::Phase_Patterns(k, 1).Cell_Par(e + 3) = angles[e - 1];
    }
  }
  // Atom a with label, species and position.
  static cm::Atom_Type& set_atom(int a, const std::string& label, const std::string& typ, vec3<float> x) {
    auto& at = cm::Atoms(a);
    at.Atom = text(label, 6);
    at.Typ = text(typ, 4);
    for (int j = 0; j < 3; ++j) at.Atom_Par(j + 1) = x[j];
    at.Atom_Par(4) = 0.5f;
    at.Atom_Par(5) = 1.0f;
    return at;
  }
  static std::string code(const std::string& tail) { return suite_testing::scratch_file("run" + tail); }
};

// ------------------------------------------------------------- export helpers

TEST_F(Exports, HelpersOfMomentsOperatorsAndSettings) {
  EXPECT_TRUE(se::In_Interval(2.0f, 2.0f, 2.0f));
  EXPECT_TRUE(se::In_Interval(1.0f, 1.0f, 3.0f));
  EXPECT_TRUE(se::In_Interval(3.0f, 1.0f, 3.0f));
  EXPECT_FALSE(se::In_Interval(2.0f, 3.0f, 1.0f));
  EXPECT_FALSE(se::In_Interval(std::nanf(""), 0.0f, 1.0f));

  // A cubic cell: crystal components of a unit-length-axis frame are the Cartesian ones.
  latx_crystal_metrics::Cell_Type cubic, mono;
  latx_crystal_metrics::set_crystal_cell({4, 4, 4}, {90, 90, 90}, cubic, "A");
  latx_crystal_metrics::set_crystal_cell({5, 6, 7}, {90, 100, 90}, mono, "A");
  vec3<float> out{};
  se::Spherical_To_Crystal_Moment(2.0f, 30.0f, 60.0f, cubic.Orth_Cr_cel, cubic.lengths, out);
  const float s60 = std::sin(60 * M_PI / 180), c60 = 0.5f;
  EXPECT_NEAR(out[0], 2 * s60 * std::cos(30 * M_PI / 180), 1e-5);
  EXPECT_NEAR(out[1], 2 * s60 * 0.5, 1e-5);
  EXPECT_NEAR(out[2], 2 * c60, 1e-5);
  // theta = 0 in a monoclinic cell: the moment along c*, whose components on the unit axes are m (c/|c|) . c* ...
  se::Spherical_To_Crystal_Moment(3.0f, 45.0f, 0.0f, mono.Orth_Cr_cel, mono.lengths, out);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(out[i - 1], 3.0f * mono.Orth_Cr_cel(i, 3) * mono.lengths[i - 1], 1e-5);
  // ... and re-assembled from the axis unit vectors it is (0, 0, 3) in the orthonormal frame.
  vec3<float> back{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) back[i - 1] += out[j - 1] * mono.Cr_Orth_cel(i, j) / mono.lengths[j - 1];
  EXPECT_NEAR(back[0], 0, 1e-5);
  EXPECT_NEAR(back[1], 0, 1e-5);
  EXPECT_NEAR(back[2], 3, 1e-5);
  se::Spherical_To_Crystal_Moment(0.0f, 12.0f, 34.0f, mono.Orth_Cr_cel, mono.lengths, out);
  EXPECT_EQ(out, (vec3<float>{0, 0, 0}));
  se::Spherical_To_Cell_Moment(2.0f, 30.0f, 60.0f, 90.0f, out);
  EXPECT_NEAR(out[0], 2 * s60 * std::cos(30 * M_PI / 180), 1e-5);
  EXPECT_NEAR(out[1], 2 * s60 * 0.5, 1e-5);
  EXPECT_NEAR(out[2], 1.0, 1e-5);

  const mat3<float> two_fold{{-1, 0, 0, 0, 1, 0, 0, 0, -1}};
  se::Apply_Sym_Op(two_fold, {0.1f, 0.2f, 0.3f}, out, {0.5f, 0.5f, 0.5f}, 0);
  EXPECT_EQ(out, (vec3<float>{-0.1f, 0.2f, -0.3f}));
  se::Apply_Sym_Op(two_fold, {0.1f, 0.2f, 0.3f}, out, {0.5f, 0.5f, 0.5f}, 1);
  EXPECT_NEAR(out[0], 0.4f, 1e-6);
  EXPECT_NEAR(out[1], 0.7f, 1e-6);
  vec3<float> x{0.5f, 0.25f, 0.75f};
  se::Change_Cell_Coordinates(latx_math_3d::identity3<float>(), {0, 0, 0}, x);
  EXPECT_EQ(x, (vec3<float>{0.5f, 0.25f, 0.75f}));
  se::Change_Cell_Coordinates(latx_math_3d::identity3<float>(), {0.5f, 0, 0.25f}, x);
  EXPECT_EQ(x, (vec3<float>{0.0f, 0.25f, 0.5f}));
  // x := transpose(a) (x - origin): a doubled a axis halves x.
  const mat3<float> half{{0.5f, 0, 0, 0, 1, 0, 0, 0, 1}};
  x = {0.5f, 0.5f, 0.5f};
  se::Change_Cell_Coordinates(half, {0, 0, 0}, x);
  EXPECT_EQ(x, (vec3<float>{0.25f, 0.5f, 0.5f}));

  std::string t = text("a-b-c", 12);
  se::Replace_Substring(t, "-", "--");
  EXPECT_EQ(t, text("a--b--c", 12)) << "a new text holding the old one ends";
  t = text("Fe1 Fe2", 10);
  se::Replace_Substring(t, "Fe", "Cobalt");
  EXPECT_EQ(t, "Cobalt1 Co") << "cut to the length of the text";
}

// ------------------------------------------------------------- eigen listing

TEST_F(Exports, EigenListingRecoversTheTensorOfKnownPrincipalAxes) {
  set_phase(1, "P 1 2/c 1", {5, 6, 7}, {90, 100, 90});
  const auto& cell = cm::Cells.Phase_Cell(1);
  // U = R diag(0.01, 0.02, 0.03) R^t in the orthonormal frame, R a rotation of 30 degrees about z.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const double R[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  const double lambda[3] = {0.01, 0.02, 0.03};
  double U[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) U[i][j] += R[i][k] * lambda[k] * R[j][k];
  // betas x 10^4 = 2 pi^2 10^4 C^-1 U C^-t, C the crystal-to-orthonormal matrix.
  const auto& Ci = cell.Orth_Cr_cel;
  double T[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) T[i][j] += Ci(i + 1, k + 1) * U[k][l] * Ci(j + 1, l + 1);
  const double f = 2 * M_PI * M_PI * 1e4;
  const float values[12] = {float(f * T[0][0]), float(f * T[1][1]), float(f * T[2][2]),
                            float(f * T[0][1]), float(f * T[0][2]), float(f * T[1][2])};
  const std::string listing = suite_testing::scratch_file("eigen.out");
  runtime_units::open(7, listing);
  se::Adp_Eigen_Listing(1, values);
  // A tensor with one negative eigenvalue: the message, the equivalents, no r.m.s. block.
  const float negative[12] = {float(f * 0.01 / 25), float(-f * 0.005 / 36), float(f * 0.01 / 49), 0, 0, 0};
  latx_crystal_metrics::set_crystal_cell({5, 6, 7}, {90, 90, 90}, cm::Cells.Phase_Cell(1), "A");
  se::Adp_Eigen_Listing(1, negative);
  runtime_units::close(7);
  const auto lines = lines_of(listing);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[1], "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  std::vector<double> found;
  double product = 1;
  for (int k = 0; k < 3; ++k) {
    std::istringstream in(lines[2 + k]);
    double v = 0, e[3];
    std::string dash;
    in >> v >> dash >> e[0] >> e[1] >> e[2];
    found.push_back(v);
    product *= v;
    // The eigenvector of eigenvalue v is column k of R with that eigenvalue.
    const int col = int(std::lround(v * 100)) - 1;
    ASSERT_TRUE(col >= 0 && col < 3) << lines[2 + k];
    const double dot = e[0] * R[0][col] + e[1] * R[1][col] + e[2] * R[2][col];
    EXPECT_NEAR(std::abs(dot), 1.0, 1e-4) << lines[2 + k];
  }
  std::sort(found.begin(), found.end());
  EXPECT_NEAR(found[0], 0.01, 2e-5);
  EXPECT_NEAR(found[1], 0.02, 2e-5);
  EXPECT_NEAR(found[2], 0.03, 2e-5);
  const double det = U[0][0] * (U[1][1] * U[2][2] - U[1][2] * U[2][1]) - U[0][1] * (U[1][0] * U[2][2] - U[1][2] * U[2][0]) +
                     U[0][2] * (U[1][0] * U[2][1] - U[1][1] * U[2][0]);
  EXPECT_NEAR(product, det, 1e-3 * det);
  EXPECT_EQ(lines[6], "    Isotropic temperature factor Uequiv(A**2):   0.0200");
  EXPECT_EQ(lines[7], "    Isotropic temperature factor Bequiv(A**2):   1.5791");
  EXPECT_EQ(lines[9], "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  // The axis of 0.03 is c (z along c* and c here at 10 degrees from it): its angle with b is 90.
  for (int k = 10; k < 13; ++k) {
    std::istringstream in(lines[k]);
    double rms = 0, ga = 0, gb = 0, gc = 0;
    std::string dash;
    in >> rms >> dash >> ga >> gb >> gc;
    EXPECT_TRUE(std::abs(rms - 0.1) < 1e-4 || std::abs(rms - std::sqrt(0.02)) < 1e-4 || std::abs(rms - std::sqrt(0.03)) < 1e-4);
    if (std::abs(rms - std::sqrt(0.03)) < 1e-4) {
      EXPECT_NEAR(gb, 90.0, 1e-3);
      EXPECT_NEAR(gc, 10.0, 1e-2);
    }
  }
  int messages = 0;
  for (const auto& l : lines) messages += l == "   -> Matrix U non-positive definite! ";
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(count_prefix(lines, "     R.M.S. in ANGSTROMS"), 1) << "no r.m.s. block for the second tensor";
  EXPECT_EQ(lines.back(), "") << "the second block ends after its equivalents";
}

// ------------------------------------------------------------- atom coordinates

TEST_F(Exports, AtomCoordinatesFileHoldsTheOrbitsOfInternationalTables) {
  // P n m a: general position 8d, mirror site 4c; I m -3 m: general position 96l, site 2a.
  set_phase(1, "P n m a", {8.48f, 5.40f, 6.96f}, {90, 90, 90});
  auto& ph = cm::Phases(1);
  ph.Nat = 2;
  ph.Jdi = 2;  // the operator images completed by the inversion
  set_atom(1, "O3", "O", {0.085f, 0.026f, 0.806f});
  set_atom(2, "Pb", "PB", {0.188f, 0.25f, 0.167f});
  se::Write_Atm_File(1, 0);
  auto lines = lines_of(code("1.atm"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "TITLE  Atom coordinates of phase no:  1");
  EXPECT_EQ(lines[2], "SPGR P n m a             ");
  EXPECT_EQ(count_prefix(lines, "O3_"), 8);
  EXPECT_EQ(count_prefix(lines, "Pb_"), 4);
  EXPECT_TRUE(contains(lines, "Pb_2     Pb   0.68800 0.25000 0.33300")) << "x+1/2,-y+1/2,-z+1/2 of Pb brought into the cell";

  set_phase(2, "I m -3 m", {4, 4, 4}, {90, 90, 90});
  auto& cubic = cm::Phases(2);
  cubic.Nat = 2;
  cubic.Jdi = 2;
  set_atom(3, "Fe", "FE", {0.0f, 0.0f, 0.0f});
  set_atom(4, "X", "O", {0.1f, 0.2f, 0.3f});
  se::Write_Atm_File(2, 2);
  lines = lines_of(code("2.atm"));
  EXPECT_EQ(count_prefix(lines, "Fe_"), 2);
  EXPECT_EQ(count_prefix(lines, "X_"), 96);
  EXPECT_TRUE(contains(lines, "Fe_2     Fe   0.50000 0.50000 0.50000"));
  // Every image of the general position is a distinct point of the cell, of the atom's species.
  std::vector<std::array<double, 3>> points;
  for (const auto& l : lines)
    if (l.rfind("X_", 0) == 0) {
      EXPECT_EQ(l.substr(8, 5), " O   ") << l;
      std::istringstream in(l.substr(13));
      std::array<double, 3> p{};
      in >> p[0] >> p[1] >> p[2];
      for (double v : p) EXPECT_TRUE(v >= 0 && v < 1) << l;
      for (const auto& q : points)
        EXPECT_GT(std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]), 1e-3) << l;
      points.push_back(p);
    }

  // R -3 m on rhombohedral axes is a primitive group of 12 operators: its
  // letter adds no centring, where the hexagonal setting has 36 images.
  const struct {
    const char* symbol;
    vec3<float> lengths, angles;
    int images;
  } rhombohedral[] = {{"R -3 m:R", {5, 5, 5}, {70, 70, 70}, 12}, {"R -3 m", {5, 5, 13}, {90, 90, 120}, 36}};
  for (const auto& [symbol, lengths, angles, images] : rhombohedral) {
    set_phase(2, symbol, lengths, angles);
    cubic.Nat = 1;
    cubic.Jdi = 2;
    cubic.Cen = 2;
    set_atom(3, "S", "S", {0.11f, 0.23f, 0.37f});
    se::Write_Atm_File(2, 2);
    EXPECT_EQ(count_prefix(lines_of(code("2.atm")), "S_"), images) << symbol;
  }
}

// ------------------------------------------------------------- SHELX file

// The SHELX file of phase 1 in every tabulated setting carries the group of
// the setting as iotbx's SHELX reader takes it (LATT and SYMM, under a cell
// that cctbx makes for the group), where the letter R gave LATT 3 to the
// rhombohedral axes too (a group of order 324 for R -3 m:R) and a centre off
// the origin was left to the LATT sign; and UNIT counts the M images of an
// atom at a general position, where the letter's lattice points multiplied
// them three times over on rhombohedral axes.
TEST_F(Exports, ShelxFileOfEverySettingCarriesItsGroup) {
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  cm::Patterns(1).Lambda(1) = 1.54f;
  cm::Patterns(1).NSPEC = 1;
  scattering_species::ATOM_SPE(1, 1) = 1;
  scattering_species::SPE_SYMB(1, 1) = "FE  ";
  std::ofstream list(suite_testing::scratch_file("settings.txt"));
  std::set<std::string> seen;
  int written = 0;
  for (int h = 1; h <= latx_symmetry_tables::num_spgr_settings; ++h) {
    const latx_symmetry_tables::Spgr_Row_View row = latx_symmetry_tables::spgr_row(h);
    if (!seen.insert(std::string(row.Spg_HM)).second) continue;
    set_phase(1, std::string(row.Spg_HM), {5, 6, 7}, {90, 90, 90});
    auto& ph = cm::Phases(1);
    ph.Nat = 1;
    set_atom(1, "Fe1", "FE", {0.1234f, 0.2345f, 0.3456f});
    se::Write_Ins_File(1, 1, false);
    const std::string name = suite_testing::scratch_file("setting_" + std::to_string(++written) + ".ins");
    fs::rename(code(".ins"), name);
    list << row.Spg_Hall << "|" << name << "\n";
  }
  list.close();
  EXPECT_GE(written, 530);
  const std::string check = R"(import sys
from iotbx.shelx import crystal_symmetry_from_ins
from cctbx import sgtbx
bad = []
for line in open(sys.argv[1]):
    hall, name = line.rstrip('\n').split('|')
    ref = sgtbx.space_group_info('Hall: ' + hall)
    cell = ref.any_compatible_unit_cell(volume=500).parameters()
    text = [('CELL 1.54 %f %f %f %f %f %f' % cell) if l.startswith('CELL') else l for l in open(name)]
    open(name, 'w').write('\n'.join(t.rstrip('\n') for t in text) + '\n')
    g = crystal_symmetry_from_ins.extract_from(name).space_group()
    unit = [int(w) for l in text if l.startswith('UNIT') for w in l.split()[1:]]
    if g != ref.group() or unit != [ref.group().order_z()]:
        bad.append('%s (%s): order %d, UNIT %s' % (name, hall, g.order_z(), unit))
print('\n'.join(bad[:20]), len(bad))
sys.exit(1 if bad else 0)
)";
  EXPECT_TRUE(python_check(check, suite_testing::scratch_file("settings.txt")));
}

// Every atom of anisotropic betas (N_t 2, 3 and 5) goes to the SHELX file
// with its U^ij, where kinds 3 and 5 were written isotropic with their B
// alone (a U of 0 for an atom of B 0); a rigid-body phase keeps B. The U^ij
// are those of the betas and the atoms' B of 0.5 together, (B / 4) G* in
// betas, as the structure factors take them.
TEST_F(Exports, ShelxFileWritesTheTensorOfEveryAnisotropicKind) {
  set_phase(1, "P -1", {5.1f, 6.3f, 7.4f}, {79.3f, 85.2f, 72.4f});
  cm::Patterns(1).Lambda(1) = 1.54f;
  cm::Patterns(1).NSPEC = 1;
  scattering_species::SPE_SYMB(1, 1) = "FE  ";
  auto& ph = cm::Phases(1);
  ph.Nat = 4;
  const std::array<float, 6> beta{0.0062f, 0.0048f, 0.0031f, -0.0017f, 0.0009f, -0.0012f};
  for (int j = 1; j <= 4; ++j) {
    auto& a = set_atom(j, "Fe" + std::to_string(j), "FE", {0.1f * j, 0.2f, 0.3f});
    a.N_t = j == 4 ? 0 : j == 1 ? 2 : j == 2 ? 3 : 5;
    for (int k = 0; k < 6; ++k) a.Atom_Par(13 + k) = beta[k];
    scattering_species::ATOM_SPE(j, 1) = 1;
  }
  const auto& cell = cm::Cells.Phase_Cell(1);
  std::array<float, 6> whole = latx_crystal_metrics::get_betas_from_biso(0.5f, cell);
  for (int k = 0; k < 6; ++k) whole[k] += beta[k];
  const auto u = latx_crystal_metrics::convert_betas_u(whole, cell);
  // U11 on the atom's line, U22 U33 U23 U13 U12 on its continuation
  const std::string first = runtime_format::format_line("(F12.5)", u[0]) + " =";
  const std::string second = std::string(10, ' ') + runtime_format::format_line("(5F12.5)", u[1], u[2], u[5], u[4], u[3]);
  se::Write_Ins_File(1, 1, false);
  auto lines = lines_of(code(".ins"));
  for (const char* label : {"Fe1", "Fe2", "Fe3"}) {
    const auto at =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(label); });
    ASSERT_TRUE(at != lines.end() && at + 1 != lines.end()) << label;
    EXPECT_TRUE(at->ends_with(first)) << *at;
    EXPECT_EQ(*(at + 1), second) << label;
  }
  EXPECT_EQ(count_prefix(lines, "Fe4"), 1);
  EXPECT_TRUE(contains(lines, "Fe4     1      0.40000     0.20000     0.30000    11.00000     0.00633"))
      << "an isotropic atom: B / 8 pi^2";
  ph.Jbt = 4;
  se::Write_Ins_File(1, 1, false);
  lines = lines_of(code(".ins"));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(" ="); }), 0);
}

// ------------------------------------------------------------- magnetic CIF

TEST_F(Exports, MagneticCifParsesWithAnIndependentReader) {
  set_phase(1, "P 1 2/m 1", {5, 6, 7}, {90, 100, 90});
  auto& ph = cm::Phases(1);
  ph.Jbt = 10;
  ph.Isy = 2;
  ph.Nat = 2;
  ph.Aniso_Level = 1;
  auto& mg = cm::Phase_MGp(1);
  mg = {};
  mg.number_bns = text("10.44", 15);
  mg.name_bns = text("P2'/m'", 34);
  mg.transform_from_parent = text("a,b,c;0,0,0", 40);
  mg.transform_to_standard = text("a,b,c;0,0,0", 40);
  mg.centre_code = 2;
  mg.reduced_op_count = 2;
  mg.multiplicity = 4;
  mg.lattice_point_count = 1;
  mg.anti_translation_count = 1;
  mg.op_texts = latx::barray1<std::string>(8);
  mg.ops = latx::barray1<latx_crystallographic_symmetry::Sym_Oper_Type>(8);
  mg.mag_ops = latx::barray1<latx_magnetic_groups::Mag_Sym_Oper_Type>(8);
  const char* ops[8] = {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z", "x+1/2,y,z", "-x+1/2,y,-z", "-x+1/2,-y,-z", "x+1/2,-y,z"};
  const float signs[8] = {1, -1, 1, 0, -1, 1, -1, 1};
  mg.multiplicity = 8;
  for (int k = 1; k <= 8; ++k) {
    mg.op_texts(k) = text(ops[k - 1], 40);
    latx_crystallographic_symmetry::read_xsym(ops[k - 1], 1, mg.ops(k).Rot_Mat, &mg.ops(k).Transl);
    mg.mag_ops(k).phase = signs[k - 1];
  }
  auto& pp = cm::Phase_Patterns(1, 1);
  pp.Prof_Lcode(6) = 1;
  work_arrays::SVALX(1) = 0.0012f;
  auto& fe = set_atom(1, "Fe1", "MFE3", {0.1f, 0.25f, 0.3f});
  fe.N_t = 1;
  fe.Atom_Par(5) = 0.5f;  // site multiplicity 4 of 8 operators, fully occupied
  fe.Atom_Par(4) = 0.7896f;
  fe.Atom_Par(6) = 1.5f;
  fe.Atom_Par(8) = -2.0f;
  fe.Atom_Lcode(6) = 2;
  work_arrays::SVALX(2) = 0.05f;
  auto& o = set_atom(2, "O1", "O", {0.0f, 0.0f, 0.5f});
  o.N_t = 2;
  o.Atom_Par(13) = 0.004f;
  o.Atom_Par(14) = 0.003f;
  o.Atom_Par(15) = 0.002f;
  run_setup::Mult(1) = 4;
  run_setup::Mult(2) = 2;
  o.Atom_Par(5) = 0.2499f;  // within 0.001 of full occupancy
  const std::string name = code("1.mcif");
  se::Write_Mcif_File(name, 1, 1);
  const auto lines = lines_of(name);
  EXPECT_TRUE(contains(lines, "_cell_length_a     5.0000(12)"));
  EXPECT_TRUE(contains(lines, "   3  -x,-y,-z,+1"));
  EXPECT_TRUE(contains(lines, "   4  x,-y,z,-1")) << "a time-reversal value of 0 is -1";
  EXPECT_TRUE(contains(lines, "   2  x+1/2,y,z,-1")) << "the anti-translation in the centring loop";
  EXPECT_TRUE(contains(lines, " Fe1  1.50(5)  0.00000 -2.00000"));
  if (!have_gemmi() || !suite_testing::have_python_module("cctbx")) GTEST_SKIP() << "python3-gemmi or cctbx absent";
  const std::string check =
      "import gemmi, sys\n"
      "b = gemmi.cif.read_file(sys.argv[1])[-1]\n"
      "n = gemmi.cif.as_number\n"
      "assert abs(n(b.find_value('_cell_length_a')) - 5) < 1e-6\n"
      "assert abs(n(b.find_value('_cell_angle_beta')) - 100) < 1e-4\n"
      "assert list(b.find_loop('_space_group_symop.magn_operation_xyz')) == ['x,y,z,+1', '-x,y,-z,-1', '-x,-y,-z,+1', 'x,-y,z,-1']\n"
      "assert list(b.find_loop('_space_group_symop.magn_centering_xyz')) == ['x,y,z,+1', 'x+1/2,y,z,-1']\n"
      "assert list(b.find_loop('_atom_site_label')) == ['Fe1', 'O1']\n"
      "assert list(b.find_loop('_atom_site_type_symbol')) == ['Fe', 'O']\n"
      "u = [n(v) for v in b.find_loop('_atom_site_U_iso_or_equiv')]\n"
      "assert abs(u[0] - 0.01) < 1e-5, u\n"
      "from cctbx import adptbx, uctbx\n"  // the Ueq of the whole tensor in the monoclinic cell, B 0.5 with the betas
      "cell = uctbx.unit_cell((5, 6, 7, 90, 100, 90))\n"
      "u_b = adptbx.u_iso_as_u_star(cell, adptbx.b_as_u(0.5))\n"
      "ueq = adptbx.u_star_as_u_iso(cell, [v / 19.739208802178716 + w for v, w in zip((0.004, 0.003, 0.002, 0, 0, 0), u_b)])\n"
      "assert abs(u[1] - ueq) < 6e-6, (u, ueq)\n"
      "assert [n(v) for v in b.find_loop('_atom_site_occupancy')] == [1.0, 1.0]\n"
      "assert list(b.find_loop('_atom_site_adp_type')) == ['Uiso', 'Uani']\n"
      "assert list(b.find_loop('_atom_site_aniso_label')) == ['O1']\n"
      "assert list(b.find_loop('_atom_site_moment_label')) == ['Fe1']\n"
      "m = [n(v) for v in b.find_loop('_atom_site_moment_crystalaxis_x')]\n"
      "assert m == [1.5], m\n";
  EXPECT_TRUE(python_check(check, name));
}

// A phase of type -10 holds its moments as modulus, phi and theta: the
// magnetic CIF carries their components m_i along the unit crystal axes e_i
// (m = sum m_i e_i). In a monoclinic cell (beta 100, Cartesian x along a, y
// along b, z along c*) a moment of 2 along z has the components
// (-2 cot(beta), 0, 2 / sin(beta)).
TEST_F(Exports, MagneticCifWritesSphericalMomentsAlongTheCrystalAxes) {
  set_phase(1, "P 1 2/m 1", {5, 6, 7}, {90, 100, 90});
  auto& ph = cm::Phases(1);
  ph.Jbt = -10;
  ph.Isy = 2;
  ph.Nat = 1;
  auto& mg = cm::Phase_MGp(1);
  mg = {};
  mg.reduced_op_count = 1;
  mg.multiplicity = 1;
  mg.lattice_point_count = 1;
  mg.op_texts = latx::barray1<std::string>(1);
  mg.ops = latx::barray1<latx_crystallographic_symmetry::Sym_Oper_Type>(1);
  mg.mag_ops = latx::barray1<latx_magnetic_groups::Mag_Sym_Oper_Type>(1);
  mg.op_texts(1) = text("x,y,z", 40);
  latx_crystallographic_symmetry::read_xsym("x,y,z", 1, mg.ops(1).Rot_Mat, &mg.ops(1).Transl);
  mg.mag_ops(1).phase = 1;
  const double beta = 100.0 * M_PI / 180.0;
  struct Case {
    float mod, phi, theta;
    std::array<double, 3> expected;  // components along the unit crystal axes
  };
  const Case cases[] = {
      {2.0f, 0.0f, 90.0f, {2.0, 0.0, 0.0}},                                    // along a
      {2.0f, 90.0f, 90.0f, {0.0, 2.0, 0.0}},                                   // along b
      {2.0f, 0.0f, 0.0f, {-2.0 * std::cos(beta) / std::sin(beta), 0.0, 2.0 / std::sin(beta)}},  // along c*
  };
  for (const Case& c : cases) {
    auto& fe = set_atom(1, "Fe1", "MFE3", {0.1f, 0.25f, 0.3f});
    fe.N_t = 1;
    fe.Atom_Par(5) = 1.0f;
    run_setup::Mult(1) = 1;
    fe.Atom_Par(6) = c.mod;
    fe.Atom_Par(7) = c.phi;
    fe.Atom_Par(8) = c.theta;
    fe.Atom_Lcode(6) = 1;
    work_arrays::SVALX(1) = 0.1f;
    const std::string name = code("1.mcif");
    se::Write_Mcif_File(name, 1, 1);
    const auto lines = lines_of(name);
    const auto row = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return l.starts_with(" Fe1 "); });
    ASSERT_NE(row, lines.rend());
    // the moment row is the last Fe1 row: label and three components
    std::string values = std::regex_replace(row->substr(5), std::regex(R"(\(\d+\))"), "");
    std::istringstream in(values);
    std::array<double, 3> m{};
    in >> m[0] >> m[1] >> m[2];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[k], c.expected[k], 2e-3) << *row;
    // the modulus's deviation scales the components it builds
    EXPECT_NE(row->find('('), std::string::npos) << *row;
  }
}

// The Fourier coefficients of spherical moments in the listing, by their
// components along a, b, c of a monoclinic cell: the real part along c*, the
// imaginary part along b, and a non-magnetic atom left out.
TEST_F(Exports, FourierComponentsOfSphericalMomentsAreListedAlongTheAxes) {
  set_phase(1, "P 1 2/m 1", {5, 6, 7}, {90, 100, 90});
  auto& ph = cm::Phases(1);
  ph.Jbt = -10;
  ph.Nat = 2;
  auto& fe = set_atom(1, "Fe1", "MFE3", {0.1f, 0.25f, 0.3f});
  fe.N_t = 1;
  fe.Atom_Par(6) = 2.0f, fe.Atom_Par(7) = 0.0f, fe.Atom_Par(8) = 0.0f;    // real part along c*
  fe.Atom_Par(9) = 1.5f, fe.Atom_Par(10) = 90.0f, fe.Atom_Par(11) = 90.0f;  // imaginary part along b
  fe.Atom_Par(12) = 0.25f;
  set_atom(2, "O1", "O", {0.3f, 0.0f, 0.1f});
  runtime_units::open(se::Listing_Unit, code(".out"), {.status = "replace", .action = "write"});
  se::List_Fourier_Components(1, 1, 0);
  runtime_units::close(se::Listing_Unit);
  const auto lines = lines_of(code(".out"));
  const auto row = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("    Fe1"); });
  ASSERT_NE(row, lines.end()) << lines.size();
  std::istringstream in(row->substr(10));
  std::array<double, 7> v{};
  for (double& x : v) in >> x;
  const double beta = 100.0 * M_PI / 180.0;
  const std::array<double, 7> expected{-2.0 * std::cos(beta) / std::sin(beta), 0.0, 2.0 / std::sin(beta), 0.0, 1.5, 0.0, 0.25};
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(v[k], expected[k], 2e-4) << *row;
  EXPECT_EQ(count_prefix(lines, "    O1"), 0);
}

// ------------------------------------------------------------- CIF report

TEST_F(Exports, CifReportOfTwoPhasesListsEachSpeciesOnceAndTheHexagonalCellByItsA) {
  set_phase(1, "P 63/m m c", {3.0f, 3.0f, 5.0f}, {90, 90, 120});
  set_phase(2, "F m -3 m", {4.0f, 4.0f, 4.0f}, {90, 90, 90});
  cm::Job_Options.Nph = 2;
  auto& hex = cm::Phases(1);
  hex.Nat = 1;
  hex.Laue = 12;
  hex.Aniso_Level = 1;
  cm::Phases(2).Nat = 2;
  auto& pp = cm::Phase_Patterns(1, 1);
  pp.Prof_Lcode(6) = 1;
  pp.Prof_Lcode(7) = 2;  // b refined on its own and gamma too: both still follow a and the stored 120
  pp.Prof_Lcode(11) = 3;
  work_arrays::SVALX(1) = 0.0012f;
  work_arrays::SVALX(2) = 0.5f;
  work_arrays::SVALX(3) = 0.5f;
  cm::Phase_Patterns(1, 1).Jtyp = 1;
  cm::Phase_Patterns(2, 1).Jtyp = 1;
  auto& fe = set_atom(1, "Fe2", "FE3+", {1.0f / 3, 2.0f / 3, 0.25f});
  fe.Atom_Par(5) = 2.0f / 24;  // occupancies as the control file holds them: site multiplicity over 24 or 192
  fe.N_t = 2;
  fe.Atom_Par(13) = 0.01f;
  fe.Atom_Par(14) = 0.01f;
  fe.Atom_Par(15) = 0.004f;
  fe.Atom_Par(16) = 0.005f;
  set_atom(2, "Fe1", "FE3+", {0, 0, 0}).Atom_Par(5) = 4.0f / 192;
  auto& o = set_atom(3, "O1", "O", {0.25f, 0.25f, 0.25f});
  o.Atom_Par(4) = 0.7896f;
  o.Atom_Par(5) = 8.0f / 192;
  run_setup::Mult(1) = 2;
  run_setup::Mult(2) = 4;
  run_setup::Mult(3) = 8;
  auto& pat = cm::Patterns(1);
  pat.NSPEC = 2;
  pat.Sf_Name(1) = "FE3+";
  pat.Sf_Name(2) = "O   ";
  pat.Sf_Re(1) = 0.945f;
  pat.Sf_Re(2) = 0.5803f;
  for (int a = 1; a <= 3; ++a) scattering_species::ATOM_SPE(a, 1) = a == 3 ? 2 : 1;
  const std::string name = code(".cif");
  se::Write_Cif_Report(name, 2, 1);
  const auto lines = lines_of(name);
  EXPECT_TRUE(contains(lines, "_cell_length_a                       3.0000(12)"));
  EXPECT_TRUE(contains(lines, "_cell_length_b                       3.0000(12)"));
  EXPECT_TRUE(contains(lines, "_cell_angle_gamma                    120.00000"));
  EXPECT_EQ(count_prefix(lines, "FE3+   0.94500"), 1) << "a species is listed in the first phase only";
  EXPECT_EQ(count_prefix(lines, "O      0.58030"), 1);
  EXPECT_TRUE(contains(lines, " O1  0.25000  0.25000  0.25000  0.01000  1.00000 Uiso O     "));
  EXPECT_EQ(lines.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
  if (!have_gemmi()) GTEST_SKIP() << "python3-gemmi absent";
  const std::string check =
      "import gemmi, sys\n"
      "d = gemmi.cif.read_file(sys.argv[1])\n"
      "assert [b.name for b in d] == ['global', 'Phase_1', 'Phase_2'], [b.name for b in d]\n"
      "h = gemmi.make_small_structure_from_block(d['Phase_1'])\n"
      "assert h.spacegroup_hm.replace(' ', '') == 'P63/mmc', h.spacegroup_hm\n"
      "assert abs(h.cell.gamma - 120) < 1e-6 and abs(h.cell.b - 3) < 1e-6\n"
      "fe = h.sites[0]\n"
      "assert fe.type_symbol == 'Fe3+', fe.type_symbol\n"
      "assert abs(fe.occ - 1) < 1e-6, fe.occ\n"
      "assert fe.aniso.nonzero(), 'Uani of Fe2'\n"
      "c = gemmi.make_small_structure_from_block(d['Phase_2'])\n"
      "assert len(d['Phase_2'].find_loop('_symmetry_equiv_pos_as_xyz')) == 192\n"
      "assert [s.label for s in c.sites] == ['Fe1', 'O1']\n"
      "assert list(d['Phase_2'].find_loop('_atom_type_symbol')) == ['O'], 'Fe was listed in phase 1'\n";
  EXPECT_TRUE(python_check(check, name));
}

// The equivalent isotropic U of an anisotropic atom in a triclinic cell is
// that of its whole tensor (cctbx's U_eq of its betas), and its deviation is
// propagated from the refined parameters through the multipliers of the
// codes: beta11 and beta22 refined as one parameter with beta12 as half of
// it, beta33 alone, beta23 against a third, beta13 fixed; each parameter's
// deviation moves its betas together and the parameters are independent.
// The anisotropic loop gives each U^ij its multiplier's part of the
// deviation (beta12 half that of beta11), as the model's codes give it and
// as they are once encoded for the control file. The atom's B, refined as a
// fourth parameter, adds its isotropic tensor to the U^ij and Ueq, and its
// deviation to theirs.
TEST_F(Exports, UequivAndItsDeviationComeFromTheWholeTensor) {
  set_phase(1, "P -1", {5.1f, 6.3f, 7.4f}, {79.3f, 85.2f, 72.4f});
  cm::Job_Options.Nph = 1;
  auto& ph = cm::Phases(1);
  ph.Nat = 1;
  ph.Aniso_Level = 1;
  cm::Phase_Patterns(1, 1).Jtyp = 1;
  auto& cu = set_atom(1, "Cu1", "CU", {0.21f, 0.33f, 0.17f});
  cu.N_t = 2;
  cu.Atom_Par(5) = 1.0f;
  run_setup::Mult(1) = 2;
  const std::array<float, 6> beta{0.0062f, 0.0048f, 0.0031f, -0.0017f, 0.0009f, -0.0012f};
  const std::array<int, 6> number{1, 1, 2, 1, 0, 3};
  const std::array<float, 6> multiplier{1.0f, 1.0f, 1.0f, 0.5f, 0.0f, -1.0f};
  work_arrays::SVALX(1) = 0.0004f;
  work_arrays::SVALX(2) = 0.0003f;
  work_arrays::SVALX(3) = 0.0002f;
  work_arrays::SVALX(4) = 0.05f;
  cu.Atom_Par(4) = 0.9f;
  cu.Atom_Lcode(4) = 4;
  auto& pat = cm::Patterns(1);
  pat.NSPEC = 1;
  pat.Sf_Name(1) = "CU  ";
  scattering_species::ATOM_SPE(1, 1) = 1;
  if (!suite_testing::have_python_module("cctbx")) GTEST_SKIP() << "python3-cctbx absent";
  for (const bool decoded : {true, false}) {
    SCOPED_TRACE(decoded ? "decoded codes" : "encoded codes");
    cm::Job_Options.Codes_Decoded = decoded;
    cu.Atom_Code(4) = decoded ? 1.0f : codewords::Encode_Codeword(4, 1.0f);
    for (int k = 0; k < 6; ++k) {
      cu.Atom_Par(13 + k) = beta[k];
      cu.Atom_Lcode(13 + k) = number[k];
      cu.Atom_Code(13 + k) = decoded ? multiplier[k] : codewords::Encode_Codeword(number[k], multiplier[k]);
    }
    const std::string name = code(".cif");
    se::Write_Cif_Report(name, 1, 1);
    const std::string check = R"(import gemmi, math, sys
from cctbx import adptbx, uctbx
beta = [0.0062, 0.0048, 0.0031, -0.0017, 0.0009, -0.0012, 0.9]  # the six betas and B
groups = {1: ([0, 1, 3], [1, 1, 0.5], 0.0004), 2: ([2], [1], 0.0003), 3: ([5], [-1], 0.0002), 4: ([6], [1], 0.05)}
uc = uctbx.unit_cell((5.1, 6.3, 7.4, 79.3, 85.2, 72.4))
def u(b):
    u_b = adptbx.u_iso_as_u_star(uc, adptbx.b_as_u(b[6]))
    u_star = [v / (2 * math.pi ** 2) + w for v, w in zip(b[:6], u_b)]
    return [adptbx.u_star_as_u_iso(uc, u_star)] + list(adptbx.u_star_as_u_cif(uc, u_star))
def moved(p):
    b = list(beta)
    slots, m, sigma = groups[p]
    for k, f in zip(slots, m): b[k] += f * sigma
    return [x - y for x, y in zip(u(b), u(beta))]
d = {p: moved(p) for p in groups}
want = u(beta)
want_sigma = [math.sqrt(sum(d[p][0] ** 2 for p in d))] + \
             [math.hypot(d[p][k + 1] if p else 0.0, d[4][k + 1]) for k, p in enumerate([1, 1, 2, 1, 0, 3])]
def value(text):
    v, _, e = text.partition('(')
    decimals = len(v.split('.')[1]) if '.' in v else 0
    return float(v), float(e.rstrip(')') or 0) * 10.0 ** -decimals, 10.0 ** -decimals
b = gemmi.cif.read_file(sys.argv[1])[-1]
got = [value(b.find_values('_atom_site_U_iso_or_equiv')[0])] + \
      [value(b.find_values('_atom_site_aniso_U_' + ij)[0]) for ij in ('11', '22', '33', '12', '13', '23')]
for k, ((v, e, unit), w, s) in enumerate(zip(got, want, want_sigma)):
    assert abs(v - w) <= unit, (k, v, w)
    assert abs(e - s) <= 0.5 * unit + 1e-9, (k, e, s, unit)
)";
    EXPECT_TRUE(python_check(check, name));
  }
}

TEST_F(Exports, CifTypeSymbols) {
  const struct {
    const char *label, *typ;
    bool magnetic;
    const char* symbol;
  } cases[] = {{"O1", "O", false, "O     "},   {"Fe2", "FE3+", false, "Fe3+  "}, {"C1a", "QUAD", false, "C     "},
               {"Fe1", "MFE3", true, "Fe    "}, {"Mn1", "MMN2", true, "Mn    "}, {"O2", "O-2", false, "O-2   "}};
  for (const auto& c : cases) EXPECT_EQ(se::Cif_Type_Symbol(text(c.label, 6), text(c.typ, 4), c.magnetic), c.symbol) << c.typ;
}

// CIF values as CIF syntax takes them, each read back by gemmi as the text it stands for.
TEST_F(Exports, CifValuesAreQuotedWhereTheSyntaxNeedsIt) {
  const struct {
    const char *text, *value, *quoted;
  } cases[] = {{"P2'/m'", "P2'/m'", "\"P2'/m'\""},         {"P n' m a'", "\"P n' m a'\"", "\"P n' m a'\""},
               {"x,y,z,+1", "x,y,z,+1", "'x,y,z,+1'"},      {"P 1 2/m 1", "'P 1 2/m 1'", "'P 1 2/m 1'"},
               {"  ", "?", "?"},                           {"_atom", "'_atom'", "'_atom'"},
               {"#1", "'#1'", "'#1'"},                      {"data_x", "'data_x'", "'data_x'"},
               {"Loop_", "'Loop_'", "'Loop_'"},              {"a'b \"c\"", "\"a'b \"c\"\"", "\"a'b \"c\"\""}};
  std::string values = "data_values\nloop_\n_value\n_quoted\n", expected;
  for (const auto& c : cases) {
    EXPECT_EQ(se::Cif_Text(c.text), c.value) << c.text;
    EXPECT_EQ(se::Cif_Quoted(c.text), c.quoted) << c.text;
    values += se::Cif_Text(c.text) + " " + se::Cif_Quoted(c.text) + "\n";
    const std::string t = latx_string_utilities::trim(latx_string_utilities::adjustl(c.text));
    expected += (t.empty() ? std::string("?") : t) + "\n";
  }
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const std::string name = code("values.cif");
  std::ofstream(name) << values;
  std::ofstream(code("values.txt")) << expected;
  const std::string check = "import gemmi, sys\n"
                            "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                            "t = open(sys.argv[1][:-4] + '.txt').read().split('\\n')[:-1]\n"
                            "for tag in ('_value', '_quoted'):\n"
                            "    got = [gemmi.cif.as_string(v) if v != '?' else '?' for v in b.find_loop(tag)]\n"
                            "    assert got == t, (tag, got, t)\n";
  EXPECT_EQ(suite_testing::python_check(check, name), "");
}

TEST_F(Exports, TimeOfFlightProfileCifGivesDSpacingsAndLeavesOutTheExcludedLimits) {
  auto& pat = cm::Patterns(1);
  pat.Uni = 1;
  pat.Job = -1;  // no radiation probe
  pat.NPTS = 4;
  pat.Nex = 1;
  pat.Excl_Low(1) = 2000.0f;
  pat.Excl_High(1) = 3000.0f;  // the point at 3000 lies on the limit: left out
  pat.Glb_Par(1) = 5.0f;
  pat.Dtt1_Eff = 5000.0f;
  resolution_file::Resolution_Data(1).Irf_Zero = 5.0f;
  const float tof[4] = {1010.0f, 3000.0f, 4010.0f, 5010.0f};
  for (int i = 1; i <= 4; ++i) {
    work_arrays::TXV(i, 1) = tof[i - 1];
    work_arrays::Y(i, 1) = 100.0f * i;
    work_arrays::VAR(i, 1) = 100.0f * i;
    work_arrays::YC(i, 1) = 90.0f * i;
    work_arrays::BK(i, 1) = 10.0f;
  }
  const std::string name = code("_prof.cif");
  se::Write_Profile_Cif(name, 0);
  runtime_units::close_all_units();
  const auto lines = lines_of(name);
  EXPECT_TRUE(contains(lines, "data_profile"));
  EXPECT_TRUE(contains(lines, "_pd_block_id      ?"));
  EXPECT_EQ(count_prefix(lines, "_diffrn_radiation_probe"), 0);
  EXPECT_EQ(count_prefix(lines, "_diffrn_radiation_wavelength"), 0);
  EXPECT_TRUE(contains(lines, "_pd_proc_number_of_points      3"));
  if (!have_gemmi()) GTEST_SKIP() << "python3-gemmi absent";
  const std::string check =
      "import gemmi, sys\n"
      "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
      "assert b.name == 'profile'\n"
      "assert list(b.find_loop('_pd_proc_point_id')) == ['1', '3', '4']\n"
      "d = [gemmi.cif.as_number(v) for v in b.find_loop('_pd_proc_d_spacing')]\n"
      "assert d == [0.2, 0.8, 1.0], d\n"
      "assert list(b.find_loop('_pd_proc_intensity_total')) == ['100(10)', '300(17)', '400(20)']\n";
  EXPECT_TRUE(python_check(check, name));
}

// ------------------------------------------------------------- viewer files

TEST_F(Exports, ViewerFileCommandsColoursSpeciesAndInstructions) {
  set_phase(1, "P n m a", {8, 5, 7}, {90, 90, 90});
  auto& ph = cm::Phases(1);
  ph.Phase_Name = text("PbSO4 VIEW 0 0 1 BKG WHITE", 164);
  ph.Cell_Info = text("#BOX -0.5 1.5 0 1 0 1", 80);
  ph.Nat = 2;
  set_atom(1, "Fe1", "FE+3", {0.1f, 0.2f, 0.3f}).Atom_Comment = text("# color deeppink     BOND Fe O 0 2.2 CONN Fe O", 80);
  set_atom(2, "O-", "O-2", {0.5f, 0.5f, 0.5f}).Atom_Comment = text("# COLOR RED Ball", 80);
  const std::string name = code("1.tdw");
  ASSERT_TRUE(se::Open_Replace(131, name));
  se::Write_Viewer_File(1, 0, 131, 0);
  se::Write_Viewer_File(1, 0, 140, 1);  // a block for a file that was not opened: nothing happens
  runtime_units::close(131);
  const auto lines = lines_of(name);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[3], "CELL     8.000000    5.000000    7.000000  90.0000  90.0000  90.0000  ");
  EXPECT_EQ(lines[4], text("BOX -0.5 1.5 0 1 0 1", 79));
  EXPECT_EQ(lines[5], "VIEW 0 0 1");
  EXPECT_EQ(lines[6], "BKG  1.00 1.00 1.00 1.00");
  EXPECT_EQ(lines[7], "ATOM Fe1     Fe      0.10000  0.20000  0.30000   color  1.00 0.08 0.57 1.00");
  EXPECT_EQ(lines[8], "ATOM O-      O-      0.50000  0.50000  0.50000   COLOR RED Ball") << "RED not at the end";
  EXPECT_EQ(lines[9], text("BOND Fe O 0 2.2 CONN Fe O", 59)) << "the BOND line keeps the CONN part";
  EXPECT_EQ(lines[10], text("CONN Fe O", 43));
  EXPECT_FALSE(fs::exists(suite_testing::scratch_file("fort.140")));

  const struct {
    const char* typ;
    const char* species;
  } species[] = {{"FE+3", "Fe  "}, {"C4+", "C   "}, {"O-2", "O-  "}, {"Mn", "Mn  "}};
  for (const auto& s : species) EXPECT_EQ(se::Viewer_Species(text(s.typ, 4)), s.species);
  // A magnetic site names the element of its form factor, not the M of the form factor's name
  // (MNI2 would be manganese, MGD3 magnesium); a nuclear type keeps the rule above.
  const struct {
    const char* typ;
    const char* species;
  } magnetic[] = {{"MMN2", "Mn  "}, {"MNI2", "Ni  "}, {"MGD3", "Gd  "}, {"MV3", "V   "}, {"JCE3", "Ce  "},
                  {"MN", "Mn  "}, {"MN+2", "Mn  "}, {"MO", "Mo  "}, {"FE+3", "Fe  "}};
  for (const auto& s : magnetic) EXPECT_EQ(se::Viewer_Magnetic_Species(text(s.typ, 4)), s.species) << s.typ;
}

TEST_F(Exports, MagneticBlockAndSpinParts) {
  const mat3<int> identity = latx_math_3d::identity3<int>();
  const mat3<int> two_b{{-1, 0, 0, 0, 1, 0, 0, 0, -1}};
  const mat3<int> inversion{{-1, 0, 0, 0, -1, 0, 0, 0, -1}};
  EXPECT_EQ(se::Magnetic_Operator_Text(identity, 1), "u,v,w");
  EXPECT_EQ(se::Magnetic_Operator_Text(two_b, 1), "-u,v,-w");
  EXPECT_EQ(se::Magnetic_Operator_Text(two_b, -1), "u,-v,w");
  EXPECT_EQ(se::Magnetic_Operator_Text(inversion, 1), "u,v,w");
  EXPECT_EQ(se::Magnetic_Operator_Text(inversion, -1), "-u,-v,-w");

  set_phase(1, "C 1 c 1", {5, 5, 5}, {90, 90, 90});
  auto& ph = cm::Phases(1);
  ph.Jbt = 1;
  ph.Nat = 2;
  ph.Nvk = 4;
  ph.Nvk_Neg = "Y";
  ph.PVK(1, 1) = 0.5f;
  ph.PVK(2, 3) = 0.5f;
  auto& a1 = set_atom(1, "Fe1", "MFE3", {0.1f, 0.2f, 0.3f});
  a1.Atom_Par(6) = 1.0f;
  a1.Atom_Par(7) = 2.0f;
  a1.Atom_Par(8) = 3.0f;
  a1.Vek = 1;
  a1.Mag = 1;
  set_atom(2, "Fe1b", "MFE3", {0.1f, 0.2f, 0.3009f}).Vek = -2;
  const std::string name = code("1.tdw");
  ASSERT_TRUE(se::Open_Replace(131, name));
  se::Write_Viewer_File(1, 0, 131, -1);
  runtime_units::close(131);
  const auto lines = lines_of(name);
  EXPECT_EQ(lines[2], "SPACEG C 1") << "a magnetic file of a group whose centre is not stored";
  EXPECT_EQ(count_prefix(lines, "K  "), 2) << "Nvk -4: the vectors come with their opposites";
  EXPECT_TRUE(contains(lines, "LATTICE C"));
  EXPECT_TRUE(contains(lines, "SYMM  x,y,z"));
  EXPECT_EQ(count_prefix(lines, "MATOM "), 1) << "two atoms on one site";
  EXPECT_TRUE(contains(lines, "SKP           1  1  1.00000  2.00000  3.00000    0.00000  0.00000  0.00000    0.00000  "));
  EXPECT_EQ(count_prefix(lines, "SKP           2  0"), 1);
  EXPECT_EQ(lines.back(), "}");

  // Domain files: a MAGDOM operator diag(-1, 1, -1) turns the moments, a MAGDOMT x+1/2 moves the atoms.
  ph.Nat = 1;
  ph.Dom_Set = 1;
  auto& set = cm::Mag_Domains(1);
  set = {};
  set.N_Dom = 2;
  for (int i = 1; i <= 3; ++i) {
    set.Dom_Rot(i, i, 1) = 1;
    set.Dom_Rot(i, i, 2) = i == 2 ? 1 : -1;
  }
  se::Write_Domain_Viewer_Files(1);
  const auto dom2 = lines_of(code("_ph1_dom2.tdw"));
  EXPECT_EQ(dom2[0], "!   FILE for Tridraw: Magnetic Domain # 2");
  EXPECT_EQ(dom2[2], "SPACEG C 1 c 1             ") << "domain files name the whole group";
  EXPECT_TRUE(contains(dom2, "SKP           1  1 -1.00000  2.00000 -3.00000    0.00000  0.00000  0.00000    0.00000  "));
  set.Full_Op = true;
  set.Dom_Tr(1, 1) = 0.5f;
  a1.Atom_Par(1) = 0.75f;
  se::Write_Domain_Viewer_Files(1);
  const auto dom1 = lines_of(code("_ph1_dom1.tdw"));
  EXPECT_EQ(count_prefix(dom1, "MATOM Fe1     Fe      1.25000  0.20000  0.30000"), 1) << "positions are not brought back";
  set.Twin = true;
  fs::remove(code("_ph1_dom1.tdw"));
  se::Write_Domain_Viewer_Files(1);
  EXPECT_FALSE(fs::exists(code("_ph1_dom1.tdw"))) << "twins get no file";
}

// ------------------------------------------------------------- symmetry modes

TEST_F(Exports, ModeStructuresMoveTheAtomsAndWriteACflFileTheLibraryReads) {
  set_phase(1, "P 1 2/m 1", {4, 5, 6}, {90, 95, 90});
  auto& ph = cm::Phases(1);
  ph.Jbt = 6;
  ph.Nat = 2;
  ph.N_Vmodes = 3;
  ph.N_Amodes = 2;
  ph.Jdi = 0;
  ph.Amode_Flag(1) = 1;
  ph.Amode_Flag(2) = -1;
  ph.Furth_Name(1) = text("A1", 14);
  ph.Furth_Name(2) = text("A2", 14);
  auto& pp = cm::Phase_Patterns(1, 1);
  pp.Prof_Par(98) = 0.5f;
  pp.Prof_Par(99) = 0.1f;
  pp.Prof_Lcode(98) = 1;
  work_arrays::SVALX(1) = 0.02f;
  set_atom(1, "Ti1", "TI", {0.0f, 0.0f, 0.0f});
  set_atom(2, "O1", "O", {0.5f, 0.0f, 0.5f});
  cm::Vmode_Table = latx::barray2<cm::Vmode_Type>(3, 1);
  const auto vmode = [](int c, int m, const char* atm, float coeff, vec3<float> v) {
    auto& e = cm::Vmode_Table(c, 1);
    e.Nm = m;
    e.Atm = text(atm, 6);
    e.Irrep = text("GM1+", 12);
    e.Coeff = coeff;
    e.Vx = v[0];
    e.Vy = v[1];
    e.Vz = v[2];
  };
  vmode(1, 1, "Ti1", 0.1f, {1, 0, 0});
  vmode(2, 1, "Ti1", 0.1f, {0, 0, 1});  // two entries of one mode on one atom add up
  vmode(3, 2, "O1", 0.2f, {0, 1, 0});
  runtime_units::open(7, suite_testing::scratch_file("modes.out"));
  runtime_units::open(8, suite_testing::scratch_file("modes.sum"));
  se::Write_Mode_Structures(1, 2);
  runtime_units::close(7);
  runtime_units::close(8);
  EXPECT_NEAR(cm::Atoms(1).Atom_Par(1), 0.05f, 1e-6);
  EXPECT_NEAR(cm::Atoms(1).Atom_Par(3), 0.05f, 1e-6);
  EXPECT_NEAR(cm::Atoms(2).Atom_Par(2), 0.02f, 1e-6);
  EXPECT_TRUE(fs::exists(code("_1_mode_1.tdw")));
  EXPECT_FALSE(fs::exists(code("_1_mode_2.tdw"))) << "flag -1: no viewer file";
  const auto arrows = lines_of(code("_1_mode_1.tdw"));
  EXPECT_TRUE(contains(arrows, "arrow_disp"));
  EXPECT_EQ(count_prefix(arrows, "MATOM "), 1) << "only the moved atom gets an arrow";
  EXPECT_TRUE(contains(arrows, text("MSYM -u,v,-w, 0.0", 80)));

  latx_structure_files::Cell_Type cell;
  latx_structure_files::Space_Group_Type spg;
  latx_structure_files::Atom_List_Type atoms;
  latx_structure_files::Read_Structure_File(code("_1.cfl"), cell, spg, atoms);
  ASSERT_FALSE(latx_structure_files::err_strfiles) << latx_structure_files::err_strfiles_mess;
  EXPECT_NEAR(cell.angles[1], 95.0f, 1e-4);
  EXPECT_EQ(spg.SG_Num, 10);
  ASSERT_EQ(atoms.natoms, 2);
  EXPECT_NEAR(atoms.atoms(1).x[0], 0.05f, 1e-5);
  EXPECT_NEAR(atoms.atoms(1).x_std[0], 0.002f, 1e-5) << "0.1 x 0.02, the deviation of the refined amplitude";
  EXPECT_NEAR(atoms.atoms(2).x[1], 0.02f, 1e-5);
  EXPECT_NEAR(atoms.atoms(2).x_std[1], 0.0f, 1e-7) << "an amplitude not refined";
}

// ------------------------------------------------------------- other programs

TEST_F(Exports, InputsOfTheDrawingAndChargeFlippingPrograms) {
  set_phase(1, "F m -3 m", {4, 4, 4}, {90, 90, 90});
  auto& ph = cm::Phases(1);
  ph.Nat = 3;
  ph.Jvi = 2;
  set_atom(1, "Fe", "FE", {0, 0, 0}).Atom_Par(5) = 0.5f;
  set_atom(2, "O1", "O", {0.5f, 0.5f, 0.5f});
  set_atom(3, "Cu1a", "O", {0.25f, 0.25f, 0.25f});
  auto& pat = cm::Patterns(1);
  pat.Sf_Name(1) = "FE  ";
  pat.Sf_Name(2) = "O   ";
  scattering_species::ATOM_SPE(1, 1) = 1;
  scattering_species::ATOM_SPE(2, 1) = 2;
  scattering_species::ATOM_SPE(3, 1) = 2;
  se::Write_Sch_File(1);
  auto lines = lines_of(code("1.sch"));
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0].substr(75), "   F");
  EXPECT_EQ(lines[12], "Fe  1   0.00000   0.00000   0.00000");
  EXPECT_EQ(lines[13], "O 1     0.50000   0.50000   0.50000");
  EXPECT_EQ(lines[14], "Cu 1a   0.25000   0.25000   0.25000");
  ph.Jvi = 1;
  se::Write_Sch_File(1);
  lines = lines_of(code("1.sch"));
  const std::vector<std::string> tail(lines.end() - 7, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"DUPL  1-X,1-Y,1-Z", "DUPL X, 1/2+Y, 1/2+Z    ", "DUPL 1/2+X, Y, 1/2+Z    ",
                                            "DUPL 1/2+X, 1/2+Y, Z    ", "BOX    0.05  0.05  0.05", "ADD", "END"}));
  EXPECT_EQ(count_prefix(lines, "SYMM "), 24);

  // m-3m with F: 192 general positions; the occupancies are m/M times 48
  // times the chemical ones, O1 on 4b (1.0) the fullest site: Fe half on 4a,
  // O1 full and the O on 8c half, Fe2 O8.
  se::Write_Superflip_File(1);
  {
    const suite_testing::in_scratch_dir here;  // edma.input goes to the working directory
    se::Write_Edma_File(1);
  }
  const auto spf = lines_of(code(".spf"));
  const auto edma = lines_of(suite_testing::scratch_file("edma.input"));
  EXPECT_TRUE(contains(spf, "composition   Fe2  O8"));
  EXPECT_TRUE(contains(spf, text("x  y  z", 48)));
  EXPECT_TRUE(contains(spf, "fbegin  " + code(".fou")));
  EXPECT_EQ(count_prefix(spf, "-x  -y  -z"), 1);
  EXPECT_TRUE(contains(edma, "composition   Fe2  O8")) << "the same composition in both files";
  EXPECT_EQ(edma.back(), "endsymmetry");

  // R -3 m on rhombohedral axes is primitive: the drawing file adds no
  // centring to its operators and the composition counts the 12 images of a
  // general position, where its letter added the two centrings of the
  // hexagonal setting and 36 atoms.
  const struct {
    const char* symbol;
    vec3<float> lengths, angles;
    int centrings;
    const char* composition;
  } rhombohedral[] = {{"R -3 m:R", {5, 5, 5}, {70, 70, 70}, 0, "composition   Fe12"},
                      {"R -3 m", {5, 5, 13}, {90, 90, 120}, 2, "composition   Fe36"}};
  for (const auto& [symbol, lengths, angles, centrings, composition] : rhombohedral) {
    set_phase(1, symbol, lengths, angles);
    ph.Nat = 1;
    ph.Jvi = 1;
    set_atom(1, "Fe", "FE", {0.11f, 0.23f, 0.37f});
    se::Write_Sch_File(1);
    lines = lines_of(code("1.sch"));
    EXPECT_EQ(count_prefix(lines, "DUPL 1/3+X, 2/3+Y, 2/3+Z") + count_prefix(lines, "DUPL 2/3+X, 1/3+Y, 1/3+Z"),
              centrings)
        << symbol;
    se::Write_Superflip_File(1);
    EXPECT_TRUE(contains(lines_of(code(".spf")), composition)) << symbol;
  }
}

}  // namespace
