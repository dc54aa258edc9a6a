// Powder numor readers: the entry point by instrument code and the readers of
// the J4P, J4Q, J5Q, J8 and J53 numors.
#include <algorithm>
#include <array>
#include <vector>

#include "latx_instrument_data.h"
#include "latx_instrument_data_internal.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;
using detail::f_value;
using detail::i_value;

namespace {

using block_counts = std::array<int, 7>;

// The lines of one numor file, loaded with its blocks counted and located.
struct numor_file {
  // Trimmed once in open_numor and then used as it stands for error messages and for the
  // allocations sized from the file.
  std::string path;
  std::vector<std::string> lines;
};

// The common start of a reader: the record reset, the error state cleared, the
// file loaded and its blocks counted; false with the "Problems trying to read"
// message when the file is missing or empty.
bool open_numor(std::string_view path, const char* problem, Powder_Numor_Type& numor, numor_file& file) {
  // The record and the error state are cleared before the file is opened, so a file that cannot be
  // loaded leaves no values of an earlier numor behind.
  detail::reset(numor);
  init_err_instrm();
  file.path = lsu::trim(path);
  if (!detail::load_numor_lines(file.path, file.lines)) {
    detail::fail(problem + file.path);
    return false;
  }
  Count_Numor_Blocks(file.lines, static_cast<int>(file.lines.size()));
  return true;
}

bool counts_are(const block_counts& wanted) {
  return latx_math_general::equal_vector_i(std::span<const int>(Num_Blocks.data(), 7), wanted, 7);
}

// Kept out of open_numor so that the readers with fixed block counts can reject a file first. It
// has to run before any block is read.
void locate(const numor_file& file) { Locate_Numor_Blocks(file.lines, static_cast<int>(file.lines.size())); }

// The character value of A block n as a text of the length; n_chars its count.
std::string a_text(const numor_file& file, int n, int& n_chars, int length = 80) {
  std::string text;
  detail::read_a(file.lines, n, n_chars, text, length);
  return text;
}

// numor from R block 1.
void read_numor_number(const numor_file& file, Powder_Numor_Type& numor) {
  int value = 0;
  detail::read_r(file.lines, 1, value);
  numor.numor = value;
}

// instrm and header from the first A block; upper-cases instrm with upper.
void read_instrument(const numor_file& file, Powder_Numor_Type& numor, bool upper = false) {
  int n_chars = 0;
  const std::string a1 = a_text(file, 1, n_chars);
  // An A block without characters leaves instrm and header as they were.
  if (n_chars < 1) return;
  lsu::assign_text(numor.instrm, a1.substr(0, 4));
  if (upper) lsu::ucase(numor.instrm);
  lsu::assign_text(numor.header, detail::header_text(a1));
}

// True when the upper-cased first four characters of A block 1 hold the code.
bool a1_names(const numor_file& file, std::string_view code) {
  // Reads the block itself and leaves the record alone, so a reader can test the format before it
  // fills anything. The code may stand anywhere in the four characters: "j8  " matches J8.
  int n_chars = 0;
  return lsu::u_case(a_text(file, 1, n_chars).substr(0, 4)).find(code) != std::string::npos;
}

// environment(first..first+count-1) from the last F block's values from position.
void set_environment(Powder_Numor_Type& numor, int first, int count, int position) {
  // Takes the shared values of the F block read last, so it must be called before the next read_f.
  // With first 1, count 3 and position 2, environment(1) to environment(3) get values 2 to 4.
  for (int k = 0; k < count; ++k) numor.environment(first + k) = f_value(position + k);
}

// The frame message of the J5Q reader.
std::string j5q_frame_message(int frame, int numor) {
  return "Problem reading Time, Monitor, Counts, Angles parameters in Frame: " + detail::i5_text(frame) +
         " Numor:" + detail::six_digits(numor);
}

}  // namespace

// Normalises the code and the path, then hands over to one reader, which reports through the
// shared error state. The list of unreadable fields is cleared here and checked after the reader
// has returned, so a bad field fails the numor even when the reader itself ended normally.
void Read_Powder_Numor(std::string_view file_path, std::string_view instrument, Powder_Numor_Type& numor,
                       std::optional<bool> header_only) {
  detail::reset(numor);
  init_err_instrm();
  detail::bad_field.clear();
  // A blank path or instrument gives a reset record and no error, so callers cannot tell this case
  // from the error state.
  if (lsu::is_blank(file_path) || lsu::is_blank(instrument)) return;
  // Leading blanks are dropped before the cut to four characters, so " j4p 12" gives "J4P".
  const std::string code = lsu::trim(lsu::u_case(lsu::adjustl(instrument).substr(0, 4)));

  // The directory part keeps up to 512 characters and the file name up to 80.
  const std::string path = lsu::trim(file_path);
  // Either kind of separator ends the directory, which keeps it: "/d/x/012345" has its cut at
  // index 4 and splits into "/d/x/" and "012345", joined again below. Without a separator the
  // whole path is the name.
  const std::size_t cut = path.find_last_of("\\/");
  const std::string directory = cut == std::string::npos ? std::string() : path.substr(0, std::min<std::size_t>(cut + 1, 512));
  const std::string name = lsu::trim(
      cut == std::string::npos ? path.substr(0, 80) : path.substr(cut + 1, 80));
  // Only the name is tested, so a folder with ".Z" in it does no harm. Locate_Numor_File gives the
  // path of the unpacked copy for such numors.
  if (name.find(".Z") != std::string::npos) {
    detail::fail(" Numor file is compressed. Please uncompress the numor before to use this routine");
    return;
  }
  const bool only_header = header_only.value_or(false);
  // The readers see the request through this shared flag, which is put back to false after the
  // call. When the caller does not ask for the header alone, the flag is left as it is.
  if (only_header) Header_Only = true;
  const std::string full = lsu::trim(directory) + name;
  if (code == "J4P") Read_Numor_J4P(full, numor);
  else if (code == "J4Q") Read_Numor_J4Q(full, numor);
  else if (code == "J5Q") Read_Numor_J5Q(full, numor);
  else if (code == "J8") Read_Numor_J8(full, numor);
  else if (code == "J53") Read_Numor_J53(full, numor);
  else detail::fail(" Not Implemented for the Powder Instrument name: " + lsu::trim(instrument));
  if (only_header) Header_Only = false;
  detail::fail_on_bad_field(full);
}

// Fills a table of counts by cell and frame, and frame values with time in row 1, monitor in row 2
// and angle in row 3. Merge_Scan_Numors relies on these rows and on n_pixels as its number of
// detectors, so they must change together.
void Read_Numor_J4P(std::string_view file_path, Powder_Numor_Type& numor) {
  constexpr const char* format_message = "This numor does not correspond with J4P Format";
  numor_file file;
  if (!open_numor(file_path, " Problems trying to read the Numor for J4P Instrument in file ", numor, file)) return;
  if (!counts_are({1, 2, 1, 1, 2, 0, 0})) {
    detail::fail(format_message);
    return;
  }
  locate(file);
  read_numor_number(file, numor);
  read_instrument(file, numor);
  // The block counts alone do not identify the instrument, since one J4Q layout has the same
  // seven, so the name in the file decides.
  if (lsu::u_case(numor.instrm).find("J4P") == std::string::npos) {
    detail::fail(format_message);
    return;
  }
  int n_chars = 0;
  const std::string a2 = a_text(file, 2, n_chars);
  if (n_chars >= 1) lsu::assign_text(numor.title, lsu::trim(a2));
  detail::read_i(file.lines, 1);
  if (Num_Int >= 1) {
    numor.principal_angle = i_value(4);
    numor.n_angles = i_value(5);
    numor.n_frames = i_value(7);
    numor.n_pixels = i_value(24);
  }
  detail::read_f(file.lines, 1);
  if (Num_Real >= 1) {
    lsu::assign_text(numor.scan_type, "2theta");
    numor.wavelength = f_value(18);
    set_environment(numor, 1, 5, 46);
  }
  // A header-only read stops before the tables are allocated. The time and the monitor are worked
  // out from the frames, so they are not set either.
  if (Header_Only) return;

  const int n_frames = numor.n_frames;
  const int n_pixels = numor.n_pixels;
  // Two rows hold time and monitor, the others are for the angles. The sizes come from the file,
  // and an allocation that is refused ends the read.
  if (!detail::allocate_fitting(numor.counts, n_pixels, n_frames, file.path) ||
      !detail::allocate_fitting(numor.frame_values, numor.n_angles + 2, n_frames, file.path))
    return;
  // This replaces the integers of block 1, so the sizes had to be copied into the record first.
  detail::read_i(file.lines, 2);
  if (Num_Int < 1) return;
  // Each frame: monitor, time and first angle in thousandths, a value not kept, the cell counts.
  const int stride = n_pixels + 2 + numor.n_angles;
  // The total must fit exactly before any frame is copied. With 10 cells and 2 angles the stride
  // is 14, so two frames need 28 integers; the second has its monitor at 15, time at 16, angle at
  // 17 and counts from 19 to 28.
  if (Num_Int != stride * n_frames) {
    detail::fail("Counts problems in Numor format for J4P Instrument");
    return;
  }
  // The rows that exist depend on n_angles: with 0 angles there are two, and the angle is skipped
  // rather than written outside the table.
  const int rows = numor.frame_values.extent(1);
  for (int f = 1; f <= n_frames; ++f) {
    const int base = stride * (f - 1);
    if (rows >= 1) numor.frame_values(1, f) = static_cast<float>(i_value(base + 2)) * 0.001f;
    if (rows >= 2) numor.frame_values(2, f) = static_cast<float>(i_value(base + 1));
    if (rows >= 3) numor.frame_values(3, f) = static_cast<float>(i_value(base + 3)) * 0.001f;
    for (int c = 1; c <= n_pixels; ++c) numor.counts(c, f) = static_cast<float>(i_value(base + 4 + c));
  }
  // Times add up while monitors are averaged: frames of 10 and 20 with monitors 100 and 200 give a
  // time of 30 and a monitor of 150. No frames give zero for both.
  float time = 0.0f, monitor = 0.0f;
  for (int f = 1; f <= n_frames && rows >= 2; ++f) {
    time += numor.frame_values(1, f);
    monitor += numor.frame_values(2, f);
  }
  numor.time = time;
  numor.monitor = n_frames >= 1 ? monitor / static_cast<float>(n_frames) : 0.0f;
}

void Read_Numor_J4Q(std::string_view file_path, Powder_Numor_Type& numor) {
  numor_file file;
  if (!open_numor(file_path, " Problems trying to read the Numor for J4Q Instrument in file ", numor, file)) return;
  char layout = ' ';
  if (counts_are({1, 2, 1, 2, 2, 0, 0})) layout = 'a';
  else if (counts_are({1, 2, 1, 1, 2, 0, 0})) layout = 'b';
  else if (counts_are({1, 2, 1, 2, 1, 0, 0})) layout = 'c';
  if (layout == ' ') {
    detail::fail("This numor does not correspond with J4Q Format");
    return;
  }
  locate(file);
  Init_Powder_Numor(numor);
  lsu::assign_text(numor.scan_type, "2theta");
  numor.n_frames = 1;

  read_numor_number(file, numor);
  // Depends on the number just read: 102576 gives 0.2 and 102577 gives 0.1.
  numor.scans(2) = numor.numor < 102577 ? 0.2f : 0.1f;
  read_instrument(file, numor);
  int n_chars = 0;
  const std::string a2 = a_text(file, 2, n_chars);
  if (n_chars >= 1) lsu::assign_text(numor.title, lsu::trim(a2));
  detail::read_i(file.lines, 1);
  if (Num_Int >= 1) {
    if (layout == 'a') {
      numor.principal_angle = i_value(4);
      numor.calc_angle_type = i_value(9);
      numor.n_angles = i_value(5);
      numor.n_pixels = i_value(24);
      for (int k = 1; k <= 7; ++k) numor.icodes(k) = i_value(24 + k);
    } else {
      numor.icodes(1) = i_value(8);
    }
  }
  detail::read_f(file.lines, 1);
  if (Num_Real >= 1) {
    numor.wavelength = f_value(18);
    if (layout == 'a') {
      numor.scans(1) = f_value(7);
      set_environment(numor, 1, 5, 46);
    } else if (layout == 'b') {
      set_environment(numor, 1, 3, 46);
    } else {
      numor.scans(1) = f_value(3);
      numor.monitor = f_value(1);
      numor.time = f_value(2);
      set_environment(numor, 1, 3, 15);
    }
  }

  if (layout == 'a') {
    // Allocated ahead of the header-only exit because the time and monitor pass through
    // frame_values; after such a read the counts table exists but is not filled.
    if (!detail::allocate_fitting(numor.counts, numor.n_pixels, 1, file.path) ||
        !detail::allocate_fitting(numor.frame_values, numor.n_angles + 4, 1, file.path))
      return;
    numor.monitor = numor.time = 0.0f;
    detail::read_f(file.lines, 2);
    if (Num_Real < 1) {
      detail::fail("Problem reading Time, Monitor, Counts, Angles parameters in Numor:" +
                   detail::six_digits(numor.numor));
      return;
    }
    const int rows = numor.frame_values.extent(1);
    // The smaller of the two sizes bounds the copy, so a longer block is cut off and a shorter one
    // leaves the last rows unset. Values 2 and 3 are kept as stored, the others are in
    // thousandths: 120000, 5000 becomes 120, 5000.
    for (int i = 1; i <= std::min(Num_Real, rows); ++i)
      numor.frame_values(i, 1) = i == 2 || i == 3 ? f_value(i) : f_value(i) * 0.001f;
    if (rows >= 2) {
      numor.time = numor.frame_values(1, 1);
      numor.monitor = numor.frame_values(2, 1);
    }
    if (Header_Only) return;
    detail::read_i(file.lines, 2);
    if (Num_Int != numor.n_pixels) {
      detail::fail("Problem reading Counts in Numor:" + detail::six_digits(numor.numor));
      return;
    }
    for (int i = 1; i <= numor.n_pixels; ++i) numor.counts(i, 1) = static_cast<float>(i_value(i));
  } else if (layout == 'b') {
    numor.counts.deallocate();
    detail::read_i(file.lines, 2);
    if (Num_Int < 1) return;
    // The first three integers are not cells, so 1603 integers mean 1600 cells. Fewer than four
    // leave no cell, and the test below then returns before an allocation with an empty or
    // negative range.
    numor.n_pixels = Num_Int - 3;
    numor.monitor = static_cast<float>(i_value(1));
    numor.time = static_cast<float>(i_value(2)) * 0.001f;
    numor.scans(1) = static_cast<float>(i_value(3)) * 0.001f;
    if (Header_Only || numor.n_pixels < 1) return;
    numor.counts.allocate(latx::bounds{1, numor.n_pixels}, latx::bounds{1, 1});
    for (int i = 1; i <= numor.n_pixels; ++i) numor.counts(i, 1) = static_cast<float>(i_value(3 + i));
  } else {
    numor.counts.deallocate();
    detail::read_f(file.lines, 2);
    if (Num_Real < 1) return;
    // Every real of this block is a cell, so its length gives the number of cells, which is set
    // even for a header-only read.
    numor.n_pixels = Num_Real;
    if (Header_Only) return;
    numor.counts.allocate(latx::bounds{1, numor.n_pixels}, latx::bounds{1, 1});
    for (int i = 1; i <= numor.n_pixels; ++i) numor.counts(i, 1) = f_value(i);
  }
}

void Read_Numor_J5Q(std::string_view file_path, Powder_Numor_Type& numor) {
  numor_file file;
  if (!open_numor(file_path, " Problems trying to read the Numor for J5Q Instrument in file ", numor, file)) return;
  locate(file);
  if (!a1_names(file, "J5Q")) {
    detail::fail("This numor does not correspond to J5Q Format");
    return;
  }
  read_numor_number(file, numor);
  read_instrument(file, numor);
  int n_chars = 0;
  const std::string a2 = a_text(file, 2, n_chars);
  if (n_chars >= 1) {
    lsu::assign_text(numor.title, lsu::trim(a2.substr(0, 60)));
    // Characters 73 to 80 of the text. substr throws when its start lies beyond the end, so the
    // text must have at least 72 characters.
    lsu::assign_text(numor.scan_type, lsu::trim(a2.substr(72, 8)));
  }
  detail::read_i(file.lines, 1);
  if (Num_Int >= 1) {
    numor.principal_angle = i_value(4);
    numor.calc_angle_type = i_value(9);
    numor.n_angles = i_value(5);
    numor.n_frames = i_value(7);
    numor.n_pixels = i_value(24);
    for (int k = 1; k <= 7; ++k) numor.icodes(k) = i_value(24 + k);
  }
  detail::read_f(file.lines, 1);
  if (Num_Real >= 1) {
    numor.wavelength = f_value(18);
    for (int k = 1; k <= 3; ++k) numor.scans(k) = f_value(35 + k);
    set_environment(numor, 1, 5, 46);
  }

  const int n_frames = numor.n_frames;
  // Values of one frame: time, monitor, a third one kept unscaled, then the angles.
  const int values = numor.n_angles + 3;
  if (!detail::allocate_fitting(numor.counts, numor.n_pixels, n_frames, file.path) ||
      !detail::allocate_fitting(numor.frame_values, values, n_frames, file.path))
    return;
  numor.time = numor.monitor = 0.0f;
  for (int f = 1; f <= n_frames; ++f) {
    detail::read_f(file.lines, f + 1);
    if (Num_Real != values) {
      detail::fail(j5q_frame_message(f, numor.numor));
      return;
    }
    for (int i = 1; i <= values; ++i)
      numor.frame_values(i, f) = i == 2 || i == 3 ? f_value(i) : f_value(i) * 0.001f;
    numor.time += numor.frame_values(1, f);
    numor.monitor += numor.frame_values(2, f);
    // A header-only read ends inside the first frame, so its time and monitor are those of frame 1
    // and not of the whole numor.
    if (Header_Only) return;
    detail::read_i(file.lines, f + 1);
    if (Num_Int != numor.n_pixels) {
      detail::fail("Problem reading Counts in Frame: " + detail::i5_text(f));
      return;
    }
    for (int c = 1; c <= numor.n_pixels; ++c) numor.counts(c, f) = static_cast<float>(i_value(c));
  }
  if (n_frames >= 1) numor.monitor /= static_cast<float>(n_frames);
}

// The shape is fixed: nine banks take the place of frames, with 64 cells each. Merge_Bank_Numors
// expects counts by cell and bank in this order.
void Read_Numor_J8(std::string_view file_path, Powder_Numor_Type& numor) {
  numor_file file;
  if (!open_numor(file_path, " Problems trying to read the Numor for J8 Instrument in file ", numor, file)) return;
  locate(file);
  if (!a1_names(file, "J8")) {
    detail::fail("This numor does not correspond with J8 Format");
    return;
  }
  numor.n_frames = 9;
  numor.n_pixels = 64;
  numor.counts.allocate(latx::bounds{1, 64}, latx::bounds{1, 9});
  numor.frame_values.allocate(latx::bounds{1, 12}, latx::bounds{1, 9});
  read_numor_number(file, numor);
  read_instrument(file, numor, true);

  int n_chars = 0;
  const std::string a2 = a_text(file, 2, n_chars);
  if (n_chars >= 1) {
    // The search respects case, so "Title" is not found inside "Subtitle". From "Title: Iron
    // Subtitle:" the part between the words is ": Iron ", and the title is what follows its colon.
    // Without "Subtitle", or with it ahead of "Title", the part is empty and no title is set; that
    // test also keeps the unsigned length q - p - 5 from wrapping round.
    const std::size_t p = a2.find("Title");
    if (p != std::string::npos) {
      const std::size_t q = a2.find("Subtitle");
      const std::string between =
          q == std::string::npos || q < p + 5 ? std::string() : lsu::adjustl(a2.substr(p + 5, q - p - 5));
      const std::size_t colon = between.find(':');
      if (colon != std::string::npos) lsu::assign_text(numor.title, lsu::trim(between.substr(colon + 1)));
    }
    lsu::assign_text(numor.scan_type, "2Theta");
  }
  detail::read_f(file.lines, 1);
  if (Num_Real >= 1) {
    // Only column 1 is filled, as these values hold for all banks. Values 2 and 1 are swapped so
    // that time comes before monitor, as in the other readers, and value 11 lands in row 3, where
    // Merge_Bank_Numors takes the start angle.
    const std::array<int, 12> from{2, 1, 11, 31, 32, 33, 34, 35, 36, 37, 38, 39};
    for (int r = 1; r <= 12; ++r) numor.frame_values(r, 1) = f_value(from[static_cast<std::size_t>(r - 1)]);
    numor.monitor = f_value(1);
    numor.time = f_value(2);
    numor.wavelength = f_value(5);
    numor.scans(1) = f_value(12);
  }
  detail::read_f(file.lines, 2);
  if (Num_Real >= 1) {
    // The block stores these three in reverse, so set_environment cannot be used. The merged
    // pattern takes its set temperature from entry 1 and its sample temperature from entry 3.
    numor.environment(1) = f_value(3);
    numor.environment(2) = f_value(2);
    numor.environment(3) = f_value(1);
  }
  if (Header_Only) return;
  for (int k = 1; k <= 9; ++k) {
    detail::read_i(file.lines, k);
    if (Num_Int != 64) {
      detail::fail("Problem reading Counts for Detector " + detail::i5_text(k) + " for J8 Instrument");
      return;
    }
    for (int c = 1; c <= 64; ++c) numor.counts(c, k) = static_cast<float>(i_value(c));
  }
}

// Collects the header from F blocks 1, 5 and 6 and the counts from the J block. Each read_f
// replaces the values of the one before, so they are copied out before the next block is read.
void Read_Numor_J53(std::string_view file_path, Powder_Numor_Type& numor) {
  numor_file file;
  if (!open_numor(file_path, " Problems trying to read the numor for J53 Instrument in file ", numor, file)) return;
  if (!counts_are({1, 2, 1, 6, 0, 1, 0})) {
    detail::fail("This numor: " + file.path + " does not correspond with J53 Format");
    return;
  }
  locate(file);
  Init_Powder_Numor(numor);
  lsu::assign_text(numor.scan_type, "2theta");
  numor.n_frames = 1;
  read_numor_number(file, numor);

  int n_chars = 0;
  const std::string a1 = a_text(file, 1, n_chars, 1024);
  if (n_chars >= 1) {
    lsu::assign_text(numor.instrm, a1.substr(0, 4));
    lsu::assign_text(numor.header, detail::header_text(a1));
  }
  // Read to 1024 characters, not the usual 80, because the labels searched for below may lie
  // further on.
  const std::string a2 = a_text(file, 2, n_chars, 1024);
  if (n_chars >= 1) {
    // "Title :" up to the blank before "Local", then "SAMPLE" (a colon in column 20) up to "Experimentalist".
    const int p = detail::position(a2, "Title :");
    const int q = detail::position(a2, "Local");
    // Positions count from 1. In "Title : Fe Local" p is 1 and q is 12, so columns 8 to 10 are
    // taken. A difference below 9 leaves no column between p + 7 and q - 2, which also covers a
    // missing "Local".
    if (p >= 1) lsu::assign_text(numor.title, q - p < 9 ? std::string() : detail::columns(a2, p + 7, q - 2));
    const int s = detail::position(a2, "SAMPLE             :");
    const int e = detail::position(a2, "Experimentalist");
    if (s >= 1) {
      const std::string sample = e - s < 22 ? std::string() : detail::columns(a2, s + 20, e - 2);
      // The sample goes in front, so when the width of 32 is too small it is the title that loses
      // its end: "Fe" and "run" give "Fe--run".
      lsu::assign_text(numor.title, lsu::fit_width(lsu::trim(sample) + "--" + lsu::trim(numor.title), 32));
    }
  }
  detail::read_f(file.lines, 1);
  if (Num_Real >= 1) numor.wavelength = f_value(4);
  detail::read_f(file.lines, 5);
  if (Num_Real >= 1) {
    numor.monitor = f_value(51);
    numor.time = f_value(52);
  }
  detail::read_f(file.lines, 6);
  if (Num_Real >= 1) {
    set_environment(numor, 1, 3, 2);
    numor.scans(1) = f_value(5);
  }
  if (Header_Only) return;
  detail::read_j(file.lines, 1);
  if (Num_Int < 1) return;
  numor.n_pixels = Num_Int;
  // The range of 160 shared out over the cells: 1600 cells give 0.1. The test above rules out a
  // division by zero.
  numor.scans(2) = 160.0f / static_cast<float>(Num_Int);
  numor.counts.allocate(latx::bounds{1, numor.n_pixels}, latx::bounds{1, 1});
  for (int i = 1; i <= numor.n_pixels; ++i) numor.counts(i, 1) = static_cast<float>(i_value(i));
}

}  // namespace latx_instrument_data
