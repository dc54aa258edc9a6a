// Test support of the plotter: the refinement program run on the lead
// sulphate example of the suite (examples/pbso4) with the calculated-profile
// layout asked for, so that the tests read result files that the refinement
// program really writes; the real pattern files of the pattern readers' tests.
#ifndef LUMQ_TEST_SUPPORT_H
#define LUMQ_TEST_SUPPORT_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace lumq_test_support {

// The folder of the real pattern files.
inline std::string pattern_data(const std::string& name) { return std::string(PLOTTER_PATTERN_DATA) + "/" + name; }

// Runs the refinement program on the lead sulphate example with the profile-file layout prf (3,
// -3 or 1 for the packed layout) and a few cycles, in a folder of the test's scratch directory;
// returns the path of the result file (empty when the run failed).
inline std::string pbso4_result(int prf, const std::string& folder_name = "") {
  namespace fs = std::filesystem;
  const fs::path folder = suite_testing::scratch_path() / (folder_name.empty() ? "pbso4_" + std::to_string(prf) : folder_name);
  fs::create_directories(folder);
  fs::copy_file(fs::path(PLOTTER_EXAMPLES) / "pbso4" / "PBSO4.CWN", folder / "PBSO4.CWN",
                fs::copy_options::overwrite_existing);
  std::ifstream in(fs::path(PLOTTER_EXAMPLES) / "pbso4" / "pbso4.pcr");
  std::ostringstream out;
  std::string line, previous;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (previous.rfind("!Ipr Ppl", 0) == 0 && w.size() >= 11) {
      w[6] = std::to_string(prf);
      line.clear();
      for (std::size_t i = 0; i < 11; ++i) line += std::string(4 - std::min<std::size_t>(4, w[i].size()), ' ') + w[i];
      line += "  !-> Patt#: 1";
    } else if (previous.rfind("!NCY", 0) == 0 && !w.empty()) {
      line = "  3" + line.substr(line.find(w[0]) + w[0].size());
    }
    out << line << "\n";
    previous = line;
  }
  std::ofstream(folder / "pbso4.pcr") << out.str();
  const std::string command = "cd '" + folder.string() + "' && ASAN_OPTIONS=detect_leaks=0 '" QVRUN_PROGRAM
                              "' pbso4 > run.log 2>&1";
  if (std::system(command.c_str()) != 0) return "";
  return (folder / "pbso4.prf").string();
}

}  // namespace lumq_test_support

#endif
