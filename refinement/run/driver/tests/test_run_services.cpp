// Run_Job's own set-up installs every service that the run's subsystems call
// through their tables, whatever the kind of job: a job of each kind is set
// up from its control file (tests/data, see SOURCES.md) and every entry of
// every table is checked. A table that gains an entry fails the size checks
// below until the entry is listed here.

#include "control_model.h"
#include "control_reader.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_string_utilities.h"
#include "lsq_cycles.h"
#include "profile_arrays.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_job.h"
#include "runtime_units.h"
#include "search_common.h"
#include "suite_testing.h"
#include "sxtal_intensities.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each table holds function pointers only, as many as are checked below.
constexpr std::size_t Entry = sizeof(void (*)());
static_assert(sizeof(profile_arrays::Profile_Services_Type) == 10 * Entry);
static_assert(sizeof(lsq_cycles::Shell_Services) == 4 * Entry);
static_assert(sizeof(lsq_cycles::Intensity_Routines) == 3 * Entry);
static_assert(sizeof(lsq_cycles::Profile_Routines) == 3 * Entry);
static_assert(sizeof(search_common::Search_Services_Type) == 14 * Entry);
static_assert(sizeof(sxtal_intensities::Routines_Type) == 7 * Entry);
static_assert(sizeof(final_output::Services) == 25 * Entry);

template <class Routine>
void expect_installed(const char* name, Routine routine) {
  EXPECT_NE(routine, nullptr) << name << " is not installed";
}
#define EXPECT_INSTALLED(table, entry) expect_installed(#table "." #entry, table.entry)

class Run_Services : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    for (const fs::directory_entry& file : fs::directory_iterator(SUITE_TEST_DATA))
      fs::copy_file(file.path(), suite_testing::scratch_path() / file.path().filename());
    here_.emplace();
    control_reader::Ask_Data_File = false;
    latx_string_utilities::findfmt_error = 0;
    // as "qvrun CODE" names them: the control file CODE.pcr, the data CODE with its usual extensions
    latx_string_utilities::assign_text(run_files::codfil, GetParam());
    latx_string_utilities::assign_text(run_files::Data_File_Name(1), GetParam());
    latx_string_utilities::assign_text(run_files::Data_File_Ext(1), "");
  }
  void TearDown() override {
    runtime_units::close_all_units();
    here_.reset();
  }

 private:
  std::optional<suite_testing::in_scratch_dir> here_;
};

TEST_P(Run_Services, EveryServiceTheRunCanCallIsInstalledBySetUp) {
  run_driver::Set_Up_Job();
  ASSERT_EQ(latx_string_utilities::findfmt_error, 0);

  const profile_arrays::Profile_Services_Type& profile = profile_arrays::Services;
  EXPECT_INSTALLED(profile, Intensity_Factor);
  EXPECT_INSTALLED(profile, Preferred_Orientation);
  EXPECT_INSTALLED(profile, Preferred_Orientation_Tof);
  EXPECT_INSTALLED(profile, Preferred_Orientation_Edx);
  EXPECT_INSTALLED(profile, Sort_Reflections);
  EXPECT_INSTALLED(profile, Magnetic_Structure_Factor);
  EXPECT_INSTALLED(profile, Magnetic_Sf_Basis);
  EXPECT_INSTALLED(profile, Magnetic_Sf_Multi_Helix);
  EXPECT_INSTALLED(profile, Rigid_Body_Structure_Factor);
  EXPECT_INSTALLED(profile, Conical_Structure_Factor);

  // the profile routines of every powder pattern of the job
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    if (control_model::Patterns(p).Int) continue;
    const lsq_cycles::Profile_Routines routines = lsq_cycles::Choose_Profile_Routines(p);
    EXPECT_INSTALLED(routines, Order_Contributing_Reflections);
    EXPECT_INSTALLED(routines, Reflection_Profile);
    EXPECT_INSTALLED(routines, Point_Profile);
  }

  const lsq_cycles::Intensity_Routines& intensities = lsq_cycles::Intensity_Calculation;
  EXPECT_INSTALLED(intensities, Intensities);
  EXPECT_INSTALLED(intensities, Simulate);
  EXPECT_INSTALLED(intensities, R_Factors);

  const lsq_cycles::Shell_Services& shell = lsq_cycles::Shell;
  EXPECT_INSTALLED(shell, Write_Viewer_File);
  EXPECT_INSTALLED(shell, Adp_Eigen_Listing);
  // the plot window and the stop-request file belong to the graphical
  // build's shell, which installs them; the console program has neither
  EXPECT_EQ(shell.Refresh_Pattern_Plot, nullptr);
  EXPECT_EQ(shell.Check_Stop_Request, nullptr);

  const search_common::Search_Services_Type& search = search_common::Services;
  EXPECT_INSTALLED(search, Rigid_Body_Structure_Factor_Value);
  EXPECT_INSTALLED(search, Orbital_Ff_Structure_Factor);
  EXPECT_INSTALLED(search, Magnetic_Sf_Fourier_Value);
  EXPECT_INSTALLED(search, Magnetic_Sf_Basis_Value);
  EXPECT_INSTALLED(search, Magnetic_Sf_Multi_Helix);
  EXPECT_INSTALLED(search, Conical_Structure_Factor);
  EXPECT_INSTALLED(search, Rigid_Body_Structure_Factor);
  EXPECT_INSTALLED(search, Magnetic_Structure_Factor);
  EXPECT_INSTALLED(search, Magnetic_Structure_Factor_Opposite);
  EXPECT_INSTALLED(search, Magnetic_Sf_Basis);
  EXPECT_INSTALLED(search, Magnetic_Sf_Multi_Helix_Value);
  EXPECT_INSTALLED(search, Write_Viewer_File);
  EXPECT_INSTALLED(search, List_Fourier_Components);
  EXPECT_EQ(search.Refresh_Pattern_Plot, nullptr);  // the graphical build's plot window

  const sxtal_intensities::Routines_Type& sxtal = sxtal_intensities::Routines;
  EXPECT_INSTALLED(sxtal, Magnetic_Structure_Factor);
  EXPECT_INSTALLED(sxtal, Magnetic_Sf_Basis);
  EXPECT_INSTALLED(sxtal, Magnetic_Sf_Multi_Helix);
  EXPECT_INSTALLED(sxtal, Conical_Structure_Factor);
  EXPECT_INSTALLED(sxtal, Rigid_Body_Structure_Factor);
  EXPECT_INSTALLED(sxtal, Rigid_Body_Structure_Factor_Value);
  EXPECT_INSTALLED(sxtal, Orbital_Ff_Structure_Factor);

  const final_output::Services& output = final_output::Service;
  EXPECT_INSTALLED(output, Set_Peak_Shape);
  EXPECT_INSTALLED(output, Peak_Shape_Value);
  EXPECT_INSTALLED(output, Peak_Shape_At);
  EXPECT_INSTALLED(output, Peak_Shape_Row);
  EXPECT_INSTALLED(output, Peak_Shape_Row_Alone);
  EXPECT_INSTALLED(output, Pearson_VII_Norm);
  EXPECT_INSTALLED(output, Spin_Density_Coefficient);
  EXPECT_INSTALLED(output, Calc_Phase_Mass);
  EXPECT_INSTALLED(output, Refinement_Analysis);
  EXPECT_INSTALLED(output, Laue_R_Factors);
  EXPECT_INSTALLED(output, Sxtal_R_Factors);
  EXPECT_INSTALLED(output, Write_Mstf_File);
  EXPECT_INSTALLED(output, Write_Mode_Structures);
  EXPECT_INSTALLED(output, Write_Domain_Viewer_Files);
  EXPECT_INSTALLED(output, Write_Viewer_File);
  EXPECT_INSTALLED(output, Write_Sch_File);
  EXPECT_INSTALLED(output, Write_Atm_File);
  EXPECT_INSTALLED(output, Write_Vesta_File);
  EXPECT_INSTALLED(output, Write_Mcif_File);
  EXPECT_INSTALLED(output, Write_Cif_Report);
  EXPECT_INSTALLED(output, Write_Cif_Instrument);
  EXPECT_INSTALLED(output, Write_Ins_File);
  EXPECT_INSTALLED(output, Write_Fourier_Template);
  EXPECT_INSTALLED(output, Write_Superflip_File);
  EXPECT_INSTALLED(output, Write_Edma_File);
}

// The kinds of job: constant-wavelength X-rays and neutrons, time of flight,
// energy dispersive, single crystal, Laue, flipping ratios, annealing.
INSTANTIATE_TEST_SUITE_P(Kinds, Run_Services,
                         testing::Values("cw_xray", "cw_neutron", "tof", "edx", "sxtal", "laue", "flipping",
                                         "annealing"),
                         [](const testing::TestParamInfo<const char*>& kind) { return std::string(kind.param); });

// The final output sets a reflection's shape once and then evaluates it at
// each point of its window, one at a time or all in one row: every profile
// code gives there, bit for bit, the value of the shape set afresh at each
// point; a row that the profile calculation says needs no shape set (formed
// on any thread) gives it whatever shape was set last.
class Final_Output_Shapes : public Run_Services {};

TEST_P(Final_Output_Shapes, AShapeSetOnceGivesAtEachPointTheValueSetAtThatPoint) {
  run_driver::Set_Up_Job();
  ASSERT_EQ(latx_string_utilities::findfmt_error, 0);
  final_output::Peak_Shape_State st;
  st.pattern = 1, st.phase = 1, st.reflection = 1;
  st.position = 40.0f, st.fwhm = 0.35f, st.fwhm_right = 0.45f;
  st.eta = 1.7f, st.eta_right = 0.3f;  // a Pearson VII exponent above its bound of 0.6
  st.s_l = 0.02f, st.d_l = 0.015f;
  st.alpha = 0.12f, st.beta = 0.04f, st.kappa = 0.1f;
  // Eleven points: a row of them is taken four at a time and three alone; the
  // last lie where the Gaussian term is below the smallest float.
  const float deltas[] = {-1.3f, -0.31f, -0.05f, 0.0f, 0.021f, 0.2f, 0.77f, 1.6f, 2.9f, -4.4f, 6.1f};
  // each code below the asymmetry limit, and the codes whose shape is symmetric above it
  const std::pair<int, bool> cases[] = {{0, true},  {1, true},  {2, true}, {3, true},  {4, true},
                                        {5, true},  {6, true},  {7, true}, {9, true},  {10, true},
                                        {11, true}, {12, true}, {13, true}, {7, false}, {12, false}};
  for (const auto& [code, asymmetry] : cases) {
    st.asymmetry = asymmetry;
    std::vector<float> once, each;
    final_output::Set_Shape(st, code);
    for (const float d : deltas) once.push_back(final_output::Shape_At(st, code, d * d / (st.fwhm * st.fwhm), d));
    for (const float d : deltas) each.push_back(final_output::Shape_Value(st, code, d * d / (st.fwhm * st.fwhm), d));
    std::vector<float> qs, row(std::size(deltas));
    for (const float d : deltas) qs.push_back(d * d / (st.fwhm * st.fwhm));
    final_output::Set_Shape(st, code);
    final_output::Shape_Row(st, code, qs.data(), deltas, row.data(), static_cast<int>(row.size()));
    for (std::size_t n = 0; n < once.size(); ++n) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(once[n]), std::bit_cast<std::uint32_t>(each[n]))
          << "code " << code << " delta " << deltas[n] << ": " << once[n] << " against " << each[n];
      EXPECT_EQ(std::bit_cast<std::uint32_t>(row[n]), std::bit_cast<std::uint32_t>(each[n]))
          << "code " << code << " delta " << deltas[n] << " in a row: " << row[n] << " against " << each[n]
          << (asymmetry ? "" : " without asymmetry");
    }
    EXPECT_GT(each[3], 0.0f) << "code " << code;
    // a row said to need no shape set before it is the same after the shape of another reflection
    if (final_output::Service.Peak_Shape_Row_Alone(st, code)) {
      final_output::Peak_Shape_State other = st;
      other.position = 71.0f, other.fwhm = 0.8f, other.eta = 0.2f;
      final_output::Set_Shape(other, code);
      std::vector<float> alone(std::size(deltas));
      final_output::Shape_Row(st, code, qs.data(), deltas, alone.data(), static_cast<int>(alone.size()));
      for (std::size_t n = 0; n < alone.size(); ++n)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(alone[n]), std::bit_cast<std::uint32_t>(each[n]))
            << "code " << code << " delta " << deltas[n] << " without its shape set";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Final_Output_Shapes, testing::Values("cw_neutron", "tof"),
                         [](const testing::TestParamInfo<const char*>& kind) { return std::string(kind.param); });

}  // namespace
