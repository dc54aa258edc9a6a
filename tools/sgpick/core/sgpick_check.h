// Sgpick's space-group check: the good reflections, every tabulated setting
// of the chosen crystal system tested against their absences, and the
// listing of the groups that no observed reflection contradicts, ranked by
// a merit (powder data) or by the absences they explain (single crystal).
#ifndef SGPICK_CHECK_H
#define SGPICK_CHECK_H

#include <string>

namespace sgpick_check {

// How a check ended.
enum Check_Result : int {
  Check_Done = 0,     // listed
  Check_Failed = 1,   // the input was refused, after its message
  Check_Stop = 2,     // too few good reflections: the program ends
};

// Name and records (first, last) of the settings table tested for a crystal-system letter;
// false for a letter of no system.
bool system_range(char letter, std::string& name, int& first, int& last);

// Runs the check on Selection_Settings; writes the Info Window and <code>.spg.
Check_Result Select_Space_Groups();

}  // namespace sgpick_check

#endif
