// The text utilities of lumeo.
#include "macros.h"

#include "latx_string_utilities.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "second_kit.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace macros {

namespace lp = lumeo_params;

// Only blanks count here: a tab or a line end stays, and text of nothing but blanks comes back
// empty. Most comparisons below go through this, so padded and unpadded names are treated alike.
std::string trimmed(const std::string& text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The leading blanks are dropped, not moved to the end, so the result is shorter than the text by
// their number.
std::string left_adjusted(const std::string& text) {
  const auto start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

// Blanks that follow a removed character go with it, so ",, ,x" becomes "x" for a comma. A blank
// in front of the first such character stops the loop at once.
void remove_character_left(char character, std::string& text) {
  while (!text.empty() && text[0] == character) text = left_adjusted(text.substr(1));
}

void without_car(std::string& text, char character) { std::erase(text, character); }

// A part of nothing but blanks means one single blank, as an empty search string would match
// everywhere and never end the loop. The search goes on from the place of the erasure and does not
// look back, so "aabb" without "ab" leaves "ab".
std::string remove_car(const std::string& text, const std::string& part) {
  const std::string what = trimmed(part).empty() ? std::string(1, ' ') : trimmed(part);
  std::string result = trimmed(text);
  for (auto at = result.find(what); at != std::string::npos; at = result.find(what, at)) result.erase(at, what.size());
  return result;
}

// The search resumes behind the inserted text, so a new part that contains the old one is not
// replaced again without end. The old part is trimmed, with blanks alone standing for one blank,
// while the new part goes in as given, its blanks included.
void replace_car(std::string& text, const std::string& old_part, const std::string& new_part) {
  const std::string what = trimmed(old_part).empty() ? std::string(1, ' ') : trimmed(old_part);
  const std::size_t last = trimmed(text).size();
  for (auto at = text.find(what); at != std::string::npos && at < last; at = text.find(what, at + new_part.size()))
    text.replace(at, what.size(), new_part);
}

int test_alpha_character(const std::string& text) {
  return !text.empty() && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')) ? 1 : 0;
}

std::string verif_logical_item(bool value) { return value ? "T" : "F"; }

bool is_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The high bits of the first byte give the length: 0xC3 shifted right by 5 is 0x6, hence two
    // bytes. A continuation byte in first place matches no pattern and gives 0, which rejects the
    // text.
    const int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    // The first bytes 0xC0 and 0xC1 could only encode ASCII characters in two bytes, which UTF-8
    // forbids. The last test rejects a character cut off by the end of the text, and so keeps the
    // loop below inside it.
    if (length == 0 || (length == 2 && byte < 0xC2) || i + length > text.size()) return false;
    for (int k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// Text that is already valid UTF-8 is left alone, so a second call changes nothing. Otherwise each
// byte is taken as a Latin-1 character, whose code equals its Unicode code point: 0xE9 becomes
// 0xC3 0xA9.
std::string utf8_text(const std::string& text) {
  if (is_utf8(text)) return text;
  std::string converted;
  for (const unsigned char c : text) {
    if (c < 0x80) {
      converted += static_cast<char>(c);
    } else {
      converted += static_cast<char>(0xC0 | (c >> 6));
      converted += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return converted;
}

namespace {

// The bytes of the UTF-8 character that begins with this byte.
int character_length(unsigned char byte) {
  // There is no check as in is_utf8: a byte that fits no shorter pattern, a stray continuation
  // byte included, counts as the start of four. Callers therefore need a text that is valid UTF-8
  // to get true characters.
  return byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : 4;
}

}  // namespace

std::u32string code_points(const std::string& text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const int length = character_length(byte);
    // The mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For 0xC3 0xA9 this gives 3, and the loop then makes 3 * 64 + 0x29 = 0xE9.
    char32_t point = length == 1 ? byte : byte & (0x7F >> length);
    for (int k = 1; k < length && i + k < text.size(); ++k)
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points += point;
    i += length;
  }
  return points;
}

// The count n is in characters, not bytes, so the cut never falls inside a valid UTF-8 character.
// The final minimum covers a last character whose first byte promises more bytes than the text
// holds.
std::string first_characters(const std::string& text, std::size_t n) {
  std::size_t end = 0;
  for (; n > 0 && end < text.size(); --n) end += character_length(static_cast<unsigned char>(text[end]));
  return text.substr(0, std::min(end, text.size()));
}

// No dot is added between the two, so the extension has to bring its own.
void test_extension(std::string& file_name, const std::string& extension) {
  if (file_name.find('.') == std::string::npos) file_name = trimmed(file_name) + trimmed(extension);
}

// The directory keeps its closing separator, so directory and file name joined give the trimmed
// path again. Both kinds of slash are accepted, and a path that ends in one gives an empty file
// name. The work is done on a copy, so an output may be the same string as the path.
void get_name_directory(const std::string& path, std::string& file_name, std::string& directory) {
  const std::string name = trimmed(path);
  const auto cut = name.find_last_of("/\\");
  directory = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
  file_name = cut == std::string::npos ? name : name.substr(cut + 1);
}

// ---------------------------------------------------------------- lines of files

namespace {

bool next_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // Files with Windows line ends leave a carriage return behind when they are read in binary mode
  // or on another system; it would otherwise stick to the last word of the line.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

// Lines whose first nonblank character is '!' are skipped, but a blank line is returned as an
// empty string. The end of the stream gives an empty string too, so a caller who must tell them
// apart has to look at the stream's fail state.
std::string get_texte(std::istream& in) {
  std::string line;
  while (next_line(in, line)) {
    line = left_adjusted(line);
    if (line.empty() || line[0] != '!') return line;
  }
  return {};
}

// The first line that holds the keyword anywhere decides the result: if it begins with '!' or '#'
// the answer is false and the search does not go on. The stream then stands behind that line, and
// found_line holds it in lower case without its leading blanks. When no line matches, the stream
// is read to its end and found_line is untouched.
bool recherche(std::istream& in, const std::string& keyword, std::string* found_line) {
  const std::string key = latx_string_utilities::l_case(trimmed(keyword));
  std::string line;
  while (next_line(in, line)) {
    line = latx_string_utilities::l_case(left_adjusted(line));
    if (line.find(key) == std::string::npos) continue;
    if (found_line) *found_line = line;
    return line[0] != '!' && line[0] != '#';
  }
  return false;
}

// Splits a record much as a Fortran list-directed read does, at blanks and commas. "a,,b" gives
// "a", an empty item and "b"; a comma in front gives an empty first item, while a single one at
// the end adds nothing.
bool read_words(const std::string& text, std::vector<std::string>& words) {
  words.clear();
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool after_comma = true;
  while (i < n) {
    while (i < n && text[i] == ' ') ++i;
    if (i >= n) break;
    const char c = text[i];
    if (c == ',') {
      if (after_comma) words.emplace_back();
      after_comma = true;
      ++i;
      continue;
    }
    std::string word;
    if (c == '\'' || c == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == c) {
          // A doubled quote inside a quoted word stands for the quote itself, so 'it''s' gives
          // it's.
          if (i + 1 < n && text[i + 1] == c) {
            word += c;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        word += text[i++];
      }
      // The words before the unclosed quote stay in the vector; the open one is lost.
      if (!closed) return false;
    } else {
      while (i < n && text[i] != ' ' && text[i] != ',') word += text[i++];
    }
    words.push_back(word);
    after_comma = false;
    while (i < n && text[i] == ' ') ++i;
    if (i < n && text[i] == ',') {
      ++i;
      after_comma = false;
      // A comma right after a word separates; a second one gives an empty item.
      while (i < n && text[i] == ' ') ++i;
      if (i < n && text[i] == ',') after_comma = true;
    }
  }
  return true;
}

int nombre_de_colonnes(const std::string& line) {
  int count = 1;
  // A blank line still counts as one column, so callers must look at lp::ok to recognise it.
  if (left_adjusted(trimmed(line)).empty()) {
    lp::ok = false;
    return count;
  }
  const std::string text = left_adjusted(trimmed(line));
  // Whatever stands up to the last double quote counts as one column, blanks included: "a b" 1 2
  // with its quotes gives 3. Starting the loop at 1 at the earliest keeps the look at the previous
  // character inside the text; the first column is already in the starting count.
  const auto quote = text.rfind('"');
  const std::size_t start = quote == std::string::npos ? 0 : quote + 1;
  for (std::size_t i = std::max<std::size_t>(start, 1); i < text.size(); ++i)
    if (text[i] != ' ' && text[i - 1] == ' ') ++count;
  // The count above goes by blanks alone, so commas are masked to stop read_words from splitting
  // at them, and apostrophes are blanked so that a lone one does not open a quoted word and end
  // the reading early.
  std::string copy = text;
  for (char& c : copy) {
    if (c == ',') c = '_';
    if (c == '\'') c = ' ';
  }
  std::vector<std::string> words;
  read_words(copy, words);
  for (int k = 1; k <= count && k <= static_cast<int>(words.size()); ++k) {
    if (words[k - 1] == "-NaN") {
      show_message(" ==> Error reading: string " + runtime_format::format_line("(I2)", k) + " is -NaN !!!",
                   "Lumeo WARNING:");
      lp::ok = false;
      return count;
    }
  }
  lp::ok = true;
  return count;
}

// ---------------------------------------------------------------- numbers as text

int determ_format(float value, int maximum) {
  // Counts the decimals a value needs, up to the maximum: the fraction is scaled to a whole number
  // and its trailing zeros are taken off. For 0.25 and a maximum of 8 this is 25000000, with six
  // zeros, hence 2 decimals. A fraction that rounds to zero needs none.
  const float f = std::fabs(value) - std::trunc(std::fabs(value));
  const float scaled = static_cast<float>(f * std::pow(10.0, maximum));
  const long k = std::lround(scaled);
  if (k == 0) return 0;
  std::string digits = runtime_format::format_line("(I" + std::to_string(maximum) + ")", static_cast<int>(k));
  int zeros = 0;
  while (!digits.empty() && digits.back() == '0') digits.pop_back(), ++zeros;
  return maximum - zeros;
}

// The value is written once into a field of 16 and its length without the leading blanks becomes
// the width, so the format fits this value exactly: 12.5 with one decimal gives "(F4.1)", and 12
// with none gives "(I2)". Another value written with it may not fit.
std::string format_ecriture(float value, int decimals) {
  if (decimals <= 0) {
    const std::string text = left_adjusted(runtime_format::format_line("(I16)", static_cast<int>(std::trunc(value))));
    return "(I" + std::to_string(text.size()) + ")";
  }
  const std::string d = std::to_string(decimals);
  const std::string text = left_adjusted(runtime_format::format_line("(F16." + d + ")", value));
  return "(F" + std::to_string(text.size()) + "." + d + ")";
}

std::string transf_variable_text_formate(float value) {
  const std::string format = format_ecriture(value, determ_format(value, 8));
  // The edit letter must agree with the type of the argument, so a format for whole numbers gets
  // the value as an integer.
  if (format.rfind("(I", 0) == 0) return runtime_format::format_line(format, static_cast<int>(std::trunc(value)));
  return runtime_format::format_line(format, value);
}

std::string chaine_caractere(float value) {
  std::string text = left_adjusted(runtime_format::list_directed(value));
  // The result has exactly 16 characters, padded with blanks or cut.
  text.resize(16, ' ');
  return text;
}

// Reads a value with its standard deviation in parentheses, given in units of the last decimal.
// For "1.234(5)" the value has three decimals, so the deviation is read from "5E-3" as 0.005;
// without a decimal point the exponent is 0. A missing closing parenthesis takes the rest of the
// text, and missing or empty parentheses leave the deviation 0. The caller's text is left-adjusted
// on the way.
void get_value_esd(std::string& text, float& value, float& esd) {
  text = left_adjusted(text);
  const std::string t = trimmed(text);
  const auto open = t.find('(');
  value = 0.0f, esd = 0.0f;
  if (open == std::string::npos) {
    runtime_format::read_list(t, value);
    return;
  }
  const auto close = t.find(')', open);
  const std::string value_word = t.substr(0, open);
  const std::string esd_word = t.substr(open + 1, (close == std::string::npos ? t.size() : close) - open - 1);
  runtime_format::read_list(value_word, value);
  const auto point = value_word.find('.');
  const int d = point == std::string::npos ? 0 : static_cast<int>(trimmed(value_word).size() - point - 1);
  if (trimmed(esd_word).empty()) return;
  runtime_format::read_list(trimmed(esd_word) + "E-" + std::to_string(d), esd);
}

// The colour changes only when all three numbers can be read, and flag is then 1; otherwise flag
// is 0 and the colour keeps its former value. Red is the lowest byte, as in Windows colour values:
// "RGB(255,128,0)" gives 255 + 256 * 128 = 33023.
void decode_rgb_color(const std::string& text, int& colour, int& flag) {
  flag = 0;
  const auto open = text.find('(');
  const auto first = text.find(',');
  const auto last = text.rfind(',');
  const auto close = text.find(')');
  if (open == std::string::npos || first == std::string::npos || close == std::string::npos || first == last ||
      !(open < first && last < close))
    return;
  int r = 0, g = 0, b = 0;
  if (runtime_format::read_list(text.substr(open + 1, first - open - 1), r) != 0) return;
  if (runtime_format::read_list(text.substr(first + 1, last - first - 1), g) != 0) return;
  if (runtime_format::read_list(text.substr(last + 1, close - last - 1), b) != 0) return;
  colour = r + 256 * g + 65536 * b;
  flag = 1;
}

// Takes the bytes apart from the highest down, the reverse of decode_rgb_color: 33023 gives blue
// 0, green 128 and red 255. The numbers are set in three columns, so small ones have blanks in
// front.
std::string get_rgb_color(int colour) {
  const int blue = colour / 65536;
  const int green = (colour - blue * 65536) / 256;
  const int red = colour - blue * 65536 - green * 256;
  return runtime_format::format_line("('RGB(',I3,',',I3,',',I3,')')", red, green, blue);
}

// ---------------------------------------------------------------- plot helpers

namespace {

void one_axis(float& lo, float& hi, float data_lo, float data_hi) {
  // A range that lies wholly to one side of the data would show nothing, so it is replaced by the
  // range of the data; one that overlaps them even partly is kept.
  if ((lo < data_lo && hi < data_lo) || (lo > data_hi && hi > data_hi)) lo = data_lo, hi = data_hi;
  // This comes after the replacement because the data's own range may have no width. Around zero,
  // five percent would still be nothing, hence the fixed step of 1; elsewhere 10 to 10 opens to
  // 9.5 to 10.5.
  if (std::fabs(hi - lo) < 1.0e-4f) {
    if (std::fabs(lo) < 1.0e-4f && std::fabs(hi) < 1.0e-4f) {
      lo -= 1.0f, hi += 1.0f;
    } else {
      lo -= 0.05f * std::fabs(lo), hi += 0.05f * std::fabs(hi);
    }
  }
}

}  // namespace

void test_min_max(float& x_min, float& x_max, float& y_min, float& y_max, float data_x_min, float data_x_max,
                  float data_y_min, float data_y_max) {
  one_axis(x_min, x_max, data_x_min, data_x_max);
  one_axis(y_min, y_max, data_y_min, data_y_max);
}

// Finds the first point, counted from 1, whose X lies beyond x. The index stays as the caller set
// it when no point does or when the selected pattern is out of range, so it needs a sensible value
// beforehand.
void determine_indice(float x, int& index) {
  const int pattern = lp::selected_pattern;
  if (pattern < 1 || pattern > lp::Max_Patterns) return;
  for (int i = 1; i <= lp::nombre_de_points(pattern); ++i)
    if (static_cast<float>(lp::X(i, pattern)) > x) {
      index = i;
      return;
    }
}

// ---------------------------------------------------------------- errors and messages

void show_message(const std::string& text, const std::string& title, bool failure) {
  lp::message = text;
  // The title decides whether a message is a warning. Warnings are logged here in both kinds of
  // run; other messages are logged further down, and only in the run of a command file.
  const bool warning = title.find("WARNING") != std::string::npos || title.find("Warning") != std::string::npos;
  if (lp::write_log_file && warning) {
    menu_module::write_log_file(" => " + trimmed(text));
    menu_module::write_log_file(" ");
  }
  // A command file runs without a user to answer, so the text goes to the standard error stream
  // and no box opens. lp::message_answer then keeps its former value.
  if (lp::command_file_run) {
    std::fprintf(stderr, "%s %s\n", trimmed(title).c_str(), trimmed(text).c_str());
    if (lp::write_log_file && !warning) menu_module::write_log_file(" => " + trimmed(text));
    if (failure) lp::run_failed = true;
    return;
  }
  lp::message_answer = second_kit::message_box(text, title);
}

void show_warning(const std::string& text) {
  lp::message = text;
  if (lp::write_log_file) {
    menu_module::write_log_file(" => " + trimmed(text));
    menu_module::write_log_file(" ");
  }
  if (lp::command_file_run) {
    std::fprintf(stderr, "Lumeo message: %s\n", trimmed(text).c_str());
    // Unlike show_message, which leaves this to its failure argument, a warning from here marks
    // the run of a command file as failed in every case.
    lp::run_failed = true;
    return;
  }
  lp::message_answer =
      second_kit::message_box(text, "Lumeo message: ", second_kit::BoxOk | second_kit::BoxIconExclamation);
}

void warning_no_file() { show_message("! No data on screen!", "LUMEO WARNING !"); }

void wait(float seconds) {
  if (seconds > 0.0f) std::this_thread::sleep_for(std::chrono::duration<float>(seconds));
}

// True for a field that holds something but no digit, such as "***" or "NaN". A field of blanks
// and tabs alone is not reported.
bool field_without_digit(std::string_view field) {
  bool marks = false;
  for (const char c : field) {
    if (c >= '0' && c <= '9') return false;
    if (c != ' ' && c != '\t') marks = true;
  }
  return marks;
}

namespace {

// The columns (first from 0, width) of the number fields of the edits of a format from at, up to
// the parenthesis that closes the group; column is where the next edit begins.
void number_columns(std::string_view format, std::size_t& at, std::size_t& column,
                    std::vector<std::pair<std::size_t, std::size_t>>& fields) {
  // Reads the digits at the current place and moves past them; with no digit there it gives 0 and
  // stays where it is.
  const auto number = [&]() {
    std::size_t n = 0;
    bool any = false;
    while (at < format.size() && std::isdigit(static_cast<unsigned char>(format[at]))) n = 10 * n + (format[at++] - '0'), any = true;
    return any ? n : std::size_t{0};
  };
  while (at < format.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[at])));
    if (c == ')') {
      ++at;
      return;
    }
    if (c == ',' || c == ' ') {
      ++at;
      continue;
    }
    std::size_t repeat = number();
    if (repeat == 0) repeat = 1;
    const char edit = at < format.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(format[at]))) : ' ';
    if (edit == '(') {
      // A repeated group is walked again from its start for each repeat, while the column runs on.
      // "2(I3,1X)" gives fields at columns 0 and 4, and the next edit begins at 8. The inner call
      // leaves at behind the closing parenthesis.
      const std::size_t start = ++at;
      for (std::size_t r = 0; r < repeat; ++r) {
        at = start;
        number_columns(format, at, column, fields);
      }
      continue;
    }
    ++at;
    // With X the number in front is the count of columns to skip, so no width follows.
    if (edit == 'X') {
      column += repeat;
      continue;
    }
    // ES and EN have a second letter, which must be passed before the width can be read.
    if (edit == 'E' && at < format.size() && std::toupper(static_cast<unsigned char>(format[at])) == 'S') ++at;
    if (edit == 'E' && at < format.size() && std::toupper(static_cast<unsigned char>(format[at])) == 'N') ++at;
    // Only the width moves the column. The decimals and an exponent part, as in E12.4E3, are read
    // merely to get past them.
    const std::size_t width = number();
    if (at < format.size() && format[at] == '.') {
      ++at;
      number();
    }
    while (at < format.size() && std::toupper(static_cast<unsigned char>(format[at])) == 'E') {
      ++at;
      number();
    }
    const bool numeric = edit == 'I' || edit == 'F' || edit == 'E' || edit == 'D' || edit == 'G';
    // "3F8.2" gives fields at 0, 8 and 16 and leaves the column at 24. Edits that are not numeric,
    // such as A4, move the column but give no field.
    for (std::size_t r = 0; r < repeat; ++r) {
      if (numeric && width > 0) fields.emplace_back(column, width);
      column += width;
    }
  }
}

}  // namespace

bool field_without_digit(std::string_view record, std::string_view format) {
  std::vector<std::pair<std::size_t, std::size_t>> fields;
  std::size_t at = format.find('(');
  at = at == std::string_view::npos ? 0 : at + 1;
  std::size_t column = 0;
  number_columns(format, at, column, fields);
  for (const auto& [first, width] : fields)
    if (first < record.size() && field_without_digit(record.substr(first, width))) return true;
  return false;
}

// The directory test comes first because its wording says more than the system's error text. An
// error_number of 0 means that the caller has none, and errno is used in its place.
std::string write_failure_reason(const std::string& name, int error_number) {
  std::error_code ignored;
  if (std::filesystem::is_directory(trimmed(name), ignored)) return "is a directory";
  const int error = error_number != 0 ? error_number : errno;
  return error != 0 ? std::string(std::strerror(error)) : std::string("the system refused the write");
}

std::string unwritten_reason(const std::string& name, const std::string& message) {
  std::error_code ignored;
  if (std::filesystem::is_directory(trimmed(name), ignored)) return "is a directory";
  // The run time names the file before the system's reason: "cannot create "x": reason".
  const auto colon = message.rfind(": ");
  return colon == std::string::npos ? message : message.substr(colon + 2);
}

// An empty result means that the file was written; any other is the reason, ready for
// report_unwritten_file.
std::string write_whole_file(const std::string& name, std::string_view text) {
  std::string why;
  if (runtime_units::write_whole_file(name, text, &why) == 0) return {};
  return unwritten_reason(name, why.empty() ? "the system refused the write" : why);
}

void report_unwritten_file(const std::string& name, const std::string& reason, const std::string& caption) {
  const std::string text = "! The file " + trimmed(name) + " cannot be written: " + reason + " !";
  // A command file's run logs its failures itself.
  if (lp::write_log_file && !lp::command_file_run) menu_module::write_log_file(" => " + text);
  show_message(text, caption);
}

// Turns the error state in lp::ier into lp::ok, so it has to be called after the operation that
// sets lp::ier. A value of 0 or below counts as success and shows nothing; an empty text gives the
// general wording.
void gestion_des_erreurs(const std::string& file_name, const std::string& text) {
  if (lp::ier <= 0) {
    lp::ok = true;
    return;
  }
  lp::ok = false;
  if (!trimmed(text).empty())
    show_message(trimmed(text), "Lumeo message: ERROR in file " + trimmed(file_name));
  else
    show_message("! Problem !", "Lumeo message:" + trimmed(file_name));
  if (lp::write_log_file) {
    menu_module::write_log_file(
        trimmed(text).empty() ? " => ! Problem !" : " => ERROR in file " + trimmed(file_name) + " : " + trimmed(text));
    menu_module::write_log_file(" ");
  }
}

}  // namespace macros
