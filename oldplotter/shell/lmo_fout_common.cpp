// What the writers share.
#include "lmo_fout.h"
#include "lmo_fout_internal.h"

#include "lmo_file.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace lmo_fout::detail {

namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// The characters of v written with d decimals, without leading blanks.
int written_width(double v, int d) {
  // The field of 60 columns leaves ample room, so the trimmed length is the real width: -12.5 with
  // 2 decimals gives "-12.50", hence 6.
  const std::string field = runtime_format::format_line("(F60." + std::to_string(d) + ")", v);
  return static_cast<int>(trimmed(macros::left_adjusted(field)).size());
}

// Testing the two extremes is enough: at fixed decimals the longest text belongs to the largest
// value or, with its sign, to the most negative. Both start at 0, so an empty column measures as
// zero.
int widest(const column_range& values, int d) {
  return std::max(written_width(values.low, d), written_width(values.high, d));
}

}  // namespace

// Widens the field and keeps the decimals: with w 15 and d 5, 1234567890.5 takes 16 characters and
// gives F16.5.
std::string fitted_f(int w, int d, const column_range& values, int blanks) {
  return "F" + std::to_string(std::max(w, widest(values, d) + blanks)) + "." + std::to_string(d);
}

// Keeps the width and gives up decimals instead: the same 1234567890.5 with w 15 and d 5 gives
// F15.4. The count of decimals stops at 0.
std::string fitted_decimals(int w, int d, const column_range& values) {
  while (d > 0 && widest(values, d) > w) --d;
  return "F" + std::to_string(w) + "." + std::to_string(d);
}

int fitted_i(int w, const column_range& values, int blanks) {
  const auto digits = [](double v) {
    // Rounding comes before counting, since it can add a digit: 9.7 becomes 10 and needs 2. Values
    // below 10 skip the logarithm, which has no finite result for 0.
    const double r = std::fabs(std::floor(v + 0.5));
    return (r < 10.0 ? 1 : static_cast<int>(std::floor(std::log10(r))) + 1) + (std::floor(v + 0.5) < 0.0 ? 1 : 0);
  };
  return std::max({w, digits(values.low) + blanks, digits(values.high) + blanks});
}
using runtime_format::format_line;

const std::string rule = "!" + std::string(80, '-');

std::string without_directory(const std::string& path) {
  std::string name, directory;
  macros::get_name_directory(trimmed(path), name, directory);
  return name;
}

// Expects a name already freed of its directory, since a point in a folder name would be taken for
// the extension's. "scan.01.xy" gives "scan.01".
std::string before_extension(const std::string& name) {
  const auto point = name.rfind('.');
  return point == std::string::npos ? name : name.substr(0, point);
}

int current_pattern(bool command) {
  // A command file works on the pattern it read last; the scans of one 2M5 file are one read,
  // whose current scan is the one shown, with its legend.
  const bool last_read = command && !lf::scan_2m5_mode;
  // With no file on screen the number is raised to 1, then the range check turns it into 0 if the
  // store is empty. Callers must test for 0 before indexing a pattern.
  const int p = last_read ? lp::nb_patterns : std::max(lf::num_file_on_screen, 1);
  return p >= 1 && p <= lp::nb_patterns ? p : 0;
}

double count_of(int i, int p) { return lp::linear_y(lp::Y(i, p), lp::X(i, p)); }

// Without separate sigma arrays, column 1 serves whatever pattern is asked for.
double sigma_of(int i, int p) { return lp::sigma_arrays ? lp::sigma(i, p) : lp::sigma(i, 1); }

bool has_sigmas(int p) { return lp::sigma_read(p) == 1; }

std::string legend_of(int p) {
  const std::string legend = trimmed(lp::data_file_features(p).short_name);
  return legend.empty() ? trimmed(lp::data_file_features(p).title) : legend;
}

std::string wave_fields(int p) {
  // A pattern number out of range reads as wavelength 0, which selects the plotter's pair below.
  const float own = p >= 1 && p <= lp::Max_Patterns ? lp::longueur_d_onde(p) : 0.0f;
  // A wavelength given to the pattern alone (a WAVE command, the wavelength dialog) is the one its
  // data were converted with: the header names it, not a wavelength of another file.
  if (own < 1.0e-6f || std::fabs(own - lf::wavelength) <= lp::wavelength_tolerance)
    return format_line("(3(2X,F10.5))", lf::wavelength, lf::lambda2, lf::ratio_l2_l1);
  return format_line("(3(2X,F10.5))", own, 0.0f, 0.5f);
}

std::string padded(const std::string& text, std::size_t width) {
  // The cut comes first so that the unsigned subtraction below cannot wrap.
  std::string t = text.substr(0, width);
  return t + std::string(width - t.size(), ' ');
}

namespace {

void written(const std::string& name) {
  last_written = name;
  lp::ok = true;
  if (lp::write_log_file) menu_module::write_log_file(" > " + name + " written");
}

// Returns false so that a writer can report and leave in one statement; last_written keeps the
// last successful name.
bool failed(const std::string& name, const std::string& caption = "Lumeo message:", const std::string& reason = "") {
  if (reason.empty())
    macros::show_message("! The file " + name + " cannot be written !", caption);
  else
    macros::report_unwritten_file(name, reason, caption);
  lp::ok = false;
  return false;
}

}  // namespace

}  // namespace lmo_fout::detail

namespace lmo_fout {

bool commit_file(const std::string& name, const std::string& text, const std::string& caption) {
  // An empty reason means success. The writers clear lp::ok on entry, so it becomes true only once
  // the file is in place.
  if (const std::string reason = macros::write_whole_file(name, text); !reason.empty())
    return detail::failed(name, caption, reason);
  detail::written(name);
  return true;
}

}  // namespace lmo_fout

namespace lmo_fout::detail {

bool append_file(const std::string& name, const std::string& text) {
  // The old content and the new block are put in place together.
  std::string old;
  if (std::filesystem::exists(name)) {
    // A successful call does not reset errno, so an earlier error could otherwise remain in it.
    errno = 0;
    std::ifstream in(name, std::ios::binary);
    // Opening a folder for reading can succeed on some systems, hence the separate test.
    if (!in || std::filesystem::is_directory(name))
      return failed(name, "Lumeo message:", macros::write_failure_reason(name));
    old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return commit_file(name, old + text);
}

bool choose_save_file(std::string& remembered, const std::string& title, const std::string& description,
                      const std::string& pattern, const std::string& extension) {
  // The dialog works on a copy, so cancelling leaves the remembered name untouched.
  std::string name = remembered;
  if (!sk::get_save_file_name(name, title, lp::last_dir, description, pattern)) return false;
  name = trimmed(name);
  if (name.empty()) return false;
  std::string file, directory;
  macros::get_name_directory(name, file, directory);
  macros::test_extension(file, extension);
  // Joined without a separator: the directory has to carry its own. The result is also the path
  // the caller then writes to.
  name = directory + file;
  remembered = name;
  lp::current_file = file;
  if (!directory.empty()) lp::last_dir = directory;
  return true;
}

void inform(const std::string& text) { macros::show_message(text, "Lumeo message:", false); }

bool ask_yes(const std::string& text, const std::string& caption) {
  if (lp::command_file_run) {
    std::fprintf(stderr, "%s %s\n", trimmed(caption).c_str(), trimmed(text).c_str());
    return true;
  }
  // Any result other than ResultNo counts as Yes.
  return sk::message_box(text, caption, sk::BoxYesNo | sk::BoxIconQuestion) != sk::ResultNo;
}

bool may_replace(const std::string& name, bool command) {
  // A folder in the file's place is no file to replace: the write says so.
  std::error_code error;
  // With the error code, a failed lookup does not throw but reads as absent, and the write goes
  // ahead to report its own failure.
  if (command || !std::filesystem::exists(name, error) || std::filesystem::is_directory(name, error)) return true;
  return ask_yes("The file " + name + " exists: replace it ?", "Lumeo message:");
}

}  // namespace lmo_fout::detail
