// Bodyfix: the molecules of a keyword file (MOLE and MOLEX blocks, each with
// an XYZ_Frame instruction of three fractional points, and a CELL line)
// converted into every description in the frame of their three points and
// written as the rigid-body atom lines (.tpcr) that a user pastes into a
// control file.
//
// Usage: Bodyfix [input[.cfl] [output]]
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "latx_crystal_metrics.h"
#include "latx_geometry.h"
#include "latx_molecular_crystals.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

namespace lsu = latx_string_utilities;
namespace lmc = latx_molecular_crystals;
namespace lcm = latx_crystal_metrics;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

constexpr int Max_Molecules = 10;
constexpr int In_Unit = 21, Out_Unit = 22;
// The largest coordinate that the structure readers of the suite take.
constexpr double Max_Coordinate = 1000.0;
// The longest cell edge taken, in angstroms.
constexpr float Max_Cell_Edge = 1000.0f;

std::string Cfl_File, Tpcr_File;
bool Input_Missing = false;
std::array<lmc::Molecule_Type, Max_Molecules + 1> Molecules;  // 1..N_Molecules
int N_Molecules = 0;
std::array<bool, Max_Molecules + 1> XYZ_Frame_Given{};
std::array<vec3<float>, Max_Molecules + 1> P1{}, P2{}, P3{};
lcm::Cell_Type Cell;
bool Cell_Given = false;
lmc::Molecule_Type Mol_Frac, Mol_Sph, Mol_Cart, Mol_Zmat;
int Conversion_Error = 0;
int Failed_Molecules = 0;  // molecules whose frame or a conversion failed: the run fails

// The format with the width of each numeric edit descriptor (Fw.d, Iw) made
// larger by extra.
std::string widened_format(std::string_view format, int extra) {
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[i])));
    out += format[i++];
    if ((c != 'F' && c != 'I') || i >= format.size() || !std::isdigit(static_cast<unsigned char>(format[i]))) continue;
    int width = 0;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) width = 10 * width + (format[i++] - '0');
    out += std::to_string(width + extra);
  }
  return out;
}

// A line in the format or, when a value is too wide for its field (which the
// formatter writes as asterisks), in the format whose numeric fields are
// widened enough to hold every value with a blank before it: the columns move
// and a free-format reader of the control file still takes each value apart.
template <class... Items>
std::string fitted_line(std::string_view format, const Items&... items) {
  std::string line = runtime_format::format_line(format, items...);
  if (line.find('*') == std::string::npos) return line;
  for (int extra = 1; extra <= 64; ++extra) {
    line = runtime_format::format_line(widened_format(format, extra + 1), items...);
    if (line.find('*') == std::string::npos) break;
  }
  return line;
}

void say(std::string_view line) { runtime_units::write_line(6, line); }
void tpcr(std::string_view line) { runtime_units::write_line(Out_Unit, line); }

std::string left_adjusted(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

void get_file_names() {
  const int n = runtime_system::command_argument_count();
  if (n > 2) {
    Input_Missing = true;
    return;
  }
  if (n == 0) {
    runtime_units::write_no_advance(6, " =>  Input Data File (.cfl ): ");
    runtime_units::read_line(5, Cfl_File);
    runtime_units::write_no_advance(6, " => Output Data File (.tpcr): ");
    runtime_units::read_line(5, Tpcr_File);
  } else {
    Cfl_File = runtime_system::get_command_argument(1);
    if (n == 2) Tpcr_File = runtime_system::get_command_argument(2);
  }
  Cfl_File = lsu::trim(Cfl_File.substr(0, std::min<std::size_t>(Cfl_File.size(), 150)));
  Tpcr_File = lsu::trim(Tpcr_File.substr(0, std::min<std::size_t>(Tpcr_File.size(), 150)));
  if (lsu::is_blank(Cfl_File)) {
    Input_Missing = true;
    return;
  }
  if (Cfl_File.find('.') == std::string::npos) Cfl_File += ".cfl";
  if (lsu::is_blank(Tpcr_File)) Tpcr_File = Cfl_File;
  const std::size_t k = Tpcr_File.find('.');
  Tpcr_File = k == std::string::npos ? Tpcr_File + ".tpcr" : Tpcr_File.substr(0, k + 1) + "tpcr";
}

[[noreturn]] void open_failure(std::string_view file, const std::string& message) {
  say(" => Error opening the file " + std::string(file) + ": " + lsu::trim(message));
  runtime_units::close_all_units();
  std::exit(1);
}

// Stops the run on a line of the input that cannot be used: the file, the
// line and what it should hold; nothing is written.
[[noreturn]] void bad_line(int number, std::string_view why) {
  say(" => Error in " + Cfl_File + ", line " + std::to_string(number) + ": " + std::string(why));
  say(" => No rigid-body lines are written ... program interrupted!");
  runtime_units::close_all_units();
  std::exit(1);
}

// Reads the n numbers of a keyword line from its column; false when they are
// not n numbers or one of them is not finite.
bool finite_numbers(const std::string& adjusted, std::size_t column, std::span<float> values) {
  return adjusted.size() > column &&
         runtime_format::read_list(adjusted.substr(column), values) == runtime_iostat::iostat_ok &&
         std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The six numbers of a CELL line from its column, in free format or, as a
// structure file gives them, each with its deviation in parentheses (read and
// not used); false when they are not six finite numbers.
bool cell_numbers(const std::string& adjusted, std::span<float> values) {
  if (finite_numbers(adjusted, 4, values)) return true;
  if (adjusted.size() <= 4) return false;
  std::array<float, 6> sigmas{};
  int count = 0;
  lsu::getnum_std(adjusted.substr(4), values, sigmas, count);
  const bool read = !lsu::err_string && count == 6 &&
                    std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
  lsu::init_err_string();
  return read;
}

// The line of the input at which the molecule reader stopped: the lines of
// the file less those it left unread.
int stopped_line() {
  int total = 0;
  std::ifstream file(Cfl_File);
  for (std::string line; std::getline(file, line);) ++total;
  int left = 0;
  for (std::string line; runtime_units::read_line(In_Unit, line) == runtime_iostat::iostat_ok;) ++left;
  return total - left;
}

// The words of a text, split at blanks.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos; at = text.find_first_not_of(' ', at)) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// Follows the molecule blocks of the file line by line, as the molecule reader
// takes them, and refuses what an atom line holds that is no sound value: a
// coordinate beyond +-1000, a connectivity index (its fourth to sixth number)
// that is not a whole number (the reader would take the integer part of 1.5
// for atom 1) or no atom of the block, a Biso or occupancy of -10 or less,
// an occupancy of 100 or more; a Biso of 100 or more is taken and said. Lines that begin with "!" are
// passed over, as the reader passes them, and a note from "!" on is no field.
void check_atom_indices() {
  std::ifstream file(Cfl_File);
  int atoms_left = 0, atoms = 0, lines_to_pass = 0;
  bool centre_next = false;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::replace(line.begin(), line.end(), '\t', ' ');
    const std::string adjusted = left_adjusted(line);
    if (adjusted.starts_with('!')) continue;
    const std::string text = adjusted.substr(0, adjusted.find('!'));
    std::vector<std::string> words = words_of(text);
    if (lines_to_pass > 0) {
      --lines_to_pass;
    } else if (centre_next) {
      // The MOLEX line of the centre and the angles: its eighth word says
      // which tensors follow, each a line of values and a line of codes,
      // after the line of the codes of the centre and the angles.
      centre_next = false;
      const std::string tensors = words.size() >= 8 ? lsu::u_case(words[7]) : std::string();
      lines_to_pass = 1;
      for (std::size_t k = 0; k < 3 && k < tensors.size(); ++k) lines_to_pass += tensors[k] == "TLS"[k] ? 2 : 0;
    } else if (atoms_left > 0) {
      --atoms_left;
      if (!words.empty() && lsu::u_case(words.back()).starts_with("VARY")) {
        words.pop_back();
        lines_to_pass = 1;
      }
      for (std::size_t k = 2; k < 10 && k < words.size(); ++k) {
        std::array<float, 1> real{};
        std::array<int, 1> integer{};
        int count = 0;
        lsu::getnum(words[k], real, integer, count);
        const bool read = !lsu::err_string && count == 1 && std::isfinite(real[0]);
        lsu::init_err_string();
        if (!read) continue;  // the molecule reader names a word that is no number
        // The word itself, in double: a float rounds -2147483649 into the range of an integer.
        const double v = std::strtod(words[k].c_str(), nullptr);
        const std::string what = " of atom " + words[0] + ", \"" + words[k] + "\", ";
        if (k < 5 && std::fabs(v) > Max_Coordinate)
          bad_line(number, "coordinate " + std::to_string(k - 1) + what + "is beyond +-1000");
        if (k >= 5 && k < 8 && std::trunc(v) != v)
          bad_line(number, "connectivity index " + std::to_string(k - 4) + what + "is not a whole number");
        if (k >= 5 && k < 8 && !(v >= 0.0 && v <= atoms))
          bad_line(number, "connectivity index " + std::to_string(k - 4) + what + "is no atom of the molecule (0 to " +
                               std::to_string(atoms) + ")");
        if (k >= 8)
          if (const std::string fault = latx_structure_files::Atom_Value_Fault(real[0]); !fault.empty())
            bad_line(number, std::string(k == 8 ? "Biso" : "occupancy") + what + fault);
        if (k == 9 && !(v < 100.0)) bad_line(number, "occupancy" + what + "is 100 or more, no occupancy of a site");
        if (k == 8 && real[0] >= latx_structure_files::Large_Biso)
          say(" => " + latx_structure_files::Large_Biso_Note(words[0], real[0]) + " (" + Cfl_File + ", line " +
              std::to_string(number) + ")");
      }
    } else if (lsu::u_case(text).starts_with("MOLE") && words.size() >= 2) {
      atoms_left = std::atoi(words[1].c_str());
      atoms = atoms_left;
      centre_next = lsu::u_case(text).starts_with("MOLEX");
    }
  }
}

void read_input() {
  runtime_units::open_options in;
  in.status = "old";
  in.action = "read";
  std::string message;
  if (runtime_units::open(In_Unit, Cfl_File, in, &message) != runtime_iostat::iostat_ok) open_failure(Cfl_File, message);
  std::string line;
  while (N_Molecules < Max_Molecules) {
    const int i = ++N_Molecules;
    lmc::Read_Molecule_From_Unit(In_Unit, Molecules[static_cast<std::size_t>(i)]);
    if (lmc::Err_Molecule) {
      const std::string message = lsu::trim(lmc::Err_Molecule_Mess);
      --N_Molecules;
      // The end of the file ends the list of molecules.
      if (message == "Molecule not found in file!") {
        if (i == 1) say("  Error in read_molecule: " + message + " (" + Cfl_File + ")");
        break;
      }
      // A block that cannot be read stops the run, a later one too: no
      // molecule is left out in silence.
      say("  Error in read_molecule: " + message);
      bad_line(stopped_line(), "molecule #" + std::to_string(i) + " cannot be read");
    }
    while (runtime_units::read_line(In_Unit, line) == runtime_iostat::iostat_ok) {
      std::replace(line.begin(), line.end(), '\t', ' ');
    const std::string adjusted = left_adjusted(line.substr(0, std::min<std::size_t>(line.size(), 132)));
      const std::string lower = lsu::l_case(adjusted);
      if (lower.starts_with("xyz_frame")) {
        std::array<float, 9> p{};
        if (finite_numbers(adjusted, 9, p)) {
          P1[static_cast<std::size_t>(i)] = {p[0], p[1], p[2]};
          P2[static_cast<std::size_t>(i)] = {p[3], p[4], p[5]};
          P3[static_cast<std::size_t>(i)] = {p[6], p[7], p[8]};
          XYZ_Frame_Given[static_cast<std::size_t>(i)] = true;
          break;
        }
      } else if (lower.starts_with("mole")) {
        runtime_units::backspace(In_Unit);
        break;
      }
    }
  }
  lmc::Init_Err_Molecule();
  check_atom_indices();
  // The whole file again, by line number: every XYZ_Frame and CELL line must
  // be usable, and the last CELL line is the cell.
  runtime_units::rewind(In_Unit);
  std::vector<std::pair<int, std::array<float, 9>>> frames;
  int cell_line = 0;
  for (int number = 1; runtime_units::read_line(In_Unit, line) == runtime_iostat::iostat_ok; ++number) {
    std::replace(line.begin(), line.end(), '\t', ' ');
    const std::string adjusted = left_adjusted(line.substr(0, std::min<std::size_t>(line.size(), 132)));
    const std::string lower = lsu::l_case(adjusted);
    if (lower.starts_with("xyz_frame")) {
      std::array<float, 9> p{};
      if (!finite_numbers(adjusted, 9, p)) bad_line(number, "XYZ_Frame needs nine finite numbers, the points P1, P2, P3");
      for (std::size_t k = 0; k < p.size(); ++k)
        if (std::fabs(p[k]) > Max_Coordinate)
          bad_line(number, "XYZ_Frame: coordinate " + std::to_string(k % 3 + 1) + " of P" + std::to_string(k / 3 + 1) +
                               " is beyond +-1000");
      frames.emplace_back(number, p);
    } else if (lower.starts_with("cel")) {
      cell_line = number;
      std::array<float, 6> c{};
      if (!cell_numbers(adjusted, c)) bad_line(number, "CELL needs six finite numbers a, b, c, alpha, beta, gamma");
      if (const std::string fault = lcm::cell_fault({c[0], c[1], c[2]}, {c[3], c[4], c[5]}); !fault.empty())
        bad_line(number, "CELL is not a cell: " + fault);
      // The listings of the molecule hold its distances in cells up to 1000 A.
      for (int k = 0; k < 3; ++k)
        if (c[k] > Max_Cell_Edge)
          bad_line(number, std::string("CELL: ") + "abc"[k] + " = " + lsu::trim(runtime_format::free_form(c[k])) +
                               " is beyond the 1000 A of a cell that holds a rigid body");
      lcm::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, Cell, "A");
      if (lcm::crys_error_flag) bad_line(number, "CELL is not a cell: " + lsu::trim(lcm::crys_error_message));
      Cell_Given = true;
    }
  }
  // A frame places a molecule in the cell by three points that span a plane.
  for (const auto& [number, p] : frames) {
    if (!Cell_Given) bad_line(number, "XYZ_Frame needs the cell of a CELL line to place the molecule");
    float phi = 0.0f, theta = 0.0f, chi = 0.0f;
    latx_geometry::init_err_geom();
    latx_geometry::Euler_Frame_From_Atoms({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]}, Cell.Cr_Orth_cel,
                                          phi, theta, chi);
    if (latx_geometry::geom_error_flag)
      bad_line(number, "XYZ_Frame: the points P1, P2 and P3 do not span a plane in the cell of line " +
                           std::to_string(cell_line));
  }
  runtime_units::close(In_Unit);
}

// Opens the .tpcr file, once the input is known to give its lines.
void open_output() {
  runtime_units::open_options out;
  out.status = "replace";
  out.action = "write";
  std::string message;
  if (runtime_units::open(Out_Unit, Tpcr_File, out, &message) != runtime_iostat::iostat_ok)
    open_failure(Tpcr_File, message);
}

// ------------------------------------------------------------ rigid-body lines

// A label of the rigid-body lines: a prefix of one or two characters that are
// no digits and the atom's number in the group, at most four characters.
struct Group_Label {
  std::string prefix;
  int number = 0;
};

// The prefix and number of a label written as prefix and number, or nothing.
std::optional<Group_Label> group_label(std::string_view label) {
  const std::string text = lsu::trim(label);
  const std::size_t digit = text.find_first_of("0123456789");
  if (text.size() > 4 || digit == std::string::npos || digit == 0 || digit > 2 || text[digit] == '0') return std::nullopt;
  if (text.find_first_not_of("0123456789", digit) != std::string::npos) return std::nullopt;
  return Group_Label{text.substr(0, digit), std::stoi(text.substr(digit))};
}

// The labels of the molecule's rigid-body lines. A control file takes a group
// by its labels: the first atom numbered 1, each further atom by a number
// other than 1 after the same prefix, and a label without a digit is an atom
// outside any group. The molecule's own labels are kept when they read so;
// otherwise the atoms are named by the letters that begin the molecule's name
// (or "M") and their order in the molecule: SO1 to SO5 for the molecule SO4.
std::vector<std::string> rigid_body_labels(const lmc::Molecule_Type& R, int n) {
  std::vector<std::string> labels;
  const std::optional<Group_Label> first = group_label(R.Atom_Label(1));
  bool kept = first && first->number == 1;
  for (int i = 1; i <= n; ++i) {
    labels.push_back(lsu::trim(R.Atom_Label(i)));
    const std::optional<Group_Label> label = group_label(R.Atom_Label(i));
    if (i > 1 && !(kept && label && label->prefix == first->prefix && label->number > 1)) kept = false;
  }
  if (!kept) {
    std::string prefix;
    for (const char c : R.Molecule_Name) {
      if (!std::isalpha(static_cast<unsigned char>(c))) break;
      prefix += c;
    }
    if (prefix.empty()) prefix = "M";
    prefix.resize(std::min<std::size_t>(prefix.size(), n > 99 ? 1 : 2));
    for (int i = 1; i <= n; ++i) labels[static_cast<std::size_t>(i - 1)] = prefix + std::to_string(i);
  }
  // left-adjusted in the label's four columns
  for (std::string& label : labels) label.resize(4, ' ');
  return labels;
}

void write_section(const lmc::Molecule_Type& R, std::string_view title, float p6, int kind, bool zmatrix) {
  const int n = std::min(R.N_Atoms, Mol_Frac.N_Atoms);
  tpcr("");
  tpcr(title);
  tpcr("");
  tpcr("!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  tpcr(zmatrix ? "!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
               : "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  if (n < 1) return;  // a record without atoms has no lines
  const std::vector<std::string> labels = rigid_body_labels(R, n);
  const auto frac = [&](int i) { return vec3<float>{Mol_Frac.Coord(1, i), Mol_Frac.Coord(2, i), Mol_Frac.Coord(3, i)}; };
  tpcr(fitted_line("(A4,1X,A4,2X,3F9.5,F9.5,F9.5,F9.5,F9.3,F9.3,I3)", labels[0], R.Atom_Type(1),
                                   frac(1), Mol_Frac.Biso(1), Mol_Frac.Occ(1), p6, R.Orient_Angles[1],
                                   R.Orient_Angles[0], 0));
  tpcr(runtime_format::format_line("(11X,8F9.2)", std::array<float, 8>{}));
  tpcr(fitted_line("(2X,F9.5,2F9.3,3F9.5,F9.3,F9.3,I6,I6)", R.Coord(1, 1), R.Coord(2, 1), R.Coord(3, 1),
                                   R.Centre, R.Orient_Angles[2], 0.0f, 1, kind));
  tpcr(runtime_format::format_line("(2X,7F9.2)", std::array<float, 7>{}));
  for (int i = 2; i <= n; ++i) {
    const std::string columns =
        zmatrix ? std::string(8, ' ') +
                      fitted_line("(3I4)", R.Connect(1, i), R.Connect(2, i), R.Connect(3, i)) +
                      std::string(7, ' ')  // a trailing 7X would end the record before the I3
                : std::string(20, ' ') + " 0 0 0 ";
    tpcr(fitted_line("(A4,1X,A4,2X,3F9.5,F9.5,F9.5,A,I3)", labels[static_cast<std::size_t>(i - 1)], R.Atom_Type(i), frac(i),
                                     R.Biso(i), R.Occ(i), columns, 0));
    tpcr(runtime_format::format_line("(11X,5F9.2)", std::array<float, 5>{}));
    tpcr(fitted_line("(2X,F9.5,2F9.3)", R.Coord(1, i), R.Coord(2, i), R.Coord(3, i)));
    tpcr(runtime_format::format_line("(2X,3F9.2)", std::array<float, 3>{}));
  }
}

void write_rigid_body_lines(int error_code) {
  if (error_code != 2) write_section(Mol_Sph, " => Spherical internal coordinates r,the,phi", 1.0f, 0, false);
  if (error_code != 3) write_section(Mol_Cart, " => Cartesian internal coordinates xc,yc,zc", 1.0f, 1, false);
  if (error_code != 4)
    write_section(Mol_Zmat, " => Z-matrix type: distance - bond angle - torsion angle", 4.0f, 3, true);
}

// ------------------------------------------------------------ conversion

void copy_into(lmc::Molecule_Type& target, const lmc::Molecule_Type& m) {
  lmc::Allocate_Molecule(target, m.N_Atoms);
  target = m;
}

void note(int code) {
  if (lmc::Err_Molecule) Conversion_Error = code;
}

// The error block of molecule i, in the .tpcr file and on the console.
void molecule_error(int i, const std::string& error) {
  ++Failed_Molecules;
  using writer = void (*)(std::string_view);
  const std::array<std::pair<writer, std::string>, 2> channels{{{tpcr, "   "}, {say, "    "}}};
  for (const auto& [write, indent] : channels) {
    write("");
    write(runtime_format::format_line("(A,I2)", " => ERROR for Molecule #", i));
    write(indent + error);
    write("");
  }
}

void convert_with_frame(int i) {
  lmc::Molecule_Type& m = Molecules[static_cast<std::size_t>(i)];
  const std::size_t k = static_cast<std::size_t>(i);
  mat3<float> frame{};
  float phi = 0.0f, theta = 0.0f, chi = 0.0f;
  latx_geometry::Euler_Frame_From_Atoms(P1[k], P2[k], P3[k], Cell.Cr_Orth_cel, phi, theta, chi, &frame, "D");
  tpcr("");
  tpcr(runtime_format::format_line("(A,I2)", " => INPUT MOLECULE #", i));
  tpcr("  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3");
  tpcr("  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame ");
  tpcr("");
  tpcr(" => Euler Matrix (get_euler_from_fract)                      Input Points                      "
       "Fractional to Cartesian");
  const std::array<const vec3<float>*, 3> points{&P1[k], &P2[k], &P3[k]};
  for (int r = 1; r <= 3; ++r)
    tpcr(fitted_line("(10X,3F10.5,10X,3F10.5,10X,3F10.5)", frame(r, 1), frame(r, 2), frame(r, 3),
                                     *points[static_cast<std::size_t>(r - 1)], Cell.Cr_Orth_cel(r, 1),
                                     Cell.Cr_Orth_cel(r, 2), Cell.Cr_Orth_cel(r, 3)));
  m.Centre = P3[k];
  m.Orient_Angles = {phi, theta, chi};
  lmc::Orientation_Matrix_From_Angles(m.Orient_Type, phi, theta, chi, frame);
  m.Euler_Matrix = frame;
  m.Orient_Matrix_Set = true;
  // The frame places the molecule: its internal coordinates are taken in the
  // frame of P1, P2, P3, as the listing announces, also for a MOLE block.
  m.In_Crystal = true;
  lmc::Write_Molecule_Info(m, Out_Unit);

  Conversion_Error = 0;
  const std::string type = m.Coordinates_Type;
  if (type == "F") {
    copy_into(Mol_Frac, m);
    lmc::Fractional_to_Spherical(m, Cell, &Mol_Sph), note(2);
    lmc::Spherical_to_Cartesian(Mol_Sph, &Mol_Cart), note(3);
    lmc::Fractional_to_Zmatrix(m, Cell, &Mol_Zmat), note(4);
  } else if (type == "C") {
    copy_into(Mol_Cart, m);
    lmc::Cartesian_to_Spherical(m, &Mol_Sph), note(2);
    lmc::Cartesian_to_Fractional(m, Cell, &Mol_Frac), note(1);
    lmc::Cartesian_to_Zmatrix(m, &Mol_Zmat), note(4);
  } else if (type == "S") {
    copy_into(Mol_Sph, m);
    lmc::Spherical_to_Fractional(m, Cell, &Mol_Frac), note(1);
    lmc::Spherical_to_Cartesian(m, &Mol_Cart), note(3);
    lmc::Spherical_to_ZMatrix(m, &Mol_Zmat), note(4);
  } else if (type == "Z") {
    copy_into(Mol_Zmat, m);
    lmc::Zmatrix_to_Spherical(m, &Mol_Sph), note(2);
    lmc::Zmatrix_to_Fractional(m, Cell, &Mol_Frac), note(1);
    lmc::Zmatrix_to_Cartesian(m, &Mol_Cart), note(3);
  }
  if (lmc::Err_Molecule) molecule_error(i, lsu::trim(lmc::Err_Molecule_Mess));
  tpcr("");
  tpcr(runtime_format::format_line("(A,I2)", " => OUTPUT MOLECULE #", i));
  const std::array<std::pair<const lmc::Molecule_Type*, int>, 4> outputs{
      {{&Mol_Sph, 2}, {&Mol_Frac, 1}, {&Mol_Cart, 3}, {&Mol_Zmat, 4}}};
  for (const auto& [record, code] : outputs)
    if (code != Conversion_Error) lmc::Write_Molecule_Info(*record, Out_Unit);
  write_rigid_body_lines(Conversion_Error);
}

void convert_without_frame(int i) {
  lmc::Molecule_Type& m = Molecules[static_cast<std::size_t>(i)];
  say(runtime_format::list_directed(std::string(" => No XYZ_Frame instruction has been given for molecule #"), i));
  if (Cell_Given) {
    say(runtime_format::list_directed(std::string(" => Transformation to Z-matrix of molecule #"), i));
    lmc::Fractional_to_Cartesian(m, Cell, &Mol_Cart);
    lmc::Fractional_to_Zmatrix(m, Cell, &Mol_Zmat);
    copy_into(Mol_Frac, m);
    for (const lmc::Molecule_Type* r : {&Mol_Frac, &Mol_Cart, &Mol_Zmat}) lmc::Write_Molecule_Info(*r, Out_Unit);
  } else {
    say(runtime_format::list_directed(std::string(" => Transformation from Z-matrix to cartesian of molecule #"), i));
    copy_into(Mol_Zmat, m);
    lmc::Zmatrix_to_Spherical(m, &Mol_Sph);
    lmc::Zmatrix_to_Cartesian(m, &Mol_Cart);
    for (const lmc::Molecule_Type* r : {&m, &Mol_Sph, &Mol_Cart}) lmc::Write_Molecule_Info(*r, Out_Unit);
  }
  if (lmc::Err_Molecule) molecule_error(i, lsu::trim(lmc::Err_Molecule_Mess));
}

void convert_molecules() {
  if (Cell_Given) lcm::write_crystal_cell(Cell, Out_Unit);
  for (int i = 1; i <= N_Molecules; ++i) {
    lmc::Init_Err_Molecule();
    if (XYZ_Frame_Given[static_cast<std::size_t>(i)])
      convert_with_frame(i);
    else
      convert_without_frame(i);
  }
}

void close_files() {
  for (const int unit : {In_Unit, Out_Unit})
    if (runtime_units::unit_opened(unit)) runtime_units::close(unit);
}

}  // namespace

namespace {

constexpr const char* Usage = R"(Usage: Bodyfix [input[.cfl] [output]]
  Converts the molecules of a keyword file (MOLE and MOLEX blocks with an
  XYZ_Frame instruction, and a CELL line) into the rigid-body atom lines
  of a control file, written to output (input.tpcr when none is given).
  Without arguments Bodyfix asks for the two file names.
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  get_file_names();
  if (!Input_Missing) read_input();
  if (N_Molecules == 0) {
    say(" => No molecule is loaded!... program interrupted!");
    close_files();
    return 1;
  }
  if (!Cell_Given) say(" => No cell given! ... program interrupted!");
  open_output();
  const std::string hyphens = "  " + std::string(70, '-');
  const std::array<std::string, 5> banner{hyphens, "  PROGRAM BODYFIX: Conversion of molecules to rigid bodies for Quarvel",
                                          hyphens, std::string(18, ' ') + "(Rigid-body lines of the suite, 2014)",
                                          std::string(18, ' ')};
  for (const std::string& line : banner) tpcr(line);
  tpcr("  Information about the unit cell and reference frames: ");
  for (const std::string& line : banner) say(line);
  say(runtime_format::format_line("(A,I2)", " => Number of molecules read: ", N_Molecules));
  for (int i = 1; i <= N_Molecules; ++i) {
    say(runtime_format::format_line("(A,I2,A,A)", "        Name of molecule #", i, ": ",
                                    lsu::trim(Molecules[static_cast<std::size_t>(i)].Molecule_Name)));
    say("        Type of coordinates : " + Molecules[static_cast<std::size_t>(i)].Coordinates_Type);
  }
  convert_molecules();
  if (Failed_Molecules > 0) {
    // The file holds the listing of each molecule as read and the error blocks: the run fails.
    say(runtime_format::format_line("(A,I2,A)", " => ", Failed_Molecules,
                                    " molecule(s) could not be converted ... see the errors in: " + Tpcr_File));
    close_files();
    return runtime_units::exit_status(1);
  }
  say(" => Program finished ... see output file: " + Tpcr_File);
  close_files();
  return runtime_units::exit_status(0);
}
