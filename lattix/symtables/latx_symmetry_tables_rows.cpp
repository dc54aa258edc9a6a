// The constant rows read in place, and the indexes made from them while
// compiling: the settings rows sorted by symbol and by Hall symbol, the first
// row of each group number, the settings row of each Wyckoff key, and the
// Wyckoff texts packed into one block of characters.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "latx_symmetry_tables.h"
#include "latx_symmetry_tables_data.h"
#include "latx_symmetry_tables_equiv_table.h"
#include "latx_symmetry_tables_generators_table.h"
#include "latx_symmetry_tables_spgr_table.h"
#include "latx_symmetry_tables_wyckoff_table.h"

namespace latx_symmetry_tables {

namespace {

using data::spgr_rows;
using data::wyckoff_rows;

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The text without its trailing blanks.
constexpr std::string_view right_trimmed(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// a against b, the characters of a (and of b when upper_b is set) in upper
// case: negative, zero or positive as for std::string_view::compare.
constexpr int compare_texts(std::string_view a, std::string_view b, bool upper_a, bool upper_b = false) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const char x = upper_a ? upper(a[i]) : a[i];
    const char y = upper_b ? upper(b[i]) : b[i];
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

constexpr std::string_view hm_of(int h) { return spgr_rows[h - 1].hm; }
constexpr std::string_view hall_of(int h) { return spgr_rows[h - 1].hall; }

using row_index = std::array<std::int16_t, num_spgr_settings>;

// The rows 1 to 612 sorted by their key (the symbol, or the Hall symbol in
// upper case), rows of one key by number.
template <bool by_hall>
constexpr row_index sorted_rows() {
  row_index rows{};
  for (int h = 1; h <= num_spgr_settings; ++h) rows[h - 1] = static_cast<std::int16_t>(h);
  std::sort(rows.begin(), rows.end(), [](int a, int b) {
    const int c = by_hall ? compare_texts(hall_of(a), hall_of(b), true, true) : compare_texts(hm_of(a), hm_of(b), false);
    return c < 0 || (c == 0 && a < b);
  });
  return rows;
}

constexpr row_index rows_by_hm = sorted_rows<false>();
constexpr row_index rows_by_hall = sorted_rows<true>();

// The first row of the symbol index whose symbol is the text; 0 when none.
constexpr int first_hm_row(std::string_view text) {
  const auto at = std::lower_bound(rows_by_hm.begin(), rows_by_hm.end(), text,
                                   [](int h, std::string_view t) { return compare_texts(hm_of(h), t, false) < 0; });
  return at != rows_by_hm.end() && hm_of(*at) == text ? *at : 0;
}

// The first row whose Hall symbol is the text, in upper case unless
// case_exact is set; 0 when none. The rows of one upper-case symbol stand
// together in the index, by number.
constexpr int first_hall_row(std::string_view text, bool case_exact) {
  auto at = std::lower_bound(rows_by_hall.begin(), rows_by_hall.end(), text, [&](int h, std::string_view t) {
    return compare_texts(hall_of(h), t, true, case_exact) < 0;
  });
  for (; at != rows_by_hall.end() && compare_texts(hall_of(*at), text, true, case_exact) == 0; ++at)
    if (!case_exact || hall_of(*at) == text) return *at;
  return 0;
}

// The lengths of the texts of each settings row.
struct text_lengths {
  std::uint8_t hm, hall, code;
};

constexpr std::array<text_lengths, num_spgr_settings> spgr_lengths = [] {
  std::array<text_lengths, num_spgr_settings> n{};
  for (int h = 1; h <= num_spgr_settings; ++h)
    n[static_cast<std::size_t>(h - 1)] = {static_cast<std::uint8_t>(hm_of(h).size()),
                                          static_cast<std::uint8_t>(hall_of(h).size()),
                                          static_cast<std::uint8_t>(std::string_view(spgr_rows[h - 1].code).size())};
  return n;
}();

constexpr std::array<std::int16_t, 231> first_row_of_number = [] {
  std::array<std::int16_t, 231> first{};
  for (int h = num_spgr_settings; h >= 1; --h) first[spgr_rows[h - 1].num] = static_cast<std::int16_t>(h);
  return first;
}();

// ------------------------------------------------------------ Wyckoff rows

constexpr std::size_t wyckoff_text_count = [] {
  std::size_t n = 0;
  for (const data::Wyckoff_Row& row : wyckoff_rows) n += static_cast<std::size_t>(row.count);
  return n;
}();

constexpr std::size_t wyckoff_char_count = [] {
  std::size_t n = 0;
  for (const data::Wyckoff_Row& row : wyckoff_rows) {
    n += std::string_view(row.key).size();
    for (int k = 0; k < row.count; ++k) n += std::string_view(row.texts[k]).size();
  }
  return n;
}();

// The Wyckoff rows packed: the characters of every key and text in one block,
// text t of the block from starts[t] up to starts[t + 1]; row w has its key
// as text first[w - 1] and its positions as the texts after it, up to the
// key of the next row.
struct packed_wyckoff {
  std::array<char, wyckoff_char_count> chars{};
  std::array<std::uint16_t, wyckoff_text_count + num_wyckoff_rows + 1> starts{};
  std::array<std::uint16_t, num_wyckoff_rows + 1> first{};
  std::array<std::int16_t, num_wyckoff_rows> setting{};
  std::array<std::int16_t, num_wyckoff_rows> number{};
};

static_assert(wyckoff_char_count < 65536, "the Wyckoff texts outgrow their offsets");

// Every key fits the 12 characters of a symbol, every position the 15 of its text.
static_assert([] {
  for (const data::Wyckoff_Row& row : wyckoff_rows) {
    if (std::string_view(row.key).size() > 12 || row.count < 0 || row.count > 26) return false;
    for (int k = 0; k < row.count; ++k)
      if (std::string_view(row.texts[k]).size() > 15) return false;
  }
  return true;
}());

constexpr packed_wyckoff packed = [] {
  packed_wyckoff p;
  std::size_t c = 0, t = 0;
  const auto put = [&](std::string_view text) {
    p.starts[t++] = static_cast<std::uint16_t>(c);
    for (char ch : text) p.chars[c++] = ch;
  };
  for (int w = 0; w < num_wyckoff_rows; ++w) {
    const data::Wyckoff_Row& row = wyckoff_rows[w];
    p.first[static_cast<std::size_t>(w)] = static_cast<std::uint16_t>(t);
    put(row.key);
    for (int k = 0; k < row.count; ++k) put(row.texts[k]);
    const int h = first_hm_row(row.key);
    p.setting[static_cast<std::size_t>(w)] = static_cast<std::int16_t>(h);
    p.number[static_cast<std::size_t>(w)] = h > 0 ? spgr_rows[h - 1].num : std::int16_t{0};
  }
  p.starts[t] = static_cast<std::uint16_t>(c);
  p.first[num_wyckoff_rows] = static_cast<std::uint16_t>(t);
  return p;
}();

constexpr std::string_view packed_text(std::size_t t) {
  return std::string_view(packed.chars.data() + packed.starts[t], packed.starts[t + 1] - packed.starts[t]);
}

}  // namespace

Spgr_Row_View spgr_row(int h) {
  const data::Spgr_Row& r = spgr_rows[h - 1];
  const text_lengths& n = spgr_lengths[static_cast<std::size_t>(h - 1)];
  Spgr_Row_View v;
  v.Spg_Num = r.num;
  v.Spg_HM = std::string_view(r.hm, n.hm);
  v.Spg_Hall = std::string_view(r.hall, n.hall);
  v.Laue_Num = r.laue;
  v.PG_Num = r.pg;
  for (int k = 0; k < 6; ++k) v.Asu_24[static_cast<std::size_t>(k)] = r.asu[k];
  v.Setting_Code = std::string_view(r.code, n.code);
  return v;
}

// "B A M B", the symbol under which earlier tables held the bca setting of
// number 66 (B b m b), still names that row, so that files that give it are
// read as before.
int spgr_row_of_hm(std::string_view Symbol) {
  const std::string_view text = right_trimmed(Symbol);
  return first_hm_row(text == "B A M B" ? std::string_view("B B M B") : text);
}

int spgr_row_of_hall(std::string_view Symbol, bool Case_Exact) {
  return first_hall_row(right_trimmed(Symbol), Case_Exact);
}

int spgr_row_of_number(int Number) {
  return Number >= 1 && Number <= 230 ? first_row_of_number[static_cast<std::size_t>(Number)] : 0;
}

std::string_view wyckoff_symbol(int w) { return packed_text(packed.first[static_cast<std::size_t>(w - 1)]); }

int wyckoff_spgr_row(int w) { return packed.setting[static_cast<std::size_t>(w - 1)]; }

int wyckoff_spgr_number(int w) { return packed.number[static_cast<std::size_t>(w - 1)]; }

int wyckoff_orbit_count(int w) {
  return packed.first[static_cast<std::size_t>(w)] - packed.first[static_cast<std::size_t>(w - 1)] - 1;
}

std::string_view wyckoff_orbit_text(int w, int k) {
  return packed_text(static_cast<std::size_t>(packed.first[static_cast<std::size_t>(w - 1)] + k));
}

std::string_view it_gen_row(int n) { return data::it_gen_rows[n - 1]; }

}  // namespace latx_symmetry_tables
