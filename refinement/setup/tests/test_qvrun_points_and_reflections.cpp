// qvrun on the PbSO4 powder example with a dimension file whose MaxPOINT
// holds the points of the pattern but not its points and reflections
// together: the run stops before its cycles, naming the limit and the file
// that sets it, and leaves the control file as it was; its listing and
// summary keep what the run wrote before the stop (they replace those of an
// earlier run).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite_testing.h"

namespace {

TEST(Qvrun_Points_And_Reflections, MaxPointBelowPointsAndReflectionsStopsTheRun) {
  const std::string examples = std::string(SUITE_EXAMPLES) + "/pbso4/";
  for (const char* name : {"pbso4.pcr", "PBSO4.CWN"})
    std::filesystem::copy_file(examples + name, suite_testing::scratch_file(name));
  const std::string control = suite_testing::read_file(examples + "pbso4.pcr");
  const struct {
    int points;  // MaxPOINT; the pattern has 2919 points
    bool stops;
  } cases[] = {{3000, true}, {40000, false}};
  for (const auto& c : cases) {
    std::ofstream(suite_testing::scratch_file("quarvel.dim"))
        << "MaxPOINT = " << c.points << " !\nMaxREFLX = 20000 !\nMaxPARAM = 500 !\nMaxOVERL = 2024 !\n";
    std::string job = control;
    job.replace(job.find(" 25  0.10"), 9, "  1  0.10");
    std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << job;
    for (const char* old : {"pbso4.out", "pbso4.sum"}) std::ofstream(suite_testing::scratch_file(old)) << "an earlier run\n";
    const std::string screen = suite_testing::scratch_file("screen.txt");
    int status = -1;
    {
      const suite_testing::in_scratch_dir here;
      status = suite_testing::run_program(QVRUN_PROGRAM, {"pbso4"}, {.output = screen});
    }
    const std::string text = suite_testing::read_file(screen);
    EXPECT_EQ(status != 0, c.stops) << text;
    const bool told = text.find(" points and ") != std::string::npos &&
                      text.find("reflections reach MaxPOINT = 3000") != std::string::npos &&
                      text.find("Too many reflections or too many points!") != std::string::npos &&
                      text.find("raise MaxPOINT above their sum") != std::string::npos &&
                      text.find("in the file quarvel.dim") != std::string::npos;
    EXPECT_EQ(told, c.stops) << text;
    if (c.stops) {
      EXPECT_EQ(suite_testing::read_file(suite_testing::scratch_file("pbso4.pcr")), job);
      for (const char* kept : {"pbso4.out", "pbso4.sum"}) {
        const std::string file = suite_testing::read_file(suite_testing::scratch_file(kept));
        EXPECT_NE(file.find(" => PCR file code: pbso4"), std::string::npos) << kept << "\n" << file;
        EXPECT_EQ(file.find("an earlier run"), std::string::npos) << kept;
      }
    }
  }
}

}  // namespace
