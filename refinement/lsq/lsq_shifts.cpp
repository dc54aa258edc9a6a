/*
 * Moves the model's values by the solved shifts and holds limited parameters within their bounds.
 * Shift_Value notes the standard deviation and decides whether limits apply; Apply_Shift then
 * clips the first value of a parameter and records the shift in SHF for the values that follow.
 * Clear_Shift_Flags must run before each new cycle, or values would move by the old SHF.
 */
#include "lsq_shifts.h"

#include <cmath>
#include <cstdlib>

#include "control_model.h"
#include "control_writer.h"
#include "runtime_io.h"
#include "work_arrays.h"

namespace lsq_shifts {

namespace {

using runtime_io::write_formatted;
using namespace work_arrays;

constexpr int Summary = 8;
constexpr int Listing = 7;

}  // namespace

float Cycle_Shift(float R, float factor, int n) {
  const float shift = (R * factor) * VX(n);
  return shift == 0.0f ? 0.0f : shift;
}

void Apply_Shift(float& value, float shift, float factor, int n, int& count) {
  if (NUMPAR(n) == 0) {
    value += shift;
    return;
  }
  if (IANA(n) == 1) {
    value += SHF(n) * factor;
    return;
  }
  const float moved = value + shift;
  if (moved < VLIM1(n)) {
    SHF(n) = VLIM1(n) - value;
    value = VLIM1(n);
    JPOUT(++count) = -n;
  } else if (moved > VLIM2(n)) {
    // Keeps the shift actually made: 0.95 moved by 0.08 against a limit of 1.00 stops at 1.00 with
    // SHF = 0.05, so a later value with multiplier -1 moves by -0.05.
    SHF(n) = VLIM2(n) - value;
    value = VLIM2(n);
    JPOUT(++count) = n;
  } else {
    value = moved;
    SHF(n) = shift;
  }
  IANA(n) = 1;
}

void Shift_Value(float& value, float shift, float factor, int n, int& count) {
  // RJAC must already hold the inverse matrix, whose diagonal gives the variance of the parameter.
  control_writer::Note_Standard_Deviation(value, factor * std::sqrt(std::abs(RJAC(n, n))));
  if (control_model::Job_Options.Nre != 0 && n <= control_model::Job_Options.N_Refined)
    Apply_Shift(value, shift, factor, n, count);
  else
    value += shift;
}

void Clear_Shift_Flags(int npar) {
  for (int n = 1; n <= npar; ++n) IANA(n) = 0;
}

void List_Out_Of_Limits(bool to_summary, int count) {
  const char* warning = " => WARNING!! the following parameters have gone out of limits!";
  write_formatted(Listing, "(/,a,/)", warning);
  if (to_summary) write_formatted(Summary, "(/,a,/)", warning);
  for (int i = 1; i <= count; ++i) {
    const int m = std::abs(JPOUT(i));
    const float bound = JPOUT(i) > 0 ? VLIM2(m) : VLIM1(m);
    if (to_summary) write_formatted(Summary, "(a,i3,a,f10.4)", "  -> Parameter no.: ", m, " Fixed to: ", bound);
    write_formatted(Listing, "(a,i3,a,f10.4)", "  -> Parameter no.: ", m, " Fixed to: ", bound);
  }
  write_formatted(Listing, "(a)", " ");
  if (to_summary) write_formatted(Summary, "(a)", " ");
}

}  // namespace lsq_shifts
