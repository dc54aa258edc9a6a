// Restraint lines (raw, "DFIX", "AFIX") for control files and the CIF
// geometry loops, gathered while the distances and angles are walked.
#include <algorithm>
#include <cmath>

#include "latx_crystal_search_internal.h"
#include "latx_geometry_restraints_internal.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace latx_geometry_restraints_internal {

namespace {

using runtime_format::format_line;
using runtime_io::write_formatted;
using runtime_units::write_line;
namespace search = latx_crystal_search_internal;

constexpr std::size_t restraint_capacity = 500;
constexpr std::size_t bond_capacity = 1500;
constexpr std::size_t angle_capacity = 6000;
constexpr std::size_t line_width = 132;

// An angle within half the last decimal of the "AFIX" lines of a bound is the
// bound: the angles that symmetry makes equal to it (45 degrees in a square
// net) come out a hair on either side of it in double precision, each order of
// a pair, or each of a set of equal angles, on its own side.
constexpr double angle_tolerance = 0.0005;

bool reaches_minimum(double angle, float a_min) { return angle >= a_min - angle_tolerance; }

// The angles of the CIF loop: those above 45 degrees, an angle of 45 being none.
bool above_cif_bound(double angle) { return angle > 45.0 + angle_tolerance; }

const char* const cif_rule = "#=============================================================================#";

// Appends a line to a list of restraint lines; a full list replaces its last line.
void store_line(std::vector<std::string>& list, const std::string& line) {
  if (list.size() < restraint_capacity)
    list.push_back(search::fit_width(line, line_width));
  else
    list.back() = search::fit_width(line, line_width);
}

// The symmetry code "_j" or "_j.klm" of the restraint lines, trimmed.
std::string symmetry_code(const neighbour_ref& n) {
  std::string code;
  latx_crystallographic_symmetry::write_symtrans_code(n.op, n.t, code);
  return code;
}

// The CIF code " jjj_klm" of a neighbour, with " ?" after it when last.
std::string cif_code(const neighbour_ref& n, bool last) {
  const int k = search::nint(n.t[0] + 5.0f), l = search::nint(n.t[1] + 5.0f), m = search::nint(n.t[2] + 5.0f);
  return last ? format_line("(a,i3,a,3i1,a)", " ", n.op, "_", k, l, m, " ?") : format_line("(a,i3,a,3i1)", " ", n.op, "_", k, l, m);
}

// A label as a CIF value, whole: in apostrophes where CIF would take the bare
// word for something else (a tag, a comment, a quoted text, a reserved word,
// an unknown value).
std::string cif_label(std::string_view label) {
  const std::string t = search::trim(latx_string_utilities::adjustl(label));
  if (t.empty()) return "?";
  const std::string lower = latx_string_utilities::l_case(t);
  bool plain = t != "?" && t != "." && t.find_first_of(" \t") == std::string::npos &&
               std::string_view("_#$'\"[];").find(t.front()) == std::string_view::npos;
  for (const char* reserved : {"data_", "save_", "loop_", "global_", "stop_"}) plain = plain && !lower.starts_with(reserved);
  return plain ? t : "'" + t + "'";
}

// The label of a bond line: whole, in at least the 4 columns a short one had.
std::string bond_label(std::string_view label) {
  const std::string text = cif_label(label);
  return text.size() < 4 ? search::fit_width(text, 4) : text;
}

// The name of an atom in an angle line: its display name where that holds
// the whole label as CIF reads it, otherwise the label whole.
std::string angle_name(const std::string& label, const std::string& name) {
  const std::string text = cif_label(label);
  return text.size() <= 6 && text == search::trim(latx_string_utilities::adjustl(label)) ? name : text;
}

std::string value_text(double value, float sigma) {
  std::string text;
  latx_string_utilities::setnum_std(value, sigma, text);
  return latx_string_utilities::fit_width(text, 20);
}

// A value text in its twelve columns, or in as many as it holds: a distance
// of more digits (" 1.462053(18)") keeps the whole of its deviation.
std::string whole_value(const std::string& text) {
  return latx_string_utilities::fit_width(text, std::max<std::size_t>(12, search::trim(text).size()));
}

// Total translation T = t + tau of a neighbour's operator.
vec3<float> total_translation(const geometry_output& out, const neighbour_ref& n) {
  return search::operator+(n.t, out.spg->SymOp(n.op).Transl);
}

int rotation_number(const geometry_output& out, const neighbour_ref& n) {
  return out.it[static_cast<std::size_t>(n.op - 1)];
}

bool at_identity(const geometry_output& out, const neighbour_ref& n) {
  const vec3<float> t = total_translation(out, n);
  return rotation_number(out, n) == 1 && std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) < 0.001f;
}

// The same pair of atom texts (columns 1-4 and 7-10, either order) and the same columns 51 on.
bool repeats_distance(const std::vector<std::string>& raw, const std::string& line) {
  const std::string a = line.substr(0, 4), b = line.substr(6, 4), tail = line.substr(50);
  for (const std::string& s : raw) {
    const std::string sa = s.substr(0, 4), sb = s.substr(6, 4);
    if (((sa == a && sb == b) || (sa == b && sb == a)) && s.substr(50) == tail) return true;
  }
  return false;
}

// An "AFIX" line equal to a stored one up to its first "_" (or its trimmed length).
bool repeats_angle(const std::vector<std::string>& afix, const std::string& line) {
  const std::size_t under = line.find('_');
  const std::size_t p = under == std::string::npos ? search::trim(line).size() : under + 1;
  for (const std::string& s : afix)
    if (s.substr(0, p) == line.substr(0, p)) return true;
  return false;
}

void write_restraints_preamble(int unit) {
  for (const char* line : {" FILE with lines for soft distance and angle constraints (restraints).",
                           " It is intended to help editing PCR files with restraints by pasting, ",
                           " after correcting the values as wished, to the appropriate lines.  ",
                           " Lines with repeated identical distances have been excluded because symmetry ",
                           " already force a hard constraint.",
                           " Accidental coincidences have also been excluded, check that in list of distances! ", "",
                           " Warning! ", " Symmetry constrained angles have not been eliminated,",
                           " this has to be performed by hand!", ""})
    write_line(unit, line);
}

void write_cif_preamble(int unit, const Space_Group_Type& spg) {
  write_line(unit, " ");
  write_line(unit, cif_rule);
  write_line(unit, "#                      UNIT CELL INFORMATION                                  #");
  write_line(unit, cif_rule);
  write_line(unit, "_symmetry_cell_setting                " + search::trim(spg.Cryst_Sys));
  write_line(unit, "_symmetry_space_group_name_H-M       '" + search::trim(spg.HM_Symb) + "'");
  write_line(unit, "_symmetry_space_group_name_Hall      '" + search::trim(spg.Hall_Symb) + "'");
  write_line(unit, " ");
  write_line(unit, "loop_");
  write_line(unit, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  for (int j = 1; j <= spg.Multiplicity; ++j) write_line(unit, "'" + search::trim(spg.SymopSymb(j)) + "'");
  write_line(unit, " ");
  write_line(unit, cif_rule);
  write_line(unit, "#                       MOLECULAR GEOMETRY                                    #");
  write_line(unit, cif_rule);
}

// The restraint line of one of the four angles of a triple: three atom texts,
// the first and second neighbour of the line, the angle and its deviation.
void write_angle_line(const geometry_output& out, const std::string& t1, const std::string& t2,
                      const std::string& t3, const neighbour_ref& first, const neighbour_ref& second, double angle,
                      float sigma) {
  write_formatted(*out.restraints_unit, "(3(a6,1x),i3,i4,1x,3f8.4,1x,3f8.4,2f7.2)", t1, t2, t3,
                  rotation_number(out, first), rotation_number(out, second), total_translation(out, first),
                  total_translation(out, second), angle, sigma);
}

std::string afix_line(double angle, float sigma, const std::string& group, const std::string& rest) {
  return search::trim(format_line("(a,2f9.3,a)", "AFIX ", angle, sigma, group)) + rest;
}

void write_restraints_closing(const geometry_output& out, int unit) {
  write_line(unit, "");
  write_formatted(unit, "(a,i5)", "=> Total number of independent distances: ", static_cast<int>(out.raw.size()));
  write_line(unit, "   List of possible restraints: ");
  write_line(unit, "");
  write_line(unit, " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
  for (const std::string& line : out.raw) write_line(unit, "  " + search::trim(line));
  write_line(unit, "");
  write_line(unit, "   ========================================= ");
  write_line(unit, "   List of possible restraints in CFL format ");
  write_line(unit, "   ========================================= ");
  write_line(unit, "");
  write_line(unit, "");
  write_formatted(unit, "(a,i5)", "=> Total number of independent distance restraints: ", static_cast<int>(out.dfix.size()));
  for (const std::string& line : out.dfix) write_line(unit, search::trim(line));
  write_line(unit, "");
  write_formatted(unit, "(a,i5)", "=> Total number of possible angle restraints: ", static_cast<int>(out.afix.size()));
  for (const std::string& line : out.afix) write_line(unit, search::trim(line));
  runtime_units::close(unit);
}

void write_cif_closing(const geometry_output& out, int unit) {
  if (!out.bonds.empty()) {
    for (const char* line : {"loop_", "   _geom_bond_atom_site_label_1", "   _geom_bond_atom_site_label_2",
                             "   _geom_bond_distance", "   _geom_bond_site_symmetry_2", "   _geom_bond_publ_flag"})
      write_line(unit, line);
    for (const std::string& line : out.bonds) write_line(unit, search::trim(line));
  }
  if (!out.angles.empty()) {
    for (const char* line : {"", "loop_", "   _geom_angle_atom_site_label_1", "   _geom_angle_atom_site_label_2",
                             "   _geom_angle_atom_site_label_3", "   _geom_angle", "   _geom_angle_site_symmetry_1",
                             "   _geom_angle_site_symmetry_3", "   _geom_angle_publ_flag"})
      write_line(unit, line);
    for (const std::string& line : out.angles) write_line(unit, search::trim(line));
  }
}

// The rotation numbers of the operators in the table of proper rotations.
std::vector<int> rotation_numbers(const Space_Group_Type& spg) {
  std::vector<int> it;
  for (int j = 1; j <= spg.Multiplicity; ++j) {
    int index = 0;
    if (spg.Hexa_Axes)
      latx_crystallographic_symmetry::searchop(spg.SymOp(j).Rot_Mat, 25, 36, index);
    else
      latx_crystallographic_symmetry::searchop(spg.SymOp(j).Rot_Mat, 1, 24, index);
    it.push_back(index);
  }
  return it;
}

}  // namespace

void begin_output(geometry_output& out, const Space_Group_Type& spg, std::optional<std::string_view> file) {
  out.spg = &spg;
  if (out.restraints_unit) {
    runtime_units::open_options options;
    options.status = "replace";
    options.form = "formatted";
    runtime_units::open(*out.restraints_unit, file.value_or("LATX_Restraints.tpcr"), options);
    write_restraints_preamble(*out.restraints_unit);
    out.it = rotation_numbers(spg);
  }
  if (out.cif_unit) write_cif_preamble(*out.cif_unit, spg);
}

void add_distance(geometry_output& out, const std::string& label_i, const std::string& label_k, const neighbour_ref& k,
                  double d, float sigma) {
  if (out.restraints_unit && search::within_limit(d, out.d_restr)) {
    const std::string raw = search::fit_width(
        format_line("(a4,2x,a4,i5,3f10.5,5x,2f7.4)", label_i, label_k, rotation_number(out, k),
                    total_translation(out, k), d, sigma),
        line_width);
    if (out.raw.empty() || !repeats_distance(out.raw, raw)) {
      store_line(out.raw, raw);
      const std::string dfix = format_line("(a,2f9.5,a)", "DFIX ", d, sigma,
                                           "  " + search::trim(label_i) + "  " + search::trim(label_k));
      store_line(out.dfix, search::trim(dfix) + symmetry_code(k));
    }
  }
  if (out.cif_unit && out.bonds.size() < bond_capacity)
    out.bonds.push_back(format_line("(6a)", bond_label(label_i), "  ", bond_label(label_k), " ",
                                    whole_value(value_text(d, sigma)), cif_code(k, true)));
}

void begin_angles(const geometry_output& out, const std::string& label_i) {
  if (out.restraints_unit)
    write_formatted(*out.restraints_unit, "(a,a)", "=> Help for possible angle restraints around atom ", label_i);
}

void add_angles(geometry_output& out, const std::string& label_i, const std::string& name_i, const angle_triple& tr) {
  const neighbour_ref &a = tr.a, &b = tr.b;
  if (out.restraints_unit) {
    const bool use_a = reaches_minimum(tr.ang_a, out.a_min), use_b = reaches_minimum(tr.ang_b, out.a_min);
    const bool use_c = reaches_minimum(tr.ang_i, out.a_min) && at_identity(out, a);
    const bool use_d = reaches_minimum(tr.ang_i, out.a_min) && at_identity(out, b);
    const std::string li = search::trim(label_i), na = search::trim(a.name), nb = search::trim(b.name);
    const std::string ca = symmetry_code(a), cb = symmetry_code(b);
    const std::string lead_a = latx_string_utilities::adjustl(a.name), lead_b = latx_string_utilities::adjustl(b.name);
    if (use_a) write_angle_line(out, label_i, a.name, b.name, a, b, tr.ang_a, tr.sig_a);
    if (use_b) write_angle_line(out, label_i, b.name, a.name, b, a, tr.ang_b, tr.sig_b);
    if (use_c) write_angle_line(out, lead_a, label_i, b.name, a, b, tr.ang_i, tr.sig_i);
    if (use_d) write_angle_line(out, lead_b, " " + label_i, a.name, b, a, tr.ang_i, tr.sig_i);
    std::vector<std::string> lines;
    if (use_a) lines.push_back(afix_line(tr.ang_a, tr.sig_a, "  " + li + " " + na, ca + " " + nb + cb));
    if (use_b) lines.push_back(afix_line(tr.ang_b, tr.sig_b, "  " + li + " " + nb, cb + " " + na + ca));
    if (use_c) lines.push_back(afix_line(tr.ang_i, tr.sig_i, " " + na + "  " + li, " " + nb + cb));
    if (use_d) lines.push_back(afix_line(tr.ang_i, tr.sig_i, " " + nb + "  " + li, " " + na + ca));
    const bool test_repeats = !out.afix.empty();
    for (const std::string& line : lines) {
      const std::string padded = search::fit_width(line, line_width);
      if (test_repeats && repeats_angle(out.afix, padded)) continue;
      store_line(out.afix, padded);
    }
  }
  if (out.cif_unit && above_cif_bound(tr.ang_i) && out.angles.size() < angle_capacity) {
    // the angle apart from a name that fills its columns
    const std::string angle = value_text(tr.ang_i, tr.sig_i);
    out.angles.push_back(format_line("(10a)", angle_name(a.label, a.name), " ", angle_name(label_i, name_i), " ",
                                     angle_name(b.label, b.name), angle.front() == ' ' ? angle : " " + angle, " ",
                                     search::trim(cif_code(a, false)), " ", search::trim(cif_code(b, true))));
  }
}

void finish_output(const geometry_output& out) {
  if (out.restraints_unit) write_restraints_closing(out, *out.restraints_unit);
  if (out.cif_unit) write_cif_closing(out, *out.cif_unit);
}

}  // namespace latx_geometry_restraints_internal
