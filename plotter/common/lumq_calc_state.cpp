// The reset of the line fit's tables.
#include "lumq_calc_state.h"

#include <utility>

namespace lumq_calc_state {

void Reset_Fit_Peaks() {
  Fit_Cycles = 30;
  Fit_Dtt_Coeff = 0.0f;
  Fit_Lambda1 = 0.0f;
  Fit_Lambda2 = 0.0f;
  Fit_Ratio = 0.0f;
  Fit_Result_Shown = false;
  Fit_Peaks_Ready = false;
  Fit_Range = Fit_Range_Type{};
  NFit_Peaks = 0;
  Fit_Peaks.fill(Fit_Peak_Type{});
  // Goes up instead of back to 0, so a remembered count reveals a later reset.
  ++Fit_Reset_Count;
}

void Sort_Points_X(Column x, Column y, int n, const Column* z) {
  // Each pass leaves the smallest remaining x at i: 3, 1, 2 becomes 1, 3, 2, then 1, 2, 3.
  for (int i = 1; i <= n - 1; ++i)
    for (int j = i + 1; j <= n; ++j) {
      if (!(x(j) < x(i))) continue;
      std::swap(x(i), x(j));
      std::swap(y(i), y(j));
      if (z) std::swap((*z)(i), (*z)(j));
    }
}

}  // namespace lumq_calc_state
