// The Fourier control file as densivue reads and writes it. The reader takes
// the lines fourier takes, stores what they give and ignores the lines fourier
// would refuse, except those that leave an item undefined, which stop it with a
// message; the writer writes the layout that fourier reads back.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "densivue_input.h"
#include "densivue_main_window.h"
#include "densivue_state.h"
#include "fourier_words.h"
#include "gui_kit.h"
#include "latx_atomic_tables.h"
#include "latx_atoms.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace densivue_input {

namespace {

using namespace densivue_state;
namespace lsu = latx_string_utilities;
using fourier_words::after_word;
using fourier_words::key_of;
using fourier_words::Numbers;
using fourier_words::numbers_of;
using fourier_words::take_word;
using runtime_format::format_line;
using runtime_iostat::iostat_ok;

constexpr std::size_t line_width = 120;

std::string trim(std::string_view text) { return lsu::trim(text); }

// The items a reading fills, at their values before the first line.
void reset_job_content(std::vector<latx_atoms::Atom_Record_Type>& atoms) {
  job.cell_par = {};
  job.f000 = 0.0f, job.f000_factor = 1.0f;
  job.spg_symbol = std::string(20, ' ');
  job.s_min = job.s_max = job.sigma_cut = 0.0f;
  job.grid = {0, 0, 0};
  job.col_h = job.col_k = job.col_l = job.col_fo = job.col_fc = job.col_sigma = job.col_phase = job.col_a =
      job.col_b = 0;
  job.fourier_type = Job_Fobs;
  job.reflection_file = job.atom_file = job.binary_file = "";
  job.have_title = job.have_cell = job.have_spgr = job.have_grid = job.have_atoms = job.have_four = job.have_tran =
      job.have_refl = job.do_scan = job.file_kind = job.write_binary = job.have_form = 0;
  job.list_mode = 0;
  job.dist_min = job.dist_max = job.dist_third = 0.0f;
  job.npeaks_wanted = 0;
  job.u_matrix = {};
  atoms.clear();
}

// One line of the file; false (and the error flag) when it stops the reading.
struct Reader {
  int unit = -1;
  std::string file;
  int line_number = 0;
  std::string line_read;  // the line last read, without its leading and trailing blanks
  std::vector<latx_atoms::Atom_Record_Type> atoms;

  bool next(std::string& line, bool& failed) {
    const int status = runtime_units::read_line(unit, line);
    failed = status != iostat_ok && status != runtime_iostat::iostat_end;
    if (status != iostat_ok) return false;
    ++line_number;
    // A tab before the words of a line or between them is a blank, as fourier takes it.
    std::replace(line.begin(), line.end(), '\t', ' ');
    line_read = trim(lsu::adjustl(line));
    line = trim(lsu::adjustl(lsu::fit_width(line, line_width)));
    return true;
  }

  // A line that leaves its item undefined ends the reading, and says so: the job is not what
  // the file holds, and fourier refuses the line too.
  bool stop() {
    latx_gui_messages::Error_Message("Line " + std::to_string(line_number) + " of " + file +
                                     " leaves its item undefined: " + line_read);
    flags.error_flag = true;
    return false;
  }

  bool matrix_rows(int first) {
    for (int row = first; row < 3; ++row) {
      std::string line;
      bool failed = false;
      if (!next(line, failed)) return stop();
      const Numbers v = numbers_of(line);
      if (v.n != 3) return stop();
      job.u_matrix[row] = {v.r[0], v.r[1], v.r[2], 0.0f};
    }
    return true;
  }

  bool atom(const std::string& own) {
    std::string rest = after_word(own);
    const std::string word = take_word(rest);
    const std::string label = word.substr(0, std::min<std::size_t>(fourier_words::atom_label_width, word.size()));
    const Numbers v = numbers_of(rest);
    if (numbers_of(label).n > 0 || v.n < 3) return stop();
    job.have_atoms = 1;
    if (atoms.size() >= max_atoms) return true;
    latx_atoms::Atom_Record_Type a;
    a.label = lsu::fit_width(label, 20);
    std::string symbol;
    latx_atomic_tables::Get_Chemical_Symbol(label, symbol);
    a.chem_symbol = lsu::fit_width(symbol, 2);
    a.active = true;
    a.x = {v.r[0], v.r[1], v.r[2]};
    a.occ = v.n >= 4 ? v.r[3] : 0.0f;
    atoms.push_back(a);
    return true;
  }

  // Acts on one keyword line; false when the reading ends.
  bool line(const std::string& own) {
    const std::string lower = lsu::l_case(own);
    const std::string key = key_of(lower);
    std::string rest = after_word(lower);
    if (key == "titl") {
      // The title as the user wrote it, in its case and whole, so that a save writes it back.
      const std::string title = after_word(own);
      job.title = title.empty() ? lsu::fit_width(" !****  Fourier Maps Calculations Program ****!", 80)
                                : lsu::fit_width(title, std::max<std::size_t>(80, title.size()));
      job.have_title = 1;
    } else if (key == "cell") {
      const Numbers v = numbers_of(rest);
      for (int c = 0; c < 3 && c < v.n; ++c) job.cell_par.lengths[c] = v.r[c];
      for (int c = 3; c < 6 && c < v.n; ++c) job.cell_par.angles[c - 3] = v.r[c];
      job.have_cell = 1;
    } else if (key == "f000") {
      const Numbers v = numbers_of(rest);
      if (v.n <= 2) {
        job.f000 = v.n >= 1 ? v.r[0] : 0.0f;
        if (v.n == 2) job.f000_factor = v.r[1];
      }
    } else if (key == "spgr") {
      job.spg_symbol = lsu::fit_width(lsu::u_case(rest.substr(0, std::min<std::size_t>(12, rest.size()))), 20);
      job.have_spgr = 1;
    } else if (key == "atom") {
      return atom(own);
    } else if (key == "four") {
      const std::string kind = key_of(take_word(rest));
      const std::string which = key_of(take_word(rest));
      const int type = kind == "fobs"                       ? Job_Fobs
                       : kind == "fcal"                     ? Job_Fcal
                       : kind == "diff"                     ? Job_Difference
                       : kind == "patt" && which == "fosq" ? Job_Patterson_Fobs
                       : kind == "patt" && which == "fcsq" ? Job_Patterson_Fcal
                       : kind == "aabb" || kind == "user"   ? Job_AB
                                                            : 0;
      if (type != 0) job.fourier_type = type, job.have_four = 1;
    } else if (key == "tran") {
      job.have_tran = 1;
      if (key_of(take_word(rest)) == "matr") {
        const Numbers v = numbers_of(rest);
        if (v.n == 9) {
          for (int row = 0; row < 3; ++row) job.u_matrix[row] = {v.r[3 * row], v.r[3 * row + 1], v.r[3 * row + 2], 0.0f};
        } else if (v.n == 3) {
          job.u_matrix[0] = {v.r[0], v.r[1], v.r[2], 0.0f};
          return matrix_rows(1);
        } else if (v.n == 0) {
          return matrix_rows(0);
        }
      }
    } else if (key == "refl") {
      const std::string which = key_of(take_word(rest));
      const Numbers v = numbers_of(rest);
      if (which == "sran") {
        if (v.n != 2) return stop();
        job.s_max = std::max(v.r[0], v.r[1]);
        job.s_min = std::min(v.r[0], v.r[1]);
      } else if (which == "smax" || which == "smin" || which == "sigm") {
        if (v.n != 1) return stop();
        (which == "smax" ? job.s_max : which == "smin" ? job.s_min : job.sigma_cut) = v.r[0];
      } else {
        return true;
      }
      job.have_refl = 1;
    } else if (key == "grid") {
      const Numbers v = numbers_of(rest);
      std::array<int, 15> whole{};
      if (v.n != 3 || !fourier_words::whole_values(v, rest, {0, 1, 2}, whole).empty()) return stop();
      job.grid = {whole[0], whole[1], whole[2]};
      job.have_grid = 1;
    } else if (key == "form") {
      std::array<std::string, 15> words;
      words.fill(std::string(5, ' '));
      int n = 0;
      lsu::getword(rest, words, n);
      if (n < 1) return stop();
      int* const columns[] = {&job.col_h, &job.col_k, &job.col_l, &job.col_fo, &job.col_fc,
                              &job.col_sigma, &job.col_phase, &job.col_a, &job.col_b};
      static const char* const tokens[] = {"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
      for (int* column : columns) *column = 0;
      for (int w = 0; w < n; ++w) {
        const auto hit = std::find(std::begin(tokens), std::end(tokens), lsu::fit_width(words[w], 2));
        if (hit != std::end(tokens)) *columns[hit - std::begin(tokens)] = w + 1;
      }
      job.have_form = 1;
    } else if (key == "file") {
      std::string names = after_word(own);
      const std::string which = key_of(lsu::l_case(take_word(names)));
      const std::string name = take_word(names);
      if (which == "bin ") {
        job.write_binary = 1;
        if (!name.empty()) job.binary_file = trim(fourier_words::first_name_dot(name) == std::string::npos ? name + ".bin" : name);
      } else if (which == "fou ") {
        job.reflection_file = trim(name);
        job.file_kind = job.file_kind == 2 || job.file_kind == 3 ? 3 : 1;
      } else if (which == "atom") {
        job.atom_file = trim(name);
        job.file_kind = job.file_kind == 1 ? 3 : 2;
      }
    } else if (key == "scan") {
      const Numbers v = numbers_of(rest);
      std::array<int, 15> whole{};
      if (v.n != 1 || !fourier_words::whole_values(v, rest, {0}, whole).empty()) return stop();
      job.npeaks_wanted = whole[0];
      job.do_scan = 1;
    } else if (key == "list") {
      const std::string which = key_of(take_word(rest));
      if (which == "atom") {
        job.list_mode = job.list_mode == 0 || job.list_mode == 1 ? 1 : 3;
      } else if (which == "dist") {
        job.list_mode = job.list_mode == 0 || job.list_mode == 2 ? 2 : 3;
        const Numbers v = numbers_of(rest);
        if (v.n == 1 || v.n > 3) return stop();
        if (v.n >= 2) {
          job.dist_min = std::min(v.r[0], v.r[1]);
          job.dist_max = std::max(v.r[0], v.r[1]);
          // The angle limit only when given: fourier lists no angles for a line of two numbers.
          if (v.n == 3) job.dist_third = v.r[2];
        }
      }
    } else if (key == "end ") {
      return false;
    }
    return true;
  }
};

// The tokens of the Form line: the item of each column 1 to 9 in turn.
std::string form_words() {
  const std::pair<int, const char*> items[] = {{job.col_h, "h"},     {job.col_k, "k"},     {job.col_l, "l"},
                                               {job.col_fo, "fo"},   {job.col_fc, "fc"},   {job.col_sigma, "si"},
                                               {job.col_phase, "ph"}, {job.col_a, "a"},    {job.col_b, "b"}};
  std::string words;
  for (int column = 1; column <= 9; ++column)
    for (const auto& [c, token] : items)
      if (c == column) words += std::string(token) + " ";
  // No column given: fourier's own order, in the words that read back to it.
  return words.empty() ? "h k l fo fc ph " : words;
}

// A number in a field `width` wide with `decimals` decimals, or with as many more as it needs to
// be read back as the same number to the precision it is held in (a coordinate read as 0.18738 is
// not written back as 0.1874); the field widens with them. The values of a line are read apart
// at blanks, so a number that would fill its field (100.000 in seven columns) or overflow it is
// written in a field as much wider as it takes to begin with a blank.
std::string number(float value, int width, int decimals) {
  const float close = 4.0f * std::numeric_limits<float>::epsilon() * std::abs(value);
  const auto fitted = [value](int w, int d) {
    const auto fixed = [value, d](int columns) {
      return format_line("(f" + std::to_string(columns) + "." + std::to_string(d) + ")", value);
    };
    std::string text = fixed(w);
    for (const int widest = w + 40; (text.front() != ' ' || text.find('*') != std::string::npos) && w < widest;)
      text = fixed(++w);
    return text;
  };
  std::string text;
  for (int more = 0; more <= 4; ++more) {
    text = fitted(width + more, decimals + more);
    if (std::abs(std::strtof(text.c_str(), nullptr) - value) <= close) break;
  }
  return text;
}

// A whole number in a field `width` wide, widened as a real is by number to begin with a blank.
std::string whole(int value, int width) {
  std::string text = format_line("(i" + std::to_string(width) + ")", value);
  while (text.front() != ' ' || text.find('*') != std::string::npos)
    text = format_line("(i" + std::to_string(++width) + ")", value);
  return text;
}

const char* const kind_lines[] = {" Fourier fobs",           " Fourier fcalc",          " Fourier difference",
                                  " Fourier patterson fosq", " Fourier patterson fcsq", " Fourier aabb",
                                  " Fourier user"};

}  // namespace

void load_fourier_input(const std::string& file) {
  flags.error_flag = false;
  Reader reader;
  reader.file = file;
  reset_job_content(reader.atoms);
  lsu::get_logunit(reader.unit);
  if (reader.unit < 0 || runtime_units::open(reader.unit, file, {.status = "old", .action = "read"}) != iostat_ok)
    return densivue_main_window::fail("Error opening the input file");
  std::string line;
  bool failed = false;
  while (reader.next(line, failed))
    if (!line.empty() && line[0] != '!' && !reader.line(line)) break;
  runtime_units::close(reader.unit);
  if (failed) {
    latx_gui_messages::Error_Message("Reading instructions on Input File");
    flags.error_flag = true;
  }
  job.atoms.atoms.deallocate();
  job.atoms.natoms = 0;
  if (!reader.atoms.empty()) {
    latx_atoms::Allocate_Atom_List(static_cast<int>(reader.atoms.size()), job.atoms);
    for (std::size_t i = 0; i < reader.atoms.size(); ++i) job.atoms.atoms(static_cast<int>(i) + 1) = reader.atoms[i];
  }
}

bool write_control_file(const std::string& file) {
  int unit = -1;
  lsu::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, file, {.status = "replace", .action = "write"}) != iostat_ok) return false;
  const auto put = [unit](const std::string& text) { runtime_units::write_line(unit, text); };
  put(" !---- Title ----!");
  put(" Title  " + lsu::fit_width(job.title, std::max<std::size_t>(80, trim(job.title).size())));
  put(" ");
  put(" !---- Cell Parameters ----!");
  const auto& c = job.cell_par;
  put(" Cell " + number(c.lengths[0], 8, 4) + number(c.lengths[1], 8, 4) + number(c.lengths[2], 8, 4) +
      number(c.angles[0], 8, 2) + number(c.angles[1], 8, 2) + number(c.angles[2], 8, 2));
  put(" ");
  put(" !---- Space Group ----!");
  put(" Spgr " + lsu::fit_width(job.spg_symbol, 20));
  put(" ");
  if (!lsu::is_blank(job.atom_file)) {
    put(" !---- Atoms file ----!");
    put(" File atom " + lsu::fit_width(job.atom_file, std::max<std::size_t>(150, trim(job.atom_file).size())));
    put(" ");
  } else if (job.atoms.natoms > 0) {
    put(" !---- Atoms list ----!");
    for (int i = 1; i <= job.atoms.natoms; ++i) {
      const auto& a = job.atoms.atoms(i);
      // A label of more than 4 characters is written whole, a blank after it.
      const std::string label = trim(a.label).substr(0, fourier_words::atom_label_width);
      std::string line = " Atom  " + lsu::fit_width(label, std::max<std::size_t>(4, label.size() + 1)) +
                         number(a.x[0], 8, 4) + number(a.x[1], 8, 4) + number(a.x[2], 8, 4);
      if (a.occ > 0.0f) line += number(a.occ, 8, 3);
      put(line);
    }
    put(" ");
  }
  put(" !---- Fourier Calculations ----!");
  put(kind_lines[std::clamp(job.fourier_type, 1, 7) - 1]);
  if (job.grid[0] > 0 && job.grid[1] > 0 && job.grid[2] > 0)
    put(" Grid " + whole(job.grid[0], 4) + whole(job.grid[1], 4) + whole(job.grid[2], 4));
  put(" F000 " + number(job.f000, 10, 4) + number(job.f000_factor, 10, 4));
  if (std::abs(job.s_min) > 0.0001f || std::abs(job.s_max) > 0.0001f)
    put(" Reflec Srange " + number(job.s_min, 10, 4) + number(job.s_max, 10, 4));
  if (std::abs(job.sigma_cut) > 0.0001f) put(" Reflec Sigma " + number(job.sigma_cut, 10, 4));
  put(" ");
  put(" !---- Files Information ----!");
  put(" File fou " + trim(job.reflection_file));
  put(" File bin ");
  put(" Form " + form_words());
  put(" ");
  if (job.list_mode != 0) {
    put(" !---- Additional List ----!");
    if (job.list_mode == 1 || job.list_mode == 3) put(" List atom");
    if (job.list_mode == 2 || job.list_mode == 3)
      put(" List dist " + number(job.dist_min, 7, 3) + number(job.dist_max, 7, 3) + number(job.dist_third, 7, 3));
    put(" ");
  }
  if (job.npeaks_wanted != 0) {
    put(" !---- Search Peaks ----!");
    put(" Scan " + whole(job.npeaks_wanted, 6));
    put(" ");
  }
  put(" !---- End of Directives ----!");
  put(" End ");
  return runtime_units::close(unit) == iostat_ok;
}

void write_fourier_input() {
  flags.dialog_cancelled = false;
  std::string name;
  if (job.input_kind == Input_Control) {
    name = trim(job.input_file);
  } else if (job.input_kind == Input_Binary) {
    const std::string bin = trim(job.binary_file);
    const auto dot = fourier_words::first_name_dot(bin);
    name = (dot == std::string::npos ? bin + "." : bin.substr(0, dot + 1)) + "inp";
  }
  gui::WSelectFile("Fourier Input File|*.inp|", gui::SelectSave + gui::SelectPrompt, name, "Save Input Data");
  if (gui::WCommonDialogResult() != 1) {
    flags.dialog_cancelled = true;
    flags.job_modified = false;
    return;
  }
  if (fourier_words::first_name_dot(trim(name)) == std::string::npos) name = trim(name) + ".inp";
  job.input_file = trim(name);
  if (lsu::is_blank(job.reflection_file)) {
    std::string reflections;
    gui::WSelectFile("Fourier Reflections File|*.fou|", 0, reflections, "Load Reflections File");
    if (gui::WCommonDialogResult() == 1)
      job.reflection_file = trim(fourier_words::first_name_dot(trim(reflections)) == std::string::npos ? trim(reflections) + ".fou"
                                                                                 : trim(reflections));
  }
  if (!write_control_file(trim(name))) densivue_main_window::fail("Cannot open the input file");
}

}  // namespace densivue_input
