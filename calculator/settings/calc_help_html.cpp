// The style sheets, the HTML user's guide tabulon.html and the handlers of the
// documentation and of the settings.
#include "calc_help.h"

#include <algorithm>
#include <vector>

#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace calc_help {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
namespace st = calc_settings;

// Works in one pass over the input, so the "&" of an entity it has just written is not escaped
// again: "a<b&c" gives "a&lt;b&amp;c". The result must not be passed through a second time, since
// "&lt;" would then become "&amp;lt;". Quotes are left as they are, so it suits text between tags
// rather than attribute values.
std::string html_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

namespace {

inline constexpr int guide_unit = 47;
// write_HTML_css opens this unit while create_TABULON_HTML still has guide_unit open for writing,
// so the two numbers must stay different.
inline constexpr int style_unit = 22;

// The complete style element, one output line per entry. write_HTML_css also uses entry 0 alone as
// the opening tag around a user's plain style sheet, so the opening tag must stay first and on a
// line of its own.
const char* const Builtin_Style[] = {
    "<style TYPE='text/css'>",
    "  .title_main { font-family:'Trebuchet MS',Arial; font-size:24px; color:#AA0000; margin-left:50px; margin-right:50px; text-align:center; font-weight:bold; }",
    "  .title_1    { font-family:'Trebuchet MS',Arial; font-size:20px; color:#880000; margin-left:20px; background-color:#f5f5f5; }",
    "  .title_2    { font-family:'Trebuchet MS',Arial; font-size:20px; color:#880000; margin-left:50px; margin-right:50px; background-color:#f5f5f5; }",
    "  .title_3    { font-family:'Courier new';        font-size:14px; color:#660000; font-weight:bold; margin-left:30px;}",
    "  .founds   { color:#AAAAAA; font-size:12px;}",
    "  .header   { font-family:'Trebuchet MS',Arial; font-size:10px; color:#CCCCCC; margin-left:50px; line-height: 10pt;}",
    "  .retrait_1  { font-family:'Trebuchet MS',Arial; font-size:14px; margin-left:50px; margin-right:50px; text-align:justify; line-height:18.0pt;  }",
    "  .retrait_2  { font-family:'Trebuchet MS',Arial; font-size:14px; margin-left:50px; margin-right:50px; text-align:justify; line-height:18.0pt; color:#AAAAAA; }",
    "  .item       { font-family:'Trebuchet MS',Arial; font-size:14px; color:#aa0000;}",
    "  .item_2     { font-family:'Trebuchet MS',Arial; font-size:16px; color:#aa0000;}",
    "  .ligne_1    { background-color : #FAFAFA;}",
    "  .ligne_2    { background-color : #EEEEEE;}",
    "  .color_grey1{color:#323232;}",
    "  .cadre { background:#fafafa; border: 1px solid #F9F9F9;",
    "           margin-top: 0px; margin-left: 25px; margin-right: 25px; padding-right: 0px;",
    "           -moz-border-radius: 10px;",
    "    -webkit-border-radius: 10px;",
    "           -border-radius: 10px;}",
    "  hr {border-color: #CCC; background-color: #CCC; height:1px; padding: 0; border:0; margin-left:50px; margin-right:50px;}",
    "",
    " a:link,",
    "  a:active",
    "    { color:#666666;",
    "      text-decoration:none;",
    "      background-color:transparent;}",
    "  a:visited",
    "    { color:#666666;",
    "      text-decoration:none;",
    "      background-color:transparent;}",
    "  a:hover",
    "    { color:rgb(92,92,92);",
    "      text-decoration:none;",
    "      font-weight:bold;",
    "      background-color:transparent;}",
    "</style>",
};

// Writes the line as raw markup to the guide, which must already be open. Text that may hold "&",
// "<" or ">" has to go through html_text first, or through text_line, which does so after
// trimming.
void w(std::string_view line) { ru::write_line(guide_unit, line); }
// A line of the program's texts (banner, manual, help), which is no markup.
void text_line(std::string_view line) { w(html_text(lsu::trim(line))); }
// The link's target is the tabulon_main anchor that create_TABULON_HTML writes in the head of the
// page; the two names must agree.
void return_link() { w("<A HREF=\"#tabulon_main\">[return]</a>"); }

// Runs between the <pre> and </pre> that create_TABULON_HTML writes, so the spaces and empty lines
// here show as they are typed. The first part is fixed sample text apart from the web site; the
// matrices and shortcuts at the end come from the settings currently loaded.
void example_settings_file() {
  // Section titles are wrapped in a colour tag and not escaped, so a name passed here must be free
  // of markup characters.
  auto section = [](const char* name) { w(std::string("    <font color=\"darkred\">") + name + "</font>"); };
  section("[EXTERNAL APPLICATIONS]");
  w("    browser        = \"/usr/bin/firefox\"");
  w("    editor         = \"/usr/bin/gedit\"");
  w("");
  section("[WEB ADDRESS]");
  w("    qvs            = https://zolta.example.org/qvs");
  w("    zolta          = https://zolta.example.org");
  // Taken from the program's identity, so the sample shows the same web address as the comment at
  // the top of the guide and the base of its download links.
  w("    tabulon        = " + lsu::trim(st::identity.web_site));
  w("    sarvelint      = https://zolta.example.org/sarvelint");
  w("");
  section("[DEVICE]");
  w("    diffractometer = APEXII AXS Bruker");
  w("    !diffractometer = KCCD Nonius");
  w("    !diffractometer = Bruker SMART X2S benchtop");
  w("    laboratory     = ZOLTA (Rennes)");
  w("    radiation      = X_Mo");
  w("    wave_A         = 0.71073");
  w("    temperature    = 150(2)");
  w("");
  section("[USER]");
  w("    name           = Tabor");
  w("    first_name     = Zoe");
  w("    address        = ZOLTA laboratory, 1 rue du Cristal, 35000 Rennes");
  w("    email          = zoe.tabor@zolta.example.org");
  w("    web            = https://zolta.example.org/~tabor");
  w("    team           = ZOLTA");
  w("");
  section("[ARRAYS DIMENSIONS]");
  w("    hkl_reflections = 200000      ! max. number of hkl reflections in a file");
  w("");
  section("[CREATE INS]");
  w("    get_sample_ID  = 0");
  w("    temperature    = 100K");
  w("    u_threshold    = 0.1");
  w("");
  section("[PARAMETERS]");
  w("    i_sig          = 3.          ! used in the SEARCH_GROUP procedure");
  w("    threshold      = 0.03        ! used in the SEARCH_GROUP procedure");
  w("    d_max_A        = 3.5         ! used with the CONN keyword (connectivity calculation)");
  w("");
  section("[COMMAND LINE ARGUMENTS]");
  w("    create_ACE       = 1         ! .ACE file for Carine");
  w("    create_CEL       = 1         ! .CEL file for PowderCELL");
  w("    create_CFL       = 1         ! .CFL file for Tabulon");
  w("    create_INS       = 1         ! .INS file for SHELXL");
  w("    create_TDW       = 1         ! .TDW file for Tridraw");
  w("    create_CIF_pymol = 0         ! X_pml.CIF for PYMOL");
  w("    create_PAT_PRF   = 1         ! .PRF file for Quarvel");
  w("");
  section("[PROGRAMS]");
  w("    structure_solution_name         = SHELXT");
  w("    structure_solution_reference    = G. M. Sheldrick, Acta Cryst. (2015) A71, 3-8");
  w("    structure_solution_cif_ref      = SHELXT (Sheldrick, 2015)");
  w("    structure_refinement_name       = SHELXL-2014");
  w("    structure_refinement_reference  = G. M. Sheldrick, Acta Cryst. (2015) C71, 3-8");
  w("    structure_refinement_cif_ref    = SHELXL-2014 (Sheldrick, 2015)");
  w("    absorption_correction_name      = SADABS");
  w("    absorption_correction_reference = G. M. Sheldrick, SADABS, Bruker AXS Inc., Madison, Wisconsin, USA (2014)");
  w("    absorption_correction_cif_ref   = SADABS (Sheldrick, 2014)");
  w("");
  section("[OPTIONS]");
  // The empty string that ends this list writes the blank line before the next section; the
  // pattern simulation list below ends the same way.
  for (const char* line :
       {"    LOCK_wave_value      = 0.02", "    CIF_format80         = 0", "    CIF_torsion_limit    = 170.",
        "    include_RES_file     = 1", "    include_HKL_file     = 1", "    update_parameters    = 1",
        "    report_header        = 1", "    skip_start_menu      = 1", "    hkl_statistics       = 1",
        "    hkl_format           = 3I4,2F8.2", "    cartesian_frame_type = A         ! A: x//a ; C: z//c",
        "    pdp_beam             = X", "    pdp_wave             = 1.5406", ""})
    w(line);
  w("    <font color=\"darkred\">[PATTERN SIMULATION (Pseudo-Voigt profile)]  </font>");
  for (const char* line :
       {"    X_profile_U          = 0.0055    ! FWHM**2 = U*tan**2(theta) + V*tan(theta) + W",
        "    X_profile_V          = -0.0015", "    X_profile_W          = 0.0036",
        "    X_profile_eta0       = 0.3       ! eta = eta0 + 2theta * eta1", "    X_profile_eta1       = 0.",
        "    X_pattern_step       = 0.01", "    X_pattern_xmin       = 0.", "    X_pattern_xmax       = 120.",
        "    X_pattern_scale      = 100.", "    X_pattern_background = 50.", "    N_profile_U          = 0.0146",
        "    N_profile_V          = -0.0375", "    N_profile_W          = 0.0475", "    N_profile_eta0       = 0.01",
        "    N_profile_eta1       = 0.", "    N_pattern_step       = 0.025", "    N_pattern_xmin       = 0.",
        "    N_pattern_xmax       = 120.", "    N_pattern_scale      = 100.", "    N_pattern_background = 50.", ""})
    w(line);
  // With no user matrix loaded, the section is left out together with its title, so the guide
  // doesn't show an empty heading.
  if (st::user_matrix_table.count > 0) {
    section("[USER TRANSFORMATION MATRICES]");
    for (int k = 0; k < st::user_matrix_table.count; ++k) {
      const auto& m = st::user_matrix_table.matrix[std::size_t(k)];
      // The table counts from 0 while the names count from 1, so entry 0 is shown as MAT_1. The
      // label is the user's free text and is therefore escaped, whereas the matrix values are
      // written as they are formatted.
      w("    MAT_" + std::to_string(k + 1) + std::string(24, ' ') + "= " + st::user_matrix_values(m, 4) + "   !  " +
        html_text(lsu::trim(st::user_matrix_table.label[std::size_t(k)])));
    }
    w("");
  }
  w("");
  if (st::user_shortcut_table.count > 0) {
    section("[USER SHORTCUTS]");
    // Names are cut to 20 characters and padded to 20 so that the equal signs line up. Escaping
    // comes after the padding, on the whole line: an "&" in a name then still counts as one
    // displayed character, although it takes five in the file.
    for (int k = 0; k < st::user_shortcut_table.count; ++k)
      w(html_text("    " + lsu::fit_width(st::user_shortcut_table.name[std::size_t(k)].substr(0, 20), 20) + " = " +
                  lsu::trim(st::user_shortcut_table.command[std::size_t(k)])));
    w("");
  }
}

}  // namespace

// The unit must already be open, and it stays open for the caller. Any mode other than "report"
// selects the guide's style file. An empty path, a missing file or a failed open all lead to the
// built-in block at the end, so the page gets a style element in each of these cases.
void write_HTML_css(int unit, std::string_view mode) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_HTML_css (" + lsu::trim(mode) + ")");
  const std::string path = lsu::trim(lsu::trim(mode) == "report" ? st::paths.report_css_file_path : st::paths.css_file_path);
  // The conditions are tested in this order so that the open is tried only for a path that is set
  // and exists; a result of 0 means that the unit is open and has to be closed below.
  if (!path.empty() && runtime_system::file_exists(path) &&
      ru::open(style_unit, path, {.status = "old", .action = "read"}) == 0) {
    // The lines are collected before any is written, because whether an opening tag is needed
    // depends on the whole file: "<style" may appear on any line.
    std::vector<std::string> lines;
    for (std::string line; ru::read_line(style_unit, line) == 0;) {
      // Only the first 1024 characters of a line are kept; anything beyond is dropped before the
      // tests below.
      line = line.substr(0, std::min<std::size_t>(1024, line.size()));
      const std::string first = lsu::adjustl(line);
      // The first character after the indentation decides whether a line is dropped. The blank
      // test comes first, so first[0] is read only for a line that has some content.
      if (lsu::is_blank(line) || first[0] == '/' || first[0] == '*') continue;
      lines.push_back(lsu::trim(line));
    }
    ru::close(style_unit);
    // A plain style sheet (its rules alone) goes into a style element of its
    // own; a file that holds its element is written as it stands.
    const bool element = std::any_of(lines.begin(), lines.end(),
                                     [](const std::string& l) { return lsu::l_case(l).find("<style") != std::string::npos; });
    // The search for "<style" ignores case, so "<STYLE>" counts too. A file holding just ".item {
    // color:red; }" comes out as three lines: the opening tag, the rule and the closing tag. A
    // file with no usable line gives an empty style element, not the built-in block.
    if (!element) ru::write_line(unit, Builtin_Style[0]);
    for (const std::string& l : lines) ru::write_line(unit, l);
    if (!element) ru::write_line(unit, "</style>");
    // Leaves here so that the built-in rules don't follow the user's and override them.
    return;
  }
  for (const char* line : Builtin_Style) ru::write_line(unit, line);
}

// Writes the page from top to bottom on guide_unit, so the order of the calls is the order of the
// sections. The banner, presentation, manual and command-line tables are each filled just before
// they are read. If the file can't be opened, nothing is written or announced; success is reported
// and the browser started only after the file has closed properly.
void create_TABULON_HTML() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "create_TABULON_HTML");
  if (!calc_shell::open_output(guide_unit, "tabulon.html", {.status = "replace"})) return;
  const std::string version = lsu::trim(st::identity.version);
  w("<!-- Tabulon user's guide (HTML file) created by Tabulon.exe");
  w("     Web site : " + lsu::trim(st::identity.web_site));
  w("     Version : " + version);
  w("     Author  : " + lsu::trim(st::identity.author));
  w("!-->");
  w("<HTML>");
  w("<HEAD>");
  // Passes the unit already open here, so the style element lands inside the head, whether it
  // comes from the user's file or from the built-in block.
  write_HTML_css(guide_unit, "tabulon");
  w("<A NAME=\"tabulon_main\"></A>");
  w("<TITLE>Tabulon user's guide</TITLE>");
  w("</HEAD>");
  w("<BODY BGCOLOR=\"#FFFFFF\">");
  w("<br><br>");
  w("<p class='title_main'>Tabulon</p>");
  w("<pre style='font-size:14' class='color_grey1'>");
  w("<center>");
  set_header_lines();
  for (int i = 1; i <= 17; ++i) text_line(header_lines[std::size_t(i)]);
  w("</center>");
  w("");
  w("<ul>");
  // Each "#" name in this menu must match an A NAME written further down; renaming one without the
  // other leaves a dead link.
  w("<li class=\"item_2\"><A HREF=\"#intro\">&nbsp;&nbsp;Introduction</A>");
  w("<li class=\"item_2\"><A HREF=\"#kw_list\">&nbsp;&nbsp;List of Tabulon keywords</A>");
  w("<li class=\"item_2\"><A HREF=\"#kw_details\">&nbsp;&nbsp;Details of Tabulon keywords</A>");
  w("<li class=\"item_2\"><A HREF=\"#cla_section\">&nbsp;&nbsp;List of Tabulon command line arguments</A>");
  w("<li class='item_2'><A HREF='#tabulon_news'>&nbsp;&nbsp;What's new ?</A>");
  w("<li class=\"item_2\"><A HREF=\"#tabulon_ini\">&nbsp;&nbsp;<font face=\"courier\"><b>tabulon.ini</b></font> setting file</A>");
  w("<li class=\"item_2\"><A HREF=\"#tabulon_cfl\">&nbsp;&nbsp;Examples of <font face=\"courier\"><b>.CFL</b></font> input files</A>");
  w("<li class=\"item_2\"><A HREF=\"#tabulon_links\">&nbsp;&nbsp;Tabulon download and links</a>");
  w("<li class=\"item_2\"><A HREF=\"#tabulon_linux\">&nbsp;&nbsp;Linux version</a>");
  w("</ul>");
  w("");
  w("</p>");
  // Introduction.
  w("<A NAME=\"intro\"></A><p class=\"title_1\">&nbsp;&nbsp;Introduction :<br></p>");
  // Must come before the loop below, which reads the lines this call stores, again counting from
  // 1.
  set_presentation_lines();
  for (int i = 1; i <= 60; ++i) text_line(presentation_lines[std::size_t(i)]);
  w("");
  return_link();
  w("</pre>");
  // Keyword list.
  w("<A NAME=\"kw_list\"></A><p class=\"title_1\">&nbsp;&nbsp;List of Tabulon keywords :<br></p>");
  w("<ul><ul>");
  // Each name links to an anchor of the same spelling that the details section writes later. Both
  // places trim the names of the same table, so padding can't make them differ.
  for (const std::string& name : cs::keyword_names) {
    const std::string n = lsu::trim(name);
    w("   <li class=\"item\"><A HREF=\"#" + n + "\">" + n + "</A>");
  }
  w("</ul></ul><br>");
  w("<pre style='font-size:14' class='color_grey1'> ");
  // Keyword details.
  fill_keyword_manual();
  // The manual has been filled just above, and the loop over its entries below depends on that.
  return_link();
  w("<A NAME=\"kw_details\"></A><p class=\"title_1\">&nbsp;&nbsp;Details of Tabulon keywords :<br></p>");
  for (int k = 1; k <= manual_entry_count; ++k) {
    // The entry's anchor is its title keyword: the word after "> " on its title line.
    const std::string title = lsu::trim(keyword_manual(k, 2));
    // For a title such as "> CELL : cell parameters", the text after the mark is "CELL : cell
    // parameters", and the cut at the first space or colon leaves "CELL". Without "> ", the first
    // word of the title is taken. A title with neither space nor colon is kept whole, since substr
    // accepts npos as a length.
    const std::size_t mark = title.find("> ");
    std::string anchor = mark == std::string::npos ? lsu::trim(lsu::adjustl(title)) : lsu::adjustl(title.substr(mark + 2));
    anchor = anchor.substr(0, anchor.find_first_of(" :"));
    w("<A NAME=\"" + anchor + "\"></A>");
    // Keyword-table names whose entry has another title (DIAG_MAT, LST_EXTI, ...)
    // get their own anchor, so that every link of the keyword list resolves.
    for (const std::string& name : cs::keyword_names) {
      const std::string n = lsu::trim(name);
      // Skipping the name equal to the title's anchor avoids writing the same anchor twice. A name
      // without an entry gives 0, which no k matches because the loop starts at 1.
      if (n != anchor && manual_entry_of(n) == k) w("<A NAME=\"" + n + "\"></A>");
    }
    w("<p class='title_3'>" + html_text(lsu::trim(keyword_manual(k, 2))) +
      "</p> <pre style='font-size:14' class='color_grey1'>");
    // An entry with fewer than four lines gets its title and return link but no body. text_line
    // escapes the lines, so a "<" in a keyword's syntax is displayed and not read as a tag.
    for (int j = 4; j <= keyword_manual_count(k); ++j) text_line(keyword_manual(k, j));
    w("<A HREF=\"#kw_list\">[return to keywords list]</a>");
    w("<hr></pre>");
  }
  // Command-line arguments.
  fill_command_line_arguments_help();
  return_link();
  w("<A NAME=\"cla_section\"></A><p class=\"title_1\"> List of Tabulon command line arguments :<br></p>");
  for (int g = 1; g <= command_line_help_groups; ++g) {
    w("<p class='title_3'>" + html_text(lsu::trim(command_line_help(g, 1))) +
      "</p><pre style='font-size:14' class='color_grey1'>");
    for (int j = 2; j <= command_line_help_count(g); ++j) text_line(command_line_help(g, j));
    w("</pre>");
  }
  return_link();
  w("</pre>");
  w("<br>");
  // News.
  w("<A NAME='tabulon_news'></A><p class='title_1'>&nbsp;&nbsp;What's new in Tabulon ?<br></p>");
  w("<pre>");
  write_tabulon_news("HTML");
  w("");
  return_link();
  w("</pre>");
  w("<br>");
  // Settings file.
  w("<A NAME=\"tabulon_ini\"></A><p class=\"title_1\">&nbsp;&nbsp;<font face=\"courier\"><b>tabulon.ini</b></font> setting file :<br></p>");
  w("<p class=\"retrait_1\">");
  w("A setting file can be used to define the external applications launched from Tabulon");
  w("(browser, editor) and default values about the diffractometer, the author and the");
  w("structure solution and refinement programs.");
  w("This setting file is called <font face=\"courier\"><b>tabulon.ini</b></font> and must lie in the folder");
  w("named by the <font face=\"courier\"><b>TABULON</b></font> environment variable.");
  w("</p>");
  w("<p class=\"retrait_1\">Example of setting file:</p>");
  w("<pre>");
  example_settings_file();
  return_link();
  w("</pre>");
  w("<br>");
  // Example input files, in the folder of the web site: its address with one "/" at its end.
  std::string web = lsu::trim(st::identity.web_site);
  // The file names below are appended directly to this address, so the slash has to be in place
  // first. An address that already ends with one is left alone, which avoids a double slash.
  if (!web.ends_with('/')) web += '/';
  w("<A NAME=\"tabulon_cfl\"></A><p class=\"title_1\">&nbsp;&nbsp;Examples of <font face=\"courier\"><b>.CFL</b></font> input files :<br></p>");
  w("<ul>");
  // File name first, then the link's text. Both go into the markup without escaping, so a new
  // entry must not contain "&" or "<" as plain characters.
  const std::pair<const char*, const char*> examples[] = {
      {"rint.cfl", "Calculation of internal R factor from hkl data included in a import.cif file"},
      {"tabulon_pnma.cfl", "Pnma space group information"},
      {"tabulon_pbnm_pnma.cfl", "Transformation from Pbnm to Pnma space group"},
      {"tabulon_si_x.cfl", "Simulation of a X-ray diffraction pattern for Si"},
      {"tabulon_si_x_100.cfl", "Simulation of a X-ray diffraction pattern for Si (particles size=100A)"},
      {"tabulon_si_n.cfl", "Simulation of a neutron diffraction pattern for Si"},
      {"tabulon_y2o3.cfl", "Atom connectivity in Y2O3"},
      {"tabulon_y2o3_bvs.cfl", "Bond valence calculation in Y2O3"},
      {"tabulon_ambi_mu.cfl", "X-ray absorption coefficient calculation (case of ammonium bitartrate)"},
  };
  // The last item omits its own "<p>" because the line after the loop writes one; each item is
  // thus followed by exactly one.
  for (std::size_t i = 0; i < std::size(examples); ++i)
    w(" <li class=\"item\"><a href=\"" + web + examples[i].first + "\">  " + examples[i].second +
      (i + 1 < std::size(examples) ? "</a><p>" : "</a>"));
  w("<p>");
  w("</ul>");
  w("<br>");
  // Links.
  w("<A NAME=\"tabulon_links\"></A><p class=\"title_1\">&nbsp;&nbsp;Tabulon links :<br></p>");
  w("<ul>");
  // The pairs are built from string literals, which decay to const char*, so all four have the
  // same type; a braced list in a range-for needs that to deduce its element type. A pair holding
  // a std::string would not compile here.
  for (const auto& [file, text] : {std::pair{"tabulon.exe", "Tabulon.exe (for Windows)"},
                                   std::pair{"tabulon.ini", "Example of Tabulon setting file"},
                                   std::pair{"tabulon.css", "Example of CSS file for HTML user's guide"},
                                   std::pair{"tabulon_report.css", "Example of CSS file for HTML structural report"}}) {
    w(" <li class=\"item\"><a href=\"" + web + file + "\">" + text + "</a>");
    w("<p>");
  }
  w(" <li class=\"item\"><a href=\"https://lattix.example.org/repository\" target=\"_blank\">LATTIX repository</a>");
  w("<p>");
  w(" <li class=\"item\"><a href=\"https://lattix.example.org/description\" target=\"_blank\">Lattix:</a>");
  w("<font color=\"black\">Lattix, a library for crystallographic computing (the Lattix authors)</font>");
  w("</ul>");
  w("");
  w("<br>");
  // Linux version.
  w("<A NAME=\"tabulon_linux\"></A><p class=\"title_1\">&nbsp;&nbsp;Tabulon under Linux:<br></p>");
  w("<ul>");
  // These files lie in the "linux/" folder below the web address, and rely on the slash already
  // added to its end.
  for (const auto& [file, text] : {std::pair{"readme.txt", " Readme.txt"}, std::pair{"cleaned.sh", " Script for compilation"},
                                   std::pair{"tabulon_init.cpp", "tabulon_init.cpp"}}) {
    w(" <li class=\"item\"><a href=\"" + web + "linux/" + file + "\">" + text + "</a>");
    w("<p>");
  }
  // The executable is the one that UPDATE opens.
  w(" <li class=\"item\"><a href=\"" + lsu::trim(st::identity.download_address) + "\">tabulon_linux (executable)</a>");
  w("<p>");
  w("</ul>");
  w("");
  w("<br><br><hr>");
  // Uses the same version string as the comment at the top of the page, so the two can't disagree.
  w("<p class='retrait_2'>last updated: <i>ZEK / ZOLTA - " + version + "</i></P>");
  w("</BODY>");
  w("</HTML>");
  // A failed close ends the function before the success message and the browser, so an incomplete
  // guide is neither announced nor opened.
  if (!calc_shell::close_output(guide_unit, "tabulon.html")) return;
  calc_shell::write_screen_and_log("");
  calc_shell::write_screen_and_log("   The Tabulon user's guide (tabulon.html) in HTML format has been created.");
  calc_shell::write_screen_and_log("");
  // Comes after the close, so the browser reads a finished file. With html_browse off, neither
  // this line nor the branch below acts, and the guide is simply left in the current folder.
  if (cs::html_browse && st::applications.BROWSER_found) st::launch_browser("tabulon.html");
  // The guide is written; a browser that cannot show it is a request refused.
  if (cs::html_browse && !st::applications.BROWSER_found) {
    // Reached only when browsing was asked for and no browser is known; the guide itself remains
    // on disk, and the request is counted as refused.
    st::say_no_browser("tabulon.html", "");
    calc_shell::count_refused_request();
  }
}

}  // namespace calc_help
