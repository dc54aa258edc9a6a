// The phase contribution files (.sub): the part of the calculated intensity
// of every point that one phase gives.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control_model.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_string_utilities.h"
#include "profile_arrays.h"
#include "reflection_lists.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace final_output {

namespace {

using namespace control_model;
using work_arrays::REFS;

// The digits of x rounded to the nearest whole number, halves away from zero:
// every count a real holds, past the range of an integer too (the peaks of a
// bank of 2.2e9 counts); 0 for no number.
std::string whole_count(float x) {
  if (std::isnan(x)) return "0";
  std::string digits = latx_string_utilities::trim(
      latx_string_utilities::adjustl(runtime_format::format_line("(F48.0)", std::round(static_cast<double>(x)))));
  if (digits.ends_with('.')) digits.pop_back();
  return digits == "-0" ? "0" : digits;
}

// The peak position of reflection h with the pattern's and the phase's shifts.
float sub_position(int p, int h) {
  const Pattern_Type& pat = Patterns(p);
  if (pat.Uni == 0) return Shifted_Position(p, h, true);
  if (pat.Uni == 1 || pat.Uni == 2) return Shifted_Position(p, h, false);
  return REFS(h, 2, p) + pat.Glb_Par(1);
}

}  // namespace

Peak_Shape_State Reflection_Shape(int p, int n, int h, float position) {
  const Pattern_Type& pat = Patterns(p);
  const Phase_Pattern_Type& pp = Phase_Patterns(n, p);
  const auto& par = pp.Prof_Par;
  const float tth = REFS(h, 2, p);
  Peak_Shape_State s;
  s.pattern = p;
  s.phase = n;
  s.reflection = h;
  s.position = position;
  s.fwhm = REFS(h, 1, p);
  s.eta = par(Slot_Shape1) + par(Slot_X) * tth;
  s.alpha = REFS(h, 5, p);
  s.beta = REFS(h, 6, p);
  switch (pp.Npr) {
    case 6:
      s.eta = par(Slot_Shape1) + 100.0f * par(Slot_X) / tth + 1.0e4f * par(Slot_Y) / (tth * tth);
      break;
    case 7: case 9: case 10: case 13:
      s.eta = work_arrays::GAM(h, p);
      break;
    case 11:
      s.eta_right = par(Slot_Etar0) + par(Slot_Xr) * tth;
      s.fwhm_right = work_arrays::HALFL(h, p);
      break;
    default: break;
  }
  if (pp.Npr == 12 || (pp.Npr == 7 && pat.Uni == 0)) {
    s.s_l = work_arrays::SL_I(h, p) + par(Slot_S_L);
    s.d_l = work_arrays::DL_I(h, p) + par(Slot_D_L);
  }
  s.asymmetry = pat.Uni == 0 && tth <= pat.AsyLim;
  return s;
}

float Asymmetry_Factor(int p, int n, float tth, float delta, float fwhm) {
  const auto& par = Phase_Patterns(n, p).Prof_Par;
  const float z = delta / fwhm;
  const float fa = 2.0f * z * std::exp(-z * z);
  const float fb = fa * (4.0f * z * z - 3.0f);
  const float t1 = std::tan(0.5f * tth / 57.29578f);
  const float t2 = std::abs(tth - 90.0f) < 1.0e-5f ? 1.0e37f : std::tan(tth / 57.29578f);
  const float a = 1.0f - (par(Slot_Asy1) * fa + par(Slot_Asy2) * fb) / t1 - (par(Slot_Asy3) * fa + par(Slot_Asy4) * fb) / t2;
  return a <= 0.0f ? 1.0e-4f : a;
}

float Shape_Value(const Peak_Shape_State& state, int code, float q, float delta) {
  if (!Service.Peak_Shape_Value) return 0.0f;
  Peak_Shape_State at_point = state;
  at_point.delta = delta;
  if (Service.Set_Peak_Shape) Service.Set_Peak_Shape(at_point);
  if (code == 6 && Service.Pearson_VII_Norm) Service.Pearson_VII_Norm(state.pattern);
  return Service.Peak_Shape_Value(state.pattern, code, q, state.position);
}

void Set_Shape(const Peak_Shape_State& state, int code) {
  if (!Service.Peak_Shape_At) return;
  if (Service.Set_Peak_Shape) Service.Set_Peak_Shape(state);
  if (code == 6 && Service.Pearson_VII_Norm) Service.Pearson_VII_Norm(state.pattern);
}

void Write_Sub_File(int p, int n, int flag) {
  const Pattern_Type& pat = Patterns(p);
  const Phase_Pattern_Type& pp = Phase_Patterns(n, p);
  const int npts = pat.NPTS;
  const int maxr = run_dimensions::MaxREFLX;
  run_files::Open_File_By_Code(19, p, n);
  if (run_files::Run_Error_Flag != 0) run_messages::Stop_Warning(run_files::Run_Error_Text, 1);
  const std::string name30 = Phases(n).Phase_Name.substr(0, 30);
  const float zero = pat.Glb_Par(1);
  const bool step = pat.ConstStep == 1;
  // The range of a constant step, its numbers apart for a reader of blank-separated numbers: a
  // field widened where it would fill its columns (a time of flight of 10000 and more).
  if (step)
    Put_Readable(Sub_Unit, "(F10.4,F10.6,F10.4,A,I3,1X,A)", pat.Thmin - zero, pat.Step, pat.Thmax - zero,
                 "   ! Phase No: ", n, name30);
  else
    put(Sub_Unit, "(A,I3,1X,A)", "! Phase No: ", n, name30);
  run_messages::Put_Message_Values(" Contribution to Yi for phase: ", n, 0.0f, 1);

  std::vector<float> c(static_cast<std::size_t>(std::max(npts, 0)), 0.0f);
  const float scale = pp.Prof_Par(Slot_Scale);
  // Each peak reaches the points that it reaches in the calculated pattern:
  // within Wdt widths of its position, or, in time of flight, every point of
  // the range of reflections that the point takes (the exponential tails
  // reach beyond Wdt widths), so that the contributions of the phases add up
  // to the calculated pattern.
  const float wdt2 = pat.Uni == 1 ? INFINITY : pat.Wdt * pat.Wdt;
  for (int i = 1; i <= npts; ++i) {
    const std::int64_t kr = work_arrays::KR(i, p);
    if (profile_arrays::Kr_Excluded(kr)) continue;
    const int first = profile_arrays::Kr_First(kr), last = profile_arrays::Kr_Last(kr);
    if (first == 0 || last == 0 || last < first) continue;
    const float x = work_arrays::TXV(i, p);
    for (int h = first; h <= last; ++h) {
      if (reflection_lists::Reflection_Phase(work_arrays::IREFS(h, p)) != n) continue;
      const float xh = sub_position(p, h);
      const float delta = x - xh;
      const float fwhm = REFS(h, 1, p);
      const float w = pp.Npr == 11 && delta > 0.0f ? work_arrays::HALFL(h, p) : fwhm;
      const float q = delta * delta / (w * w);
      if (q > wdt2) continue;
      const Peak_Shape_State state = Reflection_Shape(p, n, h, xh);
      const float omega = Shape_Value(state, pp.Npr, q, delta);
      const float tth = REFS(h, 2, p);
      const float a = pat.Uni == 0 && tth <= pat.AsyLim ? Asymmetry_Factor(p, n, tth, delta, fwhm) : 1.0f;
      const float ih = flag == -1 ? work_arrays::BK(run_dimensions::MaxPOINT - maxr + h, p) : work_arrays::FF(h, p);
      c[i - 1] += work_arrays::CORR(h, p) * scale * REFS(h, 3, p) * omega * a * ih;
    }
  }
  for (int i = 1; i <= npts; ++i)
    if (pat.Ipr >= 3) c[i - 1] += Background(i, p);

  if (step) {
    // ten to a line in fields of 8 (10I8); a contribution of 10^7 or more, which fills its
    // columns, in a field one wider than its digits, kept apart from the one before it
    for (std::size_t first = 0; first < c.size(); first += 10) {
      std::string line;
      for (std::size_t i = first; i < std::min(first + 10, c.size()); ++i) {
        const std::string digits = whole_count(c[i]);
        const std::size_t width = std::max<std::size_t>(8, digits.size() + (i == first ? 0 : 1));
        line += std::string(width - digits.size(), ' ') + digits;
      }
      runtime_units::write_line(Sub_Unit, line);
    }
  } else if (pat.Uni == 0 || pat.Uni == 1) {
    for (int i = 1; i <= npts; ++i) {
      const float x = work_arrays::TXV(i, p);
      float xc = x - zero;
      if (pat.Uni == 0) {
        const float half = 0.5f * x / 57.29578f;
        const float cs = pat.Shift_Form_Flag ? std::cos(x / 57.29578f) : std::cos(half);
        xc = x - (zero + pat.Glb_Par(3) * std::sin(half) + pat.Glb_Par(2) * cs);
      }
      Put_Readable(Sub_Unit, "(F14.6,F14.4)", xc, c[i - 1]);
    }
  }
  runtime_units::close(Sub_Unit);
}

}  // namespace final_output
