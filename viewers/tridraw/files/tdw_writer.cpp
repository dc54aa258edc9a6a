// The writer of the viewer document as a structure-viewer file.
#include <cmath>
#include <string>

#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "tdw_document.h"
#include "tdw_files.h"
#include "tdw_quaternions.h"

namespace tdw_files {

namespace {

namespace doc = tdw_document;
namespace lsu = latx_string_utilities;
using runtime_format::format_line;

// The end of every object line: " NODISPLAY" or ten blanks.
std::string marker(bool nodisplay) { return nodisplay ? " NODISPLAY" : std::string(10, ' '); }

// A name at its width; one that fills it is followed by a blank, so that it reads back as a word of its own.
std::string name_item(const std::string& name, std::size_t width) {
  // A short name is padded, so the next item starts at a fixed column. A name of ten characters,
  // such as "Xtra123456", comes out as eleven and moves the rest of its line one column to the
  // right.
  const std::string fitted = lsu::fit_width(name, width);
  return fitted.back() == ' ' ? fitted : fitted + " ";
}

// The format must hold four items. With F6.3 a component of 1 reads " 1.000", and its leading
// blank is what parts it from the keyword or number before it.
std::string colour_items(const doc::colour4& c, const char* format) { return format_line(format, c[0], c[1], c[2], c[3]); }

// A value that its field shows as zero, written without a sign ("0.00000", not "-0.00000").
float signless(float value, int decimals) { return std::abs(value) < 0.5f * std::pow(10.0f, -decimals) ? 0.0f : value; }

void put(int unit, const std::string& line) { runtime_units::write_line(unit, line); }

// Records the failure in the document and shows it. It does not end the save, so a caller that
// must stop returns by itself.
void fail(const std::string& message) {
  doc::save_error = true;
  doc::save_message = message;
  latx_gui_messages::Error_Message(message);
}

// A usable symbol stands for the whole group. A group with a blank symbol, or with "UNKNOWN" in
// any case, is written by its operators instead, and a document without a group gets no line.
void write_space_group(int unit) {
  if (!doc::doc_space_group) return;
  const latx_crystallographic_symmetry::Space_Group_Type& g = *doc::doc_space_group;
  const std::string symbol = lsu::trim(g.HM_Symb);
  if (!symbol.empty() && lsu::u_case(symbol) != "UNKNOWN") {
    put(unit, "SPACEG " + lsu::fit_width(g.HM_Symb, 20));
    return;
  }
  // Operators count from 1 and all of them go out, not a minimal set. The lines must stay
  // together, because the reader builds the group from the first run of GENR lines and passes over
  // later ones.
  for (int k = 1; k <= g.Multiplicity; ++k) put(unit, "GENR " + lsu::trim(g.SymopSymb(k)));
}

}  // namespace

void write_atom_lines(int unit) {
  for (const doc::Atom_Node& a : doc::atom_list) {
    // The species follows the padded label directly and takes two columns, so the position starts
    // after 5 + 10 + 2 = 17 characters.
    std::string line = "ATOM " + name_item(a.label, 10) + a.species +
                       format_line("(3F9.5)", a.position[0], a.position[1], a.position[2]);
    // A colour that comes from the species is left out, so that the atom read back still counts as
    // one with its default colour.
    if (!a.default_colour) line += " COLOR" + colour_items(a.colour, "(4F6.3)");
    put(unit, line + " RADIUS" + format_line("(F6.3)", a.radius) + marker(a.nodisplay));
  }
}

void write_bond_lines(int unit) {
  for (const doc::Bond_Node& b : doc::bond_list) {
    std::string line = (b.is_conn ? "CONN " : "BOND ") + name_item(b.name1, 10) + name_item(b.name2, 10);
    // A bond with its own colour has fields of seven columns, one without has six: "  0.800
    // 1.200" against " 0.800 1.200".
    if (b.colour_given) {
      // A rule that found no atoms has no segment set to take a colour from. White keeps the COLOR
      // item on the line, so the bond reads back as one whose colour was given.
      const doc::colour4 colour = b.segment_sets.empty() ? doc::colour4{1, 1, 1, 1} : b.segment_sets.front().colour1;
      line += format_line("(2F7.3)", b.dmin, b.dmax) + " RADIUS" + format_line("(F7.3)", b.radius) + " COLOR" +
              colour_items(colour, "(4F6.3)");
    } else {
      line += format_line("(2F6.3)", b.dmin, b.dmax) + " RADIUS" + format_line("(F6.3)", b.radius);
    }
    put(unit, line + marker(b.nodisplay));
  }
}

void write_polyhedron_lines(int unit) {
  // One node can give several POLY lines, one for each of its sets, all with the node's label and
  // marker.
  for (const doc::Polyhedron_Node& p : doc::polyhedron_list)
    for (const doc::Atom_Polyhedra& r : p.polyhedra) {
      // After the marker: the line width and the edges, which the POLY line of the grammar takes.
      std::string drawing = " RADIUS" + format_line("(F6.3)", r.line_width);
      if (r.draw_edges) drawing += " EDGE EDGECOL" + format_line("(3F6.3)", r.edge_colour[0], r.edge_colour[1], r.edge_colour[2]);
      put(unit, "POLY " + name_item(p.label, 10) + " COLOR" + colour_items(r.face_colour, "(4F6.3)") +
                    marker(p.nodisplay) + drawing);
    }
}

// The braces are written even when there is nothing magnetic, so an empty block is "{" and "}" on
// two lines. MATOM lines must stay between them, since outside the block the reader takes such a
// line as an ordinary atom.
void write_magnetic_block(int unit) {
  const doc::Magnetic_Structure& m = doc::magnetic_structure;
  put(unit, "{");
  // For a file that gave -P the document holds the letter P and the list already doubled, so
  // writing both as they stand does not double the operators again.
  if (m.mag_lattice) put(unit, std::string("LATTICE ") + *m.mag_lattice);
  if (m.mag_kvectors)
    for (const auto& k : *m.mag_kvectors) put(unit, "K " + format_line("(3F8.4)", k[0], k[1], k[2]));
  if (m.mag_symm_text && m.mag_msym_text)
    for (int i = 1; i <= static_cast<int>(m.mag_symm_text->size()); ++i) {
      put(unit, "SYMM " + lsu::fit_width((*m.mag_symm_text)[static_cast<std::size_t>(i - 1)], 80));
      // The text list counts from 0, the MSYM table from 1 in both directions. The test on i lets
      // a SYMM line beyond the table's rows go out without MSYM lines.
      for (int j = 1; i <= m.mag_msym_text->extent(1) && j <= m.mag_msym_text->extent(2); ++j)
        put(unit, "MSYM " + lsu::fit_width((*m.mag_msym_text)(i, j), 80));
    }
  for (const doc::Magnetic_Atom_Node& a : doc::magnetic_atom_list) {
    std::string line = "MATOM " + name_item(a.label, 10) + a.species +
                       format_line("(3F9.5)", a.position[0], a.position[1], a.position[2]) + " SCALE " +
                       format_line("(F5.2)", a.scale) + (a.group ? " GROUP" : std::string(6, ' '));
    if (a.envelop) {
      line += " ENVELOP ENVELOPCOL " + colour_items(a.envelope_colour, "(4F5.2)");
      if (a.edge)
        line += " EDGE EDGECOL " + colour_items(a.edge_colour, "(4F5.2)") + " RADIUS " + format_line("(F5.2)", a.radius);
    }
    put(unit, line + marker(a.nodisplay));
    // The SKP lines follow the atom they belong to: the two indices, three real parts, three
    // imaginary parts and the phase.
    for (const doc::Skp_Entry& t : a.skp)
      put(unit, "SKP " + format_line("(2I3)", t.k_index, t.msym_index) +
                    format_line("(7F9.3)", t.sk[0].real(), t.sk[1].real(), t.sk[2].real(), t.sk[0].imag(),
                                t.sk[1].imag(), t.sk[2].imag(), t.phase) +
                    " COLOR " + colour_items(t.colour, "(4F6.3)"));
  }
  put(unit, "}");
}

void write_structure_file(std::string_view file_name, const tdw_quaternions::quaternion& view_quaternion) {
  // Cleared first, so that save_error tells about this save and not an earlier one.
  doc::save_error = false;
  const std::string name = lsu::trim(file_name);
  // Asked before the open below, because opening with status "replace" would already discard the
  // old text.
  if (runtime_units::inquire_file(name).opened) {
    fail(" The file is being edited! Please close the file before saving!");
    return;
  }
  int unit = 0;
  lsu::get_logunit(unit);
  // A negative unit means that none was found, and the test order keeps it from reaching open.
  if (unit < 0 || runtime_units::open(unit, name, {.status = "replace", .action = "write"}) != 0) {
    fail(" Error opening the file " + name.substr(0, 80));
    return;
  }
  put(unit, "BKG" + colour_items(doc::background_colour, "(4F7.3)"));
  if (doc::cell_object) {
    const doc::Cell_Object& c = *doc::cell_object;
    put(unit, "CELL " + format_line("(6F10.4)", c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]) +
                  " COLOR" + colour_items(c.colour, "(4F7.3)") + (c.multiple ? " MULTIPLE" : std::string(9, ' ')) +
                  marker(c.nodisplay));
  }
  if (doc::box_limits) {
    const std::array<float, 6>& b = *doc::box_limits;
    put(unit, "BOX" + format_line("(6F8.3)", b[0], b[1], b[2], b[3], b[4], b[5]));
  }
  float angle = 0.0f;
  latx_math_3d::vec3<float> axis{};
  // The view is saved as an angle and an axis. The angle has three decimals and the axis five, so
  // -0.000001 in the axis falls under 0.000005 and is written as 0.00000.
  tdw_quaternions::quaternion_to_axis_angle(view_quaternion, angle, axis);
  put(unit, "ROTAX " + format_line("(F9.3,3F9.5)", signless(angle, 3), signless(axis[0], 5), signless(axis[1], 5),
                                    signless(axis[2], 5)));
  write_space_group(unit);
  write_atom_lines(unit);
  write_bond_lines(unit);
  write_magnetic_block(unit);
  write_polyhedron_lines(unit);
  std::string why;
  // The result of the close is the one place after the open where this function learns that the
  // writing failed.
  if (runtime_units::close(unit, "keep", &why) != 0) fail(" Error writing the file " + name.substr(0, 80) + ": " + why);
}

}  // namespace tdw_files
