// The console refinement program's front end: the command line, the
// interactive prompts, the log file of a run, the repeat loop and the
// sequential mode that runs one control file over a numbered series of data
// files. Each job is run by the routine the caller hands in (the run driver
// in the program), so that the front end can be driven by tests.
#ifndef QVRUN_FRONT_H
#define QVRUN_FRONT_H

#include <functional>
#include <string>
#include <vector>

namespace qvrun_front {

// Runs one job on the control file whose code is run_files::codfil; false
// when the job failed (its cycles were aborted and it wrote no results).
using Job_Routine = std::function<bool()>;

// The whole program for its arguments; returns its exit status: 0 when every
// job ended normally, 1 when one failed, no code was given or the command line
// could not be read. Stops inside a job end the program from within the job.
int Qvrun_Main(const std::vector<std::string>& arguments, const Job_Routine& run_job);

// Sequential mode: text is what followed "cyc" or "seq" on the command line
// (blank: the questions are asked on the console). Returns false when the
// series could not start or ran no file, or when one of its jobs failed.
bool Run_Sequential_Mode(const std::string& text, const Job_Routine& run_job);

// The banner lines of the program as Put_Message writes them.
void Write_Banner();

}  // namespace qvrun_front

#endif
