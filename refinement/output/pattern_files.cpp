// Pattern files of the final output: background and difference files, the
// noisy simulated pattern, the calculated-profile files and the
// renormalisation of Ins = -11.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control_model.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_random_deviates.h"
#include "latx_string_utilities.h"
#include "profile_background.h"
#include "reflection_lists.h"
#include "resolution_file.h"
#include "run_control.h"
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
using work_arrays::TXV;
using work_arrays::VAR;
using work_arrays::Y;
using work_arrays::YC;

// The values rounded to integers, halves away from zero (a thousand million
// counts and more kept whole).
std::vector<long long> rounded(const std::vector<float>& v) {
  std::vector<long long> n(v.size());
  std::transform(v.begin(), v.end(), n.begin(), [](float x) {
    return std::isfinite(x) ? std::llround(std::clamp(double{x}, -1.0e18, 1.0e18)) : 0LL;
  });
  return n;
}

// Opens a run file by code; a failure stops the run with the opener's message.
void open_by_code(int code, int p, int k) {
  run_files::Open_File_By_Code(code, p, k);
  if (run_files::Run_Error_Flag != 0) run_messages::Stop_Warning(run_files::Run_Error_Text, 1);
}

// The decimals of intensity fields for the largest value m.
int intensity_decimals(float m) {
  if (m < 100.0f) return 4;
  if (m < 1000.0f) return 3;
  if (m < 10000.0f) return 2;
  if (m < 100000.0f) return 1;
  return 0;
}

// The scale s of the intensity columns of a tabulated .prf, their scaled
// maximum m and their decimals d. s is the power of ten that brings the
// largest intensity below 1e6, m = ymax s (a scale of 0.01 once left m at
// ymax / 1000, and the decimals it chose gave a column too narrow for the
// peaks of some ten million counts), d follows from m; where a value of the
// columns (the difference curve below its offset, a negative count) still
// takes more than the eight characters of its field, d is lowered, and
// below no decimal the scale is lowered by a further ten: every value is
// written, and the columns keep their widths, which the plotters read.
struct Prf_Scale {
  float s = 1.0f, m = 0.0f;
  int d = 0;
};

Prf_Scale prf_scale(int p, const Excluded_Regions& excluded, float bmin, float ymax) {
  // the extremes of the four columns at scale 1, offsets included (each
  // column is then its scale times these values)
  float low = 0.0f, high = 0.0f;
  const float* const stored = profile_background::Stored_Background(p);
  for (int i = 1; i <= Patterns(p).NPTS; ++i) {
    const float y = Y(i, p), yc = YC(i, p);
    const float diff = (excluded.contains(TXV(i, p)) ? 0.0f : y - yc) - ymax / 4.0f;
    const float back = (stored ? stored[i - 1] : Background(i, p)) - bmin / 4.0f;
    low = std::min({low, y, yc, diff, back});
    high = std::max({high, y, yc, diff, back});
  }
  const auto fits = [](float v, int d) {
    char field[8];
    runtime_format::put_fixed(field, v, 8, d);
    return std::find(field, field + 8, '*') == field + 8;
  };
  Prf_Scale c;
  c.m = ymax;
  while (c.m >= 1.0e6f) {
    c.s *= 0.1f;
    c.m = ymax * c.s;
  }
  for (;;) {
    c.d = intensity_decimals(c.m);
    while (c.d > 0 && !(fits(low * c.s, c.d) && fits(high * c.s, c.d))) --c.d;
    if ((fits(low * c.s, c.d) && fits(high * c.s, c.d)) || !(c.s > 1.0e-30f)) return c;
    c.s *= 0.1f;
    c.m = ymax * c.s;
  }
}

// Nref of the phases of pattern p, then their Nvk, then (when given) Nex, as
// Iw fields; phases 9 and above on a second line.
void reflection_count_lines(int p, int w, bool with_nex) {
  const int nph = Job_Options.Nph;
  const std::string iw = "(I" + std::to_string(w) + ")";
  const auto fields = [&](int from, int to) {
    std::string line;
    for (int j = from; j <= to; ++j) line += runtime_format::format_line(iw, Phase_Patterns(j, p).Nref);
    for (int j = from; j <= to; ++j) line += runtime_format::format_line(iw, Phases(j).Nvk);
    return line;
  };
  const std::string nex = with_nex ? runtime_format::format_line(iw, Patterns(p).Nex) : std::string();
  if (nph <= 8) {
    runtime_units::write_line(Prf_Unit, fields(1, nph) + nex);
  } else {
    runtime_units::write_line(Prf_Unit, fields(1, 8));
    runtime_units::write_line(Prf_Unit, fields(9, nph) + nex);
  }
}

// Title, counts and reflection-count lines, vectors and regions common to the
// tab-separated layouts and the column-block layout.
std::string title_line() {
  const Phase_Type& ph = Phases(1);
  const auto& cell = Phase_Patterns(1, 1).Cell_Par;
  std::string cell_text = runtime_format::format_line("(A,3F10.5,3F10.4,A,A20,A,F8.2)", "  CELL: ", cell(1), cell(2),
                                                      cell(3), cell(4), cell(5), cell(6), "   SPGR: ", ph.SpG_Symbol,
                                                      "   TEMP:  ", Patterns(1).Temp);
  if (cell_text.size() > 200) cell_text.resize(200);
  return Title_Text() + "  " + latx_string_utilities::trim(cell_text);
}

// Lambda1, Lambda2 and the three shift values of the counts line.
std::vector<float> shift_values(int p) {
  const Pattern_Type& pat = Patterns(p);
  if (pat.Uni == 0) return {pat.Lambda(1), pat.Lambda(2), pat.Glb_Par(1), pat.Glb_Par(2), pat.Glb_Par(3)};
  return {pat.Lambda(1), pat.Lambda(2), pat.Glb_Par(1) + Instrumental_Zero(p), pat.Dtt1_Eff, pat.Dtt2_Eff};
}

void propagation_vector_lines() {
  for (int j = 1; j <= Job_Options.Nph; ++j)
    for (int v = 1; v <= Phases(j).Nvk; ++v)
      put(Prf_Unit, "(3F10.5)", Phases(j).PVK(v, 1), Phases(j).PVK(v, 2), Phases(j).PVK(v, 3));
}

}  // namespace

// ---------------------------------------------------------------- background and difference

void Write_Background_File(int p) {
  const Pattern_Type& pat = Patterns(p);
  const int n = pat.NPTS;
  const float z = Total_Zero(p);
  std::vector<float> v(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 1; i <= n; ++i) {
    const float b = Background(i, p);
    v[i - 1] = pat.Ppl == 2 ? b : pat.Ppl == 3 ? Y(i, p) - b - YC(i, p) : Y(i, p) - YC(i, p);
  }
  open_by_code(-12, p, 1);
  const std::string& data_name = run_files::Data_File_Name(p);
  const std::string& code = run_files::codfil;
  const bool step = pat.ConstStep == 1;
  if (pat.Ppl == 4) {
    put(Bac_Unit, "(A)", "XYDATA");
    put(Bac_Unit, "(A,A)", "Zero-corrected difference pattern + background of:", code);
    put(Bac_Unit, "(A,F14.6)", "INTER   1.0  1.0  0", pat.Step);
    put(Bac_Unit, "(A,F12.4)", "TEMP  ", pat.Temp);
    put(Bac_Unit, "(A)", "2Theta/TOF/E(KeV)     Intensity         Sigma");
    put(Bac_Unit, "(A)", std::string(45, '-'));
    // (F17.4,2F14.2), each column wider where a value would not fit with a blank before it
    std::vector<float> x(static_cast<std::size_t>(std::max(n, 0))), sigma(x.size());
    for (int i = 1; i <= n; ++i) x[i - 1] = TXV(i, p) - z, sigma[i - 1] = std::sqrt(VAR(i, p));
    const std::string point = "(F" + std::to_string(Fitted_Width(17, 4, x)) + ".4,F" +
                              std::to_string(Fitted_Width(14, 2, v)) + ".2,F" +
                              std::to_string(Fitted_Width(14, 2, sigma)) + ".2)";
    for (int i = 1; i <= n; ++i) put(Bac_Unit, point, x[i - 1], v[i - 1], sigma[i - 1]);
  } else if (step) {
    const char* what = pat.Ppl == 2 ? "  Background of: " : "  Difference of: ";
    put(Bac_Unit, "(3F16.6,A,A)", pat.Thmin - z, pat.Step, pat.Thmax - z, what, pat.Ppl == 2 ? data_name : code);
    // ten counts a line, (10I8), or wider fields where a count would not fit with a blank before it
    const std::vector<long long> counts = rounded(v);
    if (n > 0) put(Bac_Unit, "(10I" + std::to_string(Fitted_Integer_Width(8, counts)) + ")", counts);
  } else {
    if (pat.Ppl == 2)
      put(Bac_Unit, "(A,A)", "!  Background of: ", data_name);
    else
      put(Bac_Unit, "(A,A)", "!  Difference pattern for : ", code);
    std::vector<float> x(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i) x[i - 1] = TXV(i, p) - z;
    const std::string point =
        "(F" + std::to_string(Fitted_Width(14, 4, x)) + ".4,F" + std::to_string(Fitted_Width(14, 4, v)) + ".4)";
    for (int i = 1; i <= n; ++i) put(Bac_Unit, point, x[i - 1], v[i - 1]);
  }
  runtime_units::close(Bac_Unit);
}

// ---------------------------------------------------------------- simulated pattern

namespace {

// A Poisson count of mean mu. The library's deviates are integers; from 2e9
// counts on, where they would be cut at the largest integer, the count is
// drawn by the normal approximation that the library uses above 500 counts,
// mu + sqrt(mu) g, in double precision.
double poisson_count(float mu) {
  if (!(mu >= 2.0e9f)) return latx_random_deviates::random_Poisson(mu);
  float g = 0.0f;
  latx_random_deviates::random_normal_method(2, g);
  return std::max(0.0, std::round(double{mu} + std::sqrt(double{mu}) * double{g}));
}

}  // namespace

void Write_Sim_File(int p) {
  const Pattern_Type& pat = Patterns(p);
  // A seed of zeros seeds the generator from the clock: every simulation
  // draws a new noise.
  run_control::Set_Random_Seed(std::array<int, 8>{});
  std::vector<long long> counts(static_cast<std::size_t>(std::max(pat.NPTS, 0)));
  std::size_t digits = 0;  // the longest count written, with its sign
  for (int i = 1; i <= pat.NPTS; ++i) {
    const double n = poisson_count(Y(i, p));
    Y(i, p) = static_cast<float>(n);
    counts[i - 1] = std::llround(n);
    digits = std::max(digits, std::to_string(counts[i - 1]).size());
  }
  open_by_code(14, p, 1);
  put(Sim_Unit, "(3F16.6,2X,A)", pat.Thmin, pat.Step, pat.Thmax, Title_Text());
  // Eight counts of ten characters to a line; counts of ten digits or more
  // take wider fields, so that a blank still parts every count from the last.
  const std::size_t width = std::max<std::size_t>(10, digits + 1);
  if (pat.NPTS > 0) put(Sim_Unit, "(8I" + std::to_string(width) + ")", counts);
  runtime_units::close(Sim_Unit);
}

// ---------------------------------------------------------------- calculated-profile file

void Write_Prf_File(int p, int nref, int nvk_total, float bmin, float ymax) {
  Pattern_Type& pat = Patterns(p);
  const int npts = pat.NPTS;
  int total = 0;
  for (int j = 1; j <= NPHT; ++j) total += std::as_const(Phase_Patterns)(j, p).Nref;
  if (total > npts && pat.Prf == -3) pat.Prf = 3;
  if (pat.Prf != 3 && pat.Prf != -3) return;
  const bool merged = pat.Prf == -3;

  const Excluded_Regions excluded(p);
  const Prf_Scale scale_of_columns = prf_scale(p, excluded, bmin, ymax);
  const float s = scale_of_columns.s, m = scale_of_columns.m;
  const int d = scale_of_columns.d;
  const int t = static_cast<int>(m / 16.0f);

  put(Prf_Unit, "(A)", title_line());
  const std::vector<float> shifts = shift_values(p);
  // the shifts in the widths that the plotters read, fewer decimals where a
  // value (a time-of-flight Dtt1 of 100000) would not fit after a blank
  runtime_units::write_line(Prf_Unit, runtime_format::format_line("(I3,I7)", Job_Options.Nph, npts) +
                                          Fixed_Width_Fields(shifts, 12, 5) +
                                          runtime_format::format_line("(I5)", pat.Uni));
  reflection_count_lines(p, merged ? 5 : 6, true);
  if (nvk_total != 0) propagation_vector_lines();
  // the excluded regions in (2F14.5), fewer decimals where a limit would not fit after a blank
  for (int e = 1; e <= pat.Nex; ++e) {
    const float limits[2] = {pat.Excl_Low(e), pat.Excl_High(e)};
    runtime_units::write_line(Prf_Unit, Fixed_Width_Fields(limits, 14, 5));
  }
  const char* first = pat.Uni == 0 ? " 2Theta" : pat.Uni == 1 ? " T.O.F." : pat.Uni == 2 ? " Energy" : nullptr;
  if (first) {
    const std::string tab(1, '\t');
    std::string head = std::string(first) + tab + "Yobs" + tab + "Ycal" + tab + "Yobs-Ycal" + tab + "Backg" + tab;
    head += merged ? "Bragg" + tab + "Posr" : std::string("Posr");
    runtime_units::write_line(Prf_Unit, head + tab + "(hkl)" + tab + "K");
  }

  // The point and reflection lines are laid out field by field (the file's
  // longest part) straight into a block of about a page, lines joined by
  // '\n', and written a block at a time: few writes, few pages touched.
  constexpr std::size_t block_size = 3968, line_room = 128;
  std::string block(block_size + line_room, ' ');
  char* const first_char = block.data();
  char* at = first_char;
  const auto end_line = [&] {
    if (static_cast<std::size_t>(at - first_char) < block_size) return *at++ = '\n', void();
    runtime_units::write_line(Prf_Unit, std::string_view(first_char, static_cast<std::size_t>(at - first_char)));
    at = first_char;
  };
  // (F12.4,4(A,F8.d)) with a tab before each F8.d field, from the pattern's
  // point columns (indexed from 0).
  const float* const x_col = npts > 0 ? &TXV(1, p) : nullptr;
  const float* const y_col = npts > 0 ? &Y(1, p) : nullptr;
  const float* const yc_col = npts > 0 ? &YC(1, p) : nullptr;
  // The background where the pattern keeps it in its store, and the
  // excluded regions, read once.
  const float* const stored = profile_background::Stored_Background(p);
  // The scale and the offsets of the difference and background columns, as
  // constants of the loop: held by the point's writer, not read again after
  // each character it stores.
  const float diff_offset = m / 4.0f, back_offset = s * bmin / 4.0f, scale = s;
  const auto point = [&, scale, diff_offset, back_offset](int i) {
    const bool in_columns = i <= npts;  // else the arrays' own checks answer
    const float x = in_columns ? x_col[i - 1] : TXV(i, p), y = in_columns ? y_col[i - 1] : Y(i, p),
                yc = in_columns ? yc_col[i - 1] : YC(i, p);
    float diff = excluded.contains(x) ? 0.0f : (y - yc) * scale;
    diff -= diff_offset;
    const float back = (stored && in_columns ? stored[i - 1] : Background(i, p)) * scale - back_offset;
    const float fields[] = {y * scale, yc * scale, diff, back};
    at = runtime_format::put_fixed_fields(runtime_format::put_fixed(at, x, 12, 4), fields, 4, 8, d, '\t');
  };
  const auto text = [&](std::string_view t) { at = std::copy(t.begin(), t.end(), at); };
  // (A,I8,A,3I3,A,A,2I3) of "\t", the phase's tick, "\t(", h k l, ")", "\t",
  // the propagation vector and the wavelength, field by field into the line.
  const auto reflection = [&](int r) {
    const int code = work_arrays::IREFS(r, p);
    const int q = reflection_lists::Reflection_Phase(code);
    const auto h = reflection_lists::Reflection_Indices(code);
    text("\t");
    at = runtime_format::put_integer(at, static_cast<long long>(t) * (1 - q), 8);
    text("\t(");
    for (const int index : h) at = runtime_format::put_integer(at, index, 3);
    text(")\t");
    at = runtime_format::put_integer(at, work_arrays::IHKL(r, p), 3);
    at = runtime_format::put_integer(at, reflection_lists::Reflection_Wavelength(code), 3);
  };
  // F12.4, or for a position beyond it (a zero point run off by millions of
  // degrees) fewer decimals or the exponent form in the same columns
  const auto position = [&](int r) {
    const float x = Shifted_Position(p, r, true);
    char* const field = at;
    at = runtime_format::put_fixed(at, x, 12, 4);
    if (std::find(field, at, '*') != at) {
      at = field;
      text(Fixed_Width_Field(x, 12, 4, 0));
    }
  };

  if (merged) {
    for (int r = 1; r <= nref; ++r) {
      point(r);
      text("\t");
      position(r);
      reflection(r);
      end_line();
    }
    for (int i = nref + 1; i <= npts; ++i) point(i), end_line();
  } else {
    for (int i = 1; i <= npts; ++i) point(i), end_line();
    for (int r = 1; r <= nref; ++r) {
      position(r);
      text("\t        \t        \t        \t        ");
      reflection(r);
      end_line();
    }
  }
  if (at != first_char)
    runtime_units::write_line(Prf_Unit, std::string_view(first_char, static_cast<std::size_t>(at - first_char - 1)));
}

// The layout of the plotters' packed reader, which holds to every width:
// where a value would not fit a field after a blank, it takes fewer decimals
// (a thousand million counts in the seven columns of an intensity field
// their exponent form, 1.234E9).
void Write_Prf1_File(int p, int nvk_total, int nref, float zero, float ymax) {
  const Pattern_Type& pat = Patterns(p);
  const int npts = pat.NPTS;
  const int dy = intensity_decimals(ymax);
  put(Prf_Unit, "(A)", title_line());
  runtime_units::write_line(Prf_Unit, "3111   1.0000" + Fixed_Width_Field(zero, 9, 4));
  runtime_units::write_line(Prf_Unit, Fixed_Width_Field(pat.Thmax, 8, 3, 0) + Fixed_Width_Field(pat.Thmin, 8, 3) +
                                          Fixed_Width_Field(pat.Step, 8, 5) +
                                          runtime_format::format_line("(2I8)", 8, pat.Uni));
  const std::vector<float> shifts = shift_values(p);
  runtime_units::write_line(Prf_Unit, runtime_format::format_line("(I3,I7)", Job_Options.Nph, npts) +
                                          Fixed_Width_Fields(shifts, 10, 5));
  reflection_count_lines(p, 5, false);
  std::vector<float> yo, yc, pos;
  std::vector<int> codes, vk;
  for (int i = 1; i <= npts; ++i) {
    yo.push_back(Y(i, p));
    yc.push_back(YC(i, p));
  }
  for (int r = 1; r <= nref; ++r) {
    codes.push_back(work_arrays::IREFS(r, p));
    pos.push_back(REFS(r, 2, p));
    vk.push_back(work_arrays::IHKL(r, p));
  }
  // (8(F7.d,1X)): the blank follows each field
  Fixed_Width_Lines(Prf_Unit, yo, 8, 7, dy, 0, " ");
  Fixed_Width_Lines(Prf_Unit, yc, 8, 7, dy, 0, " ");
  if (nref > 0) {
    put(Prf_Unit, "(8I10)", codes);
    Fixed_Width_Lines(Prf_Unit, pos, 10, 8, 3, 1);
  }
  put(Prf_Unit, "(I8)", pat.Nex);
  for (int e = 1; e <= pat.Nex; ++e) {
    const float region[] = {pat.Excl_Low(e), pat.Excl_High(e)};
    Fixed_Width_Lines(Prf_Unit, region, 2, 8, 2, 1);
  }
  if (nvk_total != 0) {
    propagation_vector_lines();
    if (nref > 0) put(Prf_Unit, "(24I3)", vk);
  }
}

// ---------------------------------------------------------------- renormalisation

bool Renormalise_Profile(int p) {
  const Pattern_Type& pat = Patterns(p);
  const std::string name = latx_string_utilities::trim(run_files::Data_File_Name(p)) + ".dat";
  const auto refuse = [&](const std::string& why) {
    run_messages::Put_Message(" => Ins=-11: " + why + " in " + name + "; the calculated profile is not renormalised");
    runtime_units::close(Data_Unit);
    return false;
  };
  runtime_units::open_options old;
  old.status = "old";
  old.action = "read";
  if (runtime_units::open(Data_Unit, name, old) != 0) {
    run_messages::Put_Message(" => Ins=-11: the data file " + name +
                              " cannot be opened; the calculated profile is not renormalised");
    return false;
  }
  std::string line;
  for (int skip = 0; skip < 4; ++skip)
    if (runtime_units::read_line(Data_Unit, line) != 0) return refuse("the header ends early");
  float first = 0.0f, step = 0.0f, last = 0.0f;
  if (runtime_io::read_list(Data_Unit, static_cast<std::string*>(nullptr), first, step, last) != 0 || step == 0.0f)
    return refuse("no range line (first, step, last)");
  const double w_real = (static_cast<double>(last) - first) / step + 1.5;
  const int w = w_real >= 1.0 && w_real < 1.0e9 ? static_cast<int>(w_real) : 0;
  if (w != pat.NPTS || (pat.NPTS >= 1 && std::abs(first - TXV(1, p)) > 0.5f * std::abs(step)))
    return refuse("the range gives " + std::to_string(w) + " points from " + runtime_format::free_form(first) +
                  ", the pattern has " + std::to_string(pat.NPTS) + " points");
  std::vector<float> pairs(2 * static_cast<std::size_t>(w));
  if (runtime_io::read_formatted(Data_Unit, "(5(F6.0,F10.0))", std::span<float>(pairs)) != 0)
    return refuse("fewer than " + std::to_string(w) + " readable points");
  runtime_units::close(Data_Unit);
  double mean = 0.0;
  for (int i = 0; i < w; ++i) mean += pairs[2 * i];
  mean /= std::max(w, 1);
  if (mean == 0.0) {
    run_messages::Put_Message(" => Ins=-11: the monitor column of " + name +
                              " is zero; the calculated profile is not renormalised");
    return false;
  }
  for (int i = 1; i <= w; ++i) {
    VAR(i, p) = pairs[2 * (i - 1)];
    Y(i, p) = pairs[2 * (i - 1) + 1];
    YC(i, p) *= static_cast<float>(pairs[2 * (i - 1)] / mean);
  }
  return true;
}

}  // namespace final_output
