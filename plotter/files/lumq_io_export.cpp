// The export of a shown profile as a free-format (.dat) or an XYDATA (.xys)
// data file.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "lumq_checked_write.h"
#include "lumq_io_files.h"
#include "lumq_profiles.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace lumq_io_files {

namespace lsu = latx_string_utilities;
namespace lpr = lumq_profiles;
namespace rf = runtime_format;
using latx_gui_messages::Error_Message;

namespace {

constexpr int export_dialog = 183;
constexpr int xmin_field = 1674, xmax_field = 1681, a_field = 1685, b_field = 1686;

// The profile to save: the first one shown, else the first one; 0 when none is loaded.
int saved_profile() {
  for (int i = 1; i <= lpr::nprof; ++i)
    if (lpr::shown(i)) return i;
  return lpr::nprof >= 1 ? 1 : 0;
}

// The file to write chosen by the user, with the extension appended when its name has no "."; empty
// when the user cancelled or does not want to replace the file.
std::string chosen_output(const char* filter, const char* extension, const char* overwrite_title) {
  std::string name;
  gui::WSelectFile(filter, gui::SelectSave, name, "Export Pattern File");
  if (gui::WCommonDialogResult() != 1) return {};
  name = lsu::trim(name);
  // Only the name itself counts, not a "." in the name of a folder.
  const std::size_t folder_end = name.find_last_of("/\\");
  if (name.find('.', folder_end == std::string::npos ? 0 : folder_end + 1) == std::string::npos) name += extension;
  // A folder in the file's place is no file to replace: the write says so.
  std::error_code error;
  if (runtime_system::file_exists(name) && !std::filesystem::is_directory(name, error)) {
    gui::WMessageBox(gui::BoxYesNo, gui::IconQuestion, 1, "The file exist,\rDo you want overwrite it?",
                     overwrite_title);
    if (gui::WDialogExitButton() != 1) return {};
  }
  return name;
}

// Writes the lines to the file, put in place whole; false, after the message (the kind's text,
// then which file and why), when it cannot be written.
bool written(const std::string& path, const std::vector<std::string>& lines, const std::string& kind_failure) {
  const std::string failure = lumq_checked_write::write_lines(path, lines);
  if (!failure.empty()) Error_Message(kind_failure + " " + failure);
  return failure.empty();
}

// The characters of v written with d decimals, without leading blanks.
int written_width(double v, int d) {
  return static_cast<int>(lsu::trim(lsu::adjustl(rf::format_line("(F60." + std::to_string(d) + ")", v))).size());
}

// The format of the intensity lines: ten fields of eight columns, their decimals by the largest
// intensity, rounded; wider fields where a value would not fit with a blank before it.
std::string intensity_format(std::span<const float> values) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const long m = std::lround(std::clamp(*high, -1.0e9f, 1.0e9f));
  const int d = m < 0 || m >= 10000 ? 1 : m >= 1000 ? 2 : m >= 100 ? 3 : 4;
  const int w = std::max({8, written_width(*low, d) + 1, written_width(*high, d) + 1});
  return "(10F" + std::to_string(w) + "." + std::to_string(d) + ")";
}

// The format of the range line, (3(1X,F14.6),2X,A), each field wider where a value would not fit.
std::string range_format(float first, float step, float last) {
  const int w = std::max({14, written_width(first, 6), written_width(step, 6), written_width(last, 6)});
  return "(3(1X,F" + std::to_string(w) + ".6),2X,A)";
}

// The standard deviation of point i: the root of the variance, or of the intensity when the
// profile carries no deviations.
float deviation(const lpr::Diffraction_Pattern& p, int i) {
  if (i > static_cast<int>(p.sigma.size())) return std::sqrt(std::fabs(p.y(i)));
  return p.sigma_is_variance ? std::sqrt(std::max(p.sigma(i), 0.0f)) : p.sigma(i);
}

double field_real(int field, double fallback) {
  double value = fallback;
  gui::WDialogGetReal(field, value);
  return value;
}

constexpr const char* bound_format = "(F12.4)";

// The range of the export as the dialog gives it: a bound the user left as it was put keeps every
// point on its side (the field shows the profile's end rounded to four decimals, which a point
// of single precision may lie beyond); a bound typed takes the points whose x the field would
// show within it, to its four decimals.
struct Export_Range {
  double low, high;
  bool holds(float x) const { return x >= low && x <= high; }
};

Export_Range export_range(double xmin, double xmax, float preset_min, float preset_max) {
  const auto shown = [](double v) { return rf::format_line(bound_format, v); };
  constexpr double half_digit = 0.5e-4;
  const double infinity = std::numeric_limits<double>::infinity();
  return {shown(xmin) == shown(preset_min) ? -infinity : xmin - half_digit,
          shown(xmax) == shown(preset_max) ? infinity : xmax + half_digit};
}

void register_export_dialog() {
  const auto real = [](int id, const char* caption, bool beside) {
    return gui::DialogField{.id = id, .kind = gui::FieldReal, .caption = caption, .beside = beside,
                            .format = bound_format, .width = 12};
  };
  gui::WDialogRegister({export_dialog,
                        "Export Data as *.xys",
                        {real(xmin_field, "Xmin", false),
                         real(xmax_field, "Xmax", true),
                         {.id = 1001, .kind = gui::FieldGroup, .caption = "Subtract a linear background"},
                         {.id = 1002, .kind = gui::FieldStatic, .caption = "Backg=  A  *  X  +  B", .parent = 1001},
                         {.id = a_field, .kind = gui::FieldReal, .caption = "A", .parent = 1001, .text = "0.0",
                          .format = "(F12.6)", .width = 12},
                         {.id = b_field, .kind = gui::FieldReal, .caption = "B", .parent = 1001, .beside = true,
                          .text = "0.0", .format = "(F12.4)", .width = 12},
                         {.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true},
                         {.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true}}});
}

}  // namespace

void Save_FreeFormat_File() {
  const std::string path =
      chosen_output("Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", ".dat", "Overwrite DAT file?");
  if (path.empty()) return;
  const int s = saved_profile();
  if (s == 0 || lpr::profiles(s).npts < 2) {
    Error_Message("Number of Points to Save was Wrong!");
    return;
  }
  const lpr::Diffraction_Pattern& p = lpr::profiles(s);
  const int n = p.npts;
  const std::span<const float> x = lpr::points(p.x, n), y = lpr::points(p.y, n);
  const float step = (p.xmax - p.xmin) / static_cast<float>(n - 1);
  const auto grid = [&](int j) { return p.xmin + static_cast<float>(j - 1) * step; };
  // Points on the constant step already (within a thousandth of it, the rounding of their x) are
  // written as they are; others are resampled onto it by the cubic spline through them.
  bool on_grid = true;
  for (int j = 1; j <= n && on_grid; ++j)
    on_grid = std::abs(x[static_cast<std::size_t>(j - 1)] - grid(j)) <= 1.0e-3f * std::abs(step);
  std::vector<float> resampled(y.begin(), y.end());
  if (!on_grid) {
    std::vector<float> d2(static_cast<std::size_t>(n));
    latx_math_general::second_derivative(x, y, n, d2);
    for (int j = 1; j <= n; ++j)
      latx_math_general::splint(x, y, d2, n, grid(j), resampled[static_cast<std::size_t>(j - 1)]);
  }
  std::vector<std::string> lines = {rf::format_line(range_format(p.xmin, step, p.xmax), p.xmin, step, p.xmax,
                                                    lsu::trim(p.title))};
  for (std::string& line : rf::format_records(intensity_format(resampled), resampled))
    lines.push_back(std::move(line));
  written(path, lines, "Unable to write Free Format Pattern File!");
}

void Save_XYS_File() {
  const int s = saved_profile();
  if (s == 0) {
    Error_Message("Number of Points to Save was Wrong!");
    return;
  }
  const lpr::Diffraction_Pattern& p = lpr::profiles(s);
  register_export_dialog();
  gui::WDialogLoad(export_dialog);
  gui::WDialogPutReal(xmin_field, p.xmin);
  gui::WDialogPutReal(xmax_field, p.xmax);
  gui::WDialogShow(gui::DialogModal);
  const bool accepted = gui::WDialogExitButton() == 1;
  const double xmin = field_real(xmin_field, p.xmin), xmax = field_real(xmax_field, p.xmax);
  const double a = field_real(a_field, 0.0), b = field_real(b_field, 0.0);
  gui::WDialogUnload(export_dialog);
  if (!accepted) return;
  const std::string path = chosen_output("XY Pattern File Format (*.xys)|*.xys|", ".xys", "Overwrite XY file?");
  if (path.empty()) return;
  const std::string scat_var = lsu::trim(p.scat_var);
  std::vector<std::string> lines = {"XYDATA",
                                    "TITLE: " + lsu::trim(p.title),
                                    "! File saved from Lumeo-2006",
                                    "! File name: " + path,
                                    "! Scattering variable: " + scat_var,
                                    "! " + scat_var + "     Intensity"};
  const Export_Range range = export_range(xmin, xmax, p.xmin, p.xmax);
  // (F14.4,2X,2F16.4), each field wider where a value would not fit with a blank before it.
  int x_width = 14, y_width = 16;
  for (int i = 1; i <= p.npts && i <= static_cast<int>(p.x.size()); ++i) {
    const float x = p.x(i);
    if (!range.holds(x)) continue;
    x_width = std::max(x_width, written_width(x, 4));
    const float y = p.y(i) - static_cast<float>(a * x + b);
    y_width = std::max({y_width, written_width(y, 4) + 1, written_width(deviation(p, i), 4) + 1});
  }
  const std::string xys_format =
      "(F" + std::to_string(x_width) + ".4,2X,2F" + std::to_string(y_width) + ".4)";
  for (int i = 1; i <= p.npts && i <= static_cast<int>(p.x.size()); ++i) {
    const float x = p.x(i);
    if (!range.holds(x)) continue;
    const float background = static_cast<float>(a * x + b);
    lines.push_back(rf::format_line(xys_format, x, p.y(i) - background, deviation(p, i)));
  }
  written(path, lines, "Unable to write XY Pattern File!");
}

}  // namespace lumq_io_files
