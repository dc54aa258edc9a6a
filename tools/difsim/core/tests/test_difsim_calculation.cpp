// Difsim's pattern calculation, offscreen: the points and the layout of the
// pattern file, the refusals that write nothing, the listing, and the
// supercell: undisplaced it gives the unit-cell pattern (N1 N2 N3 times, by
// the 1/V of the intensities), displaced its Bragg intensities fall by the
// Debye-Waller factor of the displacements' variance.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "difsim_calculation.h"
#include "difsim_input.h"
#include "difsim_settings.h"
#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace dc = difsim_calculation;
namespace ds = difsim_settings;
namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
using ds::settings;

std::string trim(const std::string& text) { return lsu::trim(text); }

class DifsimCalculation : public testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    fs::current_path(suite_testing::scratch_path());
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gui::WKitStart();
    settings = {};
    dc::random_seeds.reset();
    ds::Set_Default_Settings();
    fs::copy_file(std::string(SUITE_TEST_DATA) + "/pbso4.cfl", "pbso4.cfl", fs::copy_options::overwrite_existing);
    lsu::assign_text(settings.input_file, "pbso4.cfl");
    lsu::assign_text(settings.base_name, "pbso4");
    difsim_input::Read_Pattern_Input();
    lsu::assign_text(settings.output_file, "pbso4_dfsm.dat");
  }
  void TearDown() override {
    gui::WKitShutdown();
    fs::current_path(start_);
  }
  // Calculates; the text of the error box, or empty.
  std::string calculate() {
    kt::Responder boxes({kt::Response{}});
    dc::Calculate_Powder_Pattern();
    return boxes.seen().empty() ? std::string() : boxes.seen()[0].text;
  }

 private:
  fs::path start_;
};

// |F|^2 of the reflections of the last calculation by their indices.
std::map<std::array<int, 3>, float> intensities_by_hkl() {
  std::map<std::array<int, 3>, float> f2;
  for (int r = 1; r <= dc::reflections.nref; ++r) {
    const auto& ref = dc::reflections.Ref(r);
    f2[{ref.h[0], ref.h[1], ref.h[2]}] = ref.f_calc * ref.f_calc;
  }
  return f2;
}

std::vector<float> profile() {
  std::vector<float> y;
  for (int i = 1; i <= dc::pattern.npts; ++i) y.push_back(dc::pattern.y(i));
  return y;
}

TEST_F(DifsimCalculation, PatternFileHoldsTheRangeAndEightPointsALine) {
  settings.tth_min = 1.0f;
  settings.step = 0.05f;
  settings.tth_max = 140.0f;
  settings.background = 20.0f;
  ds::Set_Max_Sinthl();
  ASSERT_EQ(calculate(), "");
  EXPECT_EQ(settings.command_state, 0);
  ASSERT_EQ(dc::pattern.npts, 2781);
  EXPECT_FLOAT_EQ(dc::pattern.x(2781), 140.0f);
  std::ifstream in("pbso4_dfsm.dat");
  std::string title, range, line;
  std::getline(in, title);
  std::getline(in, range);
  EXPECT_EQ(title, "!PbSO4 starting model of the round robin  => lambda,Ls,Gs:  1.9090 3000.0 2000.0");
  EXPECT_EQ(range, "    1.0000    0.0500  140.0000");
  std::vector<double> counts;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_EQ(line.size(), lines <= 347 ? 128u : 80u) << "line " << lines;
    std::istringstream values(line);
    for (double v; values >> v;) counts.push_back(v);
  }
  EXPECT_EQ(lines, 348) << "2781 points: 347 full lines and 5 points";
  ASSERT_EQ(counts.size(), 2781u);
  EXPECT_NEAR(counts[0], 20.0, 1e-3) << "the background alone far below the first reflection";
  EXPECT_GT(*std::max_element(counts.begin(), counts.end()), 25.0);
  const std::string listing = suite_testing::read_file("pbso4.powder");
  EXPECT_NE(listing.find(" => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN\n"), std::string::npos);
  EXPECT_NE(listing.find(" => Lambda:    1.90900\n"), std::string::npos);
  EXPECT_EQ(trim(settings.title), "PbSO4 starting model of the round robin; NEUTRONS:");

  // A range that is not a whole number of steps keeps the integer part plus 1.02.
  settings.tth_max = 140.03f;
  ASSERT_EQ(calculate(), "");
  EXPECT_EQ(dc::pattern.npts, 2781);
  settings.tth_max = 140.06f;
  ASSERT_EQ(calculate(), "");
  EXPECT_EQ(dc::pattern.npts, 2782);
}

// Nickel, one atom at the origin of F m -3 m: every allowed reflection has the
// same |F|, so with unit-area peaks the area under each isolated peak is
// proportional to m / (sin^2 theta cos theta), and its top sits at the Bragg
// angle of the cell.
TEST_F(DifsimCalculation, PeaksOfNickelHaveTheBraggPositionsAndTheAreasOfTheirMultiplicities) {
  std::ofstream("ni.cfl") << "Title nickel\nCell 3.524 3.524 3.524 90 90 90\nSpgr F m -3 m\nJobtype neutrons\n"
                             "Lambda 1.56\nPattern 1.00 0.02 140.00\nBackgd 0.0\nSize_LG 4900 600\n"
                             "Atom Ni Ni 0 0 0 0 1\n";
  lsu::assign_text(settings.input_file, "ni.cfl");
  lsu::assign_text(settings.base_name, "ni");
  difsim_input::Read_Pattern_Input();
  lsu::assign_text(settings.output_file, "ni_dfsm.dat");
  ASSERT_EQ(calculate(), "");
  const std::map<std::array<int, 3>, int> multiplicity = {{{1, 1, 1}, 8},  {{2, 0, 0}, 6}, {{2, 2, 0}, 12},
                                                          {{3, 1, 1}, 24}, {{2, 2, 2}, 8}, {{4, 0, 0}, 6},
                                                          {{3, 3, 1}, 24}};
  ASSERT_EQ(dc::reflections.nref, 7);
  const double lambda = 1.56, a = 3.524, step = 0.02;
  double first_ratio = 0.0;
  for (int r = 1; r <= dc::reflections.nref; ++r) {
    const auto& ref = dc::reflections.Ref(r);
    std::array<int, 3> key = {std::abs(ref.h[0]), std::abs(ref.h[1]), std::abs(ref.h[2])};
    std::sort(key.rbegin(), key.rend());
    ASSERT_TRUE(multiplicity.count(key)) << key[0] << key[1] << key[2];
    EXPECT_EQ(ref.mult, multiplicity.at(key));
    EXPECT_NEAR(ref.f_calc, dc::reflections.Ref(1).f_calc, 1e-3 * ref.f_calc);
    const double d = a / std::sqrt(key[0] * key[0] + key[1] * key[1] + key[2] * key[2]);
    const double sin_theta = lambda / (2.0 * d), two_theta = 2.0 * std::asin(sin_theta) * 180.0 / M_PI;
    if (two_theta > 140.0 - 2.5) continue;  // (331) at 149.5 degrees: generated up to sin(75)/lambda, not drawn
    // The top within one step of the Bragg angle; the area within 2.5 degrees of it.
    int top = 1;
    double area = 0.0;
    for (int i = 1; i <= dc::pattern.npts; ++i) {
      if (std::fabs(dc::pattern.x(i) - two_theta) > 2.5) continue;
      if (dc::pattern.y(i) > dc::pattern.y(top) || std::fabs(dc::pattern.x(top) - two_theta) > 2.5) top = i;
      area += dc::pattern.y(i) * step;
    }
    EXPECT_NEAR(dc::pattern.x(top), two_theta, step) << key[0] << key[1] << key[2];
    const double ratio = area / (ref.mult / (sin_theta * sin_theta * std::cos(std::asin(sin_theta))));
    if (r == 1) first_ratio = ratio;
    EXPECT_NEAR(ratio / first_ratio, 1.0, 0.01) << key[0] << key[1] << key[2];
  }
}

// The occupancies of a file are read on the scale of its fullest site, taken
// as full: PbSO4 with every occupancy doubled or halved, and nickel with 1.0
// on 4a of F m -3 m (the site fraction 1/48 times 48), give the structure
// factors of the file as m/M, where they gave four times, a quarter and 48^2
// times them; the listing gives the factor and the site. A negative occupancy
// is refused, and the structure held stays.
TEST_F(DifsimCalculation, OccupanciesAreReadOnTheScaleOfTheFullestSite) {
  const std::string lead_sulphate = suite_testing::read_file("pbso4.cfl");
  const auto scaled = [&](const char* factor) {
    std::string text = lead_sulphate;
    for (const char* occ : {"0.50000", "1.00000"})
      for (std::size_t at = text.find(occ); at != std::string::npos; at = text.find(occ, at + 1)) {
        std::ostringstream value;
        value << std::stof(occ) * std::stof(factor);
        text.replace(at, 7, value.str());
      }
    return text;
  };
  const std::string nickel = "Title nickel\nCell 3.524 3.524 3.524 90 90 90\nSpgr F m -3 m\nJobtype neutrons\n"
                             "Lambda 1.56\nPattern 10.00 0.05 100.00\nAtom Ni Ni 0 0 0 0.4 ";
  const struct {
    const char* name;
    std::string as_m_over_M, with_factor;
    const char* note;
  } cases[] = {
      {"doubled", lead_sulphate, scaled("2"), "m/M times 2.00000 times the chemical occupancy: the fullest site, of Pb,"},
      {"halved", lead_sulphate, scaled("0.5"), "m/M times 0.50000 times the chemical occupancy: the fullest site, of Pb,"},
      {"nickel", nickel + "0.0208333\n", nickel + "1.0\n",
       "m/M times 48.00000 times the chemical occupancy: the fullest site, of Ni,"},
  };
  const auto calculated = [&](const std::string& text) {
    std::ofstream("case.cfl") << text;
    lsu::assign_text(settings.input_file, "case.cfl");
    lsu::assign_text(settings.base_name, "case");
    difsim_input::Read_Pattern_Input();
    lsu::assign_text(settings.output_file, "case_dfsm.dat");
    EXPECT_EQ(calculate(), "");
    return intensities_by_hkl();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto want = calculated(c.as_m_over_M);
    EXPECT_EQ(suite_testing::read_file("case.powder").find(" => The occupancies are "), std::string::npos);
    const auto got = calculated(c.with_factor);
    ASSERT_EQ(got.size(), want.size());
    ASSERT_GE(want.size(), 5u);
    for (const auto& [hkl, f2] : want) EXPECT_NEAR(got.at(hkl), f2, 1e-4f * f2 + 1e-6f) << hkl[0] << hkl[1] << hkl[2];
    const std::string note = std::string(" => The occupancies are the site fraction ") + c.note + " is taken as full\n";
    EXPECT_NE(suite_testing::read_file("case.powder").find(note), std::string::npos)
        << suite_testing::read_file("case.powder");
  }
  std::ofstream("negative.cfl") << nickel + "-0.02\n";
  lsu::assign_text(settings.input_file, "negative.cfl");
  {
    kt::Responder boxes({kt::Response{}});
    difsim_input::Read_Pattern_Input();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "Error in negative.cfl: Atom Ni (line 7) has a negative occupancy (the occupancy "
                                    "-0.02000 on its site of m/M = 4/192), where no site holds less than nothing");
  }
  EXPECT_EQ(settings.command_state, 1);
  ASSERT_EQ(settings.atoms.natoms, 1);
  EXPECT_FLOAT_EQ(settings.atoms.atoms(1).occ, 1.0f) << "the structure read before stays";

  // A CIF's negative chemical occupancy is refused too, where it was read as
  // the whole site; one typed in the dialog is refused by the calculation.
  std::ofstream("negative.cif") << "data_ni\n_cell_length_a 3.524\n_cell_length_b 3.524\n_cell_length_c 3.524\n"
                                   "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                   "_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n_atom_site_label\n"
                                   "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
                                   "Ni 0 0 0 -0.5\n";
  lsu::assign_text(settings.input_file, "negative.cif");
  {
    kt::Responder boxes({kt::Response{}});
    difsim_input::Read_Pattern_Input();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "Error in negative.cif: Atom Ni (line 15) has a negative occupancy (the chemical "
                                    "occupancy -0.50000), where no site holds less than nothing");
  }
  EXPECT_EQ(settings.command_state, 1);
  settings.atoms.atoms(1).occ = -0.0208333f;
  EXPECT_EQ(calculate(), "Atom Ni has a negative occupancy (the occupancy -0.02083 on its site of m/M = 4/192), "
                         "where no site holds less than nothing");
  EXPECT_EQ(settings.command_state, 1);
}

// A Gaussian width whose square U tan^2 + V tan + W + GS^2 / cos^2 is negative is taken as 0, as
// the refinement program and the calculator take it: the pattern of such a law is that of a
// Gaussian width of 0 at every reflection (no Gaussian size, U = V = W = 0), its peaks at their
// Bragg angles, where the reflections were left out and the pattern held the background alone.
TEST_F(DifsimCalculation, AGaussianWidthOfNegativeSquareIsTakenAsZero) {
  std::ofstream("ni.cfl") << "Title nickel\nCell 3.524 3.524 3.524 90 90 90\nSpgr F m -3 m\nJobtype neutrons\n"
                             "Lambda 1.56\nPattern 1.00 0.02 140.00\nBackgd 0.0\nSize_LG 300 600\n"
                             "UVWX 0.0 -0.5 0.01 0.0\nAtom Ni Ni 0 0 0 0 1\n";
  lsu::assign_text(settings.input_file, "ni.cfl");
  lsu::assign_text(settings.base_name, "ni");
  difsim_input::Read_Pattern_Input();
  lsu::assign_text(settings.output_file, "ni_dfsm.dat");
  ASSERT_EQ(calculate(), "");
  // The tops of (111) and (200) within one step of their Bragg angles.
  for (const double d : {3.524 / std::sqrt(3.0), 3.524 / 2.0}) {
    const double two_theta = 2.0 * std::asin(1.56 / (2.0 * d)) * 180.0 / M_PI;
    int top = 0;
    for (int i = 1; i <= dc::pattern.npts; ++i)
      if (std::fabs(dc::pattern.x(i) - two_theta) < 2.0 && (top == 0 || dc::pattern.y(i) > dc::pattern.y(top))) top = i;
    ASSERT_GT(top, 0);
    EXPECT_NEAR(dc::pattern.x(top), two_theta, 0.02);
    EXPECT_GT(dc::pattern.y(top), 100.0f * dc::pattern.y(1)) << two_theta;
  }
  const std::vector<float> negative = profile();
  settings.U = settings.V = settings.W = 0.0f;
  settings.gaussian_size = 1.0e30f;
  ASSERT_EQ(calculate(), "");
  EXPECT_TRUE(profile() == negative);
}

TEST_F(DifsimCalculation, NoAtomsOrNoRangeIsSaidAndNothingWritten) {
  const auto nothing_written = [] { return !fs::exists("pbso4_dfsm.dat") && !fs::exists("pbso4.powder"); };
  settings.tth_max = settings.tth_min;
  EXPECT_NE(calculate(), "");
  EXPECT_EQ(settings.command_state, 1);
  EXPECT_TRUE(nothing_written());
  settings.tth_max = 100.0f;
  settings.step = 0.0f;
  EXPECT_NE(calculate(), "");
  EXPECT_TRUE(nothing_written());
  settings.step = 0.05f;
  settings.atoms.natoms = 0;
  EXPECT_EQ(calculate(), "No atoms was defined!");
  EXPECT_EQ(settings.command_state, 1);
  EXPECT_TRUE(nothing_written());
}

// A wavelength so short that the range holds more reflections than can be
// listed is said, and nothing is written: not a pattern of the background
// alone, calculated on a list cut to nothing.
TEST_F(DifsimCalculation, ARangeOfMoreReflectionsThanCanBeListedIsSaid) {
  for (const float lambda : {0.01f, 1.0e-20f, 1.0e-45f}) {
    settings.lambda = lambda;
    ds::Set_Max_Sinthl();
    const std::string said = calculate();
    EXPECT_NE(said.find("reflections, more than the 10000000 that can be listed"), std::string::npos)
        << lambda << ": " << said;
    EXPECT_EQ(settings.command_state, 1);
    EXPECT_FALSE(fs::exists("pbso4_dfsm.dat") || fs::exists("pbso4.powder")) << lambda;
  }
  settings.lambda = 0.3f;
  ds::Set_Max_Sinthl();
  EXPECT_EQ(calculate(), "");
  EXPECT_GT(dc::reflections.nref, 10000);
}

TEST_F(DifsimCalculation, SupercellAtomsAreLabelledByTheirCellAndFullyOccupied) {
  settings.supercell_active = true;
  settings.N1 = 2;
  settings.N2 = settings.N3 = 1;
  settings.random_distortion = 0.0f;
  ASSERT_TRUE(dc::Generate_Random_Supercell());
  ASSERT_EQ(dc::working_atoms.natoms, 48) << "24 positions in the cell of P n m a";
  EXPECT_EQ(trim(dc::working_atoms.atoms(1).label), "Pb_000000");
  EXPECT_EQ(trim(dc::working_atoms.atoms(25).label), "Pb_010000");
  for (int n = 1; n <= 48; ++n) EXPECT_FLOAT_EQ(dc::working_atoms.atoms(n).occ, 1.0f);
  EXPECT_FLOAT_EQ(dc::super_cell.lengths[0], 2.0f * 8.48f);
  EXPECT_EQ(dc::super_group.Multiplicity, 1);
}

TEST_F(DifsimCalculation, UndisplacedSupercellGivesTheUnitCellPattern) {
  settings.tth_max = 80.0f;
  ds::Set_Max_Sinthl();
  ASSERT_EQ(calculate(), "");
  const std::vector<float> unit = profile();
  const auto unit_f2 = intensities_by_hkl();
  settings.supercell_active = true;
  settings.N1 = settings.N2 = settings.N3 = 2;
  settings.random_distortion = 0.0f;
  ASSERT_EQ(calculate(), "");
  const std::vector<float> super = profile();
  ASSERT_EQ(super.size(), unit.size());
  const float peak = *std::max_element(unit.begin(), unit.end());
  for (std::size_t i = 0; i < unit.size(); ++i)
    ASSERT_NEAR(super[i], 8.0f * unit[i], 2e-4f * 8.0f * peak) << "point " << i;
  // Reflections of the supercell that are not reflections of the cell have F = 0.
  for (int r = 1; r <= dc::reflections.nref; ++r) {
    const auto& h = dc::reflections.Ref(r).h;
    if (h[0] % 2 != 0 || h[1] % 2 != 0 || h[2] % 2 != 0) {
      ASSERT_LT(dc::reflections.Ref(r).f_calc, 1e-3f * std::sqrt(peak));
    }
  }
  EXPECT_GT(unit_f2.size(), 50u);
}

TEST_F(DifsimCalculation, DisplacedSupercellLosesBraggIntensityByTheDebyeWallerFactor) {
  settings.tth_max = 60.0f;
  ds::Set_Max_Sinthl();
  ASSERT_EQ(calculate(), "");
  const auto unit_f2 = intensities_by_hkl();
  const int n = 2;
  const float D = 1.0f;
  settings.supercell_active = true;
  settings.N1 = settings.N2 = settings.N3 = n;
  settings.random_distortion = D;
  dc::random_seeds = {{111, 67890}};
  ASSERT_EQ(calculate(), "");
  const auto super_f2 = intensities_by_hkl();
  // Uniform displacements over a box of side D: variance D^2/12 along each axis.
  const double sigma2 = D * D / 12.0;
  double sum_ratio = 0.0, sum_weight = 0.0;
  double largest_unit = 0.0;
  for (const auto& [h, f2] : unit_f2) largest_unit = std::max<double>(largest_unit, f2);
  for (const auto& [h, f2] : unit_f2) {
    if (f2 < 0.05 * largest_unit) continue;
    const auto found = super_f2.find({n * h[0], n * h[1], n * h[2]});
    if (found == super_f2.end()) continue;
    const double s2 = std::pow(h[0] / 8.48, 2) + std::pow(h[1] / 5.398, 2) + std::pow(h[2] / 6.958, 2);
    const double dw = std::exp(-16.0 * M_PI * M_PI * sigma2 * s2 / 4.0);
    const double ratio = found->second / (std::pow(n, 6) * f2);
    sum_ratio += f2 * ratio / dw;
    sum_weight += f2;
  }
  ASSERT_GT(sum_weight, 0.0);
  // 192 atoms: over seeds the mean ratio scatters by some 6 %.
  EXPECT_NEAR(sum_ratio / sum_weight, 1.0, 0.06);
}

}  // namespace
