// The control-file reader: the atom block of a phase by its kind: nuclear
// atoms with their betas, form-factor and SASH lines; magnetic atoms;
// nuclear and magnetic atoms of mixed phases with multipole and orbital
// lines; magnetic atoms with dependent-parameter sets; molecule atoms in
// internal coordinates. Plausibility warnings go out as message lines.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "control_model.h"
#include "control_reader.h"
#include "control_reader_internal.h"
#include "latx_math_3d.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_format.h"

namespace control_reader {

namespace {

using namespace control_model;
using namespace detail;
namespace rd = run_dimensions;
namespace m3 = latx_math_3d;

// ------------------------------------------------------------------ line length

// The count of the fields of the line just read (Current_Line) that the line
// itself holds: its format's items that end within the line's text. The
// items that FindFMT adds for fields beyond the end of the line come after it.
int fields_on_line() {
  // Works from the format text that read_line left behind, so it has to be called before another
  // line is read. With "(a4,tr1,f8.3)" the first item ends in column 4, the skip moves to column 5
  // and the real ends in column 13; a line whose text is 12 columns long therefore holds one
  // field.
  const std::string format = lsu::trim(Current_Format);
  const int length = lsu::len_trim(Current_Line);
  int column = 0;
  int count = 0;
  // Starts at 1 to step over the opening parenthesis of the format.
  for (std::size_t at = 1; at < format.size();) {
    const std::size_t end = std::min(format.find_first_of(",)", at), format.size());
    const std::string_view item = std::string_view(format).substr(at, end - at);
    const bool skip = item.starts_with("tr");
    // The digits after the item's letter are its width and reading stops at the first other
    // character, so "f8.3" counts as 8 columns.
    int width = 0;
    for (std::size_t k = skip ? 2 : 1; k < item.size() && item[k] >= '0' && item[k] <= '9'; ++k)
      width = 10 * width + (item[k] - '0');
    column += width;
    if (!skip) {
      // An item that ends past the trimmed text, even by one column, is not counted, and neither
      // is anything after it.
      if (column > length) break;
      ++count;
    }
    at = end + 1;
  }
  return count;
}

// The atom line just read reaches its field `needed` (from 1), the atom's
// occupancy: the coordinates, the displacement and the occupancy have no
// default, and a line cut before them is refused naming the first field it
// lacks. The fields are named in `names`, from the first.
bool holds_fields(int needed, std::initializer_list<const char*> names) {
  // The list must name at least `needed` fields, because the first missing one is looked up in it
  // from zero. With 5 fields present out of 7 on a nuclear atom line, the report says field 6 and
  // takes names[5], "Biso".
  const int present = fields_on_line();
  if (present >= needed) return true;
  lsu::findfmt_error = 100;
  report_value(runtime_format::format_line("(a,i0,a)", " => The atom line ends before its field ", present + 1,
                                           std::string(" (") + names.begin()[present] + ")"),
               Current_Line, lsu::findfmt_line);
  return false;
}

// ------------------------------------------------------------------ warnings

void warn(std::string_view start, const Atom_Type& a, std::string_view end) {
  // Only puts out a message; no error is set, so reading goes on with the value as given.
  run_messages::Put_Message(std::string(start) + a.Atom + std::string(end));
}

// The coordinates, skipped in a layer phase unless always: a warning above 1.2,
// an error beyond 1000 cells, where a position can no longer be placed to the
// precision of the site-symmetry search.
bool check_coordinates(const Atom_Type& a, int phase, bool always, std::string_view word) {
  if (!always && Phases(phase).Layer_Type != 0) return true;
  for (int s = 1; s <= 3; ++s) {
    // The hard limit is tested before the warning, so a coordinate of 1500 gives the error alone.
    // The test is on the absolute value, and exactly 1000 still passes.
    if (std::abs(a.Atom_Par(s)) > 1000.0f) {
      set_error({" Fractional coordinate of atom " + lsu::trim(a.Atom) + " is beyond +-1000: " +
                 runtime_format::free_form(a.Atom_Par(s))});
      add_line_number();
      return false;
    }
    if (std::abs(a.Atom_Par(s)) > 1.2f)
      warn(" Warning!!, " + std::string(word) + " of atom ", a, " exceeds 1.2!");
  }
  return true;
}

// The caller chooses how low an occupation may go: the nuclear, magnetic and molecule readers pass
// -1, the mixed and dependent ones pass 0. An occupation of -0.5 is thus silent in the former and
// warned about in the latter. The displacement in slot 4 has the same limit for all of them.
void warn_biso_occ(const Atom_Type& a, float occ_limit) {
  if (a.Atom_Par(4) < -1.0f) warn(" Warning!!, Isotropic temperature factor of atom ", a, " is strongly negative !");
  if (a.Atom_Par(5) < occ_limit) warn(" Warning!!, Occupation factor of atom ", a, " is negative !");
}

// Slots 13 to 18 hold the six betas. Each one beyond the limit gives its own message, so a single
// atom can produce up to six.
void warn_betas(const Atom_Type& a) {
  for (int s = 13; s <= 18; ++s)
    if (std::abs(a.Atom_Par(s)) > 0.5f) warn(" Warning!!, Some anisotropic Beta of atom ", a, " exceeds 0.5!");
}

// Checks slots 6 to 11 only; the seventh value that some readers load with the moments, slot 12,
// is not a moment component for this test.
void warn_moments(const Atom_Type& a) {
  for (int s = 6; s <= 11; ++s)
    if (std::abs(a.Atom_Par(s)) > 14.0f) warn(" Warning!!, Some magnetic moment component of atom ", a, " exceeds 14 muB!");
}

// The comment of an atom line: its text from the first "#", 80 characters.
void take_comment(Atom_Type& a) {
  // Without a "#" the atom's comment is left as it was.
  if (const std::size_t hash = Current_Line.find('#'); hash != std::string::npos)
    lsu::assign_text(a.Atom_Comment, Current_Line.substr(hash));
}

// ------------------------------------------------------------- line groups

// A value line of slots first.. (count of them, type string of width fields)
// or a codeword line of the same slots; each slot keeps where the file gave it.
bool read_slots(Atom_Type& a, int first, int count, int width, bool codes) {
  latx::barray1<float>& t = codes ? a.Atom_Code : a.Atom_Par;
  // The line is parsed into a buffer first, so a failed read leaves the atom's slots untouched.
  // `width` may not exceed the 10 places here, and `count` may not exceed `width`.
  std::array<float, 10> v{};
  if (!read_line(std::string(static_cast<std::size_t>(width), 'f'), std::span<float>(v.data(), static_cast<std::size_t>(width))))
    return false;
  // Only the first `count` of the `width` fields are kept. The call (1, 5, 8) parses eight fields
  // and stores five, in slots 1 to 5, and the last three are dropped.
  for (int i = 0; i < count; ++i) {
    t(first + i) = v[i];
    // The value was read into the buffer, so its place in the file is known under the buffer's
    // address; this carries it over to the slot, where a later error message can look it up.
    same_origin(&t(first + i), &v[static_cast<std::size_t>(i)]);
  }
  return true;
}

// The value line comes first in the file and the codeword line after it; if the first fails, the
// second is not read.
bool read_slot_pair(Atom_Type& a, int first, int count, int width) {
  return read_slots(a, first, count, width, false) && read_slots(a, first, count, width, true);
}

// Slots 13 to 18, values then codewords. The warning is given between the two lines, so it appears
// even when the codeword line then fails.
bool read_betas(Atom_Type& a) {
  if (!read_slots(a, 13, 6, 6, false)) return false;
  warn_betas(a);
  return read_slots(a, 13, 6, 6, true);
}

// The Spc of an atom becomes the number of its SASH or orbital record; what the file gave is noted.
void number_the_record(Atom_Type& a, int record) {
  // The file's own number has to be saved before the next statement overwrites it with the record
  // number.
  a.Spc_In_File = {a.Spc, record};
  a.Spc = record;
}

// The SASH lines of an atom whose Typ is "SASH".
bool read_sash_lines(Atom_Type& a) {
  Form_Factor_Type& ff = Form_Factors;
  // Tested before the count is raised, so the last record can still be used and the count never
  // passes the size of the table.
  if (ff.Sash_Count >= rd::Max_Form_Records) {
    set_error({runtime_format::format_line("(a,i3)", " Too many SASH atoms -> limited to:", rd::Max_Form_Records)});
    return false;
  }
  Sash_Record_Type& r = ff.Sash(++ff.Sash_Count);
  number_the_record(a, ff.Sash_Count);
  std::array<float, 9> f{};
  if (!read_line("4ifffffffff", r.kind, r.N_Terms, std::span<float>(f))) return false;
  float sum = 0.0f;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      // The nine values fill the frame column by column: the first three go to frame(1..3, 1), the
      // next three to frame(1..3, 2).
      r.frame(i, j) = f[3 * (j - 1) + (i - 1)];
      sum += std::abs(r.frame(i, j));
    }
  // The truncated sum is zero when the absolute values add up to less than 1. A frame given as
  // nine zeros therefore becomes the unit matrix, while a unit matrix written out has the sum 3
  // and is kept as read.
  if (trunc_int(sum) == 0) r.frame(1, 1) = r.frame(2, 2) = r.frame(3, 3) = 1.0f;
  // Clears the whole table, so entries beyond N_Terms, and the third index of a "klj" term, read
  // as zero.
  r.terms.fill(0);
  lsu::lcase(r.kind);
  // Twelve terms of three indices fill the 36 integers of the next line exactly; a larger count
  // would index past that buffer in the loop below.
  if (r.N_Terms < 0 || r.N_Terms > 12) {
    set_error({runtime_format::format_line("(a,i6)", " A SASH atom has at most 12 terms:", r.N_Terms)});
    return false;
  }
  // The kind was put in lower case above, so "YLMP" in the file is accepted too.
  const std::string kind = lsu::trim(r.kind);
  if (kind != "ylmp" && kind != "klj") {
    set_error({" Error in the type of SASH! allowed types: ylmp or klj ! "});
    return false;
  }
  std::array<int, 36> t{};
  if (!read_line(std::string(36, 'i'), std::span<int>(t))) return false;
  // A "ylmp" term takes three integers and a "klj" term two, packed without gaps. Term 2 starts at
  // t[3] for the former and at t[2] for the latter.
  const int per = kind == "ylmp" ? 3 : 2;
  for (int j = 1; j <= r.N_Terms; ++j)
    for (int i = 1; i <= per; ++i) r.terms(i, j) = t[per * (j - 1) + (i - 1)];
  return true;
}

// The extra lines of a nuclear atom by its N_t.
bool read_nuclear_extra(Atom_Type& a) {
  // An N_t that matches neither test has no extra lines, and the reader goes straight on to the
  // next atom.
  if (a.N_t == 2) return read_betas(a);
  if (a.N_t == 4 || a.N_t == -4 || a.N_t == 5 || a.N_t == -5) {
    // Two groups of seven, slots 19 to 25 and 26 to 32, each a value line and a codeword line. The
    // SASH lines follow them in the file and the betas come last, so this order cannot be changed.
    if (!read_slot_pair(a, 19, 7, 7) || !read_slot_pair(a, 26, 7, 7)) return false;
    if (a.Typ == "SASH" && !read_sash_lines(a)) return false;
    if (a.N_t == 5) return read_betas(a);
  }
  return true;
}

// The propagation vector that a magnetic atom refers to is in use.
bool mark_vector(latx::barray1<int>& used, int vector) {
  // A vector number of 0 or below counts as the first vector: Vek = 0 marks entry 1. Only the
  // upper bound is left to check before the index is used.
  const int k = std::max(vector, 1);
  if (k > rd::Max_Kvectors) {
    set_error({runtime_format::format_line("(a,i8)", " Wrong propagation vector number of a magnetic atom:", vector)});
    return false;
  }
  used(k) = 1;
  return true;
}

// ------------------------------------------------------------ orbital lines

bool is_orbital_type(std::string_view typ) {
  return typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
}

// Takes the next free orbital record, links the atom to it through Spc, and reads the integer line
// and then the local-axis line, which has two accepted forms.
bool read_orbital_lines(Atom_Type& a) {
  Form_Factor_Type& ff = Form_Factors;
  if (ff.Orbital_Count >= rd::Max_Form_Records) {
    set_error({runtime_format::format_line("(a,i3)", " Too many orbital atoms -> limited to:", rd::Max_Form_Records)});
    return false;
  }
  Orbital_Record_Type& r = ff.Orbital(++ff.Orbital_Count);
  number_the_record(a, ff.Orbital_Count);
  if (!read_line("iiiiii", std::span<int>(r.Orb_Ints))) return false;
  if (!read_line("ffff", r.Local_Angle, r.Local_Axis[0], r.Local_Axis[1], r.Local_Axis[2])) {
    // A positive error number means that the line was there but did not parse as four reals, so
    // the other form is tried. Any other failure is final.
    if (lsu::findfmt_error <= 0) return false;
    // The error and its messages belong to the attempt just given up; left standing, they would
    // make a line that is valid in its second form look like a failure.
    lsu::findfmt_error = 0;
    lsu::findfmt_messages = lsu::Message_Lines_Type{};
    const std::string line = Current_Line;
    int ia = 0, ip = 0;
    std::array<std::string, 4> labels;
    labels.fill(std::string(6, ' '));
    // Splits the same text again, without reading a new record: two integers and four labels of
    // six characters. The labels are only checked to be readable here; the text itself is kept in
    // the record.
    if (!split_line(line, "ii6666", ia, ip, std::span<std::string>(labels))) return false;
    r.Local_Frame_By_Atoms = true;
    lsu::assign_text(r.Local_Frame_Text, lsu::trim(line));
  }
  // An axis given as three zeros has no direction, so the third axis is taken instead.
  if (std::abs(r.Local_Axis[0]) + std::abs(r.Local_Axis[1]) + std::abs(r.Local_Axis[2]) <= 1.0e-7f)
    r.Local_Axis = {0.0f, 0.0f, 1.0f};
  return true;
}

// ---------------------------------------------------------- molecule atoms

constexpr double To_Degrees = 180.0 / std::numbers::pi;

// The conversion of the internal coordinates (slots 9-11) that a negative KIND asks for.
void convert_internal(Atom_Type& a, int kind, bool degrees) {
  // "D" tells the conversion routines that angles are in degrees; otherwise they work in radians,
  // and angles_to_degrees finishes the job afterwards.
  const std::string_view mode = degrees ? "D" : "";
  // These are references into the atom's slots. The result goes to xyz first and is copied back at
  // the end, so no input is overwritten while it is still needed.
  float& u = a.Atom_Par(9);
  float& v = a.Atom_Par(10);
  float& w = a.Atom_Par(11);
  m3::vec3<float> xyz{};
  switch (kind) {
    case -1: m3::get_cart_from_spher_sp(u, v, w, xyz, mode); break;
    case -21: m3::get_cart_from_cylin_sp(u, v, w, xyz, mode); break;
    case -10: m3::get_spheric_coord_sp({u, v, w}, xyz[0], xyz[1], xyz[2], mode); break;
    // Cylindrical to spherical has no direct routine here, so it passes through Cartesian
    // coordinates; case -2 does the reverse in the same way.
    case -20: {
      m3::vec3<float> c{};
      m3::get_cart_from_cylin_sp(u, v, w, c, mode);
      m3::get_spheric_coord_sp(c, xyz[0], xyz[1], xyz[2], mode);
      break;
    }
    case -2: {
      m3::vec3<float> c{};
      m3::get_cart_from_spher_sp(u, v, w, c, mode);
      m3::get_cylindr_coord_sp(c, xyz[0], xyz[1], xyz[2], mode);
      break;
    }
    case -12: m3::get_cylindr_coord_sp({u, v, w}, xyz[0], xyz[1], xyz[2], mode); break;
    // Kinds that ask for no conversion leave the slots unchanged.
    default: return;
  }
  u = xyz[0];
  v = xyz[1];
  w = xyz[2];
}

// After convert_internal the coordinates are of the target kind, and the number must say so: 1 for
// Cartesian, 0 for spherical, 2 for cylindrical. For example, -21 went from cylindrical to
// Cartesian and becomes 1.
int settled_kind(int kind) {
  switch (kind) {
    case -21: case -1: return 1;
    case -20: case -10: return 0;
    case -12: case -2: return 2;
    default: return kind;
  }
}

// Angles given in radians turned into degrees.
void angles_to_degrees(Atom_Type& a, bool origin) {
  const auto to_degrees = [&](int s) { a.Atom_Par(s) = static_cast<float>(a.Atom_Par(s) * To_Degrees); };
  // Only the first atom of a group carries the group's own values, with angles in slots 7, 8 and
  // 15.
  if (origin)
    for (const int s : {7, 8, 15}) to_degrees(s);
  // Has to be the kind as read, with its sign, and slots 9 to 11 must already be converted: the
  // branches pick the angles of the target system. Kinds -20 and -10 are spherical by now, with
  // two angles in slots 10 and 11; -12 and -2 are cylindrical, with one in slot 10; Cartesian
  // kinds have none.
  const int kind = a.Mag;
  if (kind == -20 || kind == -10 || kind == 0 || kind == 3) {
    to_degrees(10);
    to_degrees(11);
  } else if (kind == -12 || kind == -2 || kind == 2) {
    to_degrees(10);
  }
}

}  // namespace

namespace detail {

bool read_nuclear_atoms(int phase, int offset, int nat) {
  const bool profile_matching = iabs(Phases(phase).Jbt) == 2;
  for (int i = 1; i <= nat; ++i) {
    Atom_Type& a = Atoms(offset + i);
    if (!read_line("64fffffiiii", a.Atom, a.Typ, std::span<float>(&a.Atom_Par(1), 5), a.In, a.Fin, a.N_t, a.Spc) ||
        !holds_fields(7, {"Atom", "Typ", "X", "Y", "Z", "Biso", "Occ"}))
      return false;
    take_comment(a);
    if (!check_coordinates(a, phase, false, "Fractional coordidate")) return false;
    warn_biso_occ(a, -1.0f);
    // All codeword lines of the atom must be in before the profile-matching step below, which
    // copies and clears the whole codeword array.
    if (!read_slots(a, 1, 5, 5, true) || !read_nuclear_extra(a)) return false;
    if (profile_matching) {
      // The atoms of a profile-matching phase are not refined, so their codewords are set to zero;
      // what the file gave is kept here with the row and name of the atom. The copy has to precede
      // the clearing.
      Profile_Matching_Codes.push_back({offset + i, a.Atom, {&a.Atom_Code(1), &a.Atom_Code(1) + Atom_Slots}});
      a.Atom_Code.fill(0.0f);
    }
  }
  return true;
}

bool read_magnetic_atoms(int phase, int offset, int nat) {
  Phase_Type& ph = Phases(phase);
  for (int i = 1; i <= nat; ++i) {
    Atom_Type& a = Atoms(offset + i);
    // This atom line has no N_t field, so the kind is set here.
    a.N_t = 1;
    if (!read_line("64iiffffffff", a.Atom, a.Typ, a.Mag, a.Vek, std::span<float>(&a.Atom_Par(1), 8)) ||
        !holds_fields(9, {"Atom", "Typ", "Mag", "Vek", "X", "Y", "Z", "Biso", "Occ"}))
      return false;
    take_comment(a);
    // A phase without propagation vectors ignores the number on the line. This has to come before
    // mark_vector, which then marks entry 1 for a magnetic atom instead of refusing a stray
    // number.
    if (ph.Nvk == 0) a.Vek = 0;
    if (!read_slots(a, 1, 8, 8, true)) return false;
    // The first pass reads the value line and the second the codeword line. The fields are not in
    // slot order: the fourth to sixth go to slots 13 to 15 and the seventh goes back to slot 12.
    for (const bool codes : {false, true}) {
      latx::barray1<float>& t = codes ? a.Atom_Code : a.Atom_Par;
      if (!read_line("fffffff", t(9), t(10), t(11), t(13), t(14), t(15), t(12))) return false;
    }
    if (a.Mag != 0 && !mark_vector(ph.Kvec_Used, a.Vek)) return false;
    if (!check_coordinates(a, phase, false, "Fractional coordidate")) return false;
    warn_biso_occ(a, -1.0f);
    if (ph.Jbt == 1) warn_moments(a);
    warn_betas(a);
  }
  return true;
}

bool read_mixed_atoms(int phase, int offset, int nat) {
  Phase_Type& ph = Phases(phase);
  for (int i = 1; i <= nat; ++i) {
    Atom_Type& a = Atoms(offset + i);
    if (!read_line("64iifffffii", a.Atom, a.Typ, a.Mag, a.Vek, std::span<float>(&a.Atom_Par(1), 5), a.N_t, a.Spc) ||
        !holds_fields(9, {"Atom", "Typ", "Mag", "Vek", "X", "Y", "Z", "Biso", "Occ"}))
      return false;
    if (ph.Nvk == 0) a.Vek = 0;
    take_comment(a);
    // Unlike in the other readers, the coordinates are checked in layer phases as well.
    if (!check_coordinates(a, phase, true, "Fractional coordinate")) return false;
    warn_biso_occ(a, 0.0f);
    if (!read_slots(a, 1, 5, 5, true)) return false;
    // N_t = 3 combines the lines of 1 and 2: first slots 6 to 12, then the betas.
    if ((a.N_t == 1 || a.N_t == 3) && !read_slot_pair(a, 6, 7, 7)) return false;
    if (a.N_t == 2 || a.N_t == 3) {
      // The codeword line has seven fields here, of which six are kept, so read_betas, which
      // expects six, does not serve.
      if (!read_slots(a, 13, 6, 6, false) || !read_slots(a, 13, 6, 7, true)) return false;
      warn_betas(a);
    }
    if (a.N_t == 4 || a.N_t == 5 || a.N_t == -5) {
      // The number of line pairs depends on the type, seven slots to a pair from slot 19: MULT
      // fills 19 to 53, HXAP 19 to 39 and the others 19 to 32.
      const int pairs = a.Typ == "MULT" ? 5 : a.Typ == "HXAP" ? 3 : 2;
      for (int k = 0; k < pairs; ++k)
        if (!read_slot_pair(a, 19 + 7 * k, 7, 7)) return false;
      if (a.Typ == "SASH" && !read_sash_lines(a)) return false;
      if (is_orbital_type(a.Typ) && !read_orbital_lines(a)) return false;
      if (a.N_t == 5 && !read_betas(a)) return false;
    }
    if (a.Mag != 0 && !mark_vector(ph.Kvec_Used, a.Vek)) return false;
  }
  return true;
}

bool read_dependent_atoms(int phase, int offset, int nat) {
  Phase_Type& ph = Phases(phase);
  for (int i = 1; i <= nat; ++i) {
    Atom_Type& a = Atoms(offset + i);
    // The name and the type are four characters each on this line, against six and four in the
    // other readers.
    if (!read_line("44iifffffii", a.Atom, a.Typ, a.Mag, a.Vek, std::span<float>(&a.Atom_Par(1), 5), a.N_t, a.Nki))
      return false;
    take_comment(a);
    if (!check_coordinates(a, phase, false, "Fractional coordidate")) return false;
    warn_biso_occ(a, 0.0f);
    if (!read_slots(a, 1, 5, 5, true)) return false;
    if (a.Mag != 0 && !mark_vector(ph.Kvec_Used, a.Vek)) return false;
    if (a.N_t == 4 || a.N_t == 5) {
      if (!read_slot_pair(a, 19, 7, 7) || !read_slot_pair(a, 26, 7, 7)) return false;
      if (a.N_t == 5 && !read_betas(a)) return false;
    } else if (a.N_t == 0 || a.N_t == 2) {
      if (a.N_t == 2 && !read_betas(a)) return false;
    } else {
      // Any N_t other than 0, 2, 4 or 5 brings the moment lines, slots 6 to 12.
      if (!read_slots(a, 6, 7, 7, false)) return false;
      warn_moments(a);
      if (!read_slots(a, 6, 7, 7, true)) return false;
    }
    // Checked before the loop because the set number m indexes Dep and Dvek and fixes the slots. A
    // count of zero or below reads no sets.
    if (a.Nki > Max_Mod_Waves) {
      set_error({runtime_format::format_line("(a,i6,a,i2)", " Dependent-parameter sets of an atom:", a.Nki,
                                             " -> limited to:", Max_Mod_Waves)});
      return false;
    }
    for (int m = 1; m <= a.Nki; ++m) {
      // Seven slots to a set, from slot 19: set 1 fills 19 to 25 and set 2 fills 26 to 32.
      const int first = 12 + 7 * m;
      if (!read_line("fffffffii", std::span<float>(&a.Atom_Par(first), 7), a.Dep(m), a.Dvek(m)) ||
          !read_slots(a, first, 7, 7, true))
        return false;
      // The vector number matters only for a set in use, so a set with Dep = 0 may carry any
      // number; otherwise it is checked before it serves as an index.
      if (a.Dep(m) != 0) {
        if (a.Dvek(m) < 1 || a.Dvek(m) > rd::Max_Kvectors) {
          set_error({runtime_format::format_line("(a,i8)", " Wrong propagation vector of a dependent set:", a.Dvek(m))});
          return false;
        }
        ph.Dep_Kvec_Used(a.Dvek(m)) = 1;
      }
    }
  }
  return true;
}

bool read_molecule_atoms(int phase, int offset, int nat) {
  int group = 0;  // row of the first atom of the current group
  for (int i = 1; i <= nat; ++i) {
    const int r = offset + i;
    Atom_Type& a = Atoms(r);
    a.N_t = 0;
    if (!read_line("64ffffffffi", a.Atom, a.Typ, std::span<float>(&a.Atom_Par(1), 8), a.Spc)) return false;
    take_comment(a);
    // The atom name decides the lines that follow. A name with the number 1 opens a group, one
    // with another number belongs to the group opened last, and one without a digit is a free
    // atom.
    const bool digit = !Field_Has_No_Digit(a.Atom, 6);
    bool origin = false;
    if (digit && Field_Number_Is_One(a.Atom, 6)) {
      origin = true;
      group = r;
      std::array<float, 7> codes{};
      if (!read_slots(a, 1, 8, 8, true) ||
          !read_line("ffffffffii", std::span<float>(&a.Atom_Par(9), 8), a.Vek, a.Mag) ||
          !read_line("fffffff", std::span<float>(codes)))
        return false;
      // Seven codewords for slots 9 to 15; slot 16 got a value above but has no codeword on this
      // line.
      for (int s = 0; s < 7; ++s) a.Atom_Code(9 + s) = codes[s];
    } else if (digit) {
      // Group members have no Vek and Mag of their own and take them from the first atom, with the
      // signs as read. A numbered atom before any first atom gets 0 for both.
      a.Vek = group > 0 ? Atoms(group).Vek : 0;
      a.Mag = group > 0 ? Atoms(group).Mag : 0;
      if (!read_slots(a, 1, 5, 8, true) || !read_slots(a, 9, 3, 8, false) || !read_slots(a, 9, 3, 7, true))
        return false;
    } else {
      // The sixth real of a free atom's line is its N_t, rounded to the nearest integer; it
      // selects the extra lines as for a nuclear atom.
      a.N_t = nint(a.Atom_Par(6));
      if (!read_slots(a, 1, 5, 6, true) || !read_nuclear_extra(a)) return false;
      // Zero in both keeps the conversions below away from a free atom.
      a.Vek = 0;
      a.Mag = 0;
    }
    if (!check_coordinates(a, phase, false, "Fractional coordidate")) return false;
    warn_biso_occ(a, -1.0f);
    // Saves the coordinates as the file gave them, before either conversion changes them; the
    // converted ones are added in the loop at the end.
    if (a.Mag < 0 || a.Vek < 0) a.Internal_In_File = {Internal_Coordinates_Of(a), {}};
    // The conversion runs before the change to degrees, because with a negative Vek it works in
    // radians and the angles it produces still need turning.
    if (a.Mag < 0) convert_internal(a, a.Mag, a.Vek >= 1);
    if (a.Vek < 0) angles_to_degrees(a, origin);
  }
  // A second pass is needed because later members of a group copy Vek and Mag from its first atom.
  // Settled within the first loop, a kind of -1 would reach them as 1 and their coordinates would
  // stay unconverted.
  for (int i = 1; i <= nat; ++i) {
    Atom_Type& a = Atoms(offset + i);
    a.Vek = iabs(a.Vek);
    a.Mag = settled_kind(a.Mag);
    if (a.Internal_In_File.value) a.Internal_In_File.value->made = Internal_Coordinates_Of(a);
  }
  return true;
}

}  // namespace detail

void Read_Atom_Block(int phase, int nat) {
  const int offset = Atom_Offset(phase);
  const int jbt = Phases(phase).Jbt;
  // A negative count is treated as no atoms, and the block is then still closed.
  const int n = std::max(nat, 0);
  bool ok = false;
  switch (jbt) {
    case 0: case 2: case -2: case 6: case -6:
      // Symmetry modes stand after the atoms in the file and are read only for Jbt of 6 or -6.
      ok = read_nuclear_atoms(phase, offset, n) && (iabs(jbt) != 6 || read_symmetry_modes(phase));
      break;
    case 4: case -4: ok = read_molecule_atoms(phase, offset, n); break;
    case 10: case -10: ok = read_mixed_atoms(phase, offset, n); break;
    case 15: case -15: ok = read_dependent_atoms(phase, offset, n); break;
    // Every Jbt not listed above is read as a magnetic phase.
    default: ok = read_magnetic_atoms(phase, offset, n); break;
  }
  // On failure the block stays open and the error is left for the caller, which tests failed().
  if (ok) close_atom_block(phase, offset, n);
}

}  // namespace control_reader
