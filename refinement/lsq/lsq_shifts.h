// Application of the solved shifts to the refined values of the model, within
// the box limits of the control file, and the list of the parameters that a
// cycle stopped at a limit.
//
// A limited parameter (NUMPAR 1, bounds VLIM1..VLIM2) takes its shift once
// per cycle, from its first value visited: that value is kept inside the box
// and the shift it actually received is kept in SHF, so that every later value
// of the same parameter moves by SHF times its own multiplier (IANA marks the
// parameters already shifted). A parameter stopped at a bound enters JPOUT:
// -n at the lower bound, +n at the upper. The cycle report clears IANA and the
// out-of-limits count at its start.
#ifndef LSQ_SHIFTS_H
#define LSQ_SHIFTS_H

namespace lsq_shifts {

// The shift of a value from the solution of refined parameter n: (R x the
// value's multiplier) x VX(n). A zero shift is +0, so that a value whose
// multiplier is negative lists an unsigned zero.
float Cycle_Shift(float R, float factor, int n);
// Moves value by its shift under the box limits of parameter n; count is the
// cycle's out-of-limits count.
void Apply_Shift(float& value, float shift, float factor, int n, int& count);
// Applies a computed shift by the rule of the cycle report: through
// Apply_Shift when the control file has limit lines and n is a refined
// parameter, else added; the value's standard deviation is noted for the
// control-file writer.
void Shift_Value(float& value, float shift, float factor, int n, int& count);
// Clears the flags of the parameters shifted in a cycle, 1..npar.
void Clear_Shift_Flags(int npar);
// Writes the parameters stopped at a bound in the cycle to the listing and,
// when to_summary, to the summary.
void List_Out_Of_Limits(bool to_summary, int count);

}  // namespace lsq_shifts

#endif
