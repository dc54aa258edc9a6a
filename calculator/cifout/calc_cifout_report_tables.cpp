// The sections of the structural report after Table 1: the atom Tables 2
// and 3, the geometry Tables 4 to 7 with their symmetry footnotes, the
// structure picture, and the pieces of running text (space-group subscripts,
// the cell sentence, the fixed paragraph of the benchtop diffractometer),
// with the LaTeX preamble and end.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "calc_cifout.h"
#include "calc_help.h"

#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_cif_values.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace calc_cifout {

namespace cs = calc_state;
namespace st = calc_settings;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
namespace rf = runtime_format;

namespace {

// The angstrom and degree signs: in UTF-8 in the HTML report, which says so,
// in Latin-1 in the text report and the LaTeX one, which reads Latin-1.
const std::string A_sign = "\xC5";
// Both Latin-1 constants hold one byte where their UTF-8 counterparts hold two. Using one in the
// wrong report would give an invalid sequence in the HTML or two stray characters in the text and
// LaTeX reports.
const std::string Deg_sign = "\xB0";
const std::string A_html = "\xC3\x85";
const std::string Deg_html = "\xC2\xB0";

void w(int unit, std::string_view text) { write_report_line(unit, text); }
std::string t(std::string_view text) { return lsu::trim(text); }

// The names of the data blocks given (1 for the first data_ line of the
// lines), in the file's order: "one", "one and two", "one, two and three";
// the name given when the lines hold at most one block or none is named.
std::string names_of_blocks(const std::vector<std::string>& lines, const std::set<std::size_t>& blocks,
                            const std::string& single) {
  // The test for a data block here has to stay the same as the one in scan_archive_loop, because
  // the block numbers handed in are counted there. Block b is then element b - 1 of this list.
  std::vector<std::string> names;
  for (const std::string& l : lines)
    if (const std::string head = t(lsu::adjustl(l)); head.starts_with("data_")) names.push_back(head.substr(5));
  // A file with one block needs no choice, so the caller's own name for it is used even if the
  // rows were counted under another number.
  if (names.size() <= 1) return single;
  std::vector<std::string> held;
  // The set is walked in ascending order, which is what puts the names in file order. Number 0,
  // given to rows that stand before the first data_ line, has no name and is passed over.
  for (const std::size_t b : blocks)
    if (b >= 1 && b <= names.size()) held.push_back(names[b - 1]);
  if (held.empty()) return single;
  std::string text = held[0];
  // The last name is joined with "and", the ones before it with a comma. With three names, i = 1
  // gives ", " and i = 2 gives " and "; with two names, i = 1 is already the last.
  for (std::size_t i = 1; i < held.size(); ++i) text += (i + 1 == held.size() ? " and " : ", ") + held[i];
  return text;
}

// The 12-character field shared by the columns of Tables 2 and 3 and the numeric columns of Table
// 7.
std::string f12(std::string_view text) { return fit_characters(text, 12); }

// The field of a row under its item name, "?" when its loop has none.
std::string field(const Cif_Loop& loop, const std::vector<std::string>& row, std::string_view name) {
  // The loop stores its item names in lower case, so the name asked for is lowered first. Callers
  // may therefore write it with the capitals of the dictionary, as in _geom_hbond_distance_DH.
  const int k = loop.column(lsu::l_case(name));
  return k >= 0 && std::size_t(k) < row.size() ? row[std::size_t(k)] : std::string("?");
}

}  // namespace

// ---------------------------------------------------------- the loop scan

int Cif_Loop::column(std::string_view name) const {
  // The comparison is exact and the stored names are in lower case, so a direct caller must pass a
  // lower-case name. The result is -1 when no scanned loop has the item, and callers test for this
  // before indexing a row.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return int(i);
  return -1;
}

// Finds the last loop whose first row is at or before the given row. With heads {0, 5} and blocks
// {1, 3}, row 4 belongs to block 1 and row 5 to block 3. When a loop without rows shares its head
// with the next loop, the later one wins, which is right because the empty loop owns no row.
std::size_t Cif_Loop::block_of_row(std::size_t row) const {
  std::size_t block = 0;
  for (std::size_t h = 0; h < heads.size() && heads[h] <= row; ++h) block = blocks[h];
  return block;
}

// Gathers the loops of the file that contain the wanted item into one table, whichever data block
// they stand in. The heads and blocks vectors grow together, one element a loop, and remember
// where each loop begins among the rows and which block it came from. If no loop matches, the
// result has no names, rows or heads.
Cif_Loop scan_archive_loop(const std::vector<std::string>& lines, std::string_view name) {
  Cif_Loop loop;
  const std::string wanted = lsu::l_case(name);
  std::size_t block = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string head = lsu::trim(lsu::adjustl(lines[i]));
    // Blocks are counted from 1, so 0 marks rows found before any data_ line. The count has to be
    // raised before the test for loop_ below, which skips the rest of the pass for other lines.
    if (head.starts_with("data_")) ++block;
    if (lsu::l_case(head) != "loop_") continue;
    std::vector<std::string> names;
    std::size_t j = i + 1;
    for (; j < lines.size() && lsu::adjustl(lines[j]).starts_with("_"); ++j) {
      const std::string item = lsu::trim(lsu::adjustl(lines[j]));
      // An item name ends at the first blank or tab, so a comment or value after it on the line is
      // not taken into the name.
      names.push_back(lsu::l_case(item.substr(0, item.find_first_of(" \t"))));
    }
    // A loop of another kind is left without moving i, and its remaining lines go through the
    // ordinary scan. Data blocks that begin after it are therefore still counted.
    if (std::find(names.begin(), names.end(), wanted) == names.end()) continue;
    // The columns of this loop among those of every loop of the kind: a
    // loop of another data block may hold other items, or the same in
    // another order.
    std::vector<std::size_t> place;
    // Builds the map from the position of a word in this loop to its column in the merged table.
    // If the first loop lists label, x and the second x, label, the second gets place = {1, 0},
    // and its first word goes to column 1.
    for (const std::string& n : names) {
      int k = loop.column(n);
      if (k < 0) {
        k = int(loop.names.size());
        loop.names.push_back(n);
        // Rows already read are widened together with the names. This keeps all rows as long as
        // the name list, which code that indexes a row directly with a column number relies on.
        for (auto& row : loop.rows) row.push_back("?");
      }
      place.push_back(std::size_t(k));
    }
    // The head is recorded before the rows are read and even if none follow, so that a loop
    // without rows still gets its column header in the atom table.
    loop.heads.push_back(loop.rows.size());
    loop.blocks.push_back(block);
    // One row a line: a row cut short reads "?" in its missing fields and
    // leaves the rows after it as they are.
    for (; j < lines.size(); ++j) {
      const std::string row = lsu::trim(lsu::adjustl(lines[j]));
      // A row is recognised only by what it is not: a blank line, an item name, a new loop or
      // block, a text field or a comment ends the loop. Rows after such a line are not taken up
      // again.
      if (row.empty() || row.starts_with("_") || lsu::l_case(row).starts_with("loop_") || row.starts_with("data_") ||
          row.starts_with(";") || row.starts_with("#"))
        break;
      std::vector<latx_cif_values::Cif_Word> words;
      latx_cif_values::cif_words(lines[j], words);
      // The row starts out as "?" in the full merged width, so both a missing word and an item
      // that this loop does not have read as unknown. Words beyond the number of items in the loop
      // head are dropped.
      std::vector<std::string> values(loop.names.size(), "?");
      for (std::size_t w = 0; w < words.size() && w < place.size(); ++w) values[place[w]] = words[w].text;
      loop.rows.push_back(values);
    }
    // The step of the outer loop then lands on line j, the one that ended the rows. It may be a
    // data_ or loop_ line, and skipping it would miscount the blocks or lose the next loop.
    i = j - 1;
  }
  return loop;
}

// Looks for a hydrogen atom whose calculation flag does not begin with c, which marks it as not
// placed by calculation. One such atom makes the answer "mixed", none makes it "constr", and a
// file without an atom loop gives an empty string. When the flag column is missing, any hydrogen
// counts as not calculated.
std::string hydrogen_treatment_of_atoms(const std::vector<std::string>& lines) {
  const Cif_Loop atoms = scan_archive_loop(lines, "_atom_site_label");
  if (atoms.heads.empty()) return "";
  const int t = atoms.column("_atom_site_type_symbol"), c = atoms.column("_atom_site_calc_flag");
  // The rows of the first atom loop end where the second loop begins, so atoms of later loops do
  // not influence the answer.
  const std::size_t end = atoms.heads.size() > 1 ? atoms.heads[1] : atoms.rows.size();
  if (t < 0) return "constr";  // without a type column no atom is known as hydrogen
  for (std::size_t r = 0; r < end; ++r)
    if (atoms.rows[r][std::size_t(t)] == "H" && (c < 0 || !atoms.rows[r][std::size_t(c)].starts_with('c'))) return "mixed";
  return "constr";
}

// ------------------------------------------------------ running-text pieces

namespace {

// Whether a cell is given on rhombohedral axes: three equal lengths and
// three equal angles other than 90 degrees (the values without their
// deviations).
bool rhombohedral_axes(const std::string& a, const std::string& b, const std::string& c, const std::string& alpha,
                       const std::string& beta, const std::string& gamma) {
  // The text is cut at the parenthesis of the standard deviation: 90.000(2) is read as 90.000.
  // Without a parenthesis find gives npos and substr keeps the whole text.
  auto number = [](const std::string& text, float& x) { return calc_shell::read_real(text.substr(0, text.find('(')), x); };
  float l[3], angle[3];
  const std::string* lengths[3] = {&a, &b, &c};
  const std::string* angles[3] = {&alpha, &beta, &gamma};
  // An unknown or unreadable value means that nothing can be said about the axes, and the cell
  // then falls to the branch for its named crystal system.
  for (int i = 0; i < 3; ++i)
    if (!number(*lengths[i], l[i]) || !number(*angles[i], angle[i])) return false;
  // Exact equality is intended here: equal texts give equal floats, and a cell whose lengths
  // differ in the last digit given is not taken as rhombohedral. The test on 90 keeps a cubic
  // metric out.
  return l[0] == l[1] && l[1] == l[2] && angle[0] == angle[1] && angle[1] == angle[2] && angle[0] != 90.0f;
}

}  // namespace

// Returns the free cell parameters of the crystal system as pieces of one sentence, with the
// volume as the last piece. report_crystal_study counts on that order and uses back() for the
// volume. An unrecognised crystal system leaves the volume alone in the list, while another format
// gives an empty list, on which back() must not be called.
std::vector<std::string> report_cell_parameters(std::string_view format) {
  if (cs::debug_state.level_3) calc_shell::write_debug_trace(3, "report_cell_parameters");
  const std::string form = t(format);
  if (form != "HTML" && form != "LATEX") return {};
  const bool html = form == "HTML";
  // The current item name is tried first and the older one only when it reads "?". Lower case
  // makes the comparisons below independent of how the CIF writes the system.
  const std::string system = lsu::l_case(t(CIF_plain("_space_group_crystal_system")) != "?"
                                             ? t(CIF_plain("_space_group_crystal_system"))
                                             : t(CIF_plain("_symmetry_cell_setting")));
  auto v = [](const char* tag) { return t(CIF_plain(tag)); };
  const std::string a = v("_cell_length_a"), b = v("_cell_length_b"), c = v("_cell_length_c");
  const std::string alpha = v("_cell_angle_alpha"), beta = v("_cell_angle_beta"), gamma = v("_cell_angle_gamma");
  const std::string A = html ? " " + A_html + ", " : "$ \\AA, ";
  const std::string D = html ? " " + Deg_html + ", " : "$ \\degre, ";
  // In LaTeX, m opens math mode and the first dollar sign in A or D closes it. A group of pieces
  // must therefore begin with m and end with A or D: the triclinic case closes after c and opens
  // again before alpha. In HTML m is empty.
  const std::string m = html ? "" : "$";
  const std::string al = html ? "&alpha; = " : "\\alpha = ", be = html ? "&beta; = " : "\\beta = ",
                    ga = html ? "&gamma; = " : "\\gamma = ";
  std::vector<std::string> lines;
  auto begins = [&](const char* name) { return system.starts_with(name); };
  if (begins("triclinic")) {
    lines = {m + "a = " + a + ", ", "b = " + b + ", ", "c = " + c + A, m + al + alpha + ", ", be + beta + ", ",
             ga + gamma + D};
  } else if (begins("monoclinic")) {
    lines = {m + "a = " + a + ", ", "b = " + b + ", ", "c = " + c + A,
             html ? be + beta + D : "$\\beta = " + beta + " $\\degre, "};
  } else if (begins("orthorhombic")) {
    // The rhombohedral case that follows has to be tested before the tetragonal, hexagonal and
    // trigonal one. That branch would also accept a trigonal cell on rhombohedral axes and print a
    // and c without the angle.
    lines = {m + "a = " + a + ", ", "b = " + b + ", ", "c = " + c + A};
  } else if (begins("rhomboedral") || begins("rhombohedral") ||
             ((begins("trigonal") || begins("hexagonal")) && rhombohedral_axes(a, b, c, alpha, beta, gamma))) {
    // The dictionary's spelling and the older one; a trigonal cell given on
    // rhombohedral axes has a and alpha free.
    lines = {m + "a = " + a + A, m + al + alpha + D};
  } else if (begins("tetragonal") || begins("hexagonal") || begins("trigonal")) {
    lines = {m + "a = " + a + ", ", "c = " + c + A};
  } else if (begins("cubic")) {
    lines = {m + "a = " + a + A};
  }
  const std::string V = v("_cell_volume");
  lines.push_back(html ? "<i>V</i> = " + V + " " + A_html + "<sup>3</sup>." : "$V = " + V + "$ \\AA$^3$, ");
  return lines;
}

// Writes the fixed experimental paragraph with the values of the CIF filled in, and does nothing
// for another diffractometer code or for the text report. The HTML version is written first and
// returns; what stands after that return is the LaTeX version, so a change of wording has to be
// made in both.
void report_crystal_study(int unit, Report_Form form, std::string_view code) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "report_crystal_study");
  if (t(code) != "X2S" || form == Report_Form::TXT) return;
  const bool html = form == Report_Form::HTML;
  auto v = [](const char* tag) { return t(CIF_plain(tag)); };
  const std::string tmin = v("_exptl_absorpt_correction_T_min"), tmax = v("_exptl_absorpt_correction_T_max");
  // The ratio is 100 when a transmission value is missing or cannot be read. Both values are put
  // back to 1 together, because the first may already have been read when the second fails. With
  // 0.60 and 0.80 the ratio is 0.60 * 100 / 0.80, printed as 75.0; a maximum of zero also gives
  // 100 instead of a division by zero.
  float lo = 1.0f, hi = 1.0f;
  if (tmin != "?" && tmax != "?" && !(calc_shell::read_real(tmin, lo) && calc_shell::read_real(tmax, hi))) lo = hi = 1.0f;
  const std::string ratio = rf::format_line("(F5.1)", hi != 0.0f ? lo * 100.0f / hi : 100.0f);
  const std::string block = t(CIF_block_name);
  const std::string author = "G. M. Sheldrick", surname = "Sheldrick";
  const std::string A = html ? A_html : "\\AA";
  const std::string e3 = html ? " e<sup>-</sup>." + A_html + "<sup>-3</sup>" : " $e^-.\\AA^{-3}$";
  const std::string size = v("_exptl_crystal_size_max") + " mm x " + v("_exptl_crystal_size_mid") + " mm x " +
                           v("_exptl_crystal_size_min");
  // The columns are run number, start and end of the scan, the fixed second angle and the frame
  // count. The counts follow from the ranges at half a degree a frame: -20 to 160 is 180 degrees
  // and 360 frames. The spacing matches the header lines written above them in preformatted text.
  const std::string runs[3] = {"    1           -20.       160.       0.0        360",
                               "    2           -20.       100.     120.0        240",
                               "    3           -20.        40.     240.0        120"};
  std::string group = v("_space_group_name_H-M_alt") != "?" ? v("_space_group_name_H-M_alt") : v("_symmetry_space_group_name_H-M");
  const std::string moiety = report_compound_formula();
  // The crystal system under the current item name or the older one.
  const std::string system =
      v("_space_group_crystal_system") != "?" ? v("_space_group_crystal_system") : v("_symmetry_cell_setting");
  // Shared by both forms, so the markup of each symbol is chosen inside the sentence. The values
  // are inserted as the CIF gives them, with their deviations, and a missing one shows as "?".
  const std::string refinement =
      "The structure was solved with XS [5] and subsequent structure refinements were performed with XL [6]. The final "
      "anisotropic full-matrix least-squares refinements on " +
      std::string(html ? "F<sup>2</sup>" : "$F^2$") + " with " + v("_refine_ls_number_parameters") +
      " variables converged at " + (html ? "R<sub>1</sub>" : "$R_1$") + " = " + v("_refine_ls_R_factor_gt") +
      " for the observed data and " + (html ? "wR<sub>2</sub>" : "$\\omega R_2$") + " = " +
      v("_refine_ls_wR_factor_ref") + " for all data. The goodness-of-fit was " + v("_refine_ls_goodness_of_fit_ref") +
      ". The largest peak on the final difference electron density synthesis was " + v("_refine_diff_density_max") +
      e3 + " and the deepest hole was " + v("_refine_diff_density_min") + e3 + " with an RMS deviation of " +
      v("_refine_diff_density_rms") + e3 + ".";
  // The position in the list is the citation number. The running text cites [1] to [6] as fixed
  // text, the HTML list writes i + 1 and the LaTeX list leaves the numbering to enumerate, so an
  // entry that is moved or inserted needs the citations changed too. The HTML copy below must keep
  // the same order.
  const std::string references[6] = {"APEX2 version 2009.9 (Bruker AXS Inc.)",
                                     "SAINT version 7.68 A (Bruker AXS Inc., 2009)",
                                     "SADABS version 2008/1 (" + surname + ", Bruker AXS Inc.)",
                                     "XPREP version 2008/2 (" + surname + ", Bruker AXS Inc.)",
                                     "XS version 2008/1 (" + author + ", Acta Cryst. (2008), A64,112-122)",
                                     "XL version 2008/4 (" + author + ", Acta Cryst. (2008), A64,112-122)"};
  // The journal of the last two in italics and its volume in bold, in HTML.
  const std::string html_references[6] = {references[0], references[1], references[2], references[3],
                                          "XS version 2008/1 (" + author + ", <i>Acta Cryst.</i> (2008), A<b>64</b>,112-122)",
                                          "XL version 2008/4 (" + author + ", <i>Acta Cryst.</i> (2008), A<b>64</b>,112-122)"};
  const std::vector<std::string> cell = report_cell_parameters(html ? "HTML" : "LATEX");
  if (html) {
    w(unit, "<p class='retrait_1'>");
    w(unit, "");
    w(unit, "A " + calc_help::html_text(v("_exptl_crystal_colour")) + " crystal of " + calc_help::html_text(block) + " with the dimensions of ");
    w(unit, size + " mm mounted on a Mitegen Micromount was automatically centered on a Bruker SMART X2S benchtop "
                   "crystallographic system. Intensity measurements were performed using monochromated (doubly curved "
                   "silicon crystal) Mo-K&alpha; radiation (&lambda;=0.71073 " + A_html + ") from a sealed microfocus tube. "
                   "Generator settings were 50 kV, 1 mA. Data collection temperature was 21" + Deg_html +
                   "C. Data were acquired using three sets of &Omega; scans at different &phi; settings.");
    w(unit, "");
    w(unit, "The detailed data collection stategy was as follows:<br>");
    w(unit, "&nbsp;&nbsp;  Detector distance : 40 mm<br>");
    w(unit, "&nbsp;&nbsp;  Detector swing angle (fixed 2&theta;) : -20" + Deg_html);
    w(unit, "<pre>");
    w(unit, std::string(10, ' ') + "  Run       &Omega;(start)     &Omega;(end)         &Phi;     Frames");
    for (const std::string& r : runs) w(unit, std::string(10, ' ') + r);
    w(unit, std::string(10, ' ') + "</pre>");
    w(unit, "");
    w(unit, "<p class='retrait_1'>");
    w(unit, "APEX2 [1] software was used for preliminary determination of the unit cell. Determination of integrated "
            "intensities and unit cell refinement were performed using SAINT [2]. The integration of the data yielded a "
            "total of " + v("_diffrn_reflns_number") + " reflections to a maximum &theta; angle of " +
                v("_diffrn_reflns_theta_max") + " " + Deg_html + ".");
    w(unit, "The constants for the " + calc_help::html_text(system) + " unit cell are ");
    // The last piece, the volume, is held back here because it is written on one line with the
    // start of the next sentence.
    for (std::size_t i = 0; i + 1 < cell.size(); ++i) w(unit, cell[i]);
    w(unit, cell.back() + " They are based upon the refinement of the XYZ-centroid of " + v("_cell_measurement_reflns_used"));
    w(unit, " reflections above 20.0 I/&sigma;(I) with " + v("_cell_measurement_theta_min") + " <= " +
                v("_cell_measurement_theta_max") + ".");
    w(unit, "Data were corrected for absorption effects with SADABS [3] using the multiscan technique. The ratio of "
            "minimum apparent transmission is " + ratio + " :100. The average residual for symmetry equivalent "
            "reflections is R<sub>int</sub> = " + v("_diffrn_reflns_av_R_equivalents") + " and R&sigma; = " +
                v("_diffrn_reflns_av_sigmaI") + ".");
    w(unit, "XPREP [4] determined the space goup to be " + calc_help::html_text(group) + " with Z = " + v("_cell_formula_units_Z") +
                " for the fomula unit " + calc_help::html_text(moiety) + ".");
    w(unit, refinement);
    w(unit, "<p class='retrait_1'>");
    for (int i = 0; i < 6; ++i) w(unit, "[" + std::to_string(i + 1) + "] " + html_references[i] + "<br>");
    w(unit, "");
    return;
  }
  w(unit, "");
  w(unit, "A " + latex_escape(v("_exptl_crystal_colour")) + " crystal of " + latex_escape(block) + " with the dimensions of ");
  w(unit, size + " mm mounted on a Mitegen Micromount was automatically centered on a Bruker SMART X2S benchtop "
                 "crystallographic system. Intensity measurements were performed using monochromated (doubly curved "
                 "silicon crystal) $Mo-K_{\\alpha}$ radiation ($\\lambda$ =0.71073 \\AA) from a sealed microfocus tube. "
                 "Generator settings were 50 kV, 1 mA. Data collection temperature was 21\\degre C. Data were acquired "
                 "using three sets of $\\Omega$ scans at different $\\phi$ settings.");
  w(unit, "");
  w(unit, "The detailed data collection stategy was as follows:\\\\");
  w(unit, "\\hspace*{1.cm} Detector distance : 40 mm\\\\");
  w(unit, "\\hspace*{1.cm} Detector swing angle (fixed $2\\theta$) : -20\\degre");
  // The alltt environment keeps the spacing of the table but still obeys commands. A dollar sign
  // is an ordinary character inside it, which is why the header writes its symbols between \( and
  // \) instead.
  w(unit, "\\begin{alltt}");
  w(unit, std::string(10, ' ') + "  Run      \\(\\Omega\\)(start)     \\(\\Omega\\)(end)         \\(\\phi\\)     Frames");
  for (const std::string& r : runs) w(unit, std::string(10, ' ') + r);
  w(unit, std::string(10, ' ') + "\\end{alltt}");
  w(unit, "APEX2 [1] software was used for preliminary determination of the unit cell. Determination of integrated "
          "intensities and unit cell refinement were performed using SAINT [2]. The integration of the data yielded a "
          "total of " + v("_diffrn_reflns_number") + " reflections to a maximum $\\theta$ angle of " +
              v("_diffrn_reflns_theta_max") + " " + Deg_sign + ".\\\\");
  w(unit, "The constants for the " + system + " unit cell are ");
  for (std::size_t i = 0; i + 1 < cell.size(); ++i) w(unit, cell[i]);
  w(unit, cell.back() + "They are based upon the refinement of the XYZ-centroid of " + v("_cell_measurement_reflns_used"));
  w(unit, " reflections above 20.0 $I/\\sigma(I)$ with " + v("_cell_measurement_theta_min") + " $\\le$ " +
              v("_cell_measurement_theta_max") + ".\\\\");
  w(unit, "Data were corrected for absorption effects with SADABS [3] using the multiscan technique. The ratio of minimum "
          "apparent transmission is " + ratio + " :100. The average residual for symmetry equivalent reflections is "
          "$R_{int}$ = " + v("_diffrn_reflns_av_R_equivalents") + " and $R_{\\sigma}$ = " + v("_diffrn_reflns_av_sigmaI") + ".");
  // The HTML text has been written and left by now, so marking up the group name here concerns the
  // LaTeX sentence alone. It has to come before the next line, which sets the name in math mode.
  space_group_subscripts(group, false, true);
  // The math mode opened before Z is closed at the start of the next line written, so no other
  // output may come between the two.
  w(unit, "XPREP [4] determined the space goup to be $" + group + "$ with $Z = ");
  w(unit, v("_cell_formula_units_Z") + "$ for the fomula unit $" + transf_moiety_string("LATEX", moiety) + "$.\\\\");
  w(unit, refinement);
  w(unit, "\\vspace{0.5cm}");
  w(unit, "\\begin{enumerate}");
  for (const std::string& r : references) w(unit, "\\item " + r);
  w(unit, "\\end{enumerate}");
}

// The scheme is taken off because latex_end puts its own in front of the address. An address
// without a scheme comes back as it is, apart from the trimmed blanks.
std::string web_address() {
  std::string web = t(st::identity.web_site);
  for (const char* scheme : {"https://", "http://"})
    if (web.starts_with(scheme)) web = web.substr(std::string_view(scheme).size());
  return web;
}

// Works one character at a time, so the backslashes it adds are not escaped again. The text a_1<b
// becomes a\_1$<$b. A backslash becomes the macro \bs, which latex_preambule defines; the blank
// after it ends the macro name, so a following letter does not join it.
std::string latex_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\bs ";
    else if (c == '_' || c == '&' || c == '%' || c == '#' || c == '$') out += std::string("\\") + c;
    else if (c == '<') out += "$<$";
    else if (c == '>') out += "$>$";
    else out += c;
  }
  return out;
}

// --------------------------------------------------------- Tables 2 and 3

void write_report_atom_tables(int unit, Report_Form form, const std::vector<std::string>& lines) {
  const bool html = form == Report_Form::HTML, txt = form == Report_Form::TXT;
  const std::string indent(html || txt ? 10 : 5, ' ');
  const std::string rule = "     " + std::string(100, '-');
  // The titles name the data blocks whose rows the tables hold.
  const Cif_Loop atoms = scan_archive_loop(lines, "_atom_site_label");
  const Cif_Loop aniso = scan_archive_loop(lines, "_atom_site_aniso_label");
  // Collects the block numbers in a set, so a block with many atoms is named once. A loop without
  // rows gives an empty set, for which names_of_blocks falls back to the current block name.
  const auto blocks_of = [&](const Cif_Loop& loop) {
    std::set<std::size_t> held;
    for (std::size_t r = 0; r < loop.rows.size(); ++r) held.insert(loop.block_of_row(r));
    return names_of_blocks(lines, held, t(CIF_block_name));
  };
  const std::string H2 = "Atom           x              y              z              occ.               U(eq)";
  if (html) {
    w(unit, "<br>");
    w(unit, "<p class='title_2'>");
    w(unit, "&nbsp;&nbsp;Atomic coordinates, site occupancy (%) and equivalent isotropic displacement  parameters (" +
                A_html + "<sup>2</sup>). ");
    w(unit, "U(eq) is defined as one third of the trace of the orthogonalized U<sub>ij</sub> tensor.");
    w(unit, "</p>");
    w(unit, "<pre style='font-size:14' class='color_grey1'>");
  } else if (txt) {
    w(unit, "");
    w(unit, "");
    w(unit, "  Table 2. Atomic coordinates, site occupancy (%) and equivalent isotropic displacement ");
    w(unit, "           parameters (" + A_sign + "^2) for " + blocks_of(atoms) + ".");
    w(unit, "           U(eq) is defined as one third of the trace of the orthogonalized Uij tensor.");
    w(unit, "");
  } else {
    w(unit, "\\newpage");
    w(unit, "\\SousTitre{Atomic coordinates, site occupancy (\\%) and equivalent isotropic displacement parameters "
            "($\\AA^2$). U(eq) is defined as one third of the trace of the orthogonalized $U_{ij}$ tensor.}");
    w(unit, "");
    w(unit, "\\begin{verbatim}");
  }
  // One pass more than there are rows: the pass with r equal to the row count writes the header of
  // loops that stand at the end without rows, and then leaves before a row is read.
  for (std::size_t r = 0; r <= atoms.rows.size(); ++r) {
    // The column header at the head of each loop.
    for (auto n = std::count(atoms.heads.begin(), atoms.heads.end(), r); n > 0; --n) {
      if (txt) w(unit, rule);
      w(unit, indent + H2);
      if (txt) w(unit, rule);
      w(unit, "");
    }
    if (r == atoms.rows.size()) break;
    const std::vector<std::string>& row = atoms.rows[r];
    // Fields named in the loop head are taken by name, so that a loop whose
    // columns come in another order is read right.
    const std::string cells[6] = {field(atoms, row, "_atom_site_label"),     field(atoms, row, "_atom_site_fract_x"),
                                  field(atoms, row, "_atom_site_fract_y"),   field(atoms, row, "_atom_site_fract_z"),
                                  field(atoms, row, "_atom_site_occupancy"), field(atoms, row, "_atom_site_u_iso_or_equiv")};
    // A field of 12 characters and three spaces make a step of 15 columns, the distance between
    // the titles in H2 and H3. A change of the width has to be made in those header strings as
    // well.
    std::string text = indent;
    for (const std::string& c : cells) text += f12(c) + "   ";
    // The line is laid out first and converted for HTML afterwards, so that a character that
    // becomes a longer entity does not shift the columns seen in the browser.
    w(unit, html ? calc_help::html_text(text) : text);
  }
  if (html) {
    w(unit, "</pre>");
    w(unit, "<br>");
  } else if (txt) {
    w(unit, rule);
  } else {
    w(unit, "\\end{verbatim}");
    w(unit, "");
  }
  // Table 3, written only when the CIF has anisotropic rows.
  if (form == Report_Form::LATEX) {
    w(unit, "\\newpage");
    w(unit, "\\noindent");
    w(unit, "\\SousTitre{Anisotropic displacement parameters (\\AA$^2$)}");
    w(unit, "");
  }
  if (aniso.rows.empty()) return;
  const std::string H3 = "Atom           U11            U22            U33            U23            U13            U12";
  if (html) {
    w(unit, "<pre style='font-size:14' class='color_grey1'>");
    w(unit, "<p class='title_2'>&nbsp;&nbsp;Anisotropic displacement parameters (" + A_html + "<sup>2</sup>)</p>");
    w(unit, "<p class='retrait_1'>The anisotropic displacement factor exponent takes the form: -2&pi;<sup>2</sup> [ "
            "h<sup>2</sup> a*<sup>2</sup> U<sub>11</sub> + ... + 2 h k a* b* U<sub>12</sub> ]. </p>");
    w(unit, indent + H3);
    w(unit, "");
  } else if (txt) {
    w(unit, "");
    w(unit, "");
    w(unit, "  Table 3. Anisotropic displacement parameters (" + A_sign + "^2) for " + blocks_of(aniso) + ".");
    w(unit, "           The anisotropic displacement factor exponent takes the form:");
    w(unit, "           -2pi^2 [ h^2 a*^2 U11> + ...  + 2 h k a* b* U12 ].");
    w(unit, "");
    w(unit, "     " + std::string(110, '-'));
    w(unit, indent + H3);
    w(unit, "     " + std::string(110, '-'));
    w(unit, "");
  } else {
    w(unit, "The anisotropic displacement factor exponent takes the form:$-2\\pi^2 [h^2 a^{*2} U_{11} + ... + "
            "2hka^*b^*U_{12}]$");
    w(unit, "");
    w(unit, "\\begin{verbatim}");
    w(unit, indent + H3);
    w(unit, "");
  }
  // The order follows the titles in H3, with U23 before U13 and U12. Since the fields are fetched
  // by name, the order of the columns in the CIF does not matter.
  const char* names[7] = {"_atom_site_aniso_label", "_atom_site_aniso_u_11", "_atom_site_aniso_u_22",
                          "_atom_site_aniso_u_33",  "_atom_site_aniso_u_23", "_atom_site_aniso_u_13",
                          "_atom_site_aniso_u_12"};
  for (const auto& row : aniso.rows) {
    std::string text = indent;
    for (std::size_t i = 0; i < 7; ++i) text += f12(field(aniso, row, names[i])) + "   ";
    w(unit, html ? calc_help::html_text(text) : text);
  }
  if (html) w(unit, "</pre>");
  else if (txt) w(unit, rule);
  else w(unit, "\\end{verbatim}");
}

// ------------------------------------------------------- Tables 4 to 7

namespace {

// The operator texts of each data block of the input CIF, under the current
// item name or the older one, element n - 1 for the operator of symmetry
// code n: the operator whose id is n where the loop numbers its operators,
// else the n-th of its list; "?" for a number that no operator has.
using Block_Operators = std::map<std::size_t, std::vector<std::string>>;

// Builds one operator list for each data block, so that element n - 1 can be looked up directly
// for symmetry code n. The current item name is scanned before the older one, and this order
// decides which list is kept when a block has both.
Block_Operators CIF_symmetry_operators(const std::vector<std::string>& lines) {
  Block_Operators operators;
  for (const auto& [name, id_name] : {std::pair{"_space_group_symop_operation_xyz", "_space_group_symop_id"},
                                      std::pair{"_symmetry_equiv_pos_as_xyz", "_symmetry_equiv_pos_site_id"}}) {
    const Cif_Loop loop = scan_archive_loop(lines, name);
    // Both names are written in lower case, as column needs them. Rows exist only if a loop with
    // the operator item was found, so k is a valid index inside the row loop, whereas id may be
    // -1.
    const int k = loop.column(name), id = loop.column(id_name);
    Block_Operators found;
    for (std::size_t r = 0; r < loop.rows.size(); ++r) {
      std::vector<std::string>& list = found[loop.block_of_row(r)];
      int n = 0;
      // The upper limit keeps a wild id from enlarging the list without bound. An id that is
      // unreadable, below 1 or above 10000 counts as no number, and its operator goes to the end
      // of the list.
      const bool numbered = id >= 0 && calc_shell::read_int(loop.rows[r][std::size_t(id)], n) && n >= 1 && n <= 10000;
      const std::size_t at = numbered ? std::size_t(n - 1) : list.size();
      // Ids may leave gaps or come out of order. The ids 1, 2, 4 give a list of four with "?" at
      // index 2, so code 3 shows as unknown instead of taking the operator of code 4.
      if (list.size() <= at) list.resize(at + 1, "?");
      list[at] = loop.rows[r][std::size_t(k)];
    }
    // A block that lists its operators under both names keeps the first list.
    operators.merge(found);
  }
  return operators;
}

// The operators that the symmetry codes of a data block refer to: its own,
// or those of the only block of the file that lists any.
const std::vector<std::string>& operators_of_block(const Block_Operators& operators, std::size_t block) {
  // Static, so that the returned reference remains valid after the call and is the same one for
  // each block without operators.
  static const std::vector<std::string> none;
  if (const auto it = operators.find(block); it != operators.end()) return it->second;
  return operators.size() == 1 ? operators.begin()->second : none;
}

// The footnotes of one table: the symmetry codes in the order they first
// appear, each with the operators of its data block, and the number of each.
// A code of one data block is another footnote than the same code of another.
struct Symmetry_Footnotes {
  // The pointer does not own the list. It points into the Block_Operators of
  // write_report_geometry_tables or to the static empty list, both of which outlive the footnotes
  // of a table.
  struct Entry {
    std::string code;
    const std::vector<std::string>* operators;
  };
  std::vector<Entry> entries;
  // The key pairs the address of the operator list with the code. Blocks that fall back on the
  // same list therefore share a footnote for the same code, as it stands for the same operator
  // there.
  std::map<std::pair<const std::vector<std::string>*, std::string>, int> number;
};

// The footnote number of a symmetry code: the number of the same code met
// before in the table, else the next number.
int footnote_number_of_code(Symmetry_Footnotes& notes, const std::string& code, const std::vector<std::string>& operators) {
  // The number offered is one more than the notes held so far, and try_emplace ignores it if the
  // key is known. Adding the entry right after keeps note n at entries[n - 1]. If 4_565 comes
  // first, 2_655 second and 4_565 again, the results are 1, 2 and 1.
  auto [it, added] = notes.number.try_emplace({&operators, code}, int(notes.entries.size()) + 1);
  if (added) notes.entries.push_back({code, &operators});
  return it->second;
}

// The mark of footnote n after an atom label: "_#" and n.
std::string write_footnote_mark(int n) { return "_#" + std::to_string(n); }

// The mark of the symmetry code of a geometry row; none for the atom itself.
std::string footnote_mark(Symmetry_Footnotes& notes, const std::string& code_text, const std::vector<std::string>& operators) {
  const std::string code = lsu::trim(lsu::adjustl(code_text));
  if (code == "." || code == "?" || code.empty()) return "";
  return write_footnote_mark(footnote_number_of_code(notes, code, operators));
}

// Operator number and translation of a code n_klm, or of a bare number n.
bool parse_symmetry_code(const std::string& code, int& op, std::array<int, 3>& T) {
  T = {0, 0, 0};
  const std::size_t u = code.find('_');
  if (!calc_shell::read_int(code.substr(0, u), op)) return false;
  if (u == std::string::npos) return true;
  if (code.size() < u + 4) return false;
  for (int i = 0; i < 3; ++i) {
    const char c = code[u + 1 + std::size_t(i)];
    if (c < '0' || c > '9') return false;
    T[std::size_t(i)] = c - '0' - 5;
  }
  return true;
}

void write_symmetry_transformations(int unit, Report_Form form, const Symmetry_Footnotes& notes) {
  const std::string indent(form == Report_Form::LATEX ? 5 : 10, ' ');
  if (form == Report_Form::LATEX) w(unit, "\\begin{verbatim}");
  for (std::size_t d = 1; d <= notes.entries.size(); ++d) {
    int op = 0;
    std::array<int, 3> T{};
    const Symmetry_Footnotes::Entry& entry = notes.entries[d - 1];
    const bool ok = parse_symmetry_code(entry.code, op, T);
    const std::vector<std::string>& operators = *entry.operators;
    // The number comes from the CIF, so it is checked against the list before it is used as an
    // index. An invalid code, or an operator the block does not list, shows as "?".
    const std::string text = ok && op >= 1 && std::size_t(op) <= operators.size() ? operators[std::size_t(op - 1)] : "?";
    // Number and blanks together take four characters up to 99, which keeps the operator texts of
    // notes 9 and 10 below each other.
    const std::string number = std::to_string(d) + (d < 10 ? "   " : "  ");
    // A digit minus 5 lies between -5 and 4, so two columns hold each translation: the code 4_565
    // ends in T = [ 0, 1, 0].
    const std::string line = indent + " #" + number + lsu::fit_width(text, 24) + "  T = [" +
                             rf::format_line("(I2,A,I2,A,I2)", T[0], ", ", T[1], ", ", T[2]) + "]";
    w(unit, form == Report_Form::HTML ? calc_help::html_text(line) : line);
  }
  if (form == Report_Form::LATEX) w(unit, "\\end{verbatim}");
}

}  // namespace

// Runs the same sequence for bonds, angles, torsions and hydrogen bonds: scan the loop, find the
// blocks of the rows to be shown, write the title with the first of them, then the rows, and last
// the footnotes the rows gave rise to. A table with no rows to show gets no title.
void write_report_geometry_tables(int unit, Report_Form form, const std::vector<std::string>& lines) {
  const bool html = form == Report_Form::HTML, txt = form == Report_Form::TXT, latex = form == Report_Form::LATEX;
  const std::string indent(latex ? 5 : 10, ' ');
  const std::string block = t(CIF_block_name);
  // Read once for the four tables and left unchanged, since the footnotes keep pointers into it.
  const Block_Operators operators = CIF_symmetry_operators(lines);
  const std::string pre = "<pre style='font-size:14' class='color_grey1'>";
  for (int table = 4; table <= 7; ++table) {
    static const char* const item[4] = {"_geom_bond_atom_site_label_1", "_geom_angle_atom_site_label_1",
                                              "_geom_torsion_atom_site_label_1", "_geom_hbond_atom_site_label_D"};
    const Cif_Loop loop = scan_archive_loop(lines, item[table - 4]);
    // Created anew for each table, so the marks start again from _#1 and refer to the list printed
    // directly under the table.
    Symmetry_Footnotes notes;
    // A torsion above the limit of the settings is left out of Table 6.
    const auto shown = [&](std::size_t r) {
      if (table != 6) return true;
      std::string angle = field(loop, loop.rows[r], "_geom_torsion");
      const std::size_t open = angle.find('('), close = angle.find(')', open == std::string::npos ? 0 : open);
      // The deviation is cut off before the number is read: 175.3(2) is compared as 175.3. The
      // value is compared with its sign, and an angle that cannot be read stays in the table.
      if (open != std::string::npos && close != std::string::npos) angle = angle.substr(0, open);
      float value = 0.0f;
      return !(calc_shell::read_real(angle, value) && value > st::options.CIF_torsion_limit);
    };
    // The title names the data blocks whose rows the table holds.
    std::set<std::size_t> held;
    // A separate pass before the rows are written, because the title needs the complete set of
    // blocks and comes first.
    for (std::size_t r = 0; r < loop.rows.size(); ++r)
      if (shown(r)) held.insert(loop.block_of_row(r));
    const std::string blocks = names_of_blocks(lines, held, block);
    int rows = 0;
    for (std::size_t r = 0; r < loop.rows.size(); ++r) {
      const std::vector<std::string>& row = loop.rows[r];
      const std::vector<std::string>& block_operators = operators_of_block(operators, loop.block_of_row(r));
      auto at = [&](const char* name) { return field(loop, row, name); };
      auto mark = [&](const char* code_name) { return footnote_mark(notes, at(code_name), block_operators); };
      // The mark is joined to the trimmed label before the width is applied, so the label O1 with
      // footnote 2 becomes O1_#2 and is then brought to the column width as one text.
      auto marked = [&](const std::string& label, const char* code_name, std::size_t width) {
        return fit_characters(lsu::trim(label) + mark(code_name), width);
      };
      std::string items;
      // Rows left out are skipped before any call of mark, so they do not use up a footnote number
      // or leave a footnote that no row refers to.
      if (!shown(r)) continue;
      // The counter holds the rows shown, not those of the loop. It triggers the title at the
      // first one, drives the alternating row colours and tells at the end whether there is
      // anything to close.
      if (++rows == 1) {
        // The comma operators below put several writes under one if; they are carried out from
        // left to right, so the lines come out in the order they are read.
        if (table == 4) {
          if (html) w(unit, "<p class='title_2'>&nbsp;&nbsp;Bond lengths [" + A_html + "]</p>"), w(unit, pre);
          if (txt) w(unit, ""), w(unit, ""), w(unit, "  Table 4. Bond lengths [" + A_sign + "] for " + blocks + "."), w(unit, "");
          if (latex) w(unit, ""), w(unit, "\\newpage"), w(unit, "\\SousTitre{Bond length [\\AA]}"), w(unit, ""), w(unit, "\\begin{verbatim}");
        } else if (table == 5) {
          if (html) w(unit, "<p class='title_2'>&nbsp;&nbsp;Angles [" + Deg_html + "]</p>"), w(unit, pre);
          if (txt) w(unit, ""), w(unit, "  Table 5. Angles [deg] for " + blocks + "."), w(unit, "");
          if (latex) w(unit, ""), w(unit, "\\newpage"), w(unit, "\\SousTitre{Angles [\\degre]}"), w(unit, ""), w(unit, "\\begin{verbatim}");
        } else if (table == 6) {
          if (html) w(unit, "<p class='title_2'>&nbsp;&nbsp;Torsion angles [" + Deg_html + "]</p>"), w(unit, pre);
          if (txt) w(unit, ""), w(unit, "  Table 6. Torsion angles [deg] for " + blocks + "."), w(unit, "");
          if (latex) w(unit, ""), w(unit, "\\newpage"), w(unit, "\\SousTitre{Torsion angles [\\degre]}"), w(unit, ""), w(unit, "\\begin{verbatim}");
        } else {
          if (html) w(unit, "<br>"), w(unit, "<p class='title_2'>&nbsp;&nbsp;Hydrogen bonds [" + A_html + " and deg.] </p>"), w(unit, pre);
          if (txt) w(unit, ""), w(unit, ""), w(unit, "  Table 7. Hydrogen bonds [A and deg.] for " + blocks + "."), w(unit, "");
          if (latex) w(unit, "\\newpage"), w(unit, "\\SousTitre{Hydrogen bonds [\\AA~ and \\degre]}"), w(unit, ""), w(unit, "\\begin{verbatim}");
        }
      }
      if (table == 4) {
        // The bond row asks for the symmetry code of the second atom only, so the first label is
        // written without a mark and gets a narrower column.
        items = fit_characters(at("_geom_bond_atom_site_label_1"), 4) + " - " +
                marked(at("_geom_bond_atom_site_label_2"), "_geom_bond_site_symmetry_2", 8) + " = " +
                t(at("_geom_bond_distance"));
      } else if (table == 5) {
        // The two marks are made in separate statements on purpose. Within one long sum the order
        // in which the operands are evaluated is not fixed, and the third atom could then receive
        // its footnote number before the first.
        const std::string m1 = marked(at("_geom_angle_atom_site_label_1"), "_geom_angle_site_symmetry_1", 8);
        const std::string m3 = marked(at("_geom_angle_atom_site_label_3"), "_geom_angle_site_symmetry_3", 8);
        items = m1 + " - " + fit_characters(at("_geom_angle_atom_site_label_2"), 8) + " - " + m3 + " = " +
                t(at("_geom_angle"));
      } else if (table == 6) {
        std::string m[4];
        // The loop asks for the marks in the order of the four atoms, which makes new footnotes
        // rise from left to right along the row.
        for (int i = 0; i < 4; ++i)
          m[i] = marked(at(("_geom_torsion_atom_site_label_" + std::to_string(i + 1)).c_str()),
                        ("_geom_torsion_site_symmetry_" + std::to_string(i + 1)).c_str(), 8);
        items = m[0] + " - " + m[1] + " - " + m[2] + " - " + m[3] + " = " + t(at("_geom_torsion"));
      } else {
        // A hydrogen bond row has a mark for the acceptor alone. The mark stands in a field of its
        // own, 8 characters wide, which stays blank without a symmetry code so that the distances
        // remain aligned.
        items = fit_characters(at("_geom_hbond_atom_site_label_D"), 4) + " - " +
                fit_characters(at("_geom_hbond_atom_site_label_H"), 4) + ".... " +
                fit_characters(at("_geom_hbond_atom_site_label_A"), 4) +
                lsu::fit_width(mark("_geom_hbond_site_symmetry_A"), 8) +
                f12(at("_geom_hbond_distance_DH")) + f12(at("_geom_hbond_distance_HA")) +
                f12(at("_geom_hbond_distance_DA")) + f12(at("_geom_hbond_angle_DHA"));
      }
      const std::string text = indent + items;
      // HTML rows are brought to a fixed length so that the coloured background forms an even
      // block. The hydrogen bond row needs 10 + 7 + 9 + 4 + 8 + 48 = 86 characters and therefore
      // gets 92 instead of 70. The width is applied before html_text, since cutting afterwards
      // could split an entity.
      if (html)
        w(unit, std::string("<span class=\"") + (rows % 2 == 0 ? "ligne_1" : "ligne_2") + "\">" +
                    calc_help::html_text(fit_characters(text, table == 7 ? 92 : 70)) + "</span>");
      else w(unit, text);
    }
    // The HTML closing lines are the report's own, whose end tags without a
    // start a browser passes over.
    if (rows > 0) {
      if (html) {
        if (table == 6) w(unit, "</pre><br>");
        else w(unit, "</pre>");
        if (table <= 5) w(unit, "<br>");
      }
      if (latex) w(unit, table == 4 ? "\\end{verbatim} " : "\\end{verbatim}");
    }
    // Written after the rows because the footnotes are known only once the last row has asked for
    // its marks.
    if (!notes.entries.empty()) {
      if (html) {
        if (table == 5 || table == 7) w(unit, "</pre>");
        w(unit, "");
        w(unit, "<p class='retrait_1'>Symmetry transformations used to generate equivalent atoms:</p>");
        w(unit, pre);
      } else if (txt) {
        w(unit, "");
        w(unit, "   Symmetry transformations used to generate equivalent atoms:");
        w(unit, "");
      } else {
        w(unit, "");
        w(unit, std::string(table == 4 ? "" : " ") + "Symmetry transformations used to generate equivalent atoms:");
        w(unit, "");
      }
      write_symmetry_transformations(unit, form, notes);
      if (html && table == 4) w(unit, "</pre></ul>");
    }
    if (html && table >= 5) w(unit, "</pre></ul>");
  }
}

// ------------------------------------------------ picture and LaTeX frame

// A file name made from texts of the CIF: a name of the working folder, so
// every folder separator becomes "_".
std::string name_in_working_folder(std::string name) {
  std::replace(name.begin(), name.end(), '/', '_');
  std::replace(name.begin(), name.end(), '\\', '_');
  return name;
}

// Returns the first candidate that exists, or an empty string, which write_report_picture takes as
// no picture. The flag only chooses whether the check announces a missing file.
std::string report_picture(bool announce_missing) {
  std::string temperature = t(CIF_plain("_diffrn_ambient_temperature"));
  // The deviation is dropped to match the file name: 293(2) becomes 293.
  if (const std::size_t p = temperature.find('('); p != std::string::npos) temperature = temperature.substr(0, p);
  // The order is the preference: the picture named after this structure and temperature comes
  // before the general names, which may have been left by another run in the same folder.
  const std::string candidates[5] = {name_in_working_folder(t(CIF_block_name) + "_" + temperature + "K_ortep.gif"),
                                     "platon_ortep.gif",
                                     "ortep.gif", "platon_jobte.gif", "platon_Ite.gif"};
  // The picture is optional: a missing one is announced but is no input
  // error of the run, whose exit status stays that of the report.
  const int errors = cs::input_errors;
  std::string found;
  for (std::string name : candidates) {
    bool exists = false;
    calc_shell::check_file_exist(name, exists, announce_missing ? "out" : "no_out");
    if (exists) {
      found = name;
      // Leaves the loop instead of returning, so that the error count saved above is put back
      // whether or not a picture was found.
      break;
    }
  }
  cs::input_errors = errors;
  return found;
}

// HTML refers to the picture directly, while LaTeX needs a PNG copy, because pdfLaTeX does not
// read GIF files. The text report has no picture.
void write_report_picture(int unit, Report_Form form, std::string_view picture) {
  if (picture.empty() || form == Report_Form::TXT) return;
  const std::string name = t(picture);
  if (form == Report_Form::HTML) {
    w(unit, "");
    w(unit, "<br>");
    w(unit, "<p class='title_2'>&nbsp;&nbsp;Structure visualisation</p>");
    w(unit, "<center><img width=600 src=\"" + calc_help::html_text(name) + "\"></center>");
    return;
  }
  const std::size_t dot = name.rfind('.');
  // Only the last extension is replaced: a.b.gif becomes a.b.png, and a name without a dot gets
  // .png added.
  const std::string png = (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + "png";
  // A PNG copy with a white border of one pixel, made by the image converter.
  int status = 0;
  namespace rs = runtime_system;
  // The arguments are passed as a list, one element each, so the parentheses and commas of the
  // colour need no quoting here.
  if (!rs::execute_program("convert", {"-bordercolor", "rgb(255,255,255)", "-border", "1", rs::file_argument(name),
                                       rs::file_argument(png)},
                           true, &status))
    calc_shell::write_screen_and_log(" > The image converter convert could not be started.");
  w(unit, "");
  w(unit, "\\newpage");
  w(unit, "\\SousTitre{Structure visualisation}");
  w(unit, "");
  w(unit, "\\begin{figure}[h]");
  w(unit, " \\centering");
  w(unit, " \\includegraphics[width=350.pt]{" + png + "}");
  w(unit, "\\end{figure}");
}

// Writes everything up to and just after the start of the document, and returns for each logo
// whether it now lies in the working folder. It has to come before the other LaTeX writers, whose
// output uses the macros, colours and packages set up here, such as SousTitre, bs, gris50 and
// alltt.
std::array<bool, 2> latex_preambule(int unit, std::string_view input_cif) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "latex_preambule");
  const std::string version = t(st::identity.version) + " [" + t(st::identity.author) + "]";
  for (const std::string& l : {std::string("% Structural report (LATEX file) created by TABULON.exe"),
                               "%      Starting CIF file : " + t(input_cif), std::string("%"),
                               "%     Web site : " + web_address(), "%     Version : " + version,
                               std::string("%")})
    w(unit, l);
  // The accented letters are written as Latin-1 bytes, in agreement with the latin1 option of
  // inputenc below. The literal is split after \xE7 because a hexadecimal escape takes in all
  // hexadecimal digits that follow, and the a of the next letters is one.
  static const char* const lines[] = {
      "\\documentclass[11pt , a4paper]{article}",
      "%% ///////   PREAMBULE  ////// %%",
      "\\usepackage[francais,english]{babel} % adaptation de LaTeX \xE0 la langue fran\xE7" "aise",
      "% geometrie de la page",
      "\\usepackage[dvips,lmargin=2.5cm,rmargin=2.5cm,tmargin=2.5cm,bmargin=2.5cm]{geometry}",
      "\\usepackage{color}               % utilisation des couleurs",
      "\\usepackage{graphicx}            % insertion d'images",
      "\\usepackage{fancybox}            % fonctions encadrement",
      "\\renewcommand{\\thefootnote}{\\*}  % supprime le numero de la footnote",
      "\\usepackage[flushmargin]{footmisc} % supprime l'indentation de la footnote",
      "\\usepackage[pdftex,colorlinks=true,urlcolor=gris50,pdfstartview=FitH]{hyperref}   % hyperliens",
      "",
      "\\usepackage{alltt}  % permet l'ecriture mathematique a l'interieur de l'environnement verbatim",
      "\\usepackage[latin1]{inputenc}",
      "%%%%%%%%%% defintion de couleurs %%%%",
      "\\definecolor{gris50}{gray}{0.50}",
      "\\definecolor{gris75}{gray}{0.75}",
      "\\definecolor{gris_clair} {rgb}{0.96078, 0.96078, 0.96078}    % rgb(245,245,245)  #f5f5f5",
      "\\definecolor{violet}     {rgb}{0.5,     0,       0.5}        % rgb{128,0,128)    #800080",
      "\\definecolor{red_25b}    {rgb}{0.5,     0,       0.1}        % rgb{127,0,25)     #7F0019",
      "\\definecolor{vert_titre} {rgb}{0.95294, 0.98039, 0.90196}    % rgb(243,250,230)  #F3FAE6",
      "\\definecolor{fonce_titre}{rgb}{0.28125, 0.22266, 0.38672}    % rgb(72, 57,99)    #483963",
      "%%%%%%%%%%%%% macros %%%%%%%%%%%%%%%%",
      "\\newcommand{\\bs}   {$\\backslash$}",
      "\\newcommand{\\header} [1]{", "\\tiny", "\\noindent", "\\textcolor{gris75}{#1}", "}", "",
      "% titre",
      "\\newcommand{\\titre}  [1] {", " \\begin{center}", "\\fcolorbox{black}{vert_titre}", "{", "\\parbox{8cm}{",
      "\\begin{center}", "\\textcolor{fonce_titre}{\\textit{#1}}", "\\end{center}", "}", "}", "\\vspace{0.5cm}",
      "\\end{center}", "}", "%",
      "% sous-titre",
      "\\newcommand{\\SousTitre}  [1] {", "\\vspace{0.5cm}", "\\noindent", "\\fcolorbox{gris_clair}{gris_clair}", "{",
      "\\parbox{14.5cm}{", "\\textcolor{violet}{\\hspace{0.0cm}#1}", "}", "}", "\\vspace{0.5cm}", "}", "%",
      "%% ///////   FIN DU PREAMBULE  ////// %%",
      "",
      "\\begin{document}",
      "\\renewcommand*\\familydefault{\\sfdefault} %% Only if the base font of the document is to be sans serif",
      "\\normalfont",
      ""};
  for (const char* l : lines) w(unit, l);
  // The logos of the program folder, copied where the LaTeX processor looks.
  std::array<bool, 2> copied{false, false};
  // Without a program folder there is nowhere to take logos from; both flags stay false and the
  // document starts without a logo figure.
  const std::string folder = t(st::paths.tabulon_folder);
  const std::string logos[2] = {t(st::options.report_logo_1), t(st::options.report_logo_2)};
  if (!folder.empty()) {
    for (int i = 0; i < 2; ++i) {
      const std::filesystem::path source = std::filesystem::path(folder) / "img" / logos[i];
      std::error_code ec;
      if (!std::filesystem::exists(source, ec)) continue;
      // The error_code form reports a failure without throwing, so a logo that cannot be copied
      // costs the logo and not the report. An older copy in the working folder is replaced.
      std::filesystem::copy_file(source, logos[i], std::filesystem::copy_options::overwrite_existing, ec);
      copied[std::size_t(i)] = !ec;
    }
  }
  // The figure names only logos copied in this run, since \includegraphics on a missing file stops
  // the LaTeX run with an error. With both, they stand side by side in one figure; with one, the
  // flag of the first decides which name is written.
  if (copied[0] || copied[1]) {
    w(unit, "");
    w(unit, "\\begin{figure}[h]");
    if (copied[0] && copied[1])
      w(unit, " \\includegraphics[height=30.pt]{" + logos[0] + "}  \\includegraphics[height=30.pt]{" + logos[1] + "}");
    else w(unit, " \\includegraphics[height=30.pt]{" + logos[copied[0] ? 0 : 1] + "}");
    w(unit, "\\end{figure}");
    w(unit, "");
  }
  return copied;
}

// Must be the last writer of the LaTeX report, as LaTeX ignores what follows the end of the
// document.
void latex_end(int unit) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "latex_end");
  w(unit, "");
  // The footnote and its colour group are opened in this line and closed by the last two braces of
  // the next one, so the two writes belong together.
  w(unit, "\\footnote{\\noindent \\textcolor{gris50}{This structural report has been created through \\href{http://" +
              web_address() + "}{TABULON} (" + t(st::identity.version) + ").");
  w(unit, "Please report bugs and problems to \\href{mailto:" + t(st::identity.email) + "}{" + t(st::identity.email) +
              "}.}}");
  w(unit, "\\end{document}");
}

}  // namespace calc_cifout
