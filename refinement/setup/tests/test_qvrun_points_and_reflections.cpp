// qvrun on the PbSO4 powder example with a dimension file whose MaxPOINT
// holds the points of the pattern but not its points and reflections
// together: the run stops before its cycles, naming the limit and the file
// that sets it, and leaves the control file as it was; its listing and
// summary keep what the run wrote before the stop (they replace those of an
// earlier run). And qvrun on a magnetic refinement, whose reflections keep
// their magnetic parts beside the points, under dimension files that differ
// from the standard one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

// The lines of a run's listing that do not tell the date, the time the run
// took (its seconds and its minutes, which change from run to run and with
// the machine's speed and load), the memory or the dimensions of the run.
std::string listing_without_run_figures(const std::string& text) {
  std::istringstream in(text);
  std::string kept, line;
  const auto run_figure = [&line] {
    for (const char* figure : {"Date:", "Time:", " minutes", "memory", "MaxPOINT=", "MaxREFLT="})
      if (line.find(figure) != std::string::npos) return true;
    return false;
  };
  while (std::getline(in, line))
    if (!run_figure()) kept += line + "\n";
  return kept;
}

// The lines of two texts that differ at their place, numbered, each text's
// line beside the other's; empty when the texts are the same.
std::string differing_lines(const std::string& text, const std::string& other) {
  std::istringstream a(text), b(other);
  std::string found, x, y;
  for (int n = 1;; ++n) {
    const bool more_a = static_cast<bool>(std::getline(a, x)), more_b = static_cast<bool>(std::getline(b, y));
    if (!more_a && !more_b) return found;
    if (more_a != more_b || x != y)
      found += "line " + std::to_string(n) + ":\n  " + (more_a ? x : "(the end)") + "\n  " +
               (more_b ? y : "(the end)") + "\n";
  }
}

// The last listed line of the reflection (1 0 1) of the ferromagnet (empty
// when there is none), and its Imag column, its magnetic part.
std::string line_of_101(const std::string& out) {
  const auto at = out.rfind("      6   1      1   0   1 ");
  return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

std::string magnetic_part_of_101(const std::string& out) {
  std::istringstream line(line_of_101(out));
  std::string field;
  for (int f = 0; f < 11 && line >> field;) ++f;  // No. Code H K L Mult Hw ETA 2theta Icalc Imag
  return field;
}

// The ferromagnetic LCMO refined (scale and moment) with the standard
// dimensions, with MaxPOINT below MaxREFLX (the magnetic parts then kept below
// point 1) and with a MaxREFLX that would put them among the points, which
// stops the run naming MaxPOINT.
TEST(Qvrun_Points_And_Reflections, MagneticPartsDoNotDependOnTheDimensions) {
  const std::string data = std::string(SETUP_TEST_DATA) + "/";
  const std::string control = suite_testing::read_file(data + "lcmo_magnetic.pcr");
  const struct {
    const char* dimensions;  // MaxPOINT and MaxREFLX; the pattern has 2201 points, 69 reflections
    bool stops;
  } cases[] = {{nullptr, false}, {"MaxPOINT = 3000 !\nMaxREFLX = 20000 !\n", false},
               {"MaxPOINT = 3000 !\nMaxREFLX = 1000 !\n", true}};
  std::string standard_out, standard_pcr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dimensions ? c.dimensions : "standard dimensions");
    std::filesystem::remove(suite_testing::scratch_file("quarvel.dim"));
    if (c.dimensions)
      std::ofstream(suite_testing::scratch_file("quarvel.dim"))
          << c.dimensions << "MaxPARAM = 500 !\nMaxOVERL = 2024 !\n";
    std::ofstream(suite_testing::scratch_file("lcmo_magnetic.pcr")) << control;
    std::filesystem::copy_file(data + "lcmo_magnetic.dat", suite_testing::scratch_file("lcmo_magnetic.dat"),
                               std::filesystem::copy_options::overwrite_existing);
    const std::string screen = suite_testing::scratch_file("screen.txt");
    int status = -1;
    {
      const suite_testing::in_scratch_dir here;
      // no dimension file of the folder QUARVEL may name stands in for the standard dimensions
      status = suite_testing::run_program(QVRUN_PROGRAM, {"lcmo_magnetic"}, {.output = screen, .unset = {"QUARVEL"}});
    }
    const std::string text = suite_testing::read_file(screen);
    const std::string out = suite_testing::read_file(suite_testing::scratch_file("lcmo_magnetic.out"));
    const std::string pcr = suite_testing::read_file(suite_testing::scratch_file("lcmo_magnetic.pcr"));
    ASSERT_EQ(status != 0, c.stops) << text;
    if (c.stops) {
      EXPECT_NE(text.find("2201 points reach the magnetic parts of its reflections, kept from MaxPOINT - MaxREFLX + "
                          "1 = 2001"), std::string::npos) << text;
      EXPECT_NE(text.find("raise MaxPOINT to 3201"), std::string::npos) << text;
      EXPECT_NE(text.find("in the file quarvel.dim"), std::string::npos) << text;
      EXPECT_EQ(differing_lines(pcr, control), "") << "the stopped run changed the control file";
    } else if (!c.dimensions) {
      standard_out = out, standard_pcr = pcr;
      EXPECT_EQ(magnetic_part_of_101(out), "22342.7") << "the line of 1 0 1: " << line_of_101(out);
    } else {
      EXPECT_EQ(magnetic_part_of_101(out), "22342.7") << "the line of 1 0 1: " << line_of_101(out);
      const std::string listing =
          differing_lines(listing_without_run_figures(out), listing_without_run_figures(standard_out));
      EXPECT_TRUE(listing.empty()) << "lines of the listing unlike the standard run's (this run's, then that one's):\n"
                                   << listing;
      const std::string control_file = differing_lines(pcr, standard_pcr);
      EXPECT_TRUE(control_file.empty())
          << "lines of the control file unlike the standard run's (this run's, then that one's):\n" << control_file;
    }
  }
}

}  // namespace
