// The reader of the instrumental resolution file of a pattern.
#include "resolution_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "latx_string_utilities.h"
#include "run_files.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace resolution_file {

namespace {

namespace lsu = latx_string_utilities;
namespace rf = run_files;

void set_run_error(std::string_view message) {
  rf::Run_Error_Flag = -1;
  lsu::assign_text(rf::Run_Error_Text, message);
}

// The blank- or comma-separated words of a text before its note (a "!" and
// what follows it).
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text.substr(0, text.find('!'))) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The leading numbers of the words, at most values.size() of them; their count.
int read_numbers(const std::vector<std::string>& words, std::size_t first, std::span<float> values) {
  int n = 0;
  for (std::size_t w = first; w < words.size() && n < static_cast<int>(values.size()); ++w) {
    float x = 0.0f;
    if (runtime_format::read_list(words[w], x) != runtime_iostat::iostat_ok) break;
    values[n++] = x;
  }
  return n;
}

// The resolution type after "ireso" on the title line; 0 when none is given.
int title_type(std::string_view title) {
  const int k = lsu::text_index(title, "ireso");
  if (k == 0) return 0;
  const std::vector<std::string> words = words_of(title.substr(k - 1 + 5));
  int type = 0;
  if (!words.empty() && runtime_format::read_list(words[0], type) != runtime_iostat::iostat_ok) type = 0;
  return type;
}

// The words of a keyword line after its keyword, one blank apart.
std::string words_after(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 1; i < words.size(); ++i) text += (i > 1 ? " " : "") + words[i];
  return text;
}

// What a line that reads gives: values of the pattern, nothing that is kept
// (JOBT, GEOM BRAG, PROF, the NPROF, NPOINTS and END of an exported list),
// or nothing the reader knows.
enum class Given { values, nothing, unknown };

// Takes one keyword line into r; false when its numbers cannot be read or,
// with what, when a value is one that no instrument has: an intensity ratio
// of the second wavelength beyond -100 to 100, which the control file's
// wavelength line cannot hold (its sign only says whether Lambda2 has widths
// of its own), a cosine of the monochromator angle beyond -1 to 1. *given
// tells what a line that reads gives.
bool take_keyword(const std::string& key, const std::vector<std::string>& words, Resolution_Type& r,
                  std::string& what, Given* given) {
  *given = Given::values;
  std::array<float, 5> v{};
  const auto need = [&](int count) { return read_numbers(words, 1, std::span<float>(v).first(count)) == count; };
  const auto within = [&](float x, float most, const std::string& field, const std::string& holds) {
    if (std::abs(x) <= most) return true;
    what = field + " is " + lsu::trim(runtime_format::free_form(x)) + ": " + holds;
    return false;
  };
  if (key == "WAVE") {
    if (!need(3) || !within(v[2], run_dimensions::Most_Ratio, "Ratio (field 3)",
                            "the intensity of Lambda2 over that of Lambda1 lies between -100 and 100"))
      return false;
    r.Lambda = {v[0], v[1]};
    r.Ratio = v[2];
    r.Irf_Lambda_Given = true;
  } else if (key == "CTHM") {
    if (!need(1) ||
        !within(v[0], 1.0f, "Cthm (field 1)", "the cosine of the monochromator angle lies between -1 and 1"))
      return false;
    r.Cthm = v[0];
    r.Irf_Cthm_Given = true;
  } else if (key == "RKK") {
    if (!need(1)) return false;
    r.Rpolarz = v[0];
    r.Irf_Rpolarz_Given = true;
  } else if (key == "THRG" || key == "TOFRG") {
    if (!need(3)) return false;
    r.Thmin = v[0];
    r.Step = v[1];
    r.Thmax = v[2];
    r.Irf_Range_Given = true;
  } else if (key == "GEOM") {
    if (words.size() < 2) return false;
    if (lsu::u_case(words[1]).rfind("PSD", 0) == 0 || lsu::u_case(words[1]).rfind("DSP", 0) == 0) {
      if (read_numbers(words, 2, std::span<float>(v).first(1)) != 1) return false;
      r.PSD = v[0];
      r.Irf_Psd_Given = true;
    } else {
      r.Irf_Geom = words_after(words);
      *given = Given::nothing;
    }
  } else if (key == "TWOTH") {
    if (!need(1)) return false;
    r.Irf_2Theta_Bank = v[0];
    r.Irf_Bank_Given = true;
  } else if (key == "D2TOF") {
    const int n = read_numbers(words, 1, std::span<float>(v).first(2));
    if (n < 1) return false;
    r.Irf_Dtt1 = v[0];
    r.Irf_Dtt2 = n > 1 ? v[1] : 0.0f;
  } else if (key == "ZD2TOF") {
    if (!need(3)) return false;
    r.Irf_Zero = v[0];
    r.Irf_Dtt1 = v[1];
    r.Irf_Dtt2 = v[2];
  } else if (key == "D2TOT") {
    if (!need(4)) return false;
    r.Irf_Dtt1t = v[0];
    r.Irf_Dtt2t = v[1];
    r.Irf_Xcross = v[2];
    r.Irf_Wcross = v[3];
  } else if (key == "ZD2TOT") {
    if (!need(5)) return false;
    r.Irf_Zerot = v[0];
    r.Irf_Dtt1t = v[1];
    r.Irf_Dtt2t = v[2];
    r.Irf_Xcross = v[3];
    r.Irf_Wcross = v[4];
  } else if (key == "SIGMA" || key == "GAMMA") {
    if (!need(3)) return false;
    (key == "SIGMA" ? r.Sigma : r.Gamma) = {v[0], v[1], v[2]};
  } else if (key == "ALFBE" || key == "ALFBT") {
    if (!need(4)) return false;
    (key == "ALFBE" ? r.Alfbe : r.Alfbt) = {v[0], v[1], v[2], v[3]};
  } else if (key == "ASYM") {
    if (!need(2)) return false;
    r.Asym = {v[0], v[1]};
    r.Irf_Asym_Given = true;
  } else if (key == "PROF") {
    r.Irf_Prof_Given = true;
    *given = Given::nothing;
  } else if (key == "NPROF") {
    r.Irf_Nprof_Given = true;
    *given = Given::nothing;
  } else if (key.rfind("LIST_SIG_GAM", 0) == 0) {
    r.Sig_Gam_From_List = true;
    r.Alf_Bet_From_List = key.find("ALF") != std::string::npos;
  } else if (key == "JOBT") {
    r.Irf_Jobt = words_after(words);
    *given = Given::nothing;
  } else if (key == "NPOINTS" || key == "END") {
    *given = Given::nothing;
  } else {
    *given = Given::unknown;
  }
  return true;
}

// Whether a word reads as a number.
bool is_number(const std::string& word) {
  float x = 0.0f;
  return runtime_format::read_list(word, x) == runtime_iostat::iostat_ok;
}

// Whether a row gives its position and asterisks for its values: the line
// fits' mark of a peak whose widths are no Voigt function's.
bool undefined_row(const std::vector<std::string>& words) {
  return words.size() >= 2 && is_number(words[0]) &&
         std::any_of(words.begin() + 1, words.end(),
                     [](const std::string& w) { return w.find_first_not_of('*') == std::string::npos; });
}

// How the rows of a list were read: the line of the first row below the one
// before it (the interpolation runs over rising positions, so such rows are
// sorted), the lines of the rows whose values are undefined (they count as
// rows and are passed over), and, when a row cannot be read, its line; a
// read that fails with bad_line 0 met the end of the file.
struct List_Rows_Read {
  int unsorted_line = 0;
  std::vector<int> undefined_lines;
  int bad_line = 0;
  std::string bad_text;
  int rows = 0;
  int long_line = 0;
};

// Reads the rows of a lookup list into list: each the position and one number
// for every column of columns; false at a row that cannot be read or when the
// file ends before count rows. line_number follows the lines read.
// read.long_line is the line of the first row with more words than the
// columns take (0 for none); those words are not read.
bool read_list_rows(int count, const std::vector<int>& columns, Irf_List_Type& list, int& line_number,
                    List_Rows_Read& read) {
  std::vector<std::pair<float, std::vector<float>>> rows;
  std::string line;
  for (; read.rows < count; ++read.rows) {
    std::vector<std::string> words;
    do {
      if (runtime_units::read_line(Resolution_Unit, line) != runtime_iostat::iostat_ok) return false;
      ++line_number;
      words = words_of(line);
    } while (words.empty() || words[0][0] == '#');
    if (undefined_row(words)) {
      read.undefined_lines.push_back(line_number);
      continue;
    }
    std::vector<float> v(columns.size() + 1);
    if (read_numbers(words, 0, v) != static_cast<int>(v.size())) {
      read.bad_line = line_number;
      read.bad_text = line;
      return false;
    }
    if (read.long_line == 0 && words.size() > v.size()) read.long_line = line_number;
    if (read.unsorted_line == 0 && !rows.empty() && v[0] < rows.back().first) read.unsorted_line = line_number;
    rows.emplace_back(v[0], std::vector<float>(v.begin() + 1, v.end()));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [pos, values] : rows) {
    list.Pos.push_back(pos);
    for (std::size_t c = 0; c < columns.size(); ++c) list.Value[static_cast<std::size_t>(columns[c])].push_back(values[c]);
  }
  for (const int c : columns) list.Given[static_cast<std::size_t>(c)] = true;
  return true;
}

// The columns that a LIST_... keyword names, in the order of its rows.
std::vector<int> list_columns(const std::string& key) {
  std::vector<int> columns;
  const std::array<std::pair<const char*, int>, 5> names = {
      {{"SIG", Irf_Gauss}, {"GAM", Irf_Lorentz}, {"ALF", Irf_Alpha}, {"BET", Irf_Beta}, {"SHIFT", Irf_Shift}}};
  for (const auto& [name, column] : names)
    if (key.find(name) != std::string::npos) columns.push_back(column);
  return columns;
}

// The number of the first line after line number that holds more than a
// comment or a note, read on to it; 0 when the file holds none.
int next_content_line(int number) {
  std::string line;
  while (runtime_units::read_line(Resolution_Unit, line) == runtime_iostat::iostat_ok) {
    ++number;
    const std::vector<std::string> words = words_of(line);
    if (!words.empty() && words[0][0] != '#') return number;
  }
  return 0;
}

// The count of rows given as the single number of a line; false when it is not one.
bool row_count(const std::vector<std::string>& words, std::size_t first, int& count) {
  if (words.size() <= first) return false;
  return runtime_format::read_list(words[first], count) == runtime_iostat::iostat_ok && count >= 0;
}

}  // namespace

float Irf_List_Value(int p, int c, float x) {
  const Irf_List_Type& list = std::as_const(Irf_Lists)(p);
  if (c < 0 || c >= Irf_Columns || !list.Given[static_cast<std::size_t>(c)]) return 0.0f;
  const std::vector<float>& v = list.Value[static_cast<std::size_t>(c)];
  const std::size_t n = std::min(list.Pos.size(), v.size());
  if (n == 0) return 0.0f;
  if (x <= list.Pos[0]) return v[0];
  if (x >= list.Pos[n - 1]) return v[n - 1];
  const std::size_t i = static_cast<std::size_t>(
      std::upper_bound(list.Pos.begin(), list.Pos.begin() + static_cast<std::ptrdiff_t>(n), x) - list.Pos.begin());
  const float span = list.Pos[i] - list.Pos[i - 1];
  const float u = span > 0.0f ? (x - list.Pos[i - 1]) / span : 1.0f;
  return v[i - 1] + u * (v[i] - v[i - 1]);
}

void Split_Pv_Widths(float H, float eta, float& HG, float& HL) {
  constexpr float two_over_pi = 0.63661975f;
  constexpr float sqrt_pi_ln2 = 2.128934f;  // sqrt(pi/ln2)
  const float a = 2.0f * (eta / 3.14159265f + (1.0f - eta) / sqrt_pi_ln2);
  const float b = H / a;
  if (a < two_over_pi) {
    HG = 2.0f * b / sqrt_pi_ln2;
    HL = 0.0f;
    return;
  }
  HG = b * ((1.8706f * a - 2.2043f) * a + 0.642f + 1.4187f * std::sqrt(a - two_over_pi)) * 2.0f / sqrt_pi_ln2;
  HL = b * ((-1.7756f * a - 0.4803f) * a + 2.0207f) * two_over_pi;
}

std::array<float, Irf_Columns> Instrumental_Terms(int p, int w, float x, bool two_theta) {
  std::array<float, Irf_Columns> v{};
  if (p < 1 || p > run_dimensions::Max_Patterns) return v;
  for (int c = 0; c < Irf_Columns; ++c) v[static_cast<std::size_t>(c)] = Irf_List_Value(p, c, x);
  const Resolution_Type& r = Irf_Values(p);
  if (r.Kind == 4 || r.Kind == 8) v[Irf_Gauss] *= v[Irf_Gauss];  // the table gives the Gaussian FWHM
  if (!two_theta) return v;
  if (r.Irf_Asym_Given) {
    v[Irf_Shift] += r.Asym[0];
    v[Irf_DL] += r.Asym[1];
  }
  if (!(r.Kind == -1 || r.Kind == 1 || r.Kind == 2 || r.Kind == 3) || !r.Irf_Uvw_Given) return v;
  const std::array<float, 6>& row = w == 2 && r.Irf_Uvw2_Given ? r.Uvw_Row2 : r.Uvw_Row;
  const float U = row[0], V = row[1], W = row[2], X = row[3], Y = row[4], Z = row[5];
  const float theta = 0.5f * x * 0.017453292f, t = std::tan(theta), T = x;
  float hg2 = 0.0f, hl = 0.0f;
  switch (r.Kind) {
    case 1:
      hg2 = (U * t + V) * t + W;
      hl = X * t + Y / std::cos(theta) + Z;
      break;
    case 2:
      hg2 = (U * t + V) * t + W;
      hl = (X * T + Y) * T + Z;
      break;
    case 3:
      hg2 = (U * T + V) * T + W;
      hl = (X * T + Y) * T + Z;
      break;
    default: {  // -1: the pseudo-Voigt's total width and mixing
      const float h2 = (U * t + V) * t + W;
      float hg = 0.0f;
      Split_Pv_Widths(h2 > 0.0f ? std::sqrt(h2) : 0.0f, X + (Y + Z * T) * T, hg, hl);
      hg2 = hg * hg;
    }
  }
  v[Irf_Gauss] += hg2;
  v[Irf_Lorentz] += hl;
  return v;
}

void Read_Resolution_File(int p, int kind) {
  if (p < 1 || p > run_dimensions::Max_Patterns) {
    set_run_error(runtime_format::format_line("(a,i2,a)", "The external instrumental function can be given only for ",
                                              run_dimensions::Max_Patterns, " patterns!"));
    return;
  }
  Resolution_Type& r = Resolution_Data(p);
  r = Resolution_Type{};
  Irf_List_Type& list = Irf_Lists(p);
  list = Irf_List_Type{};
  const bool width_table = kind == 4 || kind == 8;
  const bool uvw_row = kind == -1 || kind == 1 || kind == 2 || kind == 3;
  r.Kind = kind;
  const std::string name = lsu::trim(rf::Resolution_File_Name(p));
  // the file of the run's file code 13, on its unit, with its message when it cannot be opened
  rf::Open_File_By_Code(13, p, 0);
  if (rf::Run_Error_Flag != 0) return;
  std::string line;
  if (runtime_units::read_line(Resolution_Unit, line) != runtime_iostat::iostat_ok) {
    set_run_error(" => Error reading the title of the resolution file: " + name);
    runtime_units::close(Resolution_Unit);
    return;
  }
  lsu::assign_text(r.Irf_Title, lsu::adjustl(line));
  r.Ireso = title_type(line);
  const auto fail = [&](int number, const std::string& text, const std::string& what = {}) {
    set_run_error(runtime_format::format_line("(a,a,a,i0,a,a)", " => Error reading the resolution file ", name,
                                              " at line ", number, ": ", lsu::trim(text)) +
                  (what.empty() ? "" : " => " + what));
  };
  const auto note = [&](int number, const std::string& what) {
    r.Irf_Notes.push_back(
        runtime_format::format_line("(a,a,a,i0,a,a)", " => Resolution file ", name, ", line ", number, ": ", what));
  };
  if (r.Ireso != 0 && r.Ireso != kind)
    note(1, runtime_format::format_line("(a,i0,a,i0,a,i0)", "its title gives ireso ", r.Ireso,
                                        ", the control file Res ", kind, ": the file is read as of type ", kind));
  // The notes of a list read, or its failure: at the row that cannot be
  // read, else at the head of a list that the file ends in.
  const auto rows_read = [&](bool whole, const List_Rows_Read& read, int head_number, const std::string& head,
                             int count) {
    if (!whole && read.bad_line != 0) fail(read.bad_line, read.bad_text, "a row of the list that does not read");
    if (!whole && read.bad_line == 0)
      fail(head_number, head,
           runtime_format::format_line("(a,i0,a,i0,a)", "the file ends after ", read.rows, " of the ", count, " rows"));
    if (!whole) return false;
    if (read.unsorted_line != 0)
      note(read.unsorted_line, "a position below that of the row before it: the rows are sorted by position");
    for (const int undefined : read.undefined_lines)
      note(undefined, "a row of asterisks, a peak whose widths are no Voigt function's: the row is passed over");
    return true;
  };
  bool table_read = false;
  // the values the file gives, and its first line after the title that gives none
  bool any_value = false;
  int idle_number = 0;
  std::string idle_line;
  for (int number = 2; runtime_units::read_line(Resolution_Unit, line) == runtime_iostat::iostat_ok; ++number) {
    const std::vector<std::string> words = words_of(line);
    if (words.empty() || words[0][0] == '#') continue;
    const std::string key = lsu::u_case(words[0]);
    float first = 0.0f;
    const bool numbers = runtime_format::read_list(words[0], first) == runtime_iostat::iostat_ok;
    std::string what;
    Given given = Given::values;
    if (key.rfind("LIST_", 0) == 0) {
      take_keyword(key, words, r, what, &given);
      given = Given::values;
      int count = 0;
      const std::string head = line;
      const int head_number = number;
      if (!row_count(words, 1, count)) {
        fail(head_number, head);
        break;
      }
      const std::vector<int> columns = list_columns(key);
      List_Rows_Read read;
      if (!rows_read(read_list_rows(count, columns, list, number, read), read, head_number, head, count)) break;
      if (read.long_line != 0) {
        const bool shift = std::find(columns.begin(), columns.end(), Irf_Shift) != columns.end();
        note(read.long_line, runtime_format::format_line("(a,a,a,i0,a)", "a row of ", key, " gives more than its ",
                                                         static_cast<int>(columns.size()) + 1,
                                                         " numbers (the position and a value of each column the "
                                                         "keyword names): the numbers after them are not used") +
                                 (shift ? std::string() : "; " + key + "_SHIFT reads a sixth number as the shift"));
      }
    } else if (numbers && width_table && !table_read) {
      int count = 0;
      const std::string head = line;
      const int head_number = number;
      const std::vector<int> columns = kind == 8 ? std::vector<int>{Irf_Gauss, Irf_Lorentz, Irf_Shift, Irf_DL}
                                                 : std::vector<int>{Irf_Gauss, Irf_Lorentz};
      // The count may have a text after it, as the line fits write it; a
      // second number makes the line a row, not a count.
      if ((words.size() > 1 && is_number(words[1])) || !row_count(words, 0, count)) {
        fail(head_number, head);
        break;
      }
      List_Rows_Read read;
      if (!rows_read(read_list_rows(count, columns, list, number, read), read, head_number, head, count)) break;
      table_read = true;
    } else if (numbers && uvw_row && !r.Irf_Uvw2_Given && words.size() == 6) {
      const bool second = r.Irf_Uvw_Given;
      if (read_numbers(words, 0, second ? r.Uvw_Row2 : r.Uvw_Row) != 6) {
        fail(number, line);
        break;
      }
      (second ? r.Irf_Uvw2_Given : r.Irf_Uvw_Given) = true;
    } else if (numbers) {
      given = Given::nothing;
      note(number, "a line of numbers that is no row of the file, passed over: " +
                       (uvw_row ? std::string(r.Irf_Uvw2_Given ? "the rows of Lambda1 and Lambda2 stand before it"
                                                               : "the row of U, V, W, X, Y, Z is six numbers alone")
                        : width_table ? std::string("the table of widths stands before it")
                                      : runtime_format::format_line("(a,i0,a)", "a file of resolution type ", kind,
                                                                    " gives numbers after its keywords alone")));
    } else if (!take_keyword(key, words, r, what, &given)) {
      fail(number, line, what);
      break;
    } else if (given == Given::unknown) {
      note(number, words[0] + " is no keyword of resolution files: the line is passed over");
    }
    any_value = any_value || given == Given::values;
    if (given != Given::values && idle_number == 0) {
      idle_number = number;
      idle_line = line;
    }
    if (key == "END") {
      const int rest = next_content_line(number);
      if (rest != 0)
        note(number, runtime_format::format_line("(a,i0,a)", "END closes the values of the file: the lines after it, "
                                                 "from line ", rest, ", are not read"));
      break;
    }
  }
  runtime_units::close(Resolution_Unit);
  // A file that gives none of the values of a pattern (a title alone, lines
  // of no keyword of the reader's) is no resolution of the pattern's
  // instrument: its first line after the title that gives none is named, or
  // the title when there is no other.
  if (rf::Run_Error_Flag == 0 && !any_value) {
    if (idle_number == 0)
      fail(1, r.Irf_Title, "the file gives no value after its title (wavelengths, range, widths or a table of them)");
    else
      fail(idle_number, idle_line,
           "no line of the file gives a value of the pattern: a keyword of resolution files, a row of widths or a table");
  }
}

}  // namespace resolution_file
