// The block layer of numor files: counting and locating the blocks of a numor
// held as lines, and reading one block of each kind into the module state.
//
// Nothing is ever read outside the block being read: text and value lines that
// a header announces beyond the block's last line read as blank, and counts
// larger than the whole numor could hold are cut to that size.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "latx_instrument_data.h"
#include "latx_instrument_data_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;

namespace {

constexpr std::array<char, 7> kinds{'R', 'A', 'S', 'F', 'I', 'J', 'V'};
using detail::kind_a, detail::kind_f, detail::kind_i, detail::kind_j, detail::kind_r, detail::kind_s,
    detail::kind_v;

// The block kind (1..7) whose marker the line is; 0 when it is none.
int marker_kind(std::string_view line) {
  for (int k = 1; k <= 7; ++k)
    if (detail::is_marker(line, kinds[k - 1])) return k;
  return 0;
}

// Line k (from 1) of the numor when it lies within first..last, else blank.
std::string_view block_line(std::span<const std::string> lines, int k, int first, int last) {
  if (k < first || k > last || k < 1 || k > static_cast<int>(lines.size())) return {};
  return lines[static_cast<std::size_t>(k - 1)];
}

// Where a field lies: the block's kind letter and the line number in the numor.
struct field_place {
  char kind;
  int line;
};

// Raises the error of a field, naming its place (noted for the numor reader
// as the first bad field).
void field_error(field_place place, int position, int width, const std::string& what) {
  const std::string message = "line " + std::to_string(place.line) + ", columns " + std::to_string(position) + "-" +
                              std::to_string(position + width - 1) + " of the " + place.kind + " block: " + what;
  if (detail::bad_field.empty()) detail::bad_field = message;
  detail::fail(" " + message);
}

// True when a field that is not blank holds no digit: a sign or a point
// alone, which the fixed-field rules would read as 0.
bool without_digit(std::string_view field) {
  return !lsu::is_blank(field) &&
         std::none_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One fixed field of a line read by the descriptor; a blank field is 0. A
// field holding another text (a sign or a point alone among them, or a tab,
// which holds no columns of its own) gives 0 too, and raises the error naming
// its place and text.
template <class T>
T field_value(std::string_view line, int position, int width, const char* descriptor, field_place place) {
  T value{};
  const std::string field = detail::columns(line, position, position + width - 1);
  if (field.find('\t') != std::string::npos) {
    field_error(place, position, width, "a tab, in fields read by columns");
    return T{};
  }
  if (lsu::is_blank(field)) return value;
  if (!without_digit(field) &&
      runtime_format::read_formatted(field, descriptor, value) == runtime_iostat::iostat_ok && std::isfinite(value))
    return value;
  field_error(place, position, width, "'" + lsu::trim(lsu::adjustl(field)) + "' is not a number");
  return T{};
}

// The length of a line without its line end.
int held_length(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
  return static_cast<int>(end);
}

// Raises the error of a line that holds text after the fields of its layout
// (a value pushed out of its columns), from the column after them.
void text_after_fields(std::string_view line, int fields_end, field_place place, const std::string& fields) {
  const int length = held_length(line);
  if (length <= fields_end || lsu::is_blank(line.substr(static_cast<std::size_t>(fields_end))))
    return;
  field_error(place, fields_end + 1, length - fields_end, "text after " + fields);
}

// The ten I8 fields of a block's header line (line first + 1).
std::array<int, 10> header_values(std::span<const std::string> lines, int first, int last, int kind) {
  std::array<int, 10> h{};
  const std::string_view line = block_line(lines, first + 1, first, last);
  const field_place place{kinds[static_cast<std::size_t>(kind - 1)], first + 1};
  for (int k = 0; k < 10; ++k) h[static_cast<std::size_t>(k)] = field_value<int>(line, 8 * k + 1, 8, "(i8)", place);
  text_after_fields(line, 80, place, "the ten fields of the block's header");
  return h;
}

// The count in field k (from 0) of a block's header; a negative count is an
// error naming its place, and counts none.
int header_count(const std::array<int, 10>& h, std::size_t k, int first, int kind) {
  const int count = h[k];
  if (count >= 0) return count;
  field_error({kinds[static_cast<std::size_t>(kind - 1)], first + 1}, 8 * static_cast<int>(k) + 1, 8,
              "the count " + std::to_string(count) + " is negative");
  return 0;
}

// A count from a header, cut to what the numor could hold at most.
int bounded_count(int count, std::span<const std::string> lines, int per_line) {
  return std::clamp(count, 0, per_line * std::max(static_cast<int>(lines.size()), 1));
}

// Start of every reader: error state cleared, texts dropped.
void start_block() {
  init_err_instrm();
  Num_Text = 0;
  Block_Text.deallocate();
}

// The text lines first+2 .. first+1+t into Block_Text. With check, a line
// beyond the block raises the message and ends the copying (false).
bool read_text_lines(std::span<const std::string> lines, int first, int last, int t, bool check,
                     std::string_view beyond_message) {
  const int announced = t;
  t = bounded_count(t, lines, 1);
  Num_Text = t;
  if (t < 1) return true;
  Block_Text = blank_texts(t, detail::numor_line_width);
  for (int i = 1; i <= t; ++i) {
    const int k = first + 1 + i;
    if (check && k > last) {
      // The header line that announces the text lines is named with the count.
      const std::string message = std::string(beyond_message) + " (line " + std::to_string(first + 1) +
                                  " announces " + std::to_string(announced) + " text lines, the block holds " +
                                  std::to_string(std::max(last - first - 1, 0)) + ")";
      if (detail::bad_field.empty()) detail::bad_field = lsu::trim(message);
      detail::fail(message);
      return false;
    }
    lsu::assign_text(Block_Text(i), block_line(lines, k, first, last));
  }
  return true;
}

// The n values of an F, I or J block, per_line fields of the width a line,
// from the value lines first+2+t .. last; missing values stay 0.
template <class T>
void read_values(std::span<const std::string> lines, int first, int last, int t, int n, int per_line, int width,
                 const char* descriptor, int kind, latx::barray1<T>& values, int& count) {
  const int announced = n;
  n = bounded_count(n, lines, per_line);
  if (n < 1) return;
  values.allocate(latx::bounds{1, n});
  count = n;
  const int start = first + 2 + std::max(t, 0);
  const int on_last = n - per_line * ((n + per_line - 1) / per_line - 1);
  int next = 1;
  for (int k = start; k <= last && next <= n; ++k) {
    const std::string_view line = block_line(lines, k, first, last);
    const int fields = k == last ? on_last : per_line;
    const field_place place{kinds[static_cast<std::size_t>(kind - 1)], k};
    bool whole = true;
    for (int f = 0; f < fields && next <= n; ++f) {
      // The values of a line are written whole: a line that ends before the last column of one
      // of them is cut, and its values are not taken in part, nor as zeros where none is left.
      if (held_length(line) < width * (f + 1)) {
        field_error(place, width * f + 1, width, "the line ends before this value: the numor file is cut");
        next += fields - f;
        whole = false;
        break;
      }
      values(next++) = field_value<T>(line, width * f + 1, width, descriptor, place);
    }
    // Text after the values is a value pushed out of its columns; the last line of a block that
    // lacks values is a cut file, said below.
    if (whole && !(k == last && next <= n))
      text_after_fields(line, width * fields, place, "the line's " + std::to_string(fields) + " values");
  }
  // A block whose lines end before the values its header announces comes from
  // a cut file: the values it lacks are not zeros.
  if (next <= n) {
    // Named by its header line, which announces the values.
    const std::string message = std::string("The Block ") + kinds[static_cast<std::size_t>(kind - 1)] +
                                "-Type (line " + std::to_string(first + 1) + ") ends after " +
                                std::to_string(next - 1) + " of its " + std::to_string(announced) +
                                " values: the numor file is cut";
    if (detail::bad_field.empty()) detail::bad_field = message;
    detail::fail(" " + message);
  }
}

// The marker test of a reader: false, with the bad-block message raised, when
// line first is not a marker of the kind.
bool has_marker(std::span<const std::string> lines, int first, int last, int kind) {
  if (detail::is_marker(block_line(lines, first, first, last), kinds[static_cast<std::size_t>(kind - 1)]))
    return true;
  detail::fail(std::string(" A bad Block ") + kinds[static_cast<std::size_t>(kind - 1)] + "-Type has been found");
  return false;
}

}  // namespace

void Count_Numor_Blocks(std::span<const std::string> lines, int n_lines) {
  Num_Blocks.fill(0);
  const int n = std::min(n_lines, static_cast<int>(lines.size()));
  for (int k = 1; k <= n; ++k)
    if (const int kind = marker_kind(lines[static_cast<std::size_t>(k - 1)])) ++Num_Blocks(kind);
}

void Locate_Numor_Blocks(std::span<const std::string> lines, int n_lines) {
  Block_Limits.deallocate();
  const int n = std::min(n_lines, static_cast<int>(lines.size()));
  const int most = *std::max_element(Num_Blocks.begin(), Num_Blocks.end());
  if (most < 1) return;
  Block_Limits.allocate(latx::bounds{1, 7}, latx::bounds{1, most}, latx::bounds{1, 2});
  for (int kind = 1; kind <= 7; ++kind) {
    const int count = Num_Blocks(kind);
    if (count < 1) continue;
    int b = 1;
    for (int k = 1; k <= n; ++k) {
      const int marker = marker_kind(lines[static_cast<std::size_t>(k - 1)]);
      if (Block_Limits(kind, b, 1) == 0) {
        if (marker == kind) Block_Limits(kind, b, 1) = k;
      } else if (marker != 0) {
        Block_Limits(kind, b, 2) = k - 1;
        if (++b > count) break;
        if (marker == kind) Block_Limits(kind, b, 1) = k;
      }
    }
    for (int b2 = 1; b2 <= count; ++b2)
      if (Block_Limits(kind, b2, 1) != 0 && Block_Limits(kind, b2, 2) == 0) {
        Block_Limits(kind, b2, 2) = n;
        break;
      }
  }
}

void Read_R_Block(std::span<const std::string> lines, int first, int last, int& numor, int& value_3) {
  start_block();
  numor = value_3 = 0;
  if (!has_marker(lines, first, last, kind_r)) return;
  const std::array<int, 10> h = header_values(lines, first, last, kind_r);
  numor = h[0];
  value_3 = h[2];
  read_text_lines(lines, first, last, header_count(h, 1, first, kind_r), true,
                  "  Impossible to read a line for this block!");
}

void Read_A_Block(std::span<const std::string> lines, int first, int last, int& n_chars, std::string& text,
                  int text_length) {
  start_block();
  n_chars = 0;
  const std::size_t width = static_cast<std::size_t>(std::max(text_length, 0));
  text.assign(width, ' ');
  if (!has_marker(lines, first, last, kind_a)) return;
  const std::array<int, 10> h = header_values(lines, first, last, kind_a);
  n_chars = header_count(h, 0, first, kind_a);
  const int t = header_count(h, 1, first, kind_a);
  read_text_lines(lines, first, last, t, true, " Impossible to read a line for this block!");
  if (n_chars < 1) return;
  const int value_lines = bounded_count(n_chars / 80 + (n_chars % 80 != 0), lines, 1);
  for (int j = 1; j <= value_lines && first + 1 + std::max(t, 0) + j <= last; ++j) {
    std::string joined = lsu::trim(text);
    joined += lsu::fit_width(block_line(lines, first + 1 + std::max(t, 0) + j, first, last), detail::numor_line_width);
    joined += '\n';
    text = lsu::fit_width(joined, width);
  }
}

void Read_S_Block(std::span<const std::string> lines, int first, int last, int& value_1, int& value_2,
                  int& value_3, int& value_4, int& value_6) {
  start_block();
  value_1 = value_2 = value_3 = value_4 = value_6 = 0;
  if (!has_marker(lines, first, last, kind_s)) return;
  const std::array<int, 10> h = header_values(lines, first, last, kind_s);
  value_1 = h[0];
  value_2 = h[1];
  value_3 = h[2];
  value_4 = h[3];
  value_6 = h[5];
  read_text_lines(lines, first, last, header_count(h, 4, first, kind_s), true,
                  " Impossible to read a line for this block!");
}

void Read_F_Block(std::span<const std::string> lines, int first, int last) {
  start_block();
  Block_Real.deallocate();
  Num_Real = 0;
  if (!has_marker(lines, first, last, kind_f)) return;
  const std::array<int, 10> h = header_values(lines, first, last, kind_f);
  const int t = header_count(h, 1, first, kind_f);
  read_text_lines(lines, first, last, t, false, {});
  read_values(lines, first, last, t, header_count(h, 0, first, kind_f), 5, 16, "(e16.8)", kind_f, Block_Real, Num_Real);
}

void Read_I_Block(std::span<const std::string> lines, int first, int last) {
  start_block();
  Block_Int.deallocate();
  Num_Int = 0;
  if (!has_marker(lines, first, last, kind_i)) return;
  const std::array<int, 10> h = header_values(lines, first, last, kind_i);
  const int t = header_count(h, 1, first, kind_i);
  read_text_lines(lines, first, last, t, false, {});
  read_values(lines, first, last, t, header_count(h, 0, first, kind_i), 10, 8, "(i8)", kind_i, Block_Int, Num_Int);
}

void Read_J_Block(std::span<const std::string> lines, int first, int last) {
  start_block();
  Block_Int.deallocate();
  Num_Int = 0;
  if (!has_marker(lines, first, last, kind_j)) return;
  const std::array<int, 10> h = header_values(lines, first, last, kind_j);
  const int t = header_count(h, 1, first, kind_j);
  read_text_lines(lines, first, last, t, false, {});
  read_values(lines, first, last, t, header_count(h, 0, first, kind_j), 8, 10, "(i10)", kind_j, Block_Int, Num_Int);
}

void Read_V_Block(std::span<const std::string> lines, int first, int last) {
  start_block();
  if (!has_marker(lines, first, last, kind_v)) return;
  Num_Text = bounded_count(last - first - 1, lines, 1);
  if (Num_Text < 1) return;
  Block_Text = blank_texts(Num_Text, detail::numor_line_width);
  for (int i = 1; i <= Num_Text; ++i) lsu::assign_text(Block_Text(i), block_line(lines, first + i, first, last));
}

namespace detail {

std::pair<int, int> block_of(int kind, int n) {
  if (!Block_Limits.allocated() || kind < 1 || kind > 7 || n < 1 || n > Block_Limits.extent(2)) return {0, 0};
  return {Block_Limits(kind, n, 1), Block_Limits(kind, n, 2)};
}

void read_r(std::span<const std::string> lines, int n, int& numor) {
  const auto [first, last] = block_of(kind_r, n);
  int value_3 = 0;
  Read_R_Block(lines, first, last, numor, value_3);
}

void read_a(std::span<const std::string> lines, int n, int& n_chars, std::string& text, int text_length) {
  const auto [first, last] = block_of(kind_a, n);
  Read_A_Block(lines, first, last, n_chars, text, text_length);
}

void read_f(std::span<const std::string> lines, int n) {
  const auto [first, last] = block_of(kind_f, n);
  Read_F_Block(lines, first, last);
}

void read_i(std::span<const std::string> lines, int n) {
  const auto [first, last] = block_of(kind_i, n);
  Read_I_Block(lines, first, last);
}

void read_j(std::span<const std::string> lines, int n) {
  const auto [first, last] = block_of(kind_j, n);
  Read_J_Block(lines, first, last);
}

float f_value(int i) { return i >= 1 && i <= Num_Real && Block_Real.allocated() ? Block_Real(i) : 0.0f; }

int i_value(int i) { return i >= 1 && i <= Num_Int && Block_Int.allocated() ? Block_Int(i) : 0; }

std::string header_text(std::string_view a1) {
  const std::string a = lsu::fit_width(a1, 32);
  return a.substr(4, 10) + "   " + a.substr(14, 18);
}

bool fits_file(std::string_view path, long long count) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(runtime_system::native_path(lsu::trim(path)), error);
  if (!error && count <= static_cast<long long>(bytes)) return true;
  fail(" The sizes in the header of the numor do not fit the file " + lsu::trim(path));
  return false;
}

bool allocate_fitting(latx::barray2<float>& array, int rows, int cols, std::string_view path) {
  if (!fits_file(path, static_cast<long long>(std::max(rows, 0)) * std::max(cols, 0))) return false;
  array.allocate(latx::bounds{1, rows}, latx::bounds{1, cols});
  return true;
}

}  // namespace detail

}  // namespace latx_instrument_data
