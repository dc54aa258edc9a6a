// The J53 numor with every named value of its file: the named texts of the
// second A block, the named reals of the six F blocks and the counts.
#include <algorithm>
#include <array>
#include <vector>

#include "latx_instrument_data.h"
#include "latx_instrument_data_internal.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;

namespace {

constexpr std::size_t name_width = 40;
constexpr std::size_t text_value_width = 80;

// A list of n entries: blank names and zero (or blank) values.
template <class T>
void size_list(Numor_Value_List<T>& list, int n, int n_names) {
  list.n = n;
  list.names = blank_texts(n_names, name_width);
  list.values.allocate(latx::bounds{1, n});
  if constexpr (std::is_same_v<T, std::string>) list.values.fill(std::string(text_value_width, ' '));
}

// The named texts of the second A block, its character count n and its text.
void set_info_items(J53_Numor_Type& record, int n, const std::string& text, std::size_t most) {
  Numor_Value_List<std::string>& items = record.info_items;
  if (n < 1) return;
  if (n <= 80) {
    size_list(items, 4, 4);
    const std::array<const char*, 4> names{"Name", "Local Contact", "Experimentalist", "Proposal Number"};
    for (int i = 1; i <= 4; ++i) lsu::assign_text(items.names(i), names[static_cast<std::size_t>(i - 1)]);
    lsu::assign_text(items.values(1), lsu::trim(text));
    lsu::assign_text(record.info_text, lsu::trim(text));
    return;
  }
  const int m = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n / 80 + n % 80), most));
  size_list(items, m, m);
  std::string_view rest = text;
  for (int i = 1; i <= m; ++i) {
    const std::size_t tab = rest.find('\t');
    if (tab == std::string_view::npos) break;
    const std::string_view item = rest.substr(0, tab);
    rest = rest.substr(tab + 1);
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
      lsu::assign_text(items.values(i), lsu::trim(item));
      continue;
    }
    lsu::assign_text(items.names(i), item.substr(0, colon));
    lsu::assign_text(items.values(i), lsu::trim(item.substr(colon + 1)));
  }
}

// The list of an F block just read: its values, named by its text lines 2 on,
// five names of 16 columns a line.
void set_fblock(Numor_Value_List<float>& list) {
  if (Num_Real < 1) return;
  size_list(list, Num_Real, Num_Real);
  for (int i = 1; i <= Num_Real; ++i) list.values(i) = Block_Real(i);
  for (int j = 2; j <= Num_Text; ++j)
    for (int f = 1; f <= 5; ++f) {
      const int k = 5 * (j - 2) + f;
      if (k > list.n) return;
      lsu::assign_text(list.names(k), lsu::adjustl(detail::columns(Block_Text(j), 16 * f - 15, 16 * f)));
    }
}

}  // namespace

void Read_J53_Numor(std::string_view file_path, J53_Numor_Type& record) {
  record = J53_Numor_Type{};
  init_err_instrm();
  detail::bad_field.clear();
  const std::string path = lsu::trim(file_path);
  std::vector<std::string> lines;
  if (!detail::load_numor_lines(path, lines)) {
    detail::fail(" Problems trying to read the numor for J53 Instrument in file " + path);
    return;
  }
  const int n_lines = static_cast<int>(lines.size());
  Count_Numor_Blocks(lines, n_lines);
  const std::array<int, 7> j53_counts{1, 2, 1, 6, 0, 1, 0};
  if (!latx_math_general::equal_vector_i(std::span<const int>(Num_Blocks.data(), 7), j53_counts, 7)) {
    detail::fail("This numor: " + path + " does not correspond with J53 Format");
    return;
  }
  Locate_Numor_Blocks(lines, n_lines);

  detail::read_r(lines, 1, record.numor);
  int n_chars = 0;
  std::string text;
  detail::read_a(lines, 1, n_chars, text, 1024);
  if (n_chars >= 1) {
    lsu::assign_text(record.instrm, text.substr(0, 4));
    lsu::assign_text(record.header_1, text.substr(4, 10));
    lsu::assign_text(record.header_2, text.substr(14, 18));
  }
  detail::read_a(lines, 2, n_chars, text, 1024);
  set_info_items(record, n_chars, text, 80 * lines.size());

  const std::array<Numor_Value_List<float>*, 6> fblocks{&record.fblock_1, &record.fblock_2, &record.fblock_3,
                                                          &record.fblock_4, &record.fblock_5, &record.fblock_6};
  for (int k = 1; k <= 6; ++k) {
    detail::read_f(lines, k);
    set_fblock(*fblocks[static_cast<std::size_t>(k - 1)]);
  }
  detail::read_j(lines, 1);
  if (Num_Int >= 1) {
    size_list(record.count_items, Num_Int, 1);
    lsu::assign_text(record.count_items.names(1), " N. of Counts");
    for (int i = 1; i <= Num_Int; ++i) record.count_items.values(i) = Block_Int(i);
  }
  // A field that no block could read fails the whole numor, whichever block came after it.
  detail::fail_on_bad_field(path);
}

}  // namespace latx_instrument_data
