// qvrun: the console refinement program.

#include "runtime_options.h"
#include "runtime_system.h"
#include "qvrun_front.h"
#include "run_job.h"
#include "run_messages.h"
#include "runtime_units.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Blocks of 64 KiB and more are mapped apart, at every size: the C library
// would otherwise raise that bound as large blocks are freed and then clear
// the large work arrays in the heap page by page, where mapped pages cost
// nothing until they are written. Set before the static objects are made.
[[gnu::constructor(101)]] void map_large_blocks() { mallopt(M_MMAP_THRESHOLD, 64 * 1024); }

// OpenBLAS is linked in and reads its thread count from the environment as
// it starts: it is told to run on the calling thread, so that it starts no
// pool of threads (no call of the program is split among threads). The
// library starts by a constructor of no priority, made after this one; the
// user's environment is given back as the run starts (the user's value is a
// string of the process's first environment, which setenv leaves alone).
constexpr const char* Blas_Threads = "OPENBLAS_NUM_THREADS";
const char* user_blas_threads = nullptr;

[[gnu::constructor(101)]] void blas_on_calling_thread() {
  user_blas_threads = std::getenv(Blas_Threads);
  setenv(Blas_Threads, "1", 1);
}

void give_back_environment() {
  if (user_blas_threads)
    setenv(Blas_Threads, user_blas_threads, 1);
  else
    unsetenv(Blas_Threads);
}

}  // namespace

namespace {

constexpr const char* Usage = R"(Usage: qvrun [code[.pcr] [data_file [lprompt | log_name]]]
       qvrun seq code data_file first last yyyyy [count] [-temp file]
  Refines the job of the control file code.pcr against its data files.
  data_file   the data file of the first pattern (code.dat when none is given)
  lprompt     waits for <Enter> at the end of the run
  log_name    the messages of the run go to log_name.log
  seq (cyc)   sequential mode: the data files numbered first to last, with
              five save switches (y/n); without the series it asks for it
  Without arguments qvrun asks for the code of the files.
  The limits of a run (MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL) are read from
  quarvel.dim in the working folder, or in the folder named by QUARVEL.
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  give_back_environment();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // a run that stops keeps in its listing and summary what it wrote
  run_messages::Units_Kept_At_Stop = {7, 8};
  const int status =
      runtime_units::exit_status(qvrun_front::Qvrun_Main(arguments, [] { return run_driver::Run_Job(0); }));
#ifndef __SANITIZE_ADDRESS__
  // Every unit is closed and the C streams are flushed here (the program
  // writes through them alone: it uses no C++ stream, whose objects and
  // locale are then never made): the rest of an exit would only free the
  // run's tables record by record. (The sanitizer builds take the whole exit,
  // which checks for leaks.)
  std::fflush(nullptr);
  std::_Exit(status);
#endif
  return status;
}
