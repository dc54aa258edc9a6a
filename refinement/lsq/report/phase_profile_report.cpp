// The profile and phase parameters of one phase in one pattern: the shifts of
// its 1800 profile slots with the physical bounds, its propagation vectors, and
// the direct cell from the refined metric coefficients.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_model.h"
#include "cycle_report.h"
#include "latx_crystal_metrics.h"
#include "latx_math_general.h"
#include "lsq_cell.h"
#include "lsq_shifts.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_io.h"
#include "work_arrays.h"

namespace lsq_report {

namespace {

using control_model::Job_Options;
using control_model::Patterns;
using control_model::Phase_Patterns;
using control_model::Phases;
using run_messages::Put_Message;
using runtime_io::write_formatted;

constexpr int Rpa_Unit = 2, Listing = 7, Summary = 8;

// A fixed value: the value set, the multiplier halved, the warning on screen and listing.
void bound_fix(float& value, float& mult, float fixed, const char* message) {
  value = fixed;
  mult *= 0.5f;
  Put_Message(message);
  runtime_units::write_line(Listing, message);
}

struct Slot_Work {
  std::array<float, run_dimensions::Prof_Slots + 1> Shift_P{}, Sigma_P{};
};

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
    w.Shift_P[l] = Job_Options.R_pr * m * work_arrays::VX(n);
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
  if (v(13) < 0.0f) bound_fix(v(13), m(13), 0.0f, " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
  if (v(13) > 1.0f)
    bound_fix(v(13), m(13), 1.0f, " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
  if (pat.Nor == 1 && v(12) < 0.0f)
    bound_fix(v(12), m(12), 1.0f, " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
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
      const float shift = Job_Options.R_pr * f * work_arrays::VX(n);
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

// The propagation vectors in the listing (a vector of the appended opposite
// half equivalent to its opposite is left out) and, in the final cycle, in the
// summary and the run-parameter file.
void list_propagation_vectors(int Ipat, int Iph, const Kvec_Work& k, const Report_Flags& flags) {
  const auto& phase = Phases(Iph);
  const int nvk = static_cast<int>(k.Shift_K.size()) - 1;
  const bool user = std::abs(phase.Jbt) == 5;
  auto padded = [](std::string t) {
    t.resize(50, ' ');
    return t;
  };
  auto equivalent = [&](int v) { return control_model::Lsq_Phases(Iph).Kvec_Equiv(v) != 0; };
  if (flags.Lprint) {
    bool heading = false;
    for (int v = 1; v <= nvk; ++v) {
      if (v > phase.Nvk / 2 && control_model::Lsq_Phases(Iph).Kvec_Equiv(v) == 1) continue;
      if (!heading) {
        write_formatted(Listing, "(/,35x,a)", "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz");
        heading = true;
      }
      const std::string text = padded(user ? " " : equivalent(v) ? " -> K equivalent to -K "
                                                                 : " -> K non-equivalent to -K (1/2 * Fourier_C)");
      write_formatted(Listing, "(a,i3,a,3(3f8.4,1x),a)", " => Propagation Vector", v, " [K]=", phase.PVK(v, 1),
                      k.Shift_K[v][0], k.Sigma_K[v][0], phase.PVK(v, 2), k.Shift_K[v][1], k.Sigma_K[v][1],
                      phase.PVK(v, 3), k.Shift_K[v][2], k.Sigma_K[v][2], text);
    }
  }
  if (!flags.Lfinal || std::abs(Phase_Patterns(Iph, Ipat).Irf) == 4 || nvk == 0) return;
  write_formatted(Summary, "(/,a,/)", " => Propagation vectors [K]:");
  for (int v = 1; v <= nvk; ++v) {
    const std::string text =
        padded(user ? " " : equivalent(v) ? " K equivalent to -K " : "K non-equivalent to -K (1/2 * Fourier_C)");
    write_formatted(Summary, "(i5,3f10.5,' ->',a,/,5x,3f10.5)", v, phase.PVK(v, 1), phase.PVK(v, 2), phase.PVK(v, 3),
                    text, k.Sigma_K[v][0], k.Sigma_K[v][1], k.Sigma_K[v][2]);
    if (Job_Options.Rpa > 0)
      write_formatted(Rpa_Unit, "(a,i2,3f10.5,/,a,3f10.5)", "VECK", v, phase.PVK(v, 1), phase.PVK(v, 2),
                      phase.PVK(v, 3), "SIGM ", k.Sigma_K[v][0], k.Sigma_K[v][1], k.Sigma_K[v][2]);
  }
  write_formatted(Summary, "(a)", " ");
}

void cell(int Ipat, int Iph, Slot_Work& w, const Report_Flags& flags) {
  auto& pp = Phase_Patterns(Iph, Ipat);
  lsq_cell::Cell_Covariance cov{};
  lsq_cell::Cell_Values cell_new{};
  lsq_cell::Cell_From_Metric(Ipat, cov, cell_new, Iph);
  for (int j = 4; j <= 6; ++j)
    if (std::abs(cell_new[j - 1] - 90.0f) < 2.0e-5f) cell_new[j - 1] = 90.0f;
  for (int j = 4; j <= 6; ++j)
    if (std::abs(cell_new[j - 1] - 120.0f) < 2.0e-5f) cell_new[j - 1] = 120.0f;
  for (int j = 1; j <= 6; ++j) {
    w.Shift_P[5 + j] = cell_new[j - 1] - pp.Cell_Par(j);
    pp.Cell_Par(j) = cell_new[j - 1];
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
  const latx_math_3d::vec3<float> length_sigma{sa, sb, sc};
  const latx_math_3d::vec3<float> angle_sigma =
      hexagonal ? latx_math_3d::vec3<float>{} : latx_math_3d::vec3<float>{cov(4, 4), cov(5, 5), cov(6, 6)};
  record.lengths_std = length_sigma;
  record.angles_std = angle_sigma;
  if (flags.Lprint)
    for (int j = 1; j <= 6; ++j)
      write_formatted(Listing, "(4x,3F12.6)", cell_new[j - 1], w.Shift_P[5 + j], cov(j, j));
  if (flags.Lfinal && std::abs(pp.Irf) != 4) {
    write_formatted(Summary, "(/,a)", " => Cell parameters      :");
    for (int j = 1; j <= 6; ++j) write_formatted(Summary, "(27x,2f10.5)", cell_new[j - 1], cov(j, j));
    write_formatted(Summary, "(a)", " ");
    if (Job_Options.Rpa > 0) {
      write_formatted(Rpa_Unit, "(a,6f10.5)", "CELL ", cell_new);
      write_formatted(Rpa_Unit, "(a,6f10.5)", "SIGM ", cov(1, 1), cov(2, 2), cov(3, 3), cov(4, 4), cov(5, 5), cov(6, 6));
      write_formatted(Rpa_Unit, "(a,i5)", "NNVK ", Phases(Iph).Nvk);
    }
  }
}

}  // namespace

void Phase_Profile_Report(int Ipat, int Iph, Report_Flags& flags) {
  Slot_Work w;
  shift_slots(Ipat, Iph, w, flags);
  const char* heading = Phase_Patterns(Iph, Ipat).Irf == 4 ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#"
                                                             : " ==> PROFILE PARAMETERS FOR PATTERN#";
  if (flags.Lprint) write_formatted(Listing, "(/,a,i3)", heading, Ipat);
  if (flags.Lfinal) write_formatted(Summary, "(/,a,i3)", heading, Ipat);
  after_shift_fixes(Ipat, Iph);
  Kvec_Work kvec;
  propagation_vectors(Iph, kvec, flags);
  if (flags.Lprint) {
    const auto& v = Phase_Patterns(Iph, Ipat).Prof_Par;
    write_formatted(Listing, "(/' => Overall scale factor: ',3F16.9)", v(1), w.Shift_P[1], w.Sigma_P[1]);
    write_formatted(Listing, "(' => Overall tem. factor: ',3f12.6)", v(2), w.Shift_P[2], w.Sigma_P[2]);
    write_formatted(Listing, "(' => Halfwidth parameters: ',/,3(5X,3F12.6,/))", v(3), w.Shift_P[3], w.Sigma_P[3], v(4),
                    w.Shift_P[4], w.Sigma_P[4], v(5), w.Shift_P[5], w.Sigma_P[5]);
    write_formatted(Listing, "(' => Cell parameters: ')");
  }
  cell(Ipat, Iph, w, flags);
  list_propagation_vectors(Ipat, Iph, kvec, flags);
  if (flags.Lfinal && std::abs(Phase_Patterns(Iph, Ipat).Irf) != 4) {
    const auto& v = Phase_Patterns(Iph, Ipat).Prof_Par;
    write_formatted(Summary, "(' => overall scale factor : ',2F16.9)", v(1), w.Sigma_P[1]);
    write_formatted(Summary, "(' => Overall tem. factor  : ',2F10.5)", v(2), w.Sigma_P[2]);
    write_formatted(Summary, "(' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/))", v(3), w.Sigma_P[3], v(4),
                    w.Sigma_P[4], v(5), w.Sigma_P[5]);
  }
}

}  // namespace lsq_report
