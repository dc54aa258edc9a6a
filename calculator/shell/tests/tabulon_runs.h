// The calculator run by a test as a user runs it: in the test's scratch
// folder, on its arguments and typed input, with no settings of the machine
// (HOME and the configuration folder are the scratch folder, TABULON unset).
// The test target defines TABULON_PROGRAM.
#ifndef TABULON_RUNS_H
#define TABULON_RUNS_H

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace tabulon_runs {

// The exit status; the screen, standard error included, in screen.txt. The
// plotter's folder LUMEO is unset too, unless the test gives it in env
// (variables of the form NAME=value).
inline int run_tabulon(const std::vector<std::string>& args, const std::string& typed = "",
                       const std::vector<std::string>& env = {}) {
  std::ofstream("typed.txt") << typed;
  const std::string here = std::filesystem::current_path().string();
  std::vector<std::string> set = {"HOME=" + here, "XDG_CONFIG_HOME=" + here};
  set.insert(set.end(), env.begin(), env.end());
  return suite_testing::run_program(TABULON_PROGRAM, args,
                                    {.input = "typed.txt", .output = "screen.txt", .unset = {"TABULON", "LUMEO"},
                                     .set = set, .errors_to_output = true});
}

// The scratch folder emptied, for one case of a table.
inline void empty_folder() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
}

// The lines of a text that hold any of the parts, each with its newline.
inline std::string lines_holding(const std::string& text, const std::vector<std::string>& parts) {
  std::string lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    for (const std::string& part : parts)
      if (line.find(part) != std::string::npos) {
        lines += line + "\n";
        break;
      }
  return lines;
}

inline int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// A run on the keyword file job.cfl in the emptied scratch folder, with the
// settings file tabulon.ini when settings are given and copies of the files
// named: its exit status and its screen.
struct Job_Run {
  int status = 0;
  std::string screen;
};
inline Job_Run run_job(const std::string& job, const std::string& settings = "",
                       const std::vector<std::string>& files = {}) {
  empty_folder();
  if (!settings.empty()) std::ofstream("tabulon.ini") << settings;
  std::ofstream("job.cfl") << job;
  for (const std::string& f : files) std::filesystem::copy_file(f, std::filesystem::path(f).filename());
  Job_Run r;
  r.status = run_tabulon({"job.cfl"});
  r.screen = suite_testing::read_file("screen.txt");
  return r;
}

}  // namespace tabulon_runs

#endif
