// The buffer files: lists of data files loaded together.
#include "lmo_file.h"

#include "latx_string_utilities.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"

#include <fstream>

namespace lmo_file {

namespace lp = lumeo_params;
using latx_string_utilities::u_case;
using macros::trimmed;

// The lines are walked once with a shared index: first the header, up to the first file name, then
// the names, stored from 1 in lp::data_file_features. lp::ok is false only when the file cannot be
// opened; an empty list leaves it true with a count of 0.
void lecture_fichier_tampon() {
  const std::string name = trimmed(data_file_name);
  auto lines = file_lines(name);
  if (!lines) {
    macros::show_message("! ERROR OPENING THE " + name + " FILE !", "Lumeo message: ");
    lp::ok = false;
    return;
  }
  for (std::string& line : *lines) line = macros::left_adjusted(line).substr(0, 256);
  std::string file, directory;
  macros::get_name_directory(name, file, directory);
  std::size_t next = 0;
  for (; next < lines->size(); ++next) {
    const std::string& line = (*lines)[next];
    if (trimmed(line).empty()) break;
    const std::string upper = u_case(line);
    if (upper.rfind("COMMENT", 0) == 0) {
      // Eight characters are dropped, the keyword and one separator: "COMMENT Run 5" gives "Run
      // 5", and a bare keyword empties the title.
      buffer_title = line.size() > 8 ? line.substr(8) : std::string();
    } else if (upper.rfind("TITLE", 0) == 0) {
      buffer_title = line.size() > 6 ? line.substr(6) : std::string();
    } else if (line[0] != '!' && line[0] != '#' && line[0] != '-') {
      break;
    }
  }
  int n = 0;
  for (; next < lines->size() && n < lp::Max_Patterns; ++next) {
    const std::string& line = (*lines)[next];
    if (trimmed(line).empty() || line[0] == '-') break;
    std::vector<std::string> words;
    if (!macros::read_words(line, words) || words.empty() || trimmed(words[0]).empty()) break;
    lp::data_file_features(++n).file_name = trimmed(directory) + trimmed(words[0]);
  }
  nb_files_on_screen = n;
  room_for_patterns = n != lp::Max_Patterns;
  if (n == 1) num_file_on_screen = 1;
  caller_counts = true;
  lp::ok = true;
}

void read_buffer_files(int format) {
  lecture_fichier_tampon();
  if (!lp::ok) return;
  const std::string buffer = data_file_name;
  const int n = nb_files_on_screen;
  lp::nb_patterns = 0;
  for (int k = 1; k <= n; ++k) {
    const std::string file = lp::data_file_features(k).file_name;
    int file_format = format;
    if (file_format == 0) lumeo_commands::get_numero_format(file, file_format);
    if (!((file_format >= 1 && file_format <= 16) || (file_format >= 51 && file_format <= 58))) {
      macros::show_message("! " + file + " (in " + buffer + "): no data format for its extension !",
                           "Lumeo message: ");
      lp::ok = false;
    } else {
      // The pattern number must be set before lecture_fichier, since single-pattern readers such
      // as store_scan write into pattern lp::nb_patterns.
      lp::nb_patterns = k;
      numero_format = file_format;
      data_file_name = file;
      lecture_fichier();
    }
    if (!lp::ok) {
      // The files before the failing one stay loaded: a failure at the third leaves two patterns.
      lp::nb_patterns = k - 1;
      nb_files_on_screen = k - 1;
      break;
    }
  }
  caller_counts = false;
  // The loop put each file's name in data_file_name, and a reader may have changed
  // nb_files_on_screen, so both get the values of the buffer file back.
  data_file_name = buffer;
  if (lp::ok) nb_files_on_screen = n;
}

}  // namespace lmo_file
