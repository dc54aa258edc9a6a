// qvrun on the PbSO4 example with its y coordinates given in angstroms
// (the phase command LAYER_B): the set-up divides them by b, and each atom
// keeps the site multiplicity of its position, in the listing and in the
// summary, as the same job with fractional coordinates gives it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "runtime_format.h"
#include "suite_testing.h"

namespace {

// The control file of the example with no cycles; with layered, the phase
// command LAYER_B and every y in angstroms (y b, b = 5.398 A).
std::string job(bool layered) {
  std::string pcr = suite_testing::read_file(std::filesystem::path(SUITE_EXAMPLES) / "pbso4" / "pbso4.pcr");
  const auto swap = [&pcr](const std::string& from, const std::string& to) {
    const auto at = pcr.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) pcr.replace(at, from.size(), to);
  };
  swap("\n 25  0.10", "\n  0  0.10");
  if (!layered) return pcr;
  swap("\nPbSO4\n!\n", "\nPbSO4\nCOMMANDS\nLAYER_B 1\nEND COMMANDS\n!\n");
  for (const auto& [label, y] : {std::pair<std::string, float>{"Pb     PB      0.18820  ", 0.25f},
                                 {"S      S       0.06300  ", 0.25f}, {"O1     O      -0.09500  ", 0.25f},
                                 {"O2     O       0.18100  ", 0.25f}, {"O3     O       0.08500  ", 0.026f}}) {
    const std::string typed = runtime_format::format_line("(F7.5)", y);
    swap(label + typed, label + runtime_format::format_line("(F7.5)", y * 5.398f));
  }
  return pcr;
}

// The Mult column of the atom lines of the set-up listing and of the
// summary's atom table, by label.
std::map<std::string, int> multiplicities(const std::string& text, const std::string& heading, int column) {
  std::map<std::string, int> found;
  const auto at = text.find(heading);
  if (at == std::string::npos) return found;
  std::istringstream in(text.substr(at));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line) && found.size() < 5) {
    std::istringstream words(line);
    std::string label, word;
    std::vector<std::string> all;
    while (words >> word) all.push_back(word);
    if (all.size() < 2) continue;
    label = all[0];
    if (label != "Pb" && label != "S" && label != "O1" && label != "O2" && label != "O3") continue;
    found[label] = std::stoi(all[all.size() - column]);
  }
  return found;
}

TEST(QvrunLayers, AtomsGivenInAngstromsAlongTheLayerAxisKeepTheMultiplicityOfTheirSite) {
  const std::map<std::string, int> expected{{"Pb", 4}, {"S", 4}, {"O1", 4}, {"O2", 4}, {"O3", 8}};
  for (const bool layered : {false, true}) {
    SCOPED_TRACE(layered ? "y in angstroms" : "y fractional");
    for (const char* data : {"PBSO4.CWN"})
      std::filesystem::copy_file(std::filesystem::path(SUITE_EXAMPLES) / "pbso4" / data, suite_testing::scratch_file(data),
                                 std::filesystem::copy_options::overwrite_existing);
    std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << job(layered);
    int status = -1;
    {
      const suite_testing::in_scratch_dir here;
      status = suite_testing::run_program(QVRUN_PROGRAM, {"pbso4"}, {.output = "screen.txt", .unset = {"QUARVEL"}});
    }
    ASSERT_EQ(status, 0) << suite_testing::read_file(suite_testing::scratch_file("screen.txt"));
    const std::string out = suite_testing::read_file(suite_testing::scratch_file("pbso4.out"));
    const std::string sum = suite_testing::read_file(suite_testing::scratch_file("pbso4.sum"));
    if (layered) {
      EXPECT_NE(out.find("Layered structure along b"), std::string::npos);
    }
    EXPECT_EQ(multiplicities(out, " Atom    Ntyp                  X         Y         Z         B", 1), expected) << out;
    EXPECT_EQ(multiplicities(sum, "  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult", 1),
              expected)
        << sum;
  }
}

}  // namespace
