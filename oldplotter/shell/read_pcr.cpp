// The reflection-file reader and the control-file values of the hkl generation.
#include "read_pcr.h"

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "lmo_file.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace read_pcr {

namespace lp = lumeo_params;
namespace lf = lmo_file;
using macros::trimmed;

// Sets lp::ok as its result. The marks gather in a local vector and reach the store only once the
// last line has been read, so a line that is refused leaves X, H_ref and the flags as they were.
void read_reflections_file() {
  lf::lecture_lignes_commentaires(lf::data_file_name);
  if (!lp::ok) {
    if (lf::data_unit.lines.empty()) return;
    lp::ok = true;  // a file of comment lines only: no mark
  }
  // Patterns count from 1, so the marks take the slot just behind the displayed ones. With
  // Max_Patterns = 4 and 4 patterns on screen, r is 5 and the file is refused.
  const int r = lf::nb_files_on_screen + 1;
  if (r > lp::Max_Patterns) {
    macros::show_message("!! Max_Patterns = " + std::to_string(lp::Max_Patterns) + " in Lumeo.set !!",
                         "Lumeo Warning!");
    lp::ok = false;
    return;
  }
  std::vector<std::pair<float, std::string>> marks;
  std::string line;
  while (lf::data_unit.read(line)) {
    // Only the first 132 characters of a line count, so a longer label is cut there. Leading
    // blanks go first; otherwise the search for a blank below would stop in front of the position
    // instead of behind it.
    const std::string l = macros::left_adjusted(line.substr(0, 132));
    if (trimmed(l).empty()) continue;
    std::vector<std::string> words;
    float x = 0.0f;
    // One line whose first word is not a finite number rejects the whole file. The message takes
    // its line number from data_unit, which therefore has to stay filled until the loop is over.
    if (!macros::read_words(l, words) || words.empty() || runtime_format::read_list(words[0], x) != 0 ||
        !std::isfinite(x)) {
      lp::ier = 1;
      macros::gestion_des_erreurs(lf::data_file_name,
                                  "Error reading the reflection position (line " +
                                      std::to_string(lf::data_unit.number()) + ")");
      lp::ok = false;
      return;
    }
    // "12.5  1 1 0" gives the position 12.5 and the label "1 1 0"; a line with a position alone
    // gives an empty label.
    const auto blank = l.find(' ');
    marks.emplace_back(x, blank == std::string::npos ? std::string() : macros::left_adjusted(l.substr(blank)));
    // Each mark needs both a point in X and an entry in H_ref, hence the smaller of the two
    // limits. The test follows the append, so the size handed over is the first one that does not
    // fit.
    if (static_cast<int>(marks.size()) > std::min(lp::Max_Points, lp::Max_Refl)) {
      lf::increase_maxpoints(static_cast<int>(marks.size()));
      return;
    }
  }
  lf::data_unit = {};
  // The store counts its points from 1 and the vector from 0. Position and label share the index
  // k, which is what keeps a label with its tick.
  for (int k = 1; k <= static_cast<int>(marks.size()); ++k) {
    lp::X(k, r) = marks[k - 1].first;
    lp::H_ref(k).label = trimmed(marks[k - 1].second).substr(0, 256);
  }
  lp::nombre_de_points(r) = static_cast<int>(marks.size());
  refl_file_loaded = true, reflection_marks_pattern = false, reflection_texts_pattern = true;
  lp::peak_search_write_2T = false;  // the marks are labelled with their texts, not their positions
  lp::ok = true;
}

void open_reflections_file() {
  std::string name;
  if (!second_kit::get_open_file_name(name, "Select a data file:", lp::last_dir, "Reflection file", "*.txt",
                                      second_kit::FileMustExist))
    return;
  std::string file, directory;
  macros::get_name_directory(name, file, directory);
  lp::current_file = file;
  if (!trimmed(directory).empty()) lp::last_dir = trimmed(directory);
  // The reader takes no argument: it finds its file through data_file_name, which must be set
  // before the call.
  lf::data_file_name = name;
  read_reflections_file();
  if (lp::ok) menu_module::modification_menus();
}

// The keyword is cut to 11 characters when it begins with SPACE_GROUP and to 4 otherwise, so
// "WAVELENGTH" acts as WAVE. The comparison respects case, and other keywords change nothing.
void read_pcr_file(const std::string& file, const std::string& keyword) {
  const auto lines = lf::file_lines(trimmed(file));
  const std::string key = keyword.substr(0, keyword.rfind("SPACE_GROUP", 0) == 0 ? 11 : 4);
  // The first line holding the marker (without regard to case when asked).
  const auto find = [&](const std::string& marker, bool any_case = false) {
    const std::string m = any_case ? latx_string_utilities::u_case(marker) : marker;
    for (std::size_t k = 0; lines && k < lines->size(); ++k) {
      const std::string l = (*lines)[k].substr(0, 256);
      if ((any_case ? latx_string_utilities::u_case(l) : l).find(m) != std::string::npos) return k;
    }
    // No match gives the number of lines. The test k + 1 < size in the callers then fails, as it
    // does for a marker on the last line with no values below it.
    return lines ? lines->size() : std::size_t(0);
  };
  if (!lines) return;
  if (key == "CELL") {
    const std::size_t k = find("!     a          b         c        alpha      beta       gamma");
    // The six values are read into a copy, because a line that fails halfway may already have
    // changed some of them. The copy is kept only when all six read and are finite.
    std::array<float, 6> c = lp::cell_parameters;
    if (k + 1 < lines->size() &&
        runtime_format::read_list((*lines)[k + 1], c[0], c[1], c[2], c[3], c[4], c[5]) == 0 &&
        std::all_of(c.begin(), c.end(), [](float v) { return std::isfinite(v); }))
      lp::cell_parameters = c;
    // Runs whether or not a cell was read, so without a usable line the hkl generation gets the
    // cell parameters in force.
    hkl_gen_module.cell = lp::cell_parameters;
  } else if (key == "WAVE") {
    // The refinement program writes the comment as "! Lambda1": its case is not compared.
    const std::size_t k = find("! lambda1", true);
    float w = 0.0f;
    if (k + 1 < lines->size() && runtime_format::read_list((*lines)[k + 1], w) == 0 && std::isfinite(w))
      hkl_gen_module.wavelength = w;
  } else if (key == "SPACE_GROUP") {
    const std::string marker = "<--Space group symbol";
    const std::size_t k = find(marker);
    if (k >= lines->size()) return;
    const std::string& l = (*lines)[k];
    // Unlike the cell and the wavelength, the symbol stands on the marker's own line, in front of
    // it: "P n m a  <--Space group symbol" gives "P n m a".
    const std::string symbol = trimmed(macros::left_adjusted(l.substr(0, l.find(marker)).substr(0, 20)));
    if (symbol.empty()) return;
    latx_crystallographic_symmetry::Space_Group_Type group;
    latx_crystallographic_symmetry::Set_SpaceGroup(symbol, group);
    // Symbol and number change together, and only for a symbol that the symmetry library accepts.
    if (latx_crystallographic_symmetry::err_symm) return;
    hkl_gen_module.space_group_symbol = symbol;
    hkl_gen_module.space_group_number = group.SG_Num;
  }
}

}  // namespace read_pcr
