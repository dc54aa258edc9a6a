// What the sections of the phase-and-profile report share within one call:
// the shift and standard deviation of every profile slot, and the cell
// computed from the metric coefficients.
#ifndef PHASE_PROFILE_INTERNAL_H
#define PHASE_PROFILE_INTERNAL_H

#include <array>
#include <vector>

#include "cycle_report.h"
#include "run_dimensions.h"

namespace lsq_report::detail {

inline constexpr int Rpa_Unit = 2, Listing = 7, Summary = 8;

struct Slot_Work {
  std::array<float, run_dimensions::Prof_Slots + 1> Shift_P{}, Sigma_P{};  // slot l at index l
  std::array<float, 6> Cell_New{};                                         // a, b, c, alpha, beta, gamma
  std::array<float, 6> Cell_Sigma{};                                       // their standard deviations
};

// The value, shift and standard deviation of slot l appended to items.
void add_triple(std::vector<float>& items, int Ipat, int Iph, const Slot_Work& w, int l);
// The value and standard deviation of slot l appended to items.
void add_pair(std::vector<float>& items, int Ipat, int Iph, const Slot_Work& w, int l);

// Phase-dependent shifts, the multi-axial preferred orientation (with its
// bound checks) and the additional shift parameters.
void Shift_And_Orientation_Sections(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags);
// The size and strain parameters, with their run-parameter records.
void Size_Strain_Sections(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags);
// The parameters of the special reflections selected by the user (listing only).
void Special_Reflections_Section(int Ipat, int Iph, const Slot_Work& w, const Report_Flags& flags);

}  // namespace lsq_report::detail

#endif
