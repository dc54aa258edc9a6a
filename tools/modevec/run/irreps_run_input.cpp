// The keyword input of the irreps program: every line is read once, in file
// order, and the KVEC line runs the group and irreps steps.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "irreps_little_group.h"
#include "irreps_records.h"
#include "irreps_representations.h"
#include "irreps_run.h"
#include "irreps_sites.h"
#include "latx_kvector_groups.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace irreps_run {

namespace lsu = latx_string_utilities;
namespace rec = irreps_records;
using runtime_format::format_line;

namespace {

// The fractions that a component of k close to them is taken for.
constexpr std::array<float, 11> K_Fractions{0.5f,     1.0f / 3, 2.0f / 3, 0.25f,  0.75f, 1.0f / 6,
                                            5.0f / 6, 0.125f,   0.375f,   0.625f, 0.875f};

// The bound of the components of a propagation vector (excluded).
constexpr float Max_K_Component = 10.0f;

// The text from column col (counted from 1) of a line, empty past its end.
std::string from_column(const std::string& line, std::size_t col) {
  // The test keeps substr from throwing when the line is shorter than col. For "KVEC 0.5 0 0" and
  // column 6 the result is "0.5 0 0"; for a bare "KVEC" it is empty.
  return col - 1 < line.size() ? line.substr(col - 1) : std::string();
}

void write_reader_banner() {
  const std::string frame = "   " + std::string(53, '+');
  rec::write_listing(" ");
  rec::write_listing("");
  rec::write_listing(frame);
  rec::write_listing("   ");
  rec::write_listing("   +++       MODEVEC: IRREPS AND BASIS FUNCTIONS         +++");
  rec::write_listing(frame);
  rec::write_listing("");
  rec::write_listing("  The calculation of the IRREPS of the little group is based in ");
  rec::write_listing("  the procedure of ZAK provided within the program KAREP       ");
  rec::write_listing("  J. Zak: representations of space groups by extension and induction along a chain of subgroups");
  rec::write_listing("  The program is built on the crystallographic library Lattix");
  rec::write_listing("  Modevec, version 1.0: the irreps and basis-function program of the suite");
  rec::write_listing(" ");
}

// stop_program only marks the run as stopped and control comes back, so a caller must return by
// itself after fail. The loop of Read_Input sees the mark before it takes the next line.
void fail(const std::string& message) {
  rec::write_both(message);
  rec::stop_program();
}

// Takes the symbol from the 20 columns after the keyword and looks up its generators. Spgr_Given
// is set whether or not the tables know the symbol, while Gen_Known tells whether a generator list
// is at hand; kvec_line chooses its route from the two.
void space_group_line(const std::string& line) {
  rec::Spg_Symbol = lsu::fit_width(lsu::adjustl(lsu::fit_width(from_column(line, 6), 20)), 20);
  rec::write_listing(" => Symbol of the space group: " + lsu::trim(rec::Spg_Symbol));
  rec::Spgr_Given = true;
  // Generators from an earlier GEN line or an earlier symbol no longer count once a new symbol is
  // given.
  rec::Gen_Known = false;
  std::string generators;
  latx_symmetry_tables::get_generators(rec::Spg_Symbol, generators);
  // A symbol outside the tables is not an error here: Gen_Known stays false and the symbol itself
  // is handed on at KVEC.
  if (latx_symmetry_tables::err_symtab) return;
  lsu::assign_text(rec::Gen_List, lsu::adjustl(generators));
  rec::write_listing(" => The given space group " + lsu::trim(rec::Spg_Symbol) +
                     " is standard, IT generators will be used ");
  rec::write_listing(" => List of space group generators: " + lsu::trim(rec::Gen_List));
  rec::Gen_Known = true;
}

// The generators follow the keyword, whatever the blanks between them.
void generators_line(const std::string& line) {
  // cutst takes the keyword off in place, so it works on a copy and the stored input line stays as
  // it was read.
  std::string text = line;
  lsu::cutst(text);
  lsu::assign_text(rec::Gen_List, text);
  rec::write_listing(" => List of space group generators: " + lsu::trim(rec::Gen_List));
  rec::Gen_Known = true;
}

// Checks and stores k, then obtains the little group with its irreps, and last builds G_k a second
// way for the sites. Each failure returns before Kvec_Given is set, so no ATOM or SUBL line can
// work on a half-built group.
void kvec_line(const std::string& line, int number, const std::vector<std::string>& lines) {
  float k[3] = {0.0f, 0.0f, 0.0f};
  std::string message;
  if (const int status = runtime_format::read_list(from_column(line, 6), &message, k[0], k[1], k[2]);
      status != runtime_iostat::iostat_ok) {
    fail(" => Error reading the components of the propagation vector in: " + lsu::trim(line));
    // Only a bad field comes with a message that says more than the line above; for other
    // failures, such as too few numbers, the line itself is the report.
    if (status == runtime_iostat::iostat_bad_field) rec::write_both(rec::input_error(number, "KVEC: " + message));
    return;
  }
  // All three components are tested for nan and infinity before any range test, so such a value
  // gets its own message and not the one about the bounds.
  for (int c = 0; c < 3; ++c)
    if (!std::isfinite(k[c])) {
      fail(rec::input_error(number, "the component " + std::to_string(c + 1) +
                                        " of the propagation vector of KVEC is not a finite number"));
      return;
    }
  // A component is a fraction of a reciprocal lattice vector: one of 10 or
  // more stands for a vector of the first zones that the user means, and the
  // listings hold components below 10.
  for (int c = 0; c < 3; ++c)
    if (!(std::fabs(k[c]) < Max_K_Component)) {
      fail(rec::input_error(number, "the component " + std::to_string(c + 1) + " of the propagation vector of KVEC, " +
                                        lsu::trim(runtime_format::free_form(k[c])) + ", is not between -10 and 10"));
      return;
    }
  // Snaps decimals to the fraction they stand for, keeping the sign: 0.333 differs from 1/3 by
  // 0.00033 and becomes 1/3, and -0.667 becomes -2/3. Left as typed, 0.333 would give a phase of
  // 0.999 for a translation of 3 instead of 1. A component such as 1.333 stays as typed, since the
  // fractions are all below 1.
  for (float& c : k)
    for (float f : K_Fractions)
      if (std::fabs(std::fabs(c) - f) <= 0.001f) {
        c = std::copysign(f, c);
        // The fractions lie at least 0.04 apart, so no second one can fit within 0.001.
        break;
      }
  rec::Kvec = {k[0], k[1], k[2]};
  const std::string text = lsu::trim(line);
  // The label is simply the last two characters of the trimmed line, so it has to be the last
  // thing written there: "KVEC 0.5 0 0 GM" gives "GM", and a single letter X gives " X" with the
  // blank before it.
  rec::Kvec_Label = lsu::fit_width(text.size() >= 2 ? text.substr(text.size() - 2) : text, 5);
  rec::write_listing(format_line("(a,3f8.4)", " => Propagation vector: ", k[0], k[1], k[2]));
  rec::write_listing(" => BZ-point labelled as " + rec::Kvec_Label.substr(0, 2));
  // Either source is enough: a symbol that the tables do not know still passes, because Spgr_Given
  // is set for it.
  if (!rec::Gen_Known && !rec::Spgr_Given) {
    rec::write_listing(" => No information on space group is given, please provide SPGR/GEN before KVEC !");
    rec::write_console(" => No information on space group is given, please provide SPGR/GEN before KVEC !");
    rec::stop_program();
    return;
  }

  if (rec::Irreps_Given) {
    if (rec::Full_Group_IR) {
      rec::write_listing(" => The full representations of the space group are read from the input file ");
      rec::write_listing(
          "    Normally they have been read from the Physically Irreducible Representations database: PIR_data.txt");
      rec::write_listing("    (a database of physically irreducible representations of the space groups)");
    } else {
      rec::write_listing(" => The representations of Gk are read from the input file ");
    }
    irreps_representations::Given_Group_Irreps(rec::Listing_Unit, rec::Kvec, rec::Kvec_Label, rec::Spg_Symbol, lines,
                                               static_cast<int>(lines.size()));
  } else {
    rec::write_listing(" => The representations of Gk will be calculated ");
    namespace lg = irreps_little_group;
    // Whenever a symbol was given, the symbol is passed on, with an extra argument when generators
    // are known too. Gen_List is passed, with the flag true, only for an input that has GEN and no
    // SPGR.
    if (rec::Gen_Known && rec::Spgr_Given)
      lg::little_group_of_k(rec::Listing_Unit, rec::Kvec, 0, rec::Kvec_Label, rec::Spg_Symbol, false,
                            std::string_view(rec::Spg_Symbol));
    else if (rec::Gen_Known)
      lg::little_group_of_k(rec::Listing_Unit, rec::Kvec, 0, rec::Kvec_Label, rec::Gen_List, true);
    else
      lg::little_group_of_k(rec::Listing_Unit, rec::Kvec, 0, rec::Kvec_Label, rec::Spg_Symbol, false);
  }
  // Both routes report failure through the stop flag and not through a result. The steps below
  // read the space group and must not run after a failure.
  if (rec::Run_Stopped) return;

  // The lattice letter decides which translations the site analysis accepts as lattice
  // translations, so it has to be set before the first ATOM or SUBL line.
  rec::Lat_Symbol = lsu::fit_width(rec::SpG.Latt_Symb, 1);
  rec::Site_Atom_Oper.fill(std::string(60, ' '));
  rec::Site_Atom_Symb.fill(std::string(60, ' '));
  irreps_representations::Write_Irreps_Symbolic();
  rec::write_listing("");
  rec::write_listing("");
  rec::write_listing(" => Alternative evaluation of the propagation vector group. ");
  rec::write_listing("    The ordering of the symmetry operators may be different ");
  rec::write_listing("    than the sequence numbering given above                 ");
  rec::write_listing("    --------------------------------------------------------");
  // The group is built from the space group and k settled above, so this cannot move ahead of the
  // little-group step.
  latx_kvector_groups::Build_Group_Of_K(rec::Kvec, rec::SpG, rec::Gk);
  latx_kvector_groups::Write_Group_K(rec::Gk, rec::Listing_Unit);
  // This flag chooses between real signs and complex phases in the site analysis, and between the
  // two closing texts of the general information.
  rec::K_Equiv_MinusK = rec::Gk.minus_k_equivalent;
  // Set last, as it is what lets ATOM and SUBL lines through.
  rec::Kvec_Given = true;
}

// The operators of G_k are needed to build sites.
bool after_kvec(const std::string& line) {
  if (rec::Kvec_Given) return true;
  fail(" => ATOM and SUBL lines must follow the KVEC line: " + lsu::trim(line));
  return false;
}

}  // namespace

// Works in two passes: the whole file is first taken into memory and its channel closed, then the
// lines are interpreted in order. Blocks and SUBL need this, as their handlers look at the lines
// that follow by index.
void Read_Input(int n) {
  rec::init_irreps_records();
  irreps_sites::Split_Notes.clear();
  write_reader_banner();
  if (!rec::Input_Name.empty()) rec::write_listing(" => Input file: " + rec::Input_Name);
  if (!rec::Input_Note.empty()) rec::write_listing(rec::Input_Note);

  // The lines left-adjusted, and as written for the position lines of SUBL, whose x begins in
  // column 5 of the line itself.
  std::vector<std::string> lines, written;
  std::string record;
  // n is an upper bound; a read that fails earlier ends the loop, and the lines read so far are
  // used.
  for (int i = 1; i <= n && runtime_units::read_line(rec::Input_Unit, record) == runtime_iostat::iostat_ok; ++i) {
    if (record.size() > static_cast<std::size_t>(rec::Line_Width))
      record.resize(static_cast<std::size_t>(rec::Line_Width));
    // A tab between the words of a line separates them as a blank does.
    std::replace(record.begin(), record.end(), '\t', ' ');
    // Both lists get an entry for every record, blank ones included, so that index i stands for
    // line i + 1 of the file in each of them.
    written.push_back(lsu::trim(record));
    lines.push_back(lsu::trim(lsu::adjustl(record)));
  }
  runtime_units::close(rec::Input_Unit);
  // This is a setting of the library, not an argument, so it is made before the first keyword
  // starts any comparison of coordinates.
  latx_math_general::set_epsg(0.001f);

  // Handlers signal failure only through Run_Stopped, so it is tested before each line; the lines
  // after a failure are not interpreted.
  for (std::size_t i = 0; i < lines.size() && !rec::Run_Stopped; ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // 13 is the length of FULL_GROUP_IR, the longest keyword. The limit also serves a line without
    // blanks, where find returns npos.
    const std::string keyword = lsu::u_case(line.substr(0, std::min<std::size_t>(line.find(' '), 13)));
    const int number = static_cast<int>(i) + 1;
    if (keyword == "TITLE") {
      rec::Title = lsu::fit_width(lsu::adjustl(from_column(line, 6)), 132);
      rec::write_listing(" => Title:" + lsu::trim(rec::Title));
    } else if (keyword == "SPGR") {
      space_group_line(line);
    } else if (keyword == "GEN") {
      generators_line(line);
    } else if (keyword == "LITTLE_GROUP" || keyword == "FULL_GROUP_IR") {
      // After KVEC the operators and irreps are already listed and in use.
      if (rec::Kvec_Given) {
        fail(" => LITTLE_GROUP and FULL_GROUP_IR blocks must come before the KVEC line: " + line);
        break;
      }
      rec::Irreps_Given = true;
      if (keyword == "FULL_GROUP_IR") rec::Full_Group_IR = true;
      irreps_representations::Read_Irreps_Block(lines, number);
    } else if (keyword == "KVEC") {
      kvec_line(line, number, lines);
    } else if (keyword == "BASIR") {
      // AXI and CEL are found anywhere in the line, in either order and also inside a longer word
      // such as AXIAL. An option that is absent leaves its setting as it was.
      if (line.find("AXI") != std::string::npos) rec::Polar_Vectors = 0;
      if (line.find("CEL") != std::string::npos) rec::Reduce_To_Cell = true;
      rec::Basir_Given = true;
    } else if (keyword == "ATOM") {
      if (after_kvec(line)) irreps_sites::Atom_Line(line, number);
    } else if (keyword == "SUBL") {
      // There is no final else: lines that belong to a SUBL or a block come through this loop as
      // well, and one starting with, say, "0.25" matches no keyword and passes without effect.
      if (after_kvec(line)) irreps_sites::Sublattice_Line(lines, written, number);
    }
  }
  if (!rec::Run_Stopped && rec::Atoms_Given) irreps_sites::Write_Atoms_Listing();
}

}  // namespace irreps_run
