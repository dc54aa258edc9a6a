// The profile and phase parameters of one phase in one pattern: the shifts of
// its 1800 profile slots with the physical bounds, the further parameters, its
// propagation vectors, the direct cell from the refined metric coefficients,
// and the listing, summary and run-parameter records of all of them. The
// shift, orientation, size, strain and special-reflection sections that
// follow are in phase_profile_sections.cpp.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "control_model.h"
#include "control_writer.h"
#include "cycle_report.h"
#include "latx_crystal_metrics.h"
#include "latx_math_general.h"
#include "listing_fields.h"
#include "lsq_cell.h"
#include "lsq_shifts.h"
#include "phase_profile_internal.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_io.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace lsq_report {

namespace detail {

void add_triple(std::vector<float>& items, int Ipat, int Iph, const Slot_Work& w, int l) {
  items.insert(items.end(), {control_model::Phase_Patterns(Iph, Ipat).Prof_Par(l), w.Shift_P[l], w.Sigma_P[l]});
}
void add_pair(std::vector<float>& items, int Ipat, int Iph, const Slot_Work& w, int l) {
  items.insert(items.end(), {control_model::Phase_Patterns(Iph, Ipat).Prof_Par(l), w.Sigma_P[l]});
}

}  // namespace detail

namespace {

using control_model::Job_Options;
using control_model::Patterns;
using control_model::Phase_Patterns;
using control_model::Phases;
using detail::add_pair;
using detail::add_triple;
using detail::Listing;
using detail::Rpa_Unit;
using detail::Slot_Work;
using detail::Summary;
using run_messages::Put_Message;
using runtime_io::write_formatted;

// A fixed value: the value set, the multiplier halved, the warning on screen and listing.
void bound_fix(float& value, float& mult, float fixed, const char* message) {
  value = fixed;
  mult *= 0.5f;
  Put_Message(message);
  runtime_units::write_line(Listing, message);
}

void shift_slots(int Ipat, int Iph, Slot_Work& w, Report_Flags& flags) {
  auto& pp = Phase_Patterns(Iph, Ipat);
  const auto& pat = Patterns(Ipat);
  const bool direct_path = Job_Options.Nre == 0;
  for (int l = 1; l <= run_dimensions::Prof_Slots; ++l) {
    const int n = pp.Prof_Lcode(l);
    if (n == 0) {
      w.Shift_P[l] = w.Sigma_P[l] = 0.0f;
      continue;
    }
    float& value = pp.Prof_Par(l);
    float& m = pp.Prof_Code(l);
    w.Sigma_P[l] = std::abs(std::sqrt(std::abs(work_arrays::RJAC(n, n))) * m);
    w.Shift_P[l] = lsq_shifts::Cycle_Shift(Job_Options.R_pr, m, n);
    control_writer::Note_Standard_Deviation(value, w.Sigma_P[l]);
    const bool limited = !direct_path && n <= Job_Options.N_Refined;
    if (limited) {
      lsq_shifts::Apply_Shift(value, w.Shift_P[l], m, n, flags.Nout);
    } else {
      value += w.Shift_P[l];
      const int npr = pp.Npr;
      if ((npr == 7 || npr == 4) && l == 15 && value < 0.0f) {
        bound_fix(value, m, 0.0001f, " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2");
        w.Sigma_P[l] = 1.0f;
      } else if ((npr == 7 || npr == 4) && l == 16 && value < 0.0f) {
        bound_fix(value, m, 0.0001f, " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2");
        w.Sigma_P[l] = 1.0f;
      } else if ((npr == 7 || npr == 4) && l == 33 && value < 0.0f) {
        bound_fix(value, m, 0.00001f,
                  " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2");
        w.Sigma_P[l] = 1.0f;
      } else if (pat.Uni == 1 && l == 41 && pat.Iabscor == 4 && value < 0.0f) {
        bound_fix(value, m, 0.0001f, " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
        w.Sigma_P[l] = 1.0f;
      } else if (pat.Uni == 1 && l == 47 && pat.Res == 0 && value < 0.0f) {
        bound_fix(value, m, value - w.Shift_P[l],
                  " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2");
        w.Sigma_P[l] = 0.0f;
      } else if (pat.Uni == 1 && l == 4 && pat.Res == 0 && value < 0.0f) {
        bound_fix(value, m, value - w.Shift_P[l],
                  " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2");
        w.Sigma_P[l] = 0.0f;
      }
    }
    if (!flags.Par_Done[n] && m > 0.0f) {
      flags.Par_Done[n] = 1;
      work_arrays::VALX(n) = value;
      work_arrays::SVALX(n) = w.Sigma_P[l];
      work_arrays::DVX(n) = w.Shift_P[l];
    }
  }
}

void after_shift_fixes(int Ipat, int Iph) {
  auto& pp = Phase_Patterns(Iph, Ipat);
  const auto& pat = Patterns(Ipat);
  auto& v = pp.Prof_Par;
  auto& m = pp.Prof_Code;
  const char* scale_fix = " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2";
  const char* scale_screen = " Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts";
  if (std::abs(pp.Irf) == 4) {
    static constexpr std::array<int, 24> scales = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                   26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
    for (int l : scales) {
      if (v(l) >= 0.0f) continue;
      v(l) = 1.0e-10f;
      m(l) *= 0.5f;
      run_messages::Put_Message_Values(" WARNING, Negative Scale factor number:", l == 12 ? 6 : l, 0.0f, 1);
      Put_Message(scale_screen);
      runtime_units::write_line(Listing, scale_fix);
    }
    return;
  }
  if (v(1) < 0.0f) {
    v(1) = 1.0e-10f;
    m(1) *= 0.5f;
    run_messages::Put_Message_Values(" WARNING, Negative Scale factor for phase:", Iph, 0.0f, 1);
    Put_Message(scale_screen);
    runtime_units::write_line(Listing, scale_fix);
  }
  if (pat.Uni == 1) {
    if (v(17) < 0.0f) {
      v(17) = 0.0001f;
      m(17) *= 0.5f;
      run_messages::Put_Message_Values(" WARNING, Negative Extinction for phase:", Iph, 0.0f, 1);
      Put_Message(" Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts");
      runtime_units::write_line(Listing, " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2");
    }
    if (pat.Iabscor == 4 && v(41) < 0.0f) {
      v(41) = 0.0001f;
      m(41) *= 0.5f;
      Put_Message(" WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
      runtime_units::write_line(Listing, " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2");
    }
  }
  if (v(13) < 0.0f)
    bound_fix(v(13), m(13), 0.0f, " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
  if (v(13) > 1.0f)
    bound_fix(v(13), m(13), 1.0f, " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
  if (pat.Nor == 1 && v(12) < 0.0f)
    bound_fix(v(12), m(12), 1.0f, " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
}

// The further parameters of the phase (TLS parameters or amplitudes of
// symmetry modes) in slots 98 onward, clamped to the amplitude limit when the
// phase has one; the summary marks small amplitudes within two deviations of 0.
void further_parameters(int Iph, const Slot_Work& w, const Report_Flags& flags) {
  const auto& phase = Phases(Iph);
  auto& v = Phase_Patterns(Iph, 1).Prof_Par;
  const int jbt = std::abs(phase.Jbt);
  if (jbt == 4) {
    if (flags.Lprint)
      write_formatted(Listing, "(/,/,a,/,a)", " => TLS parameters ==>",
                      "     Name            Value         Shift         Sigma");
    if (flags.Lfinal)
      write_formatted(Summary, "(/,a,/,a)", " => TLS parameters  ==>",
                      "        Name               Value         Sigma");
  } else if (jbt == 6) {
    if (flags.Lprint)
      write_formatted(Listing, "(/,/,a,/,a)", " => Amplitudes of symmetry modes ==>",
                      "        Name             Value         Shift         Sigma");
    if (flags.Lfinal)
      write_formatted(Summary, "(/,a,/,a)", " => Amplitudes of symmetry modes  ==>",
                      "          Name            Value         Sigma");
  }
  const int last = std::min(phase.Furth, run_dimensions::Prof_Slots - 97);
  for (int K = 1; K <= last; ++K) {
    const int l = 97 + K;
    if (phase.Has_Max_Amplitude) v(l) = std::clamp(v(l), -phase.Max_Amplitude, phase.Max_Amplitude);
    const float value = v(l), s = w.Sigma_P[l];
    if (flags.Lprint) write_formatted(Listing, "(4x,a,3f14.6)", phase.Furth_Name(K), value, w.Shift_P[l], s);
    if (!flags.Lfinal) continue;
    const float a = std::abs(value);
    const float ratio = a > 0.0001f && a < 0.07f && s > 0.0001f ? 2.0f * s / a : 0.0f;
    const char* note = ratio > 1.0f ? " => Amplitude candidate to be nullified" : "";
    write_formatted(Summary, "(5x,a,2f14.6,a)", phase.Furth_Name(K), value, s, note);
    if (Job_Options.Rpa >= 1) write_formatted(Rpa_Unit, "(a,2f14.6)", phase.Furth_Name(K), value, s);
  }
  if (flags.Lfinal) write_formatted(Summary, "(/,a)", " ");
}

// Shift and standard deviation of each propagation-vector component in this call.
struct Kvec_Work {
  std::vector<std::array<float, 3>> Shift_K, Sigma_K;
};

void propagation_vectors(int Iph, Kvec_Work& k, Report_Flags& flags) {
  auto& phase = Phases(Iph);
  const int nvk = std::clamp(phase.Nvk, 0, run_dimensions::Max_Kvectors);
  k.Shift_K.assign(static_cast<std::size_t>(nvk) + 1, {});
  k.Sigma_K.assign(static_cast<std::size_t>(nvk) + 1, {});
  for (int v = 1; v <= nvk; ++v)
    for (int c = 1; c <= 3; ++c) {
      const int n = phase.PVK_Lcode(v, c);
      if (n == 0) continue;
      const float f = phase.PVK_Code(v, c);
      const float sigma = std::sqrt(std::abs(work_arrays::RJAC(n, n)));
      const float shift = lsq_shifts::Cycle_Shift(Job_Options.R_pr, f, n);
      k.Shift_K[v][c - 1] = shift;
      k.Sigma_K[v][c - 1] = sigma;
      lsq_shifts::Shift_Value(phase.PVK(v, c), shift, f, n, flags.Nout);
      if (!flags.Par_Done[n] && f > 0.0f) {
        flags.Par_Done[n] = 1;
        work_arrays::VALX(n) = phase.PVK(v, c);
        work_arrays::SVALX(n) = sigma;
        work_arrays::DVX(n) = shift;
      }
    }
}

std::string padded(std::string t) {
  t.resize(50, ' ');
  return t;
}

// The propagation vectors in the listing; a vector of the appended opposite
// half that is equivalent to its opposite is left out.
void list_propagation_vectors(int Iph, const Kvec_Work& k) {
  const auto& phase = Phases(Iph);
  const auto& equiv = control_model::Lsq_Phases(Iph).Kvec_Equiv;
  const int nvk = static_cast<int>(k.Shift_K.size()) - 1;
  const bool user = std::abs(phase.Jbt) == 5;
  bool heading = false;
  for (int v = 1; v <= nvk; ++v) {
    if (v > phase.Nvk / 2 && equiv(v) == 1) continue;
    if (!heading) {
      write_formatted(Listing, "(/,35x,a)", "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz");
      heading = true;
    }
    const std::string text = padded(user            ? " "
                                    : equiv(v) != 0 ? " -> K equivalent to -K "
                                                    : " -> K non-equivalent to -K (1/2 * Fourier_C)");
    write_formatted(Listing, "(a,i3,a,3(3f8.4,1x),a)", " => Propagation Vector", v, " [K]=", phase.PVK(v, 1),
                    k.Shift_K[v][0], k.Sigma_K[v][0], phase.PVK(v, 2), k.Shift_K[v][1], k.Sigma_K[v][1],
                    phase.PVK(v, 3), k.Shift_K[v][2], k.Sigma_K[v][2], text);
  }
}

// The cell and every propagation vector in the summary, with their run-parameter records.
void summarise_cell_and_vectors(int Iph, const Slot_Work& w, const Kvec_Work& k) {
  const auto& phase = Phases(Iph);
  const auto& equiv = control_model::Lsq_Phases(Iph).Kvec_Equiv;
  write_formatted(Summary, "(/,a)", " => Cell parameters      :");
  for (int j = 0; j < 6; ++j) write_formatted(Summary, "(27x,2f10.5)", w.Cell_New[j], w.Cell_Sigma[j]);
  write_formatted(Summary, "(a)", " ");
  if (Job_Options.Rpa > 0) {
    write_formatted(Rpa_Unit, "(a,6f10.5)", "CELL ", w.Cell_New);
    write_formatted(Rpa_Unit, "(a,6f10.5)", "SIGM ", w.Cell_Sigma);
    write_formatted(Rpa_Unit, "(a,i5)", "NNVK ", phase.Nvk);
  }
  const int nvk = static_cast<int>(k.Shift_K.size()) - 1;
  if (phase.Nvk == 0) return;
  write_formatted(Summary, "(/,a,/)", " => Propagation vectors [K]:");
  const bool user = std::abs(phase.Jbt) == 5;
  for (int v = 1; v <= nvk; ++v) {
    const std::string text = padded(user            ? " "
                                    : equiv(v) != 0 ? " K equivalent to -K "
                                                    : "K non-equivalent to -K (1/2 * Fourier_C)");
    write_formatted(Summary, "(i5,3f10.5,' ->',a,/,5x,3f10.5)", v, phase.PVK(v, 1), phase.PVK(v, 2), phase.PVK(v, 3),
                    text, k.Sigma_K[v][0], k.Sigma_K[v][1], k.Sigma_K[v][2]);
    if (Job_Options.Rpa > 0)
      write_formatted(Rpa_Unit, "(a,i2,3f10.5,/,a,3f10.5)", "VECK", v, phase.PVK(v, 1), phase.PVK(v, 2),
                      phase.PVK(v, 3), "SIGM ", k.Sigma_K[v][0], k.Sigma_K[v][1], k.Sigma_K[v][2]);
  }
  write_formatted(Summary, "(a)", " ");
}

// The direct cell from the refined metric coefficients: the cell shifts
// replace those of slots 6 to 11, the cell codes receive direct-cell values,
// and the volume and the phase's cell record follow the new cell.
void cell(int Ipat, int Iph, Slot_Work& w) {
  auto& pp = Phase_Patterns(Iph, Ipat);
  lsq_cell::Cell_Covariance cov{};
  lsq_cell::Cell_Values cell_new{};
  lsq_cell::Cell_From_Metric(Ipat, cov, cell_new, Iph);
  // A cell none of whose coefficients is refined stays as given where its
  // metric gives it back within the rounding of single precision (6.958000
  // came back 6.958001).
  bool refined = false;
  for (int l = 6; l <= 11; ++l) refined = refined || pp.Prof_Lcode(l) != 0;
  if (!refined)
    for (int j = 1; j <= 6; ++j) {
      const float given = pp.Cell_Par(j);
      if (std::abs(cell_new[j - 1] - given) <= 4.0f * std::numeric_limits<float>::epsilon() * std::abs(given))
        cell_new[j - 1] = given;
    }
  for (int j = 4; j <= 6; ++j)
    if (std::abs(cell_new[j - 1] - 90.0f) < 2.0e-5f) cell_new[j - 1] = 90.0f;
  for (int j = 4; j <= 6; ++j)
    if (std::abs(cell_new[j - 1] - 120.0f) < 2.0e-5f) cell_new[j - 1] = 120.0f;
  for (int j = 1; j <= 6; ++j) {
    w.Shift_P[5 + j] = cell_new[j - 1] - pp.Cell_Par(j);
    pp.Cell_Par(j) = cell_new[j - 1];
    w.Cell_New[j - 1] = cell_new[j - 1];
    w.Cell_Sigma[j - 1] = cov(j, j);
    // the control file writes the direct cell, with the decimals its deviations ask for
    if (pp.Prof_Lcode(5 + j) != 0) control_writer::Note_Standard_Deviation(pp.Cell_Par(j), cov(j, j));
  }
  const int laue = Phases(Iph).Laue;
  const bool hexagonal = laue >= 8 && laue <= 12;
  for (int l = 6; l <= 11; ++l) {
    const int n = pp.Prof_Lcode(l);
    if (n == 0 || (hexagonal && l != 6 && l != 8)) continue;
    work_arrays::VALX(n) = cell_new[l - 6];
    work_arrays::SVALX(n) = cov(l - 5, l - 5);
  }
  using latx_math_general::cosd_sp;
  const float a = cell_new[0], b = cell_new[1], c = cell_new[2];
  const float ca = cosd_sp(cell_new[3]), cb = cosd_sp(cell_new[4]), cg = cosd_sp(cell_new[5]);
  const float volume = a * b * c * std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
  auto& vol = control_model::Lsq_Phase_Patterns(Iph, Ipat).Vol_Pat;
  const float sa = cov(1, 1), sb = cov(2, 2), sc = cov(3, 3);
  vol(1) = volume;
  vol(2) = (sa * sa / (a * a) + sb * sb / (b * b) + sc * sc / (c * c)) * volume * volume;
  vol(3) = w.Sigma_P[1] * w.Sigma_P[1];
  auto& record = control_model::Cells.Phase_Cell(Iph);
  latx_crystal_metrics::set_crystal_cell({a, b, c}, {cell_new[3], cell_new[4], cell_new[5]}, record, "A");
  record.lengths_std = latx_math_3d::vec3<float>{sa, sb, sc};
  record.angles_std =
      hexagonal ? latx_math_3d::vec3<float>{} : latx_math_3d::vec3<float>{cov(4, 4), cov(5, 5), cov(6, 6)};
}

// Lines of a text and fields of (Fw.d), the values taken in turn: the
// blocks of profile slots in the listing and the summary, heading by
// heading. A value too wide for its field (a scale of 10^9, a time-of-flight
// variance of 10^5) takes fewer decimals in it.
class Field_Lines {
 public:
  Field_Lines(int unit, const std::vector<float>& values) : unit_(unit), next_(values.data()) {}

  // The text alone.
  void text(std::string_view text) { runtime_units::write_line(unit_, text); }

  // The text and n fields of width w.
  void line(std::string_view text, int n, int w, int d) {
    std::string record(text);
    for (int k = 0; k < n; ++k) record += listing_fields::Fitted_Field(*next_++, w, d);
    runtime_units::write_line(unit_, record);
  }

  // `count` lines of `indent` blanks and n fields each.
  void rows(int count, int indent, int n, int w, int d) {
    for (int r = 0; r < count; ++r) line(std::string(static_cast<std::size_t>(indent), ' '), n, w, d);
  }

 private:
  int unit_;
  const float* next_;
};

bool single_crystal(int Ipat, int Iph) { return std::abs(Phase_Patterns(Iph, Ipat).Irf) == 4; }
// The second wavelength has its own U, V, W (a negative intensity ratio on the instrument line).
bool Lam2_UVW(int Ipat) { return Patterns(Ipat).Ratio_Neg == 1; }

// The scale and extinction slots of a single-crystal phase beyond slot 5, in the order of their numbers.
constexpr std::array<int, 23> Domain_Slots = {2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25, 26,
                                              27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// Domain fractions 1 .. 23 of a single-crystal phase with d domains: the
// slot values, fraction d taken as 1 minus the others.
struct Domain_Fractions {
  std::array<float, 24> Dom_Frac{}, Dom_Sig{};  // entry m for fraction m
};

Domain_Fractions domain_fractions(int Ipat, int Iph, const Slot_Work& w, int d) {
  const auto& v = Phase_Patterns(Iph, Ipat).Prof_Par;
  Domain_Fractions f;
  for (int m = 1; m <= 23; ++m) {
    f.Dom_Frac[m] = v(Domain_Slots[m - 1]);
    f.Dom_Sig[m] = w.Sigma_P[Domain_Slots[m - 1]];
  }
  float sum = 0.0f, variance = 0.0f;
  for (int m = 1; m < d; ++m) {
    sum += f.Dom_Frac[m];
    variance += f.Dom_Sig[m] * f.Dom_Sig[m];
  }
  f.Dom_Frac[d] = 1.0f - sum;
  f.Dom_Sig[d] = std::sqrt(variance);
  return f;
}

// A group of single-crystal slots: a heading, then one line per slot of five
// blanks and its value, shift and deviation (with_shift) or value and deviation.
void slot_group(int unit, const char* heading, std::initializer_list<int> slots, int Ipat, int Iph, const Slot_Work& w,
                bool with_shift) {
  std::vector<float> numbers;
  for (int l : slots) with_shift ? add_triple(numbers, Ipat, Iph, w, l) : add_pair(numbers, Ipat, Iph, w, l);
  // Five blanks stand for the blank text item of each line.
  const std::string layout =
      "(/,a,/," + std::to_string(slots.size()) + (with_shift ? "(5x,3f16.6,/))" : "(5x,2f16.6,/))");
  write_formatted(unit, layout, heading, numbers);
}

// The scale and domain groups of a single-crystal phase, in the listing
// (with shifts) or the summary.
void single_crystal_scales(int unit, int Ipat, int Iph, const Slot_Work& w, bool with_shift) {
  const auto& phase = Phases(Iph);
  const int d = phase.N_Domains;
  if (d > 0) {
    const Domain_Fractions f = domain_fractions(Ipat, Iph, w, std::min(d, 23));
    const auto& v = Phase_Patterns(Iph, Ipat).Prof_Par;
    if (with_shift) {
      write_formatted(unit, "(/,a,3f16.6,/)", " => Scale factor : ", v(1), w.Shift_P[1], w.Sigma_P[1]);
      slot_group(unit, " => Domain Fractions ( 1: 5): ", {2, 3, 4, 5, 12}, Ipat, Iph, w, true);
      if (d > 6) {
        slot_group(unit, " => Domain Fractions ( 6:11): ", {20, 21, 22, 23, 24, 25}, Ipat, Iph, w, true);
        if (d > 12) {
          slot_group(unit, " => Domain Fractions (12:17): ", {26, 27, 28, 29, 30, 31}, Ipat, Iph, w, true);
          if (d > 18) slot_group(unit, " => Domain Fractions (18:23): ", {32, 33, 34, 36, 37, 38}, Ipat, Iph, w, true);
        }
      }
      const int last = std::min(d, 23);
      write_formatted(unit, "(a,i2,a,2f16.6,/)", " => Domain Fraction  ( ", d, "): ", f.Dom_Frac[last],
                      f.Dom_Sig[last]);
    } else {
      write_formatted(unit, "(/,a,2f16.6,/)", " => Scale factor           : ", v(1), w.Sigma_P[1]);
      for (int m = 1; m <= std::min(d, 23); ++m)
        write_formatted(unit, "(a,i2,a,2f16.6)", " => Domain fraction ( ", m, "):  ", f.Dom_Frac[m], f.Dom_Sig[m]);
    }
  } else {
    const int s = Phase_Patterns(Iph, Ipat).Num_ScaleFact;
    slot_group(unit, " => Scale factors ( 1: 6): ", {1, 2, 3, 4, 5, 12}, Ipat, Iph, w, with_shift);
    if (s > 6) {
      slot_group(unit, " => Scale factors ( 7:12): ", {20, 21, 22, 23, 24, 25}, Ipat, Iph, w, with_shift);
      if (s > 12) {
        slot_group(unit, " => Scale factors (13:18): ", {26, 27, 28, 29, 30, 31}, Ipat, Iph, w, with_shift);
        if (s > 18) slot_group(unit, " => Scale factors (19:24): ", {32, 33, 34, 36, 37, 38}, Ipat, Iph, w, with_shift);
      }
    }
  }
  slot_group(unit,
             with_shift ? " => Extinction Parameters: " : " => Extinction parameters: ", {13, 14, 15, 16, 17, 18, 19},
             Ipat, Iph, w, with_shift);
}

// The profile slots listed with the cell, in the order of the listing: slot
// 1, 17, 2, 3 to 5, the cell, 12, 13, 14, 35 to 37, 15, 16, the isotropic
// strain when Str is 0, then 34 and 51.
std::vector<int> profile_slots(bool isotropic_strain) {
  std::vector<int> slots = {1, 17, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 35, 36, 37, 15, 16};
  if (isotropic_strain) slots.insert(slots.end(), {18, 19, 20});
  slots.insert(slots.end(), {34, 51});
  return slots;
}

// Section 7: the listing of the profile parameters, or of the scales and
// extinction of a single-crystal phase, and the further shape parameters.
void list_profile(int Ipat, int Iph, const Slot_Work& w) {
  const auto& phase = Phases(Iph);
  const auto& pat = Patterns(Ipat);
  const auto& pp = Phase_Patterns(Iph, Ipat);
  const bool tof = pat.Uni == 1, sx = single_crystal(Ipat, Iph), str0 = phase.Str == 0;
  if (!str0 || !sx) {
    std::vector<float> items;
    for (int l : profile_slots(str0)) {
      if (l >= 6 && l <= 11)
        items.insert(items.end(), {w.Cell_New[l - 6], w.Shift_P[l], w.Cell_Sigma[l - 6]});
      else
        add_triple(items, Ipat, Iph, w, l);
    }
    // Value, shift and deviation of each slot in 3F12.6, under its heading.
    Field_Lines out(Listing, items);
    const auto block = [&out](std::string_view heading, int rows, int indent) {
      out.text(heading);
      out.rows(rows, indent, 3, 12, 6);
    };
    out.text("");
    out.line(" => Overall scale factor: ", 3, 16, 9);
    out.line(tof ? " => T.O.F. extinct. parameter : " : " => Eta(p-Voigt) or m(Pearson VII): ", 3,
             tof || !str0 ? 12 : 10, 6);
    out.line(" => Overall tem. factor: ", 3, 12, 6);
    block(tof ? " => T.O.F. FWHM: sig2,sig1,sig0: " : " => Halfwidth parameters: ", 3, 5);
    block(" => Cell parameters: ", 6, 4);
    block(" => Preferred orientation: ", 2, 5);
    block(tof ? " => T.O.F. shape a0,b0,a1,b1/kappa: " : " => Asymmetry parameters: ", 4, 5);
    block(tof ? " => Xtof and Ytof parameters: " : " => X and Y parameters: ", 2, 5);
    if (str0) block(tof ? " => Strain parameters s2,s1,s0: " : " => Strain parameters: ", 3, 5);
    block(tof ? " => Size   parameters z1,z0: " : " => Size   parameters (G,L): ", 2, 5);
    if (str0) {
      std::vector<float> more;
      if (pp.Npr == 11) {
        for (int l = 46; l <= 50; ++l) add_triple(more, Ipat, Iph, w, l);
        write_formatted(Listing, "(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F12.6))", more);
      }
      if (tof) {
        more.clear();
        for (int l = 46; l <= 49; ++l) add_triple(more, Ipat, Iph, w, l);
        write_formatted(Listing,
                        "(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F12.6,/),' => STRAIN PARAMETER  LSTR : ',"
                        "/,(5X,3F12.6,/) )",
                        more);
      }
    }
  }
  if (sx) {
    single_crystal_scales(Listing, Ipat, Iph, w, true);
    if (pat.Uni != 10) {
      write_formatted(Listing, "(/,a)", " => Lambda/2 param: ");
      write_formatted(Listing, "(a,3f16.6)", "      ", pp.Prof_Par(35), w.Shift_P[35], w.Sigma_P[35]);
    }
    return;
  }
  std::vector<float> items;
  if (Lam2_UVW(Ipat)) {
    for (int l = 43; l <= 45; ++l) add_triple(items, Ipat, Iph, w, l);
    write_formatted(Listing, "(a,3(/,5x,3f8.5))", " => U,V,W for Lambda(2): ", items);
  }
  if (pp.Npr == 4 || pp.Npr >= 7) {
    const char* heading = tof           ? " => Absorption parameters: "
                          : pp.Npr == 7 ? " => Further shape parameters (S_L and D_L): "
                                        : " => Further shape parameters : ";
    items.clear();
    add_triple(items, Ipat, Iph, w, 41);
    add_triple(items, Ipat, Iph, w, 42);
    write_formatted(Listing, "(a,2(/,5x,3f10.6))", heading, items);
  }
}

// The profile block of the run-parameter file: "SCAL " 2F14.9, "SHAP " 2F9.5,
// "BOVE " 2F9.4, "HUVW " 6F9.4, "PREF " 4F9.4, "ASYM " 8F9.4, "XYPA " 4F9.4,
// "STRA " 6F9.4, "SIZE " 4F9.4. The block ends where the items end, with the
// key of the record they do not reach (a bare "STRA " without the isotropic
// strain). A reader takes the values by their columns: one too wide for its
// field keeps them, with fewer decimals.
void rpa_profile_block(std::span<const float> items) {
  struct Record {
    std::string_view key;
    std::size_t n;
    int w, d;
  };
  static constexpr Record records[] = {{"SCAL ", 2, 14, 9}, {"SHAP ", 2, 9, 5}, {"BOVE ", 2, 9, 4},
                                       {"HUVW ", 6, 9, 4},  {"PREF ", 4, 9, 4}, {"ASYM ", 8, 9, 4},
                                       {"XYPA ", 4, 9, 4},  {"STRA ", 6, 9, 4}, {"SIZE ", 4, 9, 4}};
  std::size_t next = 0;
  for (const Record& r : records) {
    const std::size_t n = std::min(r.n, items.size() - next);
    runtime_units::write_line(Rpa_Unit, std::string(r.key) + listing_fields::Fitted_Fields(items.subspan(next, n), r.w, r.d));
    next += n;
    if (n < r.n) break;
  }
}

// Section 10: the summary of the profile parameters with the profile block of
// the run-parameter file, or the overall parameters of a single-crystal phase.
void summarise_profile(int Ipat, int Iph, const Slot_Work& w) {
  const auto& phase = Phases(Iph);
  const auto& pat = Patterns(Ipat);
  const auto& pp = Phase_Patterns(Iph, Ipat);
  const bool tof = pat.Uni == 1, str0 = phase.Str == 0;
  if (single_crystal(Ipat, Iph)) {
    write_formatted(Summary, "(/,a,/,/)", " ==> OVERALL PARAMETERS:");
    single_crystal_scales(Summary, Ipat, Iph, w, false);
    return;
  }
  std::vector<float> items;
  for (int l : profile_slots(str0))
    if (l < 6 || l > 11) add_pair(items, Ipat, Iph, w, l);
  // Value and deviation of each slot in 2F10.5: the first beside its heading,
  // the others below it.
  Field_Lines out(Summary, items);
  const auto block = [&out](std::string_view heading, int more) {
    out.line(heading, 2, 10, 5);
    out.rows(more, 27, 2, 10, 5);
  };
  out.line(tof ? " => Overall scale factor : " : " => overall scale factor : ", 2, 16, 9);
  block(tof ? " => T.O.F. extinction    : " : " => Eta(p-v) or m(p-vii) : ", 0);
  block(" => Overall tem. factor  : ", 0);
  block(tof ? " => T.O.F. FWHM sig-2,1,0: " : " => Halfwidth parameters : ", 2);
  block(" => Preferred orientation: ", 1);
  block(tof ? " => T.O.F.   a0,b0,a1,b1 : " : " => Asymmetry parameters : ", 3);
  block(tof ? " => Xtof and ytof params : " : " => X and y parameters   : ", 1);
  if (str0) block(tof ? " => Strain par. s2,s1,s0 : " : " => Strain parameters    : ", 2);
  block(tof ? " => Size parameters z1,z0: " : " => Size parameters (G,L): ", 1);
  if (str0) {
    std::vector<float> more;
    if (pp.Npr == 11) {
      for (int l = 46; l <= 50; ++l) add_pair(more, Ipat, Iph, w, l);
      write_formatted(Summary, "(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )", more);
    }
    if (tof) {
      more.clear();
      for (int l = 46; l <= 49; ++l) add_pair(more, Ipat, Iph, w, l);
      write_formatted(Summary,
                      "(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),' => Strain parameter LSTR: ',2F10.5 )",
                      more);
    }
  }
  // Without the isotropic strain the items end after XYPA: a bare "STRA " line closes the block.
  if (!str0) items.resize(28);
  if (Job_Options.Rpa > 0) rpa_profile_block(items);
  items.clear();
  if (Lam2_UVW(Ipat)) {
    for (int l = 43; l <= 45; ++l) add_pair(items, Ipat, Iph, w, l);
    write_formatted(Summary, "(a,/,3(27x,2f10.5,/),/)", " => U,V,W for Lambda(2)  : ", items);
  }
  if (pp.Npr == 4 || pp.Npr >= 7) {
    items.clear();
    add_pair(items, Ipat, Iph, w, 41);
    add_pair(items, Ipat, Iph, w, 42);
    write_formatted(Summary, "(/,a,/,2(27x,2f10.5,/),/)",
                    tof ? " => Absorption parameters: " : " => Add. shape parameters: ", items);
  }
}

}  // namespace

void Phase_Profile_Report(int Ipat, int Iph, Report_Flags& flags) {
  Slot_Work w;
  shift_slots(Ipat, Iph, w, flags);
  if (Ipat == 1 && Phases(Iph).Furth > 0) further_parameters(Iph, w, flags);
  const char* heading = Phase_Patterns(Iph, Ipat).Irf == 4 ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#"
                                                           : " ==> PROFILE PARAMETERS FOR PATTERN#";
  if (flags.Lprint) write_formatted(Listing, "(/,a,i3)", heading, Ipat);
  if (flags.Lfinal) write_formatted(Summary, "(/,a,i3)", heading, Ipat);
  after_shift_fixes(Ipat, Iph);
  Kvec_Work kvec;
  propagation_vectors(Iph, kvec, flags);
  cell(Ipat, Iph, w);
  if (flags.Lprint) {
    list_profile(Ipat, Iph, w);
    list_propagation_vectors(Iph, kvec);
  }
  if (flags.Lfinal) {
    if (!single_crystal(Ipat, Iph)) summarise_cell_and_vectors(Iph, w, kvec);
    summarise_profile(Ipat, Iph, w);
  }
  detail::Shift_And_Orientation_Sections(Ipat, Iph, w, flags);
  detail::Size_Strain_Sections(Ipat, Iph, w, flags);
  detail::Special_Reflections_Section(Ipat, Iph, w, flags);
}

}  // namespace lsq_report
