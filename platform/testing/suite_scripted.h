// Graphical programs of the suite run as their own processes and driven by the
// kit's event script (GUI_EVENT_SCRIPT) from their start to their exit.
#ifndef SUITE_SCRIPTED_H
#define SUITE_SCRIPTED_H

#include <fstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace suite_testing {

// What a program driven by the event script left: its exit status and its standard output.
struct scripted_run {
  int status = -1;
  std::string output;
};

// Runs a graphical program in the test's scratch directory with the event script (written to
// script.txt there), the arguments and the environment variables "NAME=value" besides
// GUI_EVENT_SCRIPT; its standard output goes to screen.txt.
inline scripted_run run_scripted(const std::string& program, const std::string& script,
                                 const std::vector<std::string>& args, const std::vector<std::string>& set) {
  const std::string script_file = scratch_file("script.txt");
  std::ofstream(script_file) << script;
  program_run how;
  how.output = scratch_file("screen.txt");
  how.set = set;
  how.set.push_back("GUI_EVENT_SCRIPT=" + script_file);
  how.timeout_seconds = 200;
  in_scratch_dir here;
  scripted_run run;
  run.status = run_program(program, args, how);
  run.output = read_file(how.output);
  return run;
}

}  // namespace suite_testing

#endif  // SUITE_SCRIPTED_H
