// The words and numbers of the lines of the Fourier map programs' files, as
// both readers of the control file (fourier's and densivue's) and densivue's
// settings take them apart; and the dots of file names, which the programs
// look for in the name of a file, not in its folders.
#ifndef FOURIER_WORDS_H
#define FOURIER_WORDS_H

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fourier_words {

// The characters of an atom label that the readers keep, on atom lines and in atom files alike: the
// refinement program writes labels of up to 6 into its job template and of up to 8 into its atom file.
inline constexpr std::size_t atom_label_width = 10;

// The numbers of a text (at most 15), each as a real and as an integer.
struct Numbers {
  std::array<float, 15> r{};
  std::array<int, 15> i{};
  int n = 0;
  // Why the numbers stopped before the end of the text (a word that is no number); empty when they did not.
  std::string fault;
  // The word they stopped at, and whether it begins as a number does (a
  // digit, a point or a sign, or NaN or an infinity): such a word is a
  // number that does not read whole, where a word that begins otherwise
  // ("!", a letter) is a note after the numbers.
  std::string stopped_at;
  bool stopped_at_number = false;
};

// The blank-separated numbers of a text, up to the first word that is not a number.
Numbers numbers_of(std::string_view text);
// The whole numbers at the given places (from 0) of a text whose numbers are v, read from their
// words: "1E2" is 100 and ".5e1" is 5, not the integer part of their mantissas. The fault names the
// first that is no whole number ("1.5" where a count, an index or a grid size is read, which must
// not be taken by its integer part) or that lies beyond the range of an integer ("2147483648");
// empty when all are whole, their values then in `whole` at their places.
std::string whole_values(const Numbers& v, std::string text, std::initializer_list<int> places,
                         std::array<int, 15>& whole);
// The text after its first word, left-adjusted and trimmed.
std::string after_word(std::string text);
// Takes the first word off the text (left-adjusted and trimmed after it) and returns it.
std::string take_word(std::string& text);
// The first four characters of a word, blank-padded: the keyword that the readers match.
std::string key_of(std::string_view word);

// The position of the first (or the last) dot of the file's own name, after its last "/" or "\\";
// npos when the name has none.
std::size_t first_name_dot(std::string_view path);
std::size_t last_name_dot(std::string_view path);

}  // namespace fourier_words

#endif
