// Fixed-width texts, the error state, case, blanks and substrings, file-name
// parts, free units and the fixed-width number text.
#include "latx_string_utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "latx_module_error.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_string_utilities {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The position (from 1) where a found index lands, 0 for npos.
int position_of(std::size_t index) { return index == npos ? 0 : static_cast<int>(index) + 1; }

// The text with every blank removed.
std::string without_blanks(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c != ' ') out += c;
  return out;
}

// Method 1 of sstring_replace: replace the first occurrence until none is left.
// Only occurrences that end within the trimmed text count, so that trailing
// blanks never form a new occurrence. A replacement can form new occurrences
// across its junction without end ("ab" by "bbaa" in "aab"), so the text grows
// at most to what replacing each of its characters would give, plus a margin;
// warning tells when it stopped there.
void replace_repeatedly(std::string& string, std::string_view substr, std::string_view repstr,
                        std::string& warning) {
  // The limit is set once from the starting text. For "ab" by "bbaa" in "aab" it is (3 + 1) * (4 +
  // 1) + 1024 = 1044; each pass adds two characters ("aab", "abbaa", "bbaabaa"), so the loop stops
  // after about 520 passes.
  constexpr std::size_t growth_margin = 1024;
  string = trim(string);
  const std::size_t limit = (string.size() + 1) * (repstr.size() + 1) + growth_margin;
  for (std::size_t p = string.find(substr); p != npos; p = string.find(substr)) {
    // The size is tested before the next replacement, so a text past the limit comes back partly
    // replaced, with substr still in it and the warning set.
    if (string.size() > limit) {
      set_text(warning, " => Warning! ... replacements stopped: the string grows without end");
      return;
    }
    // tail is a view into string. It stays valid because the right-hand side below is built
    // complete before the assignment changes string.
    const std::string_view tail = std::string_view(string).substr(p + substr.size());
    string = trim(string.substr(0, p) + std::string(repstr) + trim(tail));
  }
}

// Method 2 of sstring_replace: cut the text at the occurrences found once, then
// rebuild it with repstr after each piece.
void replace_by_pieces(std::string& string, std::string_view substr, std::string_view repstr,
                       std::string& warning) {
  constexpr std::size_t piece_limit = 1024;
  const std::string key = trim(substr);
  const std::string_view text(string);
  std::vector<std::size_t> starts;
  // The search resumes after the whole key, so occurrences do not overlap. A blank substr gives an
  // empty key, which find would match everywhere; it leaves starts empty instead, and the text is
  // only trimmed.
  for (std::size_t p = key.empty() ? npos : text.find(key); p != npos; p = text.find(key, p + key.size()))
    starts.push_back(p);
  std::string result;
  std::size_t from = 0;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    if (k > 0 && starts[k] - starts[k - 1] > piece_limit)
      set_text(warning, " => Warning! ... string too long to be fetch into the splitted_string");
    // from advances by the untrimmed size of substr, so with trailing blanks in substr it can pass
    // the next start or the end of the text. The length then falls to 0 instead of wrapping round
    // as an unsigned difference.
    const std::size_t length = starts[k] > from ? starts[k] - from : 0;
    // Both the text built so far and the new piece lose their trailing blanks before they are
    // joined. With "a" by "aa", "x a y" becomes "xaa y": the blank before the occurrence goes, the
    // one after it stays.
    result = trim(result) + trim(text.substr(std::min(from, text.size()), std::min(length, piece_limit))) +
             std::string(repstr);
    from = starts[k] + substr.size();
  }
  const std::string_view last = from < text.size() ? text.substr(from) : std::string_view();
  set_text(string, trim(result) + trim(last.substr(0, std::min(last.size(), piece_limit))));
}

// The run-time format of real_text for a finite value.
std::string real_text_format(float value, int width) {
  // The small shift settles exact powers of ten: 10 becomes 10.001 and counts as two integer
  // digits in the loop below, where 10 / 10 would already stop at one.
  float y = value + 0.001f;
  const bool positive = y > 0.0f;
  // The limit is the largest whole number that leaves a column for the point, and one more for the
  // sign when y is not positive. At width 8 it is 9999999 or 999999; anything larger takes the
  // exponent form.
  const double limit = std::pow(10.0, positive ? width - 1 : width - 2) - 1.0;
  if (!positive) y = std::abs(y);
  if (y > limit) {
    // A minus sign costs one decimal: at width 12 a large positive value is written with (E12.6),
    // a large negative one with (E12.5).
    int d = positive ? width - 6 : width - 7;
    if (d < 0) d = 1;
    return runtime_format::format_line("(a,i0,a,i0,a)", "(E", width, ".", d, ")");
  }
  // k counts the integer digits, at least one even for values below 1. The format keeps k + 2
  // columns for them, the point and a sign or blank: 12.3 at width 8 gives k = 2 and (F8.4), hence
  // " 12.3000". Near the limit the difference turns negative, so the decimals are held at 0.
  int k = 0;
  do {
    y /= 10.0f;
    ++k;
  } while (y > 1.0f);
  return runtime_format::format_line("(a,i0,a,i0,a)", "(F", width, ".", std::max(width - (k + 2), 0), ")");
}

}  // namespace

// ------------------------------------------------------------ fixed-width texts

int len_trim(std::string_view text) {
  // eight blanks at a time from the end: most texts are wide fields padded with blanks
  constexpr std::uint64_t blanks = 0x2020202020202020ULL;
  const char* p = text.data();
  std::size_t n = text.size();
  // memcpy reads the eight bytes at any alignment, and since the blanks are all the same byte,
  // byte order does not matter. The word that ends this loop, or the fewer than eight characters
  // left, is finished one character at a time.
  for (std::uint64_t word = 0; n >= 8; n -= 8) {
    std::memcpy(&word, p + n - 8, 8);
    if (word != blanks) break;
  }
  while (n > 0 && p[n - 1] == ' ') --n;
  return static_cast<int>(n);
}

std::string trim(std::string_view text) { return std::string(text.substr(0, len_trim(text))); }

std::string adjustl(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A blank text has no first character to move, so it is returned as blanks of the same width.
  if (first == npos) return std::string(text.size(), ' ');
  return fit_width(text.substr(first), text.size());
}

std::string fit_width(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

void assign_text(std::string& target, std::string_view source) {
  // In place, so that the target keeps its storage; a source inside the
  // target itself goes through a copy.
  const std::size_t width = target.size();
  // std::less orders pointers even when they belong to different objects, which the built-in <
  // does not guarantee. The test is true when the two ranges share at least one character.
  const std::less<const char*> before;
  if (!source.empty() && before(source.data(), target.data() + width) &&
      before(target.data(), source.data() + source.size())) {
    // fit_width builds a separate string first, so the source is read in full before the target
    // changes.
    target = fit_width(source, width);
    return;
  }
  const std::size_t n = std::min(source.size(), width);
  std::copy_n(source.data(), n, target.data());
  std::fill(target.begin() + static_cast<std::ptrdiff_t>(n), target.end(), ' ');
}

// trim returns a new string before the assignment, so source may be a view of target itself.
void set_text(std::string& target, std::string_view source) { target = trim(source); }

void set_text(std::string& target, std::string_view source, std::size_t width) {
  // in place: a target that has the width already keeps its storage
  target.assign(source.substr(0, std::min(source.size(), width)));
  target.resize(width, ' ');
}

bool equal_text(std::string_view a, std::string_view b) { return a.substr(0, len_trim(a)) == b.substr(0, len_trim(b)); }

bool is_blank(std::string_view text) { return len_trim(text) == 0; }

int text_index(std::string_view text, std::string_view sub, bool back) {
  // sub is matched as given, trailing blanks included. An empty sub counts as found: at 1 going
  // forward, and at size + 1 with back.
  return position_of(back ? text.rfind(sub) : text.find(sub));
}

// ------------------------------------------------------------------ error state

void init_err_string() {
  err_string = false;
  err_string_mess.assign(150, ' ');
}

void set_err_string(std::string_view message) { latx::raise_error(err_string, err_string_mess, message); }

// -------------------------------------------------------------------------- case

std::string u_case(std::string_view text) {
  std::string out(text);
  ucase(out);
  return out;
}

std::string l_case(std::string_view text) {
  std::string out(text);
  lcase(out);
  return out;
}

void ucase(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void lcase(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// --------------------------------------------------------- blanks and substrings

std::string pack_string(std::string_view text) { return fit_width(without_blanks(text), len_trim(text)); }

std::string strip_string(std::string_view string, std::string_view to_strip) {
  const std::size_t width = len_trim(string);
  // "a.cfl.cfl" stripped of ".cfl" gives "a.cfl" padded to 9, as only the last occurrence counts.
  // A blank to_strip becomes an empty key, which rfind places at the end, so the whole text is
  // kept.
  const std::size_t last = string.rfind(trim(to_strip));
  if (last == npos) return fit_width(string, width);
  return fit_width(string.substr(0, last), width);
}

int string_count(std::string_view string, std::string_view substr) {
  const std::string key = trim(substr);
  // An empty key would be found again at the same place with a step of 0, and the loop below would
  // not end.
  if (key.empty()) return 0;
  int count = 0;
  for (std::size_t p = string.find(key); p != npos; p = string.find(key, p + key.size())) ++count;
  return count;
}

void get_substring_positions(std::string_view string, std::string_view substr, std::span<int> pos,
                             int& nsub) {
  const std::string key = trim(substr);
  const int length = len_trim(string);
  nsub = 0;
  // Every start is tried, so "aa" in "aaaa" gives 1, 2 and 3, where string_count gives 2. A blank
  // substr matches at each position of the trimmed text. A full pos ends the scan, so nsub equal
  // to pos.size() does not tell whether more follow.
  for (int i = 1; i <= length && static_cast<std::size_t>(nsub) < pos.size(); ++i)
    if (string.substr(i - 1).starts_with(key)) pos[nsub++] = i;
}

void get_separator_pos(std::string_view line, char car, std::span<int> pos, int& ncar) {
  const int length = len_trim(line);
  ncar = 0;
  for (int i = 1; i <= length && static_cast<std::size_t>(ncar) < pos.size(); ++i) {
    if (line[i - 1] == '"') {
      // i counts from 1, so as an index it already points past the opening quote. After the jump i
      // is the position of the closing quote: in a,"b,c",d the comma at 5 is skipped and 2 and 8
      // are stored. An unclosed quote ends the scan, keeping the positions found before it.
      const std::size_t close = line.find('"', i);
      if (close == npos) return;
      i = static_cast<int>(close) + 1;
    }
    if (line[i - 1] == car) pos[ncar++] = i;
  }
}

void cutst(std::string& line1, int* nlong1, std::string* line2, int* nlong2) {
  // The outputs are cleared before the blank test, so a blank line returns zero lengths and an
  // empty word rather than values from an earlier call. Null pointers mark outputs the caller does
  // not want.
  if (nlong1) *nlong1 = 0;
  if (nlong2) *nlong2 = 0;
  if (line2) set_text(*line2, "");
  line1 = adjustl(line1);
  if (is_blank(line1)) return;
  // A word that fills the whole width has no blank after it; find then gives npos, and the minimum
  // turns that into the size.
  const std::size_t end = std::min(line1.find(' '), line1.size());
  const std::string word = line1.substr(0, end);
  if (line2) set_text(*line2, word);
  if (nlong2) *nlong2 = static_cast<int>(word.size());
  // The rest is copied by adjustl before line1 is overwritten, then padded back to the old width.
  // A line "  read  file" of 12 gives the word "read" and leaves "file" with eight blanks, both
  // lengths 4.
  assign_text(line1, adjustl(std::string_view(line1).substr(end)));
  if (nlong1) *nlong1 = len_trim(line1);
}

bool equal_sets_text(std::span<const std::string> list1, int count1, std::span<const std::string> list2,
                     int count2) {
  if (count1 != count2) return false;
  // Only the first elements are compared for width, and this comes before the count test, so lists
  // of different widths are unequal even when both counts are 0.
  if (!list1.empty() && !list2.empty() && list1[0].size() != list2[0].size()) return false;
  // Counts of zero or less are settled here, before the conversion to an unsigned size below,
  // where a negative count would become huge. Counts beyond a list are cut to its size.
  if (count1 <= 0) return true;
  const auto first1 = list1.first(std::min<std::size_t>(count1, list1.size()));
  const auto first2 = list2.first(std::min<std::size_t>(count2, list2.size()));
  return std::all_of(first1.begin(), first1.end(), [&](const std::string& a) {
    return std::any_of(first2.begin(), first2.end(), [&](const std::string& b) { return equal_text(a, b); });
  });
}

void sstring_replace(std::string& string, std::string_view substr, std::string_view repstr,
                     std::string& warning) {
  set_text(warning, "");
  // When repstr contains substr, each replacement would bring a new occurrence, so that case works
  // on positions found beforehand. An empty substr is found in every repstr and so also goes
  // there, where it replaces nothing.
  if (repstr.find(substr) == npos)
    replace_repeatedly(string, substr, repstr, warning);
  else
    replace_by_pieces(string, substr, repstr, warning);
}

// ------------------------------------------------------------ file names and units

void get_basename(std::string_view filename, std::string_view sep, std::string& basename) {
  const std::string separator = trim(sep);
  // A blank separator would be found at the end of the name and leave nothing; it is treated as
  // not found, which gives the whole name.
  const std::size_t last = separator.empty() ? npos : filename.rfind(separator);
  set_text(basename, last == npos ? filename : filename.substr(last + 1));
}

void get_dirname(std::string_view filename, std::string& dirname) {
  const std::size_t last = filename.find_last_of("\\/");
  set_text(dirname, last == npos ? filename : filename.substr(0, last));
}

void get_extension(std::string_view filename, std::string& extension, std::optional<bool> dotincl) {
  // For a name that ends in ".", dot + 1 equals the size, which substr accepts, giving an empty
  // extension when the dot is left out.
  const std::size_t dot = filename.rfind('.');
  if (dot == npos)
    set_text(extension, "");
  else
    set_text(extension, filename.substr(dotincl.value_or(true) ? dot : dot + 1));
}

void get_logunit(int& lun) {
  // The caller's lun is the loop variable, so it holds the free unit on return. Nothing here
  // reserves that unit; the caller has to open it before asking for another.
  for (lun = 1; lun <= runtime_units::max_unit; ++lun)
    if (!runtime_units::unit_opened(lun)) return;
  lun = -1;
}

// -------------------------------------------------------------------- number text

std::string real_text(float value, int width) {
  // The lower bound keeps width - 3 from going negative below, leaving just room for "NaN" or
  // "INF"; the upper one keeps the field within the 40 characters returned.
  width = std::clamp(width, 3, 40);
  if (std::isnan(value) || std::isinf(value))
    return fit_width(std::string(width - 3, ' ') + (std::isnan(value) ? "NaN" : "INF"), 40);
  return fit_width(runtime_format::format_line(real_text_format(value, width), value), 40);
}

}  // namespace latx_string_utilities
