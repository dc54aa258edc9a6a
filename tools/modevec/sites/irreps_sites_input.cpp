// Sites from the ATOM and SUBL lines of the input, and their listing at the
// end of the input.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "irreps_records.h"
#include "irreps_sites.h"
#include "latx_bounded_array.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"

namespace irreps_sites {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
namespace rec = irreps_records;
using runtime_format::format_line;

namespace {

// The operator text of the site records: "x,-y,z+1/2" without blanks.
std::string packed_symbol(const lcs::mat3<int>& rot, const vec3<float>& t) {
  std::string text;
  lcs::get_symsymbi(rot, t, text);
  return lsu::trim(lsu::pack_string(text));
}

// Takes the first word off the text (left-adjusted afterwards) and returns it.
std::string next_word(std::string& text) {
  // The text is changed in place, so a call whose result is ignored skips a word, as the callers
  // do with the keyword.
  std::string word;
  lsu::cutst(text, nullptr, &word);
  return word;
}

// Control comes back to the caller after the message and the stop, so callers return at once to
// keep a faulty line from going on into the records.
void fail(const std::string& message) {
  rec::write_both(message);
  rec::stop_program();
}

// A position of a cell: three finite coordinates within the bound readers keep.
bool cell_position(const vec3<float>& x) {
  // Each coordinate must pass; the bound keeps out values so large that steps of one cell no
  // longer change them in float precision.
  return std::all_of(x.begin(), x.end(), [](float c) {
    return std::isfinite(c) && std::abs(c) <= latx_math_general::max_fractional_coordinate;
  });
}

// The position x, y, z of a SUBL position line, read from column 5 of the line as written. Where
// a word runs into that column there (an indented label, "  pos 0.1 0.2 0.3"), the line is read
// left-adjusted, as the other lines of the input are. False, with the fault in `message`, when
// neither reads.
bool position_of(const std::string& as_written, const std::string& adjusted, vec3<float>& x, std::string& message) {
  // The line as written goes first, the adjusted one only if the first runs into column 5. With "
  // pos 0.1 0.2 0.3" the label fills columns 3 to 5; adjusted, it ends in column 3 and x begins in
  // column 5.
  for (const std::string* line : {&as_written, &adjusted}) {
    if (rec::runs_into_column(*line, 5)) continue;
    if (line->size() < 5) {
      message = "no coordinates from column 5";
      return false;
    }
    // The first form that passes the column test decides: if its numbers cannot be read, the other
    // form is not tried.
    return runtime_format::read_list(std::string_view(*line).substr(4), &message, x[0], x[1], x[2]) ==
           runtime_iostat::iostat_ok;
  }
  message = "the label runs into column 5, where x begins: " + lsu::trim(as_written);
  return false;
}

}  // namespace

// Builds the site of one atom as its orbit: each operator of the records is applied to x, and an
// image is kept only if no atom listed so far equals it up to a lattice translation. Atom 1 is x
// as passed; reduce_to_cell selects whether later atoms are stored reduced or as the operator
// gives them.
void Site_From_Atom(bool reduce_to_cell, std::string_view label, const vec3<float>& x, int site) {
  const std::string name = lsu::trim(label);
  const auto set_atom = [&](int n, const vec3<float>& pos, const std::string& oper, const std::string& symb) {
    rec::Site_Atom_Pos(n, site) = pos;
    lsu::assign_text(rec::Site_Atom_Name(n, site), name + "_" + format_line("(i0)", n));
    lsu::assign_text(rec::Site_Atom_Oper(n, site), oper);
    lsu::assign_text(rec::Site_Atom_Symb(n, site), symb);
  };
  // Atom 1 is stored before the loop, which starts at operator 2 and needs a listed atom to
  // compare with.
  set_atom(1, x, "(" + lsu::trim(rec::Oper_Symbol(1)) + ")", lsu::trim(rec::Oper_Symbol(1)));
  int n = 1;
  const lcs::Space_Group_Type& SpG = rec::SpG;
  // The bound on n ends the loop once the site is full, so nothing is stored beyond
  // Max_Site_Atoms.
  for (int j = 2; j <= rec::N_Oper && n < rec::Max_Site_Atoms; ++j) {
    const vec3<float> y = lcs::applyso({rec::Oper_Rot(j), rec::Oper_Trans(j)}, x);
    vec3<float> point = y;
    vec3<float> s{};
    for (int i = 0; i < 3; ++i) {
      float cells = 0.0f;
      point[i] = latx_math_general::reduce_to_unit_interval(y[i], &cells);
      // s holds the shift that was applied, so that point = y + s throughout: y = -0.1 gives point
      // 0.9 and s = 1.
      s[i] = -cells;
    }
    if (rec::Lat_Symbol != "P")
      for (int c = 2; c <= SpG.Num_Latt && SpG.Latt_trans.allocated() && c <= SpG.Latt_trans.ubound(2); ++c) {
        const vec3<float> centring{SpG.Latt_trans(1, c), SpG.Latt_trans(2, c), SpG.Latt_trans(3, c)};
        // At most one centring is taken off, the first that leaves no coordinate negative. With
        // (1/2,1/2,0) the point (0.75,0.6,0.2) becomes (0.25,0.1,0.2), and s drops by the same
        // amounts to keep point = y + s.
        if (point[0] - centring[0] >= 0.0f && point[1] - centring[1] >= 0.0f && point[2] - centring[2] >= 0.0f) {
          for (int i = 0; i < 3; ++i) {
            point[i] -= centring[i];
            s[i] -= centring[i];
          }
          break;
        }
      }
    bool listed = false;
    for (int a = 1; a <= n && !listed; ++a) {
      const vec3<float>& p = rec::Site_Atom_Pos(a, site);
      // The difference is tested against the lattice with its centrings, so special positions lose
      // their repeats. In P n m a an atom at y = 0.25 is mapped onto itself by x,-y+1/2,z, and the
      // eight operators leave four atoms.
      listed = lcs::lattice_trans({p[0] - point[0], p[1] - point[1], p[2] - point[2]}, rec::Lat_Symbol);
    }
    if (listed) continue;
    ++n;
    const std::string oper = "(" + lsu::trim(rec::Oper_Symbol(j)) + ")";
    // Without reduction the image y is stored with its plain operator; point has then served for
    // the comparison alone.
    if (!reduce_to_cell) {
      set_atom(n, y, oper, packed_symbol(rec::Oper_Rot(j), rec::Oper_Trans(j)));
    } else {
      std::string shift;
      lsu::frac_trans_1dig(s, shift);
      const vec3<float>& t = rec::Oper_Trans(j);
      // The shift is shown after the operator in the one text and added to its translation in the
      // other, so the packed symbol leads from x straight to the stored point.
      set_atom(n, point, oper + " + " + lsu::trim(shift),
               packed_symbol(rec::Oper_Rot(j), {t[0] + s[0], t[1] + s[1], t[2] + s[2]}));
    }
  }
  rec::Site_Natoms(site) = n;
}

// Turns an ATOM line into one site, or into several when the operators in use split the orbit of
// the atom. The word after the label is skipped and not stored; numbers beyond the third are
// ignored.
void Atom_Line(std::string_view line, int number) {
  std::string text = lsu::fit_width(line, 120);
  next_word(text);
  std::string label = lsu::fit_width(next_word(text), 5);
  next_word(text);
  std::array<float, 10> reals{};
  std::array<int, 10> ints{};
  int count = 0;
  lsu::getnum(text, reals, ints, count);
  // Words after the coordinates may be anything; a coordinate must be a number.
  if (count < 3) {
    // getnum stops at the first word that is no number: the coordinate after those it read.
    std::string rest = text;
    for (int w = 0; w < count; ++w) next_word(rest);
    const std::string word = next_word(rest);
    rec::write_both(" => Error reading the coordinates of the ATOM line: " + lsu::trim(line));
    // count is below 3 here and picks the letter of the first coordinate not read: "0.1 y 0.3"
    // gives count 1, hence coordinate y and the word 'y'.
    fail(rec::input_error(number, "ATOM " + lsu::trim(label) + ": the coordinate " + "xyz"[count] +
                                      (lsu::err_string ? " is no number: '" + word + "'" : std::string(" is missing"))));
    return;
  }
  vec3<float> x{reals[0], reals[1], reals[2]};
  if (!cell_position(x)) {
    fail(" => The coordinates of the ATOM line are no position of a cell: " + lsu::trim(line));
    return;
  }
  if (rec::Reduce_To_Cell) {
    const latx::barray1<float> reduced = latx_math_general::modulo_lat(x);
    x = {reduced(1), reduced(2), reduced(3)};
  }

  const int n_list = rec::Full_Group_IR ? rec::N_Oper : rec::Gk.gk_op_count;
  latx::barray1<int> sub(n_list + 1);
  for (int i = 1; i <= n_list; ++i) sub(i) = rec::Full_Group_IR ? i : rec::Gk.op_positions(i);
  // The list has one element more than there are operators, and that last one is 0; get_suborbits
  // is passed no separate count.
  sub(n_list + 1) = 0;
  int mult = 0;
  latx::barray2<float> orb;
  latx::barray1<int> ind;
  lcs::get_suborbits(x, rec::SpG, sub, mult, orb, ind);
  int n_sub = 0;
  // The suborbit numbers in ind run from 1, so the largest is the number of orbits.
  for (int j = 1; j <= mult; ++j) n_sub = std::max(n_sub, ind(j));
  const auto first_point = [&](int s) {
    for (int j = 1; j <= mult; ++j)
      if (ind(j) == s) return vec3<float>{orb(1, j), orb(2, j), orb(3, j)};
    return x;
  };

  if (n_sub > 1) {
    Split_Notes.push_back(format_line("(3a,i2,a)", "   -> The atom site: ", label, " is split in ", n_sub, " orbits"));
    label = lsu::fit_width(lsu::trim(label) + "1", 5);
  }
  // The counter is raised before the test, so on overflow it stands one above Max_Sites and no
  // atom is stored under that number.
  if (++rec::N_Sites > rec::Max_Sites) {
    rec::Too_Many_Sites = true;
    return;
  }
  Site_From_Atom(rec::Reduce_To_Cell, label, x, rec::N_Sites);
  // The first site was built from x itself; the others start from the first orbit point that
  // carries their number.
  for (int s = 2; s <= n_sub; ++s) {
    if (++rec::N_Sites > rec::Max_Sites) {
      rec::Too_Many_Sites = true;
      break;
    }
    std::string numbered = lsu::trim(label);
    // The last character is the "1" added above: Fe1 becomes Fe2, and from the tenth orbit on the
    // digit is replaced by a star.
    numbered.back() = s <= 9 ? static_cast<char>('0' + s) : '*';
    Site_From_Atom(rec::Reduce_To_Cell, numbered, first_point(s), rec::N_Sites);
  }
  rec::Atoms_Given = true;
}

// Reads a SUBL line and the m position lines that follow it. index counts from 1; lines holds the
// left-adjusted texts and written the same lines as typed, so both must have matching elements.
void Sublattice_Line(const std::vector<std::string>& lines, const std::vector<std::string>& written, int index) {
  const std::string& head = lines[static_cast<std::size_t>(index - 1)];
  std::string text = lsu::fit_width(head, 120);
  next_word(text);
  const std::string label = lsu::trim(lsu::fit_width(next_word(text), 5));
  int m = 0;
  if (runtime_format::read_list(text, m) != runtime_iostat::iostat_ok || m < 1) {
    fail(" => Error reading the number of positions of the SUBL line: " + lsu::trim(head));
    return;
  }
  // Checked before anything is stored, since i below runs up to m as an index into the site
  // arrays.
  if (m > rec::Max_Site_Atoms) {
    fail(" => A SUBL line can give at most 48 positions: " + lsu::trim(head));
    return;
  }
  if (++rec::N_Sites > rec::Max_Sites) {
    rec::Too_Many_Sites = true;
    return;
  }
  const int k = rec::N_Sites;
  for (int i = 1; i <= m; ++i) {
    const std::size_t at = static_cast<std::size_t>(index - 1 + i);
    vec3<float> x{};
    std::string message = "the input ends before it";  // named at the SUBL line itself
    // The size test must come first: it guards both subscripts, and when it fails the message
    // keeps its initial text.
    const bool read = at < lines.size() && position_of(written[at], lines[at], x, message);
    if (read && !cell_position(x)) {
      fail(" => The positions of the SUBL line are no positions of a cell: " + lsu::trim(head));
      return;
    }
    if (!read) {
      // The site cannot be analysed without all its positions.
      rec::write_listing("  ERROR! -> exception occurred when reading sublattice positions ");
      rec::write_both(" => Error reading the positions of the SUBL line: " + lsu::trim(head));
      fail(rec::input_error(at < lines.size() ? static_cast<int>(at + 1) : index,
                            "SUBL " + label + ", position " + std::to_string(i) + " of " + std::to_string(m) + ": " +
                                message));
      return;
    }
    rec::Site_Atom_Pos(i, k) = x;
    lsu::assign_text(rec::Site_Atom_Name(i, k), label + "_" + format_line("(i0)", i));
  }
  rec::Site_Natoms(k) = m;
  // The number of atoms is set before this call, which gets only the site number. If the check
  // stops the run, Atoms_Given is left as it was.
  Check_Sublattice(k);
  if (!rec::Run_Stopped) rec::Atoms_Given = true;
}

void Write_Atoms_Listing() {
  rec::write_listing("");
  rec::write_listing("");
  rec::write_listing("      DATA ABOUT ATOMS ");
  rec::write_listing("      ================ ");
  rec::write_listing("");
  if (!Split_Notes.empty()) {
    for (const std::string& note : Split_Notes) rec::write_listing(note);
    rec::write_listing("   -> The total number of sites has been increased consequently");
  }
  rec::write_listing("");
  rec::write_listing(format_line("(a,i5)", " => No. of sites:", rec::N_Sites));
  if (rec::Too_Many_Sites) {
    rec::write_listing(" ");
    rec::write_listing(" => Too many sites! Diminish the input number of atoms!");
    rec::write_listing(format_line("(a,i3)", " => The number of sites is limited to: ", rec::Max_Sites));
    // Withdraws the flag, which Atom_Line may have set even though some of the split orbits found
    // no room; the list of atoms is then left out.
    rec::Atoms_Given = false;
    return;
  }
  if (!rec::Basir_Given) {
    rec::write_listing("");
    rec::write_listing(" => Warning no BASIR keyword given ... default calculation for polar vectors");
  }
  rec::write_listing("");
  // Only 0 means axial; without a BASIR line the value already in the records decides.
  rec::write_listing(rec::Polar_Vectors == 0 ? " => Calculation for axial vectors"
                                             : " => Calculation for polar vectors");
  rec::write_listing("");
  rec::write_listing(" => List of atoms within a primitive unit cell: ");
  for (int s = 1; s <= rec::N_Sites; ++s) {
    rec::write_listing(format_line("(a,i2)", "                 X       Y       Z           for site: ", s));
    for (int j = 1; j <= rec::Site_Natoms(s); ++j) {
      const vec3<float>& p = rec::Site_Atom_Pos(j, s);
      rec::write_listing(format_line("(3a,3f8.4,2a)", " -> ", lsu::fit_width(rec::Site_Atom_Name(j, s), 8), ": ", p[0],
                                     p[1], p[2], "  : ", lsu::trim(rec::Site_Atom_Oper(j, s))));
    }
  }
}

}  // namespace irreps_sites
