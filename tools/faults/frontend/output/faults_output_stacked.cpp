// The stacked crystal of a layer sequence given by the viewer commands: the
// layers of the sequence stacked with the current stacking vectors in a P 1
// cell as tall as the stack, written as a viewer file, a CIF file and a
// VESTA file that imports the CIF and draws the bonds and polyhedra asked for.
#include <cmath>
#include <string>
#include <vector>

#include "faults_engine.h"
#include "faults_input.h"
#include "faults_output.h"
#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace faults_output {

namespace fe = faults_engine;
namespace fi = faults_input;
namespace lsu = latx_string_utilities;
using runtime_format::format_line;

namespace {

void say(std::string_view line) { runtime_units::write_line(fe::screen_unit, line); }

// Position (from 1) of key in the first width characters of the upper-cased text; 0 when absent.
std::size_t position_in(const std::string& text, std::string_view key, std::size_t width) {
  // The key must be given in upper case and lie wholly within the width: STACK_VECT in a width of
  // 16 has to begin at character 7 or earlier.
  const std::string u = lsu::u_case(text.substr(0, std::min(width, text.size())));
  const std::size_t at = u.find(key);
  return at == std::string::npos ? 0 : at + 1;
}

// The text from position p (from 1) on; empty beyond its end.
std::string text_from(const std::string& text, std::size_t p) { return p <= text.size() ? text.substr(p - 1) : ""; }

// The name of an output of the run with the extension.
std::string output_name(std::string_view extension) {
  if (fe::replace_files) {
    std::string name;
    bool ok = false;
    fe::MAKE_OUTPUT_FILE_NAME(fi::file_code, name, extension, ok, true);
    return name;
  }
  return lsu::trim(fi::out_code) + std::string(extension);
}

// The count of the SEQ of a viewer command after its keyword, read into m;
// false when it cannot be read or is negative.
bool sequence_count(const std::string& rest, int& m) {
  // Refusing a negative count matters because sequence_layers converts it to an unsigned size.
  return runtime_format::read_list(rest, m) == runtime_iostat::iostat_ok && m >= 0;
}

// The count and the m layers of the SEQ, read into layers.
bool sequence_layers(const std::string& rest, int m, std::vector<int>& layers) {
  // Reads the same text again from the count on: for " 3 1 2 1" the caller already has m = 3, and
  // here 3 is read once more, then the layers 1, 2, 1. The m passed in must come from
  // sequence_count on the same text, since it sizes the list.
  layers.assign(static_cast<std::size_t>(m), 0);
  return runtime_format::read_list(rest, m, std::span<int>(layers)) == runtime_iostat::iostat_ok;
}

// Reads the SEQ, BOX and STACK_VECT commands; false when a sequence cannot be read.
bool read_commands() {
  // The state is shared by the writers and outlives a call, so it is reset first.
  view_stack_vect = {0.0f, 0.0f, 0.25f};
  n_view_seq = 0;
  view_box_line.clear();
  for (int i = 1; i <= fi::n_tdw_cmd; ++i) {
    const std::string& command = fi::tdw_cmd(i);
    // Several SEQ commands are joined in order: "SEQ 3 1 2 1" and "SEQ 2 2 1" give the five layers
    // 1 2 1 2 1.
    if (const std::size_t p = position_in(command, "SEQ", 16); p > 0) {
      const std::string rest = text_from(command, p + 3);
      int m = 0;
      if (!sequence_count(rest, m)) {
        say(" => Error reading the sequence of layers! No TDW file will be generated ...");
        return false;
      }
      // A command that would pass max_view_seq ends the reading, with the layers of the earlier
      // commands kept and no error returned. The test stands before the layers are read, so an
      // oversized count never sizes the list. SEQUENCE_FAULT stops at the same point.
      if (n_view_seq + m > max_view_seq) break;
      std::vector<int> layers;
      if (!sequence_layers(rest, m, layers)) {
        say(" => Error reading the sequence of layers! No TDW file will be generated ...");
        return false;
      }
      for (int layer : layers) view_seq(++n_view_seq) = layer;
    }
    // The line is kept with its keyword, because it is written as it stands into the viewer file.
    // A later BOX command replaces an earlier one.
    if (position_in(command, "BOX", 16) > 0) view_box_line = lsu::trim(command.substr(0, 132));
    if (const std::size_t p = position_in(command, "STACK_VECT", 16); p > 0) {
      // Read into a local vector, so that a line that fails halfway leaves no mixed values in
      // view_stack_vect.
      float v[3] = {};
      if (runtime_format::read_list(text_from(command, p + 10), v[0], v[1], v[2]) == runtime_iostat::iostat_ok) {
        view_stack_vect = {v[0], v[1], v[2]};
      } else {
        say(" => Error reading the initial stacking vector for TDW...");
        say("    Taking the default value: [0.0, 0.0, 0.25] ");
        view_stack_vect = {0.0f, 0.0f, 0.25f};
      }
    }
  }
  return true;
}

// Removes the layers that follow a transition the model forbids (alpha < 0.0001).
void drop_impossible_stackings() {
  // Uses the layers as indices of trans_prob, so they must have been checked against the layer
  // types before.
  bool removed = false;
  // After a removal the scan starts again, because the layer before the gap has a new neighbour.
  // If 1 to 2 is forbidden, 1 2 1 becomes 1 1, and then 1 to 1 is tested. Each repeat shortens the
  // sequence by one, so the loop ends; the first layer is never removed.
  for (bool again = true; again;) {
    again = false;
    for (int k = 1; k < n_view_seq; ++k) {
      const int from = view_seq(k), to = view_seq(k + 1);
      // trans_prob takes the layer reached first, then the layer left. The limit is the
      // single-precision 0.0001, slightly below the double one, so a probability of exactly 0.0001
      // is kept.
      if (from == 0 || fe::trans_prob(to, from) >= static_cast<double>(0.0001f)) continue;
      for (int q = k + 1; q < n_view_seq; ++q) view_seq(q) = view_seq(q + 1);
      --n_view_seq;
      removed = again = true;
      break;
    }
  }
  if (!removed) return;
  say(" => The sequence has been modified by eliminating impossible stacking (alpha < 0.0001)! Check your "
      "TDW_COMMAND SEQ lines!");
  say(format_line("(A,I3)", " => The final number of layers is: ", n_view_seq));
  say(" => The effective sequence is the following:");
  std::string seq = "    SEQ: ";
  for (int p = 1; p <= n_view_seq; ++p) seq += format_line("(I3)", view_seq(p));
  say(seq);
}

// The layers of the sequence stacked: coordinates, labels and the atom list.
void build_crystal() {
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  // The first layer sits at the initial stacking vector, and each later one is moved on by the
  // vector of its transition.
  view_origin = view_stack_vect;
  int n = 0;
  for (int p = 1; p <= n_view_seq; ++p) {
    // t is the layer type, which selects the stacking vectors; f is the layer whose atoms it uses.
    // Types with the same f share atoms but can stack differently.
    const int t = view_seq(p), f = r.layer_fund(t);
    if (p >= 2)
      for (int q = 0; q < 3; ++q)
        view_origin[q] = static_cast<float>(view_origin[q] + fe::trans_vector(q + 1, t, view_seq(p - 1)));
    for (int j = 1; j <= r.layer_natoms(f); ++j) {
      // The engine holds the coordinates multiplied by two pi; the division gives back fractions
      // of the cell.
      const float xyz[3] = {static_cast<float>(fe::atom_pos(1, j, f) / fe::two_pi),
                            static_cast<float>(fe::atom_pos(2, j, f) / fe::two_pi),
                            static_cast<float>(fe::atom_pos(3, j, f) / fe::two_pi)};
      std::string symbol = lsu::fit_width(fe::atom_label(j, f), 2);
      // Leaves the bare element when the second character is a digit: "O1" becomes "O ".
      if (symbol[1] >= '0' && symbol[1] <= '9') symbol[1] = ' ';
      const std::string label = lsu::trim(lsu::pack_string(format_line("(3(A,I3))", symbol, j, "_", t, "_", p)));
      // A layer with a centre of symmetry lists half of its atoms. The second copy is inverted
      // through the layer origin and gets a "c" after its label. The number of copies must agree
      // with the atom count in WRITE_STACKED_CRYSTAL, which sizes the arrays.
      const int copies = r.layer_symm(f) == 1 ? 2 : 1;
      for (int c = 1; c <= copies; ++c) {
        ++n;
        const float sign = c == 1 ? 1.0f : -1.0f;
        for (int q = 0; q < 3; ++q) view_atom_xyz(q + 1, n) = view_origin[q] + sign * xyz[q];
        const std::string name = c == 1 ? label : label + "c";
        // Sixteen characters of label, two of symbol and two blanks make the 20 that the A20 field
        // of the atom line expects.
        view_atom_label(n) = lsu::fit_width(name, 16) + symbol + "  ";
        // Without the atom list the coordinates and labels are still needed for the viewer file.
        if (!view_atoms_made) continue;
        latx_atoms::Atom_Record_Type& atom = view_atoms.atoms(n);
        lsu::assign_text(atom.chem_symbol, symbol);
        lsu::assign_text(atom.scat_symbol, symbol);
        atom.occ = static_cast<float>(fe::atom_occupancy(j, f));
        atom.biso = static_cast<float>(fe::atom_B(j, f));
        atom.site_mult = 1;
      }
    }
  }
  // Height of the stack in units of the layer cell c, with the initial vector added once more
  // above the last layer. Two layers 0.5 apart with the default 0.25 have origins at 0.25 and
  // 0.75, so H = 1.0.
  const float H = view_origin[2] + view_stack_vect[2];
  view_cell(1) = fe::cell_a;
  view_cell(2) = fe::cell_b;
  view_cell(3) = fe::cell_c * H;
  view_cell(4) = 90.0;
  view_cell(5) = 90.0;
  view_cell(6) = fe::cell_gamma * fe::rad2deg;
  for (int a = 1; a <= n_view_atoms; ++a) {
    for (int q = 1; q <= 2; ++q) {
      // Brings x and y into the cell: -0.25 becomes 9.75 and then 0.75, and 1.3 becomes 0.3.
      // Adding 10 makes the value positive before the truncation, which holds for coordinates
      // above -10.
      const float shifted = view_atom_xyz(q, a) + 10.0f;
      view_atom_xyz(q, a) = shifted - std::trunc(shifted);
    }
    // The new c axis is H times the old one, so z shrinks by the same factor: with H = 2, 1.5
    // becomes 0.75. Unlike x and y, z is not folded back.
    view_atom_xyz(3, a) /= H;
  }
}

// A data-block name of a CIF file that says what the text says: a block name
// holds no blank and no other character outside the printable ones of ASCII,
// and at most 75 of them. Each run of such characters becomes one "_".
std::string cif_block_name(std::string_view text) {
  // A run at the start is dropped, as name is still empty, and one at the end is removed
  // afterwards: " a  b " gives "a_b".
  std::string name;
  for (const char c : text) {
    const bool printable = c > ' ' && c <= '~';
    if (printable)
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.substr(0, 75);
}

// The CIF file of the stacked crystal in its P 1 cell; false, said on the
// screen, when it cannot be written.
bool write_cif() {
  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell(
      {static_cast<float>(view_cell(1)), static_cast<float>(view_cell(2)), static_cast<float>(view_cell(3))},
      {static_cast<float>(view_cell(4)), static_cast<float>(view_cell(5)), static_cast<float>(view_cell(6))}, cell);
  latx_crystallographic_symmetry::Space_Group_Type p1;
  latx_crystallographic_symmetry::Set_SpaceGroup("P 1", p1);
  // Coordinates enter the atom list only here, because build_crystal folds and rescales them in
  // view_atom_xyz after filling the other fields.
  for (int a = 1; a <= n_view_atoms; ++a) {
    latx_atoms::Atom_Record_Type& atom = view_atoms.atoms(a);
    atom.x = {view_atom_xyz(1, a), view_atom_xyz(2, a), view_atom_xyz(3, a)};
    const std::string& text = view_atom_label(a);
    // The label ends at the first blank, which leaves out the padding and the symbol held behind
    // it.
    lsu::assign_text(atom.label, text.substr(0, text.find(' ')));
  }
  const std::string name = output_name("_flts.cif");
  // Clears the error flag, so that the test after the writing reports this file and not an earlier
  // one.
  latx_structure_files::init_err_strfiles();
  latx_structure_files::Write_CIF_Structure(
      name, 2, cif_block_name("! File Generated by the program FAULTS: " + lsu::trim(fi::STRUCT_INPUT.title)), cell,
      p1, view_atoms, latx_structure_files::Occupancy_Form::chemical);
  if (!latx_structure_files::err_strfiles) return true;
  say(lsu::trim(latx_structure_files::err_strfiles_mess));
  return false;
}

// Copies the drawing commands (neither SEQ nor BOX), split at their ";" separators.
void copy_drawing_commands(int unit) {
  for (int i = 1; i <= fi::n_tdw_cmd; ++i) {
    // The fixed width of 180 lets the last piece start just after a ";" in the final column
    // without running past the end. SEQ and BOX are looked for in the whole command here, not just
    // near its start.
    const std::string command = lsu::fit_width(fi::tdw_cmd(i), 180);
    const std::string lower = lsu::l_case(command);
    if (lower.find("seq") != std::string::npos || lower.find("box") != std::string::npos) continue;
    int positions[20] = {};
    int count = 0;
    lsu::get_separator_pos(command, ';', positions, count);
    if (count == 0) {
      runtime_units::write_line(unit, lsu::trim(command));
      continue;
    }
    // Positions count from 1: in "ab;cd" the separator is at 3, so "ab" is written, start becomes
    // 4 and "cd" follows after the loop.
    std::size_t start = 1;
    for (int s = 0; s < count; ++s) {
      const auto at = static_cast<std::size_t>(positions[s]);
      runtime_units::write_line(unit, command.substr(start - 1, at - start));
      start = at + 1;
    }
    runtime_units::write_line(unit, command.substr(start - 1));
  }
}

}  // namespace

// Returns true only when the CIF and VESTA files are written as well. The unit must be open
// already. The header goes out before the commands are read, so after an early false the unit
// holds the header alone.
bool WRITE_STACKED_CRYSTAL(int unit) {
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  auto line = [unit](std::string_view text) { runtime_units::write_line(unit, text); };
  line("! ");
  line("!File Generated by the program FAULTS");
  line("!Title: " + lsu::trim(r.title));
  line("SPACEG  P 1");
  if (!read_commands()) return false;
  // A layer number outside the layer types cannot be stacked.
  for (int p = 1; p <= n_view_seq; ++p)
    if (view_seq(p) < 1 || view_seq(p) > fe::n_layer_types) {
      say(format_line("(A,I6,A)", " => Error: layer ", view_seq(p),
                      " of the TDW sequence does not exist! No TDW file will be generated ..."));
      return false;
    }
  // Has to follow the range check above, and can change the number of layers, so the atoms are
  // counted after it.
  drop_impossible_stackings();
  if (n_view_seq == 0) {
    say(" => The TDW sequence holds no layer! No TDW file will be generated ...");
    return false;
  }

  // A layer with a centre counts its atoms twice: three such layers of two listed atoms give 12.
  // build_crystal numbers its atoms up to this total.
  n_view_atoms = 0;
  for (int p = 1; p <= n_view_seq; ++p) {
    const int f = r.layer_fund(view_seq(p));
    n_view_atoms += (1 + r.layer_symm(f)) * r.layer_natoms(f);
  }
  say(format_line("(A,3I5)", " => Number of layers and atoms for Tridraw: ", n_view_seq, n_view_atoms));
  // At least one place is allocated, even when the layers hold no atoms.
  const int capacity = std::max(n_view_atoms, 1);
  view_atom_xyz.allocate(latx::bounds{1, 3}, latx::bounds{1, capacity});
  view_atom_label.allocate(latx::bounds{1, capacity});
  view_atom_label.fill(std::string(20, ' '));
  bool failed = false;
  latx_atoms::Allocate_Atom_List(capacity, view_atoms, &failed);
  view_atoms_made = !failed;
  if (view_atoms_made) view_atoms.natoms = n_view_atoms;
  build_crystal();

  // build_crystal has set view_cell by now, since the cell height depends on the whole stack.
  line(format_line("(A,6F12.5)", "CELL ", view_cell(1), view_cell(2), view_cell(3), view_cell(4), view_cell(5),
                   view_cell(6)));
  line(view_box_line.empty() ? "box -1.30 1.30  -1.30 1.30 -0.1 1.1" : view_box_line);
  for (int a = 1; a <= n_view_atoms; ++a)
    line(format_line("(A,A20,3F12.5)", "Atom ", view_atom_label(a), view_atom_xyz(1, a), view_atom_xyz(2, a),
                     view_atom_xyz(3, a)));
  line(" ");
  if (!view_atoms_made) say(" => No room for the atoms of the stacked crystal: no CIF or VESTA file is written");
  // The VESTA file imports the CIF: without the CIF there is nothing for it to show.
  const bool written = view_atoms_made && write_cif() && WRITE_STACKED_VESTA();
  // Done whatever became of the CIF and VESTA files, so that the viewer file gets its drawing
  // commands in each case.
  copy_drawing_commands(unit);
  return written;
}

// Relies on n_view_atoms, which WRITE_STACKED_CRYSTAL sets, and on the CIF file that it has
// written just before.
bool WRITE_STACKED_VESTA() {
  const std::string name = output_name("_flts.vesta");
  int unit = -1;
  // Starting from -1 makes a search that finds no free unit count as a failure below.
  lsu::get_logunit(unit);
  if (unit < 1 || runtime_units::open(unit, name, {.status = "replace", .action = "write"}) != runtime_iostat::iostat_ok) {
    say(" => The file " + name + " cannot be created");
    return false;
  }
  auto line = [unit](std::string_view text) { runtime_units::write_line(unit, text); };
  for (const char* text : {"#VESTA_FORMAT_VERSION 3.1.9", " ", " ", "CRYSTAL", "TITLE"}) line(text);
  line("  " + lsu::trim(fi::STRUCT_INPUT.title));
  line(" ");
  line("IMPORT_STRUCTURE");
  line((fe::replace_files ? lsu::trim(fi::file_code) : lsu::trim(fi::out_code)) + "_flts.cif");
  line(" ");

  line("BOUND");
  std::string bound;
  // The first BOX command gives the bounds, without its keyword, and is looked for in the first 80
  // characters.
  for (int i = 1; i <= fi::n_tdw_cmd && bound.empty(); ++i)
    if (const std::size_t p = position_in(fi::tdw_cmd(i), "BOX", 80); p > 0)
      bound = lsu::fit_width(text_from(fi::tdw_cmd(i), p + 3), 80);
  line(bound.empty() ? "    -0.1      1.1      -0.1      1.1      -0.1     1.1 " : lsu::trim(bound));
  line("  0   0   0   0  0");

  line("SBOND");
  std::vector<std::string> bonds, species;
  bool polyhedra = false;
  for (int i = 1; i <= fi::n_tdw_cmd; ++i) {
    const std::string& command = fi::tdw_cmd(i);
    if (const std::size_t p = position_in(command, "CONN", 80); p > 0) {
      // At most n_view_atoms bonds are kept, and the same limit holds for the species of POLY.
      if (static_cast<int>(bonds.size()) >= n_view_atoms) continue;
      // Splits off two species and leaves the rest as it is: "CONN Si O 0.0 1.8" gives W1 = "Si",
      // second = "O " and rest = "0.0 1.8".
      const std::string T = lsu::adjustl(text_from(command, p + 4));
      const std::size_t blank = T.find(' ');
      const std::string W1 = T.substr(0, blank);
      const std::string R = blank == std::string::npos ? "" : lsu::adjustl(T.substr(blank + 1));
      const std::size_t k = R.find(' ');
      const std::string second = k == std::string::npos ? R : R.substr(0, k + 1);
      const std::string rest = k == std::string::npos ? "" : R.substr(k + 1);
      bonds.push_back(lsu::fit_width(W1, 2) + "  " + second + "  " + rest);
    } else if (const std::size_t q = position_in(command, "POLY", 80); q > 0) {
      polyhedra = true;
      if (static_cast<int>(species.size()) < n_view_atoms)
        species.push_back(lsu::fit_width(lsu::adjustl(text_from(command, q + 4)), 2));
    }
  }
  for (std::size_t b = 0; b < bonds.size(); ++b) {
    // A bond draws polyhedra when its first species is named by a POLY command. With "POLY Si" the
    // bond Si O is marked, but O Si is not.
    const std::string first = bonds[b].substr(0, bonds[b].find(' '));
    bool polyhedron = false;
    for (const std::string& s : species) polyhedron = polyhedron || (!first.empty() && lsu::trim(s) == first);
    line(format_line("(I3,A,5I3)", static_cast<int>(b + 1), "  " + lsu::trim(bonds[b]), 0, 1, polyhedron ? 1 : 0, 0, 1));
  }
  for (const char* text : {"  0 0 0 0", " ", "STYLE", "MODEL   2  1  0", "SURFS   0  1  1", "SECTS  96  0"}) line(text);
  line(format_line("(A,I1)", "POLYS  ", polyhedra ? 1 : 0));
  return runtime_units::close(unit) == runtime_iostat::iostat_ok;
}

// Applies the reading rules of read_commands without touching the shared sequence. A command
// without SEQ passes, and so does a count above max_view_seq, at which read_commands stops without
// an error.
bool SEQUENCE_READABLE(std::string_view command) {
  const std::string text(command);
  const std::size_t p = position_in(text, "SEQ", 16);
  if (p == 0) return true;
  const std::string rest = text_from(text, p + 3);
  int m = 0;
  std::vector<int> layers;
  return sequence_count(rest, m) && (m > max_view_seq || sequence_layers(rest, m, layers));
}

// Returns an empty string when no fault is found, and otherwise a message for the first layer
// outside 1 to n_layers or for a total of no layers.
std::string SEQUENCE_FAULT(int n_layers) {
  int total = 0;
  for (int i = 1; i <= fi::n_tdw_cmd; ++i) {
    const std::string& command = fi::tdw_cmd(i);
    const std::size_t p = position_in(command, "SEQ", 16);
    if (p == 0) continue;
    const std::string rest = text_from(command, p + 3);
    int m = 0;
    std::vector<int> layers;
    // Stops where read_commands would stop, so layers that would never be stacked are not
    // reported. Here total plays the part of n_view_seq, and its limit is tested before the layers
    // are read.
    if (!sequence_count(rest, m) || total + m > max_view_seq || !sequence_layers(rest, m, layers)) break;
    for (const int layer : layers)
      if (layer < 1 || layer > n_layers)
        return format_line("(A,I0,A,I0,A)", "the sequence of layers of TDW_CMD names layer ", layer,
                           ", not one of the ", n_layers, " layers: ") + lsu::trim(command);
    total += m;
  }
  return total == 0 ? "the sequences of layers of TDW_CMD hold no layer" : std::string();
}

}  // namespace faults_output
