// The modules of Thermex on small cases worked by hand: structure factors,
// observation readers, the cost set-up, the partial costs and the output files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "latx_atomic_tables.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_geometry.h"
#include "latx_peak_shapes.h"
#include "latx_refinement_codes.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"
#include "thermex_costs.h"
#include "thermex_observations.h"
#include "thermex_outputs.h"
#include "thermex_state.h"
#include "latx_structure_factors.h"

namespace obs = thermex_observations;
namespace costs = thermex_costs;
namespace st = thermex_state;
namespace rc = latx_refinement_codes;
using latx_string_utilities::fit_width;

namespace {

// Fills a list whose entries count from 1, as the library's readers expect; the pre-increment puts
// the first text at line(1). Each text goes through fit_width with 256, so tests can write short
// literals.
latx_structure_files::File_List_Type lines_of(std::initializer_list<std::string> lines) {
  latx_structure_files::File_List_Type list;
  list.nlines = static_cast<int>(lines.size());
  list.line.allocate(latx::bounds{1, list.nlines});
  int i = 0;
  for (const std::string& l : lines) list.line(++i) = fit_width(l, 256);
  return list;
}

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path is returned to a reader.
std::string write_scratch(const std::string& name, const std::string& text) {
  const std::string path = suite_testing::scratch_file(name);
  std::ofstream(path) << text;
  return path;
}

// A file that cannot be opened gives an empty vector, not an error. Callers therefore assert the
// number of lines before they index into the result.
std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A structure of the given group and cell with atoms (label, species, position, B, occupancy).
struct Atom_Spec {
  const char* label;
  const char* species;
  latx_math_3d::vec3<float> x;
  float biso;
  float occ;
};

// Replaces the global group, cell and atom list that the library calls in the tests work on. The
// group must be set before the loop, because the site multiplicity of each atom is computed from
// it. All cell angles are 90 degrees. Charges are not set here, even for a species such as C+4; a
// test that needs them assigns them afterwards.
void set_structure(const char* group, latx_math_3d::vec3<float> lengths, std::initializer_list<Atom_Spec> atoms) {
  latx_crystallographic_symmetry::Set_SpaceGroup(group, st::SpG);
  latx_crystal_metrics::set_crystal_cell(lengths, {90.0f, 90.0f, 90.0f}, st::Cell);
  latx_atoms::Allocate_Atom_List(static_cast<int>(atoms.size()), st::Atoms);
  int i = 0;
  for (const Atom_Spec& s : atoms) {
    auto& a = st::Atoms.atoms(++i);
    a.label = fit_width(s.label, 20);
    a.scat_symbol = fit_width(s.species, 4);
    // The chemical symbol is the species up to its charge sign: "PB+2" gives "PB". With no sign,
    // find_first_of returns npos and substr keeps the whole text, so "FE" stays "FE".
    a.chem_symbol = fit_width(std::string(s.species).substr(0, std::string(s.species).find_first_of("+-")), 2);
    a.x = s.x;
    a.biso = s.biso;
    a.occ = s.occ;
    a.site_mult = latx_crystallographic_symmetry::get_multip_pos(a.x, st::SpG);
  }
}

// Replaces the global reflection list. The s of each reflection comes from st::Cell, so a test
// that depends on s must call set_structure first; otherwise the cell left by an earlier test is
// used.
void reflections_of(std::initializer_list<latx_math_3d::vec3<int>> hkl) {
  obs::Obs_Reflections.nref = static_cast<int>(hkl.size());
  obs::Obs_Reflections.Ref.allocate(latx::bounds{1, obs::Obs_Reflections.nref});
  int i = 0;
  for (const auto& h : hkl) {
    auto& r = obs::Obs_Reflections.Ref(++i);
    // Clears the observed and calculated values, so tests can rely on f_calc being 0 until they
    // set it or run a calculation.
    r = {};
    r.h = h;
    r.s = latx_reflections_utilities::hs_i(h, st::Cell);
  }
}

}  // namespace

TEST(StructureFactors, BodyCentredIronByHand) {
  // Fe at the origin of I m -3 m: F = 2 b exp(-B s^2). The library sums the
  // reduced operators times the centring factor, so its lists hold only the
  // reflections the lattice allows (h + k + l even).
  set_structure("I m -3 m", {2.87f, 2.87f, 2.87f}, {{"Fe", "FE", {0.0f, 0.0f, 0.0f}, 0.4f, 2.0f / 96.0f}});
  // In this cubic cell s^2 = (h^2 + k^2 + l^2) / (4 a^2). For 1 1 0 that is 2 / (4 x 2.87^2) =
  // 0.0607, so the thermal factor is exp(-0.4 x 0.0607) = 0.976. The occupancy 2/96 is the
  // multiplicity of the origin site over that of a general position.
  reflections_of({{1, 1, 0}, {2, 2, 0}, {2, 0, 0}, {2, 1, 1}});
  float b = 0.0f;
  latx_atomic_tables::Get_Fermi_Length("FE", b);
  // Stops the test if the lookup left b at 0, since the expected values below are all proportional
  // to b.
  ASSERT_GT(b, 0.9f);
  latx_structure_factors::Setup_Structure_Factors(obs::Obs_Reflections, st::Atoms, st::SpG, "NUC", 0.0f);
  latx_structure_factors::Calc_Structure_Factors(st::Atoms, st::SpG, obs::Obs_Reflections, "NUC", 0.0f);
  ASSERT_FALSE(latx_structure_factors::sf_error);
  for (int r = 1; r <= 4; ++r) {
    const auto& ref = obs::Obs_Reflections.Ref(r);
    EXPECT_NEAR(ref.f_calc, 2.0f * b * std::exp(-0.4f * ref.s * ref.s), 1.0e-4f) << r;
  }
  // X-rays: the form factor at s of 110 against the table's coefficients summed
  // by hand, with the anomalous terms of Fe at the Cu wavelength (f'' is kept
  // times the centring factor 2 x 2).
  latx_structure_factors::Setup_Structure_Factors(obs::Obs_Reflections, st::Atoms, st::SpG, "XRA", 1.54f);
  latx_structure_factors::Calc_Structure_Factors(st::Atoms, st::SpG, obs::Obs_Reflections, "XRA", 1.54f);
  const float s = obs::Obs_Reflections.Ref(1).s;
  latx_atomic_tables::Fill_Xray_FF_Table();
  float f = 0.0f;
  for (const auto& row : latx_atomic_tables::Xray_FF_Table)
    if (latx_string_utilities::trim(row.Symb) == "fe") {
      // The tabulated form factor is c plus four terms a exp(-b s^2). If no row matched, f would
      // stay 0 and the comparison below would fail.
      f = row.c;
      for (int i = 1; i <= 4; ++i) f += row.a(i) * std::exp(-row.b(i) * s * s);
    }
  const float fp = latx_structure_factors::AFP(1), fpp = latx_structure_factors::AFPP(1) / 4.0f;
  EXPECT_LT(fp, 0.0f) << "Fe scatters Cu radiation anomalously";
  // The real part is f + f' and the imaginary part f''. The factor 2 counts the two atoms of the
  // centred cell, and the exponential is the same thermal factor as in the neutron case.
  EXPECT_NEAR(obs::Obs_Reflections.Ref(1).f_calc,
              2.0f * std::sqrt((f + fp) * (f + fp) + fpp * fpp) * std::exp(-0.4f * s * s), 1.0e-3f);
}

// Compares the update for a list of moved atoms with a calculation from scratch. The first full
// calculation must come before the move, so that the update starts from the old position of atom
// 2.
TEST(StructureFactors, OneMovedAtomUpdatesLikeAFullCalculation) {
  set_structure("P 21 21 21", {5.0f, 6.0f, 7.0f},
                {{"C1", "C", {0.1f, 0.2f, 0.3f}, 1.0f, 1.0f}, {"O1", "O", {0.35f, 0.15f, 0.05f}, 1.2f, 1.0f}});
  reflections_of({{1, 0, 0}, {1, 1, 1}, {2, 1, 3}, {0, 3, 2}});
  // Set up for this structure, as the program does before its first calculation.
  latx_structure_factors::Setup_Structure_Factors(obs::Obs_Reflections, st::Atoms, st::SpG, "NUC", 0.0f);
  latx_structure_factors::Calc_Structure_Factors(st::Atoms, st::SpG, obs::Obs_Reflections, "NUC");
  st::Atoms.atoms(2).x = {0.4f, 0.12f, 0.11f};
  // The array holds the number of the moved atom, counted from 1, and the argument after it says
  // how many entries of the array are used.
  latx_structure_factors::Structure_Factors_By_Mode(obs::Obs_Reflections, st::Atoms, st::SpG, std::array<int, 1>{2}, 1,
                                                       "CO", "NUC");
  // The updated values are copied out because the full calculation below writes to the same f_calc
  // fields.
  std::vector<float> by_mode;
  for (int r = 1; r <= 4; ++r) by_mode.push_back(obs::Obs_Reflections.Ref(r).f_calc);
  latx_structure_factors::Calc_Structure_Factors(st::Atoms, st::SpG, obs::Obs_Reflections, "NUC");
  for (int r = 1; r <= 4; ++r) EXPECT_NEAR(by_mode[static_cast<std::size_t>(r - 1)], obs::Obs_Reflections.Ref(r).f_calc, 1.0e-5f);
}

TEST(Observations, SingleReflectionFiles) {
  set_structure("P 1", {5.0f, 5.0f, 5.0f}, {});
  // The error flag is global and a failed read in another test can leave it set, so it is cleared
  // before reading.
  obs::Obs_Error = false;
  // The .int layout has a title, a comment and the wavelength, then one line per reflection:
  // indices, intensity, sigma, three further numbers and the angle 2theta.
  const std::string int_file =
      write_scratch("data.int", "title\ncomment\n1.5406\n1 0 0 100.0 2.0 0 0 0 20.0\n0 0 1 -5.0 1.0 0 0 0 10.0\n");
  obs::Read_Obs_Reflections(int_file, st::Cell, st::SpG, true, obs::Obs_Reflections);
  ASSERT_EQ(obs::Obs_Reflections.nref, 2);
  EXPECT_FLOAT_EQ(obs::Obs_Wavelength, 1.5406f);
  // The s value comes from the angle in the file and not from the cell: sin(10 degrees) / 1.5406 =
  // 0.1127, while the 5 A cell would give 0.1 for 1 0 0.
  EXPECT_NEAR(obs::Obs_Reflections.Ref(1).s, std::sin(10.0 * M_PI / 180.0) / 1.5406, 1.0e-6);
  EXPECT_FLOAT_EQ(obs::Obs_Reflections.Ref(2).f_obs, 0.00001f);  // negative in a .int file
  EXPECT_EQ(obs::Obs_Reflections.Ref(2).h[2], 1);                 // file order kept
  // This format has no header and no angle, so s follows from the cell: 0.2 for 2 0 0, 0.1 for 1 0
  // 0 and 0.141 for 1 1 0. The lines are out of order on purpose, to show the sorting.
  const std::string hkl = write_scratch("data.hkl", "2 0 0 50.0 1.0\n1 0 0 -3.0 1.0\n1 1 0 20.0 0.5\n");
  obs::Read_Obs_Reflections(hkl, st::Cell, st::SpG, true, obs::Obs_Reflections);
  ASSERT_EQ(obs::Obs_Reflections.nref, 3);
  EXPECT_EQ(obs::Obs_Reflections.Ref(1).h[0], 1);  // sorted by sin(theta)/lambda
  EXPECT_FLOAT_EQ(obs::Obs_Reflections.Ref(1).f_obs, -3.0f);
  EXPECT_EQ(obs::Obs_Reflections.Ref(3).h[0], 2);
  // The sum is over absolute values: 50 + 3 + 20 = 73, where a signed sum would give 67.
  EXPECT_FLOAT_EQ(obs::Obs_Sum, 73.0f);
  // A missing file must raise the flag and also empty the list, so the three reflections read
  // before cannot be taken for new data.
  obs::Read_Obs_Reflections(suite_testing::scratch_file("missing.hkl"), st::Cell, st::SpG, true, obs::Obs_Reflections);
  EXPECT_TRUE(obs::Obs_Error);
  EXPECT_EQ(obs::Obs_Reflections.nref, 0);
}

TEST(Observations, GroupedReflectionsAreMergedByEquivalence) {
  set_structure("P m -3 m", {4.0f, 4.0f, 4.0f}, {});
  obs::Obs_Error = false;
  // Each line holds the indices, an intensity, a sigma and a group number. Lines with zeros are
  // members waiting for the line that carries the intensity of the group: 1 0 0 and 0 1 0 wait for
  // 0 0 1 with its 350.
  const std::string file = write_scratch("groups.dat",
                                         "1 0 0 0.0 0.0 1\n0 1 0 0.0 0.0 1\n0 0 1 350.0 12.0 1\n1 1 0 80.0 3.0 2\n"
                                         "1 1 1 0.0 0.0 3\n");
  obs::Read_Obs_Groups(file, st::Cell, st::SpG, true, obs::Obs_Groups, obs::Obs_Reflections);
  ASSERT_FALSE(obs::Obs_Error);
  ASSERT_EQ(obs::Obs_Groups.Group_Count, 2);  // the last line closes no group
  const auto& g = obs::Obs_Groups.Groups(1);
  EXPECT_EQ(g.Member_Count, 3);
  EXPECT_FLOAT_EQ(g.Gobs, 350.0f);
  EXPECT_FLOAT_EQ(g.SGobs, 12.0f);
  // In the cubic group 1 0 0, 0 1 0 and 0 0 1 are equivalent, so the three members all point to
  // reflection 1. The group still counts three members, while the reflection list holds only 1 0 0
  // and 1 1 0.
  EXPECT_EQ(g.Member_Refs(1), 1);
  EXPECT_EQ(g.Member_Refs(3), 1);
  EXPECT_EQ(obs::Obs_Reflections.nref, 2);
  EXPECT_EQ(obs::Obs_Groups.Groups(2).Member_Refs(1), 2);
  // Each group enters the sum once, however many members it has: 350 + 80.
  EXPECT_FLOAT_EQ(obs::Obs_Sum, 430.0f);
}

TEST(Observations, ProfileIntensityFile) {
  obs::Obs_Error = false;
  // Cleared beforehand, so that the 4 checked below must come from the second line of the file and
  // cannot be left over.
  obs::Nref_Considered = 0;
  std::string text = "title\n  3   4\nx\nx\n";
  // Every point takes two lines. The first gives, from its third number on, the first and last
  // reflection, the intensity and the variance, and ends with 2theta; the second gives the profile
  // coefficients in columns of twelve after 24 blanks.
  text += "0 0 1 2 100.0 4.0 0.0 5.0 20.0\n" + std::string(24, ' ') + "      0.5000      0.2500\n";
  text += "0 0 2 3 50.0 2.0 0.0 5.0 20.1\n" + std::string(24, ' ') + "      0.1000      0.9000\n";
  text += "0 0 4 5 10.0 1.0 0.0 5.0 20.2\n" + std::string(24, ' ') + "      1.0000      1.0000\n";
  write_scratch("prof.spr", text);
  obs::Read_Spr_File(suite_testing::scratch_file("prof"));
  ASSERT_FALSE(obs::Obs_Error) << obs::Obs_Message;
  EXPECT_EQ(obs::Nref_Considered, 4);
  EXPECT_EQ(obs::Obs_Profile.Points_Announced, 3);
  EXPECT_EQ(obs::Obs_Profile.Points_In_Use, 2);  // the third reaches reflection 5
  EXPECT_FLOAT_EQ(obs::Obs_Profile.Total_Intensity, 150.0f);
  // The mean runs over all three announced points, (4 + 2 + 1) / 3, although the total intensity,
  // 100 + 50, leaves out the point that is not in use.
  EXPECT_FLOAT_EQ(obs::Obs_Profile.Mean_Variance, 7.0f / 3.0f);
  EXPECT_FLOAT_EQ(obs::Obs_Profile.Points(2).Coefficients[1], 0.9f);
  EXPECT_FLOAT_EQ(obs::Obs_Profile.Points(1).Two_Theta, 20.0f);
  // The reader takes the name without its extension and adds .spr itself, as the message shows.
  // The flag was still false after the first read, so the failure seen here belongs to this call.
  obs::Read_Spr_File(suite_testing::scratch_file("none"));
  EXPECT_TRUE(obs::Obs_Error);
  EXPECT_EQ(latx_string_utilities::trim(obs::Obs_Message),
            " Error reading the profile intensity file: " + suite_testing::scratch_file("none") + ".spr");
}

TEST(CostSetUp, OptiLinesChooseAndWeighTheCosts) {
  // The coordination cost counts neighbours of the other sign: the atom has a charge.
  set_structure("P 1", {5.0f, 5.0f, 5.0f}, {{"C1", "C+4", {0.1f, 0.2f, 0.3f}, 1.0f, 1.0f}});
  st::Atoms.atoms(1).charge = 4.0f;
  // Each pair is a cost number and the weight expected for it after normalisation.
  struct Case {
    std::initializer_list<std::string> lines;
    std::vector<std::pair<int, float>> weights;
  };
  // Weights are divided by their sum, so 3 and 1 become 0.75 and 0.25. A cost named without a
  // number counts as 1. A second OPTI line replaces the first, which is why dis-restr drops to 0
  // in the fourth case. The last two cases differ only in order: coordination gets a weight only
  // when the COORDINATION line has been read before the OPTI line.
  const Case cases[] = {
      {{"OPTI f2obs-f2cal 3 dis-restr 1"}, {{0, 0.75f}, {2, 0.25f}}},
      {{"opti f2obs-f2cal dis-restr 1"}, {{0, 0.5f}, {2, 0.5f}}},
      {{"OPTI powder_wprofile 0.5 f2obs-f2cal 1.5"}, {{11, 0.25f}, {0, 0.75f}}},
      {{"OPTI dis-restr 1", "OPTI ang-restr 2"}, {{2, 0.0f}, {3, 1.0f}}},
      {{"OPTI coordination 1 ang-restr 1", "COORDINATION 4"}, {{8, 0.0f}, {3, 1.0f}}},
      {{"COORDINATION 4", "OPTI coordination 1 ang-restr 1"}, {{8, 0.5f}, {3, 0.5f}}},
  };
  for (const Case& c : cases) {
    costs::Readn_Set_CostFunctPars(lines_of(c.lines));
    EXPECT_FALSE(costs::CostFun_Error);
    for (const auto& [cost, weight] : c.weights) {
      EXPECT_NEAR(costs::Cost_Weights(cost), weight, 1.0e-6f) << *c.lines.begin();
      // A cost is switched on exactly when its weight is positive, so a cost dropped by a later
      // line must also lose its flag.
      EXPECT_EQ(costs::Cost_Flags(cost), weight > 0.0f ? 1 : 0);
    }
  }
  // Set to another code first, so that the change is visible. The line names both x-rays and
  // electrons, and electrons win.
  costs::Radiation_Code = "NUC";
  costs::Readn_Set_CostFunctPars(lines_of({"RADIATION x-rays and electrons", "DMAX 2.8 ! comment", "WAVE 1.54"}));
  EXPECT_EQ(costs::Radiation_Code, "ELE");
  EXPECT_FLOAT_EQ(costs::Coord_Dmax, 2.8f);
  EXPECT_FLOAT_EQ(costs::Sf_Wavelength, 1.54f);
  // A bond-valence or a coordination cost needs charges: an atom without one is a failure.
  st::Atoms.atoms(1).charge = 0.0f;
  for (const char* opti : {"OPTI bond-valence", "OPTI coordination 1"}) {
    // COORDINATION stands first because in the other order the coordination cost would get weight
    // 0, as in the table above.
    costs::Readn_Set_CostFunctPars(lines_of({"COORDINATION 4", opti}));
    EXPECT_TRUE(costs::CostFun_Error) << opti;
  }
}

TEST(CostSetUp, BondValenceAndCoulombWeights) {
  set_structure("F m -3 m", {5.64f, 5.64f, 5.64f},
                {{"Na", "NA+1", {0.0f, 0.0f, 0.0f}, 1.0f, 4.0f / 192.0f}, {"Cl", "CL-1", {0.5f, 0.5f, 0.5f}, 1.0f, 4.0f / 192.0f}});
  st::Atoms.atoms(1).charge = 1.0f;
  st::Atoms.atoms(2).charge = -1.0f;
  // The two numbers after bvs_coulomb are the weights of costs 5 and 6. They override the 2 given
  // to bond-valence: 1 / (1 + 3) = 0.25 and 3 / (1 + 3) = 0.75.
  costs::Readn_Set_CostFunctPars(lines_of({"OPTI bond-valence 2 bvs_coulomb 1 3"}));
  ASSERT_FALSE(costs::CostFun_Error) << costs::CostFun_Message;
  EXPECT_NEAR(costs::Cost_Weights(5), 0.25f, 1.0e-6f);
  EXPECT_NEAR(costs::Cost_Weights(6), 0.75f, 1.0e-6f);
  // Sodium chloride: every bond-valence sum near 1, so the instability cost is small.
  rc::Num_Refinable = 0;
  // With no refinable parameters, the cost function evaluates the structure as it was set up, and
  // the one-element vector below changes nothing.
  rc::Allocate_Refinable_Params(1);
  float cost = 0.0f;
  costs::General_Cost_Function(std::array<float, 1>{}, cost);
  // Checks cost 5 by itself, since the total also contains the Coulomb part. An upper bound is
  // enough here, because the exact value depends on the tabulated bond-valence parameters.
  EXPECT_LT(costs::Cost_Values(5), 15.0f);
}

TEST(PartialCosts, DiffractionAgreement) {
  reflections_of({{1, 0, 0}, {2, 0, 0}});
  obs::Obs_Reflections.Ref(1).f_obs = 10.0f;
  obs::Obs_Reflections.Ref(2).f_obs = 6.0f;
  // The observed sum is normally filled by the readers. Here it is set by hand and must match the
  // f_obs values, because it enters the scale and the divisor of the cost.
  obs::Obs_Sum = 16.0f;
  float c0 = 0.0f, c1 = 0.0f;
  costs::Cost_F2obs_F2cal(c0);
  costs::Cost_Fobs_Fcal(c1);
  EXPECT_FLOAT_EQ(costs::Scale_Factor, 1.0f);  // every |Fc| is 0
  EXPECT_FLOAT_EQ(c0, 100.0f);
  EXPECT_FLOAT_EQ(c1, 100.0f);
  obs::Obs_Reflections.Ref(1).f_calc = 4.0f;
  obs::Obs_Reflections.Ref(2).f_calc = 2.0f;
  costs::Cost_Fobs_Fcal(c1);
  const float scale = costs::Scale_Factor;
  // The scale is the observed sum over the calculated sum, 16 / 6 = 2.667. The differences are
  // then 10 - 10.667 and 6 - 5.333, so the cost is 100 x 1.333 / 16 = 8.33.
  EXPECT_FLOAT_EQ(scale, 16.0f / 6.0f);
  EXPECT_NEAR(c1, 100.0f * (std::fabs(10.0f - scale * 4.0f) + std::fabs(6.0f - scale * 2.0f)) / 16.0f, 1.0e-4f);
  // Doubling the observations must double the scale and leave the relative cost unchanged; the sum
  // has to be doubled along with them.
  for (int r = 1; r <= 2; ++r) obs::Obs_Reflections.Ref(r).f_obs *= 2.0f;
  obs::Obs_Sum *= 2.0f;
  float doubled = 0.0f;
  costs::Cost_Fobs_Fcal(doubled);
  EXPECT_NEAR(doubled, c1, 1.0e-4f);
  EXPECT_FLOAT_EQ(costs::Scale_Factor, 2.0f * scale);
}

TEST(PartialCosts, PowderProfileBuiltFromPseudoVoigtPeaks) {
  // Two reflections of a small pattern; each point carries the pseudo-Voigt
  // value of each reflection as its profile coefficient.
  reflections_of({{1, 0, 0}, {1, 1, 0}});
  obs::Obs_Reflections.Ref(1).f_calc = 3.0f;
  obs::Obs_Reflections.Ref(2).f_calc = 2.0f;
  const float centre[] = {20.0f, 21.0f};
  const std::array<float, 2> shape{0.4f, 0.3f};
  auto& profile = obs::Obs_Profile;
  profile = {};
  profile.Points_Announced = profile.Points_In_Use = 41;
  profile.Points.allocate(latx::bounds{1, 41});
  profile.Total_Intensity = 0.0f;
  // The points run from 19.5 to 21.5 in steps of 0.05 and so cover both peak centres.
  for (int i = 1; i <= 41; ++i) {
    auto& p = profile.Points(i);
    p.Two_Theta = 19.5f + 0.05f * static_cast<float>(i - 1);
    p.Ref_Count = 2;
    p.First_Ref = 1;
    p.Last_Ref = 2;
    p.Coefficients = {latx_peak_shapes::Pseudo_Voigt_Value(p.Two_Theta - centre[0], shape),
                      latx_peak_shapes::Pseudo_Voigt_Value(p.Two_Theta - centre[1], shape)};
    // The 9 and the 4 are the squares of the calculated amplitudes 3 and 2, because the profile is
    // built from intensities.
    p.Yobs = 5.0f * (9.0f * p.Coefficients[0] + 4.0f * p.Coefficients[1]);  // scale 5, perfect fit
    p.Variance = std::max(p.Yobs, 1.0f);
    profile.Total_Intensity += p.Yobs;
  }
  st::Profile_Weighting = false;
  // A wrong starting scale, and a cost that starts at 1, show that the call computes both values
  // itself.
  costs::Scale_Factor = 123.0f;
  float cost = 1.0f;
  costs::Cost_Powder_Profile(cost);
  EXPECT_NEAR(costs::Scale_Factor, 5.0f, 1.0e-3f);
  EXPECT_NEAR(cost, 0.0f, 1.0e-3f);
  // The scale is chosen so that the calculated profile has the same total as the observed one.
  double sum = 0.0;
  for (int i = 1; i <= 41; ++i) sum += profile.Points(i).Ycalc;
  EXPECT_NEAR(sum, profile.Total_Intensity, 1.0e-2);
  // Weighting scheme 2: h = 0.04 ((yobs + 2 ycalc) / 3)^2 + variance; two
  // points of 30 counts calculated as 40 and 20.
  profile.Points_In_Use = 2;
  for (int i = 1; i <= 2; ++i) {
    auto& p = profile.Points(i);
    // Each point now sees one reflection only. The calculated intensities 40 and 20 add up to the
    // observed total of 60, so the scale is 1 and they can be compared directly with the 30
    // counts.
    p.Coefficients = {i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f};
    p.Yobs = 30.0f;
    p.Variance = 4.0f;
  }
  profile.Total_Intensity = 60.0f;
  obs::Obs_Reflections.Ref(1).f_calc = std::sqrt(40.0f);
  obs::Obs_Reflections.Ref(2).f_calc = std::sqrt(20.0f);
  st::Profile_Weighting = true;
  st::Profile_Weight_Scheme = 2;
  rc::Num_Refinable = 0;
  costs::Cost_Powder_Profile(cost);
  EXPECT_NEAR(profile.Points(1).Ycalc, 40.0f, 1.0e-3f);
  // The numbers are h1 = 57.78 and h2 = 25.78, so the cost is (100 / 57.78 + 100 / 25.78) / 2 =
  // 2.805. The divisor is the two points, with the number of refinable parameters set to 0.
  const double h1 = 0.04 * std::pow((30.0 + 80.0) / 3.0, 2) + 4.0;
  const double h2 = 0.04 * std::pow((30.0 + 40.0) / 3.0, 2) + 4.0;
  EXPECT_NEAR(cost, (100.0 / h1 + 100.0 / h2) / 2.0, 1.0e-3);
  // The weighting switch is global, so it is put back for the tests that run afterwards.
  st::Profile_Weighting = false;
}

TEST(PartialCosts, RestraintsAndAntiBump) {
  // In the 10 A cell the atoms lie at (0,0,0), (2.5,0,0), (2.5,2,0) and (2.5,2,3). This makes the
  // O1-O2 distance 2.5, the angle at O2 90 degrees and the torsion 90 degrees in size.
  set_structure("P 1", {10.0f, 10.0f, 10.0f},
                {{"O1", "O-2", {0.0f, 0.0f, 0.0f}, 1.0f, 1.0f},
                 {"O2", "O-2", {0.25f, 0.0f, 0.0f}, 1.0f, 1.0f},
                 {"C1", "C", {0.25f, 0.2f, 0.0f}, 1.0f, 1.0f},
                 {"C2", "C", {0.25f, 0.2f, 0.3f}, 1.0f, 1.0f}});
  for (int i = 1; i <= 4; ++i) st::Atoms.atoms(i).charge = i <= 2 ? -2.0f : 4.0f;
  rc::Num_Refinable = 0;
  rc::Allocate_Refinable_Params(44);
  const auto lines = lines_of({"DFIX 2.6 0.05 O1 O2", "AFIX 90.0 1.0 O1 O2 C1", "TFIX 178 1.0 O1 O2 C1 C2"});
  // Room for the restraints is made from the same lines before the codes are read, because the
  // reading stores the restraints there.
  rc::Allocate_Restraints_From_Lines(lines);
  rc::Read_Refinement_Codes(lines, 1, 3, st::Atoms, st::SpG);
  ASSERT_FALSE(rc::Refcode_Err_Flag) << rc::Refcode_Err_Text;
  float c2 = 0.0f, c3 = 0.0f, c4 = 0.0f;
  costs::Cost_Dis_Restr(c2);
  EXPECT_NEAR(rc::Dist_Restraints(1).Calc_Value, 2.5f, 1.0e-5f);
  EXPECT_NEAR(c2, 4.0f, 1.0e-3f);  // ((2.6 - 2.5) / 0.05)^2
  costs::Cost_Ang_Restr(c3);
  EXPECT_NEAR(rc::Angle_Restraints(1).Calc_Value, 90.0f, 1.0e-3f);
  costs::Cost_Tor_Restr(c4);
  const float torsion = rc::Torsion_Restraints(1).Calc_Value;
  EXPECT_NEAR(std::fabs(torsion), 90.0f, 1.0e-2f);
  // The sign of the torsion matters: +90 gives 88^2 = 7744 and -90 gives 268^2 = 71824. The
  // expected value therefore uses the computed torsion and not its absolute value.
  EXPECT_NEAR(c4, (178.0f - torsion) * (178.0f - torsion), 0.5f);  // differences are not folded
  // After a full evaluation, the form for an atom outside the restraint gives the same cost.
  float single = 0.0f;
  // Atom 4 takes no part in the DFIX restraint, so the result has to come from what the full
  // evaluation above left behind.
  costs::Cost_Dis_Restr_Atom(4, single);
  EXPECT_FLOAT_EQ(single, c2);

  // Anti-bump: two oxygens 2.5 A apart, dmin 2.5, power 4: 1 from each end.
  costs::Readn_Set_CostFunctPars(lines_of({"DAMIN O  O  2.5 4", "DAMIN Na O  2.0 4", "OPTI anti_bump"}));
  ASSERT_FALSE(costs::CostFun_Error) << costs::CostFun_Message;
  // Both DAMIN lines are kept, although the structure has no Na.
  EXPECT_EQ(costs::Anti_Bump_Count, 2);
  costs::Coord_Dmax = 2.6f;
  // The coordination lists must be allocated before they are filled, and the cut-off of 2.6 just
  // reaches the 2.5 A contact.
  latx_geometry::Allocate_Coordination_Info(st::Atoms.natoms, st::SpG.Multiplicity, 2.6f, costs::Max_Coor);
  latx_geometry::Calc_Coordination_All(costs::Max_Coor, 2.6f, st::Cell, st::SpG, st::Atoms);
  float c9 = 0.0f;
  costs::Cost_Anti_Bump(c9);
  // Each oxygen contributes (2.5 / 2.5)^4 = 1. The shorter O2-C1 contact of 2 A adds nothing,
  // because no DAMIN line names that pair.
  EXPECT_NEAR(c9, 2.0f, 1.0e-4f);
}

TEST(GeneralCost, MovesOfOneOrTwoAtomsCostWhatAFullEvaluationGives) {
  // Lead sulphate with bond-valence, distance-restraint and anti-bump costs:
  // after every move, accepted or taken back, the cost of the shortcut for
  // the moved atoms equals that of a full evaluation of the same vector.
  set_structure("P n m a", {8.48f, 5.398f, 6.958f},
                {{"Pb", "PB+2", {0.1882f, 0.25f, 0.167f}, 1.4f, 0.5f},
                 {"S", "S+6", {0.063f, 0.25f, 0.686f}, 0.7f, 0.5f},
                 {"O1", "O-2", {0.905f, 0.25f, 0.6f}, 1.9f, 0.5f},
                 {"O2", "O-2", {0.181f, 0.25f, 0.543f}, 1.6f, 0.5f},
                 {"O3", "O-2", {0.085f, 0.026f, 0.806f}, 1.4f, 1.0f}});
  const std::array<float, 5> charges{2.0f, 6.0f, -2.0f, -2.0f, -2.0f};
  for (int i = 1; i <= 5; ++i) st::Atoms.atoms(i).charge = charges[static_cast<std::size_t>(i - 1)];
  const auto lines = lines_of({"OPTI bond-valence 0.2 dis-restr 1.0 anti_bump 0.1", "DMAX 3.4", "DAMIN O  O  2.6 4",
                               "DFIX 1.4674 0.005 S O1_1.455", "DFIX 1.4111 0.005 S O2", "DFIX 2.6169 0.01 Pb O2",
                               "DFIX 2.7608 0.01 Pb O3_3.556", "vary xyz 0.0 1.0 0.1 1", "fix xyz O3"});
  costs::Readn_Set_CostFunctPars(lines);
  ASSERT_FALSE(costs::CostFun_Error) << costs::CostFun_Message;
  rc::Num_Refinable = 0;
  rc::Allocate_Refinable_Params(55);
  rc::Clear_Refinement_Codes(&st::Atoms);
  rc::Allocate_Restraints_From_Lines(lines);
  rc::Read_Refinement_Codes(lines, 1, lines.nlines, st::Atoms, st::SpG);
  ASSERT_FALSE(rc::Refcode_Err_Flag) << rc::Refcode_Err_Text;
  // Four atoms sit on the mirror plane at y = 1/4, where only x and z can vary, which gives 4 x 2
  // = 8. O3 is in a general position but is fixed by its own line.
  ASSERT_EQ(rc::Num_Refinable, 8);
  std::array<float, 80> v{};
  // The library counts parameters from 1 and the vector from 0. Starting from the stored values
  // makes the first evaluation describe the structure as set up.
  for (int i = 1; i <= 8; ++i) v[static_cast<std::size_t>(i - 1)] = rc::Param_Values(i);
  float cost = 0.0f;
  costs::General_Cost_Function(v, cost);
  // The fixed seed makes the sequence of moves repeatable, so a failing move number can be found
  // again.
  std::mt19937 random(48);
  std::uniform_int_distribution<int> parameter(0, 7);
  std::uniform_real_distribution<float> shift(-0.05f, 0.05f);
  for (int move = 1; move <= 60; ++move) {
    const std::size_t p = static_cast<std::size_t>(parameter(random));
    const float before = v[p];
    v[p] = before + shift(random);
    float moved = 0.0f;
    costs::General_Cost_Function(v, moved);
    // These values must be copied before the second call, which overwrites Cost_Values.
    const float c5 = costs::Cost_Values(5), c2 = costs::Cost_Values(2), c9 = costs::Cost_Values(9);
    float full = 0.0f;
    costs::General_Cost_Function(v, full);  // the same vector: nothing changed, a full evaluation
    // The tolerance is relative for costs above 1 and absolute below, so small totals do not
    // demand more precision than float has.
    ASSERT_NEAR(moved, full, 1.0e-4f * std::max(1.0f, full)) << "move " << move;
    EXPECT_NEAR(c5, costs::Cost_Values(5), 1.0e-3f) << "move " << move;
    EXPECT_NEAR(c2, costs::Cost_Values(2), 1.0e-3f * std::max(1.0f, c2)) << "move " << move;
    EXPECT_NEAR(c9, costs::Cost_Values(9), 1.0e-3f) << "move " << move;
    // The cost function still remembers the rejected vector. If move 2 shifts v[3] and is undone,
    // and move 3 shifts v[5], the next call sees changes in both. Odd moves are kept, so the call
    // after them sees only one change.
    if (move % 2 == 0) v[p] = before;  // a rejected move: the next vector differs in two parameters
  }
}

TEST(Outputs, ListingAndProfileFile) {
  reflections_of({{1, 0, 0}});
  auto& r = obs::Obs_Reflections.Ref(1);
  r.f_obs = 10.0f;
  r.f_calc = 4.0f;
  // A zero sigma cannot be used as a divisor; the listing takes 0.0001 instead, as the last column
  // checked below shows.
  r.sigma_f_obs = 0.0f;
  costs::Scale_Factor = 2.0f;
  const std::string listing = suite_testing::scratch_file("refl.out");
  runtime_units::open_options o;
  o.status = "replace";
  ASSERT_EQ(runtime_units::open(44, listing, o), 0);
  thermex_outputs::Write_Obs_Reflections(44, obs::Obs_Reflections, "XRA");
  // The unit is closed before the file is read back, so that the whole listing has been written
  // out.
  runtime_units::close(44);
  const std::vector<std::string> lines = read_lines(listing);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
  EXPECT_EQ(lines[3], "    " + std::string(49, '='));
  EXPECT_EQ(lines[7].substr(0, 17), "   1   0   0    0");
  EXPECT_EQ(lines[7].substr(29, 12), "     5.00000");                     // |Fobs| / scale
  // Delta is the observed value minus the scaled calculated one, 10 - 2 x 4 = 2, and the R-factor
  // on the last line is 2 / 10 = 20 %.
  EXPECT_EQ(lines[7].substr(65, 24), "     2.00000 20000.00000");        // Delta and Delta / 0.0001
  EXPECT_EQ(lines[8], "  =>  R-Factor(%) (Sum {|Fo-Fc|}/Sum{|Fo|} =     20.00000");

  auto& profile = obs::Obs_Profile;
  profile = {};
  profile.Points_Announced = profile.Points_In_Use = 2;
  profile.Points.allocate(latx::bounds{1, 2});
  profile.Points(1).Two_Theta = 10.0f;
  profile.Points(1).Yobs = 2.5e6f;
  profile.Points(1).Ycalc = 2.4e6f;
  profile.Points(2).Two_Theta = 10.05f;
  profile.Points(2).Yobs = 1.0e6f;
  // The reference r still points into the global list, so this changes the indices printed in the
  // reflection row of the profile file.
  r.h = {1, -1, 0};
  obs::Obs_Two_Theta.allocate(latx::bounds{1, 1});
  obs::Obs_Two_Theta(1) = 10.02f;
  obs::Obs_Wavelength = 1.54f;
  // The writer gets only a stem and writes to the current directory, so this object has to stay
  // alive for all the writing and reading below.
  suite_testing::in_scratch_dir here;
  ASSERT_TRUE(thermex_outputs::Write_Prf_File("run"));
  const std::vector<std::string> prf = read_lines("run.prf");
  // Four header lines, two points and one reflection row.
  ASSERT_EQ(prf.size(), 7u);
  EXPECT_EQ(prf[0], " Observed and calculated profiles at the end of Thmex");
  EXPECT_EQ(prf[2], "     1     0     0");
  EXPECT_EQ(prf[3], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  // The largest value 2.5e6 gives the factor 0.1 and no decimals: 250000, 240000, ...
  EXPECT_EQ(prf[4], "     10.0000\t 250000.\t 240000.\t -52500.\t -25000.");
  EXPECT_EQ(prf[6], "     10.0200\t        \t        \t        \t        \t       0\t(  1 -1  0)\t  0  1");

  // A calculated peak of 900000 where nothing is observed: the difference
  // below its offset, -1125000, does not fit eight columns at the factor 1
  // (it came out as asterisks); the factor 0.1 with no decimal holds it.
  profile.Points(1).Yobs = 0.0f;
  profile.Points(1).Ycalc = 9.0e5f;
  profile.Points(2).Yobs = 1.0e5f;
  profile.Points(2).Ycalc = 1.0e5f;
  ASSERT_TRUE(thermex_outputs::Write_Prf_File("run"));
  const std::vector<std::string> wide = read_lines("run.prf");
  // Still seven lines: the second call replaced the file and did not append to it.
  ASSERT_EQ(wide.size(), 7u);
  // The difference column is lowered by a quarter of the largest value: 0 - 90000 - 22500 =
  // -112500. In the first file it was 250000 - 240000 - 62500 = -52500.
  EXPECT_EQ(wide[4], "     10.0000\t      0.\t  90000.\t-112500.\t      0.");
  EXPECT_EQ(wide[5], "     10.0500\t  10000.\t  10000.\t -22500.\t      0.");
}

TEST(Outputs, VestaFileWithoutViewerCommands) {
  suite_testing::in_scratch_dir here;
  set_structure("P 1", {5.0f, 5.0f, 5.0f}, {{"C1", "C", {0.1f, 0.2f, 0.3f}, 1.0f, 1.0f}});
  // The run code gives both the name of the file written and the name of the structure file it
  // refers to, plain_gen.cif.
  st::Run_Code = "plain";
  // The viewer commands are global; with the list empty, the drawing ranges and the empty bond and
  // polyhedra sections checked below are what the writer supplies itself.
  st::Tdw_Command.clear();
  thermex_outputs::Write_Vesta();
  const std::vector<std::string> v = read_lines("plain.vesta");
  ASSERT_EQ(v.size(), 22u);
  EXPECT_EQ(v[5], "   file generated by Thermex");
  EXPECT_EQ(v[8], "plain_gen.cif");
  EXPECT_EQ(v[12], "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ");
  EXPECT_EQ(v[14], "SBOND");
  EXPECT_EQ(v[15], "  0 0 0 0");
  EXPECT_EQ(v[21], "POLYS  0");
}
