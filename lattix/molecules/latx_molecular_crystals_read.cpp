// Reading of molecule blocks (MOLE, MOLEX) and free-atom blocks (ATOM) of the
// library's keyword files, from a text unit or from lines held in memory.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "latx_molecular_crystals.h"
#include "latx_molecular_crystals_internal.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_molecular_crystals {

namespace in = internal;
namespace lsu = latx_string_utilities;

namespace {

// Gives the next line of the input; false at its end.
using Line_Source = std::function<bool(std::string&)>;

// The texts by which the two molecule readers differ.
struct Reader_Texts {
  std::string_view not_found;    // no header line
  std::string_view instruction;  // a header without four words
  bool wrap_torsions;            // Z-matrix torsions brought into -180..180
  long long room;                // the most atom lines the source can still give
};

constexpr std::size_t work_width = 150;

// Numbers read from a text: values, integer parts and their count.
struct Numbers {
  std::array<float, 10> value{};
  std::array<int, 10> integer{};
  int count = 0;
};

Numbers numbers_of(std::string_view text) {
  Numbers n;
  lsu::getnum(text, n.value, n.integer, n.count);
  return n;
}

// The first word of a text of numbers that does not read as one number
// (empty when every word does) and its place among the words, from 0; the
// error state of the reading is kept.
std::string unreadable_word(std::string_view text, int* place = nullptr) {
  const bool error = lsu::err_string;
  const std::string message = lsu::err_string_mess;
  std::string found;
  int k = 0;
  for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos && found.empty();
       at = text.find_first_not_of(' ', at), ++k) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    const Numbers n = numbers_of(word);
    if (lsu::err_string || n.count != 1) {
      found = std::string(word);
      if (place) *place = k;
    }
    at = end;
  }
  lsu::err_string = error;
  lsu::err_string_mess = message;
  return found;
}

// The field of the numbers of a molecule's atom line at a place from 0, as
// the headers of the written blocks name them for its kind of coordinates:
// three coordinates, the connectivity N1 N2 N3, Biso and Occ.
std::string atom_field(std::string_view coordinates_type, int place) {
  static constexpr std::array<std::string_view, 5> after{"N1", "N2", "N3", "Biso", "Occ"};
  if (place >= 3) return place < 8 ? "field " + std::string(after[static_cast<std::size_t>(place - 3)]) : "after Occ";
  const std::array<std::string_view, 3> coordinates =
      coordinates_type == "C"   ? std::array<std::string_view, 3>{"XC", "YC", "ZC"}
      : coordinates_type == "F" ? std::array<std::string_view, 3>{"X", "Y", "Z"}
      : coordinates_type == "S" ? std::array<std::string_view, 3>{"distance", "Theta", "Phi"}
      : coordinates_type == "Z" ? std::array<std::string_view, 3>{"distance", "Bond-Angle", "Torsion-Ang"}
                                : std::array<std::string_view, 3>{"Coor1", "Coor2", "Coor3"};
  return "field " + std::string(coordinates[static_cast<std::size_t>(place)]);
}

// The text before its first "!".
std::string without_comment(const std::string& line) { return line.substr(0, line.find('!')); }

// The next line that is not a comment, left-adjusted, at the work width, its
// trailing comment removed; false at the end of the input.
bool next_data_line(const Line_Source& next, std::string& line) {
  std::string raw;
  for (;;) {
    if (!next(raw)) return false;
    line = lsu::adjustl(lsu::fit_width(raw, work_width));
    if (line[0] != '!') break;
  }
  line = without_comment(line);
  return true;
}

// An integer written as digits with an optional sign.
bool integer_word(std::string_view word, int& value) {
  word = word.substr(0, word.find_last_not_of(' ') + 1);
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return !word.empty() && ec == std::errc{} && end == word.data() + word.size();
}

// One number per word for three words of a line.
bool three_numbers(const std::array<std::string, 10>& words, int first, vec3<float>& v) {
  for (int k = 0; k < 3; ++k) {
    const Numbers n = numbers_of(words[static_cast<std::size_t>(first + k)]);
    if (n.count != 1) return false;
    v[static_cast<std::size_t>(k)] = n.value[0];
  }
  return true;
}

std::string named(std::string_view text, const Molecule_Type& m) {
  return std::string(text) + lsu::trim(m.Molecule_Name);
}

// The next data line holding exactly count numbers.
enum class Read_Result { ok, ended, wrong_count };
Read_Result read_values(const Line_Source& next, int count, Numbers& n) {
  std::string line;
  if (!next_data_line(next, line)) return Read_Result::ended;
  n = numbers_of(line);
  return n.count == count ? Read_Result::ok : Read_Result::wrong_count;
}

constexpr std::string_view information_error = "Error reading Molecule information! ";

// The line of a tensor and the line of its codes, count numbers each.
bool read_tensor(const Line_Source& next, int count, std::string_view value_error, std::string_view code_error,
                 const Molecule_Type& m, Numbers& values, Numbers& codes) {
  for (auto [numbers, error] : {std::pair{&values, value_error}, std::pair{&codes, code_error}}) {
    switch (read_values(next, count, *numbers)) {
      case Read_Result::ended:
        return in::failed(information_error);
      case Read_Result::wrong_count:
        return in::failed(named(error, m));
      case Read_Result::ok:
        break;
    }
  }
  return true;
}

// The position line, its codes and the tensor lines of a MOLEX block.
bool read_placement(const Line_Source& next, Molecule_Type& m) {
  const std::string position_error = named("Error reading the position and angles of the molecule: ", m);
  std::string line;
  if (!next_data_line(next, line)) return in::failed(information_error);
  std::array<std::string, 10> words{};
  words.fill(std::string(20, ' '));
  int nwords = 0;
  lsu::getword(line, words, nwords);
  if (nwords != 8 || !three_numbers(words, 0, m.Centre) || !three_numbers(words, 3, m.Orient_Angles))
    return in::failed(position_error);
  m.Orient_Type = lsu::u_case(words[6].substr(0, 1));
  m.Thermal_Type = lsu::fit_width(lsu::u_case(words[7].substr(0, 3)), 3);
  Numbers n;
  switch (read_values(next, 6, n)) {
    case Read_Result::ended:
      return in::failed(information_error);
    case Read_Result::wrong_count:
      return in::failed(position_error);
    case Read_Result::ok:
      break;
  }
  for (int k = 0; k < 3; ++k) {
    m.Centre_Mult[k] = n.value[k];
    m.Orient_Mult[k] = n.value[k + 3];
  }
  m.In_Crystal = true;
  if (m.Orient_Type != "E") m.Orient_Type = "P";
  Orientation_Matrix_From_Angles(m.Orient_Type, m.Orient_Angles[0], m.Orient_Angles[1], m.Orient_Angles[2],
                                 m.Euler_Matrix);
  m.Orient_Matrix_Set = true;

  const auto six = [](const Numbers& from, std::array<float, 6>& to) {
    for (int k = 0; k < 6; ++k) to[k] = from.value[k];
  };
  Numbers values, codes;
  if (m.Thermal_Type[0] == 'T') {
    if (!read_tensor(next, 6, "Error reading the tensor T of the molecule: ",
                     "Error reading the codes of tensor T of the molecule: ", m, values, codes))
      return false;
    six(values, m.T_Tensor);
    six(codes, m.T_Mult);
  }
  if (m.Thermal_Type[1] == 'L') {
    if (!read_tensor(next, 6, "Error reading the tensor L of the molecule: ",
                     "Error reading the codes of the tensor L of the molecule: ", m, values, codes))
      return false;
    six(values, m.L_Tensor);
    six(codes, m.L_Mult);
  }
  if (m.Thermal_Type[2] == 'S') {
    if (!read_tensor(next, 9, "Error reading the tensor S of the molecule: ",
                     "Error reading the code of tensor S of the molecule: ", m, values, codes))
      return false;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) {
        m.S_Tensor(r, c) = values.value[static_cast<std::size_t>(3 * (r - 1) + c - 1)];
        m.S_Mult(r, c) = codes.value[static_cast<std::size_t>(3 * (r - 1) + c - 1)];
      }
  }
  return true;
}

// Atom i of the block; false when reading must stop.
bool read_atom(const Line_Source& next, const Reader_Texts& texts, int i, Molecule_Type& m) {
  std::string line;
  if (!next_data_line(next, line)) return in::failed(information_error);
  std::string label, type;
  lsu::cutst(line, nullptr, &label);
  lsu::cutst(line, nullptr, &type);
  m.Atom_Label(i) = lsu::fit_width(label, 20);
  m.Atom_Type(i) = lsu::fit_width(type, 4);

  std::string rest = lsu::trim(lsu::adjustl(line));
  const std::size_t last_blank = rest.rfind(' ');
  const std::string last_word = last_blank == std::string::npos ? rest : rest.substr(last_blank + 1);
  const bool has_codes = !rest.empty() && lsu::u_case(last_word.substr(0, 4)) == "VARY";
  if (has_codes) {
    if (last_blank == std::string::npos) return in::failed("Error reading Molecule information (II)! ");
    rest = lsu::trim(rest.substr(0, last_blank));
  }
  const Numbers n = numbers_of(rest);
  if (n.count > 8) return in::failed(named("Error reading the atoms in the molecule: ", m));
  // A word of the numbers that is no number is an error, not the end of the numbers.
  if (lsu::err_string) {
    // The word comes first: the message has a width of its own.
    int place = 0;
    const std::string word = unreadable_word(rest, &place);
    return in::failed(named("Error reading the atoms in the molecule: ", m) + ", atom " + lsu::trim(label) + ", " +
                      atom_field(lsu::trim(m.Coordinates_Type), place) + ", value '" + word +
                      "': " + lsu::trim(lsu::err_string_mess));
  }
  for (int k = 0; k < 3; ++k) m.Coord(k + 1, i) = k < n.count ? n.value[k] : 0.0f;
  vec3<int> refs{};
  for (int k = 0; k < 3; ++k) refs[k] = k + 3 < n.count ? n.integer[k + 3] : 0;
  in::set_connect(m, i, refs);
  m.Biso(i) = n.count >= 7 ? n.value[6] : 0.5f;
  m.Occ(i) = n.count >= 8 ? n.value[7] : 1.0f;

  const bool refs_pass = refs[0] < i && refs[1] < i && refs[2] < i && (i != 3 || (refs[0] != 0 && refs[1] != 0)) &&
                         (i < 4 || (refs[0] != 0 && refs[1] != 0 && refs[2] != 0));
  if (m.Coordinates_Type == "Z") {
    if (i == 2 && refs == vec3<int>{0, 0, 0}) m.Connect(1, 2) = 1;
    if (texts.wrap_torsions) {
      if (m.Coord(3, i) > 180.0f) m.Coord(3, i) -= 360.0f;
      if (m.Coord(3, i) < -180.0f) m.Coord(3, i) += 360.0f;
    }
    if (!refs_pass) return in::failed("The Z-matrix connectivity is wrong: " + rest);
  } else if (!refs_pass) {
    m.Connectivity_Set = false;
  }

  for (int k = 1; k <= 3; ++k) m.Coord_Mult(k, i) = 0.0f;
  m.Biso_Mult(i) = 0.0f;
  m.Occ_Mult(i) = 0.0f;
  if (!has_codes) return true;
  const std::string code_error = named("Error reading the refinement codes of atoms in the molecule: ", m);
  std::string code_line;
  if (!next_data_line(next, code_line)) return in::failed(code_error);
  const Numbers codes = numbers_of(code_line);
  if (codes.count != 3 && codes.count != 5) return in::failed(code_error);
  for (int k = 1; k <= 3; ++k) m.Coord_Mult(k, i) = codes.value[k - 1];
  if (codes.count == 5) {
    m.Biso_Mult(i) = codes.value[3];
    m.Occ_Mult(i) = codes.value[4];
  }
  return true;
}

// One molecule block from the lines that next gives.
void read_molecule(const Line_Source& next, const Reader_Texts& texts, Molecule_Type& m) {
  m = Molecule_Type{};
  Init_Err_Molecule();
  std::string line;
  for (;;) {
    if (!next(line)) return in::fail(texts.not_found);
    line = lsu::adjustl(lsu::fit_width(line, work_width));
    if (lsu::u_case(line.substr(0, 4)) == "MOLE") break;
  }
  const bool extended = lsu::u_case(line.substr(0, 5)) == "MOLEX";
  const std::string header = lsu::trim(without_comment(line));
  std::array<std::string, 10> words{};
  words.fill(std::string(20, ' '));
  int nwords = 0;
  lsu::getword(header, words, nwords);
  if (nwords != 4) return in::fail(texts.instruction);
  int n_atoms = 0;
  if (!integer_word(words[1], n_atoms) || n_atoms < 1)
    return in::fail("Error reading the number of atoms in a molecule: " + header);
  // The count is checked against what the source holds before anything is sized by it.
  if (n_atoms > texts.room)
    return in::fail("The number of atoms of a molecule is more than the lines that follow can give: " + header);
  Allocate_Molecule(m, n_atoms);
  m.Molecule_Name = lsu::fit_width(words[2], 80);
  switch (lsu::u_case(words[3].substr(0, 1))[0]) {
    case 'C':
      m.Coordinates_Type = "C";
      break;
    case 'F':
      m.Coordinates_Type = "F";
      break;
    case 'S':
      m.Coordinates_Type = "S";
      break;
    case 'Z':
      m.Coordinates_Type = "Z";
      break;
    default:
      return in::fail("Coordinates Type for Molecule Unknown! ");
  }
  if (extended && !read_placement(next, m)) return;
  m.Connectivity_Set = true;
  for (int i = 1; i <= m.N_Atoms; ++i)
    if (!read_atom(next, texts, i, m)) return;
}

}  // namespace

void Read_Molecule_From_Unit(int Unit, Molecule_Type& Molecule) {
  // A tab between the words of a line separates them as a blank does.
  const Line_Source next = [Unit](std::string& line) {
    if (runtime_units::read_line(Unit, line) != runtime_iostat::iostat_ok) return false;
    std::replace(line.begin(), line.end(), '\t', ' ');
    return true;
  };
  // An atom line takes two characters at the least (a label and its line end).
  std::int64_t left = 0;
  const long long room = runtime_units::inquire_bytes_left(Unit, left) == runtime_iostat::iostat_ok
                             ? left / 2
                             : std::numeric_limits<int>::max();
  read_molecule(next,
                {"Molecule not found in file! ",
                 "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ", true, room},
                Molecule);
}

void Read_Molecule_From_Lines(std::span<const std::string> Lines, int& N_Ini, int N_End, Molecule_Type& Molecule) {
  if (N_Ini < 1) N_Ini = 1;
  bool first = true;
  const int last = std::min<int>(N_End, static_cast<int>(Lines.size()));
  const Line_Source next = [&](std::string& line) {
    if (!first) ++N_Ini;
    first = false;
    if (N_Ini > last) {
      N_Ini = std::max(N_End, last) + 1;
      return false;
    }
    line = Lines[static_cast<std::size_t>(N_Ini - 1)];
    return true;
  };
  read_molecule(
      next,
      {"Not found Molecule", "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ", false, last},
      Molecule);
}

void Read_Free_Atoms(int Unit, latx::barray1<Atom_Record_Type>& Atoms, int& N_Free) {
  Init_Err_Molecule();
  N_Free = 0;
  const auto next = [Unit](std::string& line) {
    if (runtime_units::read_line(Unit, line) != runtime_iostat::iostat_ok) return false;
    line = lsu::fit_width(line, 80);
    return true;
  };
  std::string line;
  for (;;) {
    if (!next(line)) return in::fail("Atoms Information not found in file! ");
    line = lsu::adjustl(line);
    if (lsu::u_case(line.substr(0, 4)) == "ATOM") break;
  }
  lsu::cutst(line);
  const Numbers count = numbers_of(line);
  if (count.count != 1) return in::fail("Number of Free atoms not found in file! ");
  N_Free = count.integer[0];
  if (N_Free < 1) return;
  if (N_Free > Atoms.extent(1))
    return in::fail("Number of Free atoms larger than the atom records given: " + std::to_string(N_Free));

  for (int i = 1; i <= N_Free; ++i) {
    Atom_Record_Type& atom = Atoms(Atoms.lbound(1) + i - 1);
    if (!next(line)) return in::fail("Free atoms Information was incomplete ");
    std::string label, symbol;
    lsu::cutst(line, nullptr, &label);
    lsu::cutst(line, nullptr, &symbol);
    label = lsu::fit_width(label, 6);
    std::string rest = lsu::u_case(line);
    const std::size_t vary = rest.find("VARY");
    const bool has_codes = vary != std::string::npos;
    if (has_codes) rest = rest.substr(0, vary);
    const std::string as_written = line.substr(0, rest.size());
    std::array<float, 6> value{};
    std::array<int, 6> integer{};
    int c = 0;
    lsu::getnum(rest, value, integer, c);
    atom.label = lsu::fit_width(label, 20);
    atom.chem_symbol = lsu::fit_width(symbol, 2);
    // A word that begins as a number but does not read whole is an error, as is
    // any word that is no number where a coordinate is due after the first;
    // other words begin a note (a line of words alone is an atom without a
    // position).
    if (lsu::err_string) {
      static constexpr std::array<std::string_view, 5> fields{"x", "y", "z", "Biso", "Occ"};
      int place = 0;
      const std::string why = lsu::trim(lsu::err_string_mess), word = unreadable_word(as_written, &place);
      const Numbers before = numbers_of(as_written.substr(0, as_written.find(word)));
      lsu::init_err_string();
      const std::string field =
          place < 5 ? "field " + std::string(fields[static_cast<std::size_t>(place)]) : std::string("after Occ");
      if (lsu::begins_as_number(word) || before.count == 1 || before.count == 2)
        return in::fail("Error reading the free atoms: atom " + lsu::trim(label) + ", " + field + ", value '" + word +
                        "': " + why);
    }
    if (c > 5) return in::fail("Error reading the free atoms: more than five numbers for atom: " + lsu::trim(label));
    atom.x = c >= 3 ? vec3<float>{value[0], value[1], value[2]} : vec3<float>{};
    atom.biso = c >= 4 ? value[3] : 0.0f;
    atom.occ = c >= 5 ? value[4] : 1.0f;
    if (!has_codes) continue;
    std::string code_line;
    do {
      if (!next(code_line)) return in::fail("Error reading the refinement codes of free atoms ");
      code_line = lsu::adjustl(code_line);
    } while (code_line[0] == '!');
    const Numbers codes = numbers_of(code_line);
    if (codes.count != 3 && codes.count != 5) return in::fail("Error reading the refinement codes of free atoms  ");
    for (int k = 0; k < 3; ++k) atom.x_mult[k] = codes.value[k];
    if (codes.count == 5) {
      atom.biso_mult = codes.value[3];
      atom.occ_mult = codes.value[4];
    }
  }
}

}  // namespace latx_molecular_crystals
