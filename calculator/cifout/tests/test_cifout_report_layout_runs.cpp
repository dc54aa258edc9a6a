// The lines of the structural report as `tabulon report` writes them, run
// through the program: the HTML report in its own layout (named entities,
// <br> and <hr>, its header and footer lines, the closing lines of the
// geometry tables), the benchtop paragraph with its references, the links of
// the LaTeX report, and the atom table read one row a line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "html_reader_check.h"
#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using suite_testing::python_check;
using suite_testing::read_file;
using tabulon_runs::run_tabulon;

namespace fs = std::filesystem;

// The refinement CIF of the fixtures with its radiation written on the item
// line as two words, a bond to an atom of a symmetry code and no angle,
// torsion or hydrogen-bond loop.
std::string study_cif() {
  std::string cif = read_file(std::string(SUITE_TEST_DATA) + "/job.cif");
  cif.replace(cif.find("MoK\\a"), 5, "Mo K\\a");
  cif.replace(cif.find("O1 C1 1.2345(17) . ?"), 20, "O1 C1 1.2345(17) . ?\nC1 O1 1.3456(17) 3_655 ?");
  return cif + "_refine_ls_R_factor_gt 0.0378\n_diffrn_reflns_av_R_equivalents 0.0312\n";
}

// The HTML lines that the report's layout gives, and the forms it does not
// use; the page reads with an HTML parser.
TEST(ReportLayout, HtmlLinesOfTheReportsOwnLayout) {
  suite_testing::in_scratch_dir here;
  std::ofstream("cu.cif") << study_cif();
  std::ofstream("ortep.gif") << "GIF89a";
  ASSERT_EQ(run_tabulon({"report_long", "cu.cif"}), 0) << read_file("screen.txt");
  const std::string html = read_file("cu_structural_report.html");
  const std::string pre = "<pre style='font-size:14' class='color_grey1'>\n";
  for (const std::string& lines : {
           std::string("<!-- Structural report (HTML file) created by TABULON.exe\n"),
           std::string("line-height:150%'>\n<hr>\n"),
           std::string("TABULON version : "), std::string("\n</p class='header'>\n<hr>\n<br>\n<div class='cadre'>\n"),
           std::string("<p class='title_2'>&nbsp;&nbsp;X-ray crystallographic study</p>\n"),
           std::string(" ,&nbsp;Mo K\\a radiation (&lambda; = 0.71073 \xC3\x85),\n"),
           std::string(" observed reflections with <i>I</i> > 2&sigma;(<i>I</i>).\n</p>\n"),
           std::string("          Reflections [I>2&sigma;]" + std::string(21, ' ') + "876\n"),
           std::string("          Final <i>R</i> indices [I>2&sigma;]" + std::string(17, ' ') + "<i>R</i>1<sup><i>c</i></sup>"),
           std::string("&nbsp;-&nbsp;< F<sub>o</sub><sup>2</sup>>&#124; / &#8721;[F<sub>o</sub><sup>2</sup>]<br>\n"),
           "<br>\n<p class='title_2'>\n&nbsp;&nbsp;Atomic coordinates, site occupancy (%) and equivalent isotropic "
           "displacement  parameters (\xC3\x85<sup>2</sup>). \nU(eq) is defined as one third of the trace of the "
           "orthogonalized U<sub>ij</sub> tensor.\n</p>\n" + pre,
           pre + "<p class='title_2'>&nbsp;&nbsp;Anisotropic displacement parameters (\xC3\x85<sup>2</sup>)</p>\n"
                 "<p class='retrait_1'>The anisotropic displacement factor exponent takes the form: -2&pi;<sup>2</sup>",
           "</pre>\n<br>\n\n<p class='retrait_1'>Symmetry transformations used to generate equivalent atoms:</p>\n" + pre,
           // Table 4's list, then the closing lines of Tables 5 to 7, which the CIF does not have.
           std::string("T = [ 1,  0,  0]\n</pre></ul>\n</pre></ul>\n</pre></ul>\n</pre></ul>\n\n<br>\n"),
           std::string("<p class='title_2'>&nbsp;&nbsp;Structure visualisation</p>\n"
                       "<center><img width=600 src=\"ortep.gif\"></center>\n<HR>\n</div class='cadre'>\n"),
           std::string("<i>This HTML report has been created through <A HREF='http://"),
           std::string("'>TABULON</A> ("), std::string("Please report bugs and problems to <A HREF='mailto:"),
           std::string("</A></p>\n</BODY>\n</HTML>\n")})
    EXPECT_NE(html.find(lines), std::string::npos) << lines << "\n" << html;
  for (const char* form : {"<?xml", "<br/>", "<hr/>", "&#160;", "&#945;", "&gt;", "&lt;"})
    EXPECT_EQ(html.find(form), std::string::npos) << form;
  EXPECT_EQ(python_check(html_reader_check() +
                             "page = html_reader.Page(sys.argv[1])\n"
                             "assert 'Input CIF file : cu.cif' in page.all('p', 'header')[0].text\n"
                             "table = page.all('pre')[0].text\n"
                             "assert 'Reflections [I>2\\u03c3]' + ' ' * 21 + '876' in table, table\n"
                             "footer = page.all('p', 'retrait_1')[-1].text\n"
                             "assert 'created through TABULON (' in footer and 'Please report bugs' in footer, footer\n",
                         (fs::current_path() / "cu_structural_report.html").string()),
            "");

  // The LaTeX report names the web address without its scheme and links it with "http://".
  ASSERT_EQ(run_tabulon({"report_latex", "cu.cif"}), 0) << read_file("screen.txt");
  const std::string ltx = read_file("cu_structural_report.ltx");
  EXPECT_NE(ltx.find("\n%     Web site : zolta.example.org/tabulon/\n"), std::string::npos) << ltx.substr(0, 400);
  EXPECT_NE(ltx.find("created through \\href{http://zolta.example.org/tabulon/}{TABULON} ("), std::string::npos);
}

// The benchtop paragraph: its entities, "<=" as it stands, no closing </p>
// before the run table or after the references, the journal of the last two
// references in italics with its volume in bold.
TEST(ReportLayout, BenchtopParagraphAsItsLinesGo) {
  suite_testing::in_scratch_dir here;
  fs::copy_file(std::string(SUITE_TEST_DATA) + "/report.cif", "report.cif", fs::copy_options::overwrite_existing);
  std::ofstream("tabulon.ini") << "[DEVICE]\ndiffracto = X2S\n";
  ASSERT_EQ(run_tabulon({"report", "report.cif"}), 0) << read_file("screen.txt");
  fs::remove("tabulon.ini");
  const std::string html = read_file("report_structural_report.html");
  for (const std::string& lines :
       {std::string("Mo-K&alpha; radiation (&lambda;=0.71073 \xC3\x85)"),
        std::string("three sets of &Omega; scans at different &phi; settings.\n\nThe detailed data collection stategy "
                    "was as follows:<br>\n&nbsp;&nbsp;  Detector distance : 40 mm<br>\n&nbsp;&nbsp;  Detector swing "
                    "angle (fixed 2&theta;) : -20\xC2\xB0\n<pre>\n"),
        std::string("  Run       &Omega;(start)     &Omega;(end)         &Phi;     Frames\n"),
        std::string(" reflections above 20.0 I/&sigma;(I) with ? <= ?.\n"),
        std::string(" with an RMS deviation of ? e<sup>-</sup>.\xC3\x85<sup>-3</sup>.\n<p class='retrait_1'>\n"
                    "[1] APEX2 version 2009.9 (Bruker AXS Inc.)<br>\n"),
        std::string("[5] XS version 2008/1 (G. M. Sheldrick, <i>Acta Cryst.</i> (2008), A<b>64</b>,112-122)<br>\n"),
        std::string("[6] XL version 2008/4 (G. M. Sheldrick, <i>Acta Cryst.</i> (2008), A<b>64</b>,112-122)<br>\n\n"
                    "<p class='title_2'>&nbsp;&nbsp;Structural data</p>\n")})
    EXPECT_NE(html.find(lines), std::string::npos) << lines << "\n" << html;
}

// Table 2 reads one row a line: a row cut after its coordinates, or ending
// in "?" and "." fields, shows "?" for the values it lacks and leaves the
// rows after it whole; the loop of a second data block gets a head of its own.
TEST(ReportLayout, AtomRowsOneALineAndAHeadForEachLoop) {
  suite_testing::in_scratch_dir here;
  const std::string head = "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                           "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n";
  std::ofstream("rows.cif") << "data_a\n" << head << "O1 O 0.1 0.2 0.3\nC1 C 0.4 0.5 0.6 0.01 Uiso 1 1 d . ? .\n"
                                     << "N1 N 0.7 0.8 0.9 ? ? ? .\nC3 C 0.1 0.3 0.5 0.03 Uiso 1\n\ndata_b\n" << head
                                     << "C2 C 0.7 0.8 0.9 0.02 Uiso 0.5\n";
  ASSERT_EQ(run_tabulon({"report_txt", "rows.cif"}), 0) << read_file("screen.txt");
  const std::string text = read_file("rows_structural_report.txt");
  const auto row = [](const char* label, const char* x, const char* occ, const char* u) {
    auto f = [](const char* v) { return (std::string(v) + std::string(12, ' ')).substr(0, 12) + "   "; };
    return std::string(10, ' ') + f(label) + f(x) + f("0.2") + f("0.3") + f(occ) + f(u) + "\n";
  };
  EXPECT_NE(text.find(row("O1", "0.1", "?", "?")), std::string::npos) << text;
  for (const std::string& line :
       {std::string(10, ' ') + "C1             0.4            0.5            0.6            1              0.01           \n",
        std::string(10, ' ') + "N1             0.7            0.8            0.9            ?              ?              \n",
        std::string(10, ' ') + "C3             0.1            0.3            0.5            1              0.03           \n",
        std::string(10, ' ') + "C2             0.7            0.8            0.9            0.5            0.02           \n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  std::size_t heads = 0;
  for (std::size_t p = text.find("Atom           x"); p != std::string::npos; p = text.find("Atom           x", p + 1)) ++heads;
  EXPECT_EQ(heads, 2u) << text;
}

// A moiety formula given as a text field, its ";" alone on the line before
// it or the formula on that line, in one line or two, after an empty line or
// blanks: its HTML and LaTeX rows hold the formula on the line of their label,
// without the line break that opens the field or a blank before it, and the
// LaTeX paragraph holds it in one piece.
TEST(ReportLayout, MoietyOfATextFieldOnTheLineOfItsLabel) {
  for (const char* field : {";\nC2 H4 O2, H2 O\n;\n", ";C2 H4 O2, H2 O\n;\n", ";\nC2 H4 O2,\nH2 O\n;\n",
                            ";\n\nC2 H4 O2, H2 O\n;\n", ";   C2 H4 O2, H2 O   \n;\n"}) {
    suite_testing::in_scratch_dir here;
    std::string cif = read_file(std::string(SUITE_TEST_DATA) + "/job.cif");
    cif.replace(cif.find("_chemical_formula_sum"), 0, std::string("_chemical_formula_moiety\n") + field);
    std::ofstream("moiety.cif") << cif;
    std::ofstream("r.cfl") << "REPORT moiety.cif\nREPORT LATEX moiety.cif\n";
    ASSERT_EQ(run_tabulon({"r.cfl"}), 0) << read_file("screen.txt");
    const std::string label = "          Extended  formula" + std::string(22, ' ');
    EXPECT_NE(read_file("moiety_structural_report.html")
                  .find(label + "C<sub>2</sub>&nbsp;H<sub>4</sub>&nbsp;O<sub>2</sub>,&nbsp;H<sub>2</sub>&nbsp;O\n"),
              std::string::npos)
        << field << read_file("moiety_structural_report.html");
    const std::string ltx = read_file("moiety_structural_report.ltx");
    EXPECT_NE(ltx.find(label + "\\(C\\sb{2}H\\sb{4}O\\sb{2},H\\sb{2}O\\)\n"), std::string::npos) << field << ltx;
    EXPECT_NE(ltx.find("\n($C_{2}~H_{4}~O_{2},~H_{2}~O$); $M = "), std::string::npos) << field << ltx;
  }
}

// An item that the CIF gives twice: the later value stands in the report.
TEST(ReportLayout, ItemGivenTwiceTakesTheLaterValue) {
  const struct {
    const char* appended;
    const char* line;
  } cases[] = {
      {"_cell_length_a 99.9(9)\n", "Unit cell dimensions                   a = 99.9(9) "},
      {"_chemical_formula_weight 61.23\n", "Formula weight                         61.23\n"},
      {"_space_group_name_H-M_alt 'P 1 21/c 1'\n", "Crystal system, space group            monoclinic, P 1 21/c 1\n"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::ofstream("twice.cif") << read_file(std::string(SUITE_TEST_DATA) + "/job.cif") << c.appended;
    ASSERT_EQ(run_tabulon({"report_txt", "twice.cif"}), 0) << read_file("screen.txt");
    const std::string text = read_file("twice_structural_report.txt");
    EXPECT_NE(text.find(c.line), std::string::npos) << c.appended << text;
  }
}

// The study paragraph names the diffractometer chosen in the settings, "?"
// without one, whatever device the CIF names; the benchtop one of the
// settings, not of the CIF, gives the benchtop paragraph.
TEST(ReportLayout, DiffractometerOfTheSettingsNamesTheStudy) {
  const struct {
    const char* settings;
    const char* device_in_cif;
    const char* said;
    const char* not_said;
  } cases[] = {
      {"", "'APEXII, Bruker-AXS'", ".&nbsp;? diffractometer\n", "APEXII"},
      {"[DEVICE]\ndiffracto = APEX\n", "'Nonius KappaCCD'", ".&nbsp;APEXII, Bruker-AXS diffractometer\n", "Nonius"},
      {"", "'Bruker SMART X2S benchtop'", ".&nbsp;? diffractometer\n", "Detector swing"},
      {"[DEVICE]\ndiffracto = X2S\n", "'APEXII, Bruker-AXS'", "Detector swing", "direct methods"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    tabulon_runs::empty_folder();
    if (*c.settings) std::ofstream("tabulon.ini") << c.settings;
    std::ofstream("dev.cif") << read_file(std::string(SUITE_TEST_DATA) + "/job.cif")
                             << "_diffrn_measurement_device_type " << c.device_in_cif << "\n";
    ASSERT_EQ(run_tabulon({"report", "dev.cif"}), 0) << read_file("screen.txt");
    const std::string html = read_file("dev_structural_report.html");
    EXPECT_NE(html.find(c.said), std::string::npos) << c.settings << c.device_in_cif << "\n" << html;
    EXPECT_EQ(html.find(c.not_said), std::string::npos) << c.settings << c.device_in_cif;
  }
}

// Every formula of the reports stands whole in the HTML and LaTeX forms: a
// sum or moiety written without blanks (one word of 11 characters and more),
// quoted or not, in Table 1, the study paragraph and the benchtop paragraph,
// and a moiety of more than 32 words whose HTML runs past 512 characters. The
// words were cut to 8 characters (C12H12Cl2O2 gave C12H12Cl), and the words
// after the 32nd and the text after 512 characters were lost.
TEST(ReportLayout, FormulasStandWholeInEveryForm) {
  std::string many, many_html, many_ltx;
  for (int i = 0; i < 18; ++i) {
    many += std::string(i ? " " : "") + "C10 H20";
    many_html += std::string(i ? "&nbsp;" : "") + "C<sub>10</sub>&nbsp;H<sub>20</sub>";
    many_ltx += "C\\sb{10}H\\sb{20}";
  }
  const std::string row = std::string(22, ' ');
  const std::string empirical = "          Empirical formula" + row, extended = "          Extended  formula" + row;
  const struct {
    std::string sum, moiety, settings;
    std::vector<std::string> html, ltx;
  } cases[] = {
      {"C12H12Cl2O2", "", "",
       {empirical + "C<sub>12</sub>H<sub>12</sub>Cl<sub>2</sub>O<sub>2</sub>\n",
        "\n(C<sub>12</sub>H<sub>12</sub>Cl<sub>2</sub>O<sub>2</sub>); <i>M</i> = "},
       {empirical + "\\(C\\sb{12}H\\sb{12}Cl\\sb{2}O\\sb{2}\\)\n", "\n($C_{12}H_{12}Cl_{2}O_{2}$); $M = "}},
      {"'Fe2O3Cl2H'", "", "", {empirical + "Fe<sub>2</sub>O<sub>3</sub>Cl<sub>2</sub>H\n"},
       {empirical + "\\(Fe\\sb{2}O\\sb{3}Cl\\sb{2}H\\)\n"}},
      {"'C12 H12 Cl2 O2'", "'C12H10Cl2O, H2O'", "",
       {empirical + "C<sub>12</sub>&nbsp;H<sub>12</sub>&nbsp;Cl<sub>2</sub>&nbsp;O<sub>2</sub>\n",
        extended + "C<sub>12</sub>H<sub>10</sub>Cl<sub>2</sub>O,&nbsp;H<sub>2</sub>O\n",
        "\n(C<sub>12</sub>H<sub>10</sub>Cl<sub>2</sub>O,&nbsp;H<sub>2</sub>O); <i>M</i> = "},
       {extended + "\\(C\\sb{12}H\\sb{10}Cl\\sb{2}O,H\\sb{2}O\\)\n", "\n($C_{12}H_{10}Cl_{2}O,~H_{2}O$); $M = "}},
      {"'C12H12Cl2O2Br'", "", "[DEVICE]\ndiffracto = X2S\n", {},
       {"$ for the fomula unit $C_{12}H_{12}Cl_{2}O_{2}Br$.\\\\\n"}},
      {"'C180 H360'", "'" + many + "'", "", {extended + many_html + "\n"}, {extended + "\\(" + many_ltx + "\\)\n"}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    tabulon_runs::empty_folder();
    if (!c.settings.empty()) std::ofstream("tabulon.ini") << c.settings;
    std::string cif = read_file(std::string(SUITE_TEST_DATA) + "/job.cif");
    cif.replace(cif.find("'C2 H4 O2'"), 10, c.sum);
    if (!c.moiety.empty()) cif += "_chemical_formula_moiety " + c.moiety + "\n";
    std::ofstream("f.cif") << cif;
    std::ofstream("r.cfl") << "REPORT f.cif\nREPORT LATEX f.cif\n";
    ASSERT_EQ(run_tabulon({"r.cfl"}), 0) << read_file("screen.txt");
    const std::string html = read_file("f_structural_report.html"), ltx = read_file("f_structural_report.ltx");
    for (const std::string& line : c.html) EXPECT_NE(html.find(line), std::string::npos) << c.sum << ": " << line << "\n" << html;
    for (const std::string& line : c.ltx) EXPECT_NE(ltx.find(line), std::string::npos) << c.sum << ": " << line << "\n" << ltx;
  }
}

}  // namespace

namespace {

// Table 1 shows the moiety formula as the CIF gives it: "?" in the
// "Extended  formula" row of a CIF without one (the study paragraph names
// the compound by its sum formula then), no row for a moiety equal to the
// sum, the row for one that differs even by its case. Each report reads its
// own CIF: a CIF without a moiety after one with it takes nothing of the first.
TEST(ReportLayout, ExtendedFormulaRowShowsTheMoietyOfTheCif) {
  const std::string extended = "          Extended  formula" + std::string(22, ' ');
  const std::string c2 = "C<sub>2</sub>&nbsp;H<sub>4</sub>&nbsp;O<sub>2</sub>";
  const struct {
    const char* moiety;  // the item appended, or none
    std::string html_row, ltx_row;  // empty: no row
    std::string paragraph;
  } cases[] = {
      {nullptr, extended + "?\n", extended + "\\(?\\)\n", "\n(" + c2 + "); <i>M</i> = "},
      {"'C2 H4 O2'", "", "", "\n(" + c2 + "); <i>M</i> = "},
      {"'c2 h4 o2'", extended + "c<sub>2</sub>&nbsp;h<sub>4</sub>&nbsp;o<sub>2</sub>\n",
       extended + "\\(c\\sb{2}h\\sb{4}o\\sb{2}\\)\n", "\n(c<sub>2</sub>&nbsp;h<sub>4</sub>&nbsp;o<sub>2</sub>); <i>M</i> = "},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    std::string cif = read_file(std::string(SUITE_TEST_DATA) + "/job.cif");
    std::ofstream("f.cif") << cif << (c.moiety ? std::string("_chemical_formula_moiety ") + c.moiety + "\n" : "");
    // A report of a CIF with another moiety comes first in the run.
    std::ofstream("other.cif") << cif << "_chemical_formula_moiety 'C2 H4 O2, H2 O'\n";
    std::ofstream("r.cfl") << "REPORT other.cif\nREPORT f.cif\nREPORT LATEX f.cif\n";
    ASSERT_EQ(run_tabulon({"r.cfl"}), 0) << read_file("screen.txt");
    const std::string html = read_file("f_structural_report.html"), ltx = read_file("f_structural_report.ltx");
    const std::string moiety = c.moiety ? c.moiety : "none";
    if (c.html_row.empty()) {
      EXPECT_EQ(html.find(extended), std::string::npos) << moiety << "\n" << html;
      EXPECT_EQ(ltx.find(extended), std::string::npos) << moiety << "\n" << ltx;
    } else {
      EXPECT_NE(html.find(c.html_row), std::string::npos) << moiety << "\n" << html;
      EXPECT_NE(ltx.find(c.ltx_row), std::string::npos) << moiety << "\n" << ltx;
    }
    EXPECT_NE(html.find(c.paragraph), std::string::npos) << moiety << "\n" << html;
    EXPECT_EQ(html.find("H<sub>2</sub>&nbsp;O"), std::string::npos) << moiety << "\n" << html;
  }
}

}  // namespace
