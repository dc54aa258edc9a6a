// The profile-intensity file (.spr) of a profile-matching refinement: for the
// point at the peak of each reflection of the selected phase, the share of
// every reflection of that phase per unit of scale and squared structure
// factor, so that a later structure search rebuilds the Bragg intensity at
// those points without computing any peak shape.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "control_model.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "profile_arrays.h"
#include "reflection_lists.h"
#include "resolution_file.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "tof_profiles.h"
#include "work_arrays.h"

namespace final_output {

namespace {

using namespace control_model;
using work_arrays::REFS;
using work_arrays::TXV;

// The peak position of reflection j of pattern p in the file's terms.
float spr_position(int p, int j, int npr) {
  const Pattern_Type& pat = Patterns(p);
  if (pat.Uni == 0) return Shifted_Position(p, j, true);
  if (pat.Uni == 1) return npr == 10 ? REFS(j, 2, p) : Shifted_Position(p, j, false);
  return REFS(j, 2, p) + pat.Glb_Par(1);
}

// The contribution of reflection j of phase n at point i: intensity factor x
// correction x normalised shape (x asymmetry in 2theta).
float contribution(int p, int n, int j, int i) {
  const Pattern_Type& pat = Patterns(p);
  const Phase_Pattern_Type& pp = Phase_Patterns(n, p);
  const float x = TXV(i, p);
  const float factor = REFS(j, 3, p) * work_arrays::CORR(j, p);
  if (pat.Uni == 0) {
    const float T = spr_position(p, j, pp.Npr);
    const float delta = x - T, H = REFS(j, 1, p), tth = REFS(j, 2, p);
    const Peak_Shape_State s = Reflection_Shape(p, n, j, T);
    const float a = s.asymmetry ? Asymmetry_Factor(p, n, tth, delta, H) : 1.0f;
    return Shape_Value(s, pp.Npr, delta * delta / (H * H), delta) * a * factor;
  }
  const float d = REFS(j, 4, p);
  const float delta = pp.Npr == 10 ? x - REFS(j, 2, p)
                                   : x - pat.Glb_Par(1) - Instrumental_Zero(p) - REFS(j, 2, p) - pat.Dtt2_Eff * d * d;
  tof_profiles::tof_lorentz_on = work_arrays::HALFL(j, p) > 0.001f;
  float omega = 0.0f;
  const float alpha = REFS(j, 5, p), beta = REFS(j, 6, p), H = REFS(j, 1, p), eta = work_arrays::GAM(j, p);
  if (pp.Npr == 9 || pp.Npr == 10) {
    tof_profiles::tof_jorgensen_vondreele(delta, alpha, beta, H, eta, omega);
  } else if (pp.Npr == 13) {
    const float kappa = resolution_file::Irf_Values(p).Alfbe[3] + pp.Prof_Par(Slot_Asy4);
    tof_profiles::tof_moderator_profile(delta, d, alpha, beta, H, eta, kappa, pat.Glb_Par(9), omega);
  }
  return omega * factor;
}

}  // namespace

void Write_Spr_File(int p, int npts) {
  const Pattern_Type& pat = Patterns(p);
  std::string name = latx_string_utilities::trim(Pattern_Inputs(p).Spr_File);
  // A name with an extension is complete; a full stop in a folder name is no extension.
  const std::size_t folder_end = name.find_last_of("/\\");
  if (name.find('.', folder_end == std::string::npos ? 0 : folder_end + 1) == std::string::npos) name += ".spr";
  int u = -1;
  latx_string_utilities::get_logunit(u);
  if (u < 1 || !Open_Replace(u, name)) return;

  int R = 0;
  for (int k = 1; k <= Job_Options.Nph; ++k) R += Phase_Patterns(k, p).Nref;
  std::vector<int> renumber(static_cast<std::size_t>(std::max(R, 0)) + 1, 0);
  std::vector<int> points;
  const std::span<const float> x(&TXV(1, p), static_cast<std::size_t>(std::max(npts, 0)));
  int selected = 0;
  for (int phase = 1; phase <= Job_Options.Nph; ++phase) {
    if (Phases(phase).Jbt != 2) continue;
    selected = phase;
    int count = 0;
    for (int j = 1; j <= R; ++j) {
      const int code = work_arrays::IREFS(j, p);
      if (reflection_lists::Reflection_Phase(code) != phase || reflection_lists::Reflection_Wavelength(code) != 1)
        continue;
      renumber[j] = ++count;
      const float T = spr_position(p, j, Phase_Patterns(phase, p).Npr);
      if (T > pat.Thmax || In_Excluded(p, T)) continue;
      const int i = pat.ConstStep == 1 ? static_cast<int>((T - pat.Thmin) / pat.Step + 1.5f)
                                       : latx_math_general::locate_r(x, npts, T);
      if (i < 1 || i > npts) continue;  // a peak more than half a step below the first point
      bool present = false;
      for (auto it = points.rbegin(); it != points.rend() && *it >= i; ++it)
        if (*it == i) {
          present = true;
          break;
        }
      if (!present) points.push_back(i);
    }
  }

  const int n = static_cast<int>(points.size());
  const int npoi = n - 1;
  const int neff = n >= 2 ? profile_arrays::Kr_Last(work_arrays::KR(points[n - 2], p)) : 0;
  put(u, "(A)", "! Npoi  Neff x-unit");
  put(u, "(3I6)", npoi, neff, pat.Uni);
  if (pat.Uni == 0 || pat.Uni == 1) {
    put(u, "(A,A)", "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      ",
        pat.Uni == 0 ? "2theta     2theta1     2theta2" : "   TOF        TOF1        TOF2");
    put(u, "(A)", "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions");
    const float scale = selected ? Phase_Patterns(selected, p).Prof_Par(Slot_Scale) : 0.0f;
    const bool one_phase_tof = pat.Uni == 1 && Job_Options.Nph <= 1;
    std::vector<float> c;
    for (int N = 1; N <= npoi; ++N) {
      const int i = points[N - 1];
      const float b = Background(i, p);
      const float net = std::max(0.0f, work_arrays::Y(i, p) - b);
      const std::int64_t kr = work_arrays::KR(i, p);
      // KR 0 or an excluded point's: no reflection reaches the point
      const bool reached = kr != 0 && !profile_arrays::Kr_Excluded(kr);
      const int first = reached ? profile_arrays::Kr_First(kr) : 0, last = reached ? profile_arrays::Kr_Last(kr) : 0;
      c.clear();
      int nref1 = 0;
      float sum = 0.0f;
      for (int j = first; selected && first >= 1 && j <= last; ++j) {
        const int code = work_arrays::IREFS(j, p);
        if (reflection_lists::Reflection_Phase(code) != selected || reflection_lists::Reflection_Wavelength(code) != 1)
          continue;
        if (c.empty()) nref1 = renumber[j];
        c.push_back(contribution(p, selected, j, i));
        sum += scale * c.back() * work_arrays::FF(j, p);
      }
      const int nref2 = nref1 + static_cast<int>(c.size()) - 1;
      const float pos1 = first >= 1 ? REFS(first, 2, p) : 0.0f, pos2 = last >= 1 ? REFS(last, 2, p) : 0.0f;
      const float yobs = one_phase_tof ? net : sum, ycal = one_phase_tof ? work_arrays::YC(i, p) : net;
      // read as numbers between blanks: a field wider where a value would not fit after one
      Put_Readable(u, "(4I6,7F12.3)", N, i, nref1, nref2, yobs, work_arrays::VAR(i, p), ycal, b, TXV(i, p), pos1,
                   pos2);
      if (!c.empty()) Put_Readable(u, "(24X,8F12.4)", c);
    }
  }
  runtime_units::close(u);
}

}  // namespace final_output
