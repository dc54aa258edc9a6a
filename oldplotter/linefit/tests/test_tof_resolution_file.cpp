// The resolution file of the time-of-flight line fit: lumeo's reader, as the program installs it,
// against the refinement program's resolution-file reader on the same files.
#include <gtest/gtest.h>

#include <string>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "linefit_testing.h"
#include "lmo_irf.h"
#include "lmo_peakmoss.h"
#include "resolution_file.h"
#include "run_files.h"
#include "runtime_units.h"
#include "tof_diffraction.h"
#include "wtof_fit.h"

namespace {

namespace pm = lmo_peakmoss;
namespace tp = lmo_tempopeak;
namespace tof = tof_diffraction;

class TofResolutionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    linefit_testing::start_lumeo();
    tp::install();
    lumeo_params::tof_data = true, lumeo_params::cw_data = false;
    lmo_irf::data_bank = 0;
  }
  void TearDown() override {
    pm::ireso = 0, pm::irf_loaded = false, pm::irf_file_name.clear();
    tp::tof_resolution_loaded = false;
    lumeo_params::tof_data = false, lumeo_params::cw_data = true;
    runtime_units::close_all_units();
    linefit_testing::stop_lumeo();
  }
};

TEST_F(TofResolutionFile, TheLineFitTakesTheCoefficientsTheRefinementReads) {
  for (const char* name : {"bank_145.irf", "synthetic_tof.irf"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(LINEFIT_TEST_DATA) + "/" + name;
    run_files::Run_Error_Flag = 0;
    latx_string_utilities::assign_text(run_files::Resolution_File_Name(1), path);
    resolution_file::Read_Resolution_File(1, 5);
    ASSERT_EQ(run_files::Run_Error_Flag, 0) << latx_string_utilities::trim(run_files::Run_Error_Text);
    const resolution_file::Resolution_Type& r = resolution_file::Resolution_Data(1);

    pm::irf_file_name = path, pm::ireso = 5;
    tof::d_to_tof = 1.0f;
    ASSERT_TRUE(tp::read_tof_resolution_file);
    ASSERT_TRUE(tp::read_tof_resolution_file(false));
    ASSERT_TRUE(tp::tof_resolution_loaded);
    const auto& t = tp::tof_resolution;
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(t[static_cast<std::size_t>(k)], r.Sigma[k]) << "Sig " << 2 - k;
      EXPECT_FLOAT_EQ(tof::vs_tof.value(3 + k), r.Sigma[k]) << "the fit's Sig " << 2 - k;
      EXPECT_FLOAT_EQ(t[static_cast<std::size_t>(3 + k)], r.Gamma[k]) << "Gamma " << 2 - k;
    }
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(t[static_cast<std::size_t>(6 + k)], r.Alfbe[static_cast<std::size_t>(k)]);
    // The d to TOF coefficient of a D2TOF line; the ZD2TOF line of the other file is not read.
    EXPECT_FLOAT_EQ(tof::d_to_tof, std::string(name) == "synthetic_tof.irf" ? r.Irf_Dtt1 : 1.0f);
  }
}

TEST_F(TofResolutionFile, AFileThatCannotBeReadLoadsNothing) {
  pm::irf_file_name = "missing.irf", pm::ireso = 5;
  tp::tof_resolution_loaded = true;
  gui::testing::Responder box(std::vector<gui::testing::Response>{{.kind = gui::testing::RespondBox}});
  EXPECT_FALSE(tp::read_tof_resolution_file(false));
  EXPECT_FALSE(tp::tof_resolution_loaded);
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "Problem reading missing.irf file");
}

// "Load IRF file" of the dialog: the file and its type chosen in their dialogs; the dialog shown
// again starts from the globals of the new file.
TEST_F(TofResolutionFile, TheDialogLoadsAResolutionFileAndStartsFromIt) {
  pm::fit_npeaks = 0, pm::fit_done = false;
  tp::TOF_init = 10000.0f, tp::TOF_fin = 12000.0f, tof::d_to_tof = 10000.0f;
  for (int k = 1; k <= 8; ++k) tof::vs_tof.value(k) = 0.0f;
  const std::string path = std::string(LINEFIT_TEST_DATA) + "/synthetic_tof.irf";
  gui::testing::Responder file(std::vector<gui::testing::Response>{{.kind = gui::testing::RespondFile, .paths = {path}}});
  // With no peak the dialog's 43 items end with OK, Cancel, "Add peak(s)" and "Load IRF file"; the
  // IRESO dialog's sixth radio button is IRESO 5, its OK item 8.
  second_kit::testing::ItemResponder answers({{.clicks = {43}}, {.clicks = {6, 8}}, {.clicks = {41}}});
  tp::tof_dialog_box_peakmoss_parameters();
  EXPECT_TRUE(pm::fit_dialog_again);
  EXPECT_EQ(pm::ireso, 5);
  ASSERT_TRUE(tp::tof_resolution_loaded);
  tp::tof_dialog_box_peakmoss_parameters();
  ASSERT_EQ(answers.seen().size(), 3u);
  EXPECT_EQ(answers.seen()[1].title, "Select IRESO value:");
  EXPECT_FLOAT_EQ(tof::vs_tof.value(1), 0.2f) << "Global-Alpha";
  EXPECT_FLOAT_EQ(tof::vs_tof.value(2), 0.05f) << "Global-Beta";
  EXPECT_FLOAT_EQ(tof::vs_tof.value(5), 64.0f) << "Sig-0";
}

}  // namespace
