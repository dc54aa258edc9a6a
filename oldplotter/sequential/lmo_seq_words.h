#pragma once
// The words and numbers of the text lines of the sequential result files.

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace lmo_seq_words {

// The blank-separated words of a line.
inline std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A word read as a finite number; false when it is not one as a whole.
inline bool number(const std::string& word, double& value) {
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end != word.c_str() && *end == '\0' && std::isfinite(value);
}

}  // namespace lmo_seq_words
