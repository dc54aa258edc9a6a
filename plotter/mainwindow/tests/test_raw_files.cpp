// File > Open Raw Data file on raw multi-detector scan files: one profile per
// detector, the detector count from the file name, the efficiency correction of
// dialog 158, the zero shifts, blank data lines, and files that are refused
// whole with their message.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_initialize.h"
#include "lumq_io_files.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"
#include "plotter_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace gt = gui::testing;
namespace lio = lumq_io_files;
namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
using plotter_testing::Plotter;
using plotter_testing::Responses;
using plotter_testing::Steps;

// The count of detector k at step p of the files below.
double count_of(int k, int p) { return 100.0 * p + k; }

// A raw file of n detectors: efficiency 2 for every detector but a zero for detector 2, shift
// 0.01 k, three steps from 10 degrees by 0.5 with a blank line after the first, temperatures
// 290, 300 and 310.
std::vector<std::string> raw_lines(int n, const std::string& wavelength_line = "scan of 12-Jan lambda : 2.4 A") {
  std::string efficiencies, shifts;
  for (int k = 1; k <= n; ++k) {
    efficiencies += k == 2 ? " 0.0" : " 2.0";
    char shift[16];
    std::snprintf(shift, sizeof shift, " %.2f", 0.01 * k);
    shifts += shift;
  }
  std::vector<std::string> lines = {"sample Y2O3",  wavelength_line, "comment", efficiencies, shifts, "0.5", "10000",
                                    "30.0", "295.0", "owner", "free", "descriptors"};
  for (int p = 1; p <= 3; ++p) {
    std::string line = std::to_string(9.5 + 0.5 * p);
    for (int k = 1; k <= n; ++k) line += " " + std::to_string(count_of(k, p));
    line += " " + std::to_string(280 + 10 * p);
    lines.push_back(line);
    if (p == 1) lines.push_back("   ");
  }
  return lines;
}

class RawFiles : public Plotter {
 protected:
  // Opens a file through the File menu; dialog 158 is confirmed as it opens, on the choice made
  // the last time (here set beforehand).
  // The texts of the boxes shown.
  static std::vector<std::string> open_raw(const std::string& path, bool correct) {
    lio::Raw_Efficiency_On = correct;
    gt::Responder answers(Responses{{.kind = gt::RespondFile, .paths = {path}},
                                    {.kind = gt::RespondDialog, .button = 1},
                                    {.kind = gt::RespondBox}});
    EXPECT_TRUE(command(40157));
    std::vector<std::string> boxes;
    for (const auto& seen : answers.seen())
      if (seen.kind == gt::RespondBox) boxes.push_back(seen.text);
    EXPECT_GE(answers.seen().size(), 2u);
    return boxes;
  }
};

// The two buttons of dialog 158 switch the correction.
TEST_F(RawFiles, TheDialogSwitchesTheEfficiencyCorrection) {
  start();
  const std::string path = write("scan.7m5", raw_lines(50));
  for (const bool correct : {true, false}) {
    Steps steps({{lio::Raw_Data_Dialog, [correct] {
                    gt::ClickCheck(lio::Raw_Data_Dialog, correct ? 1525 : 1526);
                    gt::PressButton(lio::Raw_Data_Dialog, 1);
                  }}});
    lio::Open_Raw_Data_File(path);
    ASSERT_TRUE(steps.done());
    EXPECT_EQ(lio::Raw_Efficiency_On, correct);
    EXPECT_FLOAT_EQ(lpr::profiles(lpr::nprof).y(1), static_cast<float>(count_of(50, 1) / (correct ? 2.0 : 1.0)));
  }
  EXPECT_EQ(lpr::nprof, 100);
}

TEST_F(RawFiles, EveryDetectorBecomesAProfileOfItsCorrectedCountsAgainstTheShiftedAngle) {
  start();
  fs::create_directories("runs");
  const std::string path = write("runs/scan.7m5", raw_lines(50));
  EXPECT_TRUE(open_raw(path, true).empty());
  ASSERT_EQ(lpr::nprof, 50);
  EXPECT_TRUE(lio::Raw_Efficiency_On);
  const std::string dir = fs::path(path).parent_path().string();
  for (const int k : {1, 2, 3, 50}) {
    const auto& p = lpr::profiles(k);
    const auto& r = lpr::profile_refl(k);
    ASSERT_EQ(p.npts, 3) << k;  // the blank line skipped, the data going on after it
    EXPECT_EQ(lsu::trim(r.kind), "RAW");
    EXPECT_EQ(lsu::trim(r.source_name), "scan.7m5");
    EXPECT_EQ(lsu::trim(r.source_dir), dir);
    EXPECT_EQ(lsu::trim(p.scat_var), "2theta");
    EXPECT_FLOAT_EQ(p.conv(1), 2.4f);
    EXPECT_FLOAT_EQ(p.conv(2), 2.4f);
    EXPECT_FLOAT_EQ(p.t_sample, 300.0f);
    const double efficiency = k == 2 ? 1.0 : 2.0;  // a zero efficiency leaves the counts as they are
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(p.x(i), 9.5 + 0.5 * i - 0.01 * k, 1e-5) << k << " " << i;
      EXPECT_FLOAT_EQ(p.y(i), static_cast<float>(count_of(k, i) / efficiency)) << k << " " << i;
    }
    EXPECT_NEAR(p.xmin, 10.0 - 0.01 * k, 1e-5);
    EXPECT_NEAR(p.xmax, 11.0 - 0.01 * k, 1e-5);
    EXPECT_FLOAT_EQ(p.ymin, static_cast<float>(count_of(k, 1) / efficiency));
    EXPECT_FLOAT_EQ(p.ymax, static_cast<float>(count_of(k, 3) / efficiency));
  }
  EXPECT_EQ(lsu::trim(lpr::profiles(3).title), "Detector No.      3 of scan.7m5");
  EXPECT_EQ(lsu::trim(lpr::profiles(50).title), "Detector No.     50 of scan.7m5");
  EXPECT_NE(lsu::trim(lumq_initialize::Recent_Files[0]), path);  // not a recent file

  // Without the correction the counts stay raw; the profiles of a second file follow.
  const std::string other = write("scan.7m5o", raw_lines(20, "no wavelength here"));
  EXPECT_TRUE(open_raw(other, false).empty());
  EXPECT_FALSE(lio::Raw_Efficiency_On);
  ASSERT_EQ(lpr::nprof, 70);
  EXPECT_FLOAT_EQ(lpr::profiles(51).y(2), static_cast<float>(count_of(1, 2)));
  EXPECT_FLOAT_EQ(lpr::profiles(70).y(3), static_cast<float>(count_of(20, 3)));
  EXPECT_FLOAT_EQ(lpr::profiles(51).conv(1), 0.0f);
  EXPECT_EQ(lsu::trim(lpr::profiles(70).title), "Detector No.     20 of scan.7m5o");
}

// Efficiencies and shifts that are not n numbers: no correction and no shift.
TEST_F(RawFiles, UnreadableEfficienciesAndShiftsLeaveCountsAndAnglesAsMeasured) {
  start();
  std::vector<std::string> lines = raw_lines(50);
  lines[3] = "efficiencies not measured";
  lines[4] = "0.01 0.02";
  EXPECT_TRUE(open_raw(write("plain.7m5", lines), true).empty());
  ASSERT_EQ(lumq_profiles::nprof, 50);
  for (const int k : {1, 2, 50}) {
    EXPECT_FLOAT_EQ(lpr::profiles(k).y(3), static_cast<float>(count_of(k, 3))) << k;
    EXPECT_NEAR(lpr::profiles(k).x(3), 11.0, 1e-5) << k;
  }
}

TEST(RawFileNames, TheDetectorCountComesFromTheName) {
  const struct {
    const char* name;
    int detectors;
  } cases[] = {{"scan.q88", 70}, {"scan.7m5o", 20}, {"scan.7m5", 50}, {"scan.Q88", 50}, {"/a.q88/scan", 70}};
  for (const auto& c : cases) EXPECT_EQ(lio::Raw_Detector_Count(c.name), c.detectors) << c.name;
}

TEST_F(RawFiles, AFileThatCannotBeReadIsNamedAndNothingIsAdded) {
  write("p.xy", {"p", "10 1", "20 2", "30 1"});
  start({"p.xy"});
  ASSERT_EQ(lpr::nprof, 1);
  std::vector<std::string> lines = raw_lines(50);
  const auto cut = [&](int keep) { return std::vector<std::string>(lines.begin(), lines.begin() + keep); };
  std::vector<std::string> bad_step = lines;
  bad_step[14] = "10.5 1 2 3";
  std::vector<std::string> bad_wave = lines;
  bad_wave[1] = "lambda : unknown";
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::string message;
  } cases[] = {{"empty.7m5", {}, "ERROR: Reading line #1"},
               {"wave.7m5", bad_wave, "ERROR: Reading line #2: wavelength"},
               {"one.7m5", cut(1), "ERROR: Reading line #2: wavelength"},
               {"three.7m5", cut(3), "ERROR: Reading line #4:"},
               {"four.7m5", cut(4), "ERROR: Reading line #5: detectors shift"},
               {"eight.7m5", cut(8), "ERROR: Reading line #9: sample temperature"},
               {"eleven.7m5", cut(11), "ERROR: Reading line #12: descriptors"},
               {"nodata.7m5", cut(12), "ERROR: no scan step in the file nodata.7m5"},
               {"step.7m5", bad_step,
                "ERROR: Reading line #15: the angle, 50 counts and the temperature of a step expected"}};
  for (const auto& c : cases) {
    const std::string path = write(c.name, c.lines);
    EXPECT_EQ(open_raw(path, true), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(lpr::nprof, 1) << c.name;
  }
  // A name the file dialog does not offer (a file removed since, say).
  gt::Responder answers(Responses{{.kind = gt::RespondDialog, .button = 1}, {.kind = gt::RespondBox}});
  lio::Open_Raw_Data_File(suite_testing::scratch_file("missing.7m5"));
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[1].text, "ERROR 00: File not found");
  EXPECT_EQ(lpr::nprof, 1);
}

TEST_F(RawFiles, SeveralFilesOrAStoreTooSmallReadNothing) {
  start();
  write("a.7m5", raw_lines(50));
  write("b.7m5", raw_lines(50));
  {
    gt::Responder answers(Responses{
        {.kind = gt::RespondFile, .paths = {suite_testing::scratch_file("a.7m5"), suite_testing::scratch_file("b.7m5")}},
        {.kind = gt::RespondBox}});
    ASSERT_TRUE(command(40157));
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[1].text, "Trying to select more than one file!");
    EXPECT_EQ(lpr::nprof, 0);
  }

  // 1960 profiles loaded: the 50 detectors do not fit into the 2000 slots.
  lpr::nprof = 1960;
  EXPECT_EQ(open_raw(suite_testing::scratch_file("a.7m5"), false), std::vector<std::string>{lio::Store_Full_Message});
  EXPECT_EQ(lpr::nprof, 1960);
  lpr::nprof = 0;
}

TEST_F(RawFiles, ProfilesRefusedByTheXSpaceAreAllDropped) {
  start();
  // In a time-of-flight space the 2theta detectors cannot be admitted.
  lsu::assign_text(lumq_xspace::Present_Xspace, "TOF");
  const std::vector<std::string> boxes = open_raw(write("w.7m5", raw_lines(50)), false);
  lsu::assign_text(lumq_xspace::Present_Xspace, "----");
  EXPECT_EQ(lpr::nprof, 0);
  ASSERT_EQ(boxes.size(), 1u);  // the first refusal ends the opening
  EXPECT_NE(boxes[0].find("Present space: TOF, file in 2theta,"), std::string::npos) << boxes[0];
}

}  // namespace
