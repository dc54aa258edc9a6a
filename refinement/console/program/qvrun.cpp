// qvrun: the console refinement program.

#include "qvrun_front.h"
#include "run_job.h"
#include "runtime_units.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Blocks of 64 KiB and more are mapped apart, at every size: the C library
// would otherwise raise that bound as large blocks are freed and then clear
// the large work arrays in the heap page by page, where mapped pages cost
// nothing until they are written. Set before the static objects are made.
[[gnu::constructor(101)]] void map_large_blocks() { mallopt(M_MMAP_THRESHOLD, 64 * 1024); }

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status =
      runtime_units::exit_status(qvrun_front::Qvrun_Main(arguments, [] { return run_driver::Run_Job(0); }));
#ifndef __SANITIZE_ADDRESS__
  // Every unit is closed and the standard streams are flushed here: the rest
  // of an exit would only free the run's tables record by record. (The
  // sanitizer builds take the whole exit, which checks for leaks.)
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
#endif
  return status;
}
