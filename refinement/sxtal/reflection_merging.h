// Merging of equivalent integrated reflections at the end of a run, with the
// data-reduction listing and the merged files.
//
// Both merges sort their reflections by sin(theta)/lambda and group them from
// the first unclaimed one: a scan joins every later reflection of the same s
// (within 1e-5) that is equivalent, by the space group (Fourier merge) or by an
// equal calculated intensity (within 1e-4, magnetic merge). A group's mean is
// weighted by 1/sigma^2; its sigma is the larger of the weighted spread and
// the mean of the sigmas from its first to its last working number (divided by
// the difference of the two, at least 1). R-internal = 100 sum|mean - F| /
// sum F and R-weighted = 100 sqrt(sum w (mean - F)^2 / sum w F^2), over the
// members of the groups of two or more, w = 1 / (sig^2 sum of the group's 1/sig^2).
#ifndef REFLECTION_MERGING_H
#define REFLECTION_MERGING_H

#include <functional>
#include <string>
#include <vector>

#include "latx_math_3d.h"

namespace reflection_merging {

using latx_math_3d::vec3;

// One reflection of a merge, by its working number.
struct Merge_Reflection {
  vec3<int> hkl{};
  int v = 0;        // propagation-vector number
  float Fc = 0.0f;  // calculated value
  float Ph = 0.0f;  // phase (degrees)
  float F = 0.0f;   // value averaged
  float sig = 0.0f;
  float s = 0.0f;   // sin(theta)/lambda
  int code = 0;
};

// One group: working numbers of its first and last reflection, its members and averages.
struct Merge_Group {
  int Ini = 0, Fin = 0, NEqv = 0;
  float mean = 0.0f, sigma = 0.0f;
};

// The statistics of a merge.
struct Merge_Statistics {
  int N = 0, G = 0, n_eq = 0;
  float R_internal = 0.0f, R_weighted = 0.0f, average_sigma = 0.0f;
};

// Groups the reflections (already in ascending s); equivalent(i, j) decides
// whether j joins the group of i. owner(t) receives the claiming group's first
// working number. The join callback is told of every reflection as it joins
// (the first one included) and the group callback of every closed group.
struct Merge_Result {
  std::vector<Merge_Group> groups;
  std::vector<int> owner;  // 1..N
  Merge_Statistics stats;
};
Merge_Result Group_Reflections(const std::vector<Merge_Reflection>& r,
                               const std::function<bool(int i, int j)>& equivalent,
                               const std::function<void(int group_first, int t)>& join,
                               const std::function<void(const Merge_Group& g)>& close);

// Sorts the reflections by ascending s (index sort; equal s in the order it leaves).
void Sort_By_S(std::vector<Merge_Reflection>& r);

// Reduces the Fourier file open on the unit (lines h k l as 3I4, then Fc, Ph,
// F, sig, s as 5F14.6) to its unique reflections under the space group of the
// phase: CODE.mrg documents the merge, and the file is rewritten with one line
// per group (h, k, l, mean, Fc, Ph). Friedel mates merge unless the first
// pattern holds X-ray data.
void Merge_Fourier_Reflections(int unit, int phase);

// Reduces the integrated reflections of the phase in the pattern to groups of
// equal s and calculated intensity: listing CODE_<phase>_<pattern>.mrg and the
// merged file CODE_<phase>_<pattern>_merged.int; rf = RF-factor (%) between the
// means and the calculated intensities.
void Merge_Magnetic_Reflections(int pattern, int phase, float& rf);

}  // namespace reflection_merging

#endif
