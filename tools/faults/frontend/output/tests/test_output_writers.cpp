// The writers of the refined input file, the calculated-profile file and the
// stacked crystal, on the sample inputs of the reader: written files read
// back by the reader, and the layouts of the lines that other programs read.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flts_samples.h"
#include "faults_engine.h"
#include "faults_input.h"
#include "faults_output.h"
#include "faults_refine.h"
#include "latx_crystallographic_symmetry.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace fe = faults_engine;
namespace fi = faults_input;
namespace fo = faults_output;
namespace fr = faults_refine;

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// Reads the text into the record and the engine, as the program does before a calculation.
void load(const std::string& text) {
  std::string screen;
  ASSERT_TRUE(flts_samples::read_text(text, &screen)) << screen;
  fr::COPY_INPUT_TO_ENGINE(fi::STRUCT_INPUT);
  fe::point_group_symbol = "-1          ";
  fe::SCALE_LAYER_COORDS();
}

// Writes the refined input file of the loaded model and returns its lines.
std::vector<std::string> written_input(const std::string& name) {
  const std::string path = suite_testing::scratch_file(name);
  EXPECT_EQ(runtime_units::open(21, path, {.status = "replace", .action = "write"}), 0);
  fo::WRITE_INPUT_FILE(fi::STRUCT_INPUT, 21, fi::lsq_state);
  runtime_units::close(21);
  return lines_of(path);
}

TEST(RefinedInputFile, RefinedValuesAndCodesReadBackIntoTheSameModel) {
  std::string text = flts_samples::changed(flts_samples::refinement, " Pseudo-Voigt   0.01 -0.005 0.005 0.0 100000 100000\n  0 0 0 0 0 0",
                                           " Gaussian   0.01 -0.005 0.005 0.0 100000 TRIM\n  41 0 0 0 0");
  load(text);
  // Refined values as the refinement leaves them in the engine.
  fe::prof_u = 0.0123456;
  fe::cell_gamma = 2.094395;
  fe::trans_prob(1, 1) = 0.125;
  fe::trans_prob(2, 1) = 0.875;
  fe::trans_vector(3, 2, 1) = 0.5012;
  const std::vector<std::string> lines = written_input("refined_new.flts");

  EXPECT_TRUE(has_line(lines, "    Gaussian        0.012346   -0.005000    0.005000    0.000000  100000.00 TRIM"));
  EXPECT_TRUE(has_line(lines, "                       41.00        0.00        0.00        0.00       0.00"));
  EXPECT_TRUE(has_line(lines, " Cell      3.100000    3.100000    5.200000      120.00"));
  EXPECT_TRUE(has_line(lines, " LAYER 2 = 1"));
  EXPECT_TRUE(has_line(lines, "LT     0.875000    0.333333    0.666667    0.501200"));
  EXPECT_TRUE(has_line(lines, "         -21.00        0.00        0.00       31.00"));

  // Read back: the refined values, the same parameter numbers and multipliers.
  const int n_par = fi::n_par;
  std::ofstream(suite_testing::scratch_file("copy.flts")) << std::ifstream(suite_testing::scratch_file("refined_new.flts")).rdbuf();
  bool status = false;
  fi::READ_INPUT_FILE(suite_testing::scratch_file("copy.flts"), status);
  ASSERT_TRUE(status) << fi::ERR_TEXT;
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  EXPECT_EQ(r.profile_type, 4);
  EXPECT_TRUE(r.trim_origin);
  EXPECT_NEAR(r.U, 0.012346f, 1.0e-7f);
  EXPECT_NEAR(r.cell_gamma, 2.094395f, 1.0e-5f);
  EXPECT_FLOAT_EQ(r.l_alpha(2, 1), 0.875f);
  EXPECT_FLOAT_EQ(r.l_r(3, 2, 1), 0.5012f);
  EXPECT_FLOAT_EQ(r.a_pos(3, 2, 1), 0.12f);
  EXPECT_EQ(r.nlayers, 2);
  EXPECT_FALSE(r.layer_is_fund(2));
  EXPECT_EQ(fi::n_par, n_par);
  EXPECT_EQ(fi::glb_pnum(5), 4);
  EXPECT_EQ(fi::trans_pnum(1, 2, 1), 2);
  EXPECT_FLOAT_EQ(fi::trans_code(1, 2, 1), -1.0f);
  EXPECT_EQ(fi::trans_pnum(4, 2, 1), 3);
  EXPECT_EQ(fi::calc_mode, fe::LMA);
  EXPECT_TRUE(r.bgr_cheb);
  EXPECT_FLOAT_EQ(r.bgr_cheb_coef(1), 100.0f);
}

TEST(RefinedInputFile, CodesOfMultipliersAndEqualLayerLines) {
  load(flts_samples::simulation);
  fi::n_glb = 17;  // a simulation reads no EXPERIMENTAL section and uses no global slot
  fi::glb_pnum(2) = 2;
  fi::glb_code(2) = -0.5f;
  fi::glb_pnum(3) = 3;
  fi::glb_code(3) = 0.0f;
  fo::COMBINE_REFINEMENT_CODES();
  EXPECT_FLOAT_EQ(fi::glb_code(2), -20.5f);
  EXPECT_FLOAT_EQ(fi::glb_code(3), 30.0f);
  EXPECT_FLOAT_EQ(fi::glb_code(4), 0.0f);
  // The simulation writes its POWDER line and stops before EXPERIMENTAL.
  fi::glb_pnum(2) = fi::glb_pnum(3) = 0;
  fi::glb_code(2) = fi::glb_code(3) = 0.0f;
  const std::vector<std::string> lines = written_input("simulation_new.flts");
  EXPECT_TRUE(has_line(lines, "POWDER   20.0000   60.0000    0.0500    ScaleF     1.0000       Bckg_Level   100.0000"));
  EXPECT_FALSE(has_line(lines, " EXPERIMENTAL"));
}

TEST(CalculatedProfileFile, ScaleFormatExclusionAndAverageCellPositions) {
  load(flts_samples::simulation);
  fi::calcavercell = true;
  fi::n_aver_path = 2;
  fi::aver_path(1) = 1;
  fi::aver_path(2) = 2;
  fi::aver_path(3) = 1;
  fi::spgr_given = true;
  latx_crystallographic_symmetry::Set_SpaceGroup("P -3 m 1", fi::aver_spg);
  fi::n_excl = 1;
  fi::excl_lo.allocate(latx::bounds{1, 1});
  fi::excl_hi.allocate(latx::bounds{1, 1});
  fi::excl_lo(1) = 21.0f;
  fi::excl_hi(1) = 22.0f;

  latx_diffraction_patterns::Diffraction_Pattern p;
  latx_diffraction_patterns::Allocate_Diffraction_Pattern(p, 41);
  p.title = "observed";
  for (int i = 1; i <= 41; ++i) {
    p.x(i) = 20.0f + 0.5f * static_cast<float>(i - 1);
    p.y(i) = i == 20 ? 2.5e6f : 1000.0f;
    p.ycalc(i) = 900.0f;
  }
  const std::string path = suite_testing::scratch_file("fit.prf");
  runtime_units::open(21, path, {.status = "replace", .action = "write"});
  runtime_units::flush(fe::screen_unit);
  testing::internal::CaptureStdout();
  fo::WRITE_PRF_FILE(p, 21);
  runtime_units::flush(fe::screen_unit);
  const std::string screen = testing::internal::GetCapturedStdout();
  runtime_units::close(21);
  const std::vector<std::string> lines = lines_of(path);

  // Stacking vectors (1/3, 2/3, 1/2) + (2/3, 1/3, 1/2): c = (1, 1, 1), the cell 3.1 3.1 5.2 of the layers.
  EXPECT_NE(screen.find(" => The average c vector is      1.00000     1.00000     1.00000"), std::string::npos) << screen;
  EXPECT_FLOAT_EQ(fo::prf_scale, 0.1f);
  ASSERT_GE(lines.size(), 46u);
  EXPECT_EQ(lines[0], "observed");
  EXPECT_EQ(lines[3], "      21.00000      22.00000");
  EXPECT_EQ(lines[4], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  // (f12.4,4(a,f8.0)) for the scaled maximum 250000; an excluded point shows -0.25 of it.
  EXPECT_EQ(lines[5], "     20.0000\t    100.\t     90.\t -62490.\t      0.");
  EXPECT_EQ(lines[7], "     21.0000\t    100.\t     90.\t -62500.\t      0.");
  EXPECT_EQ(lines[1].substr(0, 10), "  1     41");
  EXPECT_EQ(lines[2].substr(0, 18), std::string(6 - std::to_string(fo::n_bragg_ref).size(), ' ') +
                                        std::to_string(fo::n_bragg_ref) + "     0     1");
  // The reflections of the average structure after the points: 2-theta, four empty
  // columns, the position 0, the indices and 0 1.
  ASSERT_GT(fo::n_bragg_ref, 0);
  ASSERT_EQ(lines.size(), 46u + static_cast<std::size_t>(fo::n_bragg_ref));
  const std::string& reflection = lines[46];
  EXPECT_EQ(reflection.substr(12, 37), "\t        \t        \t        \t        \t");
  EXPECT_EQ(reflection.substr(49, 8), "       0");
  EXPECT_EQ(reflection.substr(reflection.size() - 8), ")\t  0  1");
  for (int b = 2; b <= fo::n_bragg_ref; ++b) EXPECT_LE(fo::bragg_2theta(b - 1), fo::bragg_2theta(b));
}

}  // namespace
