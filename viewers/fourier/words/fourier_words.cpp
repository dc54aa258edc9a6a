// Words and numbers of a line, through the library's string utilities.
#include "fourier_words.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "latx_string_utilities.h"

namespace fourier_words {

namespace lsu = latx_string_utilities;

// Takes lines apart into blank-separated words and numbers through the library's string routines,
// and finds the dots of file names. take_word is the base: numbers_of uses it to find the word
// that stopped the number reader, and whole_values uses it to pair each number with its text. The
// library reports a fault in shared variables, so numbers_of reads them straight after getnum.
Numbers numbers_of(std::string_view text) {
  Numbers v;
  lsu::getnum(text, v.r, v.i, v.n);
  if (!lsu::err_string) return v;
  v.fault = lsu::trim(lsu::err_string_mess);
  std::string words(text);
  // The n numbers before the fault are taken off too, so the last word taken is the culprit: "3 4
  // x" gives n = 2, and the third take returns "x".
  for (int k = 0; k <= v.n; ++k) v.stopped_at = take_word(words);
  v.stopped_at_number = lsu::begins_as_number(v.stopped_at);
  return v;
}

std::string after_word(std::string text) {
  lsu::cutst(text);
  return lsu::trim(text);
}

std::string take_word(std::string& text) {
  std::string word;
  lsu::cutst(text, nullptr, &word);
  text = lsu::trim(text);
  return lsu::trim(word);
}

std::string key_of(std::string_view word) {
  return lsu::fit_width(word.substr(0, std::min<std::size_t>(4, word.size())), 4);
}

namespace {

std::size_t name_start(std::string_view path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

std::size_t first_name_dot(std::string_view path) { return path.find('.', name_start(path)); }

std::size_t last_name_dot(std::string_view path) {
  // A dot in a folder does not count: in "run.1/map" the last dot is at 3 but the name starts at
  // 6, so the result is npos.
  const auto dot = path.rfind('.');
  return dot == std::string_view::npos || dot < name_start(path) ? std::string_view::npos : dot;
}

std::string whole_values(const Numbers& v, std::string text, std::initializer_list<int> places,
                         std::array<int, 15>& whole) {
  std::array<std::string, 15> words;
  for (int w = 0; w < v.n; ++w) words[w] = take_word(text);
  for (const int k : places) {
    // A place past the last number is no fault; whole keeps its old value there.
    if (k >= v.n) continue;
    const std::string& word = words[k];
    const std::string described = "number " + std::to_string(k + 1) + ", \"" + word + "\", ";
    double x = 0;
    // a plus sign is a number's sign, as a minus sign is
    const std::size_t sign = word.size() > 1 && word[0] == '+' && word[1] != '-' && word[1] != '+' ? 1 : 0;
    // from_chars does not accept a leading plus, hence the offset.
    const auto [end, fault] = std::from_chars(word.data() + sign, word.data() + word.size(), x);
    if (fault != std::errc() || end != word.data() + word.size() || !std::isfinite(x) || std::trunc(x) != x)
      return described + "is not a whole number";
    // Must precede the cast, which is undefined for a double outside the range of int.
    if (x > std::numeric_limits<int>::max() || x < std::numeric_limits<int>::min())
      return described + "is beyond the range of a whole number";
    whole[k] = static_cast<int>(x);
  }
  return {};
}

}  // namespace fourier_words
