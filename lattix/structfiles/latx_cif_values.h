// Values of CIF lines, as every CIF reader of the library reads them: the
// words of a line with their quotes, and numbers with standard deviations.
#ifndef LATX_CIF_VALUES_H
#define LATX_CIF_VALUES_H

#include <string>
#include <string_view>
#include <vector>

namespace latx_cif_values {

// One value of a CIF line: a word, or the text of a quoted value or text field.
struct Cif_Word {
  std::string text;
  bool quoted = false;  // written in quotes or as a text field: never the "?" or "." of an unknown value
  std::size_t end = 0;  // cif_words: the position in its line just after the value (and its closing quote)
};

// How a CIF number read: a finite number, the unknown "?" or inapplicable ".", or not a number.
enum class Cif_Number { ok, unknown, bad };

// Reads a CIF number, "-1.234(5)", "+2", ".5", "1.2E-3": its value and
// standard deviation (0 when none is written). A number that is not finite
// in single precision, a deviation without its closing parenthesis, or any
// text after the number is bad.
Cif_Number cif_number(const Cif_Word& word, float& value, float& sigma);

// Appends the values of one line to words: blank- or tab-separated words,
// quoted values whole (the closing quote followed by a blank or the line's
// end), nothing from a "#" that begins a word on. False for a quote that is
// not closed on the line.
bool cif_words(std::string_view line, std::vector<Cif_Word>& words);

}  // namespace latx_cif_values

#endif  // LATX_CIF_VALUES_H
