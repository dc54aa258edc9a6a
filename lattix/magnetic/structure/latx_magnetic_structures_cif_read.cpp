// The magnetic CIF reader: single items of the group and the cell, the loops
// of operators, centrings, propagation vectors, irreps, atom sites, moments,
// moment constraints and atom types, in the older "_magnetic_" names and the
// dotted names. Lines are read one item (or one loop row) to a line.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_structures.h"
#include "latx_magnetic_structures_internal.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"

namespace latx_magnetic_structures {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
using namespace detail;

namespace {

using latx_math_3d::mat3;

// Largest orbit counted for a site without a multiplicity column.
constexpr int max_orbit = 384;

// The loops the reader knows.
enum class loop_kind {
  // The kind is the key of cif_scan::loops and selects the header check. The two operator kinds
  // stay apart because fill_records prefers the first form over the second.
  irreps, kvectors, atom_types, constraints, operators_first, operators_second, centrings, atom_sites, moments
};

// One buffered loop: its item names (lower case) and its rows with their line numbers.
struct cif_loop {
  // Set once the rows are buffered, even when there are none. This tells a loop without rows from
  // one that is absent, which fill_records needs for the constraints.
  bool present = false;
  // One tag per column, so the size of this vector is also the number of values a row must hold in
  // row_words.
  std::vector<std::string> tags;
  std::vector<std::string> rows;
  // Runs parallel to rows. It can't be worked out from the row index, because comment lines
  // between the rows are dropped.
  std::vector<int> row_lines;
};

// Everything the scan collects before the records are filled.
struct cif_scan {
  // In the order of cell_items: three lengths, then three angles. An item that is not in the file
  // leaves its zero.
  std::array<float, 6> cell{};
  std::array<float, 6> cell_std{};
  // Holds one loop per kind; a later loop of the same kind replaces the earlier one.
  std::map<loop_kind, cif_loop> loops;
};

// Tags and keys are put in lower case before they are compared, so a name added to the tables
// below must be spelled in lower case or it will not match.
std::string lower(std::string_view s) { return lsu::l_case(s); }

std::string left(std::string_view s) { return lsu::trim(lsu::adjustl(s)); }

// A substring test, so one name covers its prefixed variants: "_atom_site_fract_x" is also found
// in "_magnetic_atom_site_fract_x". The price is that a short name can match a longer, different
// tag; read_irreps has to allow for this.
bool contains(std::string_view s, std::string_view t) { return s.find(t) != std::string_view::npos; }

// The loop named by the first item of a loop.
std::optional<loop_kind> loop_of(const std::string& key) {
  // The whole tag must be equal here, unlike in column_of. A loop is therefore recognised only if
  // its id or label column comes first, and the readers rely on that when they take word 0 as the
  // id or label.
  static const std::map<std::string, loop_kind> keys = {
      {"_irrep_id", loop_kind::irreps},
      {"_magnetic_propagation_vector_seq_id", loop_kind::kvectors},
      {"_atom_type_symbol", loop_kind::atom_types},
      {"_magnetic_atom_site_moment_symmetry_constraints_label", loop_kind::constraints},
      {"_magnetic_space_group_symop_id", loop_kind::operators_first},
      {"_space_group_symop.magn_id", loop_kind::operators_second},
      {"_space_group_symop_magn_id", loop_kind::operators_second},
      {"_space_group.magn_symop_id", loop_kind::operators_second},
      {"_space_group_symop.magn_centering_id", loop_kind::centrings},
      {"_space_group_symop_magn_centering_id", loop_kind::centrings},
      {"_magnetic_atom_site_label", loop_kind::atom_sites},
      {"_atom_site_label", loop_kind::atom_sites},
      {"_magnetic_atom_site_moment_label", loop_kind::moments},
      {"_atom_site_moment_label", loop_kind::moments}};
  const auto it = keys.find(key);
  if (it == keys.end()) return std::nullopt;
  return it->second;
}

// The value of a single item: its first word without quotes, or the rest of
// the line when it is not a single word.
std::string item_value(std::string_view rest) {
  std::vector<cif_word> words;
  // A quoted value such as 'P n m a' is one word and loses its quotes. The same text without
  // quotes splits into four words and is returned as the trimmed rest of the line, so unquoted
  // names with blanks survive.
  if (cif_words(rest, words) && words.size() == 1) return words[0].text;
  return left(rest);
}

// The 1-based column of the first item holding one of the names; 0 when none.
int column_of(const std::vector<std::string>& tags, std::initializer_list<std::string_view> names) {
  // Tags form the outer loop, so the leftmost matching column wins, whatever the order of the
  // names. The result is 1-based to leave 0 free for "absent"; callers subtract 1 before they
  // index the words of a row.
  for (std::size_t k = 0; k < tags.size(); ++k)
    for (std::string_view name : names)
      if (contains(tags[k], name)) return static_cast<int>(k) + 1;
  return 0;
}

// A loop header fits when every item after the first holds one of the names.
bool items_hold(const cif_loop& loop, int count, std::initializer_list<std::string_view> names) {
  // Checks columns 2 to count + 1. The first tag was already matched by loop_of, and tags after
  // the checked ones may be anything. Success guarantees at least count + 1 columns, which lets
  // the readers use fixed word indices.
  if (static_cast<int>(loop.tags.size()) < count + 1) return false;
  for (int k = 1; k <= count; ++k) {
    bool found = false;
    for (std::string_view name : names) found = found || contains(loop.tags[static_cast<std::size_t>(k)], name);
    if (!found) return false;
  }
  return true;
}

// The header checks of the loops whose items the reader takes by position.
bool check_header(loop_kind kind, const cif_loop& loop) {
  // Together with row_words this keeps the fixed indices in range: the header has enough tags, and
  // each accepted row has as many words as tags.
  switch (kind) {
    case loop_kind::kvectors:
      for (std::size_t k = 1; k < loop.tags.size(); ++k)
        if (!contains(loop.tags[k], "_magnetic_propagation_vector")) return fail(" Error reading the propagation vector loop");
      // Two layouts pass: a column with the whole vector in one word, or the id followed by at
      // least three columns. read_kvectors takes words 1 to 3 in the second case without a check
      // of its own.
      if (column_of(loop.tags, {"_magnetic_propagation_vector_kxkykz"}) == 0 && loop.tags.size() < 4)
        return fail(" Error reading the propagation vector loop");
      return true;
    case loop_kind::atom_types:
      return items_hold(loop, 3, {"_atom_type_symbol"}) || fail(" Error reading the _atom_type_symbol in loop");
    case loop_kind::constraints:
      return items_hold(loop, 1, {"_atom_site_magnetic_moment_symmetry_constraints_mxmymz"}) ||
             fail(" Error reading the magnetic_atom_site_moment_symmetry_constraints loop");
    case loop_kind::operators_first:
      return items_hold(loop, 3, {"_magnetic_space_group_symop_operation"}) ||
             fail(" Error reading the _magnetic_space_group_symop_operation loop");
    case loop_kind::operators_second:
      return items_hold(loop, 1, {"_space_group_symop.magn_operation", "_space_group_symop_magn_operation",
                                  "_space_group.magn_symop_operation"}) ||
             fail(" Error reading the _space_group_symop.magn_operation loop");
    case loop_kind::centrings:
      return items_hold(loop, 1, {"_space_group_symop.magn_centering", "_space_group_symop_magn_centering"}) ||
             fail(" Error reading the _space_group_symop.magn_centering loop");
    case loop_kind::atom_sites:
      // The coordinates are found by name, so they may stand in any order and among other columns.
      return (column_of(loop.tags, {"_atom_site_fract_x"}) != 0 && column_of(loop.tags, {"_atom_site_fract_y"}) != 0 &&
              column_of(loop.tags, {"_atom_site_fract_z"}) != 0) ||
             fail(" Error reading the asymmetric unit of magnetic atoms");
    case loop_kind::moments:
      return items_hold(loop, 3, {"_atom_site_moment_crystalaxis"}) ||
             fail(" Error reading the magnetic_atom_site_moment loop");
    case loop_kind::irreps:
      // No column beyond the id is required; read_irreps looks up the others by name and skips
      // those that are absent.
      return true;
  }
  return true;
}

// The values of a loop row; false when the row does not hold one value per item.
bool row_words(const cif_loop& loop, std::size_t r, std::vector<cif_word>& words) {
  // Callers reuse one vector for all their rows, so the words of the previous row have to go
  // first.
  words.clear();
  const std::string& row = loop.rows[r];
  if (cif_words(row, words) && words.size() == loop.tags.size()) return true;
  return fail(" Error reading the MCIF file: " + std::to_string(loop.tags.size()) + " values expected in line " +
              std::to_string(loop.row_lines[r]) + ": " + left(row));
}

// A line that ends the rows of a loop.
bool loop_end(std::string_view line) {
  // A blank line ends the rows, but a comment line does not; scan_file steps over that. The test
  // is made in lower case, so "LOOP_" also ends the rows.
  const std::string text = lower(left(line));
  return text.empty() || text.starts_with('_') || text.starts_with("loop_") || text.starts_with("data_") ||
         text.starts_with("save_");
}

// A number with its deviation into value and sigma; what names it in a message.
bool read_number(std::string_view text, float& value, float& sigma, std::string_view what) {
  // Only a proper number passes. A value that cif_number reports as unknown is an error here,
  // while the optional columns of read_atoms accept it.
  if (cif_number({std::string(text), false}, value, sigma) == cif_number_kind::ok) return true;
  return fail(std::string(what) + " -> wrong number: " + left(text));
}

// The position in this table is the slot in cif_scan::cell and cell_std. fill_records passes slots
// 0 to 2 as lengths and 3 to 5 as angles, so the order must not change.
const std::array<std::pair<std::string_view, std::string_view>, 6> cell_items{{
    {"_cell_length_a", "a"}, {"_cell_length_b", "b"}, {"_cell_length_c", "c"},
    {"_cell_angle_alpha", "alpha"}, {"_cell_angle_beta", "beta"}, {"_cell_angle_gamma", "gamma"}}};

// A single item of the group or the cell; false after a failure.
bool read_item(const std::string& key, const std::string& rest, cif_scan& scan, Magnetic_Space_Group_Type& g) {
  // A key that matches none of the names is passed over and counts as success. scan_file depends
  // on this, as it sends the lines of loops it doesn't know through here too.
  const std::string value = item_value(rest);
  // Compares whole keys; scan_file has already put the key in lower case.
  auto is = [&key](std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), key) != names.end();
  };
  if (is({"_magnetic_space_group_standard_setting"})) {
    if (!value.empty() && (value[0] == 'y' || value[0] == 'Y')) g.standard_setting = true;
  } else if (is({"_parent_space_group.name_h-m", "_parent_space_group_name_h-m"})) {
    lsu::assign_text(g.parent_name, value);
  } else if (is({"_parent_space_group.it_number", "_parent_space_group_it_number"})) {
    float number = 0.0f, sigma = 0.0f;
    // Accepts whole numbers only: 62 passes, 62.5 does not. The size limit keeps the value within
    // the range of int for the cast below.
    if (cif_number({value, false}, number, sigma) != cif_number_kind::ok || number != std::floor(number) ||
        std::fabs(number) > 1.0e6f)
      return fail(" Error reading the number of the parent space group");
    g.parent_number = static_cast<int>(number);
  } else if (is({"_magnetic_space_group_bns_number", "_space_group.magn_number_bns"})) {
    lsu::assign_text(g.number_bns, value);
  } else if (is({"_magnetic_space_group_bns_name", "_space_group.magn_name_bns"})) {
    lsu::assign_text(g.name_bns, value);
  } else if (is({"_magnetic_space_group_og_number", "_space_group.magn_number_og"})) {
    lsu::assign_text(g.number_og, value);
  } else if (is({"_magnetic_space_group_og_name", "_space_group.magn_name_og"})) {
    lsu::assign_text(g.name_og, value);
  } else if (is({"_magnetic_space_group.transform_from_parent_pp_abc",
                 "_magnetic_space_group_transform_from_parent_pp_abc"})) {
    lsu::assign_text(g.transform_from_parent, value);
  } else if (is({"_magnetic_space_group.transform_to_standard_pp_abc",
                 "_magnetic_space_group_transform_to_standard_pp_abc"})) {
    lsu::assign_text(g.transform_to_standard, value);
  } else {
    // Each cell item is known with and without a "_magnetic" prefix, as in
    // "_magnetic_cell_length_a". Both write the same slot, so the later line in the file wins.
    for (std::size_t k = 0; k < cell_items.size(); ++k) {
      const std::string name(cell_items[k].first);
      if (key != name && key != "_magnetic" + name) continue;
      if (!read_number(value, scan.cell[k], scan.cell_std[k],
                       " Error reading the magnetic unit cell parameter '" + std::string(cell_items[k].second) + "'"))
        return false;
      // The length a alone raises the flag that makes fill_records build the cell; the other five
      // items only fill their slots.
      if (k == 0) g.mag_cell_given = true;
    }
  }
  return true;
}

// The scan of the whole file: single items and buffered loops.
bool scan_file(const std::vector<std::string>& lines, cif_scan& scan, Magnetic_Space_Group_Type& g) {
  const int n = static_cast<int>(lines.size());
  // Line numbers are 1-based because they go into the messages, hence the l - 1 at each access.
  // Each branch must move l forward or the scan would not end.
  int l = 1;
  while (l <= n) {
    const std::string line = left(lines[static_cast<std::size_t>(l - 1)]);
    if (line.empty() || line.starts_with('!') || line.starts_with('#')) {
      ++l;
      continue;
    }
    // Looks at the stored line, not at the left-adjusted copy, because a text field opens only
    // with a semicolon in the first column. The field is skipped as a whole, so nothing inside it
    // can be taken for an item.
    if (lines[static_cast<std::size_t>(l - 1)].starts_with(';')) {
      const int opened = l;
      // The empty body is intended: the loop header itself moves l to the closing semicolon, and
      // the ++l further down steps past it.
      for (++l; l <= n && !lines[static_cast<std::size_t>(l - 1)].starts_with(';'); ++l) {
      }
      if (l > n) return fail(" Error reading the MCIF file: the text field of line " + std::to_string(opened) +
                             " is not closed");
      ++l;
      continue;
    }
    // Testing for a blank is enough, since Read_Magnetic_CIF has turned the tabs into blanks.
    // Without a blank, substr(0, npos) yields the whole line as the key and the value is empty.
    const std::size_t blank = line.find(' ');
    const std::string key = lower(line.substr(0, blank));
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (key != "loop_") {
      if (!read_item(key, rest, scan, g)) return false;
      ++l;
      continue;
    }
    cif_loop loop;
    int k = l + 1;
    // Gathers the tags up to the first line that doesn't begin with an underscore; k then stands
    // on the first row. A blank or comment line also ends the header.
    for (; k <= n; ++k) {
      const std::string tag = left(lines[static_cast<std::size_t>(k - 1)]);
      if (!tag.starts_with('_')) break;
      loop.tags.push_back(lower(tag.substr(0, tag.find(' '))));
    }
    const std::optional<loop_kind> kind = loop.tags.empty() ? std::nullopt : loop_of(loop.tags[0]);
    if (!kind) {
      // Only the "loop_" line is passed for an unknown loop. Its tags and rows are then scanned as
      // ordinary lines, so a text field among them is still skipped by the branch above.
      ++l;
      continue;
    }
    for (; k <= n && !loop_end(lines[static_cast<std::size_t>(k - 1)]); ++k) {
      const std::string& row = lines[static_cast<std::size_t>(k - 1)];
      // The comment is dropped, but k still counts it, so the line numbers stay those of the file.
      if (left(row).starts_with('#')) continue;
      loop.rows.push_back(row);
      loop.row_lines.push_back(k);
    }
    loop.present = true;
    if (!check_header(*kind, loop)) return false;
    scan.loops[*kind] = std::move(loop);
    // Goes on at the line that ended the rows, not after it, because that line may be the next
    // item or the next "loop_".
    l = k;
  }
  return true;
}

const cif_loop& loop_or_empty(const cif_scan& scan, loop_kind kind) {
  // An absent loop reads as one that is not present and has no rows, so readers that merely walk
  // the rows need no test for it. The static object keeps the returned reference valid; otherwise
  // the reference points into scan, which must outlive it.
  static const cif_loop empty;
  const auto it = scan.loops.find(kind);
  return it == scan.loops.end() ? empty : it->second;
}

// A time inversion of +1 or -1 read from text.
bool read_time_inversion(std::string_view text, int& theta, const std::string& row) {
  float value = 0.0f, sigma = 0.0f;
  // "1", "+1" and "-1" pass, with blanks around them as in "x,y,z, +1". Zero and other numbers are
  // refused, because theta is used as a sign factor from here on.
  if (cif_number({left(text), false}, value, sigma) == cif_number_kind::ok && (value == 1.0f || value == -1.0f)) {
    theta = static_cast<int>(value);
    return true;
  }
  return fail(" Error reading the time inversion in line: " + left(row));
}

// The rotation and translation of an x,y,z text.
bool read_position(std::string_view text, mat3<int>& r, vec3<float>* t, const std::string& row) {
  lcs::read_xsym(text, 1, r, t);
  // read_xsym reports through a shared flag. Its state is saved in ok before the flag is cleared
  // on the next line, so one bad operator doesn't make the following one look bad. Blank text is
  // refused separately.
  const bool ok = !lcs::err_symm && !lsu::is_blank(text);
  lcs::init_err_symm();
  return ok || fail(" Error reading the symmetry operator in line: " + left(row));
}

// The moment rotation of an mx,my,mz text.
bool read_moment(std::string_view text, mat3<int>& m, const std::string& row) {
  std::string xyz;
  // Dropping the letter m turns a moment text into a position text: "-mx,my,-mz" becomes
  // "-x,y,-z", which read_position can parse. The null pointer says that no translation is wanted.
  for (const char c : text)
    if (c != 'm' && c != ' ') xyz += c;
  return read_position(xyz, m, nullptr, row);
}

// A moment is an axial vector, so it turns with theta * det(R) * R. For the inversion, det = -1:
// with theta = +1 the result is the unit matrix and the moment is kept; with theta = -1 it is
// reversed.
mat3<int> signed_axial(const mat3<int>& r, int theta) {
  const int d = theta * latx_math_3d::determ_a_i(r);
  mat3<int> m{};
  for (int k = 0; k < 9; ++k) m.e[k] = d * r.e[k];
  return m;
}

void allocate_operators(Magnetic_Space_Group_Type& g, int n) {
  // The multiplicity and the four arrays are sized together and indexed from 1 to n. Both operator
  // readers must call this before they store anything.
  g.multiplicity = n;
  g.op_texts = lcs::blank_texts(n, 40);
  g.ops = latx::barray1<lcs::Sym_Oper_Type>(n);
  g.mag_op_texts = lcs::blank_texts(n, 40);
  g.mag_ops = latx::barray1<latx_magnetic_groups::Mag_Sym_Oper_Type>(n);
}

// Operators of the first form: id, x,y,z text, mx,my,mz text, time inversion.
bool first_form(const cif_loop& loop, Magnetic_Space_Group_Type& g) {
  // One row gives one operator. The columns are taken by position: check_header has ensured at
  // least four, and row_words as many words.
  allocate_operators(g, static_cast<int>(loop.rows.size()));
  std::vector<cif_word> w;
  for (std::size_t r = 0; r < loop.rows.size(); ++r) {
    if (!row_words(loop, r, w)) return false;
    const int i = static_cast<int>(r) + 1;
    int theta = 0;
    if (!read_time_inversion(w[3].text, theta, loop.rows[r])) return false;
    lsu::assign_text(g.op_texts(i), w[1].text);
    lsu::assign_text(g.mag_op_texts(i), w[2].text);
    g.mag_ops(i).phase = static_cast<float>(theta);
    // The moment rotation comes from its own column and is stored as written; it is not compared
    // with the one that rotation and time inversion would give.
    if (!read_position(w[1].text, g.ops(i).Rot_Mat, &g.ops(i).Transl, loop.rows[r]) ||
        !read_moment(w[2].text, g.mag_ops(i).rotation, loop.rows[r]))
      return false;
  }
  return true;
}

// The x,y,z text and the time inversion of a word "x,y,z,+1".
bool split_operation(const std::string& word, std::string& xyz, int& theta, const std::string& row) {
  // The last comma is the one to cut at, since the operator has commas of its own:
  // "-x,y+1/2,-z,-1" gives "-x,y+1/2,-z" and theta = -1.
  const std::size_t comma = word.rfind(',');
  if (comma == std::string::npos) return fail(" Error reading the time inversion in line: " + left(row));
  xyz = word.substr(0, comma);
  return read_time_inversion(word.substr(comma + 1), theta, row);
}

// Operators of the second form, combined with the centring operations.
bool second_form(const cif_loop& ops, const cif_loop& centrings, Magnetic_Space_Group_Type& g) {
  const int n = static_cast<int>(ops.rows.size());
  const int k = static_cast<int>(centrings.rows.size());
  // The full group holds each operator once per centring: 4 operators and 2 centrings give 8.
  // Without a centring loop the n operators stand alone.
  allocate_operators(g, k > 0 ? n * k : n);
  const int moment_column = column_of(ops.tags, {"operation_mxmymz"});
  std::vector<cif_word> w;
  for (int i = 1; i <= n; ++i) {
    const std::size_t r = static_cast<std::size_t>(i - 1);
    if (!row_words(ops, r, w)) return false;
    std::string xyz;
    int theta = 0;
    if (!split_operation(w[1].text, xyz, theta, ops.rows[r])) return false;
    lsu::assign_text(g.op_texts(i), xyz);
    g.mag_ops(i).phase = static_cast<float>(theta);
    if (!read_position(xyz, g.ops(i).Rot_Mat, &g.ops(i).Transl, ops.rows[r])) return false;
    // The moment column is optional in this form. Without it the moment rotation is derived from
    // the rotation just read, so read_position has to come first.
    if (moment_column > 0) {
      const std::string& moment = w[static_cast<std::size_t>(moment_column - 1)].text;
      lsu::assign_text(g.mag_op_texts(i), moment);
      if (!read_moment(moment, g.mag_ops(i).rotation, ops.rows[r])) return false;
    } else {
      g.mag_ops(i).rotation = signed_axial(g.ops(i).Rot_Mat, theta);
    }
  }
  // Starts at the second centring. Row 1 is not parsed, because operators 1 to n already stand for
  // it; the file must therefore list the identity centring first.
  for (int c = 2; c <= k; ++c) {
    const std::size_t r = static_cast<std::size_t>(c - 1);
    if (!row_words(centrings, r, w)) return false;
    std::string xyz;
    int t = 0;
    if (!split_operation(w[1].text, xyz, t, centrings.rows[r])) return false;
    // Only the translation and the time inversion of a centring are used; the rotation is read
    // because read_position needs a place for it.
    mat3<int> ignored{};
    vec3<float> tau{};
    if (!read_position(xyz, ignored, &tau, centrings.rows[r])) return false;
    for (int j = 1; j <= n; ++j) {
      // Centring c fills the block from (c - 1) * n + 1 to c * n. With n = 4, c = 2 and j = 3 the
      // operator goes to slot 7. The sources j <= n are complete by now and are not overwritten.
      const int m = (c - 1) * n + j;
      const vec3<float>& tj = g.ops(j).Transl;
      // The sum can leave the cell, so it is reduced modulo the lattice: 1/2 from the operator and
      // 1/2 from the centring make a full translation, which is the same as 0.
      const latx::barray1<float> shifted =
          latx_math_general::modulo_lat(vec3<float>{tj[0] + tau[0], tj[1] + tau[1], tj[2] + tau[2]});
      g.ops(m).Rot_Mat = g.ops(j).Rot_Mat;
      g.ops(m).Transl = {shifted(1), shifted(2), shifted(3)};
      // A centring with time inversion -1 reverses the moments, so t multiplies both the moment
      // rotation and the stored phase. Changing one without the other would make the two disagree.
      for (int e = 0; e < 9; ++e) g.mag_ops(m).rotation.e[e] = t * g.mag_ops(j).rotation.e[e];
      g.mag_ops(m).phase = static_cast<float>(t) * g.mag_ops(j).phase;
    }
  }
  return true;
}

bool read_integer_word(const std::string& text, int& value) {
  float v = 0.0f, sigma = 0.0f;
  // The limit keeps the value within the range of int for the cast. On failure value is left as it
  // was, so the caller decides what a missing number means.
  if (cif_number({text, false}, v, sigma) != cif_number_kind::ok || v != std::floor(v) || std::fabs(v) > 1.0e6f)
    return false;
  value = static_cast<int>(v);
  return true;
}

bool read_irreps(const cif_loop& loop, Magnetic_Space_Group_Type& g) {
  g.irrep_count = static_cast<int>(loop.rows.size());
  if (g.irrep_count == 0) return true;
  const int n = g.irrep_count;
  for (latx::barray1<int>* a : {&g.irrep_dimension, &g.irrep_small_dimension, &g.irrep_modes_number})
    *a = latx::barray1<int>(n);
  g.irrep_id = lcs::blank_texts(n, 15);
  g.irrep_direction_type = lcs::blank_texts(n, 20);
  g.irrep_action = lcs::blank_texts(n, 20);
  // The small dimension must be located first: "_small_irrep_dimension" also contains
  // "_irrep_dimension". The search below skips that column and so finds the plain dimension
  // wherever the two stand.
  const int small = column_of(loop.tags, {"_small_irrep_dimension", "_irrep_small_dimension"});
  int dimension = 0;
  for (std::size_t k = 0; k < loop.tags.size(); ++k)
    if (dimension == 0 && static_cast<int>(k) + 1 != small && contains(loop.tags[k], "_irrep_dimension"))
      dimension = static_cast<int>(k) + 1;
  const int direction = column_of(loop.tags, {"_irrep_direction_type"});
  const int action = column_of(loop.tags, {"_irrep_action"});
  const int modes = column_of(loop.tags, {"_irrep_modes_number"});
  std::vector<cif_word> w;
  for (int i = 1; i <= n; ++i) {
    if (!row_words(loop, static_cast<std::size_t>(i - 1), w)) return false;
    // An unquoted question mark as id means that the irreps are unknown. The count goes back to 0
    // and the rest of the loop is not read.
    if (w[0].text == "?" && !w[0].quoted) {
      g.irrep_count = 0;
      return true;
    }
    lsu::assign_text(g.irrep_id(i), w[0].text);
    auto word = [&w](int column) { return w[static_cast<std::size_t>(column - 1)].text; };
    // These numbers are informative, so one that can't be read becomes 0 and does not stop the
    // reading, unlike a bad coordinate.
    if (dimension > 0 && !read_integer_word(word(dimension), g.irrep_dimension(i))) g.irrep_dimension(i) = 0;
    if (small > 0 && !read_integer_word(word(small), g.irrep_small_dimension(i))) g.irrep_small_dimension(i) = 0;
    if (modes > 0 && !read_integer_word(word(modes), g.irrep_modes_number(i))) g.irrep_modes_number(i) = 0;
    if (direction > 0) lsu::assign_text(g.irrep_direction_type(i), word(direction));
    if (action > 0) lsu::assign_text(g.irrep_action(i), word(action));
  }
  return true;
}

bool read_kvectors(const cif_loop& loop, Magnetic_Space_Group_Type& g) {
  const int n = static_cast<int>(loop.rows.size());
  g.kvec_count = n;
  if (n == 0) return true;
  g.kvec_labels = lcs::blank_texts(n, 15);
  // One column per vector: the first index is the component, the second the vector.
  g.kvectors.allocate(latx::bounds{1, 3}, latx::bounds{1, n});
  const int quoted = column_of(loop.tags, {"_magnetic_propagation_vector_kxkykz"});
  std::vector<cif_word> w;
  for (int i = 1; i <= n; ++i) {
    const std::size_t r = static_cast<std::size_t>(i - 1);
    if (!row_words(loop, r, w)) return false;
    lsu::assign_text(g.kvec_labels(i), w[0].text);
    std::vector<std::string> parts;
    if (quoted > 0) {
      std::string text = w[static_cast<std::size_t>(quoted - 1)].text;
      // Splits at the commas. For "0.5,0,0" the start moves from 0 to 4 to 6 and three parts
      // result. Empty parts are kept, so a wrong number of commas shows up in the size check
      // below.
      for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    } else {
      // Without the combined column the components are the three words after the label;
      // check_header has made sure that they exist.
      for (std::size_t c = 1; c <= 3; ++c) parts.push_back(w[c].text);
    }
    bool ok = parts.size() == 3;
    for (int c = 1; ok && c <= 3; ++c) ok = vector_component(parts[static_cast<std::size_t>(c - 1)], g.kvectors(c, i));
    if (!ok) return fail(" Error reading the propagation vector loop in line: " + left(loop.rows[r]));
  }
  return true;
}

// The chemical symbol of a type symbol or label: its first letter in upper
// case and a second letter in lower case.
std::string chemical_symbol(std::string_view text) {
  // "FE1" gives "Fe", "Mn3+" gives "Mn", and "O1" gives "O" because a digit or sign ends the
  // symbol. Any other second character is kept, so the label "OW1" yields "Ow".
  const std::string t = left(text);
  std::string symbol;
  // The cast to unsigned char matters: toupper and tolower have undefined behaviour for negative
  // values, which a plain char can hold.
  if (!t.empty()) symbol += static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
  if (t.size() > 1 && std::string_view("1234567890+-").find(t[1]) == std::string_view::npos)
    symbol += static_cast<char>(std::tolower(static_cast<unsigned char>(t[1])));
  return lsu::fit_width(symbol, 2);
}

// The number of distinct positions of p under the operators of the group.
int orbit_count(const vec3<float>& p, const Magnetic_Space_Group_Type& g) {
  // The orbit starts with p itself, so operator 1 is taken as the identity and the loop begins at
  // 2. An image is added only if it differs from each known position by more than a lattice
  // translation. With identity and inversion, (0,0,0) counts 1, while (0.1,0,0) and its image near
  // 0.9 count 2. The group must be complete, centrings included, before this is called.
  std::vector<vec3<float>> orbit{p};
  for (int j = 2; j <= g.multiplicity && static_cast<int>(orbit.size()) < max_orbit; ++j) {
    const latx::barray1<float> y = latx_math_general::modulo_lat(lcs::applyso(g.ops(j), p));
    bool known = false;
    for (const vec3<float>& q : orbit)
      known = known || lcs::lattice_trans({y(1) - q[0], y(2) - q[1], y(3) - q[2]}, "P");
    if (!known) orbit.push_back({y(1), y(2), y(3)});
  }
  return static_cast<int>(orbit.size());
}

bool read_atoms(const cif_loop& loop, const Magnetic_Space_Group_Type& g, mAtom_List_Type& am) {
  const int n = static_cast<int>(loop.rows.size());
  latx_atoms::Allocate_mAtom_List(n, am);
  const std::vector<std::string>& tags = loop.tags;
  // The columns are looked up once for the whole loop; 0 marks an optional one that is absent. The
  // coordinates can't be 0 here, as check_header has refused such a loop.
  const int type = column_of(tags, {"_atom_site_type_symbol"});
  const std::array<int, 3> xyz{column_of(tags, {"_atom_site_fract_x"}), column_of(tags, {"_atom_site_fract_y"}),
                               column_of(tags, {"_atom_site_fract_z"})};
  const int u_iso = column_of(tags, {"_atom_site_u_iso_or_equiv"});
  const int b_iso = column_of(tags, {"_atom_site_b_iso_or_equiv"});
  const int occupancy = column_of(tags, {"_atom_site_occupancy"});
  const int multiplicity = column_of(tags, {"_atom_site_symmetry_multiplicity"});
  const int wyckoff = column_of(tags, {"_atom_site_wyckoff_label"});
  std::vector<cif_word> w;
  for (int i = 1; i <= n; ++i) {
    const std::size_t r = static_cast<std::size_t>(i - 1);
    if (!row_words(loop, r, w)) return false;
    const std::string what = " Error reading the asymmetric unit of magnetic atoms: atom in line " +
                             std::to_string(loop.row_lines[r]);
    auto word = [&w](int column) -> const cif_word& { return w[static_cast<std::size_t>(column - 1)]; };
    latx_atoms::mAtom_Record_Type& a = am.atoms(i);
    lsu::assign_text(a.label, w[0].text);
    // With a type column the scattering symbol is kept as written and the chemical symbol is cut
    // from it. Without one both come from the label; read_atom_types may still replace the
    // scattering symbol.
    if (type > 0) {
      lsu::assign_text(a.scat_symbol, word(type).text);
      a.chem_symbol = chemical_symbol(word(type).text);
    } else {
      a.chem_symbol = chemical_symbol(w[0].text);
      lsu::assign_text(a.scat_symbol, a.chem_symbol);
    }
    for (int c = 0; c < 3; ++c)
      if (!read_number(word(xyz[static_cast<std::size_t>(c)]).text, a.x[static_cast<std::size_t>(c)],
                       a.x_std[static_cast<std::size_t>(c)], what))
        return false;
    // An optional value: absent column or unknown value leave the default.
    std::array<float, 2> u{}, b{}, occ{1.0f, 0.0f};
    // into is written only for a proper number, so its default survives otherwise: 0 for U and B,
    // 1 for the occupancy. An absent column counts as unknown, and bad is left for the caller to
    // report.
    auto optional_number = [&](int column, std::array<float, 2>& into) {
      if (column == 0) return cif_number_kind::unknown;
      std::array<float, 2> read{};
      const cif_number_kind kind = cif_number(word(column), read[0], read[1]);
      if (kind == cif_number_kind::ok) into = read;
      return kind;
    };
    const cif_number_kind u_kind = optional_number(u_iso, u);
    const cif_number_kind b_kind = optional_number(b_iso, b);
    const cif_number_kind occ_kind = optional_number(occupancy, occ);
    if (u_kind == cif_number_kind::bad || b_kind == cif_number_kind::bad || occ_kind == cif_number_kind::bad)
      return fail(what + " -> wrong number in: " + left(loop.rows[r]));
    // U takes precedence when both are given, and the other quantity follows from B = 8 pi^2 U: U
    // = 0.01 gives B of about 0.79. If neither is known, the record keeps what the allocation gave
    // it.
    if (u_kind == cif_number_kind::ok) {
      a.u_eq = u[0];
      a.biso = eight_pi2 * u[0];
      a.biso_std = eight_pi2 * u[1];
    } else if (b_kind == cif_number_kind::ok) {
      a.biso = b[0];
      a.biso_std = b[1];
      a.u_eq = b[0] / eight_pi2;
    }
    a.u_kind = "u_ij";
    a.occ = occ[0];
    a.occ_std = occ[1];
    if (multiplicity > 0) {
      // A given multiplicity must be a whole number of at least 1; zero would wipe out the
      // occupation computed below.
      if (!read_integer_word(word(multiplicity).text, a.site_mult) || a.site_mult < 1)
        return fail(what + " -> wrong multiplicity: " + word(multiplicity).text);
    } else {
      a.site_mult = orbit_count(a.x, g);
    }
    // The stored occupation includes the site symmetry: full occupancy on a site of multiplicity 4
    // in a group of 8 operators becomes 4 * 1 / 8 = 0.5. fill_records reads operators first and
    // refuses a file without any, so there is a multiplicity to divide by.
    a.occ = static_cast<float>(a.site_mult) * a.occ / static_cast<float>(g.multiplicity);
    if (wyckoff > 0) a.wyckoff = left(word(wyckoff).text).substr(0, 1);
  }
  return true;
}

// The atoms whose label is the first 10 characters of text.
bool same_label(const latx_atoms::mAtom_Record_Type& a, std::string_view text) {
  return lsu::equal_text(a.label, lsu::fit_width(text, 10));
}

bool read_moments(const cif_loop& loop, mAtom_List_Type& am) {
  const int mx = column_of(loop.tags, {"crystalaxis_x"});
  const int my = column_of(loop.tags, {"crystalaxis_y"});
  const int mz = column_of(loop.tags, {"crystalaxis_z"});
  // Named columns win; a component without one falls back to its place in the order label, x, y,
  // z. The header check guarantees the four columns this needs.
  const std::array<int, 3> columns{mx > 0 ? mx : 2, my > 0 ? my : 3, mz > 0 ? mz : 4};
  std::vector<cif_word> w;
  for (std::size_t r = 0; r < loop.rows.size(); ++r) {
    const std::string head = " Error reading magnetic moment #" +
                             runtime_format::format_line("(i4)", static_cast<int>(r) + 1);
    w.clear();
    if (!cif_words(loop.rows[r], w) || w.size() != loop.tags.size())
      return fail(head + " -> " + std::to_string(loop.tags.size()) +
                  " items expected in this line: 'Label mx my mz', read: " + left(loop.rows[r]));
    vec3<float> m{}, s{};
    for (int c = 0; c < 3; ++c)
      if (!read_number(w[static_cast<std::size_t>(columns[static_cast<std::size_t>(c)] - 1)].text,
                       m[static_cast<std::size_t>(c)], s[static_cast<std::size_t>(c)], head))
        return false;
    // There is no break, so each atom with this label gets the moment. A label that fits no atom
    // is passed over without an error.
    for (int i = 1; i <= am.natoms; ++i) {
      latx_atoms::mAtom_Record_Type& a = am.atoms(i);
      if (!same_label(a, w[0].text)) continue;
      // The moment goes into the first coefficient set as a real vector, with the imaginary part
      // cleared.
      for (int c = 1; c <= 3; ++c) {
        a.fc_real(c, 1) = m[static_cast<std::size_t>(c - 1)];
        a.fc_real_std(c, 1) = s[static_cast<std::size_t>(c - 1)];
        a.fc_imag(c, 1) = 0.0f;
        a.fc_imag_std(c, 1) = 0.0f;
      }
      a.moment = 99.0f;
    }
  }
  return true;
}

// Must run after read_moments, since it multiplies the moments already stored. The rows are split
// by hand and not by row_words, because an unquoted constraint may contain blanks, as in "Fe1 mx,
// my, 0".
bool read_constraints(const cif_loop& loop, mAtom_List_Type& am) {
  for (const std::string& row : loop.rows) {
    std::string rest = left(row);
    const std::size_t blank = rest.find(' ');
    const std::string label = rest.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : left(rest.substr(blank));
    // Without commas the constraint is given as separate words: "mx -my 0" is rebuilt as
    // "mx,-my,0". Words after the third are joined to the third component.
    if (rest.find(',') == std::string::npos) {
      std::vector<cif_word> w;
      cif_words(rest, w);
      if (w.size() < 3) return fail(" Error reading the magnetic_atom_site_moment_symmetry_constraints loop: " + left(row));
      std::string remainder = w[2].text;
      for (std::size_t k = 3; k < w.size(); ++k) remainder += w[k].text;
      rest = w[0].text + "," + w[1].text + "," + remainder;
    }
    std::string text;
    for (const char c : rest)
      if (c != 'm' && c != ' ') text += c;
    mat3<float> constraint{};
    // The text becomes a matrix acting on the moment: "mx,mx,0" is stripped to "x,x,0" and turns
    // (3,1,2) into (3,3,0). The moment is thus forced to obey the constraint, whatever the moment
    // loop said.
    lsu::get_mat_from_symb(text, constraint, {'x', 'y', 'z'});
    // The shared flag is copied and then cleared before the function can return, so the error
    // doesn't leak into a later parse.
    const bool bad = lsu::err_string;
    lsu::init_err_string();
    if (bad) return fail(" Error reading the magnetic_atom_site_moment_symmetry_constraints loop: " + left(row));
    for (int i = 1; i <= am.natoms; ++i) {
      latx_atoms::mAtom_Record_Type& a = am.atoms(i);
      if (!same_label(a, label)) continue;
      // The constraint is applied to the real part of each of the 12 coefficient sets, not just
      // the one that read_moments fills.
      for (int set = 1; set <= 12; ++set) {
        const vec3<float> v{a.fc_real(1, set), a.fc_real(2, set), a.fc_real(3, set)};
        const vec3<float> cv = latx_math_3d::matmul(constraint, v);
        for (int c = 1; c <= 3; ++c) a.fc_real(c, set) = cv[static_cast<std::size_t>(c - 1)];
      }
      lsu::assign_text(a.info, row);
      a.moment = 99.0f;
      // Only the first atom with the label is changed, whereas read_moments writes to each match.
      break;
    }
  }
  return true;
}

bool read_atom_types(const cif_loop& loop, mAtom_List_Type& am) {
  std::vector<cif_word> w;
  for (std::size_t r = 0; r < loop.rows.size(); ++r) {
    if (!row_words(loop, r, w)) return false;
    for (int i = 1; i <= am.natoms; ++i) {
      latx_atoms::mAtom_Record_Type& a = am.atoms(i);
      // Matches by chemical symbol, not by label, so one row can serve several atoms. If two rows
      // name the same symbol, the later one wins.
      if (!lsu::equal_text(a.chem_symbol, w[0].text)) continue;
      // A bare "." or "?" stands for no value and leaves the symbol alone; the same character in
      // quotes is real text and is stored.
      if (w[1].quoted || (w[1].text != "." && w[1].text != "?")) {
        lsu::assign_text(a.scat_symbol, w[1].text);
        a.moment = 99.0f;
      }
    }
  }
  return true;
}

// Fills the records from what the scan collected.
bool fill_records(const std::string& file_name, const cif_scan& scan, Cell_Type& cell, Magnetic_Space_Group_Type& g,
                  mAtom_List_Type& am) {
  // Without a magnetic cell in the file this step is left out and cell keeps the values the caller
  // passed in.
  if (g.mag_cell_given) {
    latx_crystal_metrics::set_crystal_cell({scan.cell[0], scan.cell[1], scan.cell[2]},
                                           {scan.cell[3], scan.cell[4], scan.cell[5]}, cell, std::nullopt,
                                           vec3<float>{scan.cell_std[0], scan.cell_std[1], scan.cell_std[2]},
                                           vec3<float>{scan.cell_std[3], scan.cell_std[4], scan.cell_std[5]});
    if (latx_crystal_metrics::crys_error_flag)
      return fail(" Error building the magnetic unit cell: " + lsu::trim(latx_crystal_metrics::crys_error_message));
  }
  const cif_loop& first = loop_or_empty(scan, loop_kind::operators_first);
  const cif_loop& second = loop_or_empty(scan, loop_kind::operators_second);
  // The first form is preferred when both are in the file; if it has no rows, the second is tried.
  // The centrings are used with the second form only.
  if (first.present && !first.rows.empty()) {
    if (!first_form(first, g)) return false;
  } else if (second.present && !second.rows.empty()) {
    if (!second_form(second, loop_or_empty(scan, loop_kind::centrings), g)) return false;
  } else {
    return fail(" No symmetry operators have been provided in the MCIF file " + lsu::trim(file_name));
  }
  // Has to precede read_atoms, whose orbit count and occupation factors depend on the operators
  // and multiplicity of the group.
  latx_magnetic_groups::complete_magnetic_group(g);
  if (latx_magnetic_groups::err_magnetic) return false;
  if (!read_irreps(loop_or_empty(scan, loop_kind::irreps), g)) return false;
  if (!read_kvectors(loop_or_empty(scan, loop_kind::kvectors), g)) return false;
  const cif_loop& atoms = loop_or_empty(scan, loop_kind::atom_sites);
  // A file without atoms is valid: group, irreps and propagation vectors are kept, and the moment,
  // constraint and atom type loops are not looked at.
  if (atoms.rows.empty()) return true;
  // The atoms come first because the moments are attached to them by label.
  if (!read_atoms(atoms, g, am) || !read_moments(loop_or_empty(scan, loop_kind::moments), am)) return false;
  const cif_loop& constraints = loop_or_empty(scan, loop_kind::constraints);
  // Set for a loop that is present, even if it has no rows.
  if (constraints.present) g.moment_constraints_given = true;
  if (!read_constraints(constraints, am) || !read_atom_types(loop_or_empty(scan, loop_kind::atom_types), am))
    return false;
  // Comes last because the look-up uses the scattering symbol, which read_atom_types may just have
  // replaced.
  for (int i = 1; i <= am.natoms; ++i)
    am.atoms(i).aux_index[0] = magnetic_form_row(latx_magnetic_groups::get_magnetic_form_key(am.atoms(i).scat_symbol));
  return true;
}

}  // namespace

void Read_Magnetic_CIF(std::string_view file_name, Cell_Type& cell, Magnetic_Space_Group_Type& mgroup,
                       mAtom_List_Type& am) {
  // am is filled in place, so after a failure it may be empty or partly filled, but it never keeps
  // atoms from an earlier read. The function returns nothing; failure is signalled through the
  // error state cleared below.
  am = mAtom_List_Type{};
  latx_magnetic_groups::Reset_Magnetic_Space_Group(mgroup);
  latx_magnetic_groups::Init_Magnetic_Space_Group(mgroup);
  latx_magnetic_groups::init_err_magnetic();
  latx_structure_files::File_List_Type flist;
  latx_structure_files::Read_File_Lines(file_name, flist);
  std::vector<std::string> lines;
  for (int k = 1; k <= flist.nlines; ++k) {
    std::string line = flist.line(k);
    // The scan and the constraint reader split at blanks only, so a tab between a name and its
    // value would hide the value.
    std::replace(line.begin(), line.end(), '\t', ' ');
    lines.push_back(lsu::trim(line));
  }
  cif_scan scan;
  // Reading works on copies. They start from the caller's cell and the freshly initialised group,
  // so what the file omits keeps those values.
  Cell_Type read_cell = cell;
  Magnetic_Space_Group_Type group = mgroup;
  if (!scan_file(lines, scan, group)) {
    // The group goes back to the caller even after a failed scan, with the items read up to that
    // point; the cell is left untouched.
    mgroup = group;
    return;
  }
  const bool filled = fill_records(std::string(file_name), scan, read_cell, group, am);
  mgroup = std::move(group);
  // The cell is replaced only after complete success, while the group above is handed over in
  // either case. A caller must check the error state before using the group.
  if (filled) cell = read_cell;
}

}  // namespace latx_magnetic_structures
