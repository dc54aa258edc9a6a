// The control-file reader: the instrument lines of every pattern (wavelength,
// time-of-flight or Laue lines with the pattern's VARY and FIX lines), the
// cycle and range lines, background points, excluded regions and additional
// scattering factors.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "control_model.h"
#include "control_reader.h"
#include "control_reader_internal.h"
#include "resolution_file.h"
#include "run_dimensions.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace control_reader {

namespace {

using namespace control_model;
using namespace detail;
namespace rd = run_dimensions;

constexpr int Lambda_Ratio_Slot = 13;     // global parameter of the intensity ratio
constexpr int First_Background_Slot = 14;  // global parameter of background point 1
constexpr int Max_Laue_Sets = 1000;       // Laue reflection files of a pattern
constexpr int Max_Histogram_Points = 60;  // points of an incident-spectrum histogram

bool one_pattern_layout() { return Head.Single_Layout && rd::NUM_PATT == 1; }

// The wavelength line of each constant-wavelength pattern whose wavelengths
// it gave, by pattern: its number and its record, for the check of the
// wavelengths against the cells of the phases, which come later in the file.
struct Wavelength_Line {
  int line = 0;
  std::string record;
  bool doublet = false;  // the second wavelength has a share of the intensity
};
std::map<int, Wavelength_Line> Wavelength_Lines;

// The values of the wavelength line of each pattern that its resolution file
// replaces (Lambda1, Lambda2, Ratio, Cthm, Rpolarz; 0 where it replaces none),
// each with the place it was read from, for the listing of the values the run
// does not use.
std::map<int, std::array<float, 5>> Replaced_Values;

// Refuses a wavelength of the line just read that no diffraction has: 0 or
// below (the second one only where the ratio gives it intensity).
bool sound_wavelengths(const Pattern_Type& pat, bool doublet) {
  for (int k = 1; k <= (doublet ? 2 : 1); ++k) {
    if (pat.Lambda(k) > 0.0f) continue;
    lsu::findfmt_error = 100;
    report_value(" => Lambda" + std::to_string(k) + " (field " + std::to_string(k) + ") of the wavelength line is " +
                     lsu::trim(runtime_format::free_form(pat.Lambda(k))) + ": a wavelength is above 0",
                 Current_Line, lsu::findfmt_line);
    return false;
  }
  return true;
}

// Refuses a value of the wavelength line just read outside low to high:
// field `field`, `name`, with what the field holds (the message is one line
// of at most 132 characters).
bool within(float value, float low, float high, int field, const std::string& name, const std::string& holds) {
  if (value >= low && value <= high) return true;
  lsu::findfmt_error = 100;
  report_value(" => " + name + " (field " + std::to_string(field) + ") of the wavelength line is " +
                   lsu::trim(runtime_format::free_form(value)) + ": " + holds,
               Current_Line, lsu::findfmt_line);
  return false;
}

// Refuses an intensity ratio of the second wavelength to the first, the
// Ratio of the line just read, that its column of the control file cannot
// hold (beyond -100 to 100). Any ratio within it describes a doublet,
// a Lambda2 stronger than Lambda1 among them (the wavelengths given the other
// way round); the sign only says whether Lambda2 has U, V, W of its own.
bool sound_ratio(float ratio) {
  return within(ratio, -rd::Most_Ratio, rd::Most_Ratio, 3, "Ratio",
                "the intensity of Lambda2 over that of Lambda1 lies between -100 and 100");
}

// Refuses the other values of the line just read that no instrument has:
// a background origin above 0 (0 or below stands for the middle of the
// range) so close to 0 or so far out that the powers of the polynomial in
// 2theta / Bkpos - 1 leave the range of a real or all equal -1; a peak range
// beyond 10000 full widths, where a Lorentzian is 2.5E-9 of its peak; when
// the line gives it, a cosine of the monochromator angle beyond -1 to 1; and
// a muR (the second one where the second wavelength takes part) beyond 100,
// a sample that lets e^-200 of the beam through, or beyond 9.24 for the
// absorption correction `iabscor` 2: Hewat's correction of the cylinder,
// exp(-a muR + b muR^2), grows with muR past a / 2b, 9.24 at the lowest angle.
bool sound_instrument(const Pattern_Type& pat, int iabscor, bool cthm_read, float cthm) {
  constexpr float Most = 3.4028235e38f;
  const bool hewat = iabscor == 2;
  const float most_mur = hewat ? 9.24f : 100.0f;
  const std::string absorption = hewat ? "Hewat's correction holds up to 9.24 (muR < 0 takes Lobanov's)"
                                       : "the absorption of the sample lies between -100 and 100";
  return (pat.Bkpos <= 0.0f ||
          within(pat.Bkpos, 0.01f, 1000.0f, 4, "Bkpos",
                 "a background origin above 0 lies between 0.01 and 1000 degrees")) &&
         within(pat.Wdt, -Most, 10000.0f, 5, "Wdt", "the peak range is at most 10000 full widths at half maximum") &&
         (!cthm_read ||
          within(cthm, -1.0f, 1.0f, 6, "Cthm", "the cosine of the monochromator angle lies between -1 and 1")) &&
         within(pat.muR(1), -100.0f, most_mur, 7, "muR", absorption) &&
         (pat.Lambda_Ratio(2) == 0.0f || within(pat.muR(2), -100.0f, most_mur, 10, "2nd-muR", absorption));
}

// W1: the wavelength line of a constant-wavelength pattern.
bool read_wavelength_line(int p) {
  Pattern_Type& pat = Patterns(p);
  float lambda1 = 0.0f, lambda2 = 0.0f, ratio = 0.0f, cthm = 0.0f, rpolarz = 0.0f;
  if (!read_line("ffffffffff", lambda1, lambda2, ratio, pat.Bkpos, pat.Wdt, cthm, pat.muR(1), pat.AsyLim, rpolarz,
                 pat.muR(2)))
    return false;
  pat.Wdt_In_File = pat.Wdt;
  pat.muR2_In_File = pat.muR(2);
  const resolution_file::Resolution_Type& irf = resolution_file::Resolution_Data(p);
  const bool from_file = pat.Res != 0;
  std::array<float, 5>& replaced = Replaced_Values[p];
  replaced.fill(0.0f);
  const auto replace = [&](int i, const float& value) {
    replaced[i] = value;
    same_origin(&replaced[i], &value);
  };
  if (from_file && irf.Irf_Lambda_Given) replace(0, lambda1), replace(1, lambda2), replace(2, ratio);
  if (from_file && irf.Irf_Cthm_Given) replace(3, cthm);
  if (from_file && irf.Irf_Rpolarz_Given) replace(4, rpolarz);
  if (!(from_file && irf.Irf_Lambda_Given)) {
    pat.Lambda(1) = lambda1;
    pat.Lambda(2) = lambda2;
    pat.Lambda_Ratio(2) = ratio;
    same_origin(&pat.Lambda(1), &lambda1);
    same_origin(&pat.Lambda(2), &lambda2);
    same_origin(&pat.Lambda_Ratio(2), &ratio);
    if (!sound_ratio(ratio) || !sound_wavelengths(pat, ratio != 0.0f)) return false;
    Wavelength_Lines[p] = {lsu::findfmt_line, lsu::trim(Current_Line), ratio != 0.0f};
  }
  const bool cthm_read = !(from_file && irf.Irf_Cthm_Given);
  const int iabscor = pat.muR(1) < 0.0f ? 4 : pat.muR(1) > 1.0e-4f ? (pat.Ilo == 2 ? 1 : 2) : pat.Iabscor;
  if (!sound_instrument(pat, iabscor, cthm_read, cthm)) return false;
  if (cthm_read) {
    pat.Cthm = cthm;
    same_origin(&pat.Cthm, &cthm);
  }
  if (!(from_file && irf.Irf_Rpolarz_Given)) {
    pat.Rpolarz = rpolarz;
    same_origin(&pat.Rpolarz, &rpolarz);
  }
  pat.Iabscor = iabscor;
  pat.muR(1) = std::abs(pat.muR(1));
  pat.Ratio_Neg = pat.Lambda_Ratio(2) < 0.0f ? 1 : 0;
  pat.Lambda_Ratio(2) = std::abs(pat.Lambda_Ratio(2));
  pat.Lambda_Ratio(1) = 1.0f;
  pat.muR(2) = muR2_As_Read(p, pat.muR(2));
  pat.Wdt = Wdt_As_Read(pat.Wdt);
  Read_Pattern_Commands(p);
  if (pat.Has_Vary && contains(pat.Vary_Line, "ratio")) {
    pat.Glb_Par(Lambda_Ratio_Slot) = pat.Lambda_Ratio(2);
    set_by_vary(pat, Lambda_Ratio_Slot);
  }
  return true;
}

// The background-origin line of a time-of-flight or energy pattern.
bool read_origin_line(int p) {
  Pattern_Type& pat = Patterns(p);
  if (!read_line("ffi", pat.Bkpos, pat.Wdt, pat.Iabscor)) return false;
  Read_Pattern_Commands(p);
  pat.Lambda_Ratio(1) = pat.Lambda_Ratio(2) = 1.0f;
  pat.Lambda(1) = pat.Lambda(2) = 1.0f;
  if (pat.Uni == 1) {
    if (iabs(pat.Job) == 3 || pat.Prf == 1) {
      if (pat.Prf != 3)
        Replaced_Integers.push_back({[p]() -> int& { return Patterns(p).Prf; }, pat.Prf, 3,
                                     [p] { return Patterns(p).Uni == 1; }});
      pat.Prf = 3;
    }
    if (pat.Npr != 7 && pat.Npr != 9 && pat.Npr != 10 && pat.Npr != 13) pat.Npr = 9;
  }
  return true;
}

bool read_instrument_lines() {
  Wavelength_Lines.clear();
  Replaced_Values.clear();
  if (Job_Options.Cry != 0 && Patterns(1).Uni != 10) {
    For_Each_Pattern([](Pattern_Type& pat) {
      pat.Lambda_Ratio(1) = 1.0f;
      pat.Lambda_Ratio(2) = 0.0f;
    });
    return true;
  }
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    const Pattern_Type& pat = Patterns(p);
    if (pat.Int) {
      if (pat.Uni == 10) Read_Laue_Lines(p);
    } else if (pat.Uni == 1 || pat.Uni == 2) {
      read_origin_line(p);
    } else if (pat.Uni == 10) {
      Read_Laue_Lines(p);
    } else {
      read_wavelength_line(p);
    }
    if (failed()) return false;
  }
  return true;
}

// A range value read, or the resolution file's when that is larger.
void take_range(int p, const std::array<float, 5>& range) {
  Pattern_Type& pat = Patterns(p);
  static constexpr float Pattern_Type::*fields[] = {&Pattern_Type::Thmin, &Pattern_Type::Step, &Pattern_Type::Thmax,
                                                     &Pattern_Type::PSD, &Pattern_Type::Sent0};
  for (int i = 0; i < 5; ++i) {
    float& field = pat.*fields[i];
    if (pat.Res != 0 && range[i] < field)
      Replaced_Reals.push_back({[p, i]() -> float& { return Patterns(p).*fields[i]; }, range[i], field,
                                [p] { return Patterns(p).Res != 0; }});
    field = pat.Res != 0 ? std::max(range[i], field) : range[i];
    same_origin(&field, &range[i]);
  }
}

// W3: the cycle line and the range lines.
bool read_cycle_lines() {
  Job_Options_Type& job = Job_Options;
  std::array<float, 5> range{};
  if (one_pattern_layout()) {
    if (!read_line("iffffffffff", job.NCY, job.Eps, job.R_at, job.R_an, job.R_pr, job.R_gl, range[0], range[1],
                   range[2], range[3], range[4]))
      return false;
    if (Patterns(1).Uni != 10) take_range(1, range);
  } else {
    if (!read_line("ifffff", job.NCY, job.Eps, job.R_at, job.R_an, job.R_pr, job.R_gl)) return false;
    for (int p = 1; p <= rd::NUM_PATT; ++p) {
      if (Patterns(p).Int) continue;
      if (!read_line("fffff", range[0], range[1], range[2], range[3], range[4])) return false;
      take_range(p, range);
    }
  }
  if (job.Eps < 0.001f) {
    Replaced_Reals.push_back({[]() -> float& { return Job_Options.Eps; }, job.Eps, 0.01f, [] { return true; }});
    job.Eps = 0.01f;
  }
  if (job.NCY < 0) job.NCY = 0;
  return true;
}

bool in_excluded_region(const Pattern_Type& pat, float x) {
  for (int r = 1; r <= pat.Nex; ++r)
    if (pat.Excl_Low(r) <= x && x <= pat.Excl_High(r)) return true;
  return false;
}

// W4: background points and excluded regions of every pattern.
bool read_background_points() {
  if (Job_Options.Cry != 0) return true;
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    Pattern_Type& pat = Patterns(p);
    if (pat.Bkpos <= 0.0f) pat.Bkpos = (pat.Thmax - pat.Thmin) * 0.5f;
    if (pat.Int) continue;
    if ((pat.Nba >= 2 && pat.Nba_Sign == 1) || (pat.Nba >= 6 && pat.Nba_Sign == -1)) {
      for (int k = 1; k <= pat.Nba; ++k) {
        const int s = First_Background_Slot - 1 + k;
        if (!read_line("fff", pat.Bck_Pos(k), pat.Glb_Par(s), pat.Glb_Code(s))) return false;
        if (std::abs(pat.Glb_Code(s)) > 0.5f) pat.Bck_Refined = true;
      }
    }
    for (int k = 1; k <= pat.Nex; ++k)
      if (!read_line("ff", pat.Excl_Low(k), pat.Excl_High(k))) return false;
    if (pat.Has_Vary && contains(pat.Vary_Line, "backgd")) {
      for (int k = 1; k <= pat.Nba; ++k) {
        const int s = First_Background_Slot - 1 + k;
        if (!in_excluded_region(pat, pat.Bck_Pos(k)) && std::abs(pat.Glb_Code(s)) < 0.05f) set_by_vary(pat, s);
      }
      pat.Bck_Refined = true;
    }
    if (pat.Has_Fix && contains(pat.Fix_Line, "backgd")) {
      for (int k = 1; k <= pat.Nba; ++k)
        fix_by_word(pat, First_Background_Slot - 1 + k, [](const Pattern_Type& q) { return contains(q.Fix_Line, "backgd"); });
      pat.Bck_Refined = false;
    }
  }
  return true;
}

// W5: the additional scattering factors of pattern p.
bool read_scattering_factors(int p) {
  Pattern_Type& pat = Patterns(p);
  if (pat.Nsc_Abs > rd::Max_Sf_Species) {
    set_error({runtime_format::format_line("(a,i3,a,i3)", " Too many additional scattering factors for pattern# ", p,
                                           " -> limited to:", rd::Max_Sf_Species)});
    add_origin_of(&pat.Nsc);
    return false;
  }
  const bool neutrons = iabs(pat.Job) == 1 || iabs(pat.Job) == 3;
  for (int k = 1; k <= pat.Nsc_Abs; ++k) {
    if (!read_line("4ffi", pat.Sf_Name(k), pat.Sf_Re(k), pat.Sf_Im(k), pat.Sf_Type(k))) return false;
    if (pat.Sf_Type(k) == 0) {
      if (neutrons) continue;
      lsu::lcase(pat.Sf_Name(k));
    }
    if (pat.Sf_Type(k) == 2) continue;
    if (pat.Nsc < 0) {
      int rows = rd::Sf_Table_Points - 1;
      for (int j = 1; j <= rd::Sf_Table_Points - 1; ++j) {
        if (!read_line("ff", pat.Sf_X(j, k), pat.Sf_Coef(j, k))) return false;
        if (std::abs(pat.Sf_X(j, k) + 100.0f) < 1.0e-4f) {
          rows = j - 1;
          break;
        }
      }
      pat.Sf_Count(k) = rows;
    } else {
      for (int j = 1;; ++j) {
        if (!read_line("fffffffff", std::span<float>(&pat.Sf_Coef(1, k), 9))) return false;
        if (std::abs(pat.Sf_Coef(3, k)) > 1.0e-6f) break;
        if (j >= rd::Sf_Table_Points) {
          set_error({" Too many scattering factor entries "});
          return false;
        }
        pat.Sf_Tab_X(j) = pat.Sf_Coef(1, k);
        pat.Sf_Tab_Y(j) = pat.Sf_Coef(2, k);
      }
    }
  }
  return true;
}

// ------------------------------------------------------------- Laue lines

bool read_laue_files(int p) {
  Pattern_Input_Type& in = Pattern_Inputs(p);
  const int sets = in.Laue_Sets;
  if (sets < 1 || sets > Max_Laue_Sets) {
    set_error({runtime_format::format_line("(a,i3,a,i5)", " The number of Laue reflection files of pattern ", p,
                                           " must lie between 1 and ", Max_Laue_Sets)});
    return false;
  }
  in.Int_File = run_arrays::blank_texts(sets, 80);
  std::string line(80, ' ');
  for (int j = 1; j <= sets; ++j) {
    if (!read_data_record(line, true, true)) {
      set_error({runtime_format::format_line("(a,i3)", " Error reading the names of Laue reflections files of pattern ",
                                             p)});
      return false;
    }
    lsu::assign_text(in.Int_File(j), lsu::trim(line));
    if (!runtime_units::inquire_file(lsu::trim(line)).exists &&
        !Missing_Data_File_Taken(p, lsu::trim(line),
                                 runtime_format::format_line("(a,a,a,i3)", " The LAUE reflection file: ", lsu::trim(line),
                                                             " does not exist! -> Pattern#", p)))
      return false;
  }
  return true;
}

bool read_incident_spectrum(int p) {
  Pattern_Type& pat = Patterns(p);
  Pattern_Input_Type& in = Pattern_Inputs(p);
  in.Lambda_min = in.Lambda_max = 0.0f;
  const int n = in.Inc_Spect;
  if (n == 0) return true;
  if (n == 1) {
    if (!read_line("fff", in.Lambda_min, in.Lambda_max, in.Lambda_norm)) return false;
    for (int row = 0; row < 10; ++row)
      if (!read_line("ffffff", std::span<float>(&pat.Glb_Par(41 + 6 * row), 6))) return false;
    return true;
  }
  if (n == 2) {
    std::string line(80, ' ');
    do {
      if (!read_data_record(line, true, true)) {
        set_error({runtime_format::format_line(
            "(a,i3)", " Error reading the name of Flux vs. wavelength histogram file of pattern ", p)});
        return false;
      }
    } while (!contains(line, "W_HISTOGRAM"));
    const std::size_t k = line.find("W_HISTOGRAM") + 11;
    lsu::assign_text(in.Histogram_File, lsu::adjustl(line.substr(k)));
    const std::string histogram = lsu::trim(in.Histogram_File);
    if (!runtime_units::inquire_file(histogram).exists &&
        !Missing_Data_File_Taken(p, histogram,
                                 runtime_format::format_line("(a,a,a,i3)", " The F(L) histogram file: ", histogram,
                                                             " does not exist! -> Pattern#", p)))
      return false;
    return true;
  }
  if (n < 3 || n > Max_Histogram_Points) {
    set_error({runtime_format::format_line("(a,i3,a,i3)", " The incident-spectrum histogram of pattern ", p,
                                           " must have from 3 to points: ", Max_Histogram_Points)});
    return false;
  }
  for (int k = 1; k <= n; ++k)
    if (!read_line("fff", pat.Bck_Pos(k), pat.Glb_Par(40 + k), pat.Glb_Code(40 + k))) return false;
  in.Lambda_min = pat.Bck_Pos(1);
  in.Lambda_max = pat.Bck_Pos(n);
  return true;
}

bool read_absorption_and_efficiency(int p) {
  Pattern_Type& pat = Patterns(p);
  const Pattern_Input_Type& in = Pattern_Inputs(p);
  if (in.Abs_Model == 1) {
    if (!read_line("ffff", std::span<float>(&pat.Glb_Par(13), 4)) ||
        !read_line("ffff", std::span<float>(&pat.Glb_Code(13), 4)))
      return false;
    for (int row = 0; row < 4; ++row)
      if (!read_line("ffffff", std::span<float>(&pat.Glb_Par(17 + 6 * row), 6))) return false;
  } else if (in.Abs_Model == 2) {
    if (!read_line("ffffff", std::span<float>(&pat.Glb_Par(13), 6)) ||
        !read_line("ffffff", std::span<float>(&pat.Glb_Code(13), 6)))
      return false;
  }
  if (in.Det_Eff == 1)
    if (!read_line("ffffff", std::span<float>(&pat.Glb_Par(1), 6)) ||
        !read_line("ffffff", std::span<float>(&pat.Glb_Par(7), 6)))
      return false;
  return true;
}

// L8 and L9: the refinement words of the pattern's VARY and FIX lines.
bool apply_laue_words(int p) {
  Pattern_Type& pat = Patterns(p);
  const auto vary = [&](int first, int last, bool all) {
    for (int s = first; s <= last; ++s)
      if (all || std::abs(pat.Glb_Code(s)) < 0.001f) set_by_vary(pat, s);
  };
  const auto fix = [&](int first, int last) {
    for (int s = first; s <= last; ++s) pat.Glb_Code(s) = 0.0f;
  };
  int n = 0;
  if (pat.Has_Vary) {
    const std::string& line = pat.Vary_Line;
    if (number_after(line, "eff_", n)) vary(1, std::min(n, 11), false);
    if (number_after(line, "flux_", n)) vary(41, 40 + std::min(n, 260), false);
    if (number_after(line, "abs_", n)) {
      if (n > 12) {
        set_error({runtime_format::format_line("(a,i3)", " At most 12 absorption coefficients (abs_) in pattern# ", p)});
        return false;
      }
      vary(17, 16 + n, true);
      vary(29, 28 + n, true);
    }
    if (contains(line, "multiphase")) Pattern_Inputs(p).Laue_Multiphase = true;
  }
  if (pat.Has_Fix) {
    const std::string& line = pat.Fix_Line;
    if (number_after(line, "flux_", n) && n >= 1 && n <= 260) fix(40 + n, 300);
    if (number_after(line, "abs_", n) && n >= 1 && n <= 12) {
      fix(16 + n, 28);
      fix(28 + n, 40);
    }
  }
  return !failed();
}

}  // namespace

void Read_Pattern_Commands(int p) {
  Pattern_Type& pat = Patterns(p);
  std::string line(Line_Width, ' ');
  const auto take = [&](std::string_view word, std::string& stored, bool& present) {
    for (;;) {
      if (!read_record(line)) return;
      if (line[0] != '!') break;
    }
    if (contains(line, word)) {
      stored = line;
      present = true;
    } else {
      step_back();
    }
  };
  take("VARY", pat.Vary_Line, pat.Has_Vary);
  take("FIX", pat.Fix_Line, pat.Has_Fix);
}

void Read_Laue_Lines(int p) {
  Pattern_Type& pat = Patterns(p);
  Pattern_Input_Type& in = Pattern_Inputs(p);
  if (!read_line("iiiifff", in.Laue_Sets, in.Inc_Spect, in.Abs_Model, in.Det_Eff, pat.Thmin, pat.Thmax,
                 in.Delta_SinT_L))
    return;
  if (in.Delta_SinT_L <= 1.0e-6f) in.Delta_SinT_L = 0.01f;
  if (!read_laue_files(p)) return;
  Read_Pattern_Commands(p);
  if (read_incident_spectrum(p) && read_absorption_and_efficiency(p)) apply_laue_words(p);
}

const std::array<float, 5>& Irf_Replaced_Values(int p) {
  static const std::array<float, 5> none{};
  const auto at = Replaced_Values.find(p);
  return at == Replaced_Values.end() ? none : at->second;
}

namespace detail {

bool wavelengths_diffract() {
  // A reflection of spacing d diffracts a wavelength below 2d; no spacing of
  // integer indices exceeds the longest edge of its cell. Satellites of
  // propagation vectors and reflections given by a file may lie farther:
  // with such a phase the wavelengths are left to the run.
  float longest = 0.0f;
  for (int k = 1; k <= Job_Options.Nph; ++k) {
    if (Phases(k).Nvk != 0) return true;
    for (int p = 1; p <= rd::NUM_PATT; ++p) {
      const Phase_Pattern_Type& kp = Phase_Patterns(k, p);
      if (kp.Irf != 0) return true;
      longest = std::max({longest, kp.Cell_Par(1), kp.Cell_Par(2), kp.Cell_Par(3)});
    }
  }
  if (!(longest > 0.0f)) return true;
  for (const auto& [p, w] : Wavelength_Lines)
    for (int k = 1; k <= (w.doublet ? 2 : 1); ++k) {
      const float lambda = Patterns(p).Lambda(k);
      if (lambda < 2.0f * longest) continue;
      lsu::findfmt_error = 100;
      report_value(" => Lambda" + std::to_string(k) + " (field " + std::to_string(k) + ") is " +
                       lsu::trim(runtime_format::free_form(lambda)) + " A, not below " +
                       lsu::trim(runtime_format::free_form(2.0f * longest)) +
                       ", twice the longest cell edge: no reflection diffracts it",
                   w.record, w.line);
      return false;
    }
  return true;
}

bool read_pattern_lines() {
  if (!read_instrument_lines() || !read_cycle_lines() || !read_background_points()) return false;
  for (int p = 1; p <= rd::NUM_PATT; ++p)
    if (Patterns(p).Nsc != 0 && !read_scattering_factors(p)) return false;
  return true;
}

}  // namespace detail

float Wdt_As_Read(float in_file) { return std::max(in_file, 3.0f); }

float muR2_As_Read(int p, float in_file) {
  const Pattern_Type& pat = Patterns(p);
  if (pat.Lambda_Ratio(2) > 0.0f && pat.Lambda_Ratio(2) < 1.0f && in_file < 1.0e-9f) return pat.muR(1);
  return in_file;
}

}  // namespace control_reader
