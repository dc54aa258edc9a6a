// The raw scan files of the multi-detector powder diffractometers: every scan
// step holds the counts of all detectors, and every detector becomes a profile.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_diffraction_patterns.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_initialize.h"
#include "lumq_io_files.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"
#include "runtime_system.h"

namespace lumq_io_files {

namespace lsu = latx_string_utilities;
namespace ldp = latx_diffraction_patterns;
namespace li = lumq_initialize;
namespace lpr = lumq_profiles;
using latx_gui_messages::Error_Message;

namespace {

constexpr int correct_field = 1525, uncorrected_field = 1526;
constexpr int header_lines = 12;

void register_dialog() {
  gui::WDialogRegister(
      {Raw_Data_Dialog,
       "Raw Data (Efficiency Correction)",
       {{.id = 1524, .kind = gui::FieldGroup, .caption = "Efficiency"},
        {.id = correct_field, .kind = gui::FieldRadio, .caption = "Correct for Efficiency", .parent = 1524},
        {.id = uncorrected_field, .kind = gui::FieldRadio, .caption = "DO NOT correct for Efficiency", .parent = 1524,
         .checked = true},
        {.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true}}});
}

// The free-format numbers at the start of a text, up to the first word that is not one.
std::vector<double> numbers_of(const std::string& text) {
  std::vector<double> values;
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == ',' || *p == '\r')) ++p;
    if (p == end) break;
    double v = 0.0;
    // std::from_chars takes no leading "+", so the sign is stepped over first.
    const char* start = *p == '+' ? p + 1 : p;
    const auto [next, error] = std::from_chars(start, end, v);
    // A number has to end at a separator or at the end of the text. "12.5, +3 4x 7" gives 12.5 and
    // 3: the word "4x" ends the reading, and the 7 after it is not reached.
    if (error != std::errc() || (next < end && *next != ' ' && *next != '\t' && *next != ',' && *next != '\r')) break;
    values.push_back(v);
    p = next;
  }
  return values;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// The n values of a header line, or fallback for each when the line does not hold n numbers.
std::vector<double> header_values(const std::string& line, int n, double fallback) {
  std::vector<double> values = numbers_of(line);
  // A short line is not filled up: with n = 50 and 49 numbers, all 50 values become the fallback.
  // Numbers beyond n are dropped.
  if (static_cast<int>(values.size()) < n) return std::vector<double>(static_cast<std::size_t>(n), fallback);
  values.resize(static_cast<std::size_t>(n));
  return values;
}

}  // namespace

int Raw_Detector_Count(const std::string& name) {
  if (name.find(".q88") != std::string::npos) return 70;
  if (name.find(".7m5o") != std::string::npos) return 20;
  return 50;
}

void Read_Raw_Data_File(const std::string& name, int n, int& count, bool& failed, std::string& message) {
  // Failure is assumed until the last statement. The whole file is parsed and checked before a
  // profile slot is touched, so a failed reading leaves count and the loaded profiles as they
  // were.
  failed = true;
  const std::string file = lsu::trim(name);
  if (!runtime_system::file_exists(file)) {
    message = "ERROR 00: File not found";
    return;
  }
  std::ifstream in(file);
  if (!in) {
    message = "Error open file";
    return;
  }
  const std::size_t at = file.rfind(li::Dir_Separator);
  const std::string directory = at == std::string::npos ? std::string() : file.substr(0, at);
  const std::string short_name = at == std::string::npos ? file : file.substr(at + li::Dir_Separator.size());

  // The header: a line that cannot be read ends the reading with its message.
  static const char* const header_faults[header_lines] = {
      "ERROR: Reading line #1", "ERROR: Reading line #2: wavelength", nullptr,
      "ERROR: Reading line #4:", "ERROR: Reading line #5: detectors shift", "ERROR: Reading line #6: alpha1 divergency",
      "ERROR: Reading line #7: monitor value", "ERROR: Reading line #8: omega",
      "ERROR: Reading line #9: sample temperature", "ERROR: Reading line #10: sample owner", nullptr,
      "ERROR: Reading line #12: descriptors"};
  std::string header[header_lines];
  for (int l = 0; l < header_lines; ++l) {
    if (std::getline(in, header[l])) continue;
    if (header_faults[l]) {
      message = header_faults[l];
      return;
    }
    in.clear();
  }
  double wavelength = 0.0;
  // A line without the mark leaves the wavelength at 0 and is no error; a mark with no number
  // after it is one.
  if (header[1].find("lambda :") != std::string::npos) {
    const std::vector<double> v = numbers_of(header[1].substr(header[1].find(':') + 1));
    if (v.empty()) {
      message = header_faults[1];
      return;
    }
    wavelength = v.front();
  }
  // Values of zero or less become 1, which also keeps the division of the counts below from
  // dividing by zero. With the correction switched off, every efficiency is 1 and the counts stay
  // as read.
  std::vector<double> efficiency = header_values(header[3], n, 1.0);
  for (double& e : efficiency)
    if (e <= 0.0 || !Raw_Efficiency_On) e = 1.0;
  const std::vector<double> shift = header_values(header[4], n, 0.0);

  // The data: one step a non-blank line, the angle, the n counts and the temperature.
  std::vector<std::vector<double>> steps;
  // The count starts after the header and includes blank lines, so the number in a message is the
  // line's place in the file.
  int line_number = header_lines;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (blank(line)) continue;
    std::vector<double> v = numbers_of(line);
    if (static_cast<int>(v.size()) < n + 2) {
      message = ("ERROR: Reading line #" + std::to_string(line_number) + ": the angle, " +
                                    std::to_string(n) + " counts and the temperature of a step expected");
      return;
    }
    // Extra numbers are cut off, so that the last element is the temperature: with n = 50 a step
    // keeps 52 values, the angle at 0, the counts at 1 to 50 and the temperature at 51.
    v.resize(static_cast<std::size_t>(n) + 2);
    steps.push_back(std::move(v));
  }
  if (steps.empty()) {
    message = "ERROR: no scan step in the file " + short_name;
    return;
  }
  // The detectors go in together or not at all, so the room is checked before the first slot is
  // cleared.
  if (count + n > lpr::Max_Profiles) {
    message = Store_Full_Message;
    return;
  }
  // Each profile gets the mean temperature of the scan; the test for an empty scan above keeps the
  // divisor from being zero.
  double temperature = 0.0;
  for (const auto& s : steps) temperature += s.back();
  temperature /= static_cast<double>(steps.size());

  const int npts = static_cast<int>(steps.size());
  for (int k = 1; k <= n; ++k) {
    ldp::Diffraction_Pattern& p = lpr::profiles(count + k);
    lpr::Profile_Refl_Type& r = lpr::profile_refl(count + k);
    lpr::Clear_Profile(p);
    lpr::Clear_Profile_Refl(r);
    char number[16];
    std::snprintf(number, sizeof number, "%6d", k);
    lsu::assign_text(p.title, "Detector No. " + std::string(number) + " of " + short_name);
    lsu::assign_text(p.scat_var, "2theta");
    p.conv(1) = p.conv(2) = static_cast<float>(wavelength);
    p.t_sample = static_cast<float>(temperature);
    p.npts = npts;
    p.x.allocate(latx::bounds{1, npts});
    p.y.allocate(latx::bounds{1, npts});
    p.has_x = p.has_y = true;
    // Detectors count from 1 in the step, where element 0 is the angle, but from 0 in shift and
    // efficiency. For detector 2, an angle of 10.0 with shift 0.5 gives x = 9.5, and 120 counts
    // with efficiency 0.8 give y = 150.
    for (int i = 1; i <= npts; ++i) {
      const std::vector<double>& s = steps[static_cast<std::size_t>(i - 1)];
      p.x(i) = static_cast<float>(s[0] - shift[static_cast<std::size_t>(k - 1)]);
      p.y(i) = static_cast<float>(s[static_cast<std::size_t>(k)] / efficiency[static_cast<std::size_t>(k - 1)]);
    }
    const auto [xmin, xmax] = std::minmax_element(p.x.begin(), p.x.end());
    const auto [ymin, ymax] = std::minmax_element(p.y.begin(), p.y.end());
    p.xmin = *xmin;
    p.xmax = *xmax;
    p.ymin = *ymin;
    p.ymax = *ymax;
    lsu::assign_text(r.source_name, short_name);
    r.source_dir = directory;
    lsu::assign_text(r.kind, "RAW");
    // The bounds 1 to 0 make empty arrays: a raw profile has no reflections.
    for (latx::barray1<int>* a : {&r.ref_code, &r.ref_phase}) a->allocate(latx::bounds{1, 0});
    r.ref_pos.allocate(latx::bounds{1, 0});
    r.ref_label.allocate(latx::bounds{1, 0});
    lpr::has_calc(count + k) = false;
  }
  count += n;
  failed = false;
}

void Open_Raw_Data_File(const std::string& name) {
  std::string file = lsu::trim(name);
  const std::size_t nul = file.find('\0');
  // A name followed by a NUL and one more character is cut at the NUL; a NUL still left after that
  // is taken as a sign of several names.
  if (nul != std::string::npos && nul + 2 == file.size()) file.resize(nul);
  if (file.find('\0') != std::string::npos) {
    Error_Message("Trying to select more than one file!");
    return;
  }
  register_dialog();
  gui::WDialogLoad(Raw_Data_Dialog);
  gui::WDialogPutRadioButton(Raw_Efficiency_On ? correct_field : uncorrected_field);
  gui::WDialogShow(gui::DialogModal);
  int choice = 0;
  gui::WDialogGetRadioButton(correct_field, choice);
  // The choice has to be stored before the reading, which takes it from this variable; it also
  // presets the dialog the next time.
  Raw_Efficiency_On = choice == 1;
  gui::WDialogUnload(Raw_Data_Dialog);

  // The reader raises nprof itself, so the old count is kept to go back to.
  const int loaded = lpr::nprof;
  const int n = Raw_Detector_Count(file);
  Read_Raw_Data_File(file, n, lpr::nprof, File_Error, File_Error_Mess);
  if (File_Error) {
    Error_Message(lsu::trim(File_Error_Mess));
    lpr::nprof = loaded;
    return;
  }
  // Only the new slots are checked. One failure drops the whole file, as nprof returns to its old
  // value and the new slots fall outside the count.
  for (int slot = loaded + 1; slot <= lpr::nprof; ++slot) {
    lumq_xspace::Check_Profile_Xspace(lpr::profiles(slot), lpr::profile_refl(slot), File_Error, File_Error_Mess);
    if (File_Error) {
      Error_Message(lsu::trim(File_Error_Mess));
      lpr::nprof = loaded;
      return;
    }
  }
}

}  // namespace lumq_io_files
