// The two layouts of a phase in a pattern: a profile (scale, shape, widths,
// orientation and asymmetry) and integrated intensities (scale factors and
// extinction). Both keep their values in the same profile slots with other
// meanings: U, V and W of a profile are the scale factors 3 to 5 of
// integrated intensities, Shape1 is the extinction parameter 5. A change of
// the kind of job or of a phase's reflection list that moves a phase from one
// layout to the other must not carry the values of the one into the other.
#ifndef PROFILE_LAYOUTS_H
#define PROFILE_LAYOUTS_H

#include <array>
#include <vector>

namespace profile_layouts {

// The slots that the two layouts give other meanings: Bov, U, V, W, Pref1,
// Pref2, Asy1, X, Y, Shape1, Str1, Str2, Str3, GauSiz, Asy2, Asy3, Asy4 of a
// profile; the scale factors 2 to 6 (7 and 21 of a longer list), the seven
// extinction parameters and x-Lambda/2 with the next two of integrated
// intensities.
inline constexpr std::array<int, 17> Layout_Slots{2, 3, 4, 5, 12, 13, 14, 15, 16, 17, 18, 19, 20, 34, 35, 36, 37};

// Phase k in pattern p after a change of the model, whose layout before it
// was integrated intensities when was_integrated: when the change moved the
// phase to the other layout, the layout slots take the values that the phase
// held in its new layout before (those of a file read afresh, 0, when it held
// none), and keep those of the layout it left for a change back. A phase
// turned integrated has no size or strain model, as its reading gives it;
// turned back to a profile it takes its models again.
void Follow_Layout(int k, int p, bool was_integrated);

// Whether each phase of the job is integrated intensities in each pattern,
// phase by phase: what Follow_Layouts takes after a change.
std::vector<bool> Current_Layouts();
// Follow_Layout for every phase of the job in every pattern.
void Follow_Layouts(const std::vector<bool>& before);

}  // namespace profile_layouts

#endif
