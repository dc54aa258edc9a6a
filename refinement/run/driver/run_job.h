// The run driver: one refinement job on the control file whose code is
// run_files::codfil, from the opening of its files to the closing date line.
#ifndef RUN_JOB_H
#define RUN_JOB_H

#include <optional>
#include <string>

namespace run_driver {

// Reads code.pcr, sets the run up, runs the least-squares cycles (or the
// simulated-annealing or Monte Carlo search chosen by Cry) and writes the
// final output unless the cycles were aborted. plot_request 1 asks the reader
// to plot the first pattern after every cycle. A failure ends the program
// from within (Stop_Warning), what was written before staying in the listing.
// Returns false when the cycles were aborted (a singular matrix, a divergence,
// values that are not finite numbers): the job then wrote no final output.
// A refinement that reached its last cycle without meeting the convergence
// test is marked on the message lines, in the listing and in the summary,
// and leaves run_control::Job_Converged false.
bool Run_Job(int control_choice = 0, std::optional<int> plot_request = std::nullopt);

// The set-up of a job, the part of Run_Job before its work: installs every
// service that the run's subsystems call through their tables (profile
// calculation, least-squares cycles, searches, integrated intensities, final
// output) whatever the kind of job, opens the control file, the listing and
// the summary, writes their heads, reads code.pcr, sets the run up and
// refuses the phases whose structure factor the run does not have. The
// graphical build's plot window and stop-request file are its shell's to
// install.
void Set_Up_Job(std::optional<int> plot_request = std::nullopt);

// Installs the magnetic structure factors of every moment description
// (Fourier components, basis functions, multi-helix, conical) in the routine
// tables of the profile calculation, the searches and the integrated
// intensities (the run does so before it reads the control file).
void Install_Magnetic_Fourier_Routines();

// The description of the moments of phase k when the run has no magnetic
// structure factor for it installed (the profile calculation's table decides),
// else empty: a conical phase, a multi-helix or basis-function description, or
// Fourier components while their routine is not installed.
std::string Unavailable_Magnetic_Description(int k);

// The two banner lines that frame the program name, 66 characters.
std::string Program_Line();
// The version text of the build in parentheses (version number and release month).
std::string Version_Text();

}  // namespace run_driver

#endif
