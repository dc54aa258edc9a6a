// Banners, the keyword manual and help, command-line and expert help, news.
#include <algorithm>
#include <sstream>

#include "calc_help.h"
#include "calc_help_tables.h"

#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"

namespace calc_help {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
namespace st = calc_settings;

namespace {

// Output of this file goes through here to both the screen and the log, each line trimmed first.
// write_centred_box_line is the exception: it calls calc_shell directly because it builds its line
// to an exact width itself.
void out(std::string_view text) { calc_shell::write_screen_and_log(lsu::trim(text)); }
std::string line128(std::string_view text) { return lsu::fit_width(text, 128); }

}  // namespace

// ---------------------------------------------------------------- banners

void set_header_lines() {
  // This string has to outlive the table below, which holds its c_str() pointer in slots 1 and 16
  // until the loop has copied the text.
  const std::string stars(76, '*');
  // At most 16 characters of the version are kept; a shorter one is taken whole.
  const std::string version = st::identity.version.substr(0, std::min<std::size_t>(16, st::identity.version.size()));
  // Slot 0 is a filler so that the indices match header_lines, which is used from 1. The nullptr
  // slots (6, 7, 8, 13, 14 and 18) mark the lines that depend on the settings or are built
  // separately after the loop.
  const char* lines[19] = {"", stars.c_str(), "", "CRYSTALLOGRAPHIC CALCULATIONS", "", "", nullptr, nullptr, nullptr, "",
                           "[ crystallographic library: the Lattix authors ]", "", "", nullptr, nullptr, "",
                           stars.c_str(), " ", nullptr};
  // The null test comes first because a string_view cannot be built from a null pointer. Null
  // slots become empty strings here and are filled by the assignments that follow, so those must
  // stay after the loop.
  for (int i = 1; i <= 18; ++i) header_lines[std::size_t(i)] = lines[i] ? line128(lines[i]) : std::string();
  header_lines[6] = line128(st::identity.author);
  header_lines[7] = line128("(" + st::identity.laboratory + ")");
  header_lines[8] = line128(version);
  header_lines[13] = line128("contact  : " + lsu::trim(st::identity.email));
  header_lines[14] = line128("Web site : " + lsu::trim(st::identity.web_site));
  header_lines[18] = line128("    " + std::string(65, '*'));
}

void set_CIF_header_lines() {
  const std::string hashes(59, '#');
  // The column is counted from 1 and includes the opening hash, so it must be at least 2. For
  // column 21 the line is a hash and 19 blanks, 20 characters, and the text begins in the 21st.
  // Fitting to 58 and adding the closing hash gives 59, the length of the hash rows.
  auto boxed = [](int column, std::string_view text) {
    std::string line = "#" + std::string(std::size_t(column - 2), ' ') + std::string(text);
    return lsu::fit_width(line, 58) + "#";
  };
  CIF_header_lines[1] = hashes;
  CIF_header_lines[2] = boxed(21, "CIF file created by Tabulon");
  CIF_header_lines[3] = boxed(20, "ZT, ZOLTA laboratory, 2007-15");
  CIF_header_lines[4] = "#" + std::string(16, ' ') + lsu::trim(st::identity.web_site) + "       #";
  CIF_header_lines[5] = hashes;
  // The unused lines are emptied explicitly, so that a repeated call leaves the same content as
  // the first one.
  for (int i = 6; i <= 10; ++i) CIF_header_lines[std::size_t(i)].clear();
}

void set_presentation_lines() {
  const char* lines[] = {
      " ",
      " ",
      "    TABULON is a program for basic crystallographic calculations and for",
      "    crystallographic information (space groups, reflections, atomic data).",
      "    It uses the facilities of the Lattix crystallographic library, written",
      "    by the Lattix authors and contributors at their laboratories and",
      "    institutes; the library is used here for the space groups, the cell,",
      "    the atoms, the reflections and the structure factors.",
      "",
      "",
      "    Facilities implemented in Tabulon:",
      "     . unit cell volume calculation",
      "     . space group information: features, Wyckoff positions, symmetry",
      "       operators, extinction rules",
      "     . d, Q and 2theta of reflections, with a propagation vector",
      "     . generation of hkl lists for a given space group",
      "     . structure factor calculation for X-rays, neutrons and electrons",
      "     . simulation of X-ray and neutron powder diffraction patterns",
      "     . geometry: interatomic distances and angles, connectivity,",
      "       bond valence sums, centroids, angles between vectors of the",
      "       direct and the reciprocal space",
      "     . atomic data: weight, density, electronic configuration, ionic and",
      "       Shannon radii, neutron and X-ray scattering data",
      "     . molecular weight and density",
      "     . absorption coefficient and transmission of a crystal, for X-rays",
      "       and neutrons",
      "     . transformations of the cell, of the atomic coordinates and of",
      "       hkl files",
      "     . statistics on hkl files (Rint, merging, shells) and their sorting",
      "     . search for the systematic extinctions and for the space group",
      "     . conversion of displacement parameters (B, U, beta)",
      "     . HTML report from a CIF file",
      "     ... ",
      "",
      "    TABULON can be run in two ways:",
      "     . with an input file that lists keywords (.CFL file)",
      "     . in the interactive mode, keywords typed at the prompt",
      "",
      "    TABULON reads the structure input files:",
      "                                               .CFL (TABULON)",
      "                                               .INS/.RES (SHELXL)",
      "                                               .CIF",
      "                                               .PCR (Quarvel)",
      "                                               .CEL (PowderCELL)",
      "",
      "    Special jobs are selected by command line arguments: they are",
      "    described in the list of the command line arguments",
      "    (tabulon CLA).",
      "",
      "    How to get help:",
      "     . type MAN or HELP at the input file prompt, or at the keyword",
      "       prompt of the interactive mode:",
      "           > Enter keyword: MAN",
      "     . give MAN or HELP as the command line argument:",
      "           > tabulon MAN",
      "     . give a keyword name after MAN for the help of one keyword:",
      "           > Enter keyword: MAN CELL",
      "           > tabulon MAN CELL",
      "     . or read the user's guide tabulon.html (tabulon HTML)",
      "",
  };
  // The loop below and the one in write_program_presentation both run to 60. This stops the build
  // when a text line is added or removed, as a reminder to change both bounds and to check the
  // size of presentation_lines.
  static_assert(std::size(lines) == 60);
  for (int i = 1; i <= 60; ++i) presentation_lines[std::size_t(i)] = line128(lines[i - 1]);
}

// Writes one row of the banner box. For the 29 characters of CRYSTALLOGRAPHIC CALCULATIONS, (65 -
// 29) / 2 gives 18 leading blanks, so C is 47 and 16 blanks follow, which makes 63 between the
// stars. An empty text gives 63 blanks.
void write_centred_box_line(std::string_view text) {
  const int L = lsu::len_trim(text);
  // The max with 0 matters because a negative count turned into size_t would ask for an enormous
  // string. A text longer than 65 characters therefore simply starts at the left edge.
  const std::string centred = std::string(std::size_t(std::max(0, (65 - L) / 2)), ' ') + lsu::trim(text);
  const int C = L == 0 ? 0 : lsu::len_trim(centred);
  // Once C exceeds 63 no padding is added and the text is not cut, so the closing star moves to
  // the right.
  calc_shell::write_screen_and_log("    *" + centred.substr(0, std::size_t(C)) + std::string(std::size_t(std::max(0, 63 - C)), ' ') + "*");
}

void write_program_header() {
  // The header lines are rebuilt from the settings on each call and must be ready before the box
  // is drawn. The CIF header is prepared at the same point although nothing of it is printed here.
  set_header_lines();
  set_CIF_header_lines();
  out("");
  out(header_lines[18]);
  for (int i = 2; i <= 15; ++i) write_centred_box_line(header_lines[std::size_t(i)]);
  out(header_lines[18]);
  out("");
}

void write_program_presentation() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_program_presentation");
  set_presentation_lines();
  for (int i = 1; i <= 60; ++i) out(presentation_lines[std::size_t(i)]);
}

// ------------------------------------------------------------------ manual

namespace {

// Words of a value laid out from a head, in lines of at most width
// characters, the continuation lines indented to the given column.
void add_wrapped(std::vector<std::string>& lines, const std::string& head, std::string_view value, std::size_t indent,
                 std::size_t width = 90) {
  // Reading word by word collapses runs of blanks in the value, so spacing inside a table text is
  // not preserved in wrapped fields.
  std::istringstream words{std::string(value)};
  std::string line = head;
  // True while the current line holds no word of the value yet. It suppresses the separating blank
  // after the head or the indent, and it also prevents a break before the first word, so a word
  // too long for the width stands on its own line uncut instead of producing an empty line.
  bool empty = true;
  for (std::string w; words >> w;) {
    // The 1 counts the blank before the word. With a width of 90 and a line of 85 characters, a
    // word of 4 still fits exactly, while one of 5 would give 91 and starts a new line.
    if (!empty && line.size() + 1 + w.size() > width) {
      lines.push_back(line);
      line = std::string(indent, ' ');
      empty = true;
    }
    line += (empty ? "" : " ") + w;
    empty = false;
  }
  // The last line is pushed even when the value had no words, so a field with an empty value still
  // shows its label.
  lines.push_back(line);
}

// Field lines: the label padded so that the value begins in column 28, then
// continuation lines of 27 blanks.
void add_field(std::vector<std::string>& lines, std::string_view label, std::string_view value, std::size_t width = 90) {
  // The longest labels in use, such as "mandatory keywords", take 25 characters with the bullet
  // and the colon, so they fit in the 27. A longer new label has to respect that limit to keep the
  // values aligned.
  add_wrapped(lines, lsu::fit_width("    . " + std::string(label) + ":", 27), value, 27, width);
}

// The result has at least one part: a text without the separator comes back whole, and an empty
// text gives one empty string. Callers rely on this when they take front() without a test. The
// separator must not be empty, or the search position would never advance.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(separator, from);
    parts.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + separator.size();
  }
}

// A field whose value holds items: the first on the field line, each other
// on a continuation line beginning with ". ", or ". arg = " for the case of
// an argument (a word, a colon and what the argument does).
void add_items_field(std::vector<std::string>& lines, std::string_view label, std::string_view value) {
  const std::vector<std::string> items = split(value, " ;; ");
  add_field(lines, label, items.front());
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::string& item = items[i];
    const std::size_t colon = item.find(':');
    // An item counts as an argument case when its first word is directly followed by a colon, that
    // is, when no blank comes before the colon. "X: use it" becomes ". arg = X: use it", while
    // "see also: that" has a blank before the colon and gets the plain ". ".
    const bool argument_case = colon != std::string::npos && colon > 0 && item.find(' ') > colon;
    const std::string lead = argument_case ? ". arg = " : ". ";
    // Continuation lines are indented past the lead, so they line up under the item's text: 27 + 8
    // = 35 blanks after ". arg = ", 27 + 2 = 29 after ". ".
    add_wrapped(lines, std::string(27, ' ') + lead, item, 27 + int(lead.size()));
  }
}

void add_block(std::vector<std::string>& lines, std::string_view title, std::string_view type, std::string_view identical,
               std::string_view meaning, const Manual_Entry_Usage& usage, std::string_view remark = {}) {
  // A block begins and ends with a line of one blank. fill_keyword_manual depends on this when it
  // joins blocks and drops the first line of the later one.
  lines.push_back(" ");
  lines.push_back("  > " + std::string(title) + ":");
  lines.push_back(" ");
  if (!type.empty()) add_field(lines, "type", type);
  // The separator " || " divides the forms of a keyword, whereas " ;; " divides the items inside
  // one form. The number of forms decides the layout below; there is at least one, possibly empty.
  const std::vector<std::string> forms = split(usage.arguments, " || ");
  // One meaning per form of the keyword, or one for all.
  const std::vector<std::string> meanings = split(meaning, " || ");
  // split would turn an empty example into one empty part and print a label with nothing after it,
  // so that case becomes an empty list instead.
  const std::vector<std::string> examples = std::string_view(usage.example).empty() ? std::vector<std::string>{}
                                                                                     : split(usage.example, " || ");
  // The keywords that must have been given before this one.
  const std::string_view mandatory = mandatory_keywords_of(title);
  // Shared by both layouts, because the field comes after all the groups when there are several
  // forms, but between the meaning and the example when there is one.
  const auto add_mandatory = [&] {
    if (mandatory.empty()) return;
    // Several keywords when a comma or a slash stands outside the parentheses.
    bool several = false;
    // Counts the open parentheses. "A, B" has a comma at depth 0 and gets the plural label; in "A
    // (B, C)" the comma is at depth 1 and the label stays singular.
    int depth = 0;
    for (const char c : mandatory) {
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      several = several || (depth == 0 && (c == ',' || c == '/'));
    }
    add_field(lines, several ? "mandatory keywords" : "mandatory keyword", mandatory);
  };
  if (forms.size() > 1) {
    // One group of arguments, meaning and example per form of the keyword.
    for (std::size_t i = 0; i < forms.size(); ++i) {
      if (i > 0) lines.push_back("  or");
      add_items_field(lines, "arguments", forms[i]);
      // When there are fewer meanings than forms, the last one is repeated: with three forms and
      // two meanings, the third form shows the second meaning. A single meaning thus serves all
      // the forms.
      add_field(lines, "meaning", meanings[std::min(i, meanings.size() - 1)]);
      // Examples are paired with the forms by position and are not repeated, so a form without one
      // simply has no example field.
      if (i < examples.size()) add_field(lines, "example", examples[i]);
    }
    add_mandatory();
  } else {
    if (!forms.front().empty()) add_items_field(lines, "arguments", forms.front());
    // With one form the meaning is printed whole, not through its split parts, so a table text
    // should contain " || " only when the arguments have several forms too.
    add_field(lines, "meaning", meaning);
    add_mandatory();
    if (examples.size() == 1) add_field(lines, "example", examples.front());
    if (examples.size() > 1) {
      add_field(lines, "examples", examples.front());
      // Further examples are placed at the value column as they stand, without wrapping, so each
      // remains one line that can be typed.
      for (std::size_t i = 1; i < examples.size(); ++i) lines.push_back(std::string(27, ' ') + examples[i]);
    }
  }
  // The remark uses the same " ;; " items as the arguments, and the presence of that separator
  // selects the plural label.
  if (!remark.empty()) add_items_field(lines, remark.find(" ;; ") == std::string_view::npos ? "remark" : "remarks", remark);
  // The names of the keyword in lines of at most 72 characters.
  if (!identical.empty()) add_field(lines, "identical keywords", identical, 72);
  lines.push_back(" ");
}

}  // namespace

// Builds the text of every entry in memory; write_manual_entry prints nothing useful until this
// has run. Entries are numbered from 1, while the two source tables start at 0 and are read in
// parallel, so the head and the usage of a keyword must keep the same position in both.
void fill_keyword_manual() {
  for (int k = 1; k <= manual_entry_count; ++k) {
    const Manual_Entry_Head& e = Manual_Entries[std::size_t(k - 1)];
    const Manual_Entry_Usage& usage = Manual_Usages[std::size_t(k - 1)];
    std::vector<std::string> lines;
    const std::string title = e.title;
    // The DIST entry gathers four blocks: DIST, DIST_MULT, DIST_PLUS and DIST_DHA. The DIST_DHA
    // entry shows only the last of them, built by the same code so that the two texts agree.
    if (title == "DIST_DHA" || title == "DIST") {
      if (title == "DIST") {
        add_block(lines, "DIST", e.type, e.identical, e.meaning, usage);
        std::vector<std::string> sub;
        add_block(sub, "DIST_MULT", e.type, "DIST_MULT, DIST_X, DIST_",
                  "distance of two atoms and the coordinates of a new atom x1 + f (x2 - x1) on the line through them",
                  {"two atom labels and the factor f", "DIST_MULT C1 O1 1.2"});
        add_block(sub, "DIST_PLUS", e.type, "DIST_PLUS, DIST_+",
                  "distance of two atoms and the coordinates of a new atom on the line through them, at the distance d beyond the second atom",
                  {"two atom labels and the distance d (A)", "DIST_PLUS C1 O1 0.3"});
        // The first line of sub is the blank opening DIST_MULT. It is skipped because the DIST
        // block already ended with a blank line.
        lines.insert(lines.end(), sub.begin() + 1, sub.end());
      }
      std::vector<std::string> dha;
      // The usage is taken from a fixed slot, counted from 0, because the DIST entry needs it as
      // well as the DIST_DHA one. Inserting or removing a row before it in Manual_Usages requires
      // changing this index.
      add_block(dha, "DIST_DHA", "CALCULATION keyword", "DIST_DHA, DHA, POS_H, CALC_POS_H",
                "positions of hydrogen atoms from donor-hydrogen-acceptor distances", Manual_Usages[33]);
      // After DIST the opening blank is dropped as above; for DIST_DHA alone nothing precedes the
      // block, so the offset is 0 and the blank stays.
      lines.insert(lines.end(), dha.begin() + (title == "DIST" ? 1 : 0), dha.end());
    } else if (title == "UPDATE") {
      // The remark is composed at run time because the address comes from the settings; the other
      // entries take theirs from data_sources_of.
      add_block(lines, title, e.type, e.identical, e.meaning, usage,
                "the download address is " + lsu::trim(st::identity.download_address));
    } else {
      add_block(lines, title, e.type, e.identical, e.meaning, usage, data_sources_of(title));
    }
    // An entry is limited to 100 lines and anything beyond is dropped. The count stored below
    // tells write_manual_entry where to stop, so lines left from an earlier, longer fill are not
    // printed.
    const int n = std::min<int>(100, int(lines.size()));
    for (int j = 1; j <= n; ++j) keyword_manual(k, j) = line128(lines[std::size_t(j - 1)]);
    keyword_manual_count(k) = n;
  }
}

void write_manual_entry(int entry) {
  // Entries run from 1 to manual_entry_count. Any other number, including the 0 that
  // manual_entry_of returns for an unknown name, prints nothing.
  if (entry < 1 || entry > manual_entry_count) return;
  for (int j = 1; j <= keyword_manual_count(entry); ++j) out(keyword_manual(entry, j));
}

// Each group lists its names separated by blanks, and all of them lead to one entry. The
// comparison is exact, including case, after trimming the wanted name; the first group that
// matches wins, and 0 means that none did.
int manual_entry_of(std::string_view name) {
  const std::string wanted = lsu::trim(name);
  for (const Help_Group& g : Help_Groups) {
    std::istringstream names(g.names);
    for (std::string n; names >> n;)
      if (n == wanted) return g.entry;
  }
  return 0;
}

void write_keyword_help() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_keyword_help");
  const int n = cs::help_topics_count;
  if (n <= 0) return;
  // A topic count equal to the number of keywords stands for a request for the whole list, which
  // gets this title and, in the loop below, takes its names from keyword_names.
  if (n == cs::keyword_count) {
    out("");
    out("  >>> LIST OF TABULON KEYWORDS:");
    out("      -------------------------");
    out("");
  }
  // The manual is rebuilt on each request, before any entry is printed, so it reflects the
  // settings as they are now.
  fill_keyword_manual();
  // The whole list is the keywords of the list, whatever names an earlier
  // selection left in the topic list.
  for (int i = 1; i <= std::min(n, cs::keyword_count); ++i) {
    const std::string name = lsu::trim(n == cs::keyword_count ? cs::keyword_names[std::size_t(i - 1)] : cs::help_topics[std::size_t(i - 1)]);
    if (const int entry = manual_entry_of(name); entry > 0) {
      write_manual_entry(entry);
    } else {
      // A help that names no keyword is a request not carried out.
      out("");
      out(" ... unknown " + name + " keyword ...");
      out("");
      calc_shell::count_refused_request();
    }
  }
}

// ------------------------------------------------------ command-line help

void fill_command_line_arguments_help() {
  // One inner list per argument, in the order of printing; its first line is the heading. The
  // lists may differ in length, as the count of each is stored with it.
  const std::vector<std::vector<const char*>> groups = {
      {"   > MAN/HELP  : ", "       creates the text user's guide 'TABULON_manual.txt'; with keyword names",
       "       after it, the manual entries of those keywords alone", "       ex : > tabulon man",
       "       ex : > tabulon help cell wave"},
      {"   > HTML  : ", "       creates the HTML user's guide 'tabulon.html'", "       ex : > tabulon html"},
      {"   > HTML_BROWSE/HTM_BROWSE  : ", "       creates the HTML user's guide 'tabulon.html' and opens it in the browser",
       "       named in the setting file 'tabulon.ini'", "       ex : > tabulon html_browse"},
      {"   > KEY/KEYS : ", "       creates 'TABULON_keys.txt' holding the list of keywords", "       ex : > tabulon keys"},
      {"   > P4P  : ", "       lists the .P4P files of the current folder and lets the user select one,",
       "       looks for the matching .HKL file and the SADABS output file", "       and creates an 'import.cif' file",
       "       ", "       ex : > tabulon p4p"},
      {"   > filename.P4P/P4P=filename : ", "       the same for the named .P4P file, or the file that P4P= names;",
       "       a RAW file can be added as RAW= followed by its name; HKL= and ABS= name",
       "       its .HKL file and its SADABS output file", "       ", "       ex : > tabulon data.p4p",
       "       ex : > tabulon data.p4p raw=data.raw", "       ex : > tabulon p4p=data.p4p hkl=data.hkl"},
      {"   > filename.RAW : ", "       reads a .RAW file made by SAINT and writes a .HKL file in SHELX format",
       "       (3I4,2F8.2)", "       ex : > tabulon data.raw"},
      {"   > REPORT/REPORT_LONG : ", "       creates an HTML structural report from 'archive.cif'",
       "       or from the CIF file given as second argument", "       ex : > tabulon report",
       "       ex : > tabulon report my_struct.cif"},
      {"   > REPORT_TXT/REPORT_TEXT/REPORT_TEX : ", "       creates a text structural report from 'archive.cif'",
       "       or from the CIF file given as second argument; REPORT_LATEX a LaTeX report",
       "       ex : > tabulon report_txt",
       "       ex : > tabulon report_txt my_struct.cif"},
      {"   > ARCHIVE.CIF : ", "       reads 'archive.cif' and completes it with CIF items on the absorption",
       "       correction, the squeeze procedure, the hydrogen treatment, the diffractometer",
       "       and the structure solution program; writes 'archive_tabulon.cif'",
       "       ('archive_tabulon_hkl.cif' with INCLUDE_HKL)", "       ex : > tabulon archive.cif",
       "       remark : the diffractometer and the structure solution program",
       "                are read from the [DEVICE] and [PROGRAMS] sections",
       "                of the 'tabulon.ini' setting file", "       "},
      {"   > CREATE_ARCHIVE : ", "       builds one 'tabulon_archive.cif' from the CIF files given as arguments,",
       "       the first one being the structural parameter file of the refinement program",
       "       ex : > tabulon create_archive struct.cif import.cif", "       Example : TABULON ambi struct",
       "       options (with ARCHIVE.CIF too) : INCLUDE_HKL or NO_HKL embeds the .HKL file",
       "       or leaves it out, NO_SQUEEZE (NO_SQZ) leaves out the SQUEEZE results"},
      {"   > CIFDEP/ACTA : ", "       together with ARCHIVE.CIF, adds to 'archive_tabulon.cif' the items",
       "       on the author of the deposition (name, address) taken from", "       the 'tabulon.ini' setting file;",
       "       ACTA writes the details of the SQUEEZE procedure in it", "       ex : > tabulon archive.cif cifdep"},
      {"   > SOLVE_TO_INS/CREATE_INS : ", "       reads STRUCT.CIF for the cell with its standard deviations,",
       "       reads the import.RES written by the solution program and writes job.INS",
       "       for SHELXL with standard deviations and useful SHELXL instructions;",
       "       with ANIS after it, job.INS also asks SHELXL for anisotropic atoms (ANIS)",
       "       ex : > tabulon solve_to_ins", "       ex : > tabulon solve_to_ins anis"},
      {"   > DEBUG/LOG/DEBUG_2/DEBUG_3: ", "       together with any other argument, creates 'tabulon_debug.txt'",
       "       holding the values of variables during the run,", "       useful to trace a crash;",
       "       DEBUG_2 and DEBUG_3 add the trace of the routines (levels 2 and 3)",
       "       ex : > tabulon debug", "       ex : > tabulon my_job.cfl debug"},
      {"   > NO_OUT : ", "       together with any other argument, suppresses the result lines",
       "       on the screen and in 'tabulon.log'", "       ex : > tabulon my_job.cfl no_out"},
      {"   > PAT/PAT_X/PAT_N : ", "       together with a structure file (.CIF, .INS or .RES) that gives a wavelength,",
       "       simulates its powder diffraction pattern at the wavelength pdp_wave and over",
       "       the range of the setting file 'tabulon.ini' and writes 'name_pat.XY' and",
       "       'name_tabulon.PRF'; PAT_X for X-rays, PAT_N for neutrons, PAT for the beam",
       "       pdp_beam of the setting file", "       ex : > tabulon my_struct.cif pat_n"},
      {"   > PYMOL : ", "       together with a structure file, also writes a CIF file for PyMOL:",
       "       my_struct.cif gives 'my_struct_pml.cif'", "       ex : > tabulon my_struct.cif pymol"},
      {"   > NEWS/CLA : ", "       creates 'TABULON_news.txt' holding the news of the program (with a year",
       "       after it, 2006 to 2016, the news of that year alone), or 'TABULON_cla.txt'",
       "       holding this list of command line arguments", "       ex : > tabulon news",
       "       ex : > tabulon news 2015", "       ex : > tabulon cla"},
  };
  // The loop follows command_line_help_groups, not the size of the table above. The constant must
  // be raised when a group is added, or the new group is not shown, and it must never exceed the
  // table, since the index is not checked.
  for (int g = 1; g <= command_line_help_groups; ++g) {
    const auto& lines = groups[std::size_t(g - 1)];
    command_line_help_count(g) = int(lines.size());
    for (int j = 1; j <= int(lines.size()); ++j) command_line_help(g, j) = line128(lines[std::size_t(j - 1)]);
  }
}

void write_command_line_arguments_help() {
  // The fill must come first, as the loops take both the lines and their counts from what it
  // stores.
  fill_command_line_arguments_help();
  for (int g = 1; g <= command_line_help_groups; ++g) {
    for (int j = 1; j <= command_line_help_count(g); ++j) out(command_line_help(g, j));
    out("");
  }
}

void write_expert_help() {
  out("");
  out(" > List of specific keywords (for experts only) :");
  out("");
  const std::pair<const char*, const char*> keywords[] = {
      {"DEBUG, DEBUG_ON", "access to debug mode (tabulon_debug.txt)"},
      {"DEBUG_2, DEBUG_2_ON", "access to debug mode (level #2)"},
      {"DEBUG_3, DEBUG_3_ON", "access to debug mode (level #3)"},
      {"DEBUG_OFF", "end of the debug mode"},
      {"FIC", "FILE import.cif"},
      {"FIT", "FILE import_trans.hkl"},
      {"FSD", "FILE import_shell_d.hkl"},
      {"FST", "FILE import_shell_theta.hkl"},
      {"PDP, PAT, PATTERN", "GEN_HKL 2THETA_MIN=0. 2THETA_MAX=120. PAT (the X_pattern range of tabulon.ini)"},
      {"PDP_Cu", "as PDP, at the Ka1 Cu wavelength when pdp_cu = 1"},
      {"SD7", "SHELL d 0.77 7"},
      {"ST25", "SHELL theta 0.25 25."},
      {"GSG, SSG, SGG", "SEARCH_GROUP get"},
      {"WC", "WRITE_CELL"},
      {"HELP_EXPERT", "this list"},
      {"MAN_EXPERT", "this list"},
  };
  for (const auto& [key, meaning] : keywords) {
    const std::string_view k = key;
    // The sign distinguishes two kinds of entries: a colon before the description of a debug or
    // help keyword, such as DEBUG_OFF or MAN_EXPERT, and an equals sign where a short name stands
    // for a longer command, as with WC and WRITE_CELL.
    const bool debug = k.starts_with("DEBUG") || k.ends_with("_EXPERT");
    // The longest key, "DEBUG_2, DEBUG_2_ON", fills the 19 characters exactly. A longer one needs
    // a wider field here for the signs to stay in one column.
    out("  . " + lsu::fit_width(key, 19) + (debug ? ":" : "=") + std::string(10, ' ') + meaning);
  }
  out("");
  out("   Outside expert mode, each of them is run when written after & (&FIC, &DEBUG_OFF).");
  out("");
  out(" > List of expert options in tabulon.ini");
  out("");
  // These are names of settings, not keywords, and take 1 or 0. The 14-character field is fitted
  // to the longest of them, which has 13.
  for (const char* key : {"nexdist.out", "debug_level_2", "debug_level_3"})
    out("  . " + lsu::fit_width(key, 14) + "=" + std::string(15, ' ') + "1/0");
  out("");
}

}  // namespace calc_help
