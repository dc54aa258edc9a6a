// Instrumental resolution files: a title line, then keyword lines and lines
// of bare numbers (rows of three or six, or a single count).
#include "lumq_io_irf.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"

namespace lumq_io_files {

namespace lsu = latx_string_utilities;

namespace {

// The text of line from the 1-based column on (blank when the line is shorter).
std::string from_column(const std::string& line, std::size_t column) {
  // Column 5 is index 4. The size test keeps substr from being given a start beyond the end, which
  // would throw.
  return line.size() >= column ? line.substr(column - 1) : std::string();
}

// Reads the first values.size() numbers of text; false when fewer are there.
bool read_values(const std::string& text, std::span<float> values) {
  std::array<float, 10> reals{};
  std::array<int, 10> ints{};
  int count = 0;
  lsu::getnum(text, reals, ints, count);
  // With too few numbers the destination is left untouched, so an earlier value survives a bad
  // line; surplus numbers are ignored. At most ten can be asked for, the size of reals.
  if (count < static_cast<int>(values.size())) return false;
  std::copy_n(reals.begin(), values.size(), values.begin());
  return true;
}

// The blank-separated words of text.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = text.find_first_not_of(' ');
  while (start != std::string::npos) {
    // No blank follows the last word, so find gives npos and the minimum turns it into the end of
    // the text; the next search then finds nothing and the loop stops. Only blanks separate, so a
    // tab stays inside a word.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    words.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(' ', end);
  }
  return words;
}

// A word cut or padded to four characters, upper case.
std::string word4(const std::string& word) { return lsu::u_case(lsu::fit_width(word, 4)); }

void read_jobt(const std::string& line) {
  const std::vector<std::string> words = words_of(from_column(line, 5));
  if (words.empty()) return;
  // With two or more words after the keyword the second names the job, with one word that one
  // does: "JOBT X NEUT" and "JOBT NEUT" both give 3.
  const std::string word = word4(words.size() > 1 ? words[1] : words[0]);
  int job = 0;
  // The padding to four characters tells short names from longer ones: "XR" becomes "XR  " and
  // matches "XR ", while "XRC" does not.
  if (word.compare(0, 3, "XR ") == 0) job = 1;
  else if (word.compare(0, 3, "XRC") == 0) job = 2;
  else if (word == "NEUT") job = 3;
  else if (word == "NEUC") job = 4;
  else if (word == "TOF ") job = 5;
  else if (word == "TOFC") job = 6;
  // An unknown word leaves the job and its flag as they were.
  if (job == 0) return;
  Irf_Data.Job = job;
  Irf_Data.Has_Jobt = 1;
}

void read_geom(const std::string& line) {
  const std::vector<std::string> words = words_of(from_column(line, 5));
  if (words.empty()) return;
  const std::string word = word4(words[0]);
  if (word == "BRAG") Irf_Data.Geom = 1;
  else if (word == "DEBY") Irf_Data.Geom = 2;
  else if (word == "SYNC") Irf_Data.Geom = 3;
  else if (word.compare(0, 3, "DSP") == 0) Irf_Data.Geom = 4;
  else if (word == "TRMB") Irf_Data.Geom = 5;
  else if (word == "TRMF") Irf_Data.Geom = 6;
  // These three geometries carry a number. It is read from the column after the word and one
  // blank: in "GEOM SYNC 0.9" the word fills columns 6 to 9 and the number starts at 11, while the
  // shorter "DSP" puts it at 10.
  if (Irf_Data.Geom == 3 || Irf_Data.Geom == 4 || Irf_Data.Geom == 5) {
    float par = 0;
    // Has_Geom stays unset when the number is missing, so the flag rather than Geom tells that the
    // line was complete.
    if (!read_values(from_column(line, Irf_Data.Geom == 4 ? 10 : 11), std::span(&par, 1))) return;
    Irf_Data.Geom_Par = par;
  }
  Irf_Data.Has_Geom = 1;
}

// A keyword line; false when the keyword is none of the file's.
bool read_keyword(const std::string& line) {
  // Five characters cover the longest keyword; a shorter one is cut at its blank, so "RKK 0.5"
  // gives "RKK 0" and then "RKK".
  std::string key = lsu::u_case(line.substr(0, std::min<std::size_t>(5, line.size())));
  key = key.substr(0, std::min(key.find(' '), key.size()));
  // The values start right behind the keyword: column 5 after four letters, column 6 after five.
  // RKK takes its own column 4.
  const std::string four = from_column(line, 5), five = from_column(line, 6);
  // The flag is raised only when all n numbers are there and is not lowered otherwise, so a faulty
  // repetition of a keyword keeps the values of the good line.
  const auto values = [](const std::string& text, auto& into, int& flag, std::size_t n) {
    if (read_values(text, std::span(into.data(), n))) flag = 1;
  };
  const auto value = [](const std::string& text, float& into, int& flag) {
    if (read_values(text, std::span(&into, 1))) flag = 1;
  };
  if (key == "JOBT") read_jobt(line);
  else if (key == "PROF") {
    // Read here directly because the first number is wanted as an integer. "PROF 7 0.1 0.2" sets
    // the type to 7 and two parameters, but Has_Prof needs all four numbers.
    std::array<float, 10> reals{};
    std::array<int, 10> ints{};
    int count = 0;
    lsu::getnum(four, reals, ints, count);
    if (count >= 1) Irf_Data.Prof_Type = ints[0];
    for (int i = 1; i < std::min(count, 4); ++i) Irf_Data.Prof_Par[i - 1] = reals[i];
    if (count >= 4) Irf_Data.Has_Prof = 1;
  } else if (key == "THRG") values(four, Irf_Data.Range, Irf_Data.Has_Thrg, 3);
  else if (key == "WAVE") values(four, Irf_Data.Wave, Irf_Data.Has_Wave, 3);
  else if (key == "GEOM") read_geom(line);
  else if (key == "CTHM") value(four, Irf_Data.Cthm, Irf_Data.Has_Cthm);
  else if (key == "RKK") value(from_column(line, 4), Irf_Data.Rkk, Irf_Data.Has_Rkk);
  else if (key == "ASYM") values(four, Irf_Data.Asym, Irf_Data.Has_Asym, 2);
  else if (key == "D2TOF") values(five, Irf_Data.D2tof, Irf_Data.Has_D2tof, Irf_Data.Ireso == 6 ? 2 : 1);
  else if (key == "TWOTH") value(five, Irf_Data.Twoth, Irf_Data.Has_Twoth);
  else if (key == "TOFRG") values(five, Irf_Data.Range, Irf_Data.Has_Tofrg, 3);
  else if (key == "D2TOT") values(five, Irf_Data.D2tot, Irf_Data.Has_D2tot, 4);
  else if (key == "SIGMA") values(five, Irf_Data.Sigma, Irf_Data.Has_Sigma, 3);
  else if (key == "GAMMA") values(five, Irf_Data.Gamma, Irf_Data.Has_Gamma, 3);
  else if (key == "ALFBE") values(five, Irf_Data.Alfbe, Irf_Data.Has_Alfbe, 4);
  else if (key == "ALFBT") values(five, Irf_Data.Alfbt, Irf_Data.Has_Alfbt, 4);
  else return false;
  // Also returned when the values of a known keyword were unusable, so such a line is not tried
  // again as a row of numbers.
  return true;
}

}  // namespace

// The record is reset first, so after a failure it holds its defaults and nothing of the previous
// file. Only a file that cannot be opened or has no title line sets error to 1; later lines that
// fit no pattern are passed over.
void Read_IRF_File(const std::string& name, int& error) {
  Irf_Data = Irf_Record{};
  error = 0;
  const std::string trimmed = lsu::trim(name);
  // The extension is looked for in the file's own name, not in the folders above it.
  const std::size_t base = trimmed.find_last_of("/\\");
  // A dot in a folder does not count: "run.1/inst" becomes "run.1/inst.irf".
  const bool has_extension = trimmed.find('.', base == std::string::npos ? 0 : base + 1) != std::string::npos;
  const std::string file = has_extension ? trimmed : trimmed + ".irf";
  int unit = 0;
  lsu::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, file, {.status = "old", .action = "read"}) != 0) {
    if (unit >= 0) runtime_units::close(unit);
    latx_gui_messages::Error_Message("Error when openning the IRF File: " + file);
    error = 1;
    return;
  }
  std::string line;
  if (runtime_units::read_line(unit, line) != 0) {
    latx_gui_messages::Error_Message("Error reading IRF File: " + file);
    runtime_units::close(unit);
    error = 1;
    return;
  }
  // Lines ending in CR LF may keep their CR, which would otherwise become part of the title.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = lsu::trim(lsu::adjustl(line.substr(0, std::min<std::size_t>(150, line.size()))));
  Irf_Data.Irf_Title = lsu::fit_width(line, 150);
  // Ireso has to be known before the keyword lines are read, because D2TOF takes two numbers when
  // it is 6 and one otherwise. It is set only when exactly one number is found.
  if (const std::size_t at = line.find("ireso"); at != std::string::npos) {
    std::string rest = line.substr(at);
    lsu::cutst(rest);
    std::array<float, 10> reals{};
    std::array<int, 10> ints{};
    int count = 0;
    lsu::getnum(rest, reals, ints, count);
    if (count == 1) Irf_Data.Ireso = ints[0];
  }
  // The next free row of Rows3.
  int rows3 = 0;
  while (runtime_units::read_line(unit, line) == 0) {
    line = line.substr(0, std::min<std::size_t>(150, line.size()));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = lsu::trim(lsu::adjustl(line));
    // The empty test comes first, so line[0] is looked at only when there is a character.
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // Keywords are tried first; what remains is judged by how many numbers it holds.
    if (read_keyword(line)) continue;
    std::array<float, 10> reals{};
    std::array<int, 10> ints{};
    int count = 0;
    lsu::getnum(line, reals, ints, count);
    // A later single number replaces an earlier one. Lines with other counts than 1, 3 or 6 are
    // ignored, as are rows beyond the 60 of three and the 2 of six.
    if (count == 1) {
      Irf_Data.Single_Value = ints[0];
    } else if (count == 3 && rows3 < 60) {
      std::copy_n(reals.begin(), 3, Irf_Data.Rows3[rows3++].begin());
    } else if (count == 6 && Irf_Data.NRows6 < 2) {
      std::copy_n(reals.begin(), 6, Irf_Data.Rows6[Irf_Data.NRows6++].begin());
      Irf_Data.Has_Rows6 = 1;
    }
  }
  runtime_units::close(unit);
}

}  // namespace lumq_io_files
