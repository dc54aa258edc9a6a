// The structural report as the keywords and the settings drive it: REPORT
// lines in a keyword file and typed give the same reports, the study
// paragraph follows the CIF (WinGX marker, SQUEEZE results, hydrogen
// treatment) and the chosen diffractometer, and the finished PDF goes to the
// desktop's viewer after the LaTeX converter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "calc_cifout.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "html_reader_check.h"
#include "suite_testing.h"

namespace {

using suite_testing::read_file;
using suite_testing::python_check;

namespace fs = std::filesystem;
namespace co = calc_cifout;
namespace st = calc_settings;

// The file without the lines that carry the date and time of the run.
std::string without_clock(const fs::path& name) {
  std::istringstream in(read_file(name));
  std::string out;
  for (std::string l; std::getline(in, l);)
    if (l.find("Date: ") == std::string::npos) out += l + "\n";
  return out;
}

void fresh() {
  static const bool registered = [] {
    st::register_settings_handlers();
    co::register_cifout_handlers();
    return true;
  }();
  (void)registered;
  ::unsetenv("TABULON");
  calc_shell::init_global_defaults();
  co::CIF_item_texts.clear();
}

// Each REPORT line makes one form of one CIF: the option word chooses the
// form and the long table, the other word the CIF (any case); the same lines
// typed make the same files. A CIF that is not there is announced: typed, the
// program ends there; in a keyword file it fails the run, which keeps the
// reports of the other lines.
TEST(ReportKeyword, KeywordFileAndTypedLinesGiveTheSameReports) {
  const fs::path folder = suite_testing::scratch_path() / "report_keyword";
  fs::create_directories(folder);
  for (const char* name : {"job.cif", "archive.cif"}) fs::copy_file(std::string(SUITE_TEST_DATA) + "/job.cif", folder / name);
  const std::string lines = "REPORT LATEX job.cif\nREPORT\nCREATE_REPORT TXT\nREPORT job.cif LONG\n";
  const std::string missing = "REPORT NOPE.CIF LONG\n";
  std::ofstream(folder / "run.cfl") << lines;
  std::ofstream(folder / "refused.cfl") << lines << missing;
  std::ofstream(folder / "typed.txt") << "1\n" << lines << missing << "X\n";
  const std::string program = TABULON_PROGRAM;
  const std::string go = "cd '" + folder.string() + "' && " + program;
  const char* const reports[] = {"job_structural_report.ltx", "job_structural_report.html",
                                 "archive_structural_report.html", "archive_structural_report.txt"};
  std::map<std::string, std::string> first;
  for (const std::string& run : {go + " refused.cfl > screen.txt 2>&1", go + " run.cfl > screen.txt 2>&1",
                                 go + " < typed.txt > screen.txt 2>&1"}) {
    for (const char* r : reports) fs::remove(folder / r);
    const int status = std::system(run.c_str());
    // typed, the missing CIF ends the session
    if (run.find("refused.cfl") != std::string::npos) {
      EXPECT_NE(status, 0);
    }
    const std::string screen = read_file(folder / "screen.txt");
    if (run.find("run.cfl") == std::string::npos) {
      EXPECT_NE(screen.find(" >>> NOPE.CIF does not exist !"), std::string::npos) << run;
    }
    for (const char* r : reports) {
      ASSERT_TRUE(fs::exists(folder / r)) << r << "\n" << screen;
      if (first.contains(r)) { EXPECT_EQ(without_clock(folder / r), first[r]) << r; }
      else first[r] = without_clock(folder / r);
    }
    // One form per line: REPORT LATEX made no HTML of its own, REPORT TXT no LaTeX.
    EXPECT_FALSE(fs::exists(folder / "archive_structural_report.ltx"));
    EXPECT_FALSE(fs::exists(folder / "job_structural_report.txt"));
  }
  // REPORT alone is the short table; LONG adds the data-collection rows.
  EXPECT_EQ(first["archive_structural_report.html"].find("Crystal color"), std::string::npos);
  EXPECT_NE(first["job_structural_report.html"].find("Crystal color"), std::string::npos);
  EXPECT_NE(first["job_structural_report.ltx"].find("Crystal color"), std::string::npos);
}

// REPORT without archive.cif says so and ends the program, typed or in a
// keyword file: the keyword after it is not run.
TEST(ReportKeyword, MissingCifEndsTheProgram) {
  const fs::path folder = suite_testing::scratch_path() / "report_missing";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "run.cfl") << "REPORT\nVER\n";
  std::ofstream(folder / "typed.txt") << "1\nREPORT\nVER\nX\n";
  const std::string go = "cd '" + folder.string() + "' && " + TABULON_PROGRAM;
  for (const std::string& run : {go + " run.cfl < /dev/null > screen.txt 2>&1", go + " < typed.txt > screen.txt 2>&1"}) {
    EXPECT_NE(std::system(run.c_str()), 0) << run;
    const std::string screen = read_file(folder / "screen.txt");
    EXPECT_NE(screen.find(" >>> archive.cif does not exist !"), std::string::npos) << run << "\n" << screen;
    EXPECT_EQ(screen.find("TABULON version"), std::string::npos) << run << "\n" << screen;
  }
}

// A file of no CIF text given to REPORT (empty, binary, text of no item) is
// said and refused, the run failing, with no report written, where a full
// report of "?" was written and the run ended well.
TEST(ReportKeyword, FileOfNoCifIsRefused) {
  const fs::path folder = suite_testing::scratch_path() / "report_no_cif";
  const struct {
    const char* name;
    std::string text;
    const char* said;
  } cases[] = {{"empty.cif", "", "holds no CIF data block and no CIF item"},
               {"words.cif", "a letter\nof two lines\n", "holds no CIF data block and no CIF item"},
               {"bin.cif", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\x01data_x\n", 23), "is no text file"}};
  for (const auto& c : cases) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / c.name, std::ios::binary) << c.text;
    const std::string stem = std::string(c.name).substr(0, std::string(c.name).find('.'));
    for (const char* form : {"report", "report_txt"}) {
      EXPECT_NE(std::system(("cd '" + folder.string() + "' && " + TABULON_PROGRAM + " " + form + " " + c.name +
                             " < /dev/null > screen.txt 2>&1").c_str()),
                0)
          << c.name;
      const std::string screen = read_file(folder / "screen.txt");
      EXPECT_NE(screen.find(" >>> " + std::string(c.name) + " " + c.said + ": no report is written."), std::string::npos)
          << screen;
      for (const char* ext : {".html", ".txt"})
        EXPECT_FALSE(fs::exists(folder / (stem + "_structural_report" + ext))) << c.name << ext;
    }
  }
}

// Each command-line REPORT form writes one form of archive.cif, or of the
// CIF named after it, and ends the run. The reports of a CIF are named from
// its name without its extension: the whole name when it has none, and
// beside it in its folder, whatever "." the folder's name holds.
TEST(ReportKeyword, CommandLineFormsChooseOneForm) {
  const fs::path folder = suite_testing::scratch_path() / "report_command_line";
  fs::create_directories(folder / "dir.v2");
  for (const char* name : {"job.cif", "archive.cif", "mystructure", "dir.v2/job"})
    fs::copy_file(std::string(SUITE_TEST_DATA) + "/job.cif", folder / name);
  const struct {
    const char* arguments;
    const char* file;
    bool long_table;
  } cases[] = {
      {"REPORT", "archive_structural_report.html", false},
      {"REPORT_LONG job.cif", "job_structural_report.html", true},
      {"REPORT_TEX", "archive_structural_report.txt", true},
      {"REPORT_TXT job.cif", "job_structural_report.txt", true},
      {"REPORT_TEXT", "archive_structural_report.txt", true},
      {"REPORT_LATEX", "archive_structural_report.ltx", true},
      {"REPORT_TXT mystructure", "mystructure_structural_report.txt", true},
      {"REPORT_TXT dir.v2/job", "dir.v2/job_structural_report.txt", true},
  };
  for (const auto& c : cases) {
    std::vector<fs::path> earlier;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.path().string().find("_structural_report.") != std::string::npos) earlier.push_back(entry.path());
    for (const fs::path& report : earlier) fs::remove(report);
    const std::string run = "cd '" + folder.string() + "' && " + TABULON_PROGRAM + " " + c.arguments + " > screen.txt 2>&1";
    EXPECT_EQ(std::system(run.c_str()), 0) << c.arguments << "\n" << read_file(folder / "screen.txt");
    int reports = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      reports += entry.path().string().find("_structural_report.") != std::string::npos;
    EXPECT_EQ(reports, 1) << c.arguments;
    ASSERT_TRUE(fs::exists(folder / c.file)) << c.arguments;
    // The text report lists every row whatever the form; the HTML one only in its long form.
    EXPECT_EQ(read_file(folder / c.file).find("Crystal color") != std::string::npos, c.long_table) << c.arguments;
  }
}

// The picture of the LaTeX report is named from the data block of the CIF:
// that name stays in the working folder and reaches the image converter as a
// file, never as an option; a CIF name with a blank is taken whole.
TEST(ReportPicture, NamesFromTheCifStayFilesOfTheWorkingFolder) {
  const fs::path top = suite_testing::scratch_path() / "report_picture";
  const fs::path folder = top / "a" / "b";
  fs::remove_all(top);
  fs::create_directories(folder / "tools");
  std::ofstream(folder / "tools" / "convert") << "#!/bin/sh\nprintf '%s|' \"$@\" >> \"" << (folder / "convert.txt").string()
                                              << "\"\n";
  fs::permissions(folder / "tools" / "convert", fs::perms::owner_all, fs::perm_options::add);
  const std::string job = read_file(std::string(SUITE_TEST_DATA) + "/job.cif");
  const struct {
    const char* block;
    const char* picture;  // the picture file that the run may use
    const char* arguments;
  } cases[] = {
      {"data_-evil", "-evil_150K_ortep.gif", "-bordercolor|rgb(255,255,255)|-border|1|./-evil_150K_ortep.gif|./-evil_150K_ortep.png|"},
      {"data_../../outside", ".._.._outside_150K_ortep.gif",
       "-bordercolor|rgb(255,255,255)|-border|1|./.._.._outside_150K_ortep.gif|./.._.._outside_150K_ortep.png|"},
  };
  for (const auto& c : cases) {
    fs::remove(folder / "convert.txt");
    fs::remove(folder / "a b_structural_report.ltx");
    std::ofstream(folder / "a b.cif") << c.block << job.substr(job.find('\n'));
    // The picture the name would give outside the folder, and the one inside it.
    std::ofstream(top / "outside_150K_ortep.gif") << "GIF89a";
    std::ofstream(folder / c.picture) << "GIF89a";
    const std::string run = "cd '" + folder.string() + "' && PATH='" + (folder / "tools").string() + ":" +
                            std::getenv("PATH") + "' " + TABULON_PROGRAM + " REPORT_LATEX 'a b.cif' > screen.txt 2>&1";
    EXPECT_EQ(std::system(run.c_str()), 0) << c.block << "\n" << read_file(folder / "screen.txt");
    EXPECT_TRUE(fs::exists(folder / "a b_structural_report.ltx")) << read_file(folder / "screen.txt");
    EXPECT_EQ(read_file(folder / "convert.txt"), c.arguments) << c.block;
    EXPECT_FALSE(fs::exists(top / "outside_150K_ortep.png"));
    fs::remove(folder / c.picture);
  }
}

// The study paragraph of a WinGX CIF with SQUEEZE results, mixed hydrogen
// treatment and the D8 VENTURE chosen in the settings; then a plain CIF on
// an unquoted device: references renumbered, no footnote, no "Except".
TEST(ReportStudy, ParagraphFollowsTheCifAndTheChosenDevice) {
  fresh();
  suite_testing::in_scratch_dir here;
  const std::string job = read_file(std::string(SUITE_TEST_DATA) + "/job.cif");
  // The refinement CIF of the fixtures, renamed and marked by WinGX.
  std::ofstream("cu_complex_1.cif") << "#  CIF produced by WinGX routine CIF_UPDATE\ndata_cu_complex_1\n"
                                    << job.substr(job.find('\n')) << "_refine_ls_hydrogen_treatment mixed\n"
                                    << "loop_\n_platon_squeeze_void_nr\n_platon_squeeze_void_count_electrons\n1 12\n";
  st::current_CIF_texts[15] = "'D8 VENTURE Bruker AXS'";
  st::structure_programs.structure_solution_name = "Superflip";
  st::structure_programs.structure_solution_reference = "Solution & co, J. Appl. Cryst. (2007), 40, 786-790";
  st::structure_programs.structure_refinement_name = "shelxl-2014";
  st::structure_programs.structure_refinement_reference = "Refinement, Acta Cryst. (2015), C71, 3-8";
  testing::internal::CaptureStdout();
  std::vector<std::string> files = co::create_report("cu_complex_1.cif", true, false, true);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(files.size(), 2u);
  const std::string html = read_file(files[0]), ltx = read_file(files[1]);
  for (const char* line :
       {"<p class='title_main'><i>cu_complex_1</i>: Crystal structure report</p><br>\n",
        // No moiety in the CIF: the sum formula stands for it, with subscripts.
        "\n(C<sub>2</sub>&nbsp;H<sub>4</sub>&nbsp;O<sub>2</sub>); <i>M</i> = 60.05.&nbsp;D8 VENTURE Bruker AXS diffractometer\n"
        " [*],&nbsp;Mo-K&alpha; radiation (&lambda; = 0.71073 \xC3\x85),\n"
        "<i>T</i> = 150(2) K; monoclinic <i>P</i>&nbsp;&nbsp;2<sub>1</sub>/<i>c</i> (I.T.#14), \n",
        "<i>V</i> = 448.12(7) \xC3\x85<sup>3</sup>.&nbsp;<i>Z</i> = 4, <i>d</i> = 0.890 g.cm<sup>-3</sup>, \n",
        "using the <i>SUPERFLIP</i> program [1], \n",
        "(<i>SHELXL-2014</i>) [2] with the aid of the <i>WINGX</i> [3] program.\n",
        "the <i>BYPASS</i> algorithm [4], implemented as the <i>SQUEEZE</i> option in <i>PLATON</i> [5]. ",
        "\nExcept <span style='color:red'><b>XXX</b></span> linked hydrogen atoms",
        "\n[1] &nbsp; Solution &amp; co, J. Appl. Cryst. (2007), 40, 786-790<br>\n",
        "\n[5] &nbsp; A. L. Spek, J. Appl. Cryst. (2003), 36, 7-13<br>\n<br><span class=\"founds\">[*] "})
    EXPECT_NE(html.find(line), std::string::npos) << line << "\n" << html;
  for (const char* line :
       {"\\titre{cu\\_complex\\_1: Crystal structure report}\n\\SousTitre{X-ray crystallographic study}\n",
        "($C_{2}~H_{4}~O_{2}$); $M = 60.05$. D8 VENTURE Bruker AXS diffractometer\n [*],~\n"
        "$Mo-K_{\\alpha}$ radiation ($\\lambda$ = 0.71073 \\AA),\n",
        "$T = 150(2) K$; monoclinic $\\textit{P}~~2\\sb{1}/\\textit{c}$ (I.T.\\#14), \n",
        "(SHELXL-2014) [2] with the aid of the WINGX [3] program.\n",
        "\\item Solution \\& co, J. Appl. Cryst. (2007), 40, 786-790\n",
        "\\item A. L. Spek, J. Appl. Cryst. (2003), 36, 7-13\n\\end{enumerate}\n\\vspace{0.5cm}\n\\header{[*] "})
    EXPECT_NE(ltx.find(line), std::string::npos) << line << "\n" << ltx;
  // The page as its HTML reader takes it, in the UTF-8 its head declares:
  // the paragraph stands in the frame.
  EXPECT_EQ(python_check(html_reader_check() +
                             "data = open(sys.argv[1], 'rb').read()\n"
                             "assert b'<HEAD>\\n<meta charset=\"utf-8\">' in data\n"
                             "data.decode('utf-8')\n"
                             "page = html_reader.Page(sys.argv[1])\n"
                             "frame = page.all('div', 'cadre')[0]\n"
                             "text = [p for p in page.inside('p', frame) if p.cls == 'retrait_1'][0].text\n"
                             "assert '(C2\\u00a0H4\\u00a0O2); M = 60.05.' in text, text\n"
                             "assert 'radiation (\\u03bb = 0.71073 \\u00c5)' in text, text\n"
                             "assert 'with I > 2\\u03c3(I).' in text, text\n",
                         files[0]),
            "");

  // The LaTeX text: braces balance and every environment closes in order.
  EXPECT_EQ(python_check("import re, sys\n"
                         "t = open(sys.argv[1], encoding='latin-1').read()\n"
                         "t = re.sub(r'(?<!\\\\)%.*', '', re.sub(r'\\\\[{}%#&_$]', '', t))\n"
                         "depth = 0\n"
                         "for c in t:\n"
                         "    depth += {'{': 1, '}': -1}.get(c, 0)\n"
                         "    assert depth >= 0\n"
                         "assert depth == 0, depth\n"
                         "assert t.count('$') % 2 == 0\n"
                         "stack = []\n"
                         "for kind, name in re.findall(r'\\\\(begin|end)\\{(\\w+)\\}', t):\n"
                         "    if kind == 'begin': stack.append(name)\n"
                         "    else: assert stack.pop() == name, name\n"
                         "assert stack == [], stack\n",
                         files[1]),
            "");

  // No WinGX marker: BYPASS and PLATON become [3] and [4]; an unquoted device
  // without footnote; hydrogen atoms constrained.
  std::ofstream("plain.cif") << job << "_chemical_formula_moiety '2(C H2 O)'\n_platon_squeeze_void_nr 1\n";
  st::current_CIF_texts[15] = "Nonius KappaCCD";
  testing::internal::CaptureStdout();
  files = co::create_report("plain.cif", true, false, true);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(files.size(), 2u);
  const std::string html2 = read_file(files[0]), ltx2 = read_file(files[1]);
  EXPECT_NE(html2.find("(2(C&nbsp;H<sub>2</sub>&nbsp;O)); <i>M</i> = 60.05.&nbsp;Nonius KappaCCD diffractometer\n"
                       " ,&nbsp;Mo-K&alpha;"), std::string::npos) << html2;
  EXPECT_NE(html2.find("(<i>SHELXL-2014</i>) [2].\n"), std::string::npos);
  EXPECT_NE(html2.find("algorithm [3], implemented as the <i>SQUEEZE</i> option in <i>PLATON</i> [4]."), std::string::npos);
  EXPECT_NE(html2.find("<br>\n[4] &nbsp; A. L. Spek"), std::string::npos);
  EXPECT_EQ(html2.find("[5]"), std::string::npos);
  EXPECT_EQ(html2.find("[*]"), std::string::npos);
  EXPECT_EQ(html2.find("Except"), std::string::npos);
  EXPECT_NE(ltx2.find("($2(C~H_{2}~O)$); $M = 60.05$. Nonius KappaCCD diffractometer\n ,~$Mo-K_{\\alpha}$"), std::string::npos)
      << ltx2;
  EXPECT_NE(ltx2.find("(SHELXL-2014 program [2]).\n"), std::string::npos);
  st::current_CIF_texts[15].clear();
  st::structure_programs = {};
}

// A CIF with the older item names: the space group, crystal system and
// table number reach the paragraph and Table 1; where both names stand, the
// later one wins; the benchtop paragraph finds its R(sigma) under either name.
TEST(ReportValues, OlderItemNamesAndTheLastOneWins) {
  fresh();
  suite_testing::in_scratch_dir here;
  std::ofstream("old.cif") << "data_old\n_symmetry_cell_setting orthorhombic\n_symmetry_int_tables_number 19\n"
                              "_symmetry_space_group_name_H-M 'P 21 21 21'\n_chemical_formula_sum 'C H4'\n";
  std::ofstream("both.cif") << "data_both\n_space_group_name_H-M_alt 'P 1'\n_space_group_crystal_system triclinic\n"
                               "_symmetry_space_group_name_H-M 'P -1'\n_symmetry_cell_setting Triclinic\n";
  testing::internal::CaptureStdout();
  const std::vector<std::string> old_files = co::create_report("old.cif", true, true, false);
  const std::vector<std::string> both_files = co::create_report("both.cif", true, false, false);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(old_files.size(), 2u);
  ASSERT_EQ(both_files.size(), 1u);
  const std::string html = read_file(old_files[0]), txt = read_file(old_files[1]), both = read_file(both_files[0]);
  EXPECT_NE(html.find("K; orthorhombic <i>P</i>&nbsp;&nbsp;2<sub>1</sub>&nbsp;2<sub>1</sub>&nbsp;2<sub>1</sub> (I.T.#19), "),
            std::string::npos) << html;
  EXPECT_NE(txt.find("Crystal system, space group            orthorhombic, P 21 21 21\n"), std::string::npos) << txt;
  EXPECT_NE(both.find("K; Triclinic <i>P</i>&nbsp;&nbsp;-1 (I.T.#?), "), std::string::npos) << both;

  fs::copy_file(std::string(SUITE_TEST_DATA) + "/report.cif", "report.cif");
  std::ofstream("report.cif", std::ios::app) << "_diffrn_reflns_av_unetI/netI 0.0234\n";
  st::current_CIF_texts[15] = "'Bruker SMART X2S benchtop'";
  testing::internal::CaptureStdout();
  const std::vector<std::string> benchtop = co::create_report("report.cif", true, false, false);
  testing::internal::GetCapturedStdout();
  st::current_CIF_texts[15].clear();
  ASSERT_EQ(benchtop.size(), 1u);
  EXPECT_NE(read_file(benchtop[0]).find(" and R&sigma; = 0.0234."), std::string::npos);
}

// The benchtop paragraph names the formula unit with subscripts in LaTeX.
TEST(ReportStudy, BenchtopFormulaUnitCarriesSubscripts) {
  fresh();
  suite_testing::in_scratch_dir here;
  fs::copy_file(std::string(SUITE_TEST_DATA) + "/report.cif", "report.cif");
  st::current_CIF_texts[15] = "'Bruker SMART X2S benchtop'";
  testing::internal::CaptureStdout();
  const std::vector<std::string> files = co::create_report("report.cif", false, false, true);
  testing::internal::GetCapturedStdout();
  st::current_CIF_texts[15].clear();
  ASSERT_EQ(files.size(), 1u);
  const std::string ltx = read_file(files[0]);
  EXPECT_NE(ltx.find("$ for the fomula unit $C_{4}~H_{4}~O_{2}$.\\\\\n"), std::string::npos) << ltx;
  EXPECT_EQ(ltx.find("direct methods"), std::string::npos);  // the general paragraph is replaced
}

// The LaTeX report goes to the converter named in the settings, then the PDF
// to the desktop's opener, which receives the file name as its one argument;
// without an opener, or without a PDF, the run says so and goes on.
TEST(ReportPdf, OpenedInTheViewerAfterTheConverter) {
  fresh();
  suite_testing::in_scratch_dir here;
  fs::copy_file(std::string(SUITE_TEST_DATA) + "/job.cif", "job.cif");
  const fs::path tools = fs::current_path() / "tools";
  fs::create_directories(tools);
  // Stand-ins that only use the shell's own commands: the converter makes the
  // PDF beside the LaTeX file, the opener notes what it was asked to open.
  std::ofstream(tools / "pdflatex") << "#!/bin/sh\nprintf '%%PDF-1.4\\n' > \"${1%.ltx}.pdf\"\n";
  std::ofstream(tools / "xdg-open") << "#!/bin/sh\nprintf '%s|' \"$@\" > \"" << (fs::current_path() / "opened.txt").string()
                                    << "\"\n";
  std::ofstream(tools / "no-pdf") << "#!/bin/sh\nexit 0\n";
  for (const char* t : {"pdflatex", "xdg-open", "no-pdf"})
    fs::permissions(tools / t, fs::perms::owner_all, fs::perm_options::add);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const st::External_Applications saved = st::applications;
  st::applications.pdflatex = (tools / "pdflatex").string();
  st::applications.PDFLATEX_found = true;
  const struct {
    std::string path_variable, converter, message;
    bool opened;
  } cases[] = {
      {tools.string() + ":" + path, "pdflatex", "", true},
      {"/nonexistent", "pdflatex", "  No PDF viewer could be started to display job_structural_report.pdf .", false},
      {tools.string() + ":" + path, "no-pdf", "  The LATEX to PDF convertor has not created job_structural_report.pdf .", false},
  };
  for (const auto& c : cases) {
    fs::remove("opened.txt");
    fs::remove("job_structural_report.pdf");
    st::applications.pdflatex = (tools / c.converter).string();
    ::setenv("PATH", c.path_variable.c_str(), 1);
    testing::internal::CaptureStdout();
    co::create_report("job.cif", false, false, true);
    const std::string screen = testing::internal::GetCapturedStdout();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_NE(screen.find(" LATEX pdf : job_structural_report.pdf"), std::string::npos) << screen;
    EXPECT_EQ(fs::exists("opened.txt"), c.opened) << c.path_variable;
    if (c.opened) {
      EXPECT_EQ(read_file("opened.txt"), "./job_structural_report.pdf|");
    }
    if (!c.message.empty()) {
      EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    }
  }
  // Without a converter in the settings: said plainly, no viewer started.
  st::applications.PDFLATEX_found = false;
  fs::remove("opened.txt");
  ::setenv("PATH", (tools.string() + ":" + path).c_str(), 1);
  testing::internal::CaptureStdout();
  co::create_report("job.cif", false, false, true);
  const std::string screen = testing::internal::GetCapturedStdout();
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_NE(screen.find("  No LATEX to PDF convertor defined in the "), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists("opened.txt"));
  st::applications = saved;
}

}  // namespace

namespace {

// A colour given on the line after its item name, as CIF allows any value,
// is the report's crystal colour, as one given on the item's own line is.
TEST(ReportKeyword, ACrystalColourOnTheNextLineIsReported) {
  const fs::path folder = suite_testing::scratch_path() / "report_colour";
  fs::create_directories(folder);
  for (const char* line : {"_exptl_crystal_colour              colourless",
                           "_exptl_crystal_colour\n 'pale yellow'"}) {
    std::string cif = read_file(std::string(SUITE_TEST_DATA) + "/job.cif");
    const std::string given = "_exptl_crystal_colour              colourless";
    ASSERT_NE(cif.find(given), std::string::npos);
    cif.replace(cif.find(given), given.size(), line);
    std::ofstream(folder / "job.cif") << cif;
    fs::remove(folder / "job_structural_report.txt");
    const std::string run = "cd '" + folder.string() + "' && " + TABULON_PROGRAM + " REPORT_TXT job.cif > screen.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << read_file(folder / "screen.txt");
    std::istringstream report(read_file(folder / "job_structural_report.txt"));
    std::string row;
    while (std::getline(report, row) && row.find("Crystal color") == std::string::npos) {
    }
    const std::string colour = std::string(line).find("yellow") != std::string::npos ? "pale yellow" : "colourless";
    EXPECT_NE(row.find(colour), std::string::npos) << line << "\n" << row;
  }
}

}  // namespace
