// The indexing input file: header lines, four instruction lines and the
// observed lines, converted to d-spacings, Q values and 2-theta.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "celfind_console.h"
#include "celfind_run.h"
#include "celfind_shared.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace celfind_run {

using namespace celfind_shared;
using celfind_console::stop_on_file_error;
using celfind_console::write_screen_line;
using runtime_format::format_line;

namespace {

constexpr float pi = 3.14159265f;
constexpr float r = pi / 180.0f;

job_settings_type& js = job_settings;

// The largest cell edge (A) and volume (A**3) a search may be given: the
// listing writes them in F6.2 and F8.2.
constexpr float max_edge = 999.99f, max_volume = 99999.99f;
// The largest tolerance in 2theta (degrees) and figure of merit asked for
// (the listing writes the latter in F5.1).
constexpr float max_eps = 180.0f, max_fom = 999.9f;
// The largest wavelength (A) taken: the files written give it in F9.6, and
// no pattern of a longer one is indexed by cells of the edges above.
constexpr float max_wave = 99.9999f;
// The largest observed position (a d-spacing, where the others have their
// bounds from the wavelength) and error taken: the listing writes them in
// F10.3 (F10.4 for d).
constexpr float max_listed = 99999.0f;
observed_lines_type& ol = observed_lines;

// Reads the next line of the input, each tab a blank (a tab before the
// words of a line or between them is white space, as a blank is); false at
// the end of the file.
bool next_line(std::string& line) {
  if (runtime_units::read_line(input_unit, line) != runtime_iostat::iostat_ok) return false;
  std::replace(line.begin(), line.end(), '\t', ' ');
  ++run_files.input_line_no;
  run_files.line_buffer = line;
  return true;
}

// Whether a line begins with a mark ("#", "! INSTRM:") after the blanks that indent it.
bool begins_with(const std::string& line, std::string_view mark) {
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string::npos && std::string_view(line).substr(first).starts_with(mark);
}

// The reading-error report of the current line; ends the run. Without the
// content, the file ended before the next line: one that holds no line at all
// is said to be empty, not to be a file that could not be opened.
void read_error(bool with_content) {
  const std::string name = latx_string_utilities::trim(run_files.input_name);
  if (with_content) {
    stop_on_file_error(run_files.input_name, run_files.input_line_no, std::string_view(run_files.line_buffer));
  } else if (run_files.input_line_no == 0) {
    write_screen_line(" ! ERROR READING THE " + name + " FILE !");
    write_screen_line(" => The file " + name + " is empty");
    celfind_shared::stop_run(1);
  } else {
    stop_on_file_error(run_files.input_name, run_files.input_line_no);
    write_screen_line(" => The file " + name + " ends after line " + std::to_string(run_files.input_line_no));
  }
}

template <class... Items>
bool read_values(const std::string& text, Items&... items) {
  return runtime_format::read_list(text, items...) == runtime_iostat::iostat_ok;
}

// A value of the current line and the rule it breaks on the screen, then the
// reading-error report of the line; ends the run.
template <class T>
void refuse_value(std::string_view field, T value, std::string_view rule) {
  write_screen_line(" => " + std::string(field) + " = " + runtime_format::free_form(value) + ": " + std::string(rule));
  read_error(true);
}

struct checked_real {
  std::string_view field;
  float value;
  float limit;  // the largest magnitude the quantity can take
};

// True when every value of the current line is finite and not beyond its
// limit either way; otherwise the run ends naming the first that is not.
bool sound_reals(std::initializer_list<checked_real> values) {
  for (const checked_real& v : values) {
    if (!std::isfinite(v.value)) {
      refuse_value(v.field, v.value, "not a finite number");
      return false;
    }
    if (std::fabs(v.value) > v.limit) {
      refuse_value(v.field, v.value,
                   (v.value > 0 ? "above " : "below -") + latx_string_utilities::trim(runtime_format::free_form(v.limit)));
      return false;
    }
  }
  return true;
}

constexpr float no_limit = std::numeric_limits<float>::max();

// Why an observed position (theta, 2theta, d or Q, as ITYPE gives them) has
// no reflection at the wavelength; empty when it has one.
std::string position_fault(float X, float lambda) {
  const std::string at = " at the wavelength " + latx_string_utilities::trim(runtime_format::free_form(lambda));
  double d = 0;
  switch (js.ITYPE) {
    case 1:
      if (!(X > 0.0f && X < 90.0f)) return "not a theta between 0 and 90 degrees";
      d = lambda / (2 * std::sin(X * std::numbers::pi / 180));
      break;
    case 2:
      if (!(X > 0.0f && X < 180.0f)) return "not a 2theta between 0 and 180 degrees";
      d = lambda / (2 * std::sin(X * std::numbers::pi / 360));
      break;
    case 3:
      if (!(X >= lambda / 2)) return "no d-spacing of a reflection" + at + " (at least lambda/2)";
      d = X;
      break;
    default:
      if (!(X > 0.0f && X <= 4 / (lambda * lambda))) return "no Q of a reflection" + at + " (above 0, at most 4/lambda**2)";
      d = 1 / std::sqrt(static_cast<double>(X));
      break;
  }
  if (!(d > 0) || !std::isfinite(static_cast<float>(d))) return "a d-spacing beyond the range of a real" + at;
  return {};
}

bool reopen_input() {
  runtime_units::close(input_unit);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  run_files.input_line_no = 0;
  return runtime_units::open(input_unit, run_files.input_name, options) == runtime_iostat::iostat_ok;
}

void swap_lines(int i, int j) {
  std::swap(ol.obs_d(i), ol.obs_d(j));
  std::swap(ol.obs_d_err(i), ol.obs_d_err(j));
}

// The lines sorted by increasing 2-theta with equal positions removed.
void sort_lines() {
  int n = ol.n_lines_read;
  const bool descending = js.ITYPE == 3;
  const auto before = [&](float x, float y) { return descending ? x > y : x < y; };
  bool ordered = true;
  for (int i = 1; i < n; ++i)
    if (!before(ol.obs_d(i), ol.obs_d(i + 1))) ordered = false;
  if (!ordered) {
    for (int i = 1; i < n; ++i)
      for (int j = i + 1; j <= n; ++j) {
        while (j <= n && ol.obs_d(i) == ol.obs_d(j)) {
          ol.obs_d(j) = ol.obs_d(n);
          ol.obs_d_err(j) = ol.obs_d_err(n);
          --n;
        }
        if (j <= n && before(ol.obs_d(j), ol.obs_d(i))) swap_lines(i, j);
      }
  }
  ol.n_lines_read = n;
  js.N = std::min(js.N, n);
  ol.n_lines_fom = js.N;
}

void list_input() {
  write_listing("1");
  write_listing(" " + std::string(6, ' ') + std::string(68, '-'));
  write_listing(" " + std::string(6, ' ') + "| " + latx_string_utilities::fit_width(js.title, 64) + " |");
  write_listing(" " + std::string(6, ' ') + std::string(68, '-'));
  START_TIME = clock_seconds();
  write_listing("");
  write_listing(std::string(36, ' ') + "INPUT DATA");
  write_listing(std::string(36, ' ') + std::string(10, '*'));
  write_listing(std::string(12, ' ') + "EXPERIMENTAL" + std::string(35, ' ') + "EXPERIMENTAL");
  switch (js.ITYPE) {
    case 1: write_listing(std::string(15, ' ') + "THETA" + std::string(43, ' ') + "ERROR"); break;
    case 2: write_listing(std::string(14, ' ') + "2-THETA" + std::string(42, ' ') + "ERROR"); break;
    case 3: write_listing(std::string(14, ' ') + "D VALUES" + std::string(41, ' ') + "ERROR"); break;
    default: write_listing(std::string(14, ' ') + "Q VALUES" + std::string(41, ' ') + "ERROR"); break;
  }
  write_listing("");
  for (int i = 1; i <= js.N; ++i)
    write_listing(js.ITYPE == 3 ? format_line("(11X,F10.4,37X,F10.4)", ol.obs_d(i), ol.obs_d_err(i))
                                : format_line("(11X,F10.3,36X,F10.3)", ol.obs_d(i), ol.obs_d_err(i)));
}

// Converts the positions (held in obs_d) and errors (in obs_d_err); false
// when a position has no reflection at the wavelength.
bool convert_lines() {
  const float lambda = js.WAVE;
  for (int i = 1; i <= ol.n_lines_read; ++i) {
    const float X = ol.obs_d(i), e = ol.obs_d_err(i);
    float d = 0, dd = 0;
    switch (js.ITYPE) {
      case 1:
        ol.obs_2theta(i) = 2 * X;
        d = (lambda / 2) / std::sin(X * r);
        dd = d * r * e / std::tan(X * r);
        break;
      case 2:
        ol.obs_2theta(i) = X;
        d = (lambda / 2) / std::sin(X / 2 * r);
        dd = d * r * (e / 2) / std::tan(X / 2 * r);
        break;
      case 3:
        d = X;
        dd = e;
        ol.obs_2theta(i) = 2 * std::asin((lambda / 2) / d) / r;
        break;
      default:
        d = 1 / std::sqrt(X);
        dd = (e / X) * d / 2;
        ol.obs_2theta(i) = 2 * std::asin((lambda / 2) / d) / r;
        break;
    }
    if (!(d > 0) || !std::isfinite(d) || !std::isfinite(ol.obs_2theta(i))) {
      write_screen_line(" => The observed position " + latx_string_utilities::trim(format_line("(G14.6)", X)) +
                        " has no reflection at the wavelength " + latx_string_utilities::trim(runtime_format::free_form(lambda)));
      stop_run(1);
      return false;
    }
    if (js.ITYPE == 4 || js.ITYPE < 1 || js.ITYPE > 4) {
      ol.obs_q(i) = X;
      ol.obs_q_err(i) = e;
    } else {
      ol.obs_q(i) = 1 / (d * d);
      ol.obs_q_err(i) = 2 * dd / (d * d * d);
    }
    ol.obs_d(i) = d;
    ol.obs_d_err(i) = dd;
  }
  return true;
}

}  // namespace

void read_indexing_input() {
  std::string line;
  run_files.input_line_no = 0;
  do {
    if (!next_line(line)) return read_error(false);
  } while (begins_with(line, "#"));
  if (!next_line(line)) return read_error(false);
  if (begins_with(line, "! INSTRM:")) {
    line = latx_string_utilities::trim(latx_string_utilities::adjustl(line));
    std::string field = line.substr(9, 3);
    celfind_console::remove_character(field, ' ');
    if (!read_values(field, js.INSTRM)) return read_error(true);
    // The code stands in its three columns; one that runs on past them
    // ("2147483647") is not the number its first columns make.
    if (line.size() > 12 && line[11] != ' ' && line[12] != ' ') {
      write_screen_line(" => INSTRM: the format code runs on past its three columns");
      return read_error(true);
    }
    write_condensed(format_line("(A,I3)", "   . INSTRM:", js.INSTRM));
  } else {
    js.INSTRM = -99;
    write_condensed(format_line("(A,I3)", "   . INSTRM:", js.INSTRM));
    if (!reopen_input()) return stop_on_file_error(run_files.input_name, 0);
  }
  if (!next_line(line)) return read_error(false);
  if (begins_with(line, "! WAVE:")) {
    if (!read_values(line.substr(line.find(':') + 1), js.lambda1, js.lambda2, js.lambda_ratio)) return read_error(true);
    if (!sound_reals({{"lambda1", js.lambda1, max_wave}, {"lambda2", js.lambda2, max_wave},
                      {"ratio", js.lambda_ratio, 999.9999f}}))
      return;
    for (const auto& [name, value] : {std::pair<std::string_view, float>{"lambda1", js.lambda1}, {"lambda2", js.lambda2},
                                      {"ratio", js.lambda_ratio}})
      if (value < 0.0f) return refuse_value(name, value, "below 0");
    js.wave_line_given = -1;
    write_condensed(format_line("(A,3(1X,F8.5))", "   . WAVE:  ", js.lambda1, js.lambda2, js.lambda_ratio));
  }
  if (!next_line(line)) return read_error(false);
  js.title = latx_string_utilities::trim(line.substr(0, std::min<std::size_t>(64, line.size())));

  if (!next_line(line) || !read_values(line, js.N, js.ITYPE, js.JC, js.JT, js.JH, js.JO, js.JM, js.JTR))
    return read_error(true);
  if (js.N < 1) return refuse_value("N", js.N, "at least one observed line is used");
  if (js.ITYPE < 1 || js.ITYPE > 4)
    return refuse_value("ITYPE", js.ITYPE, "the lines are given as theta (1), 2theta (2), d (3) or Q (4)");
  // The crystal systems searched are switched on by 1 and off by 0.
  for (const auto& [name, flag] : {std::pair<std::string_view, int>{"JC", js.JC}, {"JT", js.JT}, {"JH", js.JH},
                                   {"JO", js.JO}, {"JM", js.JM}, {"JTR", js.JTR}})
    if (flag != 0 && flag != 1) return refuse_value(name, flag, "a crystal system is searched (1) or not (0)");
  if (js.N >= 51) {
    write_screen_line(" Only the first 50 lines will be considered !");
    js.N = 50;
  }
  if (!next_line(line) || !read_values(line, js.AMAX, js.BMAX, js.CMAX, js.VOLMIN, js.VOLMAX, js.BEMIN, js.BEMAX))
    return read_error(true);
  if (!sound_reals({{"AMAX", js.AMAX, max_edge},
                    {"BMAX", js.BMAX, max_edge},
                    {"CMAX", js.CMAX, max_edge},
                    {"VOLMIN", js.VOLMIN, max_volume},
                    {"VOLMAX", js.VOLMAX, max_volume},
                    {"BEMIN", js.BEMIN, 180.0f},
                    {"BEMAX", js.BEMAX, 180.0f}}))
    return;
  if (!next_line(line) || !read_values(line, js.WAVE, js.POIMOL, js.DENS, js.DELDEN)) return read_error(true);
  if (!sound_reals({{"WAVE", js.WAVE, max_wave}, {"POIMOL", js.POIMOL, no_limit}, {"DENS", js.DENS, no_limit},
                    {"DELDEN", js.DELDEN, no_limit}}))
    return;
  if (js.wave_line_given == 0) {
    js.lambda1 = js.lambda2 = js.WAVE;
    js.lambda_ratio = 1.0f;
  }
  write_condensed("    a(A)    b(A)    c(A)    alfa    beta    gama   symmetry   Volume(A3)  zero_shift       M(N)"
                  "       F(N)       N     IMP");
  write_condensed(std::string(125, '-'));
  if (js.WAVE <= 1e-5f) js.WAVE = 1.540598f;
  if (js.BEMIN <= 1e-5f) js.BEMIN = 90.0f;
  if (js.BEMAX <= 1e-5f) js.BEMAX = 125.0f;
  if (js.AMAX <= 1e-5f) js.AMAX = 25.0f;
  if (js.BMAX <= 1e-5f) js.BMAX = 25.0f;
  if (js.CMAX <= 1e-5f) js.CMAX = 25.0f;
  if (js.VOLMAX <= 1e-5f) js.VOLMAX = 2500.0f;

  if (!next_line(line)) return read_error(false);
  std::string text = line.substr(0, line.find('!'));
  int words = 0;
  celfind_console::count_words(text, words);
  bool ok = true;
  switch (words) {
    case 1:
      write_listing(" ERROR IN READING !");
      write_screen_line(" ERROR IN READING !");
      stop_run(1);
      return;
    case 2: ok = read_values(text, js.EPS, js.FOM); break;
    case 3: ok = read_values(text, js.EPS, js.FOM, js.ISUP); break;
    case 5: ok = read_values(text, js.EPS, js.FOM, js.N_IMP, js.ZERO_search, js.ZERO_refinement); break;
    case 6: ok = read_values(text, js.EPS, js.FOM, js.N_IMP, js.ZERO_search, js.ZERO_refinement, js.ISUP); break;
    case 7:
      ok = read_values(text, js.EPS, js.FOM, js.N_IMP, js.ZERO_search, js.ZERO_refinement, js.CELFIND06_OPTION,
                       js.ISUP);
      break;
    default: return read_error(false);
  }
  if (!ok) return read_error(true);
  if (!sound_reals({{"EPS", js.EPS, max_eps}, {"FOM", js.FOM, max_fom}, {"ZERO", js.ZERO_search, no_limit}})) return;
  if (std::abs(static_cast<double>(js.N_IMP)) > max_lines)
    return refuse_value("N_IMP", js.N_IMP, "more unindexed lines than can be observed");
  if (js.CELFIND06_OPTION != 0) js.CELFIND06_OPTION = 1;
  if (js.ISUP < 0 || js.ISUP > 2) {
    write_screen_line(" => Only 0, 1 or 2 supplementary columns are allowed on the observed lines");
    return read_error(true);
  }
  const float z = std::fabs(js.ZERO_search);
  if (z > 5e-6f && z < 0.99999f) {
    if (z > 0.5f) {
      write_screen_line("  Error in reading : too big value for zero ! ");
      return refuse_value("ZERO_search", js.ZERO_search, "at most 0.5 as a zero shift");
    }
    js.zero_mode = 2;
  } else {
    if (z > 1.00001f) {
      write_screen_line("  Error in reading : too big value for zero ! ");
      return refuse_value("ZERO_search", js.ZERO_search, "a zero shift below 0.5, or 0 or 1 as a switch");
    }
    js.ZERO_search = std::round(js.ZERO_search);
    js.zero_mode = js.ZERO_search == 0.0f ? 0 : 1;
  }
  if (js.FOM <= 1e-5f) js.FOM = 10.0f;
  search_state.unindexed_max1 = std::abs(js.N_IMP) + 1;
  search_state.unindexed_now1 = std::abs(js.N_IMP) + 1;
  search_state.unindexed_stepwise = js.N_IMP < 0 ? 1 : 0;

  // The observed lines.
  const bool per_line = std::fabs(js.EPS - 1.0f) <= 1e-5f;
  const float lambda = js.WAVE;
  int n = 0;
  search_state.tol_2theta = 0.0f;
  while (next_line(line)) {
    if (latx_string_utilities::is_blank(line)) continue;
    if (n == max_lines) {
      write_screen_line(" => Only the first 150 observed lines are read");
      break;
    }
    float position = 0, error = 0, extra1 = 0, extra2 = 0;
    bool read = false;
    if (per_line) {
      read = js.ISUP == 0   ? read_values(line, position, error)
             : js.ISUP == 1 ? read_values(line, position, error, extra1)
                            : read_values(line, position, error, extra1, extra2);
    } else {
      read = js.ISUP == 0   ? read_values(line, position)
             : js.ISUP == 1 ? read_values(line, position, extra1)
                            : read_values(line, position, extra1, extra2);
    }
    if (!read) return read_error(true);
    if (!sound_reals({{"position", position, no_limit}, {"error", error, max_listed}, {"extra column 1", extra1, no_limit},
                      {"extra column 2", extra2, no_limit}}))
      return;
    if (const std::string fault = position_fault(position, lambda); !fault.empty())
      return refuse_value("position", position, fault);
    if (position > max_listed)
      return refuse_value("position", position, "above " + latx_string_utilities::trim(runtime_format::free_form(max_listed)));
    ++n;
    ol.obs_d(n) = position;
    ol.obs_d_err(n) = error;
    ol.obs_raw(n) = position;
    ol.obs_extra1(n) = extra1;
    ol.obs_extra2(n) = extra2;
    if (per_line) {
      float t = 0.015f;
      switch (js.ITYPE) {
        case 1: t += 2 * error; break;
        case 2: t += error; break;
        case 3: t += 2 * error * lambda / (position * std::sqrt(4 * position * position - lambda * lambda)) * (180 / pi); break;
        default: {
          const float q = 1e-4f * position, e = 1e-4f * error;
          t += lambda * e * (180 / pi) / std::sqrt(q * (4 - lambda * lambda * q));
          break;
        }
      }
      search_state.tol_2theta = std::max(search_state.tol_2theta, t);
    }
  }
  ol.n_read = ol.n_lines_read = n;
  runtime_units::close(input_unit);
  if (n < 5) {
    write_screen_line(" => At least 5 observed lines are needed to index a pattern");
    stop_run(1);
    return;
  }
  if (!per_line) {
    if (js.EPS <= 1e-5f) js.EPS = 0.03f * js.WAVE / 1.540598f;
    search_state.tol_2theta = js.EPS + 0.015f;
    const float delta = (js.EPS / 2) * pi / 180;
    for (int i = 1; i <= n; ++i) {
      const float X = ol.obs_d(i);
      switch (js.ITYPE) {
        case 1: ol.obs_d_err(i) = js.EPS / 2; break;
        case 2: ol.obs_d_err(i) = js.EPS; break;
        case 3: ol.obs_d_err(i) = (X / lambda) * delta * std::sqrt(4 * X * X - lambda * lambda); break;
        default: ol.obs_d_err(i) = delta * (2 / lambda) * std::sqrt(X * (4 - lambda * lambda * X)); break;
      }
    }
    if (js.ITYPE == 3 && ol.obs_d(1) < ol.obs_d(2) && ol.obs_d(2) < ol.obs_d(3) && ol.obs_d(3) < ol.obs_d(4))
      for (int i = 1, j = n; i < j; ++i, --j) swap_lines(i, j);
  }
  sort_lines();
  list_input();
  convert_lines();
}

}  // namespace celfind_run
