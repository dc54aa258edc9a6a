// The reflection step of the final output: the observed integrated
// intensities by the Rietveld partition of the observed profile, the
// agreement of each phase, the reflection listing and the records of the
// reflection, Fourier, profile-matching and saved-intensity files.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "control_model.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "integrated_intensities.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "lsq_state.h"
#include "profile_arrays.h"
#include "profile_background.h"
#include "profile_calculation.h"
#include "reflection_lists.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_format_fields.h"
#include "runtime_io.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace final_output {

namespace {

using namespace control_model;
using work_arrays::REFS;

bool observed_data(int p) { return std::abs(Patterns(p).Job) < 2 || Patterns(p).Job == 4; }

// The values of one reflection that the records and the listing write.
struct Reflection_Values {
  int r = 0, code = 0, h = 0, k = 0, l = 0, ivk = 0, mult = 0;
  float x0 = 0, H = 0, Hr = 0, d = 0, L = 0, H1 = 0, H2 = 0, H3 = 0;
  float Icalc = 0, Iobs = 0, Imag = 0, Sigma = 0, Fc = 0, Fo = 0, sFo = 0, sF = 0, ar = 1, Ifull = 0;
  float sFo2 = 0;            // the deviation of Fo^2
  bool apportioned = false;  // the partition gave the reflection a share of the observed counts
  float F2 = 0, C = 1, Ilb = 0, sLB = 0;
  // The amplitudes of the Fourier files: Fc = |F| = sqrt(F2), Fo = Fc sqrt(Iobs/Icalc), sFo the
  // counting deviation of Fo and sFo2 the deviation of Fo^2 (Sigma on the scale of Fo^2, Fc^2 for
  // Icalc). Fc and Fo above are those of the window's share of the peak, as the RF factor sums them.
  struct Amplitudes {
    float Fc = 0, Fo = 0, sFo = 0, sFo2 = 0;
  } map;
};

// The shape values of the phase pass, kept from one reflection to the next,
// and the mixing values (or Pearson exponent) the reflection was given.
struct Shape_Values {
  float HwG = 0, HwL = 0, sg2 = 0, alpha = 0, beta = 0;
  float eta = 0, etar = 0;
};

// ------------------------------------------------------------------ headers

void profile_matching_header(int p, int o) {
  const Phase_Type& ph = Phases(o);
  const auto& cell = Phase_Patterns(o, p).Cell_Par;
  const Pattern_Type& pat = Patterns(p);
  put(Phase_Hkl_Unit, "(2(A,I3),1X,A20,A,F9.6,A,6F10.4)", " Pattern#", p, " Phase No: ", o, ph.Phase_Name, " Lambda: ",
      pat.Lambda(1), " CELL: ", cell(1), cell(2), cell(3), cell(4), cell(5), cell(6));
  put(Phase_Hkl_Unit, "(2I8,F8.2,A,A,A)", Phase_Patterns(o, p).Nref, pat.Numor, pat.Temp, "  SPGr: ",
      latx_string_utilities::trim(ph.SpG_Symbol), "  <-- The number of effective reflections may be lower");
  if (ph.Nvk != 0) {
    put(Phase_Hkl_Unit, "(A,I3)", " Number of propagation vectors:", ph.Nvk);
    for (int v = 1; v <= ph.Nvk; ++v) put(Phase_Hkl_Unit, "(I3,2X,3F10.5)", v, ph.PVK(v, 1), ph.PVK(v, 2), ph.PVK(v, 3));
  }
}

void vectors(int unit, const char* format, int o) {
  const Phase_Type& ph = Phases(o);
  for (int v = 1; v <= ph.Nvk; ++v) put(unit, format, v, ph.PVK(v, 1), ph.PVK(v, 2), ph.PVK(v, 3));
}

void hkl_header(int p, int o) {
  const Pattern_Type& pat = Patterns(p);
  const Phase_Type& ph = Phases(o);
  const int u = Hkl_Unit;
  const auto& cell = Phase_Patterns(o, p).Cell_Par;
  if (pat.Hkl != -2) {
    put(u, "(A,I3,1X,A15,1X,I6,A,I8,F8.2,A)", ">Phase no.: ", o, ph.Phase_Name, Phase_Patterns(o, p).Nref,
        " reflections, N&T: ", pat.Numor, pat.Temp, "    (The # of eff. reflections may be lower)");
    put(u, "(A,6F12.5)", "!  SPGR: " + latx_string_utilities::trim(ph.SpG_Symbol) + ";  CELL: ", cell(1), cell(2),
        cell(3), cell(4), cell(5), cell(6));
  }
  const bool kv = ph.Nvk != 0;
  switch (pat.Hkl) {
    case 1:
      put(u, "(A)", observed_data(p)
                        ? " Code h   k   l  Mult     D(A)      2T         HW       Iobs    Icalc   io-ic"
                        : "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )");
      break;
    case 2: put(u, "(A)", "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2"); break;
    case -2: put(u, "(A)", ">  h   k   l          Fwhm         F2 "); break;
    case 3: case -3:
      put(u, "(A)", "   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code");
      break;
    case 4:
      // the format of the records below, as a reader that takes it at its word reads them
      put(u, "(A)", kv ? "(4i4,2f14.4,i4)" : "(3i4,2f14.4,i4)");
      put(u, "(F8.4,A)", pat.Lambda(1), "   0   0");
      if (kv) {
        put(u, "(I4)", ph.Nvk);
        vectors(u, "(I3,3F10.5)", o);
      }
      break;
    case 5:
      if (kv) {
        put(u, "(A)", "   h   k   l ivk Mult     S.Factor        2T             D(A)        Q(A-1)         F^2");
        put(u, "(A,I3)", " Number of propagation vectors:", ph.Nvk);
        vectors(u, "(I3,2X,3F10.5)", o);
      } else {
        put(u, "(A,F15.4)",
            "   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:", ph.ATZ);
      }
      break;
    default: break;
  }
}

// ------------------------------------------------------------------ records

void hkl_record(int p, int o, const Reflection_Values& v) {
  const Pattern_Type& pat = Patterns(p);
  const bool kv = Phases(o).Nvk != 0;
  const int u = Hkl_Unit;
  const float Q = 6.2831855f / v.d, absF = std::sqrt(std::abs(v.F2));
  const float sF2 = v.Sigma / (v.L * Phase_Patterns(o, p).Prof_Par(Slot_Scale) * v.C);
  // Each record as its format lays it out, a field wider where a value would not fit after a blank
  // (a time of flight of 100000 or more, integrated intensities of ten million and more); the
  // records of Hkl 4, whose format line heads the file, keep their widths.
  if (pat.Hkl == 1 && observed_data(p)) {
    if (kv)
      Put_Readable(u, pat.Uni == 1 ? "(I3,3F8.4,I8,F9.5,2F10.3,2F9.2)" : "(I3,3F8.4,I8,F9.5,F10.3,F10.6,2F9.2)",
                   v.ivk, v.H1, v.H2, v.H3, v.mult, v.d, v.x0, v.H, v.Iobs, v.Icalc);
    else
      Put_Readable(u, pat.Uni == 1 ? "(I3,3I4,I6,F10.6,2F10.3,3F9.1)" : "(I3,3I4,I6,F10.6,F10.3,F10.6,3F9.1)",
                   v.code, v.h, v.k, v.l, v.mult, v.d, v.x0, v.H, v.Iobs, v.Icalc, v.Iobs - v.Icalc);
    return;
  }
  if (v.code != 1) return;
  switch (pat.Hkl) {
    case 1:
      Put_Readable(u, "(3I4,I5,F13.2,F12.4,F12.4,2F10.6)", v.h, v.k, v.l, v.mult, v.Icalc, absF, v.x0, v.d, Q);
      break;
    case 2:
      Put_Readable(u, "(3I4,I8,F10.5,F10.4,F10.5,F12.3,F12.3)", v.h, v.k, v.l, v.mult, 0.5f / v.d, v.x0, v.H, v.F2,
                   sF2);
      break;
    case -2: Put_Readable(u, "(3I4,F15.6,F15.4)", v.h, v.k, v.l, v.H, v.F2); break;
    case 3: case -3:
      Put_Readable(u, "(3I4,I8,3F12.4,F16.4,I5)", v.h, v.k, v.l, v.mult, work_arrays::ASFA(v.r, p),
                   work_arrays::BSFA(v.r, p), v.x0, v.Icalc, work_arrays::ICOD(v.r, p));
      break;
    case 4:
      if (kv)
        put(u, "(4I4,2F14.4,A)", v.h, v.k, v.l, v.ivk, v.F2, sF2, "   1");
      else
        put(u, "(3I4,2F14.4,A)", v.h, v.k, v.l, v.F2, sF2, "   1");
      break;
    case 5:
      if (kv)
        Put_Readable(u, "(4I4,I5,F14.5,F14.4,2F14.5,F14.5)", v.h, v.k, v.l, v.ivk, v.mult, absF, v.x0, v.d, Q, v.F2);
      else
        Put_Readable(u, "(3I4,I5,F14.5,F14.4,2F14.6,F14.5)", v.h, v.k, v.l, v.mult, absF, v.x0, v.d, Q, v.F2);
      break;
    default: break;
  }
}

// A structure factor, an intensity or its sigma in the 8 columns of the
// short Fourier records (3I4,2F8.2): with as many decimals as the columns
// hold after a blank, 5 down to 2, and fewer for an intensity of 100000 and
// more, so that small values keep their digits and a reader by those columns
// (the decimal point written) or by free format reads them as written.
std::string short_fourier_field(float x) {
  for (int d = 5; d > 2; --d) {
    const std::string field = runtime_format::format_line("(F8." + std::to_string(d) + ")", x);
    if (field[0] == ' ') return field;
  }
  return Fixed_Width_Field(x, 8, 2);
}

// A deviation in the short Fourier records: never written 0, which a reader
// takes for a weight of 1/0, but at least the last digit the field shows.
std::string short_fourier_deviation(float s) { return short_fourier_field(std::max(s, 0.00001f)); }

void fourier_record(int p, int o, const Reflection_Values& v) {
  const int r = v.r, u = Fou_Unit;
  const int jbt = std::abs(Phases(o).Jbt);
  float absF = 0, fobs = 0, s = 0;
  if (jbt == 2 || jbt == 3) {
    absF = std::sqrt(work_arrays::FF(r, p) / v.ar);
    fobs = absF;
  } else {
    absF = std::hypot(work_arrays::ASFA(r, p), work_arrays::BSFA(r, p));
    fobs = absF / v.ar;
    s = v.sF * absF;
  }
  if (s < 0.01f && fobs < 0.01f) s = 1.0f;
  const float phi = work_arrays::FHASEN(r, p);
  // The amplitudes of the SHELX records (HKLF 3) and of the Fourier records
  // of option 1 of an observed pattern carry the deviation of their observed
  // intensity, Sigma, as Fo^2 of option 7 does, one sigma(Fo) in every file;
  // a calculated pattern keeps its nominal deviations. Fobs' takes
  // Sigma on its own scale, relative to the intensity it stands for: Iobs,
  // or, for a reflection that the partition gave no share (ar 1, Fobs' the
  // model's |F|), Icalc, where Sigma over an Iobs of about 0 made the
  // deviation of an amplitude of 0.1 some hundreds.
  const Reflection_Values::Amplitudes& a = v.map;
  float sFo = a.sFo, s_short = s;
  if (observed_data(p)) {
    sFo = integrated_intensities::Amplitude_Deviation(a.Fo, a.sFo2);
    const float intensity = v.apportioned ? v.Iobs : v.Icalc;
    if (intensity > 0.0f) s_short = integrated_intensities::Amplitude_Deviation(fobs, fobs * fobs * v.Sigma / intensity);
    if (s_short < 0.01f && fobs < 0.01f) s_short = 1.0f;
  }
  switch (Patterns(p).Fou) {
    case 1: put(u, "(3I5,4F10.4)", v.h, v.k, v.l, a.Fc, phi, a.Fo, sFo); break;
    case -1: put(u, "(3I5,4F10.4)", v.h, v.k, v.l, absF, phi, fobs, s); break;
    // F and sigma(F), as the SHELX instructions beside the file read them (HKLF 3)
    case 2: put(u, "(3I4,2A)", v.h, v.k, v.l, short_fourier_field(a.Fo), short_fourier_deviation(sFo)); break;
    // Fo^2 and its deviation in the SHELX layout of intensities, as the
    // charge-flipping input beside the file reads them
    case 7: case -7:
      put(u, "(3I4,2A)", v.h, v.k, v.l, short_fourier_field(a.Fo * a.Fo), short_fourier_deviation(a.sFo2));
      break;
    case -2: put(u, "(3I4,2A)", v.h, v.k, v.l, short_fourier_field(fobs), short_fourier_deviation(s_short)); break;
    case 3: case -3:
      put(u, "(3I4,3F12.4,F8.5)", v.h, v.k, v.l, work_arrays::ASFA(r, p), work_arrays::BSFA(r, p), fobs, 0.5f / v.d);
      break;
    case 4: case -4: put(u, "(3I4,3F12.4)", v.h, v.k, v.l, fobs, absF, phi * 57.29578f); break;
    case 6: put(u, "(3I4,3F12.4)", v.h, v.k, v.l, fobs * std::cos(phi), fobs * std::sin(phi), s); break;
    case -6: put(u, "(3I4,3F12.4)", v.h, v.k, v.l, work_arrays::ASFA(r, p), work_arrays::BSFA(r, p), s); break;
    default: break;
  }
}

// The record of a profile-matching phase and, within the plot range, the .sav record.
void profile_matching_records(int p, int o, const Reflection_Values& v) {
  const float ilb = v.Ilb > 0.001f ? v.Ilb : 0.001f;
  const float slb = v.sLB > 0.002f ? v.sLB : 0.002f;
  if (Phases(o).Nvk != 0)
    Put_Readable(Phase_Hkl_Unit, "(4I4,I5,2F15.3,2(1X,F12.4))", v.h, v.k, v.l, v.ivk, v.mult, ilb, slb, v.x0, v.H);
  else
    Put_Readable(Phase_Hkl_Unit, "(3I4,I5,2F15.3,2(1X,F12.4))", v.h, v.k, v.l, v.mult, ilb, slb, v.x0, v.H);
  const Pattern_Type& pat = Patterns(p);
  if (Job_Options.Rpa == 2 && v.x0 >= pat.Plot_Window_Min && v.x0 <= pat.Plot_Window_Max)
    Put_Readable(Sav_Unit, "(4I4,F14.3,F12.4,F12.6)", v.h, v.k, v.l, v.mult, v.Iobs > 0.001f ? v.Iobs : 0.001f, v.x0,
                 v.d);
}

// ------------------------------------------------------------------ listing

// The listing group: A (Npr 7, 9, 10, 13), B (11) or C, and the variant 1, 2 or 3.
struct Listing_Layout {
  std::string head, rest;
};

Listing_Layout group_layout(int p, int o) {
  const int npr = Phase_Patterns(o, p).Npr;
  const bool tof = Patterns(p).Uni == 1;
  const int variant = Phases(o).Nvk != 0 ? 1 : std::abs(Phases(o).Jbt) == 10 ? 2 : 3;
  const std::string a = "   No.  Code     H   K   L";
  if (npr == 7 || npr == 9 || npr == 10 || npr == 13) {
    if (variant == 1)
      return {a + "  IVK  Mult    Hw    2theta/TOF      Icalc       Iobs      Sigma     HwG       HwL       ETA  "
                  "     H1        H2        H3        d-hkl     CORR",
              tof ? "I5,I6,F8.3,F12.3,2F11.1,F11.3,3F8.3,3F8.4,F10.6,F14.6"
                  : "I5,I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,3F10.4,F10.6,F14.6"};
    if (variant == 2)
      return {a + "  Mult     Hw     2theta/TOF      Icalc       Imag       Iobs      Sigma     HwG       HwL     "
                  " ETA        d-hkl    CORR",
              tof ? "I6,F10.3,F12.3,3F11.1,F11.3,3F8.3,F10.6,F14.6" : "I6,F10.6,F12.3,3F11.1,F11.3,4F10.6,F14.6"};
    if (tof)
      return {a + "  Mult     Hw     2theta/TOF      Icalc       Iobs      Sigma    HwG     HwL     ETA     d-hkl  "
                  "TOF_alpha  TOF_beta     CORR",
              "I6,F10.3,F12.3,2F11.1,F11.3,3F8.3,3F10.6,F14.6"};
    return {a + "  Mult     Hw         2theta      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl"
                "        CORR",
            "I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,F10.6,F14.6"};
  }
  if (npr == 11) {
    if (variant == 1)
      return {a + "  IVK  Mult    Hw    2theta/TOF      Icalc       Iobs      Sigma    HwL     HwR     ETAL     ETAR"
                  "     H1      H2      H3      d-hkl     CORR",
              "I5,I6,F8.4,F12.3,2F11.1,F11.3,4F8.4,3F8.4,F10.6,F14.6"};
    if (variant == 2)
      return {a + "  Mult    Hw    2theta/TOF      Icalc       Imag       Iobs      Sigma    HwL     HwR     ETAL     "
                  "ETAR      d-hkl     CORR",
              "I6,F8.3,F12.3,3F11.1,F11.3,4F8.3,F10.6,F14.6"};
    return {a + "  Mult    Hw    2theta/TOF      Icalc       Iobs      Sigma    HwL     HwR     ETAL    ETAR       d-hkl"
                "     CORR",
            "I6,F8.3,F12.3,2F11.1,F11.3,4F8.3,F10.6,F14.6"};
  }
  if (variant == 1)
    return {a + "  IVK  Mult      Hw      ETA/M    2theta/TOF     Icalc       Iobs      Sigma      H1     H2    H3      "
                "d-hkl     CORR",
            "I5,I6,2F10.6,F12.3,2F11.1,F11.3,3F8.4,F10.6,F14.6"};
  if (variant == 2)
    return {a + "  Mult      Hw      ETA/M    2theta/TOF     Icalc       Imag       Iobs      Sigma      d-hkl     CORR",
            "I6,2F10.6,F12.3,3F11.1,F11.3,F10.6,F14.6"};
  return {a + "  Mult      Hw      ETA/M    2theta/TOF     Icalc       Iobs      Sigma     StrFactor^2    d-hkl       CORR",
          "I6,2F10.6,F12.3,2F11.1,F11.3,F16.4,F10.6,F14.6"};
}

// The layout of the group, the position column of an energy-dispersive
// pattern headed by its unit, E(keV), in the columns of "2theta/TOF" or
// "2theta".
Listing_Layout listing_layout(int p, int o) {
  Listing_Layout lay = group_layout(p, o);
  if (Patterns(p).Uni != 2) return lay;
  for (const auto& [angle, energy] : {std::pair{"2theta/TOF", "    E(keV)"}, std::pair{"2theta", "E(keV)"}}) {
    const std::size_t at = lay.head.find(angle);
    if (at == std::string::npos) continue;
    lay.head.replace(at, std::strlen(angle), energy);
    break;
  }
  return lay;
}

// A listed intensity: in its fixed field, or, when it does not fit there
// after a blank (the large integrated intensities of time-of-flight data), in
// exponent form in the same eleven columns.
std::string intensity_field(float value, const char* fixed) {
  const std::string text = runtime_format::format_line(fixed, value);
  return text.front() == ' ' ? text : runtime_format::format_line("(ES11.3)", value);
}

// The format of a listed line: the intensities are given as texts, in their
// fixed fields or in exponent form where they do not fit.
std::string line_format(const Listing_Layout& lay) {
  std::string rest = lay.rest;
  for (const auto& [fixed, text] : {std::pair{"3F11.1,F11.3", "4A11"}, std::pair{"2F11.1,F11.3", "3A11"}})
    if (const auto at = rest.find(fixed); at != std::string::npos) rest.replace(at, std::string(fixed).size(), text);
  return "(1X,I6,I4,3X,3I4," + rest + ")";
}

// The format of the listed lines whose intensities are numbers, with its
// fields in order when it is made of Iw and Fw.d fields and the nX between
// them only, so that such a line is laid out straight from the field writers.
struct Fixed_Line {
  struct Field {
    bool real = false;
    int gap = 0, w = 0, d = 0;  // gap: the blanks before the field
  };
  runtime_format::parsed_format format;
  std::vector<Field> fields;
  bool direct = false;
  std::size_t width = 0;  // of the whole line
};

Fixed_Line fixed_line(std::string_view text) {
  Fixed_Line line{runtime_format::parse_format(text), {}, false};
  if (line.format.iostat != runtime_iostat::iostat_ok) return line;
  int gap = 0;
  for (const runtime_format::edit_descriptor& ed : line.format.edits) {
    using runtime_format::edit;
    if (ed.kind == edit::X) {
      gap += ed.n;
      continue;
    }
    if ((ed.kind != edit::F && (ed.kind != edit::I || ed.d >= 0)) || ed.w <= 0) return line;
    for (int k = 0; k < ed.repeat; ++k, gap = 0) {
      line.fields.push_back({ed.kind == edit::F, gap, ed.w, ed.d});
      line.width += static_cast<std::size_t>(gap + ed.w);
    }
  }
  line.direct = gap == 0 && !line.fields.empty();
  return line;
}

// Writes the text of a listed line; a line with a field of asterisks (the
// Gaussian variance of a time-of-flight calculation, 46000 in F8.3) is laid
// out again with that field wider.
template <class... Items>
void write_listed_text(std::string_view text, const runtime_format::parsed_format& format, const Items&... items) {
  if (text.find('*') == std::string_view::npos)
    runtime_units::write_line(Listing_Unit, text);
  else
    Put_Readable(Listing_Unit, format, items...);
}

// Writes a listed line by its format: straight from the field writers where
// the items match the fields one for one, else by the formatted write.
template <class... Items>
void write_listed(const Fixed_Line& line, const Items&... items) {
  static constexpr bool real[] = {std::is_floating_point_v<Items>...};
  bool direct = line.direct && line.fields.size() == sizeof...(Items);
  for (std::size_t k = 0; direct && k < sizeof...(Items); ++k) direct = line.fields[k].real == real[k];
  if (!direct) {
    write_listed_text(runtime_format::format_line(line.format, items...), line.format, items...);
    return;
  }
  runtime_format::init_err_format();
  thread_local std::string text;
  text.resize(line.width);
  char* at = text.data();
  std::size_t k = 0;
  const auto field = [&](const auto& x) {
    const Fixed_Line::Field& f = line.fields[k++];
    at = std::fill_n(at, f.gap, ' ');
    if constexpr (std::is_floating_point_v<std::remove_cvref_t<decltype(x)>>)
      at = runtime_format::put_fixed(at, x, f.w, f.d);
    else
      at = runtime_format::put_integer(at, x, f.w);
  };
  (field(items), ...);
  write_listed_text(text, line.format, items...);
}
template <class... Items>
void write_listed(const std::string& format, const Items&... items) {
  const runtime_format::parsed_format& parsed = runtime_format::cached_format(format);
  write_listed_text(runtime_format::format_line(parsed, items...), parsed, items...);
}

// One listed line by the format of its layout: fmt takes the intensities as
// numbers (Icalc, Iobs, Imag, Sigma), in their fixed fields.
template <class Format, class Value>
void listing_put(int p, int o, int n, const Reflection_Values& v, const Shape_Values& sv, const Format& fmt,
                 const Value& Icalc, const Value& Iobs, const Value& Imag, const Value& Sigma) {
  const Phase_Pattern_Type& pp = Phase_Patterns(o, p);
  const int npr = pp.Npr;
  const bool tof = Patterns(p).Uni == 1;
  const int variant = Phases(o).Nvk != 0 ? 1 : std::abs(Phases(o).Jbt) == 10 ? 2 : 3;
  const float eta = sv.eta, etar = sv.etar;
  const int code_column = npr != 11 && (npr == 7 || npr == 9 || npr == 10 || npr == 13) && variant == 2 ? v.ivk : v.code;
  const auto line = [&fmt](const auto&... items) { write_listed(fmt, items...); };
  if (npr == 7 || npr == 9 || npr == 10 || npr == 13) {
    if (variant == 1)
      line(n, v.code, v.h, v.k, v.l, v.ivk, v.mult, v.H, v.x0, Icalc, Iobs, Sigma, sv.HwG, sv.HwL, eta, v.H1, v.H2,
           v.H3, v.d, v.C);
    else if (variant == 2)
      line(n, code_column, v.h, v.k, v.l, v.mult, v.H, v.x0, Icalc, Imag, Iobs, Sigma, sv.HwG, sv.HwL, eta, v.d, v.C);
    else if (tof)
      line(n, v.code, v.h, v.k, v.l, v.mult, v.H, v.x0, Icalc, Iobs, Sigma, sv.HwG, sv.HwL, eta, v.d, sv.alpha,
           sv.beta, v.C * v.L);
    else
      line(n, v.code, v.h, v.k, v.l, v.mult, v.H, v.x0, Icalc, Iobs, Sigma, sv.HwG, sv.HwL, eta, v.d, v.C * v.L);
  } else if (npr == 11) {
    const float hw = 0.5f * (v.H + v.Hr);
    if (variant == 1)
      line(n, v.code, v.h, v.k, v.l, v.ivk, v.mult, hw, v.x0, Icalc, Iobs, Sigma, v.H, v.Hr, eta, etar, v.H1, v.H2,
           v.H3, v.d, v.C);
    else if (variant == 2)
      line(n, v.code, v.h, v.k, v.l, v.mult, hw, v.x0, Icalc, Imag, Iobs, Sigma, v.H, v.Hr, eta, etar, v.d, v.C);
    else
      line(n, v.code, v.h, v.k, v.l, v.mult, hw, v.x0, Icalc, Iobs, Sigma, v.H, v.Hr, eta, etar, v.d, v.C);
  } else if (variant == 1) {
    line(n, v.code, v.h, v.k, v.l, v.ivk, v.mult, v.H, eta, v.x0, Icalc, Iobs, Sigma, v.H1, v.H2, v.H3, v.d, v.C);
  } else if (variant == 2) {
    line(n, v.code, v.h, v.k, v.l, v.mult, v.H, eta, v.x0, Icalc, Imag, Iobs, Sigma, v.d, v.C);
  } else {
    line(n, v.code, v.h, v.k, v.l, v.mult, v.H, eta, v.x0, Icalc, Iobs, Sigma, v.F2, v.d, v.C);
  }
}

// The formats of a listed line: with the intensities in their fixed fields,
// and with them as texts for the lines where one does not fit there.
struct Line_Formats {
  Fixed_Line fixed;
  std::string text;
};

void listing_line(int p, int o, int n, const Reflection_Values& v, const Shape_Values& sv, const Line_Formats& fmt) {
  // Below these bounds F11.1 and F11.3 always hold the value: the line is
  // written by one format.
  if (std::abs(v.Icalc) < 1.0e8f && std::abs(v.Iobs) < 1.0e8f && std::abs(v.Imag) < 1.0e8f &&
      std::abs(v.Sigma) < 1.0e6f) {
    listing_put(p, o, n, v, sv, fmt.fixed, v.Icalc, v.Iobs, v.Imag, v.Sigma);
    return;
  }
  listing_put(p, o, n, v, sv, fmt.text, intensity_field(v.Icalc, "(F11.1)"), intensity_field(v.Iobs, "(F11.1)"),
              intensity_field(v.Imag, "(F11.1)"), intensity_field(v.Sigma, "(F11.3)"));
}

// ------------------------------------------------------------------ partition

// The terms of a point that the partition reads for every reflection reaching
// it: the width of its step, the observed and calculated profiles less the
// background (e), and their ratio where e is not negligible (apportioned).
struct Point_Ratio {
  float dx = 0, e = 0, ri = 1;
  bool apportioned = false;
};

// The points of a reflection's window that its peak reaches: their index, q
// and distance from the peak, and the shape's value there.
struct Window_Points {
  std::vector<int> point;
  std::vector<float> q, delta, shape, gauss;
};

// The Berar-Baldinozzi factor of the n points of a row at delta[k] from a
// peak of width H, at least 1e-4, into their shape values: exp(-z^2) one by
// one, then the factor four points at a time, by the operations of the
// point's own form in the same order, so that each value is the point's own.
void asymmetry_row(const float* delta, float* shape, float* gauss, int n, float H, const float (&asy)[4], float t1,
                   float t2) {
  using float4 = float __attribute__((vector_size(16)));
  using int4 = int __attribute__((vector_size(16)));
  for (int k = 0; k < n; ++k) {
    const float z = delta[k] / H;
    gauss[k] = std::exp(-z * z);
  }
  const auto all = [](float x) { return float4{x, x, x, x}; };
  const float4 h = all(H), a1 = all(asy[0]), a2 = all(asy[1]), a3 = all(asy[2]), a4 = all(asy[3]);
  const float4 d1 = all(t1), d2 = all(t2), low = all(1.0e-4f);
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    float4 d, e, om;
    std::memcpy(&d, delta + k, sizeof d);
    std::memcpy(&e, gauss + k, sizeof e);
    std::memcpy(&om, shape + k, sizeof om);
    const float4 z = d / h;
    const float4 fa = all(2.0f) * z * e, fb = fa * (all(4.0f) * z * z - all(3.0f));
    float4 a = all(1.0f) - (a1 * fa + a2 * fb) / d1 - (a3 * fa + a4 * fb) / d2;
    const int4 floor = a <= all(0.0f);
    a = (float4)((floor & (int4)low) | (~floor & (int4)a));
    om *= a;
    std::memcpy(shape + k, &om, sizeof om);
  }
  for (; k < n; ++k) {
    const float z = delta[k] / H;
    const float fa = 2.0f * z * gauss[k], fb = fa * (4.0f * z * z - 3.0f);
    float a = 1.0f - (asy[0] * fa + asy[1] * fb) / t1 - (asy[2] * fa + asy[3] * fb) / t2;
    if (a <= 0.0f) a = 1.0e-4f;
    shape[k] *= a;
  }
}

// The point terms of pattern p, entry i for point i, with eps the negligible e.
void point_ratios(int p, float eps, std::vector<Point_Ratio>& out) {
  const int npts = Patterns(p).NPTS;
  out.assign(static_cast<std::size_t>(std::max(npts, 0)) + 1, Point_Ratio{});
  if (npts < 1) return;
  const float* txv = &work_arrays::TXV(1, p) - 1;
  const float* yc = &work_arrays::YC(1, p) - 1;
  const float* y = &work_arrays::Y(1, p) - 1;
  const float* const stored = profile_background::Stored_Background(p);
  for (int i = 1; i <= npts; ++i) {
    Point_Ratio& t = out[static_cast<std::size_t>(i)];
    // The step beyond the last point repeats the last step.
    const int inext = i < npts ? i + 1 : i;
    const int iprev = i < npts ? i : std::max(i - 1, 1);
    t.dx = txv[inext] - txv[iprev];
    const float b = stored ? stored[i - 1] : Background(i, p);
    t.e = yc[i] - b;
    t.apportioned = std::abs(t.e) >= eps;
    if (t.apportioned) t.ri = (y[i] - b) / t.e;
  }
}

// The first and last point of the window [xl, xr] of pattern p.
void window_points(int p, float xl, float xr, int& i1, int& i2) {
  const Pattern_Type& pat = Patterns(p);
  const int npts = pat.NPTS;
  if (pat.ConstStep == 1 && pat.Step != 0.0f) {
    i1 = static_cast<int>(std::clamp((xl - pat.Thmin) / pat.Step + 1.5f, -1.0e9f, 1.0e9f));
    i2 = static_cast<int>(std::clamp((xr - pat.Thmin) / pat.Step + 1.5f, -1.0e9f, 1.0e9f));
  } else {
    const std::span<const float> x(&work_arrays::TXV(1, p), static_cast<std::size_t>(npts));
    i1 = latx_math_general::locate_r(x, npts, xl);
    i2 = latx_math_general::locate_r(x, npts, xr);
  }
  if (i1 < 2) i1 = 1;
  i1 = std::min(i1, npts);
  i2 = std::min(i2, npts);
}

// A reflection of the phase pass that reaches the listing: its values, the
// shape values of the pass as they stood after it, its shape state and
// window, and the three sums of its partition over the window.
struct Pending {
  Reflection_Values v;
  Shape_Values sv;
  Peak_Shape_State st;
  float bk_slot = 0, t1 = 1, t2 = 1;
  int i1 = 0, i2 = 0;
  double sc = 0, sr = 0, svar = 0;
  bool shaped = false;  // some point of the window was reached: the shape was set
};

// What the partition reads of the pattern and the phase. A time-of-flight
// peak is formed over the whole of its window, its exponential tails beyond
// Wdt FWHM included: its partition takes every point of the window (cut), as
// the pattern does, where the others stop at Wdt FWHM from the peak.
struct Partition_Context {
  int npr = 0, npts = 0;
  float wdt2 = 0;
  bool cut = true;
  float asy[4] = {};
  const std::int64_t* kr_of = nullptr;  // KR of the pattern, entry i at [i]
  const float* txv = nullptr;           // TXV
  const float* var = nullptr;           // VAR
  const std::vector<Point_Ratio>* ratios = nullptr;
};

// The partition sums of a reflection over the points of its window that its
// peak reaches: the shape values of those points in one row, then the sums in
// the points' order. With set_shape the shape is set first, for the codes
// whose row reads the profile calculation's state.
void partition(const Partition_Context& c, Pending& e, bool set_shape, Window_Points& window) {
  const Reflection_Values& v = e.v;
  const bool split = c.npr == 11;
  const std::size_t room = static_cast<std::size_t>(std::max(e.i2 - e.i1 + 1, 0));
  if (window.point.size() < room) {
    window.point.resize(room);
    window.q.resize(room);
    window.delta.resize(room);
    window.shape.resize(room);
    window.gauss.resize(room);
  }
  const float xk = e.st.position;
  int reached = 0;
  for (int i = e.i1; i <= e.i2; ++i) {
    const std::int64_t kr = c.kr_of[i];
    if (kr == 0 || profile_arrays::Kr_Excluded(kr)) continue;
    const float delta = c.txv[i] - xk;
    const float w = split && delta > 0.0f ? v.Hr : v.H;
    const float q = delta * delta / (w * w);
    if (c.cut && q > c.wdt2) continue;
    const auto k = static_cast<std::size_t>(reached++);
    window.point[k] = i;
    window.q[k] = q;
    window.delta[k] = delta;
  }
  e.shaped = reached > 0;
  if (reached > 0) {
    if (set_shape) Set_Shape(e.st, c.npr);
    Shape_Row(e.st, c.npr, window.q.data(), window.delta.data(), window.shape.data(), reached);
    if (e.st.asymmetry)
      asymmetry_row(window.delta.data(), window.shape.data(), window.gauss.data(), reached, v.H, c.asy, e.t1, e.t2);
  }
  double sc = 0, sr = 0, svar = 0;
  for (std::size_t k = 0; k < static_cast<std::size_t>(reached); ++k) {
    const int i = window.point[k];
    const Point_Ratio& pt = (*c.ratios)[static_cast<std::size_t>(i)];
    const float om = window.shape[k];
    const double cv = om * pt.dx;
    sc += cv;
    double ri = 1, gi = 0;
    if (pt.apportioned) {
      ri = pt.ri;
      gi = cv / pt.e;
    }
    sr += ri * cv;
    svar += gi * gi * c.var[i];
  }
  e.sc = sc, e.sr = sr, e.svar = svar;
}

// The partitions of the pass, on threads when every row is one of the
// profile calculation's own (it reads nothing but its arguments) and the
// pattern is one whose point loop the cycles share out (of 2
// Shared_Block_Points points or more): each reflection's sums are formed
// whole on one thread by the same code, so they do not depend on the number
// of threads.
void partitions(const Partition_Context& c, std::vector<Pending>& pending) {
  bool shared = Service.Peak_Shape_Row_Alone != nullptr && c.npts >= 2 * profile_calculation::Shared_Block_Points;
  for (const Pending& e : pending) shared = shared && Service.Peak_Shape_Row_Alone(e.st, c.npr);
  constexpr int Chunk = 16;
  const int chunks = static_cast<int>((pending.size() + Chunk - 1) / Chunk);
  if (!shared || chunks < 4) {
    static Window_Points window;
    for (Pending& e : pending) partition(c, e, true, window);
    return;
  }
  struct Job {
    const Partition_Context* c;
    std::vector<Pending>* pending;
  } job{&c, &pending};
  profile_calculation::Run_Chunks_On_Threads(
      chunks,
      [](int chunk, void* context) {
        const Job& j = *static_cast<const Job*>(context);
        thread_local Window_Points window;
        const std::size_t first = static_cast<std::size_t>(chunk) * Chunk;
        const std::size_t last = std::min(first + Chunk, j.pending->size());
        for (std::size_t k = first; k < last; ++k) partition(*j.c, (*j.pending)[k], false, window);
      },
      &job);
  // the shape state the pass leaves is that of its last reflection, as set one by one
  for (auto e = pending.rbegin(); e != pending.rend(); ++e)
    if (e->shaped) {
      Set_Shape(e->st, c.npr);
      break;
    }
}

}  // namespace

void Reflection_Step(int p, int o) {
  const Pattern_Type& pat = Patterns(p);
  Phase_Type& ph = Phases(o);
  Phase_Pattern_Type& pp = Phase_Patterns(o, p);
  const auto& par = pp.Prof_Par;
  const int jbt = std::abs(ph.Jbt);
  const int maxr = run_dimensions::MaxREFLX;

  if (jbt == 2) {
    run_files::Open_File_By_Code(10, p, o);
    if (run_files::Run_Error_Flag != 0) run_messages::Stop_Warning(run_files::Run_Error_Text, 1);
    profile_matching_header(p, o);
  }
  const std::string bar = " " + std::string(110, '-');
  put(Listing_Unit, "(/,A)", bar);
  put(Listing_Unit, "(A,I3,A,I3,A,A30)", " Pattern#", p, " Phase No: ", o, " Phase name: ", ph.Phase_Name);
  put(Listing_Unit, "(A)", bar);
  if (std::abs(pp.Irf) == 4 || Job_Options.Cry == 4) {
    auto* r_factors = pat.Uni == 10 ? Service.Laue_R_Factors : Service.Sxtal_R_Factors;
    // the plot drawn with the final values keeps in its legend the number of the job's last cycle
    if (r_factors) r_factors(p, o, 1, std::max(lsq_state::Last_Cycle, 1));
    return;
  }
  if (pat.Res != 0) {
    run_files::Open_File_By_Code(24, p, o);
    if (run_files::Run_Error_Flag != 0) run_messages::Stop_Warning(run_files::Run_Error_Text, 1);
    Write_Mic_Header(o, p);
    Micro = {};
  }
  if (pat.Fou != 0 && std::abs(pat.Fou) != 7 && run_files::Fourier_Phase_Line(pat.Fou))
    put(Fou_Unit, "(A,I3,1X,A30)", " Phase no.: ", o, ph.Phase_Name);
  if (pat.Hkl != 0 && pat.Hkl != 10) hkl_header(p, o);

  pp.ETA = par(Slot_Shape1);
  double sum_iobs = 0, sum_di = 0, sum_fo = 0, sum_df = 0, chi2 = 0;
  int n = 0, clusters = 0;
  Shape_Values sv;
  const Listing_Layout lay = listing_layout(p, o);
  const Line_Formats line_fmt{fixed_line("(1X,I6,I4,3X,3I4," + lay.rest + ")"), line_format(lay)};
  const float scale = par(Slot_Scale);
  // (time of flight and energy: with the zero of the resolution file, where the pattern's peaks stand)
  const float z0 = pat.Uni == 1 || pat.Uni == 2 ? profile_calculation::Pattern_Zero(p) : pat.Glb_Par(1);
  const float eps = 1.0e-6f * pat.Yobs_Max;
  // The point terms are given back at the end of the step: the files written
  // after it (the profile file's buffer) take the same memory, already in use.
  std::vector<Point_Ratio> ratios;
  if (observed_data(p)) point_ratios(p, eps, ratios);
  const int nref_all = [&] {
    int t = 0;
    for (int j = 1; j <= NPHT; ++j) t += std::as_const(Phase_Patterns)(j, p).Nref;
    return t;
  }();

  // The reflections of the phase that reach the listing, with their shape
  // and window, in the order of the list; then their partitions; then the
  // values, sums, records and listing lines, one reflection after the other.
  // The resolution table exported takes every reflection of the phase in the
  // pattern, listed or not: those beyond the range and in the excluded regions
  // shape the pattern through their tails too.
  const bool tof_form = pp.Npr == 7 || pp.Npr == 9 || pp.Npr == 10 || pp.Npr == 13;
  const bool tof_rows = tof_form && pat.Uni == 1 && ph.Nvk == 0 && jbt != 10 && Tof_Export(p);
  std::vector<Pending> pending;
  for (int r = 1; r <= nref_all; ++r) {
    const int packed = work_arrays::IREFS(r, p);
    if (reflection_lists::Reflection_Phase(packed) != o) continue;
    if (tof_rows) Tof_Export_Line(p, o, r);
    Reflection_Values v;
    v.r = r;
    v.code = reflection_lists::Reflection_Wavelength(packed);
    const auto hkl = reflection_lists::Reflection_Indices(packed);
    v.h = hkl[0];
    v.k = hkl[1];
    v.l = hkl[2];
    v.ivk = work_arrays::IHKL(r, p);
    v.mult = work_arrays::MLT(r, p);
    v.H = REFS(r, 1, p);
    v.x0 = REFS(r, 2, p);
    v.L = REFS(r, 3, p);
    v.d = REFS(r, 4, p);
    v.F2 = work_arrays::FF(r, p);
    v.C = work_arrays::CORR(r, p);

    Peak_Shape_State st;
    st.pattern = p;
    st.phase = o;
    st.reflection = r;
    st.fwhm = v.H;
    st.asymmetry = pat.Uni == 0 && v.x0 <= pat.AsyLim;
    if (pp.Npr == 11) {
      pp.ETAR = par(Slot_Etar0) + par(Slot_Xr) * v.x0;
      v.Hr = work_arrays::HALFL(r, p);
      st.eta_right = pp.ETAR;
      st.fwhm_right = v.Hr;
    }
    if (pp.Npr == 12 || (pp.Npr == 7 && pat.Uni == 0)) {
      st.s_l = par(Slot_S_L) + work_arrays::SL_I(r, p);
      st.d_l = par(Slot_D_L) + work_arrays::DL_I(r, p);
    }
    // Peak shift and window.
    float shift = 0, wl = pat.Wdt * v.H, wr = wl;
    if (pat.Uni == 0) {
      const float cs = pat.Shift_Form_Flag ? std::cos(v.x0 / Deg_Per_Rad) : std::cos(0.5f * v.x0 / Deg_Per_Rad);
      shift = (pat.Glb_Par(3) + par(Slot_SySin_ph)) * std::sin(v.x0 / Deg_Per_Rad) + par(Slot_Zero_ph) +
              (pat.Glb_Par(2) + par(Slot_SyCos_ph)) * cs;
      if (pp.Npr == 11) wr = pat.Wdt * v.Hr;
    } else if (pat.Uni == 1) {
      shift = pp.Npr == 10 ? -z0 : pat.Dtt2_Eff * v.d * v.d;
      if (pp.Npr != 7) {
        st.alpha = sv.alpha = REFS(r, 5, p);
        st.beta = sv.beta = REFS(r, 6, p);
        if (st.alpha != 0.0f && st.beta != 0.0f) {
          wr = pat.Wdt * (v.H + 1.3862944f / st.beta);
          wl = pp.Npr == 13 ? wr : pat.Wdt * (v.H + 1.3862944f / st.alpha);
        }
        st.kappa = par(Slot_Asy4);
      }
      st.eta = work_arrays::GAM(r, p);
    } else if (pat.Uni == 2) {
      shift = pat.Dtt2_Eff / (v.d * v.d);
    }
    const float xk = v.x0 + shift + z0;
    st.position = xk;
    if (xk > pat.Thmax) continue;
    bool excluded = false;
    for (int m = 1; m <= std::min(pat.Nex, run_dimensions::Max_Excl_Regions) && !excluded; ++m)
      excluded = pat.Excl_Low(m) - pat.Excl_Margin * wl <= xk && xk <= pat.Excl_High(m) + pat.Excl_Margin * wr;
    if (excluded) continue;
    if (ph.Nvk != 0 && v.ivk >= 1 && v.ivk <= run_dimensions::Max_Kvectors) {
      v.H1 = v.h + ph.PVK(v.ivk, 1);
      v.H2 = v.k + ph.PVK(v.ivk, 2);
      v.H3 = v.l + ph.PVK(v.ivk, 3);
    } else {
      v.H1 = static_cast<float>(v.h);
      v.H2 = static_cast<float>(v.k);
      v.H3 = static_cast<float>(v.l);
    }
    int i1 = 0, i2 = 0;
    window_points(p, xk - wl, xk + wr, i1, i2);
    switch (pp.Npr) {
      // (with the Lorentzian share of the strain, as the profile takes it)
      case 5: case 11: case 12: pp.ETA = par(Slot_Shape1) + par(Slot_X) * v.x0 + par(Slot_LorStr) * v.H; break;
      case 6: pp.ETA = par(Slot_Shape1) + 100.0f * par(Slot_X) / v.x0 + 1.0e4f * par(Slot_Y) / (v.x0 * v.x0); break;
      case 7: case 9: case 10:
        pp.ETA = work_arrays::GAM(r, p);
        sv.HwG = work_arrays::HALFG(r, p);
        sv.HwL = work_arrays::HALFL(r, p);
        break;
      default: break;
    }
    if (pat.Uni != 1) st.eta = pp.ETA;
    const float bk_slot = work_arrays::BK(run_dimensions::MaxPOINT - maxr + r, p);

    Pending e;
    // A time-of-flight profile holds the Gaussian variance in HwG: the resolution export writes it
    // for a calculated pattern too.
    if (pat.Uni == 1) sv.sg2 = sv.HwG;
    if (observed_data(p)) {
      if (pat.Uni == 1) {
        sv.HwG = std::sqrt(5.5451775f * sv.sg2);
      } else if (pat.Uni == 0) {
        e.t1 = std::tan(0.5f * v.x0 / Deg_Per_Rad);
        e.t2 = std::tan(v.x0 / Deg_Per_Rad);
        if (pp.Npr == 4) pp.ETA = st.eta = par(Slot_Shape1);
      }
    }
    // The listing comes after the partition of every reflection: each line
    // shows its own reflection's values, not those the pass ended with.
    sv.eta = pp.ETA;
    sv.etar = pp.ETAR;
    e.v = v, e.sv = sv, e.st = st, e.bk_slot = bk_slot, e.i1 = i1, e.i2 = i2;
    pending.push_back(e);
  }
  if (observed_data(p)) {
    Partition_Context c;
    c.npr = pp.Npr, c.npts = pat.NPTS, c.wdt2 = pat.Wdt * pat.Wdt;
    c.cut = pat.Uni != 1;
    c.asy[0] = par(Slot_Asy1), c.asy[1] = par(Slot_Asy2), c.asy[2] = par(Slot_Asy3), c.asy[3] = par(Slot_Asy4);
    c.kr_of = &work_arrays::KR(1, p) - 1;
    c.txv = &work_arrays::TXV(1, p) - 1;
    c.var = &work_arrays::VAR(1, p) - 1;
    c.ratios = &ratios;
    partitions(c, pending);
  }

  for (Pending& e : pending) {
    Reflection_Values& v = e.v;
    const Shape_Values& sv = e.sv;
    const int r = v.r;
    const float bk_slot = e.bk_slot;
    if (observed_data(p)) {
      double sr = e.sr, svar = e.svar;
      const double sc = e.sc;
      const double scp = std::max(1.0e-8, sc);
      double sF = 0;
      v.apportioned = sr > 1.0e-8;
      if (v.apportioned) {
        v.ar = static_cast<float>(std::sqrt(scp / sr));
        sF = 0.5 * std::sqrt(std::abs(svar)) / (sr * v.ar);
      } else {
        sr = 1.0e-8;
        v.ar = 1.0f;
        sF = std::sqrt(std::abs(svar));
      }
      v.sF = static_cast<float>(sF);
      v.Ifull = std::abs(scale * v.L * v.F2 * v.C);
      v.Icalc = static_cast<float>(scp * v.Ifull);
      v.Iobs = static_cast<float>(sr * v.Ifull);
      v.Imag = static_cast<float>(scp * scale * bk_slot * v.L * v.C);
      v.Fc = std::sqrt(std::abs(v.Icalc / v.L / scale));
      v.Fo = std::sqrt(std::abs(v.Iobs / v.L / scale));
      // sigma(Fo) from the counting sigma of Fo^2, sqrt(svar) Fc^2 (svar is
      // the relative variance of the apportioned intensity, as in Sigma below)
      v.sFo = static_cast<float>(std::sqrt(std::abs(v.Fc * v.Fc * (1.0 + std::sqrt(std::abs(svar))))) - v.Fc);
      v.Sigma = static_cast<float>(std::sqrt(sr * sr * (v.Iobs - v.Icalc) * (v.Iobs - v.Icalc) +
                                             std::abs(svar) * v.Icalc * v.Icalc));
      // Fo^2 is Iobs/(L S): its deviation is that of Iobs on the same scale
      v.sFo2 = v.Sigma / v.L / scale;
      sum_iobs += v.Iobs;
      if (v.Sigma > 1.0e-6f) chi2 += std::pow((v.Iobs - v.Icalc) / v.Sigma, 2);
      sum_di += std::abs(v.Iobs - v.Icalc);
      sum_fo += v.Fo;
      sum_df += std::abs(v.Fo - v.Fc);
      const float cg = 0.5f - 0.25f * ph.Jbt, ch = 0.5f + 0.25f * ph.Jbt;
      v.Ilb = cg * std::sqrt(std::abs(v.F2 / v.ar)) + ch * std::max(v.Ifull / v.ar, 1.0e-6f);
      // |F| and the observed amplitude, free of the share Sc' of the peak inside the window and
      // the measured range (Fc and Fo carry its square root) and of the corrections C.
      Reflection_Values::Amplitudes& a = v.map;
      const double per_f2 = scp * std::abs(scale * v.L * v.C);  // the intensity of an F^2 of 1
      a.Fc = std::sqrt(std::abs(v.F2));
      a.Fo = static_cast<float>(a.Fc * std::sqrt(sr / scp));
      a.sFo = static_cast<float>(std::sqrt(a.Fc * a.Fc * (1.0 + std::sqrt(std::abs(svar)))) - a.Fc);
      a.sFo2 = per_f2 > 0.0 ? static_cast<float>(v.Sigma / per_f2) : 0.0f;
      // The amplitudes of the profile-matching file carry the deviation of Fo that the Fourier
      // and SHELX files give (that of the observed intensity, Sigma), its intensities Sigma itself.
      v.sLB = cg * integrated_intensities::Amplitude_Deviation(a.Fo, a.sFo2) + ch * v.Sigma;
    } else {
      // A calculated pattern: Fo and Fc are the amplitude of its intensity, sqrt(F2 C), with the
      // nominal sigma(Fo) of half the amplitude; sF, the relative sigma of the amplitudes the
      // Fourier files derive from the structure factor (Fobs'), is that same half.
      v.Icalc = v.Iobs = v.F2 * scale * v.L * v.C;
      v.Imag = v.L * scale * bk_slot * v.C;
      v.Fo = v.Fc = std::sqrt(std::abs(v.F2 * v.C));
      v.sFo = 0.5f * v.Fo;
      v.sFo2 = 2.0f * v.Fo * v.sFo;
      v.sF = 0.5f;
      v.ar = 1.0f;
      v.Ifull = std::abs(v.Icalc);
      sum_iobs = 1.0;
      sum_di = 0.0;
      sum_fo = 1.0;
      sum_df = 0.0;
      const float cg = 0.5f - 0.25f * ph.Jbt, ch = 0.5f + 0.25f * ph.Jbt;
      v.Ilb = cg * std::sqrt(std::abs(v.F2)) + ch * std::max(v.Ifull, 1.0e-6f);
      v.sLB = cg * v.sFo;
      Reflection_Values::Amplitudes& a = v.map;
      a.Fo = a.Fc = std::sqrt(std::abs(v.F2));
      a.sFo = 0.5f * a.Fo;
      a.sFo2 = 2.0f * a.Fo * a.sFo;
    }

    if (v.code == 1 && pat.Fou != 0) fourier_record(p, o, v);
    if (pat.Hkl != 0 && pat.Hkl != 10) hkl_record(p, o, v);
    if (ph.Isy != 0 && pp.Irf < 1 && pp.Irf != -4) work_arrays::BSFA(r, p) = v.Iobs / v.L / scale / v.C;
    if (jbt == 2 && v.code == 1) {
      if (std::abs(ph.Jvi) == 11 || std::abs(ph.Jvi) == 12) {
        ++clusters;
        const float si = v.Sigma / (v.L * scale * v.C);
        const float f2 = std::max(v.F2 / v.ar, 1.0e-4f);
        work_arrays::FHASEN(clusters, p) = static_cast<float>(r);
        if (pp.Jtyp == -1) {
          work_arrays::FOBS(clusters, p) = f2;
          work_arrays::SIGM(clusters, p) = std::max(si, 2.0e-4f);
        } else if (ph.Jvi == -11) {
          work_arrays::FOBS(clusters, p) = std::sqrt(f2);
          work_arrays::SIGM(clusters, p) = std::max(si, 2.0e-4f) * 0.5f / std::sqrt(f2);
        } else if (std::abs(ph.Jvi) == 12) {
          work_arrays::FOBS(clusters, p) = f2 * v.mult;
          work_arrays::SIGM(clusters, p) = v.mult * std::max(si, 2.0e-4f);
        } else {
          work_arrays::FOBS(clusters, p) = std::max(v.Ifull / v.ar, 1.0e-4f);
          work_arrays::SIGM(clusters, p) = v.Sigma > 2.0e-4f ? v.Sigma : 2.0e-4f;
        }
      }
      profile_matching_records(p, o, v);
    }
    if (v.code == 2 && pat.Ioc < 2) continue;
    ++n;
    if (pat.Ioc == 0) continue;
    if ((n - 1) % 60 == 0) put(Listing_Unit, "(/,A,/)", lay.head);
    listing_line(p, o, n, v, sv, line_fmt);
    if (tof_form && pat.Res != 0) {
      int no_size = 0, no_strain = 0;
      Reflection_Microstructure(p, r, v.Icalc, v.Iobs, Micro, no_size, no_strain);
      if (no_size != 1) ++Micro.size_count;
      if (no_strain != 1) ++Micro.strain_count;
    }
    // The observed F^2: F^2 Iobs/Icalc, ar being the ratio of the amplitudes.
    if (jbt != 2) work_arrays::FOBS(r, p) = v.F2 / (v.ar * v.ar);
  }

  if (pat.Hkl == 1) runtime_units::write_line(Hkl_Unit, std::string(8, ' '));
  if (std::abs(sum_iobs) < 1.0e-6) {
    run_messages::Put_Message_Values("Sum(Iobs)=0 for one of the phases: have you really reflections?", 0, 0.0f, 0);
    sum_iobs = 1.0;
  }
  R_Bragg_Final(o, p) = static_cast<float>(100.0 * sum_di / std::max(1.0, sum_iobs));
  pp.R_Bragg = R_Bragg_Final(o, p);
  Chi2_Int(o, p) = static_cast<float>(chi2);
  Sum_Iobs(o, p) = static_cast<float>(sum_iobs);
  RF_Final(o, p) = static_cast<float>(100.0 * sum_df / std::max(1.0, sum_fo));
  if (jbt == 2) {
    runtime_units::close(Phase_Hkl_Unit);
    if (std::abs(ph.Jvi) == 11 || std::abs(ph.Jvi) == 12) integrated_intensities::Write_Clusters_File(clusters, o, p);
  }
  if (pat.Res != 0) Mic_Summary(o, p);
}

void Sav_Block_Header(int p) {
  const std::string& t = Head.Title;
  put(Sav_Unit, "(A)", t.starts_with("COMM") ? t.substr(4) : t);
  put(Sav_Unit, "(2I8,F8.2)", Job_Options.Nph, Patterns(p).Numor, Patterns(p).Temp);
}

void Sav_Block_End() {
  put(Sav_Unit, "(I4)", -100);
  runtime_units::close(Sav_Unit);
}

}  // namespace final_output
