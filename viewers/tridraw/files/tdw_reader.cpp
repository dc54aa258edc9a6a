// The reader of structure-viewer and CFL files.
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"
#include "tdw_atoms.h"
#include "tdw_bonds.h"
#include "tdw_box.h"
#include "tdw_cell.h"
#include "tdw_document.h"
#include "tdw_elements.h"
#include "tdw_files.h"
#include "tdw_magnetic.h"
#include "tdw_polyhedra.h"
#include "tdw_view.h"

namespace tdw_files {

namespace {

namespace doc = tdw_document;
namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
using latx_math_3d::mat3;
using latx_math_3d::vec3;
using tdw_document::colour4;
using tdw_quaternions::quaternion;
using cfloat = std::complex<float>;

// Every keyword of the grammar: a line holding none of them is passed over (in .tdw files, remarked).
const std::vector<std::string_view> known_keywords = {
    "CELL",  "SPACEG", "SPGR",  "GENR",     "BOX",    "BKG",   "ATOM",    "BOND",       "CONN",
    "POLY",  "COLOR",  "RADIUS", "NODISPLAY", "MULTIPLE", "VIEW", "ROTXYZ", "ROTAX",     "SPHER",
    "MOLECULE", "ARROW_DISP", "MAG_STRUCTURE", "LATTICE", "MAGCENT", "K ", "KVECT", "SYMM", "MSYM",
    "U,V,W", "MX,MY,MZ", "SHUB", "SKP", "SCALE", "GROUP", "EDGE", "ENVELOP"};

// ---------------------------------------------------------------- lines and values

// One line as the reader examines it: the text without its leading blanks, a copy in capitals,
// and its number in the file.
struct Line {
  std::string text;
  std::string upper;
  int number = 0;
  bool comment = false;

  // The search is a plain substring match in capitals, so a short keyword is also found inside a
  // longer one: ATOM in MATOM, SPHER in SPHERICAL, EDGE in EDGECOL. Callers tell such pairs apart
  // with a second test or the block state.
  bool holds(std::string_view key) const { return upper.find(key) != std::string::npos; }
  // The text after the first occurrence of the keyword, as written.
  std::string after(std::string_view key) const {
    // The position is found in the capitals copy and applied to the text as written, so both
    // strings must keep the same length, character for character.
    const std::size_t at = upper.find(key);
    return at == std::string::npos ? std::string() : text.substr(at + key.size());
  }
};

Line make_line(const std::string& raw, int number) {
  Line line;
  // Only the first 256 characters of a raw line count. Blanks are removed at both ends, so text[0]
  // is the first visible character and an all-blank line becomes empty.
  line.text = lsu::trim(lsu::adjustl(raw.substr(0, std::min<std::size_t>(raw.size(), 256))));
  line.upper = lsu::u_case(line.text);
  line.number = number;
  line.comment = !line.text.empty() && (line.text[0] == '!' || line.text[0] == '#');
  return line;
}

// The lines of the file with a cursor; a line taken can be put back to be read again.
class Line_Source {
 public:
  // The source keeps a reference to the list, so the list must outlive it.
  explicit Line_Source(const latx_structure_files::File_List_Type& f) : f_(f) {}
  bool next(Line& line) {
    // Lines are numbered from 1, so the last valid position is nlines itself. At the end the
    // cursor stays put and the caller's line is left unchanged.
    if (at_ > f_.nlines) return false;
    line = make_line(f_.line(at_), at_);
    ++at_;
    return true;
  }
  // Steps back one line and must follow a successful next(). The run readers use it to hand the
  // line that ended their run back to handle().
  void put_back() { --at_; }

 private:
  const latx_structure_files::File_List_Type& f_;
  int at_ = 1;
};

// Reads reals in free format, stopping at the first one that is missing, not a number or not finite;
// returns how many were read (those read keep their values, the others theirs).
int read_reals(std::string_view text, std::span<float> values) {
  runtime_format::list_reader r(text, nullptr);
  int n = 0;
  for (float& v : values) {
    // The item is read into a copy, so a failed or non-finite item leaves the slot alone. For "1 2
    // abc" and three slots the result is 2 and the third keeps its old value, which is how callers
    // pass defaults.
    float x = v;
    if (!runtime_format::get_item(r, x) || !std::isfinite(x)) break;
    v = x;
    ++n;
  }
  return n;
}

// Reads one integer in free format.
bool read_integer(runtime_format::list_reader& r, int& value) {
  int x = value;
  if (!runtime_format::get_item(r, x)) return false;
  value = x;
  return true;
}

// Reads one text item of the width.
bool read_text(runtime_format::list_reader& r, std::string& value, std::size_t width) {
  std::string s(width, ' ');
  if (!runtime_format::get_item(r, s)) return false;
  value = s;
  return true;
}

// The blank-separated words of a text (a double-quoted one kept whole), at most ten of 50 characters.
std::vector<std::string> words_of(std::string_view text) {
  // The words are blank-filled to 50 characters beforehand, so callers trim or fit them before
  // use. The count is capped at ten below because it serves as an end position in this array.
  std::array<std::string, 10> words;
  words.fill(std::string(50, ' '));
  int n = 0;
  lsu::getword(text, words, n);
  return {words.begin(), words.begin() + std::min(n, 10)};
}

// A fractional coordinate of a word; false when it is no number or lies beyond the cells a
// structure can refer to.
bool coordinate_of(const std::string& word, float& x) {
  float v = 0.0f;
  // The word must start with a finite number within the limit on either side of zero. x is written
  // only on success, so a rejected word leaves the caller's value alone.
  if (read_reals(word, {&v, 1}) != 1 || std::fabs(v) > latx_math_general::max_fractional_coordinate) return false;
  x = v;
  return true;
}

std::string fit(std::string_view text, std::size_t width) { return lsu::fit_width(text, width); }

// The species of an ATOM or MATOM word: its first two characters, a second one that is no letter
// blanked, so that the charged species the suite's writers give (O-2, S+6, Fe3+, or O- as the
// refinement program shortens O-2) name their element.
std::string species_of(const std::string& word) {
  // Fitting to two characters first makes species[1] exist even for a one-letter word. "O-2" is
  // cut to "O-" and becomes "O ", while "Fe3+" gives "Fe".
  std::string species = fit(word, 2);
  if (!std::isalpha(static_cast<unsigned char>(species[1]))) species[1] = ' ';
  return species;
}

// A line that the suite's other writers give the viewer and that carries nothing for it, passed over
// whole: the title line (TITLE, or TITL as the calculator's CFL files once wrote it, and the structure's
// name, with which the calculator's and the annealing program's files and CFL files begin: its text
// holds no keyword of the viewer), and the stacking vector of the stacking-fault program's commands
// (STACK_VECT).
bool foreign_line(const Line& line) {
  // The word must stand at the start and be followed by a blank, a tab or the end of the line.
  // Without this test a title that happens to contain a keyword such as BOND would be taken for a
  // command.
  for (std::string_view word : {"TITLE", "TITL", "STACK_VECT"})
    if (line.upper.starts_with(word) &&
        (line.upper.size() == word.size() || line.upper[word.size()] == ' ' || line.upper[word.size()] == '\t'))
      return true;
  return false;
}

// ---------------------------------------------------------------- view keywords

// The rotation by angle (degrees) about the axis, and its half-angle form.
quaternion rotation(float angle, const vec3<float>& axis) { return tdw_quaternions::axis_angle_to_quaternion(angle, axis); }

// The four keywords are tested in turn and each replaces the whole rotation, so on a line with
// several of them the last one tested here wins. A line with too few numbers leaves q as it was
// and adds a remark.
void read_view(const Line& line, quaternion& q, std::vector<std::string>& remarks) {
  const auto remark = [&](const char* what) {
    remarks.push_back("Line " + std::to_string(line.number) + ": " + what + ": " + line.text);
  };
  if (line.holds("VIEW")) {
    std::array<float, 3> v{};
    if (read_reals(line.after("VIEW"), v) == 3) {
      const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      if (length > 1.0e-5f) {
        const vec3<float> u = {v[0] / length, v[1] / length, v[2] / length};
        // This is the cross product of z with the wanted direction u, the axis about which z turns
        // onto u by the angle acos(u[2]). VIEW 1 0 0 gives the axis (0,1,0) and 90 degrees; VIEW 0
        // 0 1 gives no axis, and q is kept.
        const vec3<float> axis = {-u[1], u[0], 0.0f};
        if (tdw_elements::vector_length(axis) > 1.0e-5f)
          q = rotation(latx_math_general::acosd_sp(std::clamp(u[2], -1.0f, 1.0f)), axis);
      }
    } else {
      remark("VIEW needs three numbers");
    }
  }
  // The x rotation is innermost in the product and the z rotation outermost. Quaternion products
  // do not commute, so changing this nesting changes the view for the same three angles.
  if (line.holds("ROTXYZ")) {
    std::array<float, 3> a{};
    if (read_reals(line.after("ROTXYZ"), a) == 3)
      q = tdw_quaternions::quaternion_product(
          rotation(a[2], {0, 0, 1}), tdw_quaternions::quaternion_product(rotation(a[1], {0, 1, 0}), rotation(a[0], {1, 0, 0})));
    else
      remark("ROTXYZ needs three angles");
  }
  if (line.holds("ROTAX")) {
    std::array<float, 4> a{};
    if (read_reals(line.after("ROTAX"), a) == 4)
      q = rotation(a[0], {a[1], a[2], a[3]});
    else
      remark("ROTAX needs an angle and three axis components");
  }
  // SPHERICAL is a different keyword, which handle() uses to switch the form of the moment
  // components, so it must not be read as a view with two missing angles.
  if (line.holds("SPHER") && !line.holds("SPHERICAL")) {
    std::array<float, 2> a{};
    if (read_reals(line.after("SPHER"), a) == 2) {
      const float st = latx_math_general::sind_sp(a[0]);
      // The same axis as for VIEW, written for a direction given by its polar angle a[0] and
      // azimuth a[1]. SPHER 90 0 gives the axis (0,1,0) and a turn of 90 degrees, as VIEW 1 0 0
      // does.
      const vec3<float> axis = {-latx_math_general::sind_sp(a[1]) * st, latx_math_general::cosd_sp(a[1]) * st, 0.0f};
      if (tdw_elements::vector_length(axis) > 1.0e-5f) q = rotation(a[0], axis);
    } else {
      remark("SPHER needs two angles");
    }
  }
}

// ---------------------------------------------------------------- the load

// The state of one load.
class Load {
 public:
  // The file counts as CFL when its name holds ".CFL" in either case. The flag's one effect is to
  // silence the remark on lines without a keyword. With a null view the view keywords are not
  // interpreted.
  Load(std::string_view file_name, quaternion* view) : cfl_(lsu::u_case(file_name).find(".CFL") != std::string::npos), view_(view) {}

  void run(Line_Source& source);

 private:
  void handle(Line& line, Line_Source& source);
  void remark(const Line& line, const std::string& what) {
    read_remarks.push_back("Line " + std::to_string(line.number) + ": " + what + ": " + line.text);
  }
  void read_colour(const Line& line);
  void read_generators(const Line& first, Line_Source& source);
  void read_cell(const Line& line);
  void read_atom(const Line& line, std::string_view keyword);
  void read_bond(const Line& line, bool conn);
  void read_poly(const Line& line);
  void read_magnetic(Line& line, Line_Source& source);
  void read_kvectors(const Line& first, std::string_view keyword, Line_Source& source);
  void read_msym_run(const Line& first, Line_Source& source);
  void read_operator_list(Line_Source& source);
  void read_matom(const Line& line);
  void read_skp_terms(const Line& first, Line_Source& source);
  void store_tables_once();

  const bool cfl_;
  quaternion* view_;
  colour4 colour_ = {0.5f, 0.5f, 0.5f, 1.0f};  // the current colour
  // The value stays in force after its line. Atoms and bonds use it only when their own line holds
  // RADIUS, whereas polyhedra and moment envelopes receive it whichever line set it.
  std::optional<float> radius_;                 // the current radius, once a line gave one
  float scale_ = 1.0f;
  bool nodisplay_ = false;                      // of the line in hand
  // True from a MAG_STRUCTURE line or an opening brace to END_MAG_STRUCTURE or a closing brace.
  // Inside, ATOM is not read as a plain atom and SCALE and the magnetic keywords are.
  bool in_block_ = false;
  bool spherical_ = false;
  bool operator_list_ = false;
  bool operator_list_read_ = false;
  // Set by MAGCENT or by a minus sign before the lattice letter. It makes store_tables_once() add
  // the inverted partner of each operator.
  bool centring_doubling_ = false;
  // Set by GROUP, handed to the magnetic atom whose SKP terms are stored next, then cleared.
  bool group_ = false;
  // Set by ATOM lines alone, not by MATOM. While it is false, magnetic atoms are also added as
  // ordinary atoms, and an operator list also supplies the space group.
  bool atom_read_ = false;
  bool matom_read_ = false;
  bool genr_allowed_ = true;
  bool msym_allowed_ = false;
  bool skp_allowed_ = false;
  std::string lattice_;
  std::vector<vec3<float>> kvectors_;
  // symm_ and msym_ grow together, one entry each per operator, and the same index must mean the
  // same operator in both.
  std::vector<std::string> symm_;
  std::vector<std::vector<std::string>> msym_;  // the magnetic operators of each SYMM operator
  // The magnetic atom whose terms are being read.
  std::string matom_label_, matom_species_;
  vec3<float> matom_position_{};
  bool envelop_ = false, edge_ = false, envelope_colour_given_ = false;
  colour4 envelope_colour_{}, edge_colour_{};
};

void Load::run(Line_Source& source) {
  Line line;
  while (source.next(line)) handle(line, source);
  // The limits are set after the last line because the extents are complete only then. In molecule
  // mode they therefore replace the limits of a BOX line.
  if (doc::molecule_mode)
    tdw_view::set_box_limits(doc::atom_extent_min[0], doc::atom_extent_max[0], doc::atom_extent_min[1],
                             doc::atom_extent_max[1], doc::atom_extent_min[2], doc::atom_extent_max[2]);
}

// The tests are not exclusive: one line may hold an object and its attributes. NODISPLAY, COLOR
// and RADIUS are therefore read before the objects, so that an ATOM or BOND line sees the values
// written on it.
void Load::handle(Line& line, Line_Source& source) {
  if (line.text.empty() || line.comment || foreign_line(line)) return;
  const bool known = std::any_of(known_keywords.begin(), known_keywords.end(), [&](std::string_view k) { return line.holds(k); }) ||
                     line.text[0] == '{' || line.text[0] == '}';
  if (!known) {
    if (!cfl_) remark(line, "no keyword of the viewer, passed over");
    return;
  }
  if (line.holds("MOLECULE")) doc::molecule_mode = true;
  if (line.holds("U,V,W") || line.holds("MX,MY,MZ") || line.holds("SHUB")) operator_list_ = true;
  if (line.holds("ARROW_DISP")) doc::arrow_offset = 0.0f;
  if (line.holds("SPHERICAL")) spherical_ = true;
  if (line.holds("GROUP")) group_ = true;
  // Assigned afresh for each line that reaches this point, so the flag never carries over to the
  // next object, unlike the colour and the radius.
  nodisplay_ = line.holds("NODISPLAY");
  if (line.holds("COLOR")) read_colour(line);
  if (line.holds("RADIUS")) {
    float r = 0.0f;
    if (read_reals(line.after("RADIUS"), {&r, 1}) == 1)
      radius_ = r;
    else
      remark(line, "RADIUS needs a number");
  }
  // The number goes straight into scale_, which keeps its value when none can be read. It applies
  // to the next run of SKP lines, after which read_skp_terms() sets it back to 1.
  if (in_block_ && line.holds("SCALE") && read_reals(line.after("SCALE"), {&scale_, 1}) != 1)
    remark(line, "SCALE needs a number");
  // The view is optional: a caller that passed no quaternion keeps its orientation, and the view
  // keywords then have no effect.
  if (view_) read_view(line, *view_, read_remarks);
  if (line.holds("SPACEG") || line.holds("SPGR")) {
    const std::string symbol = fit(lsu::adjustl(line.after(line.holds("SPACEG") ? "SPACEG" : "SPGR")), 80);
    tdw_atoms::set_space_group(symbol);
  }
  // Only the first run of GENR lines defines the group. The run is consumed whole, so the line in
  // hand needs no further handling.
  if (line.holds("GENR") && genr_allowed_) {
    read_generators(line, source);
    return;
  }
  // END_MAG_STRUCTURE contains MAG_STRUCTURE, so without the second test the closing line would
  // open the block again.
  if (line.holds("MAG_STRUCTURE") && !line.holds("END_MAG_STRUCTURE")) in_block_ = true;
  if (line.text[0] == '{') in_block_ = true;
  if (line.holds("END_MAG_STRUCTURE") || line.text[0] == '}') {
    in_block_ = false;
    kvectors_.clear();
    symm_.clear();
    msym_.clear();
  }
  if (line.holds("BKG") && read_reals(line.after("BKG"), doc::background_colour) < 3)
    remark(line, "BKG needs three or four numbers");
  // A BOX line that cannot be used falls back to the default box, so limits from an earlier BOX
  // line do not survive it.
  if (line.holds("BOX")) {
    std::array<float, 6> b{};
    if (read_reals(line.after("BOX"), b) == 6) {
      tdw_view::set_box_limits(b[0], b[1], b[2], b[3], b[4], b[5]);
    } else {
      tdw_box::reset_box();
      remark(line, "BOX needs six numbers, the default box is shown");
    }
  }
  if (line.holds("CELL")) read_cell(line);
  // Inside the block this test would also catch MATOM, which read_matom() handles with its terms.
  if (line.holds("ATOM") && !in_block_) read_atom(line, "ATOM");
  if (line.holds("BOND")) read_bond(line, false);
  if (line.holds("POLY")) read_poly(line);
  if (line.holds("CONN")) read_bond(line, true);
  // This comes last because the magnetic readers may take further lines or put this one back. A
  // line that opens the block also gets here, so keywords written after its brace are read.
  if (in_block_) read_magnetic(line, source);
}

// The current colour: red, green, blue and alpha, the alpha kept when three are given; COLOR alone
// gives the object of its line the current colour.
void Load::read_colour(const Line& line) {
  // The values go directly into the current colour. With 1 0 0 the fourth component keeps its
  // previous value; with no number at all nothing changes and no remark is made.
  const int n = read_reals(line.after("COLOR"), colour_);
  if (n == 1 || n == 2) remark(line, "COLOR needs three or four numbers");
}

// Takes GENR lines as long as they follow each other. A blank line, a comment or another keyword
// ends the run and is put back. refusal() ends its run by the same rule, so the check and the load
// must be changed together.
void Load::read_generators(const Line& first, Line_Source& source) {
  genr_allowed_ = false;
  std::vector<std::string> generators = {fit(lsu::adjustl(first.after("GENR")), 80)};
  Line line;
  while (source.next(line)) {
    if (line.comment || !line.holds("GENR")) {
      source.put_back();
      break;
    }
    if (static_cast<int>(generators.size()) < max_generators)
      generators.push_back(fit(lsu::adjustl(line.after("GENR")), 80));
    else
      remark(line, "more than " + std::to_string(max_generators) + " generators, passed over");
  }
  // The blank symbol goes with the generator list: the group is built from the generators, in
  // place of the one set before.
  tdw_atoms::set_space_group(" ", generators);
}

void Load::read_cell(const Line& line) {
  std::string text = line.after("CELL");
  // Figures in parentheses, such as the uncertainty in 5.43(2), would stop the number reader, so
  // they are blanked first.
  strip_parentheses(text);
  std::array<float, 6> c{};
  if (read_reals(text, c) == 6 && tdw_cell::cell_exists({c[0], c[1], c[2]}, {c[3], c[4], c[5]})) {
    // The cell is created anew before it is filled, so nothing of an earlier cell remains in it.
    // It is reached only after the six values have passed cell_exists().
    doc::doc_cell.emplace();
    latx_crystal_metrics::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, *doc::doc_cell);
    tdw_cell::set_cell_frame({c[0], c[1], c[2]}, {c[3], c[4], c[5]});
    doc::cell_object->nodisplay = nodisplay_;
    doc::cell_object->multiple = line.holds("MULTIPLE");
    if (line.holds("COLOR")) doc::cell_object->colour = colour_;
  } else {
    tdw_cell::set_cell_frame({10, 10, 10}, {90, 90, 90});
    remark(line, "CELL needs six numbers that make a cell, a cell of 10 angstrom is taken");
  }
}

// Serves both ATOM lines and, through read_matom(), MATOM lines, which share the layout of label,
// species and three coordinates. The keyword tells where the text to be split begins.
void Load::read_atom(const Line& line, std::string_view keyword) {
  std::string text = line.after(keyword);
  strip_parentheses(text);
  const std::vector<std::string> words = words_of(text);
  vec3<float> x{};
  if (words.size() < 5 || !coordinate_of(words[2], x[0]) || !coordinate_of(words[3], x[1]) ||
      !coordinate_of(words[4], x[2])) {
    remark(line, "an atom needs a label, a species and three coordinates of at most 1000 cells, passed over");
    return;
  }
  atom_read_ = atom_read_ || keyword == "ATOM";
  // The extents are widened only after all three coordinates were accepted, so a rejected line
  // cannot stretch the box of molecule mode.
  for (int i = 0; i < 3; ++i) {
    doc::atom_extent_min[i] = std::min(doc::atom_extent_min[i], x[i]);
    doc::atom_extent_max[i] = std::max(doc::atom_extent_max[i], x[i]);
  }
  const std::string label = fit(words[0], 10), species = species_of(words[1]);
  // A radius from an earlier line is deliberately not inherited: without RADIUS on this line the
  // element's own radius is used.
  const float radius = line.holds("RADIUS") && radius_ ? *radius_ : tdw_elements::element_radius(species);
  tdw_atoms::add_atom(label, species, x, 0.5f, radius, nodisplay_,
                      line.holds("COLOR") ? std::optional<colour4>(colour_) : std::nullopt);
}

// Reads both rules, which differ in the names: BOND takes labels of up to 10 characters, CONN
// names of 2. Both names and both distances are required; radius and colour come from the line or
// fall back to 1 and to no colour.
void Load::read_bond(const Line& line, bool conn) {
  const std::string text = line.after(conn ? "CONN" : "BOND");
  runtime_format::list_reader r(text, nullptr);
  std::string name1, name2;
  std::array<float, 2> d{};
  const bool names = read_text(r, name1, conn ? 2 : 10) && read_text(r, name2, conn ? 2 : 10);
  int distances = 0;
  for (float& v : d) {
    if (!names || !runtime_format::get_item(r, v) || !std::isfinite(v)) break;
    ++distances;
  }
  // Keeps the largest upper distance of the CONN lines, starting from the 1.9 set before the load.
  // A rule up to 2.4 raises it to 2.4; one up to 1.5 leaves it.
  if (conn && distances >= 2) doc::max_conn_distance = std::max(doc::max_conn_distance, d[1]);
  if (!names || distances < 2) {
    remark(line, std::string(conn ? "CONN" : "BOND") + " needs two names and two distances, passed over");
    return;
  }
  const float radius = line.holds("RADIUS") && radius_ ? *radius_ : 1.0f;
  const std::optional<colour4> colour = line.holds("COLOR") ? std::optional<colour4>(colour_) : std::nullopt;
  if (conn)
    tdw_bonds::add_connection_rule(name1, name2, d[0], d[1], radius, nodisplay_, colour);
  else
    tdw_bonds::add_bond_rule(name1, name2, d[0], d[1], radius, nodisplay_, colour);
}

void Load::read_poly(const Line& line) {
  const std::string text = line.after("POLY");
  runtime_format::list_reader r(text, nullptr);
  std::string label;
  if (!read_text(r, label, 10)) {
    remark(line, "POLY needs a label, passed over");
    return;
  }
  std::array<float, 3> edge_colour{};
  // Components that are not given stay 0. Since EDGECOL contains EDGE, naming an edge colour also
  // turns the edges on.
  if (line.holds("EDGECOL")) read_reals(line.after("EDGECOL"), edge_colour);
  tdw_polyhedra::add_polyhedron(label, nodisplay_, line.holds("COLOR") ? std::optional<colour4>(colour_) : std::nullopt,
                                line.holds("EDGE"), vec3<float>{edge_colour[0], edge_colour[1], edge_colour[2]},
                                radius_);
}

// ---------------------------------------------------------------- the magnetic block

void Load::read_magnetic(Line& line, Line_Source& source) {
  if (line.holds("LATTICE")) {
    const std::string letter = fit(lsu::adjustl(line.after("LATTICE")), 2);
    if (letter[0] == '-') {
      centring_doubling_ = true;
      lattice_ = letter.substr(1, 1);
    } else {
      lattice_ = letter.substr(0, 1);
    }
  }
  if (line.holds("MAGCENT")) centring_doubling_ = true;
  // The blank belongs to the keyword: it keeps a KVECT line from matching here, so that the branch
  // below gets it.
  if (line.holds("K ")) {
    read_kvectors(line, "K", source);
    return;
  }
  if (line.holds("KVECT")) {
    read_kvectors(line, "KVECT", source);
    return;
  }
  if (line.holds("SYMM")) {
    if (static_cast<int>(symm_.size()) < max_symm_operators) {
      symm_.push_back(fit(lsu::adjustl(line.after("SYMM")), 80));
      msym_.emplace_back();
      // MSYM lines are accepted only after a SYMM that was stored. When an operator is passed
      // over, the flag is cleared, so that its MSYM lines do not end up in the row of the operator
      // before it.
      msym_allowed_ = true;
    } else {
      remark(line, "more than " + std::to_string(max_symm_operators) + " operators, passed over");
      msym_allowed_ = false;
    }
  }
  if (line.holds("MSYM") && msym_allowed_) {
    read_msym_run(line, source);
    return;
  }
  // The line in hand may already be the first operator, since its own u,v,w or mx,my,mz text can
  // be what announced the list. It is put back so that the list reader starts with it.
  if (operator_list_ && !operator_list_read_ && symm_.empty()) {
    source.put_back();
    read_operator_list(source);
    return;
  }
  if (line.holds("MATOM")) read_matom(line);
  if (line.holds("SKP")) {
    if (skp_allowed_)
      read_skp_terms(line, source);
    else
      remark(line, "SKP without a magnetic atom before it, passed over");
  }
}

void Load::read_kvectors(const Line& first, std::string_view keyword, Line_Source& source) {
  const std::string key = keyword == "K" ? "K " : "KVECT";
  // Checks and stores one vector. The order of the stored vectors matters, because the first index
  // of an SKP line counts them from 1.
  const auto take = [&](const Line& line) {
    vec3<float> k{};
    if (read_reals(line.after(key), k) != 3)
      remark(line, "a propagation vector needs three numbers, passed over");
    else if (static_cast<int>(kvectors_.size()) >= max_kvectors)
      remark(line, "more than " + std::to_string(max_kvectors) + " propagation vectors, passed over");
    else
      kvectors_.push_back(k);
  };
  take(first);
  Line line;
  while (source.next(line)) {
    if (line.comment || !line.holds(key)) {
      source.put_back();
      return;
    }
    take(line);
  }
}

void Load::read_msym_run(const Line& first, Line_Source& source) {
  // One run belongs to one SYMM, so the permission ends here; an MSYM line met later without a new
  // SYMM is not added to this row.
  msym_allowed_ = false;
  std::vector<std::string>& columns = msym_.back();
  columns.push_back(fit(lsu::adjustl(first.after("MSYM")), 80));
  Line line;
  while (source.next(line)) {
    if (line.comment || !line.holds("MSYM")) {
      source.put_back();
      return;
    }
    if (static_cast<int>(columns.size()) < max_msym_columns)
      columns.push_back(fit(lsu::adjustl(line.after("MSYM")), 80));
    else
      remark(line, "more than " + std::to_string(max_msym_columns) + " magnetic operators of one operator, passed over");
  }
}

// The magnetic part of an operator line: a time-reversal number, a u,v,w text or an mx,my,mz text.
std::string magnetic_part(const std::string& op, const std::string& part) {
  // The caller passes lower-case text, so testing for u is enough. The added ",0.0" is the phase
  // that follows the three components.
  if (part.find('u') != std::string::npos) return part + ",0.0";
  if (part.find("mx") == std::string::npos) {
    int n = 1;
    runtime_format::list_reader r(part, nullptr);
    read_integer(r, n);
    mat3<int> rot{};
    sym::read_xsym(op, 1, rot);
    // A moment is an axial vector, so it transforms with the rotation times its determinant times
    // the time-reversal number. For -x,-y,z with -1 the determinant is 1 and the factor -1, giving
    // u,v,-w; for -x,-y,-z with 1 the factor is -1, giving u,v,w.
    const int factor = latx_math_3d::determ_a_i(rot) * n;
    for (int& e : rot.e) e *= factor;
    std::string text;
    sym::get_symsymbi(rot, {0.0f, 0.0f, 0.0f}, text);
    for (char& c : text) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    return text + ",0.0";
  }
  std::string t = part;
  // Each m becomes a blank that the packing below removes, and the axis letters change to u, v, w:
  // "-mx,my,-mz" ends as "-u,v,-w,0.0".
  for (char& c : t) c = (c == 'm' || c == 'M') ? ' ' : (c == 'x' || c == 'X') ? 'u' : (c == 'y' || c == 'Y') ? 'v' : (c == 'z' || c == 'Z') ? 'w' : c;
  return lsu::trim(lsu::pack_string(t)) + ",0.0";
}

// Reads everything up to the first MATOM line as operators, one per line: a number, which is not
// used, the operator and its magnetic part. Blank lines and comments do not end the list.
void Load::read_operator_list(Line_Source& source) {
  operator_list_read_ = true;
  Line line;
  while (source.next(line)) {
    if (line.upper.find("MATOM") != std::string::npos) {
      source.put_back();
      break;
    }
    if (line.comment || line.text.empty()) continue;
    std::string text = line.text;
    // Cuts a trailing remark. The search starts at the second character because a line beginning
    // with the mark was skipped above.
    if (const std::size_t bang = text.find('!', 1); bang != std::string::npos) text.resize(bang);
    const std::vector<std::string> words = words_of(lsu::l_case(text));
    if (words.size() < 3) {
      remark(line, "an operator line needs a number, an operator and its magnetic part, passed over");
      continue;
    }
    if (static_cast<int>(symm_.size()) >= max_symm_operators) {
      remark(line, "more than " + std::to_string(max_symm_operators) + " operators, passed over");
      continue;
    }
    const std::string op = lsu::trim(words[1]);
    symm_.push_back(fit(op, 80));
    // Each listed operator gets exactly one magnetic operator, so the SKP lines of such a block
    // can name set 1 alone.
    msym_.push_back({fit(magnetic_part(op, lsu::trim(words[2])), 80)});
  }
  // Without ATOM lines no atom depends on an earlier symmetry, so the listed operators also serve
  // as the space group for the atoms that the MATOM lines add.
  if (!atom_read_) tdw_atoms::set_space_group(" ", symm_, true);
}

// Runs at the first MATOM line, when the vectors and operators given before it are collected, and
// passes them on as one table. Later calls return at once.
void Load::store_tables_once() {
  if (matom_read_) return;
  matom_read_ = true;
  if (centring_doubling_) {
    // The count is taken before the loop because symm_ grows inside it; testing against the
    // growing size would never end. The doubled list must fit the limit, otherwise no partner is
    // added.
    const std::size_t n = symm_.size();
    if (2 * n > static_cast<std::size_t>(max_symm_operators)) {
      read_remarks.push_back("The magnetic block holds too many operators to add their inversions");
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        sym::Sym_Oper_Type op;
        sym::read_xsym(symm_[i], 1, op.Rot_Mat, &op.Transl);
        // Negating rotation and translation composes the operator with the inversion: x,y,z+1/2
        // becomes -x,-y,-z-1/2. The magnetic operators are copied unchanged, since an inversion
        // does not alter an axial moment.
        for (int& e : op.Rot_Mat.e) e = -e;
        for (float& t : op.Transl) t = -t;
        std::string text;
        sym::get_symsymbi(op.Rot_Mat, op.Transl, text);
        symm_.push_back(fit(text, 80));
        msym_.push_back(msym_[i]);
      }
    }
  }
  // The row of the last operator decides how many magnetic sets there are. Shorter rows are filled
  // with blanks. read_skp_terms() takes its index limit by the same rule.
  const int nset = msym_.empty() ? 0 : static_cast<int>(msym_.back().size());
  const int nsym = static_cast<int>(symm_.size());
  latx::barray2<std::string> table(nsym, nset);
  for (int i = 1; i <= nsym; ++i)
    for (int l = 1; l <= nset; ++l) {
      // The table counts from 1 and the vectors from 0, hence the shifts by one.
      const std::vector<std::string>& columns = msym_[static_cast<std::size_t>(i - 1)];
      table(i, l) = l <= static_cast<int>(columns.size()) ? columns[static_cast<std::size_t>(l - 1)] : std::string(80, ' ');
    }
  tdw_magnetic::store_magnetic_structure(lattice_.empty() ? "P" : lattice_, kvectors_, symm_, table,
                                         static_cast<int>(kvectors_.size()), nsym, nset);
}

// Stores the tables if that is still to be done, then makes this atom the owner of the SKP lines
// that follow. The atom itself is added later, with its terms, by read_skp_terms().
void Load::read_matom(const Line& line) {
  store_tables_once();
  std::string text = line.after("MATOM");
  strip_parentheses(text);
  const std::vector<std::string> words = words_of(text);
  vec3<float> x{};
  const bool placed = words.size() >= 5 && coordinate_of(words[2], x[0]) && coordinate_of(words[3], x[1]) &&
                      coordinate_of(words[4], x[2]);
  if (!placed) {
    remark(line, "a magnetic atom needs a label, a species and three coordinates of at most 1000 cells, passed over");
    // Without this the SKP lines of a rejected atom would be attached to the previous one; now
    // they are remarked and passed over.
    skp_allowed_ = false;
    return;
  }
  matom_label_ = fit(words[0], 10);
  matom_species_ = species_of(words[1]);
  matom_position_ = x;
  skp_allowed_ = true;
  // The terms take the current colour, so without COLOR it is set to that of the element, and a
  // colour left from an earlier object does not leak into the moments.
  if (!line.holds("COLOR")) colour_ = tdw_elements::element_colour(matom_species_);
  if (!atom_read_) read_atom(line, "MATOM");
  envelop_ = line.holds("ENVELOP");
  edge_ = line.holds("EDGE");
  std::array<float, 3> edge{};
  if (line.holds("EDGECOL")) read_reals(line.after("EDGECOL"), edge);
  edge_colour_ = {edge[0], edge[1], edge[2], 1.0f};
  // All four components are required here. With fewer the envelope colour counts as not given and
  // is passed on as absent.
  if (line.holds("ENVELOPCOL")) envelope_colour_given_ = read_reals(line.after("ENVELOPCOL"), envelope_colour_) == 4;
}

// Collects the run of SKP lines of one magnetic atom, then hands atom, terms and settings over in
// a single call. A rejected line costs its own term, not the others.
void Load::read_skp_terms(const Line& first, Line_Source& source) {
  std::vector<tdw_magnetic::Skp_Term> terms;
  const auto take = [&](const Line& line) {
    // The lines after the first do not pass through handle(), so their colour must be read here.
    // It holds for this term and those after it.
    if (line.holds("COLOR")) read_colour(line);
    std::string text = line.after("SKP");
    strip_parentheses(text);
    runtime_format::list_reader r(text, nullptr);
    tdw_magnetic::Skp_Term t;
    std::array<float, 7> v{};
    int n = 0;
    if (read_integer(r, t.k_index) && read_integer(r, t.msym_index))
      for (float& x : v) {
        if (!runtime_format::get_item(r, x) || !std::isfinite(x)) break;
        ++n;
      }
    const int nk = static_cast<int>(kvectors_.size());
    const int nset = msym_.empty() ? 0 : static_cast<int>(msym_.back().size());
    // Six values are the real and imaginary parts of three components. The seventh, the phase, may
    // be missing and is then 0.
    if (n < 6) return remark(line, "SKP needs two indices, six components and a phase, passed over");
    // The refinement program gives an atom that carries no moment (a nuclear atom of a nuclear and
    // magnetic phase) operator set 0 and zero components: no term, and nothing to remark.
    if (t.msym_index == 0 && std::all_of(v.begin(), v.begin() + 6, [](float x) { return x == 0.0f; })) return;
    // Both indices count from 1. The test comes after the one for zero moments, because operator
    // set 0 would otherwise be remarked here.
    if (t.k_index < 1 || t.k_index > nk || t.msym_index < 1 || t.msym_index > nset)
      return remark(line, "SKP names a propagation vector or magnetic operator the block does not hold, passed over");
    if (static_cast<int>(terms.size()) >= max_skp_terms)
      return remark(line, "more than " + std::to_string(max_skp_terms) + " terms of one atom, passed over");
    vec3<float> re = {v[0], v[1], v[2]}, im = {v[3], v[4], v[5]};
    if (spherical_) {
      // Turns a spherical moment into components along the cell edges: first Cartesian, then
      // fractional through the cell matrix, then multiplied by the edge lengths to restore the
      // unit. In a cubic cell of 10, a Cartesian 2 becomes 0.2 and then 2 again. Without a cell
      // the Cartesian values are returned.
      const auto along_edges = [](const vec3<float>& m) {
        vec3<float> cart{};
        latx_math_3d::get_cart_from_spher_sp(m[0], m[2], m[1], cart, "D");
        if (!doc::doc_cell) return cart;
        const vec3<float> f = latx_math_3d::matmul(doc::doc_cell->Orth_Cr_cel, cart);
        return vec3<float>{f[0] * doc::doc_cell->lengths[0], f[1] * doc::doc_cell->lengths[1], f[2] * doc::doc_cell->lengths[2]};
      };
      re = along_edges(re);
      im = along_edges(im);
    }
    for (int i = 0; i < 3; ++i) t.sk[static_cast<std::size_t>(i)] = cfloat(re[i], im[i]);
    t.phase = n == 7 ? v[6] : 0.0f;
    t.colour = colour_;
    terms.push_back(t);
  };
  take(first);
  Line line;
  while (source.next(line)) {
    if (line.comment || !line.holds("SKP")) {
      source.put_back();
      break;
    }
    take(line);
  }
  std::optional<tdw_magnetic::Envelope_Settings> envelope;
  if (envelop_)
    envelope = tdw_magnetic::Envelope_Settings{
        .envelope_colour = envelope_colour_given_ ? std::optional<colour4>(envelope_colour_) : std::nullopt,
        .edge = edge_,
        .edge_colour = edge_colour_,
        .radius = radius_};
  // An atom whose lines gave no usable term, for instance a nuclear one with zero moments, gets no
  // magnetic entry.
  if (!terms.empty())
    tdw_magnetic::add_magnetic_atom(matom_label_, matom_species_, matom_position_, terms, scale_, false, group_, envelope);
  // The settings apply to one atom, so they return to their defaults here. A separate SKP line
  // then needs a new MATOM before it.
  skp_allowed_ = false;
  envelope_colour_given_ = false;
  group_ = false;
  scale_ = 1.0f;
}

// ---------------------------------------------------------------- the check before a load

// Why the file cannot be loaded, blank when it can: it must hold a cell, and every space group it
// names must be one the symmetry module builds.
std::string refusal(const latx_structure_files::File_List_Type& f) {
  bool cell = false;
  std::vector<std::string> generators;
  bool genr_run_done = false;
  for (int k = 1; k <= f.nlines; ++k) {
    const Line line = make_line(f.line(k), k);
    if (line.comment || line.text.empty()) {
      // A blank or comment line ends a started GENR run here too, matching read_generators(), so
      // the generators tested are those the load will use.
      if (!generators.empty()) genr_run_done = true;
      continue;
    }
    if (line.holds("CELL")) {
      std::string text = line.after("CELL");
      strip_parentheses(text);
      std::array<float, 6> c{};
      // One usable CELL line anywhere is enough; a bad one does not cancel a good one.
      cell = cell || (read_reals(text, c) == 6 && tdw_cell::cell_exists({c[0], c[1], c[2]}, {c[3], c[4], c[5]}));
    }
    if (line.holds("SPACEG") || line.holds("SPGR")) {
      sym::Space_Group_Type g;
      const std::string symbol = fit(lsu::adjustl(line.after(line.holds("SPACEG") ? "SPACEG" : "SPGR")), 80);
      sym::Set_SpaceGroup(symbol, g);
      if (sym::err_symm)
        return " The space group of line " + std::to_string(k) + " cannot be built: " + lsu::trim(symbol);
    }
    if (line.holds("GENR") && !genr_run_done) {
      generators.push_back(fit(lsu::adjustl(line.after("GENR")), 80));
    } else if (!generators.empty()) {
      genr_run_done = true;
    }
  }
  if (!generators.empty()) {
    sym::Space_Group_Type g;
    // The load passes over generators beyond the limit, so the check cuts the list in the same way
    // before building the group.
    if (static_cast<int>(generators.size()) > max_generators) generators.resize(max_generators);
    sym::Set_SpaceGroup(" ", g, generators, static_cast<int>(generators.size()), "GEN");
    if (sym::err_symm) return " The generators of the space group cannot build a group: " + lsu::trim(sym::err_symm_mess);
  }
  if (!cell) return " The file gives no cell (a CELL line of six numbers that make a cell)";
  return "";
}

}  // namespace

void strip_parentheses(std::string& text) {
  for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(', open)) {
    const std::size_t close = text.find(')', open);
    if (close == std::string::npos) return;
    // The characters are overwritten, not erased, so neighbouring values stay separated: "0.25(3)
    // 0.5" still reads as 0.25 and 0.5. Text after an unclosed parenthesis is left as it stands.
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(open), text.begin() + static_cast<std::ptrdiff_t>(close) + 1, ' ');
  }
}

// Reads the lines, checks them, resets the document and only then loads. Both failure exits come
// before the reset and set read_refused and read_message; smaller problems end up in read_remarks
// and do not stop the load.
void read_structure_file(std::string_view file_name, quaternion* view_quaternion, bool retry) {
  read_refused = false;
  read_message.clear();
  read_remarks.clear();
  latx_structure_files::File_List_Type f;
  // With retry the file is tried up to ten times, otherwise once. The error flag is cleared before
  // each attempt, so after the loop it tells the outcome of the last one.
  for (int attempt = 1; attempt <= (retry ? 10 : 1); ++attempt) {
    latx_structure_files::init_err_strfiles();
    latx_structure_files::Read_File_Lines(lsu::trim(file_name), f);
    if (!latx_structure_files::err_strfiles) break;
  }
  if (latx_structure_files::err_strfiles || f.nlines == 0) {
    std::error_code ec;
    const std::filesystem::path path(lsu::trim(file_name));
    // Used to word the message: an existing regular file of size 0 is reported as empty, other
    // failures as unreadable. The error code overloads keep a missing path from throwing.
    const bool empty = std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 && !ec;
    read_refused = true;
    read_message = " The file " + lsu::trim(file_name) +
                   (empty ? " is empty: it holds no structure and is not loaded" : " cannot be read");
    return;
  }
  if (const std::string why = refusal(f); !why.empty()) {
    read_refused = true;
    read_message = why + " (" + lsu::trim(file_name) + "): the file is not loaded";
    return;
  }
  // The extents start reversed, maximum below minimum, so that atoms narrow them to their real
  // range: a first x of 0.25 sets both ends to 0.25.
  doc::atom_extent_max = {-2.0f, -2.0f, -2.0f};
  doc::atom_extent_min = {2.0f, 2.0f, 2.0f};
  doc::arrow_offset = -0.5f;
  doc::molecule_mode = false;
  doc::max_conn_distance = 1.9f;
  // The group for a file that names none. It must be set before the lines are read, as a SPGR or
  // GENR line replaces it.
  tdw_atoms::set_space_group("P 1");
  tdw_box::reset_box();
  tdw_atoms::clear_atoms();
  tdw_bonds::clear_bonds();
  tdw_magnetic::clear_magnetic_atoms();
  tdw_polyhedra::clear_polyhedra();
  tdw_magnetic::free_magnetic_structure();
  if (view_quaternion) *view_quaternion = tdw_quaternions::identity_quaternion;
  Line_Source source(f);
  Load load(file_name, view_quaternion);
  load.run(source);
}

}  // namespace tdw_files
