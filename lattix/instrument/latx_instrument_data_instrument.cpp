// The current instrument and orientation: the instrument file reader, the
// orientation setters, the update of an instrument file with a new UB matrix
// and the built-in default instruments.
#include <algorithm>
#include <array>
#include <vector>

#include "latx_instrument_data.h"
#include "latx_instrument_data_internal.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;
using runtime_iostat::iostat_ok;

namespace {

// Applies to keyword lines only; the value lines read through source() keep their full length.
constexpr std::size_t keyword_line_width = 120;
// Bounds the efficiency array that a DIM_XY line can make the reader allocate.
constexpr long long max_pixels = 100'000'000;

mat3<float> identity() { return latx_math_3d::identity3<float>(); }

// True for a comment line (after left adjustment: blank, "!" or "#" first).
bool is_comment(std::string_view adjusted) {
  // The test for an empty string has to come first, since the others look at the first character.
  return adjusted.empty() || adjusted[0] == ' ' || adjusted[0] == '!' || adjusted[0] == '#';
}

// The lines of the open instrument file: keyword lines, cut to their width,
// and the value lines that follow UBMAT, the limit keywords and DET_ALPHAS as
// the formatter's record source, whole (an efficiency row may be long).
class instrument_lines {
 public:
  // The source reads straight from the unit, so next() and the value readers share one file
  // position. Lines taken as matrix rows or motor limits are therefore not seen again by the
  // keyword loop.
  explicit instrument_lines(int unit)
      : source_([unit](std::string& line) { return runtime_units::read_line(unit, line) == iostat_ok; }) {}
  const runtime_format::record_source& source() const { return source_; }
  bool next(std::string& line) {
    // An end of file and a read error both end the loop of the caller in the same way.
    if (!source_(line)) return false;
    if (line.size() > keyword_line_width) line.resize(keyword_line_width);
    return true;
  }

 private:
  runtime_format::record_source source_;
};

// The state of one read of an instrument file.
struct instrument_read {
  std::string file;          // trimmed name, for the messages
  // These flags delay the work that depends on several keywords until the whole file has been
  // read, so UBMAT and SETTING may come in either order.
  bool ub_read = false, setting_read = false, alphas_read = false;
  // Kept apart from the counts in Current_Instrm so that a count left by an earlier instrument
  // cannot stand in for a missing NUM_ANG or NUM_DISP.
  int n_ang = 0, n_disp = 0;  // motor counts given in this file
  // A file without DIM_XY gets an efficiency array of 32 by 32.
  int nh = 32, nv = 32;       // pixel numbers of the efficiency array
  float wave = 0.5f;          // orientation wavelength of this read
  mat3<float> ub{};
};

// Handles one keyword line; false (error raised) when a value cannot be read.
bool keyword_line(const std::string& keyword, const std::string& value, instrument_lines& lines,
                  instrument_read& r) {
  // Values go directly into the current instrument, so a failure further on leaves the fields
  // already read in place.
  Instrument_Type& in = Current_Instrm;
  // Returns false so that a branch can raise the error and stop the read in one statement.
  const auto fail = [&](const char* ending) {
    detail::fail("Error in file: " + r.file + ending);
    return false;
  };
  // Reads from the rest of the keyword's own line, in contrast to read_next, which takes the
  // following lines.
  const auto read = [&](auto&... items) { return runtime_format::read_list(value, items...) == iostat_ok; };
  // One free-format read from the lines that follow, starting on a new line.
  const auto read_next = [&](auto&&... items) {
    return runtime_format::read_list(lines.source(), std::forward<decltype(items)>(items)...) == iostat_ok;
  };

  if (keyword == "INFO") {
    lsu::assign_text(in.info, value);
  } else if (keyword == "NAME") {
    lsu::assign_text(in.name, value);
  } else if (keyword == "GEOM") {
    lsu::assign_text(in.geom, value);
    // The code goes through a local variable, so a value that does not start with a number leaves
    // igeom as it was.
    int code = in.igeom;
    if (read(code)) in.igeom = code;
    // The first word is removed from the text: "2  4C-Diff High-Chi" gives code 2 and the geometry
    // "4C-Diff High-Chi".
    const std::size_t blank = in.geom.find(' ');
    lsu::assign_text(in.geom, blank == std::string::npos ? std::string() : lsu::adjustl(in.geom.substr(blank)));
  } else if (keyword == "BLFR") {
    lsu::assign_text(in.bl_frame, value);
  } else if (keyword == "DIST_UNITS") {
    lsu::assign_text(in.dist_units, value);
  } else if (keyword == "ANGL_UNITS") {
    lsu::assign_text(in.angl_units, value);
  } else if (keyword == "DET_TYPE") {
    lsu::assign_text(in.det_type, value);
    // The type stays 2 unless the text contains "ipsd" in lower case; for "Flat_rect ipsd 1" the
    // number is read from what follows those four letters.
    in.ipsd = 2;
    const std::size_t at = in.det_type.find("ipsd");
    if (at != std::string::npos) {
      int code = 0;
      if (runtime_format::read_list(in.det_type.substr(at + 4), code) != iostat_ok)
        return fail(", reading the type of detector (ipsd)");
      in.ipsd = code;
    }
  } else if (keyword == "DIST_DET") {
    if (!read(in.dist_sdetr)) return fail(", reading the distance sample-detector");
  } else if (keyword == "WAVE") {
    float w = 0.0f;
    if (!read(w)) return fail(", reading the wavelength");
    // A single wavelength closes the band to one point. WAVE and WAVE_LIMITS set the same three
    // values, so the later line in the file wins.
    in.lambda_min = in.lambda_max = r.wave = w;
  } else if (keyword == "WAVE_LIMITS") {
    if (!read(in.lambda_min, in.lambda_max)) return fail(", reading the wavelength limits");
    // The middle of the band serves as the orientation wavelength: limits 0.7 and 5.5 give 3.1.
    r.wave = 0.5f * (in.lambda_min + in.lambda_max);
  } else if (keyword == "DIM_XY") {
    // Pixel numbers that no detector has (negative, or an efficiency array of
    // more than max_pixels) are refused as unreadable.
    if (!read(in.horiz_size, in.vert_size, in.np_horiz, in.np_vert) || in.np_horiz < 0 || in.np_vert < 0 ||
        static_cast<long long>(in.np_horiz) * in.np_vert > max_pixels)
      return fail(", reading the dimensions of the detector");
    // DET_ALPHAS takes its size from these two numbers, so DIM_XY has to stand before it in the
    // file.
    r.nh = in.np_horiz;
    r.nv = in.np_vert;
  } else if (keyword == "GAPS_DET") {
    if (!read(in.anode_gap, in.cathode_gap)) return fail(", reading the gaps between anodes and between cathodes");
  } else if (keyword == "UBMAT") {
    // The matrix is only collected here; Read_Current_Instrm applies it at the end, when it is
    // known whether the file has a setting.
    for (int i = 1; i <= 3; ++i)
      if (!read_next(r.ub(i, 1), r.ub(i, 2), r.ub(i, 3))) return fail(", reading the UB-matrix");
    r.ub_read = true;
  } else if (keyword == "SETTING") {
    if (!read(in.setting.e)) return fail(", reading the setting vectors");
    r.setting_read = true;
  } else if (keyword == "NUM_ANG") {
    int count = 0;
    // The limit is the number of motors the tables are used for. An unreadable count raises no
    // error here but leaves n_ang at 0, which a later ANG_LIMITS reports.
    if (read(count)) in.num_ang = r.n_ang = std::min(count, 15);
  } else if (keyword == "NUM_DISP") {
    int count = 0;
    if (read(count)) in.num_disp = r.n_disp = std::min(count, 10);
  } else if (keyword == "ANG_LIMITS") {
    // The count tells how many lines belong to this section, so NUM_ANG has to come first.
    if (r.n_ang == 0) return fail(", Number of angular motors missing!");
    for (int i = 1; i <= r.n_ang; ++i) {
      // The name is read into a plain string and then assigned with assign_text, which puts it
      // into the form of the record's field.
      std::string name;
      if (!read_next(name, in.ang_limits(i, 1), in.ang_limits(i, 2), in.ang_offsets(i)))
        return fail(", reading the angular limits");
      lsu::assign_text(in.ang_names(i), name);
    }
  } else if (keyword == "DISP_LIMITS") {
    // The same order holds here: NUM_DISP before DISP_LIMITS.
    if (r.n_disp == 0) return fail(", Number of displacement motors missing!");
    for (int i = 1; i <= r.n_disp; ++i) {
      std::string name;
      if (!read_next(name, in.disp_limits(i, 1), in.disp_limits(i, 2), in.disp_offsets(i)))
        return fail(", reading the displacement limits");
      lsu::assign_text(in.disp_names(i), name);
    }
  } else if (keyword == "DET_OFF") {
    if (!read(in.det_offsets)) return fail(", reading the detector offsets");
  } else if (keyword == "DET_ALPHAS") {
    // Allocated just before it is filled, with both indices starting at 1.
    in.det_alphas.allocate(latx::bounds{1, r.nh}, latx::bounds{1, r.nv});
    // The values of one j lie next to each other in storage, so each read fills one run of nh
    // floats: with nh = 32, j = 2 starts at element 32. A run may spread over several lines, but
    // the next one starts on a new line.
    const std::size_t column = static_cast<std::size_t>(std::max(r.nh, 0));
    for (int j = 1; j <= r.nv; ++j)
      if (column > 0 && !read_next(std::span<float>(in.det_alphas.data() + column * static_cast<std::size_t>(j - 1), column)))
        return fail(", reading the efficiency of 2D-detector");
    r.alphas_read = true;
  }
  // A keyword that matches no branch also ends here, so unknown lines are skipped without an
  // error.
  return true;
}

}  // namespace

// Works in three steps: reset the fields that a file may leave out, pass each keyword line to
// keyword_line, then apply the orientation and the default efficiencies. Current_Instrm_Set is
// raised only when the file was read to its end.
void Read_Current_Instrm(std::string_view filename) {
  instrument_read r;
  r.file = lsu::trim(filename);
  int lun = -1;
  lsu::get_logunit(lun);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  options.position = "rewind";
  if (lun < 0 || runtime_units::open(lun, r.file, options) != iostat_ok) {
    detail::fail("Error opening the file: " + r.file);
    return;
  }
  Instrument_Type& in = Current_Instrm;
  // Offsets, limits, setting and wavelengths of the previous instrument must not show through when
  // the new file does not give them.
  in.det_offsets = {};
  in.ang_limits.fill(0.0f);
  in.disp_limits.fill(0.0f);
  in.setting = identity();
  in.lambda_min = in.lambda_max = 0.5f;

  instrument_lines lines(lun);
  std::string line;
  while (lines.next(line)) {
    const std::string adjusted = lsu::adjustl(line);
    // The test relies on the left adjustment above: a line of blanks then starts with a blank and
    // counts as a comment.
    if (is_comment(adjusted)) continue;
    const std::size_t blank = adjusted.find(' ');
    // The keyword is compared in upper case, while the value keeps its case. For "Wave  1.5" they
    // are "WAVE" and a text starting with "1.5". Without a blank the whole line is the keyword and
    // the value is empty.
    const std::string keyword = lsu::u_case(adjusted.substr(0, blank));
    const std::string value = blank == std::string::npos ? std::string() : lsu::adjustl(adjusted.substr(blank));
    if (!keyword_line(keyword, value, lines, r)) {
      // The unit has to be released on this way out too, because keyword_line does not close it.
      runtime_units::close(lun);
      return;
    }
  }
  runtime_units::close(lun);
  // A file without UBMAT leaves the current orientation untouched.
  if (r.ub_read) {
    if (r.setting_read) Set_Instrument_UB(r.wave, r.ub, in.setting);
    else Set_UB_Orientation(r.wave, r.ub);
  }
  // A Laue instrument gets no default array; the report writer takes 1 for pixels without a stored
  // efficiency.
  if (!r.alphas_read && in.geom.find("Laue") == std::string::npos) {
    in.det_alphas.allocate(latx::bounds{1, r.nh}, latx::bounds{1, r.nv});
    in.det_alphas.fill(1.0f);
  }
  Current_Instrm_Set = true;
}

void Set_Instrument_UB(float wave, const mat3<float>& ub, const std::optional<mat3<float>>& setting) {
  Current_Orientation.setting = setting ? *setting : identity();
  // The setting multiplies from the left, so the stored matrix is the product and not the bare UB.
  // Callers have to pass a UB that does not contain the setting yet.
  const mat3<float> m = setting ? latx_math_3d::matmul(*setting, ub) : ub;
  // The limit is absolute and depends on the scale of the matrix: 0.02 along the diagonal gives
  // 8.0e-6 and is refused, while the default instrument's matrix gives about 0.0043 and passes.
  if (std::abs(latx_math_3d::determ_a_r(m)) < 1.0e-5f) {
    detail::fail("Singular UB or Setting Matrix");
    return;
  }
  Current_Orientation.ub_set = true;
  Current_Orientation.wavelength = wave;
  Current_Orientation.ub = m;
  // The inverse is taken from the product too, so ub and ub_inv have to be replaced together.
  Current_Orientation.ub_inv = latx_math_3d::invert_sp(m);
}

void Set_UB_Orientation(float wave, const mat3<float>& ub) { Set_Instrument_UB(wave, ub); }

void Update_Current_Instrm_UB(std::string_view file, const mat3<float>& ub, float wave) {
  // The setting of the current instrument is needed further down for the new orientation.
  if (!Current_Instrm_Set) {
    detail::fail(" Current Instrument not set! (call subroutine: Read_Current_Instrm) ");
    return;
  }
  const std::string name = lsu::trim(file);
  int n = 0;
  // The count also bounds the copy loop; zero covers an empty file and is reported before any unit
  // is taken.
  lsu::number_lines(name, n);
  if (n == 0) {
    detail::fail("Error opening the file: " + name + " => ZERO lines found!");
    return;
  }
  int in_unit = -1;
  lsu::get_logunit(in_unit);
  runtime_units::open_options reading;
  reading.status = "old";
  reading.action = "read";
  reading.position = "rewind";
  if (in_unit < 0 || runtime_units::open(in_unit, name, reading) != iostat_ok) {
    detail::fail("Error opening the file: " + name);
    return;
  }
  int bak_unit = -1;
  lsu::get_logunit(bak_unit);
  runtime_units::open_options writing;
  writing.status = "replace";
  writing.action = "write";
  if (bak_unit < 0 || runtime_units::open(bak_unit, name + ".bak", writing) != iostat_ok) {
    // The input is already open here and has to be closed before leaving.
    runtime_units::close(in_unit);
    detail::fail("Error opening the backup file: " + name + ".bak");
    return;
  }
  // The text is held in memory because the result goes back to the same file name, and opening
  // that with "replace" discards the old content.
  std::vector<std::string> lines;
  std::string line;
  for (int k = 1; k <= n && runtime_units::read_line(in_unit, line) == iostat_ok; ++k) {
    lines.push_back(lsu::fit_width(line, keyword_line_width));
    runtime_units::write_line(bak_unit, lines.back());
  }
  // Both units are closed before the name is opened again for writing.
  runtime_units::close(in_unit);
  runtime_units::close(bak_unit);

  // The last WAVE and UBMAT lines met up to the line where both have been met.
  int wave_line = 0, ubmat_line = 0;
  std::size_t wave_blank = 0;
  for (int k = 1; k <= static_cast<int>(lines.size()) && (wave_line == 0 || ubmat_line == 0); ++k) {
    const std::string& l = lines[static_cast<std::size_t>(k - 1)];
    if (is_comment(l)) continue;
    const std::size_t blank = l.find(' ');
    // Only the first ten characters are looked at, which is ample for the two words sought and
    // also covers a line without a blank.
    const std::string word = lsu::u_case(lsu::trim(l.substr(0, std::min<std::size_t>(blank, 10))));
    if (word == "WAVE") {
      wave_line = k;
      wave_blank = blank;
    } else if (word == "UBMAT") {
      ubmat_line = k;
    }
  }
  // A file without these lines gets them at its end, so the new orientation is kept.
  const std::string wave_text = runtime_format::format_line("(f10.5)", wave);
  // The line keeps its keyword as spelled, up to and including the first blank; whatever followed
  // is replaced. For a wavelength of 1.5 "Wave 2.0" becomes "Wave " followed by "   1.50000".
  if (wave_line == 0) lines.push_back(lsu::fit_width("WAVE " + wave_text, keyword_line_width));
  else lines[static_cast<std::size_t>(wave_line - 1)] =
           lsu::fit_width(lines[static_cast<std::size_t>(wave_line - 1)].substr(0, wave_blank + 1) + wave_text,
                          keyword_line_width);
  if (ubmat_line == 0) {
    lines.push_back(lsu::fit_width("UBMAT", keyword_line_width));
    // The number counts from 1, so the size after the push is the number of the new last line, and
    // the rows are then appended behind it.
    ubmat_line = static_cast<int>(lines.size());
  }
  for (int i = 1; i <= 3; ++i) {
    // The file receives the bare UB, because Read_Current_Instrm multiplies by the setting when it
    // reads the file back.
    const std::string row =
        lsu::fit_width(runtime_format::format_line("(3f12.7)", ub(i, 1), ub(i, 2), ub(i, 3)), keyword_line_width);
    const std::size_t at = static_cast<std::size_t>(ubmat_line + i - 1);
    if (at < lines.size()) lines[at] = row;
    else lines.push_back(row);
  }

  Current_Orientation.setting = Current_Instrm.setting;
  // The same product and determinant limit as in Set_Instrument_UB, with the setting of the
  // current instrument.
  const mat3<float> m = latx_math_3d::matmul(Current_Instrm.setting, ub);
  if (std::abs(latx_math_3d::determ_a_r(m)) < 1.0e-5f) {
    detail::fail("Singular UB or Setting Matrix");
  } else {
    Current_Orientation.ub = m;
    Current_Orientation.wavelength = wave;
    Current_Orientation.ub_set = true;
    Current_Orientation.ub_inv = latx_math_3d::invert_sp(m);
  }

  int out_unit = -1;
  lsu::get_logunit(out_unit);
  if (out_unit < 0 || runtime_units::open(out_unit, name, writing) != iostat_ok) {
    detail::fail("Error updating the file: " + name);
    return;
  }
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (runtime_units::write_line(out_unit, lines[k]) != iostat_ok) {
      detail::fail("Error updating the file: " + name + " at line:" +
                   runtime_format::format_line("(i4)", static_cast<int>(k + 1)));
      // Stops at the first line that fails, so the message names that line; the unit is still
      // closed below.
      break;
    }
  runtime_units::close(out_unit);
}

// The wavelength limits count only for the Laue instrument; the four-circle one ignores them.
void Set_Default_Instrument(const bool* laue_instrm, std::optional<std::array<float, 2>> wave_limits) {
  Instrument_Type& in = Current_Instrm;
  in.det_offsets = {};
  in.disp_offsets.fill(0.0f);
  in.disp_limits.fill(0.0f);
  in.ang_limits.fill(0.0f);
  in.disp_names.fill(std::string(12, ' '));
  in.ang_names.fill(std::string(12, ' '));
  in.setting = identity();

  // The presence of the pointer decides, not the value behind it: a pointer to false also selects
  // the Laue instrument.
  const bool laue = laue_instrm != nullptr;
  lsu::assign_text(in.info, laue ? "Default Laue diffractrometer" : "Default 4-cercles diffractrometer");
  lsu::assign_text(in.name, laue ? "LaueDiff" : "4C-Diff");
  // The word "Laue" in this text is what the reader and the report writer search for to recognise
  // the geometry.
  lsu::assign_text(in.geom, laue ? "Laue" : "4C-Diff High-Chi, Eulerian cradle");
  in.igeom = laue ? 3 : 2;
  in.horiz_size = laue ? 256.0f : 64.0f;
  in.vert_size = laue ? 198.0f : 64.0f;
  // With the sizes above, the pixels are 0.1 mm on the Laue detector (256 / 2560 and 198 / 1980)
  // and 2 mm on the other (64 / 32).
  in.np_horiz = laue ? 2560 : 32;
  in.np_vert = laue ? 1980 : 32;
  in.anode_gap = in.cathode_gap = laue ? 0.0f : 2.0f;
  if (laue) {
    const std::array<float, 2> band = wave_limits.value_or(std::array<float, 2>{0.7f, 5.5f});
    in.lambda_min = band[0];
    in.lambda_max = band[1];
  }
  // Only the first motor differs between the two instruments; the other three are set in the loop
  // below.
  lsu::assign_text(in.ang_names(1), laue ? "Gamma" : "2Theta");
  in.ang_limits(1, 1) = 2.0f;
  in.ang_limits(1, 2) = laue ? 175.0f : 130.0f;
  const float wave = laue ? 2.0f : 0.71f;

  in.dist_sdetr = 488.0f;
  lsu::assign_text(in.bl_frame, "z-up");
  lsu::assign_text(in.dist_units, "mm");
  lsu::assign_text(in.angl_units, "deg");
  lsu::assign_text(in.det_type, "Flat_rect");
  in.ipsd = 2;
  in.num_ang = 4;
  in.num_disp = 0;
  const std::array<const char*, 3> names{"Omega", "Chi", "Phi"};
  const std::array<std::array<float, 2>, 3> limits{{{1.0f, 49.0f}, {77.0f, 202.0f}, {-180.0f, 180.0f}}};
  // Motors 2 to 4 take entries 0 to 2 of the tables, so Omega becomes motor 2 with limits 1 to 49.
  for (int i = 2; i <= 4; ++i) {
    lsu::assign_text(in.ang_names(i), names[static_cast<std::size_t>(i - 2)]);
    in.ang_limits(i, 1) = limits[static_cast<std::size_t>(i - 2)][0];
    in.ang_limits(i, 2) = limits[static_cast<std::size_t>(i - 2)][1];
  }
  // Depends on the pixel numbers set above; every pixel gets efficiency 1.
  in.det_alphas.allocate(latx::bounds{1, in.np_horiz}, latx::bounds{1, in.np_vert});
  in.det_alphas.fill(1.0f);

  // The default orientation matrix, by rows.
  mat3<float> ub{};
  const std::array<std::array<float, 3>, 3> rows{{{-0.0989455f, 0.0045075f, -0.1588914f},
                                                  {0.0671905f, -0.1487497f, -0.0460609f},
                                                  {-0.1005396f, -0.0642365f, 0.0607861f}}};
  // Assigned element by element through the indices, so the rows written above do not depend on
  // how mat3 stores them.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) ub(i, j) = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  Set_Current_UB(wave, ub);
  // From here on Update_Current_Instrm_UB accepts the built-in instrument like one read from a
  // file.
  Current_Instrm_Set = true;
}

}  // namespace latx_instrument_data
