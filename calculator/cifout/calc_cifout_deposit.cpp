// The author, address and text blocks of a deposition CIF, and the CIF files
// written for other programs: the PyMOL CIF and struct.cif.
#include <cmath>
#include <vector>

#include "calc_cifout.h"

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

void put(int unit, std::string_view text) { write_line_to_unit(unit, text); }

// A banner on any unit: the CIF unit's banner writer is used through a swap of units.
void banner(int unit, std::string_view title_given) {
  // The title is converted first, so the centring below counts the characters that are really
  // written.
  const std::string title = CIF_ascii_text(title_given);
  const int L = lsu::len_trim(title);
  // With "TEXT", L is 4 and n is 37, so centred holds 41 characters and the filler adds 34. With
  // the two leading and one closing characters the line is 78 wide, as the border is.
  const int n = (78 - L) / 2;
  const std::string centred = std::string(std::size_t(n), ' ') + lsu::trim(title);
  const std::string border = "#" + std::string(76, '-') + "#";
  ru::write_line(unit, "");
  put(unit, border);
  put(unit, "# " + centred + std::string(std::size_t(std::max(0, 75 - int(centred.size()))), ' ') + "#");
  put(unit, border);
  ru::write_line(unit, " ");
}

}  // namespace

// The length without trailing blanks picks the list to compare with, and case is ignored: "yebr  "
// counts as 4 characters and matches. Leading blanks do count, so " DAR" is compared with the
// four-letter code and fails.
bool is_team_code(std::string_view text) {
  const int L = lsu::len_trim(text);
  const std::string u = lsu::u_case(text.substr(0, std::size_t(std::max(0, L))));
  if (L == 3) return u == "DAR" || u == "FUL" || u == "HIB" || u == "JOW" || u == "KEP";
  if (L == 4) return u == "YEBR";
  if (L == 5) return u == "ZOLTA" || u == "GUNDO" || u == "TIRKE";
  return false;
}

// Writes the value alone, as a CIF text field between semicolons; the caller must have written the
// tag or the loop row it belongs to. The five blanks before a part keep a semicolon in the address
// out of column one, where it would end the field.
void write_CIF_address(int unit, std::string_view text) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_CIF_address");
  put(unit, ";");
  // One line for each part between commas; the comma of a cedilla's CIF code
  // (\,c) belongs to its letter.
  std::string copy = lsu::trim(text);
  // For "Besan\,con, France" the comma at index 6 follows a backslash and is passed over, so the
  // split falls at index 10. The test on comma > 0 keeps the look-back inside the string.
  const auto next_comma = [&copy](std::size_t from) {
    std::size_t comma = copy.find(',', from);
    while (comma != std::string::npos && comma > 0 && copy[comma - 1] == '\\') comma = copy.find(',', comma + 1);
    return comma;
  };
  // The part already written is cut off copy, so the search starts again from 0.
  for (std::size_t comma = next_comma(0); comma != std::string::npos; comma = next_comma(0)) {
    put(unit, "     " + lsu::trim(lsu::adjustl(copy.substr(0, comma))));
    copy = copy.substr(comma + 1);
  }
  // What follows the last comma, or the whole address when it has none.
  put(unit, "     " + lsu::trim(lsu::adjustl(copy)));
  put(unit, ";");
}

// Opens the data_global block, to which the items written next belong until another data_ line.
// The experimenter's texts go out as they stand: open_archive_CIF_output passes them through
// verif_CIF_character before calling this.
void write_CIF_author(int unit) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_CIF_author");
  const st::Experimenter& e = st::experimenter;
  ru::write_line(unit, "");
  put(unit, "data_global");
  banner(unit, "AUTHORS DETAILS");
  put(unit, "#   >> Person making the deposition :");
  ru::write_line(unit, "");
  ru::write_line(unit, "");
  const std::string person = lsu::trim(e.name) + ", " + lsu::trim(e.first_name);
  put(unit, "_publ_contact_author_name          '" + person + "'");
  put(unit, lsu::fit_width("_publ_contact_author_email", 36) + lsu::trim(e.email));
  put(unit, "_publ_contact_author_address");
  write_CIF_address(unit, e.address);
  banner(unit, "PUBLICATION DETAILS");
  for (const char* l : {"#     Provide these details if the structure has been published,",
                        "#     accepted or submitted for publication", "#",
                        "#     The CCDC journal deposition number, eg. 182/357,",
                        "#     should be included only if it has been assigned by the journal"})
    put(unit, l);
  ru::write_line(unit, "");
  // A loop of two columns with a single row: the quoted name, then the address as a text field.
  // The row must keep the order of the two tags.
  put(unit, "loop_");
  put(unit, "_publ_author_name");
  put(unit, "_publ_author_address");
  ru::write_line(unit, "");
  put(unit, "     '" + person + "'");
  write_CIF_address(unit, e.address);
  ru::write_line(unit, "");
  // A question mark is CIF's sign for an unknown value.
  for (const char* l : {"_journal_name_full                 'private communication'", "_journal_volume                    ?",
                        "_journal_page_first                ?", "_journal_page_last                 ?",
                        "_journal_year                      ?", "_ccdc_journal_depnumber            ?"})
    put(unit, l);
  ru::write_line(unit, "");
  put(unit, "#" + std::string(76, '-') + "#");
}

void write_CIF_text(int unit, bool squeeze_read) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_CIF_text");
  banner(unit, "TEXT");
  put(unit, "_publ_section_abstract");
  put(unit, ";");
  put(unit, "The molecule of the title compound " + lsu::trim(transf_moiety_string("CIF", report_compound_formula())));
  put(unit, ";");
  ru::write_line(unit, "");
  // An opening semicolon followed directly by the closing one leaves these sections present but
  // empty.
  for (const char* tag : {"_publ_section_comment", "_publ_section_related_literature", "_publ_section_exptl_prep"}) {
    put(unit, tag);
    put(unit, ";");
    put(unit, ";");
    ru::write_line(unit, "");
  }
  put(unit, "_publ_section_exptl_refinement");
  put(unit, ";");
  put(unit, "All non-H atoms were refined with anisotropic atomic displacement parameters.");
  // The test is on the beginning of the value, so anything after "mixed" does not matter. These
  // lines, like the SQUEEZE paragraph, must come before the semicolon that closes the field.
  if (CIF_plain("_refine_ls_hydrogen_treatment").starts_with("mixed")) {
    put(unit, "Except XXX linked atoms there were introduced in the structural model");
    put(unit, "through Fourier difference maps analysis,");
  }
  put(unit, "H atoms were finally included in their calculated positions and treated as riding");
  put(unit, "on their parent atom.");
  if (squeeze_read)
    for (const char* l : {"The contribution of the disordered solvents to the calculated structure factors",
                          "was estimated following the BYPASS algorithm, implemented as the SQUEEZE option",
                          "in PLATON. A new data set, free of solvent contribution, was then used in the",
                          "final refinement."})
      put(unit, l);
  put(unit, ";");
  ru::write_line(unit, "");
  put(unit, "#");
  put(unit, "#" + std::string(76, '-') + "#");
  ru::write_line(unit, "");
}

// Returns the name of the file written, or an empty string when it could not be opened or closed
// properly. PYMOL_CIF_file_name is set before the opening, so it holds the name even after a
// failure.
std::string write_CIF_PYMOL_file(std::string_view file_name, std::string_view extension) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_CIF_PYMOL_file");
  // The comparison is case-sensitive; the registered handler passes the extension in lower case,
  // cut to three letters.
  const std::string name = calc_shell::pymol_CIF_name(file_name, lsu::trim(extension) == "cif");
  cs::PYMOL_CIF_file_name = name;
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "create_CIF_file_for_PYMOL");
  // The results file gives the CIF unit up while this file is written.
  const bool results_open = CIF_output_on;
  suspend_results_CIF();
  if (!calc_shell::open_output(CIF_unit, name, {.status = "replace", .action = "write"})) {
    // The results file is taken up again on failure too, but not if it was closed on entry.
    if (results_open) open_results_CIF();
    return "";
  }
  put(CIF_unit, std::string(55, '#'));
  put(CIF_unit, "data_" + lsu::trim(sample_ID));
  // The section writers take no unit, which is why this file has to borrow CIF_unit.
  write_CIF_file("SPACE_GROUP_PYMOL");
  write_CIF_file("CELL_PARAM_ESD");
  write_CIF_file("ATOMS_PYMOL");
  ru::write_line(CIF_unit, "");
  put(CIF_unit, "#END");
  put(CIF_unit, std::string(55, '#'));
  // Must precede the reopening, since both files use the same unit.
  const bool kept = calc_shell::close_output(CIF_unit, name);
  if (results_open) open_results_CIF();
  if (!kept) return "";
  calc_shell::write_screen_and_log("");
  calc_shell::write_screen_and_log("   >> " + name + " CIF file for Pymol has been created.");
  calc_shell::write_screen_and_log("");
  return name;
}

// Reads from the top and leaves the unit just after the data_ line found. Without such a line
// sample_ID keeps its former value.
void get_sample_ID(int unit) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "get_sample_ID");
  ru::rewind(unit);
  // The code of the first data block: the first word of a line that begins
  // with data_, outside comments and text fields.
  bool in_text_field = false;
  for (std::string line; ru::read_line(unit, line) == 0;) {
    if (line.starts_with(';')) in_text_field = !in_text_field;
    // The second test skips the closing semicolon line, for which the flag has just gone back to
    // false.
    if (in_text_field || line.starts_with(';')) continue;
    std::vector<latx_cif_values::Cif_Word> words;
    latx_cif_values::cif_words(line, words);
    if (words.empty() || words[0].quoted || !lsu::l_case(words[0].text).starts_with("data_")) continue;
    // The prefix test guarantees five characters, so "DATA_ab12" gives "ab12" with its case kept,
    // and a bare "data_" gives an empty code.
    sample_ID = lsu::trim(words[0].text.substr(5, 251));
    return;
  }
}

}  // namespace calc_cifout
