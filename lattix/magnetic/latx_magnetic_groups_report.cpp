// The printed report of a magnetic space-group record: its names, parent
// group and settings, the lattice with its centring and anti-centring
// translations, and the operators with their action on moments, the sign of
// time inversion and the geometric symbol of their spatial part.
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"

namespace latx_magnetic_groups {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
using lsu::trim;

namespace {

// A page holds 24 lines of two entries each, so at most 48 translations are printed;
// write_translations drops the rest.
constexpr int page_lines = 24;
constexpr int half_width = 50;
constexpr int part_width = 25;

using report_page = std::vector<std::string>;

// Each line starts as 100 blanks. put_half overwrites within that length, so the right half at
// offset 50 exists even when the left half was never filled.
report_page blank_page() { return report_page(page_lines, std::string(2 * half_width, ' ')); }

// Odd n goes to columns 1 to 50, even n to columns 51 to 100. The entry is cut at 50 characters
// and replaces exactly as many, so the line keeps its length and a long left entry cannot run into
// the right half.
void put_half(std::string& line, int n, std::string_view entry) {
  const std::size_t start = n % 2 == 1 ? 0 : half_width;
  const std::string_view cut = entry.substr(0, half_width);
  line.replace(start, cut.size(), cut);
}

void write_text(int unit, std::string_view label, std::string_view value) {
  runtime_io::write_formatted(unit, "(a,a)", label, value);
}

// The default layout gives the value three columns. The Shubnikov number is passed with i4 because
// there are 1651 such groups.
void write_count(int unit, std::string_view label, int value, std::string_view layout = "(a,i3)") {
  runtime_io::write_formatted(unit, layout, label, value);
}

vec3<float> column_of(const latx::barray2<float>& a, int k) { return {a(1, k), a(2, k), a(3, k)}; }

std::string translation_text(const vec3<float>& v) {
  std::string text(40, ' ');
  lsu::frac_trans_1dig(v, text);
  return text;
}

void write_header(int unit, const Magnetic_Space_Group_Type& g) {
  runtime_io::write_formatted(unit, "(/,/,a)", "        Information on Magnetic Space Group: ");
  runtime_io::write_formatted(unit, "(a,/)", "        ------------------------------------ ");
  write_count(unit, " =>              Shubnikov Number: ", g.shubnikov_number, "(a,i4)");
  write_text(unit, " =>                    BNS Number: ", trim(g.number_bns));
  write_text(unit, " =>                     OG Number: ", trim(g.number_og));
  write_text(unit, " =>                    BNS Symbol: ", trim(g.name_bns));
  write_text(unit, " =>                     OG Symbol: ", trim(g.name_og));
  write_count(unit, " =>        Type of Magnetic group: ", g.group_kind);
  write_count(unit, " =>           Parent group number: ", g.parent_number);
  write_text(unit, " =>           Parent group Symbol: ", trim(g.parent_name));
  write_text(unit, " =>    Transformation from parent: ", trim(g.transform_from_parent));
  write_text(unit, " =>    Transformation to standard: ", trim(g.transform_to_standard));
  write_text(unit, " =>                Crystal system: ", lsu::fit_width(g.crystal_system, 12));
  write_text(unit, " =>                  Lattice type: ", lsu::fit_width(g.lattice_type, 1));
  write_text(unit, " =>           Lattice type Symbol: ", lsu::fit_width(g.lattice_type_symbol, 2));
  // The lattice points include the null translation, which is no centring vector: 4 points give 3.
  // The max keeps an empty record with 0 points from printing -1.
  write_count(unit, " =>    Number of centring vectors: ", std::max(g.lattice_point_count - 1, 0));
  write_count(unit, " =>   Number of anti-translations: ", g.anti_translation_count);
  write_count(unit, " => Number of reduced set of S.O.: ", g.reduced_op_count);
  write_count(unit, " =>         General Multiplicitiy: ", g.multiplicity);
  write_count(unit, " =>                       Centred: ", g.centre_code);
  if (g.centre_code == 0) {
    std::string centre(100, ' ');
    lsu::frac_trans_1dig(g.centre_coords, centre);
    write_text(unit, " =>                     Centre at: ", trim(centre));
  }
  write_text(unit, " =>                Centrosymmetry: ", lsu::fit_width(g.centre_text, 80));
  write_count(unit, " =>        Generators (exc. -1&L): ", g.generator_count);
}

// Translations, two to a line: the centring ones labelled from 1, the
// anti-centring ones from 0.
void write_translations(int unit, const latx::barray2<float>& vectors, int first, int last, std::string_view label,
                        int label_offset) {
  report_page page = blank_page();
  int line = 1;
  // An unallocated table counts as empty, and a last beyond the stored columns is cut back to
  // them.
  const int held = vectors.allocated() ? std::min(last, vectors.extent(2)) : 0;
  for (int k = first; k <= held && line <= page_lines; ++k) {
    // n counts the entries from 1 whatever first is, and decides both the half and the label. With
    // first = 2 and label_offset = 1, column 2 is n = 1, goes left and is labelled 1; column 3 is
    // n = 2, goes right and moves on to the next line.
    const int n = k - first + 1;
    put_half(page[static_cast<std::size_t>(line - 1)], n,
             runtime_format::format_line("(a,i2,a,a)", label, n - 1 + label_offset, "): ",
                                         translation_text(column_of(vectors, k))));
    if (n % 2 == 0) ++line;
  }
  // After an even number of entries line already points to the next, still blank line, which is
  // printed too; an empty table also prints one blank line. When all 24 lines are full, line is 25
  // and the min keeps the index on the page.
  for (int l = 1; l <= std::min(line, page_lines); ++l)
    runtime_io::write_formatted(unit, "(a)", page[static_cast<std::size_t>(l - 1)]);
}

// Fills the empty components of an operator text: a leading or trailing
// comma gets a 0 beside it, the first ",," a 0 between.
std::string filled(std::string text) {
  // Trimming comes first because padding would hide a trailing comma from ends_with. The outer
  // zeros go in before the search for the gap: ",," becomes "0,,", then "0,,0", then "0,0,0".
  std::string t = trim(text);
  if (t.starts_with(',')) t = "0" + t;
  if (t.ends_with(',')) t += "0";
  if (const std::size_t p = t.find(",,"); p != std::string::npos) t.insert(p + 1, "0");
  return lsu::fit_width(t, part_width);
}

std::string replaced(std::string_view text, char from, std::string_view to) {
  std::string out;
  for (const char c : text) {
    if (c == from) out += to;
    else out += c;
  }
  return out;
}

// The operator text "x,y,z mx,my,mz +1" of operator i.
std::string operator_line_text(const Magnetic_Space_Group_Type& g, int i) {
  std::string spatial(part_width, ' ');
  lcs::get_symsymbi(g.ops(i).Rot_Mat, g.ops(i).Transl, spatial);
  std::string magnetic(part_width, ' ');
  const mat3<int>& m = g.mag_ops(i).rotation;
  // A moment is turned but not shifted, so the magnetic part is written with a null translation.
  lcs::get_symsymbi(m, {0.0f, 0.0f, 0.0f}, magnetic);
  // The moment letters go from x through u to mx, and likewise for y and z: "-x,y,-z" becomes
  // "-u,v,-w" here and "-mx,my,-mz" further down.
  for (char& c : magnetic) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
  spatial = trim(lsu::pack_string(filled(spatial)));
  magnetic = trim(lsu::pack_string(filled(magnetic)));
  const mat3<int>& r = g.ops(i).Rot_Mat;
  // A moment is an axial vector, so without time inversion its matrix is det(R) R, not R. The
  // mirror x,-y,z has determinant -1 and turns the moment into -mx,my,-mz.
  const int d = latx_math_3d::determ_a_i(r);
  int sum = 0;
  for (int k = 0; k < 9; ++k) sum += d * r.e[k] - m.e[k];
  const std::string part =
      lsu::fit_width(replaced(replaced(replaced(magnetic, 'u', "mx"), 'v', "my"), 'w', "mz"), part_width);
  return lsu::fit_width(spatial + " " + trim(part) + " " + (sum == 0 ? "+1" : "-1"), 80);
}

}  // namespace

void write_magnetic_space_group(const Magnetic_Space_Group_Type& group, std::optional<int> unit,
                                std::optional<bool> full) {
  const int lun = unit.value_or(6);
  const Magnetic_Space_Group_Type& g = group;
  write_header(lun, g);
  // Column 1 of the lattice translations is the null vector, so the list starts at column 2 and
  // needs at least two points. The anti-translations have no such entry and start at column 1.
  if (g.lattice_point_count >= 2) {
    write_count(lun, " => Centring vectors:", g.lattice_point_count - 1);
    write_translations(lun, g.lattice_translations, 2, g.lattice_point_count, " => Latt(", 1);
  }
  if (g.anti_translation_count >= 1) {
    write_count(lun, " => Anti-Centring vectors:", g.anti_translation_count);
    write_translations(lun, g.anti_translations, 1, g.anti_translation_count, " => aLatt(", 0);
  }
  // When full is absent or false, the reduced set is listed.
  const int n = full.value_or(false) ? g.multiplicity : g.reduced_op_count;
  // The heading follows n and not the argument full: a group whose reduced set is already the
  // whole group is announced as the complete list.
  runtime_io::write_formatted(lun, "(/,a,/)",
                              n == g.multiplicity
                                  ? " => List of all Symmetry Operators and Symmetry Symbols"
                                  : " => Reduced set (no centre & no (anti)centring) of Symmetry Operators and "
                                    "Symmetry Symbols");
  // The loop reads three tables with one index, so it stops at the shortest of them even if n
  // promises more.
  const int held = std::min({n, static_cast<int>(g.ops.size()), static_cast<int>(g.mag_ops.size()),
                             static_cast<int>(g.op_texts.size())});
  for (int i = 1; i <= held; ++i) {
    std::string symbol(100, ' ');
    // The geometric symbol is derived from the stored operator text, while the text printed beside
    // it is rebuilt from the matrices in ops and mag_ops.
    lcs::symmetry_symbol_xyz(g.op_texts(i), symbol);
    runtime_io::write_formatted(lun, "(a,i3,a,a,t60,a,a)", " => SYMM(", i, "): ", trim(operator_line_text(g, i)),
                                "Symbol: ", trim(symbol));
    lcs::init_err_symm();
  }
}

}  // namespace latx_magnetic_groups
