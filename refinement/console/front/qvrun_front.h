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
// when the job failed (its cycles were aborted and it wrote no results). A
// job whose refinement did not converge sets run_control::Job_Converged false.
using Job_Routine = std::function<bool()>;

// Exit statuses: a job failed, or the program could not take its input; a
// series ran, but some of its jobs did not converge.
inline constexpr int Series_Failed = 1;
inline constexpr int Series_Not_Converged = 2;
// What Run_Sequential_Mode returns when its command line could not be read:
// the program then ends at once (status Series_Failed), without its END record.
inline constexpr int Series_Command_Line_Error = 3;

// The whole program for its arguments; returns its exit status: 0 when every
// job ended normally, Series_Failed when one failed, no code was given or the
// command line could not be read, Series_Not_Converged when a sequential
// series had jobs that did not converge (and none that failed). Stops inside
// a job end the program from within the job.
int Qvrun_Main(const std::vector<std::string>& arguments, const Job_Routine& run_job);

// Sequential mode: text is what followed "cyc" or "seq" on the command line
// (blank: the questions are asked on the console). Each job starts from the
// values of the last job that converged: after a job that did not converge,
// or failed, the control file is put back as that job (or the start) left it,
// the values of the job kept in its data file's name with ".new". Returns 0,
// Series_Failed when the series could not start or ran no file, or when one
// of its jobs failed, else Series_Not_Converged when a job did not converge;
// Series_Command_Line_Error when the words of text could not be read.
int Run_Sequential_Mode(const std::string& text, const Job_Routine& run_job);

// The banner lines of the program as Put_Message writes them.
void Write_Banner();

}  // namespace qvrun_front

#endif
