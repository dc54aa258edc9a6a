// The cycle report: the one place where the solved shifts of a cycle reach the
// model. It walks the phases (atoms, restraints, profile parameters of every
// pattern the phase contributes to) and then the patterns (global parameters,
// background, agreement factors) in a fixed order, applies every shift with
// the relaxation factor of its class, its code multiplier and the box limits,
// records value, standard deviation and shift of each refined parameter in
// VALX, SVALX and DVX (from the first value visited with a positive
// multiplier), and writes the cycle to the listing (unit 7: every cycle when
// Sho is 0, else the final one), the summary (unit 8) and the run-parameter
// file (unit 2, when Rpa > 0) in the final cycle.
#ifndef CYCLE_REPORT_H
#define CYCLE_REPORT_H

#include <vector>

namespace lsq_report {

// Flags of one cycle report, shared by its sections.
struct Report_Flags {
  bool Lprint = false;  // write the listing of this cycle
  bool Lfinal = false;  // final cycle: the summary and the run-parameter records
  int Nout = 0;         // out-of-limits count of the cycle
  std::vector<char> Par_Done;  // per parameter number: already recorded in this cycle
};

// Reports cycle Cycle; Conv_Code 123 is the report after convergence (no shift applied).
void Cycle_Report(int Cycle, int Conv_Code);
// Applies the shift of a value of parameter n with multiplier m and relaxation
// factor R; returns the shift and sets sigma. Records the parameter when it is
// the first value met with m > 0.
float Shift_Refined_Value(float& value, int n, float m, float R, float& sigma, Report_Flags& flags);
// Whether slot k of atom N of phase h holds an angle in radians, which the
// listings give in degrees: the orientation angles Thet, Phi (7, 8) and Chi
// (15) of the first atom of a rigid group, and its spherical or cylindrical
// angles (10, and 11 when spherical).
bool Angle_In_Radians(int h, int N, int k);
// The magnetic report of phase Iph (atoms Atom_Offset+1 .. Atom_Offset+N_Atoms):
// shifts of the domain populations and of the magnetic slots 6 and up of its
// atoms under the conventions of their moment description, derived moments,
// and their listing. Lspher 1: the moments are given in spherical components.
void Magnetic_Report(int N_Atoms, int Iph, int Atom_Offset, int Lspher, Report_Flags& flags);
// The phase-and-profile report of phase Iph in pattern Ipat.
void Phase_Profile_Report(int Ipat, int Iph, Report_Flags& flags);

}  // namespace lsq_report

#endif
