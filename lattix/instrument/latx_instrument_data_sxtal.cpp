// Single-crystal numor readers: the entry point by instrument name, the
// whole-file readers of J1, J43 and J42, and the J41 reader, which keeps its
// file connected and reads only the frames asked for.
#include <algorithm>
#include <vector>

#include "latx_instrument_data.h"
#include "latx_instrument_data_internal.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;
using detail::f_value;
using detail::i_value;

namespace {

// What distinguishes the whole-file readers.
struct sxtal_reader {
  const char* instrument;      // looked for in columns 1-4 of A block 1
  bool detector_test;          // I(2) must be 2 (an area detector)
  bool flexible_frames;        // frames of 4, 5 or more values (J1, J43); else exactly n_angles + 3
};

std::string frame_message(int frame, int numor) {
  return "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " + detail::i5_text(frame) +
         ", Numor:" + detail::six_digits(numor);
}

// True when columns 1-4 of the text of A block 1 hold the instrument name.
bool a1_holds(std::span<const std::string> lines, std::string_view instrument) {
  int n_chars = 0;
  std::string text;
  detail::read_a(lines, 1, n_chars, text);
  return text.substr(0, 4).find(instrument) != std::string::npos;
}

// numor, instrm, header, title and scan_type from the R and A blocks; with
// q_default a blank scan type of a non-empty A block 2 becomes "q-scan".
void read_header_texts(std::span<const std::string> lines, SXTAL_Numor_Type& numor, bool q_default) {
  detail::read_r(lines, 1, numor.numor);
  int n_chars = 0;
  std::string text;
  detail::read_a(lines, 1, n_chars, text);
  if (n_chars >= 1) {
    lsu::assign_text(numor.instrm, text.substr(0, 4));
    lsu::assign_text(numor.header, detail::header_text(text));
  }
  detail::read_a(lines, 2, n_chars, text);
  if (n_chars >= 1) {
    lsu::assign_text(numor.title, text.substr(0, 32));
    lsu::assign_text(numor.scan_type, text.substr(72, 8));
    if (q_default && lsu::is_blank(numor.scan_type)) lsu::assign_text(numor.scan_type, "q-scan");
  }
}

// The fields of I block 1, just read.
void copy_i_fields(SXTAL_Numor_Type& numor) {
  if (Num_Int < 1) return;
  numor.principal_angle = i_value(4);
  numor.n_angles = i_value(5);
  numor.n_frames = i_value(7);
  numor.calc_angle_type = i_value(9);
  numor.n_pixels = i_value(24);
  for (int k = 1; k <= 7; ++k) numor.icodes(k) = i_value(24 + k);
}

// The fields of F block 1.
void read_f_fields(std::span<const std::string> lines, SXTAL_Numor_Type& numor) {
  detail::read_f(lines, 1);
  if (Num_Real < 1) return;
  for (int k = 1; k <= 3; ++k) {
    numor.hkl_min[static_cast<std::size_t>(k - 1)] = f_value(k);
    numor.hkl_max[static_cast<std::size_t>(k - 1)] = f_value(21 + k);
    numor.delta_hkl[static_cast<std::size_t>(k - 1)] = f_value(24 + k);
    numor.scans(k) = f_value(35 + k);
  }
  for (int k = 1; k <= 5; ++k) {
    numor.angles(k) = f_value(3 + k);
    numor.environment(k) = f_value(45 + k);
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) numor.ub(i, j) = f_value(9 + 3 * (i - 1) + (j - 1));
  numor.wavelength = f_value(18);
  numor.aux_real = f_value(30);
  numor.preset = f_value(39);
  numor.coupling_factor = f_value(43);
}

// The header blocks of a numor held as lines; false with the error state
// raised by the detector test.
bool read_sxtal_header(std::span<const std::string> lines, SXTAL_Numor_Type& numor, bool q_default,
                       const char* detector_instrument) {
  read_header_texts(lines, numor, q_default);
  detail::read_i(lines, 1);
  if (detector_instrument && Num_Int >= 1 && i_value(2) != 2) {
    detail::fail(std::string("This numor was made using Point detector in the ") + detector_instrument +
                 " Instrument");
    return false;
  }
  copy_i_fields(numor);
  read_f_fields(lines, numor);
  return true;
}

// The values of the frame's F block just read into column j of frame_values,
// frame being the frame's number in messages. q_scan is set when a flexible
// frame holds six values or more. False with the frame message raised.
bool store_frame_values(SXTAL_Numor_Type& numor, int j, int frame, bool flexible, bool& q_scan) {
  const int n = Num_Real;
  if (flexible ? n >= 1 && n <= 3 : n != numor.n_angles + 3) {
    detail::fail(frame_message(frame, numor.numor));
    return false;
  }
  if (n >= 6) q_scan = true;
  const int rows = std::min(n, numor.frame_values.extent(1));
  for (int r = 1; r <= rows; ++r) numor.frame_values(r, j) = r == 2 || r == 3 ? f_value(r) : f_value(r) * 0.001f;
  return true;
}

// The counts of the frame's I block just read into column j of counts.
bool store_frame_counts(SXTAL_Numor_Type& numor, int j, int frame) {
  if (Num_Int != numor.n_pixels) {
    detail::fail("Problem reading Counts in the Frame: " + detail::i5_text(frame));
    return false;
  }
  for (int c = 1; c <= numor.n_pixels; ++c) numor.counts(c, j) = static_cast<float>(i_value(c));
  return true;
}

void read_whole_numor(std::string_view file_name, SXTAL_Numor_Type& numor, const sxtal_reader& reader) {
  Init_SXTAL_Numor(numor);
  init_err_instrm();
  const std::string path = lsu::trim(file_name);
  std::vector<std::string> lines;
  if (!detail::load_numor_lines(path, lines)) {
    detail::fail(std::string(" Problems trying to read the Numor for ") + reader.instrument + " Instrument in file " +
                 path);
    return;
  }
  const int n_lines = static_cast<int>(lines.size());
  Count_Numor_Blocks(lines, n_lines);
  Locate_Numor_Blocks(lines, n_lines);
  if (!a1_holds(lines, reader.instrument)) {
    detail::fail(std::string("This numor does not correspond with ") + reader.instrument + " Format");
    return;
  }
  if (!read_sxtal_header(lines, numor, true, reader.detector_test ? reader.instrument : nullptr)) return;
  if (Header_Only) return;

  const int n_frames = numor.n_frames;
  if (!detail::allocate_fitting(numor.counts, numor.n_pixels, n_frames, path) ||
      !detail::allocate_fitting(numor.frame_values, numor.n_angles + 3, n_frames, path))
    return;
  bool q_scan = false;
  for (int i = 1; i <= n_frames; ++i) {
    detail::read_f(lines, i + 1);
    if (!store_frame_values(numor, i, i, reader.flexible_frames, q_scan)) return;
    detail::read_i(lines, i + 1);
    if (!store_frame_counts(numor, i, i)) return;
  }
  if (reader.flexible_frames && q_scan) lsu::assign_text(numor.scan_type, "q-scan");
}

// Reads the next n lines of the unit as numor lines; lines past the end of
// the file read as blank.
std::vector<std::string> read_unit_lines(int lun, std::string_view file, int n) {
  std::vector<std::string> lines(static_cast<std::size_t>(std::max(n, 0)), std::string(detail::numor_line_width, ' '));
  std::string line;
  int& next = detail::frame_file_line(file);
  for (std::string& l : lines) {
    if (runtime_units::read_line(lun, line) != runtime_iostat::iostat_ok) break;
    lsu::assign_text(l, line);
    ++next;
  }
  return lines;
}

// Brings the connection to line target (the next line read), moving from the
// line it stands at: forward by reading, back by stepping over lines, or from
// the start when that is shorter.
void move_to_line(int lun, std::string_view file, int target) {
  int& next = detail::frame_file_line(file);
  if (next > target && next - target > target - 1) {
    detail::rewind_frame_file(file);
  }
  while (next > target && runtime_units::backspace(lun) == runtime_iostat::iostat_ok) --next;
  std::string line;
  while (next < target && runtime_units::read_line(lun, line) == runtime_iostat::iostat_ok) ++next;
}

// The lines of frame w of the J41 file, read from its marker line.
std::vector<std::string> frame_lines_of(int lun, std::string_view file, const SXTAL_Numor_Type& numor, int w) {
  const int marker = numor.header_lines + 1 + (w - 1) * numor.frame_lines;
  move_to_line(lun, file, marker);
  std::vector<std::string> lines = read_unit_lines(lun, file, numor.frame_lines);
  if (!lines.empty() && !detail::is_marker(lines.front(), 'S')) {
    // The connection was moved by someone else: find the frame from the start.
    detail::rewind_frame_file(file);
    move_to_line(lun, file, marker);
    lines = read_unit_lines(lun, file, numor.frame_lines);
  }
  return lines;
}

}  // namespace

void Read_SXTAL_Numor(std::string_view file_name, std::string_view instrument, SXTAL_Numor_Type& numor,
                      std::optional<bool> header_only, std::optional<std::span<const int>> frames) {
  init_err_instrm();
  detail::bad_field.clear();
  if (lsu::is_blank(file_name) || lsu::is_blank(instrument)) return;
  const std::string name = lsu::trim(lsu::u_case(lsu::adjustl(instrument).substr(0, 4)));
  if (file_name.find(".Z") != std::string_view::npos) {
    detail::fail(" Numor file is compressed. Please uncompress the numor before to use this routine");
    return;
  }
  const bool only_header = header_only.value_or(false);
  if (only_header) Header_Only = true;
  const std::string file = lsu::trim(file_name);
  if (name == "J1") Read_Numor_J1(file, numor);
  else if (name == "J43") Read_Numor_J43(file, numor);
  else if (name == "J42") Read_Numor_J42(file, numor);
  else if (name == "J41") Read_Numor_J41(file, numor, frames);
  else detail::fail(" Not Implemented for the SXTAL Instrument name: " + lsu::trim(instrument));
  if (only_header) Header_Only = false;
  detail::fail_on_bad_field(file);
}

void Read_Numor_J1(std::string_view file_name, SXTAL_Numor_Type& numor) {
  read_whole_numor(file_name, numor, {"J1", false, true});
}

void Read_Numor_J43(std::string_view file_name, SXTAL_Numor_Type& numor) {
  read_whole_numor(file_name, numor, {"J43", true, true});
}

void Read_Numor_J42(std::string_view file_name, SXTAL_Numor_Type& numor) {
  read_whole_numor(file_name, numor, {"J42", true, false});
}

void Read_Numor_J41(std::string_view file_name, SXTAL_Numor_Type& numor, std::optional<std::span<const int>> frames) {
  init_err_instrm();
  const std::string file = lsu::trim(file_name);
  if (!runtime_system::file_exists(file)) {
    detail::fail(" The file " + file + " does not exist.");
    return;
  }
  const int lun = detail::frame_file_unit(file);
  if (lun < 0) {
    detail::fail(" The file " + file + " does not exist.");
    return;
  }
  if (file != lsu::trim(numor.filename)) {
    Init_SXTAL_Numor(numor);
    lsu::assign_text(numor.filename, file);
    Get_Frame_Layout(file, numor.header_lines, numor.frame_lines);
    if (Err_Instrm) return;
    const std::vector<std::string> header = read_unit_lines(lun, file, numor.header_lines);
    Count_Numor_Blocks(header, numor.header_lines);
    Locate_Numor_Blocks(header, numor.header_lines);
    if (!a1_holds(header, "J41")) {
      detail::fail("This numor does not match with J41 Format");
      return;
    }
    read_sxtal_header(header, numor, false, nullptr);
  }
  if (Header_Only) return;

  std::vector<int> selection;
  if (!frames) {
    if (!detail::fits_file(file, numor.n_frames)) return;
    for (int w = 1; w <= numor.n_frames; ++w) selection.push_back(w);
  } else {
    for (const int w : *frames)
      if (w >= 1 && w <= numor.n_frames) selection.push_back(w);
    if (selection.empty()) {
      detail::fail(" Invalid frames selection.");
      return;
    }
  }
  const int g = static_cast<int>(selection.size());
  numor.selected_frames.allocate(latx::bounds{1, g});
  std::copy(selection.begin(), selection.end(), numor.selected_frames.begin());
  if (!detail::allocate_fitting(numor.counts, numor.n_pixels, g, file) ||
      !detail::allocate_fitting(numor.frame_values, numor.n_angles + 3, g, file))
    return;
  bool q_scan = false;
  for (int j = 1; j <= g; ++j) {
    const int w = numor.selected_frames(j);
    const std::vector<std::string> lines = frame_lines_of(lun, file, numor, w);
    const int n = static_cast<int>(lines.size());
    Count_Numor_Blocks(lines, n);
    Locate_Numor_Blocks(lines, n);
    detail::read_f(lines, 1);
    if (!store_frame_values(numor, j, w, false, q_scan)) return;
    detail::read_i(lines, 1);
    if (!store_frame_counts(numor, j, w)) return;
  }
}

}  // namespace latx_instrument_data
