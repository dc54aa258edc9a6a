// The pattern files of a directive: their names, the selection of the
// numors of each group, the calibration, the summation, the zero shift and
// the writing in the chosen format; the ".buf" list of the files and the
// calibration image of J5Q.

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "latx_console_messages.h"
#include "latx_string_utilities.h"
#include "latx_sxtal_geometry.h"
#include "numfetch.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace numfetch {

namespace {

namespace strings = latx_string_utilities;
namespace ldp = latx_diffraction_patterns;
using latx_console_messages::Error_Message;
using latx_console_messages::Info_Message;
using runtime_format::format_line;

constexpr int image_unit = 26;

// The calibration read in the run, kept from one directive to the next.
lid::Calibration_Type calibration;
bool calibration_available = false;

void screen(std::string_view text) { runtime_units::write_line(screen_unit, text); }
void log(std::string_view text) { runtime_units::write_line(log_unit, text); }

// Says on the screen and in the log that a file is not written and why; the
// run then fails.
void not_written(const std::string& name, const std::string& reason) {
  Error_Message(reason);
  screen(" => The file " + name + " is not written");
  log(" => The file " + name + " is not written: " + strings::trim(strings::adjustl(reason)));
  ++unwritten_files;
}

std::string file_name(const Run_Options& o, int l, int first) {
  const lid::Powder_Numor_Type& p = powder_numors(first);
  std::string name;
  const std::string code = strings::trim(o.code_name);
  if (o.label_temperature) {
    name = format_line("(A,I6.6,A,F6.1,A1)", code + "_", p.numor, "_", p.environment(3), "K");
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name[dot] = 'p';
    name = strings::trim(strings::pack_string(name));
  } else if (o.add_numors) {
    name = format_line("(A,I4.4)", code + "_", l);
  } else {
    name = format_line("(A,I6.6)", code + "_", p.numor);
  }
  if (o.det_number >= 1) name += format_line("(A,I3.3)", "_Det_", o.det_number);
  if (!o.out_format_given || o.out_format == 1)
    name += ".xys";
  else if (o.out_format == 0 || o.out_format == 2)
    name += ".dat";
  return name;
}

// Reads the calibration file of the directive; the library's message on
// failure, which leaves the calibration read before in use.
bool read_calibration(const Run_Options& o, const std::string& instrument) {
  if (o.cal_file.empty()) return false;
  lid::Calibration_Type read;
  lid::Read_Calibration_File(o.cal_file, instrument, read);
  if (lid::Err_Instrm) {
    Error_Message(strings::trim(lid::Err_Instrm_Mess));
    return false;
  }
  calibration = std::move(read);
  calibration_available = true;
  return true;
}

// The integer image of the J5Q calibration: 1000 x efficiency of the active cells.
void write_calibration_image() {
  if (runtime_units::open(image_unit, "calib_j5q.bin", {.status = "replace", .access = "stream"}) !=
      runtime_iostat::iostat_ok)
    return;
  std::vector<std::int32_t> image(128 * 128, 0);
  const bool sized = calibration.effic.allocated() && calibration.active.allocated() &&
                     calibration.effic.extent(1) >= 128 && calibration.effic.extent(2) >= 128;
  for (int j = 1; sized && j <= 128; ++j)
    for (int i = 1; i <= 128; ++i)
      if (calibration.active(i, j))
        image[static_cast<std::size_t>((j - 1) * 128 + (i - 1))] =
            static_cast<std::int32_t>(std::lround(1000.0f * calibration.effic(i, j)));
  runtime_units::write_items(image_unit, std::int32_t{128}, std::int32_t{128}, image);
  runtime_units::close(image_unit);
}

// False when the UB matrix is singular (said) or the input ended before the
// grid was chosen.
bool set_up_single_crystal(const Run_Options& o, const std::string& instrument) {
  screen(" => Now we have to construct I(qh,qk,ql)");
  const lid::SXTAL_Numor_Type& first = sxtal_numors(1);
  lid::init_err_instrm();
  if (o.ub_given) {
    lid::Set_Instrument_UB(o.ub_wave_given ? o.ub_wave : first.wavelength, o.ub_matrix);
  } else {
    latx_math_3d::mat3<float> setting{};
    for (int i = 1; i <= 3; ++i) setting(i, i) = 1.0f;
    lid::Set_Instrument_UB(first.wavelength, first.ub, setting);
  }
  if (lid::Err_Instrm) {
    Error_Message(strings::trim(lid::Err_Instrm_Mess) + (o.ub_given ? ": " + o.ub_file : std::string()));
    return false;
  }
  if (instrument == "J41")
    latx_sxtal_geometry::Set_Detector_Geometry(760.0f, 2.5f, 1.56f, 640, 256, 3);
  else
    latx_sxtal_geometry::Set_Detector_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
  return Build_HKL_Volume(std::span<const lid::SXTAL_Numor_Type>(&sxtal_numors(1), static_cast<std::size_t>(n_read)),
                          n_read);
}

}  // namespace

bool Write_Output_Files(int n, const latx::barray1<int>& group, int n_files) {
  const Run_Options& o = run_options;
  const std::string instrument = strings::trim(strings::u_case(o.instrument));
  const std::string code = strings::trim(o.code_name);
  if (!o.is_powder) {
    return n < 1 || n_files < 1 || set_up_single_crystal(o, instrument);
  }
  if (n_files > 5) {
    runtime_units::close(buffer_unit);
    runtime_units::open(buffer_unit, code + ".buf", {.status = "replace"});
    log("");
    log(" => The buffer file: " + code + ".buf  has been created");
    log("");
  }
  const std::span<const lid::Powder_Numor_Type> numors(n >= 1 ? &powder_numors(1) : nullptr,
                                                       static_cast<std::size_t>(std::max(n, 0)));
  const std::optional<float> norm_signed =
      o.norm_value > 0.01f ? std::optional<float>(o.norm_signed) : std::nullopt;
  const std::optional<float> norm_magnitude =
      o.norm_value > 0.01f ? std::optional<float>(std::fabs(o.norm_value)) : std::nullopt;
  for (int l = 1; l <= n_files; ++l) {
    int first = 0;
    for (int k = 1; k <= n && first == 0; ++k)
      if (group(k) == l) first = k;
    if (first == 0) continue;
    const std::string name = file_name(o, l, first);
    std::vector<bool> flags(static_cast<std::size_t>(n), false);
    for (int k = 1; k <= n; ++k) flags[static_cast<std::size_t>(k - 1)] = group(k) == l;
    std::unique_ptr<bool[]> active(new bool[std::max(n, 1)]);
    for (int k = 0; k < n; ++k) active[k] = flags[static_cast<std::size_t>(k)];
    const std::span<const bool> active_span(active.get(), static_cast<std::size_t>(n));

    ldp::Diffraction_Pattern pattern;
    const lid::Calibration_Type* cal = nullptr;
    if (instrument == "J4Q" || instrument == "J53") {
      if (read_calibration(o, instrument)) {
        screen(" => Calibration file: " + o.cal_file);
        log("");
        log(" => Calibration file: " + o.cal_file);
      }
      if (calibration_available) cal = &calibration;
      std::optional<bool> angles, order;
      if (cal && o.use_cal_angles) angles = true;
      else if (cal && o.permute_alphas) order = true;
      lid::Sum_Numors_To_Pattern(numors, n, active_span, pattern, norm_signed, {}, cal, angles, order);
    } else if (instrument == "J4P") {
      read_calibration(o, instrument);
      lid::Sum_Numors_To_Pattern(numors, n, active_span, pattern, norm_magnitude, {},
                                 calibration_available ? &calibration : nullptr);
    } else if (instrument == "J5Q") {
      // The image shows the calibration in use, which may be one an earlier directive read.
      read_calibration(o, instrument);
      if (!o.cal_file.empty() && calibration_available) write_calibration_image();
      Vertical_Integration(numors, n, active_span, o.excluded_tubes, pattern, norm_magnitude, o.central_percent,
                           calibration_available ? &calibration : nullptr);
    } else if (instrument == "J8") {
      read_calibration(o, instrument);
      lid::Sum_Numors_To_Pattern(numors, n, active_span, pattern, norm_magnitude,
                                 o.det_number >= 1 ? std::optional<int>(o.det_number) : std::nullopt,
                                 calibration_available ? &calibration : nullptr);
    } else {
      Info_Message("Not yet implemented");
      return true;
    }
    if (lid::Err_Instrm) {
      // Nothing is made of the group: its file is neither written nor listed.
      not_written(name, strings::trim(lid::Err_Instrm_Mess));
      continue;
    }
    screen(" => Writing file: " + name);
    log(" => Writing file: " + name);
    if (!pattern.x.allocated() || pattern.npts < 1) {
      // The list of files stays open to the end of the run: a later directive's files go on it too.
      if (runtime_units::unit_opened(buffer_unit)) runtime_units::write_line(buffer_unit, name);
      continue;
    }
    for (int i = 1; i <= pattern.x.extent(1); ++i) pattern.x(i) += o.zero_shift;
    const float low = o.xmin_given ? o.xmin : pattern.xmin;
    const float high = o.xmax_given ? o.xmax : pattern.xmax;
    // One exclusion flag per point: the cells of -cex, none beyond them.
    std::unique_ptr<bool[]> excluded(new bool[std::max(pattern.npts, 6400)]());
    for (int i = 1; i <= 6400; ++i) excluded[i - 1] = o.excluded_cells(i);
    const std::span<const bool> excluded_span(excluded.get(), static_cast<std::size_t>(std::max(pattern.npts, 6400)));
    if (!o.out_format_given || o.out_format == 1)
      ldp::Write_Pattern_XYSigma(name, pattern, excluded_span, low, high);
    else if (o.out_format == 2)
      ldp::Write_Pattern_Monitor_Format(name, pattern, excluded_span, low, high);
    else if (o.out_format == 0)
      ldp::Write_Pattern_Free(name, pattern, excluded_span, low, high);
    if (ldp::Err_Pattern) {
      // A file that could not be made is said, kept off the list of files and fails the run.
      not_written(name, strings::trim(ldp::Err_Pattern_Mess));
      continue;
    }
    if (runtime_units::unit_opened(buffer_unit)) runtime_units::write_line(buffer_unit, name);
  }
  return true;
}

}  // namespace numfetch
