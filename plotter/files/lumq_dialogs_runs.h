// The suite's programs run on files prepared here: the refinement program on a
// control file, with its result profile loaded; the argument list (and its
// script) of a sequential refinement.
#ifndef LUMQ_DIALOGS_RUNS_H
#define LUMQ_DIALOGS_RUNS_H

#include <string>
#include <vector>

namespace lumq_dialogs {

inline constexpr int Sequential_Dialog = 151;  // "Sequential mode of Quarvel:"

// The script name derived from the control file chosen last in the sequential dialog (kept whole:
// a name cut short would put the script elsewhere).
inline std::string Seq_Script_Name;

// The program of the suite's folder when it is there, else the name (the suite's program beside
// the plotter, else the one found on the path).
std::string Suite_Program(const std::string& name);

// Asks for a control file (and a data file when the job needs one and none is beside it), runs
// the refinement program on them, waiting for its end, and loads the result profile it wrote as
// a new profile of the store. status 0 when loaded, -1 otherwise (the failures of the result
// file shown).
void Run_Refinement_Prf(int& status);

// Reads a result file that a program wrote into a new profile at the end of the store; false, with
// "PRF File not found" or "Unknown PRF Format" shown, when it cannot be read.
bool Load_Result_Profile(const std::string& file);

// Asks for the parameters of a sequential run and gives its argument list in args (status 0), or
// status -1 with "Cancelled"; writes the one-line script of the run when asked.
void Run_Sequential_Refinement(std::string& args, int& status, std::string& message);

}  // namespace lumq_dialogs

#endif
