// Writes what the run time makes of the folder it is run from, one item a
// line: the suite's bin folder, its data folder, then for each argument the
// program that starting it finds and the exit code of starting it.
#include <cstdio>
#include <string>

#include "runtime_system.h"

int main(int argc, char** argv) {
  namespace rs = runtime_system;
  rs::set_command_line(argc, argv);
  std::printf("bin %s\ndata %s\n", rs::suite_bin_directory().c_str(), rs::suite_data_directory().c_str());
  for (int i = 1; i < argc; ++i) {
    int status = -1;
    const bool started = rs::execute_program(argv[i], {}, true, &status);
    std::printf("found %s\nstatus %d\n", rs::find_program(argv[i]).c_str(), started ? status : -1);
  }
  return 0;
}
