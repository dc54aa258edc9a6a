// The export of a profile as a free-format .dat and an XYDATA .xys file from
// the File menu, read back by the refinement program's observed-data readers:
// the same points, the intensities on the constant step, the deviations, the
// X range and the background subtracted, and the questions that write nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control_defaults.h"
#include "control_model.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_profiles.h"
#include "observed_data.h"
#include "plotter_fixture.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace {

namespace gt = gui::testing;
namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
namespace cm = control_model;
namespace wa = work_arrays;
using plotter_testing::Plotter;
using plotter_testing::Responses;

// Reads a data file as pattern 1 of the refinement program in the format ins.
void read_as_refinement_data(const std::string& path, int ins) {
  control_defaults::Reset_Control_Defaults();
  run_dimensions::MaxPOINT = 4000;
  run_dimensions::MaxREFLX = run_dimensions::MaxPARAM = run_dimensions::MaxOVERL = 10;
  run_dimensions::NUM_PATT = 1;
  wa::Deallocate_Work_Arrays();
  wa::Allocate_Work_Arrays();
  const std::filesystem::path f = std::filesystem::absolute(path);
  lsu::assign_text(run_files::Data_File_Name(1), (f.parent_path() / f.stem()).string());
  lsu::assign_text(run_files::Data_File_Ext(1), f.extension().string());
  cm::Patterns(1).Ins = ins;
  observed_data::Read_Pattern_Data(1);
  runtime_units::close_all_units();
}

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A pattern of 41 points on the step 0.05 from 20 with deviations of its own.
std::vector<std::string> xys_pattern() {
  std::vector<std::string> lines = {"XYDATA", "TITLE: exported", "!", "!", "!", "!"};
  for (int i = 0; i <= 40; ++i) {
    const double x = 20.0 + 0.05 * i;
    lines.push_back(std::to_string(x) + " " + std::to_string(500.0 + 40.0 * std::sin(i)) + " " +
                    std::to_string(3.0 + 0.1 * i));
  }
  return lines;
}

TEST_F(Plotter, ExportedDataFilesReadBackThroughTheRefinementReaders) {
  write("scan.xys", xys_pattern());
  start({"scan.xys"});
  ASSERT_EQ(lpr::nprof, 1);
  const lpr::Diffraction_Pattern& p = lpr::profiles(1);
  {
    gt::Responder answers(Responses{{.kind = gt::RespondFile, .paths = {"free"}}});
    ASSERT_TRUE(command(40208));
  }
  read_as_refinement_data("free.dat", 0);
  ASSERT_EQ(cm::Patterns(1).NPTS, 41);
  EXPECT_EQ(lines_of("free.dat").size(), 1u + 5u);  // the range line and 41 intensities ten a line
  for (int i = 1; i <= 41; ++i) {
    EXPECT_NEAR(wa::TXV(i, 1), p.x(i), 1e-4) << i;
    EXPECT_NEAR(wa::Y(i, 1), p.y(i), 5e-4) << i;  // f8.3 fields for a largest intensity of 540
  }

  {
    gt::Responder answers(Responses{{.kind = gt::RespondDialog, .button = 1}, {.kind = gt::RespondFile, .paths = {"all"}}});
    ASSERT_TRUE(command(40209));
    EXPECT_EQ(answers.pending(), 0);
  }
  read_as_refinement_data("all.xys", 10);
  ASSERT_EQ(cm::Patterns(1).NPTS, 41);
  for (int i = 1; i <= 41; ++i) {
    EXPECT_NEAR(wa::TXV(i, 1), p.x(i), 1e-4) << i;
    EXPECT_NEAR(wa::Y(i, 1), p.y(i), 1e-4) << i;
    EXPECT_NEAR(std::sqrt(wa::VAR(i, 1)), std::sqrt(p.sigma(i)), 1e-4) << i;
  }
  const std::vector<std::string> header = lines_of("all.xys");
  ASSERT_GE(header.size(), 6u);
  EXPECT_EQ(header[0], "XYDATA");
  EXPECT_EQ(header[1], "TITLE: " + lsu::trim(p.title));
  EXPECT_EQ(header[2], "! File saved from Lumeo-2006");
  EXPECT_EQ(header[3], "! File name: " + (std::filesystem::current_path() / "all.xys").string());
  EXPECT_EQ(header[5], "! " + lsu::trim(p.scat_var) + "     Intensity");

  // A range of X and a linear background subtracted.
  {
    gt::Responder answers(Responses{
        {.kind = gt::RespondDialog, .button = 1, .fields = {{1674, "20.5"}, {1681, "21.0"}, {1685, "0.01"}, {1686, "5"}}},
        {.kind = gt::RespondFile, .paths = {"part.xys"}}});
    ASSERT_TRUE(command(40209));
  }
  read_as_refinement_data("part.xys", 10);
  ASSERT_EQ(cm::Patterns(1).NPTS, 11);
  for (int i = 1; i <= 11; ++i) {
    const float x = p.x(i + 10);
    EXPECT_NEAR(wa::TXV(i, 1), x, 1e-4) << i;
    EXPECT_NEAR(wa::Y(i, 1), p.y(i + 10) - (0.01f * x + 5.0f), 1e-4) << i;
  }

  // Cancel of the dialog, of the file choice and No to replacing a file write nothing.
  const std::vector<std::string> before = lines_of("part.xys");
  {
    gt::Responder answers(Responses{{.kind = gt::RespondDialog, .button = 2},
                                    {.kind = gt::RespondDialog, .button = 1},
                                    {.kind = gt::RespondFile, .confirm = false},
                                    {.kind = gt::RespondDialog, .button = 1},
                                    {.kind = gt::RespondFile, .paths = {"part.xys"}},
                                    {.kind = gt::RespondBox, .button = 2}});
    ASSERT_TRUE(command(40209));
    ASSERT_TRUE(command(40209));
    ASSERT_TRUE(command(40209));
    EXPECT_EQ(answers.pending(), 0);
    EXPECT_EQ(answers.seen().back().title, "Overwrite XY file?");
  }
  EXPECT_EQ(lines_of("part.xys"), before);
  EXPECT_FALSE(std::filesystem::exists("scan.txt"));
}

TEST_F(Plotter, FreeFormatExportResamplesOnTheConstantStepWithDecimalsByTheLargestIntensity) {
  // Twelve points 0.1 apart from 10 but the fourth at 10.33: the file takes the constant step
  // between the first and last X.
  std::vector<std::string> uneven = {"uneven"};
  for (int i = 0; i < 12; ++i)
    uneven.push_back(std::to_string(i == 3 ? 10.33 : 10.0 + 0.1 * i) + " " + std::to_string(99.4 - 5.0 * i));
  write("uneven.xy", uneven);
  start({"uneven.xy"});
  {
    gt::Responder answers(Responses{{.kind = gt::RespondFile, .paths = {"uneven.dat"}}});
    ASSERT_TRUE(command(40208));
  }
  const std::vector<std::string> lines = lines_of("uneven.dat");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "      10.000000       0.100000      11.100000  uneven");
  EXPECT_EQ(lines[1].substr(0, 16), " 99.4000 94.4000");  // f8.4 up to 99.4
  EXPECT_EQ(lines[1].size(), 80u);
  EXPECT_EQ(lines[2].size(), 16u);
  read_as_refinement_data("uneven.dat", 0);
  ASSERT_EQ(cm::Patterns(1).NPTS, 12);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_NEAR(wa::TXV(i, 1), 10.0f + 0.1f * (i - 1), 1e-5) << i;
    if (i != 4) {
      EXPECT_NEAR(wa::Y(i, 1), 99.4f - 5.0f * (i - 1), 1e-3) << i;  // the nodes of the spline
    }
  }
  EXPECT_GT(wa::Y(4, 1), 99.4f - 5.0f * 3.3f);  // between its neighbours, at 10.3 before the moved point
  EXPECT_LT(wa::Y(4, 1), 99.4f - 5.0f * 2.0f);
}

}  // namespace
