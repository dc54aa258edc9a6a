// The spin-density grid of a point moment, and the distance and bond-valence step on the published structure of anglesite,
// PbSO4 (Pnma; J. K. Nimmo, Acta Cryst. B37 (1981) 431, positions as refined
// in the IUCr Rietveld round robin, R. J. Hill, J. Appl. Cryst. 25 (1992) 589):
// distances checked against the metric of the cell, bond-valence sums against
// the values of the bond-valence model for this structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "control_model.h"
#include "final_output.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_geometry.h"
#include "latx_math_general.h"
#include "run_files.h"
#include "runtime_units.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace {

namespace cm = control_model;
namespace fo = final_output;

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string text_of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Site {
  const char *label, *typ;
  float x, y, z, b, occ;
  int spc;
};
constexpr Site Anglesite[5] = {
    {"Pb", "PB", 0.1879f, 0.25f, 0.1673f, 1.48f, 0.5f, 1}, {"S", "S", 0.0654f, 0.25f, 0.6841f, 0.48f, 0.5f, 2},
    {"O1", "O", -0.0956f, 0.25f, 0.5952f, 1.68f, 0.5f, 3}, {"O2", "O", 0.1867f, 0.25f, 0.5432f, 1.35f, 0.5f, 3},
    {"O3", "O", 0.0815f, 0.0270f, 0.8086f, 1.32f, 1.0f, 3}};
constexpr float Cell[3] = {8.4802f, 5.3967f, 6.9581f};

class Distances_Bvs_Test : public testing::Test {
 protected:
  void SetUp() override {
    suite_testing::scratch_path();
    cm::Job_Options = {};
    cm::Job_Options.Nph = 1;
    cm::Patterns(1) = {};
    cm::Patterns(1).Temp = 295.0f;
    run_dimensions::MaxPARAM = 10;
    work_arrays::Allocate_Work_Arrays();
    run_files::codfil = suite_testing::scratch_file("pbso4");
    run_files::codfil.resize(run_files::Name_Width, ' ');
    auto& ph = cm::Phases(1);
    ph = {};
    ph.Phase_Name = "PbSO4 anglesite" + std::string(149, ' ');
    ph.Nat = 5;
    ph.Jdi = 3;
    ph.SpG_Symbol = "P n m a" + std::string(13, ' ');
    ph.Max_dst = 3.2f;
    ph.Max_ang = 1.6f;
    ph.BVS_Key = "BVS";
    ph.N_cations = 2;
    ph.N_anions = 1;
    ph.Cation_Name(1) = "PB+2";
    ph.Cation_Name(2) = "S+6 ";
    ph.Anion_Name(1) = "O-2 ";
    ph.Tolerance = 20.0f;
    latx_crystal_metrics::set_crystal_cell({Cell[0], Cell[1], Cell[2]}, {90, 90, 90}, cm::Cells.Phase_Cell(1), "A");
    cm::Cells.Phase_Cell(1).lengths_std = {0.0002f, 0.0001f, 0.0002f};
    for (int i = 1; i <= 5; ++i) {
      const Site& s = Anglesite[i - 1];
      auto& a = cm::Atoms(i);
      a = {};
      a.Atom = s.label + std::string(6 - std::string(s.label).size(), ' ');
      a.Typ = s.typ + std::string(4 - std::string(s.typ).size(), ' ');
      a.Atom_Par(1) = s.x, a.Atom_Par(2) = s.y, a.Atom_Par(3) = s.z, a.Atom_Par(4) = s.b, a.Atom_Par(5) = s.occ;
      a.Spc = s.spc;
    }
    // x of Pb refined as parameter 1 with a deviation of 0.0002.
    cm::Atoms(1).Atom_Lcode(1) = 1;
    work_arrays::SVALX(1) = 0.0002f;
  }
  void TearDown() override {
    runtime_units::close_all_units();
    work_arrays::Deallocate_Work_Arrays();
  }
};

// The distance between two sites in the orthorhombic cell.
float distance(const Site& a, float bx, float by, float bz) {
  const float dx = (a.x - bx) * Cell[0], dy = (a.y - by) * Cell[1], dz = (a.z - bz) * Cell[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
float distance(const Site& a, const Site& b) { return distance(a, b.x, b.y, b.z); }

// The bond-valence sum of the summary file's line of the atom: the value before the last "(".
double summary_sum(const std::string& text, const std::string& label) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first != label) continue;
    const std::string head = line.substr(0, line.rfind('('));
    return std::stod(head.substr(head.find_last_of(' ') + 1));
  }
  return -1.0;
}

TEST_F(Distances_Bvs_Test, AnglesiteDistancesAndBondValenceSums) {
  const suite_testing::in_scratch_dir here;
  fo::Distances_And_Bvs(1);
  EXPECT_FLOAT_EQ(latx_math_general::epsg, 1.0e-5f);  // the default tolerance is back

  // The generated structure file: cell, group, atoms at their columns, instructions.
  const auto cfl = lines_of(suite_testing::scratch_file("pbso4_1.cfl"));
  ASSERT_GE(cfl.size(), 18u);
  EXPECT_EQ(cfl[1], "Title  CFL-file generated from Quarvel for phase: PbSO4 anglesite");
  EXPECT_TRUE(std::regex_match(cfl[3], std::regex("Cell   8\\.480\\d*\\(\\d+\\) 5\\.396\\d*\\(\\d+\\) 6\\.958\\d*\\(\\d+\\)"
                                                  "  90\\.0+  90\\.0+  90\\.0+")))
      << cfl[3];
  EXPECT_EQ(cfl[5], "SpGR  P n m a");
  // Value texts start at columns 19, 33, 47, 61 and 75, a plain value with
  // a blank before it when not negative; the refined x carries its deviation.
  const std::string& pb = cfl[8];
  EXPECT_EQ(pb.substr(0, 18), "Atom Pb     PB+2  ");
  EXPECT_EQ(pb.substr(18, 8), "0.18790(");
  EXPECT_EQ(pb.substr(32, 8), " 0.25000");
  EXPECT_EQ(pb.substr(46, 8), " 0.16730");
  EXPECT_EQ(pb.substr(60, 8), " 1.48000");
  EXPECT_EQ(pb.substr(74, 8), " 0.50000");
  EXPECT_EQ(cfl[10].substr(0, 18), "Atom O1     O-2   ");
  EXPECT_EQ(std::vector<std::string>(cfl.end() - 5, cfl.end()),
            (std::vector<std::string>{"!   Nexdist instructions", "DISTANCE ", "RESTRAINTS ", "DMAX   3.2000  1.6000",
                                      "TOL   20.0000"}));

  // Distances: the S-O bonds on the mirror plane as the metric gives them,
  // found both in the coordination record and in the listing.
  const auto& info = latx_geometry::Coordination_Info;
  ASSERT_EQ(info.Num_Atoms, 5);
  for (const int o : {3, 4}) {
    const float d = distance(Anglesite[1], Anglesite[o - 1]);
    bool found = false;
    for (int k = 1; k <= info.Neighbour_Count(2); ++k)
      found = found || (info.Neighbour_Index(k, 2) == o && std::abs(info.Neighbour_Distance(k, 2) - d) < 1e-3f);
    EXPECT_TRUE(found) << "S-" << Anglesite[o - 1].label << " " << d;
  }
  const std::string dis = text_of(suite_testing::scratch_file("pbso4_1.dis"));
  EXPECT_NE(dis.find("====== PROGRAM NEXDIST ======"), std::string::npos);
  EXPECT_NE(dis.find(" => PARVAL (Numfile/Temperature):         1   295.000"), std::string::npos);
  char s_o1[16];
  std::snprintf(s_o1, sizeof s_o1, "%.4f", distance(Anglesite[1], Anglesite[2]));
  EXPECT_NE(dis.find(s_o1), std::string::npos) << s_o1;

  // Bond-valence sums of the summary file. S: its four bonds computed here,
  // with the S(6+)-O parameters R0 = 1.624, b = 0.37 (Brese & O'Keeffe, Acta
  // Cryst. B47 (1991) 192); O3 and its mirror image at y = 1/2 - y.
  const std::string bvs = text_of(suite_testing::scratch_file("pbso4_1_sum.bvs"));
  const Site &S = Anglesite[1], &O3 = Anglesite[4];
  const float bonds[4] = {distance(S, Anglesite[2]), distance(S, Anglesite[3]), distance(S, O3),
                          distance(S, O3.x, 0.5f - O3.y, O3.z)};
  double s_sum = 0.0;
  for (float d : bonds) s_sum += std::exp((1.624 - d) / 0.37);
  EXPECT_NEAR(summary_sum(bvs, "S"), s_sum, 0.005) << bvs;
  EXPECT_NEAR(summary_sum(bvs, "Pb"), 1.95, 0.1) << bvs;  // ten Pb-O bonds up to 3.2 angstrom
  EXPECT_TRUE(std::ifstream(suite_testing::scratch_file("LATX_Restraints_1.tpcr")).good());
}

TEST_F(Distances_Bvs_Test, FailuresCloseFilesAndRestoreTheTolerance) {
  const suite_testing::in_scratch_dir here;
  // An atom without charge: the bond-valence tables cannot be set.
  cm::Phases(1).Cation_Name(1) = "PB  ";
  fo::Distances_And_Bvs(1);
  EXPECT_FLOAT_EQ(latx_math_general::epsg, 1.0e-5f);
  auto dis = lines_of(suite_testing::scratch_file("pbso4_1.dis"));
  ASSERT_FALSE(dis.empty());
  EXPECT_EQ(dis.back(), " => PROGRAM NEXDIST finished in error!");
  // An unknown group: the structure file says so and nothing else is written.
  std::remove(suite_testing::scratch_file("pbso4_1.dis").c_str());
  cm::Phases(1).SpG_Symbol = "unknown" + std::string(13, ' ');
  fo::Distances_And_Bvs(1);
  const auto cfl = lines_of(suite_testing::scratch_file("pbso4_1.cfl"));
  ASSERT_EQ(cfl.size(), 7u);
  EXPECT_EQ(cfl[5], " Space group unknown! Calculation impossible!");
  EXPECT_FALSE(std::ifstream(suite_testing::scratch_file("pbso4_1.dis")).good());
  EXPECT_FLOAT_EQ(latx_math_general::epsg, 1.0e-5f);
  for (int u = 1; u < 100; ++u)
    if (u < 5 || u > 8) {
      EXPECT_FALSE(runtime_units::unit_opened(u)) << u;
    }
}

}  // namespace

// ------------------------------------------------------------------ spin density

namespace {

// The coefficients of a unit point moment at (1/4, 0, 0): F(h) = exp(2 pi i h x0).
void point_coefficient(int, int, int, int, int, int, const float h[3], float, float& A, float& B) {
  const float angle = 6.2831853f * 0.25f * h[0];
  A = std::cos(angle);
  B = std::sin(angle);
}

TEST(Spin_Density_Test, PointMomentGivesARealPeakOnAPowerOfTwoGrid) {
  suite_testing::scratch_path();
  run_files::codfil = suite_testing::scratch_file("spin");
  run_files::codfil.resize(run_files::Name_Width, ' ');
  run_dimensions::MaxREFLX = 20000;
  auto& ph = cm::Phases(1);
  ph = {};
  latx_crystallographic_symmetry::Set_SpaceGroup("P 1", ph.Space_Group);
  latx_crystal_metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, cm::Cells.Phase_Cell(1));
  fo::Service = {};
  fo::Service.Spin_Density_Coefficient = point_coefficient;
  fo::Write_Spin_Density_File(1, 1, 0, 1);
  fo::Service = {};
  std::ifstream in(suite_testing::scratch_file("spin_dens.pgrid"), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 10 / 0.2 = 50 points per axis (2 x 20 indices fit), raised to 64.
  constexpr int n = 64, n3 = n * n * n;
  ASSERT_EQ(bytes.size(), 152u + 4u * n3);
  int sizes[4];
  std::memcpy(sizes, bytes.data() + 112, sizeof sizes);
  EXPECT_EQ(sizes[0], n);
  EXPECT_EQ(sizes[1], n);
  EXPECT_EQ(sizes[2], n);
  EXPECT_EQ(sizes[3], n3);
  std::vector<float> rho(n3);
  std::memcpy(rho.data(), bytes.data() + 152, 4u * n3);
  const auto top = std::max_element(rho.begin(), rho.end()) - rho.begin();
  const int i = static_cast<int>(top % n), j = static_cast<int>(top / n % n), k = static_cast<int>(top / (n * n));
  // rho(x) = (1/V) sum F(h) exp(-2 pi i h.x): the peak sits at the moment's
  // site, x = 1/4 being grid point 16.
  EXPECT_EQ(i, 16);
  EXPECT_EQ(j, 0);
  EXPECT_EQ(k, 0);
  // A point density: the peak stands far above everything away from it.
  EXPECT_GT(rho[top], 50.0f * std::abs(rho[(i + n / 2) % n + n * (n / 2)]));
}

}  // namespace
