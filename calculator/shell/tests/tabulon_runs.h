// The calculator run by a test as a user runs it: in the test's scratch
// folder, on its arguments and typed input, with no settings of the machine
// (HOME and the configuration folder are the scratch folder, TABULON unset).
// The test target defines TABULON_PROGRAM.
#ifndef TABULON_RUNS_H
#define TABULON_RUNS_H

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace tabulon_runs {

// The exit status; the screen, standard error included, in screen.txt.
inline int run_tabulon(const std::vector<std::string>& args, const std::string& typed = "") {
  std::ofstream("typed.txt") << typed;
  const std::string here = std::filesystem::current_path().string();
  return suite_testing::run_program(TABULON_PROGRAM, args,
                                    {.input = "typed.txt", .output = "screen.txt", .unset = {"TABULON"},
                                     .set = {"HOME=" + here, "XDG_CONFIG_HOME=" + here}, .errors_to_output = true});
}

// The scratch folder emptied, for one case of a table.
inline void empty_folder() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
}

inline int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

}  // namespace tabulon_runs

#endif
