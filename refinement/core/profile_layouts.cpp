/*
 * A snapshot taken by Current_Layouts before a model change is compared with the model afterwards
 * by Follow_Layouts, and where the layout differs Follow_Layout exchanges the live slots with the
 * set parked in Other_Layout.
 */
#include "profile_layouts.h"

#include <cstddef>

#include "control_model.h"
#include "control_writer.h"
#include "run_dimensions.h"

namespace profile_layouts {

using namespace control_model;

namespace {

// Calls f(k, p) for every phase k of the job in every pattern p.
template <class F>
void each_phase_pattern(F f) {
  // Patterns run innermost, so with 3 patterns phase 2 in pattern 1 is entry 3, counted from 0;
  // the pattern count must stay the same between snapshot and comparison.
  for (int k = 1; k <= Job_Options.Nph; ++k)
    for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) f(k, p);
}

}  // namespace

void Follow_Layout(int k, int p, bool was_integrated) {
  const bool integrated = control_writer::Integrated_Block(k, p);
  if (integrated == was_integrated) return;
  Phase_Type& ph = Phases(k);
  Phase_Pattern_Type& kp = Phase_Patterns(k, p);
  Other_Layout_Type left;
  // Read before the models are zeroed below, or the way back would lose them.
  left.strain_model = ph.Strain_Model;
  left.size_model = ph.Size_Model;
  const Other_Layout_Type taken = kp.Other_Layout.value.value_or(Other_Layout_Type{});
  for (std::size_t i = 0; i < Layout_Slots.size(); ++i) {
    const int s = Layout_Slots[i];
    left.par[i] = kp.Prof_Par(s);
    left.code[i] = kp.Prof_Code(s);
    left.lcode[i] = kp.Prof_Lcode(s);
    kp.Prof_Par(s) = taken.par[i];
    kp.Prof_Code(s) = taken.code[i];
    kp.Prof_Lcode(s) = taken.lcode[i];
  }
  if (integrated) {
    ph.Strain_Model = 0;
    ph.Size_Model = 0;
  } else if (kp.Other_Layout.value) {
    // With nothing parked, the phase keeps its present models.
    ph.Strain_Model = taken.strain_model;
    ph.Size_Model = taken.size_model;
  }
  kp.Other_Layout.value = left;
}

std::vector<bool> Current_Layouts() {
  std::vector<bool> layouts;
  each_phase_pattern([&](int k, int p) { layouts.push_back(control_writer::Integrated_Block(k, p)); });
  return layouts;
}

void Follow_Layouts(const std::vector<bool>& before) {
  std::size_t i = 0;
  each_phase_pattern([&](int k, int p) {
    // Pairs beyond the snapshot, such as an appended phase, are left untouched.
    if (i < before.size()) Follow_Layout(k, p, before[i]);
    ++i;
  });
}

}  // namespace profile_layouts
