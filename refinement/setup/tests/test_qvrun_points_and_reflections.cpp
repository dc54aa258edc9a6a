// qvrun on the PbSO4 powder example under dimension files that hold its
// points and its reflections, each in arrays of its own, exactly or with
// room, and under ones a point or a reflection short: the run stops before
// its cycles, naming the limit, and leaves the control file as it was; its
// listing and summary keep what the run wrote before the stop (they replace
// those of an earlier run). And qvrun on a magnetic refinement, whose
// reflections keep their magnetic parts beside the points, under dimension
// files that differ from the standard one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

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

// Expects the listing and the control file of a run to be those of the
// standard run but for the figures of the run, naming the lines that differ.
void expect_as_the_standard_run(const std::string& out, const std::string& pcr, const std::string& standard_out,
                                const std::string& standard_pcr) {
  const std::string listing =
      differing_lines(listing_without_run_figures(out), listing_without_run_figures(standard_out));
  EXPECT_TRUE(listing.empty()) << "lines of the listing unlike the standard run's (this run's, then that one's):\n"
                               << listing;
  const std::string control_file = differing_lines(pcr, standard_pcr);
  EXPECT_TRUE(control_file.empty())
      << "lines of the control file unlike the standard run's (this run's, then that one's):\n" << control_file;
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

// The nuclear pattern has 2919 points and 216 reflections: MaxPOINT and
// MaxREFLX that hold them run the cycle as the standard dimensions do (a
// MaxREFLX of exactly the reflections once stopped the run in the cycle,
// std::length_error, and a MaxPOINT below points and reflections together
// was refused, though only a magnetic phase keeps its reflections' parts in
// the rows of the points; a large MaxREFLX, whose reflection codes take 64
// bits, gives the same run); one point or one reflection short stops the run.
TEST(Qvrun_Points_And_Reflections, LimitsThatHoldPointsAndReflectionsRunThePattern) {
  const std::string examples = std::string(SUITE_EXAMPLES) + "/pbso4/";
  for (const char* name : {"pbso4.pcr", "PBSO4.CWN"})
    std::filesystem::copy_file(examples + name, suite_testing::scratch_file(name));
  std::string job = suite_testing::read_file(examples + "pbso4.pcr");
  job.replace(job.find(" 25  0.10"), 9, "  1  0.10");
  const struct {
    int points, reflections;  // MaxPOINT, MaxREFLX; 0: the standard dimensions
    const char* said;         // the stop's message, nullptr when the run ends well
  } cases[] = {{0, 0, nullptr},
               {2919, 216, nullptr},
               {3000, 20000, nullptr},
               {3135, 216, nullptr},
               {3000, 130000, nullptr},  // codes of 64 bits: (130000 + 1) 16520 passes a 32-bit int
               {2918, 20000, "    => Maximum number of points (MaxPOINT):    2918"},
               {2919, 215, " => Room left in the reflection arrays:     215"}};
  std::string standard_out, standard_pcr;
  for (const auto& c : cases) {
    SCOPED_TRACE("MaxPOINT " + std::to_string(c.points) + ", MaxREFLX " + std::to_string(c.reflections));
    std::filesystem::remove(suite_testing::scratch_file("quarvel.dim"));
    if (c.points > 0)
      std::ofstream(suite_testing::scratch_file("quarvel.dim")) << "MaxPOINT = " << c.points << " !\nMaxREFLX = "
                                                                  << c.reflections << " !\nMaxPARAM = 500 !\nMaxOVERL = 2024 !\n";
    std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << job;
    for (const char* old : {"pbso4.out", "pbso4.sum"}) std::ofstream(suite_testing::scratch_file(old)) << "an earlier run\n";
    const std::string screen = suite_testing::scratch_file("screen.txt");
    int status = -1;
    {
      const suite_testing::in_scratch_dir here;
      status = suite_testing::run_program(QVRUN_PROGRAM, {"pbso4"}, {.output = screen, .unset = {"QUARVEL"}});
    }
    const std::string text = suite_testing::read_file(screen);
    const std::string out = suite_testing::read_file(suite_testing::scratch_file("pbso4.out"));
    const std::string pcr = suite_testing::read_file(suite_testing::scratch_file("pbso4.pcr"));
    ASSERT_EQ(status != 0, c.said != nullptr) << text;
    if (c.said) {
      EXPECT_NE(text.find(c.said), std::string::npos) << text;
      if (c.reflections == 215) {
        EXPECT_NE(text.find("MaxREFLX = 215: raise it to 216 or above\n => in the file quarvel.dim"), std::string::npos)
            << text;
      }
      EXPECT_EQ(differing_lines(pcr, job), "") << "the stopped run changed the control file";
      for (const char* kept : {"pbso4.out", "pbso4.sum"}) {
        const std::string file = suite_testing::read_file(suite_testing::scratch_file(kept));
        EXPECT_NE(file.find(" => PCR file code: pbso4"), std::string::npos) << kept << "\n" << file;
        EXPECT_EQ(file.find("an earlier run"), std::string::npos) << kept;
      }
    } else if (c.points == 0) {
      standard_out = out, standard_pcr = pcr;
    } else {
      expect_as_the_standard_run(out, pcr, standard_out, standard_pcr);
    }
  }
}

// The ferromagnetic LCMO refined (scale and moment) with the standard
// dimensions, with MaxPOINT below MaxREFLX (the magnetic parts then kept below
// point 1), with a MaxREFLX of exactly its reflections (which once stopped
// the run in its cycle), and with a MaxREFLX that would put the magnetic
// parts among the points, which stops the run naming MaxPOINT, or that is a
// reflection short.
TEST(Qvrun_Points_And_Reflections, MagneticPartsDoNotDependOnTheDimensions) {
  const std::string data = std::string(SETUP_TEST_DATA) + "/";
  const std::string control = suite_testing::read_file(data + "lcmo_magnetic.pcr");
  const struct {
    const char* dimensions;  // MaxPOINT and MaxREFLX; the pattern has 2201 points, 69 reflections
    std::vector<const char*> said;  // the stop's messages; none when the run ends well
  } cases[] = {{nullptr, {}},
               {"MaxPOINT = 3000 !\nMaxREFLX = 20000 !\n", {}},
               {"MaxPOINT = 70000 !\nMaxREFLX = 69 !\n", {}},
               {"MaxPOINT = 3000 !\nMaxREFLX = 1000 !\n",
                {"2201 points reach the magnetic parts of its reflections, kept from MaxPOINT - MaxREFLX + 1 = 2001",
                 "raise MaxPOINT to 3201", "in the file quarvel.dim"}},
               {"MaxPOINT = 70000 !\nMaxREFLX = 68 !\n", {" => Room left in the reflection arrays:      68"}}};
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
    ASSERT_EQ(status != 0, !c.said.empty()) << text;
    if (!c.said.empty()) {
      for (const char* said : c.said) EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
      EXPECT_EQ(differing_lines(pcr, control), "") << "the stopped run changed the control file";
    } else if (!c.dimensions) {
      standard_out = out, standard_pcr = pcr;
      EXPECT_EQ(magnetic_part_of_101(out), "22342.7") << "the line of 1 0 1: " << line_of_101(out);
    } else {
      EXPECT_EQ(magnetic_part_of_101(out), "22342.7") << "the line of 1 0 1: " << line_of_101(out);
      expect_as_the_standard_run(out, pcr, standard_out, standard_pcr);
    }
  }
}

}  // namespace
