// Difsim against the refinement program: the PbSO4 neutron pattern of the
// same structure, wavelength and profile, calculated by Difsim and by qvrun
// with no cycle and nothing refined, has its reflections at the same
// positions and with the same integrated intensities up to one scale.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "difsim_calculation.h"
#include "difsim_input.h"
#include "difsim_settings.h"
#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace dc = difsim_calculation;
namespace ds = difsim_settings;
using ds::settings;

struct Peak {
  double two_theta = 0.0;
  double intensity = 0.0;
  double print_error = 0.0;  // of two_theta, from the six decimals of d-hkl
};

// The reflections of the refinement listing by their indices: 2theta from d-hkl, Icalc.
std::map<std::array<int, 3>, Peak> refinement_peaks(const std::string& listing, double lambda) {
  std::map<std::array<int, 3>, Peak> peaks;
  std::istringstream in(listing);
  bool in_table = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("No.  Code     H   K   L  Mult") != std::string::npos) {
      in_table = true;  // the table goes on over pages, each under its heading
      continue;
    }
    if (!in_table) continue;
    std::istringstream words(line);
    int no = 0, code = 0, mult = 0;
    std::array<int, 3> h{};
    double hw = 0, tth = 0, icalc = 0, iobs = 0, sigma = 0, hwg = 0, hwl = 0, eta = 0, d = 0;
    if (!(words >> no >> code >> h[0] >> h[1] >> h[2] >> mult >> hw >> tth >> icalc >> iobs >> sigma >> hwg >> hwl >>
          eta >> d)) {
      if (!peaks.empty() && line.find_first_not_of(' ') != std::string::npos) in_table = false;
      continue;
    }
    const double theta = std::asin(lambda / (2.0 * d));
    peaks[h] = {2.0 * theta * 180.0 / M_PI, icalc, 2.0 * std::tan(theta) * 5e-7 / d * 180.0 / M_PI};
  }
  return peaks;
}

TEST(DifsimVersusRefinement, Pbso4NeutronReflectionsSitAtTheSamePositionsWithTheSameIntensities) {
  const suite_testing::in_scratch_dir here;
  for (const char* file : {"pbso4.cfl", "pbso4-tch.pcr", "PBSO4.CWN"})
    fs::copy_file(std::string(SUITE_TEST_DATA) + "/" + file, file, fs::copy_options::overwrite_existing);
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"pbso4-tch"}, "qvrun.log", &status));
  ASSERT_EQ(status, 0) << suite_testing::read_file("qvrun.log");
  const auto reference = refinement_peaks(suite_testing::read_file("pbso4-tch.out"), 1.909);
  ASSERT_GT(reference.size(), 150u);

  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  gui::WKitStart();
  settings = {};
  ds::Set_Default_Settings();
  latx_string_utilities::assign_text(settings.input_file, "pbso4.cfl");
  latx_string_utilities::assign_text(settings.base_name, "pbso4");
  difsim_input::Read_Pattern_Input();
  latx_string_utilities::assign_text(settings.output_file, "pbso4_dfsm.dat");
  dc::Calculate_Powder_Pattern();
  gui::WKitShutdown();
  ASSERT_EQ(settings.command_state, 0);

  // One scale between the two: the ratio of the summed intensities of the strong reflections. The
  // refinement program integrates a peak over the points it has: those whose tails reach the
  // excluded end of the pattern (above 153 degrees) are left out.
  std::map<std::array<int, 3>, Peak> difsim;
  for (int r = 1; r <= dc::reflections.nref; ++r) {
    const auto& ref = dc::reflections.Ref(r);
    const double sin_theta = ref.s * 1.909;
    const double cos_theta = std::sqrt(1.0 - sin_theta * sin_theta);
    difsim[{std::abs(ref.h[0]), std::abs(ref.h[1]), std::abs(ref.h[2])}] = {
        2.0 * std::asin(sin_theta) * 180.0 / M_PI,
        ref.mult * settings.inv_volume * ref.f_calc * ref.f_calc * 0.5 / (sin_theta * sin_theta * cos_theta)};
  }
  const auto compared = [](const Peak& peak) { return peak.intensity >= 50.0 && peak.two_theta <= 140.0; };
  double sum_reference = 0.0, sum_difsim = 0.0;
  int matched = 0;
  for (const auto& [h, peak] : reference) {
    const auto found = difsim.find(h);
    ASSERT_NE(found, difsim.end()) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_NEAR(found->second.two_theta, peak.two_theta, 1e-4 + peak.print_error) << h[0] << " " << h[1] << " " << h[2];
    if (!compared(peak)) continue;
    sum_reference += peak.intensity;
    sum_difsim += found->second.intensity;
    ++matched;
  }
  ASSERT_GT(matched, 50);
  const double scale = sum_reference / sum_difsim;
  double worst = 0.0;
  for (const auto& [h, peak] : reference) {
    if (!compared(peak)) continue;
    worst = std::max(worst, std::abs(scale * difsim[h].intensity / peak.intensity - 1.0));
  }
  EXPECT_LT(worst, 0.005) << "the largest relative difference of " << matched << " integrated intensities";
}

}  // namespace
