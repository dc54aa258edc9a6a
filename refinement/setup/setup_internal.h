// Shared helpers of the run set-up: the output of listing lines and the steps
// of Preliminary_Calculations that live in the topic sources.
#ifndef SETUP_INTERNAL_H
#define SETUP_INTERNAL_H

#include <string>
#include <string_view>

#include "control_model.h"
#include "latx_string_utilities.h"
#include "run_messages.h"
#include "run_setup.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace run_setup::detail {

namespace cm = control_model;
namespace lsu = latx_string_utilities;
// The set-up writes listings: a number too wide for its field is written
// in a form that fits, not as asterisks.
template <class... Items>
std::string format_line(std::string_view format, const Items&... items) {
  return runtime_format::format_listing_line(format, items...);
}

// Writes a line to an open unit; nothing when the unit is not open.
inline void put_on(int unit, std::string_view line) {
  if (runtime_units::unit_opened(unit)) runtime_units::write_line(unit, line);
}
inline void out(std::string_view line) { put_on(Listing_Unit, line); }
inline void sum(std::string_view line) { put_on(Summary_Unit, line); }
inline void both(std::string_view line) {
  out(line);
  sum(line);
}
// A listing line of the text followed by the number in two columns, and its
// summary variant; a text that ends in blanks is trimmed before the number.
inline std::string with_number(std::string_view text, int n, int width = 2) {
  return lsu::trim(text) + format_line("(i" + std::to_string(width) + ")", n);
}

// The run title by the title rule: from the fifth character when it begins with "COMM".
inline std::string title_text() {
  const std::string& t = cm::Head.Title;
  return lsu::trim(t.rfind("COMM", 0) == 0 ? t.substr(4) : t);
}

[[noreturn]] inline void stop(std::string_view text) {
  run_messages::Stop_Warning(text, 1);
  std::abort();  // a stop with a non-zero flag does not return
}

// Steps of Preliminary_Calculations in the topic sources.
void List_Data_Files_And_Title();
void List_Pattern_Conditions(int ip);
void List_Search_Counts_And_Restraints();
void List_Io_Options();
void List_Cycles();
void List_Background_Points_And_Regions();
void Prepare_Scattering_Entries();
void Prepare_Patterns();
void Phase_Jobs(int ph);
void Phase_Data(int ph);
void Phase_Profiles(int ph);
void Phase_Vectors_And_Constraints(int ph);
void Phase_Reflections(int ph);
// The 100 starting magnetic form factors, s = 0.01 .. 1.00, of every orbital
// and "MPOL" atom of phase ph in pattern ip.
void List_Initial_Form_Factors(int ph, int ip);
bool Codes_And_Limits();
void Search_Settings_And_Names();
// In a simulated-annealing run, the limits and steps of the orientation angles
// of rigid groups and of the PhiIn parameters, which the atoms hold in
// radians, turned into radians once (each entry marked), with the listing's
// warning; the control-file writer turns the marked ones back.
void Angular_Limits_To_Radians();
void Least_Squares_Checks();
// Stops the run, saying why in the listing and on the screen, at a time-of-flight
// or energy-dispersive pattern whose Dtt1 (StE1) is 0 or below.
void Check_Conversion_Constants();
// Stops the run, saying why and what to give, at a time-of-flight reflection
// whose rise or decay rate is 0, below 0 or not finite, or a profile-13 phase
// whose moderator constant Kappa is below 0.
void Check_Exponential_Rates();
// The listing line of a value at item of the control file that the run does
// not use, when the file gives it other than 0: its name, the field as the
// file writes it with its line and field, and the reason.
void Not_Used(std::string_view name, const void* item, std::string_view reason);
// The bank angle of energy-dispersive pattern ip gives its StE1 (12.398419 /
// 2 sin(theta)): there is no resolution file and the line gives no StE1.
bool Edx_Bank_Gives_Ste1(int ip);
// The listing lines of the values of pattern ip, and of phase ph in pattern
// ip (its own values as well on its first pattern), that the file gives and
// the run does not use.
void List_Unused_Pattern_Values(int ip);
void List_Unused_Profile_Values(int ph, int ip, bool first_pass);
// The same for the values of phase ph in an integrated-intensity pattern ip
// that the reflections of its file do not take: the lambda/2 fraction and
// the scale factors of codes that no reflection has.
void List_Unused_Integrated_Values(int ph, int ip);
// The same for the range values of pattern ip (the range line, and the range
// of its resolution file) against the points that the data file gave.
void List_Unused_Range_Values(int ip);

}  // namespace run_setup::detail

#endif
