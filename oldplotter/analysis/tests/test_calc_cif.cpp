// A time-of-flight result of the powder CIF kind goes to d through the d
// spacings of its file, no coefficient asked, its Bragg positions shown, and
// comes back to time of flight exactly.
#include <gtest/gtest.h>

#include "lmo_calc.h"
#include "lmo_file.h"
#include "lmo_prf_cif.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <cstdlib>
#include <fstream>

namespace {

namespace lp = lumeo_params;
namespace lc = lmo_calc;
namespace lf = lmo_file;

TEST(LumeoCalcCif, TimeOfFlightCifResultTakesTheDSpacingsOfItsFile) {
  suite_testing::in_scratch_dir here;
  setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
  lp::start_store(true);
  lumeo_settings::read_lumeo_set(false);
  std::ofstream("tof.cif") << "data_t\n_pd_block_id tof\nloop_\n_pd_meas_time_of_flight\n_pd_proc_d_spacing\n"
                              "_pd_proc_intensity_total\n_pd_calc_intensity_total\n"
                              "5000 1.0 10 9\n6000 1.2 20 19\n7000 1.4 30 29\n\n"
                              "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
                              "_refln_F_squared_calc\n_refln_phase_calc\n_refln_d_spacing\n1 0 0 1 1 0 1.1\n\n";
  lp::nb_patterns = 0, lf::nb_files_on_screen = 0, lf::caller_counts = false;
  lf::numero_format = 105, lf::data_file_name = "tof.cif";
  lf::lecture_rietveld_file();
  ASSERT_TRUE(lp::ok);
  ASSERT_EQ(lp::nb_patterns, 3);
  lp::X_space = 1;
  lc::wave_ok = lc::p1_ok = false;
  lc::x_space_command(504);  // to d
  EXPECT_EQ(lp::X_space, 3);
  EXPECT_EQ(lp::nb_patterns, 4);
  EXPECT_EQ(lp::X(2, 1), 1.2);
  EXPECT_EQ(lp::X(1, 4), 1.1);
  lc::wave_ok = lc::p1_ok = false;
  lc::x_space_command(502);  // back to time of flight
  EXPECT_EQ(lp::X_space, 1);
  EXPECT_EQ(lp::nb_patterns, 3);
  EXPECT_EQ(lp::X(2, 1), 6000.0f);
  EXPECT_EQ(lp::x_legend_text, "t.o.f. (microsec.)");
  lp::command_file_run = false;
  lf::cif_profile_loaded = false;
  second_kit::testing::Reset();
  unsetenv("LUMEO");
}

}  // namespace
