// The numor records: allocation of record arrays, resets, the image of a
// frame; the helpers that the sources of the module share.
#include "latx_instrument_data.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "latx_instrument_data_internal.h"
#include "latx_module_error.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;

namespace detail {

void fail(std::string_view message) { latx::raise_error(Err_Instrm, Err_Instrm_Mess, message); }

// Does nothing while bad_field is empty. The text is shared state that is not cleared here, so it
// must be emptied before the next numor is read, or it would be reported against that one.
void fail_on_bad_field(std::string_view file_name) {
  if (!bad_field.empty()) fail(" The numor " + lsu::trim(file_name) + " is damaged: " + bad_field);
}

// Zero-padded to six places: 1234 gives "001234". As in any Fortran i6.6 field, a value of seven
// digits comes out as asterisks.
std::string six_digits(int value) { return runtime_format::format_line("(i6.6)", value); }

std::string i5_text(int value) { return stripped(runtime_format::format_line("(i5)", value)); }

std::string stripped(std::string_view text) { return lsu::trim(lsu::adjustl(text)); }

// Columns count from 1 and both ends are included; the range is clamped to the text. For "abcdef",
// columns 3 to 10 become 3 to 6 and give "cdef"; a range wholly outside the text gives an empty
// string.
std::string columns(std::string_view text, int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, static_cast<int>(text.size()));
  if (last < first) return {};
  return std::string(text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
}

// The result counts from 1, so that 0 can mean absent: "c" in "abc" gives 3.
int position(std::string_view text, std::string_view key) {
  const std::size_t p = text.find(key);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// Only the first ten characters are compared; whatever follows them is ignored, and a shorter line
// is no marker.
bool is_marker(std::string_view line, char kind) {
  return line.size() >= 10 && line.substr(0, 10) == std::string(10, kind);
}

// A blank name stays empty: adding a separator would turn "no folder" into the root folder.
std::string terminated(std::string_view name) {
  std::string t = lsu::trim(name);
  if (!t.empty() && t.back() != '/' && t.back() != '\\') t += separator;
  return t;
}

bool load_numor_lines(std::string_view path, std::vector<std::string>& lines) {
  lines.clear();
  release_frame_file(path);
  // Each line as the file holds it (its line end dropped), not padded: a value
  // line that ends before its last value is a cut file, which the block reader
  // must be able to tell from a line of blank fields.
  std::ifstream in{std::filesystem::path(runtime_system::native_path(lsu::trim(path)))};
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    // getline removes only the newline, so a file with CR LF line ends would otherwise keep a
    // stray character in its last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  // A file without a single line counts as a failure, just like one that cannot be opened.
  return !lines.empty();
}

namespace {

// A connection to a frame file and the line it will read next; adopted when
// the caller had connected the file, so that the module never closes it.
struct frame_connection {
  int unit = -1;
  int next_line = 1;
  bool adopted = false;
};

// Keyed by file_key, so every lookup has to go through it. Map entries do not move, which keeps
// the reference from frame_file_line valid until its entry is erased.
std::map<std::string, frame_connection> frame_files;

// The key of a file name: separators normalised, trailing blanks dropped.
std::string file_key(std::string_view file_name) {
  return runtime_system::native_path(lsu::trim(file_name));
}

// True when the connection is still the module's own to that file.
bool still_connected(const frame_connection& c, const std::string& key) {
  // An open unit is not enough: its number may have been closed and given to another file since,
  // hence the comparison of names too.
  const runtime_units::unit_inquiry q = runtime_units::inquire_unit(c.unit);
  if (!q.opened) return false;
  std::error_code ignored;
  return std::filesystem::weakly_canonical(q.name, ignored) == std::filesystem::weakly_canonical(key, ignored);
}

}  // namespace

// A connection still alive is returned without rewinding, so reading goes on at next_line.
// Otherwise a unit already open on the file is adopted, or a new one opened; -1 means that neither
// worked.
int frame_file_unit(std::string_view file_name) {
  const std::string key = file_key(file_name);
  auto found = frame_files.find(key);
  if (found != frame_files.end() && still_connected(found->second, key)) return found->second.unit;
  // Only the entry is dropped; the unit is not closed, as its number may now belong to another
  // file.
  if (found != frame_files.end()) frame_files.erase(found);
  const runtime_units::file_inquiry open_elsewhere = runtime_units::inquire_file(key);
  if (open_elsewhere.opened) {
    frame_files[key] = frame_connection{open_elsewhere.unit, 1, true};
    // Brings the caller's unit to the position that next_line = 1 claims.
    runtime_units::rewind(open_elsewhere.unit);
    return open_elsewhere.unit;
  }
  int lun = -1;
  lsu::get_logunit(lun);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  options.position = "rewind";
  if (lun < 0 || runtime_units::open(lun, key, options) != runtime_iostat::iostat_ok) return -1;
  frame_files[key] = frame_connection{lun, 1, false};
  return lun;
}

// Gives a reference, so that whoever reads lines from the unit can advance the count with them. A
// name without an entry gets a default one, so call frame_file_unit first.
int& frame_file_line(std::string_view file_name) { return frame_files[file_key(file_name)].next_line; }

void rewind_frame_file(std::string_view file_name) {
  const int lun = frame_file_unit(file_name);
  if (lun < 0) return;
  runtime_units::rewind(lun);
  frame_file_line(file_name) = 1;
}

// Closes the unit only if the module opened it and it is still on this file; the entry goes in
// either case.
void release_frame_file(std::string_view file_name) {
  const std::string key = file_key(file_name);
  auto found = frame_files.find(key);
  if (found == frame_files.end()) return;
  if (!found->second.adopted && still_connected(found->second, key)) runtime_units::close(found->second.unit);
  frame_files.erase(found);
}

void reset(Powder_Numor_Type& numor) { numor = Powder_Numor_Type{}; }

void reset(SXTAL_Numor_Type& numor) { numor = SXTAL_Numor_Type{}; }

}  // namespace detail

void init_err_instrm() { latx::clear_error(Err_Instrm, Err_Instrm_Mess); }

namespace {

// The per-frame arrays of a record for the sizes given: with n_frames >= 1,
// frame_values (n_angles rows) and counts (n_pixels rows), all zero.
template <class Numor>
void allocate_frames(Numor& num, int n_angles, int n_pixels, int n_frames) {
  // With 4 angles, 0 pixels and 10 frames, frame_values becomes 4 x 10 and counts stays
  // unallocated.
  if (n_frames < 1) return;
  if (n_angles >= 1) num.frame_values.allocate(latx::bounds{1, n_angles}, latx::bounds{1, n_frames});
  if (n_pixels >= 1) num.counts.allocate(latx::bounds{1, n_pixels}, latx::bounds{1, n_frames});
}

template <class Numor>
void allocate_numors(int n, int n_pixels, int n_angles, int n_frames, latx::barray1<Numor>& numors) {
  // A negative n gives the bounds 1 to 0, an empty array, and the loop below does not run.
  numors.allocate(latx::bounds{1, std::max(n, 0)});
  for (Numor& num : numors) {
    num.n_pixels = n_pixels;
    num.n_angles = n_angles;
    num.n_frames = n_frames;
    allocate_frames(num, n_angles, n_pixels, n_frames);
  }
}

// A size not given is recorded as 0, and its array is not allocated.
template <class Numor>
void init_numor(Numor& num, std::optional<int> n_angles, std::optional<int> n_pixels, std::optional<int> n_frames) {
  detail::reset(num);
  num.n_angles = n_angles.value_or(0);
  num.n_pixels = n_pixels.value_or(0);
  num.n_frames = n_frames.value_or(0);
  if (!n_frames) return;
  allocate_frames(num, n_angles ? *n_angles : 0, n_pixels ? *n_pixels : 0, *n_frames);
}

}  // namespace

void Allocate_Powder_Numors(int n, int n_pixels, int n_angles, int n_frames,
                            latx::barray1<Powder_Numor_Type>& numors) {
  allocate_numors(n, n_pixels, n_angles, n_frames, numors);
}

void Allocate_SXTAL_Numors(int n, int n_pixels, int n_angles, int n_frames,
                           latx::barray1<SXTAL_Numor_Type>& numors) {
  allocate_numors(n, n_pixels, n_angles, n_frames, numors);
}

void Init_Powder_Numor(Powder_Numor_Type& num, std::optional<int> n_angles, std::optional<int> n_pixels,
                       std::optional<int> n_frames) {
  init_numor(num, n_angles, n_pixels, n_frames);
}

void Init_SXTAL_Numor(SXTAL_Numor_Type& num, std::optional<int> n_angles, std::optional<int> n_pixels,
                      std::optional<int> n_frames) {
  init_numor(num, n_angles, n_pixels, n_frames);
}

// The detector size comes from Current_Instrm, which must be set to the numor's instrument first;
// image must hold at least np_horiz x np_vert elements.
void Numor_Frame_To_Image(int frame, int mode, const SXTAL_Numor_Type& numor, latx::barray2<float>& image,
                          std::optional<bool> apply_efficiency) {
  const int nh = Current_Instrm.np_horiz;
  const int nv = Current_Instrm.np_vert;
  const latx::mat1 img(image);
  const auto c = [&](int k) { return numor.counts(k, frame); };
  for (int j = 1; j <= nv; ++j)
    for (int i = 1; i <= nh; ++i) {
      switch (mode) {
        case 1:
        // Counts run along the horizontal first. With nh = 3 and nv = 2, pixel (2, 2) takes count
        // 5.
        case 2: img(i, j) = c((j - 1) * nh + i); break;
        // Counts run along the vertical first, from the last horizontal position back: pixel (2,
        // 2) of the same 3 x 2 detector takes count 4.
        case 3: img(i, j) = c((nh - i) * nv + j); break;
        // The order of modes 1 and 2 read backwards, a half turn of the image: pixel (2, 2) takes
        // count 6 + 1 - 5 = 2.
        case 4: img(i, j) = c(nh * nv + 1 - ((j - 1) * nh + i)); break;
        default: break;
      }
    }
  // Runs over the whole image rather than nh x nv, so det_alphas must cover the image's full
  // extent.
  if (apply_efficiency.value_or(false))
    for (int j = 1; j <= img.cols(); ++j)
      for (int i = 1; i <= img.rows(); ++i) img(i, j) *= Current_Instrm.det_alphas(i, j);
}

}  // namespace latx_instrument_data
