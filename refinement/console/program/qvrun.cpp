// qvrun: the console refinement program.

#include "qvrun_front.h"
#include "run_job.h"
#include "runtime_units.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return runtime_units::exit_status(qvrun_front::Qvrun_Main(arguments, [] { return run_driver::Run_Job(0); }));
}
