// The structural report of a CIF in HTML, text and LaTeX: the
// crystallographic-study section (or the fixed paragraph of the benchtop
// diffractometer), Table 1 of the structural data, the atom Tables 2 and 3,
// the geometry Tables 4 to 7 with their symmetry transformations, the
// structure picture and the end of the report. The HTML lines are those of
// the report's own layout (named entities, <br> and <hr>); the values of the
// CIF in them have their markup characters as entities.
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <optional>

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

// The angstrom and degree signs of the text report, in Latin-1, and of the
// HTML report, in the UTF-8 that its head declares.
const std::string Angstrom_Latin1 = "\xC5";
const std::string Degree_Latin1 = "\xB0";
const std::string Angstrom_UTF8 = "\xC3\x85";
const std::string Degree_UTF8 = "\xC2\xB0";

// A value for a document: "?" for an unknown one, the space group compacted.
std::string v(std::string_view tag) { return lsu::trim(CIF_plain(tag)); }

// Letters and the characters that stand with them in a formula; everything
// else (digits, signs, points) counts as a number.
bool formula_letter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || std::string_view(",!?#;_()/\\").find(c) != std::string_view::npos;
}

// A character of a formula in LaTeX's math mode, where the formulas of the
// LaTeX report stand: the characters that LaTeX gives a meaning of its own
// are written as themselves.
std::string latex_math_text(char c) {
  switch (c) {
    case '&': case '%': case '#': case '$': case '_': case '{': case '}': return std::string("\\") + c;
    case '\\': return "\\backslash{}";
    case '^': return "\\hat{}";
    default: return std::string(1, c);
  }
}

}  // namespace

void write_report_line(int unit, std::string_view text) {
  ru::write_line(unit, report_encoded_text(text, unit == report_html_unit));
}

std::string report_compound_formula() {
  const auto known = [](const std::string& f) { return !f.empty() && f != "?"; };
  const std::string moiety = v("_chemical_formula_moiety"), sum = v("_chemical_formula_sum");
  return known(moiety) ? moiety : known(sum) ? sum : "?";
}

// A formula with its counts and charges as subscripts, for the HTML report
// ("HTML"), running LaTeX text ("LATEX"), an alltt block ("LATEX_alltt") or
// CIF text ("CIF"), every word whole, as a formula written without blanks
// (C12H12Cl2O2) is; a leading count of a word (the 2 of "2(C2 H6 O)") stays
// on the line. The HTML form writes the space as &nbsp; and a markup
// character of the formula as its entity. The line breaks of a formula written over several
// lines of a text field separate its words as blanks do.
std::string transf_moiety_string(std::string_view mode, std::string_view formula_text) {
  if (cs::debug_state.level_3)
    calc_shell::write_debug_trace(3, "transf_moiety_string (" + lsu::trim(formula_text) + ")");
  std::string formula(formula_text);
  std::replace_if(formula.begin(), formula.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  std::string begin = "_{", end = "}", space = "~";
  if (mode == "HTML") begin = "<sub>", end = "</sub>", space = "&nbsp;";
  else if (mode == "LATEX_alltt") begin = "\\sb{", space.clear();
  else if (mode == "CIF") begin = "~", end = "~", space.clear();
  const bool as_html = mode == "HTML", as_latex = mode == "LATEX" || mode == "LATEX_alltt";
  std::string result;
  auto append = [&](const std::string& mark, char c) {
    result += mark;
    result += as_html ? calc_help::html_text(std::string_view(&c, 1)) : as_latex ? latex_math_text(c) : std::string(1, c);
  };
  std::size_t word_number = 0;
  for (std::size_t p = 0; p <= formula.size();) {
    const std::size_t q = std::min(formula.find(' ', p), formula.size());
    const std::string word = formula.substr(p, q - p);
    ++word_number;
    p = q + 1;
    if (word.empty()) continue;
    int L = 0, D = 0;
    for (char c : word) {
      if (formula_letter(c)) {
        ++L;
        if (D == 0) append(L == 1 && word_number > 1 ? space : "", c);
        else append(L == 1 ? "" : end, c);
        D = 0;
      } else {
        ++D;
        if (L > 0) append(D == 1 ? begin : "", c);
        else append(D == 1 && word_number > 1 ? space : "", c);
      }
    }
    if (D > 0 && L > 0) result += end;
  }
  return result;
}

namespace {

// A Hermann-Mauguin symbol with its letters in italics and its blanks kept,
// for HTML (&nbsp; for the blank) or LaTeX (~); the lattice letter is
// followed by one more blank.
std::string italic_symbol_letters(std::string_view symbol, bool as_html) {
  const std::string blank = as_html ? "&nbsp;" : "~";
  const std::string s = lsu::trim(symbol);
  std::string result;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '/') result += c;
    else if (c == ' ') result += blank;
    else if (formula_letter(c)) {
      result += as_html ? "<i>" + std::string(1, c) + "</i>" : "\\textit{" + std::string(1, c) + "}";
      if (i == 0) result += blank;
    } else {
      result += c;
    }
  }
  return result.substr(0, 256);
}

// The space-group symbol and crystal system of the input CIF, under the
// current item name or the older one.
std::string space_group_symbol() {
  return v("_space_group_name_H-M_alt") != "?" ? v("_space_group_name_H-M_alt") : v("_symmetry_space_group_name_H-M");
}
std::string crystal_system() {
  return v("_space_group_crystal_system") != "?" ? v("_space_group_crystal_system") : v("_symmetry_cell_setting");
}

std::string latex(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '_' || c == '&' || c == '%' || c == '#' || c == '$') out += std::string("\\") + c;
    else if (c == '<') out += "$<$";
    else if (c == '>') out += "$>$";
    else out += c;
  }
  return out;
}

void w(int unit, std::string_view text) { write_report_line(unit, text); }

// The logos that the LaTeX preamble copied into the working folder.
std::vector<std::string> report_logo_copies;

// The diffractometer name of the study paragraph: the device type of the
// diffractometer chosen in the settings ("?" when none is), not the one the
// input CIF names; quoted tells whether the text stood between single quotes.
struct Device_Name {
  std::string name;
  bool quoted = false;
};
Device_Name device_name() {
  const std::string raw = lsu::trim(st::current_CIF_texts[15]);
  if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') return {raw.substr(1, raw.size() - 2), true};
  return {raw, false};
}

// The fixed literature citations of the reference list and the thanks of
// the D8 VENTURE footnote.
const char* const WinGX_Citation = "L. J. Farrugia, J. Appl. Cryst., 2012, 45, 849-854";
const char* const BYPASS_Citation = "P. van der Sluis and A. L. Spek, Acta Cryst. (1990) A46, 194-201";
const char* const PLATON_Citation = "A. L. Spek, J. Appl. Cryst. (2003), 36, 7-13";
const char* const D8_Thanks = "The D8 VENTURE diffractometer was funded by a regional research programme.";

// The section "X-ray crystallographic study" of the HTML or LaTeX report:
// the title block, then the paragraph of the data collection, the solution
// and refinement and the reference list (or the fixed paragraph of the
// benchtop diffractometer).
void write_study_section(int u, Report_Form form) {
  const bool as_html = form == Report_Form::HTML;
  if (form == Report_Form::TXT) return;
  const std::string block = lsu::trim(CIF_block_name);
  if (as_html) {
    w(u, "<br>");
    w(u, "<div class='cadre'>");
    w(u, "<p class='title_main'><i>" + calc_help::html_text(block) + "</i>: Crystal structure report</p><br>");
    w(u, "<p class='title_2'>&nbsp;&nbsp;X-ray crystallographic study</p>");
  } else {
    w(u, "\\footnotesize");
    w(u, "");
    w(u, "\\titre{" + latex(block) + ": Crystal structure report}");
    w(u, "\\SousTitre{X-ray crystallographic study}");
  }
  const Device_Name device = device_name();
  if (device.name.find("X2S") != std::string::npos) {
    report_crystal_study(u, form, "X2S");
    return;
  }
  const bool footnote = device.name.starts_with("D8 VENTURE");
  const std::string radiation = v("_diffrn_radiation_type"), r5 = radiation.substr(0, 5);
  const std::string R = r5 == "MoK\\a" ? (as_html ? "Mo-K&alpha; radiation " : "$Mo-K_{\\alpha}$ radiation ")
                        : r5 == "CuK\\a" ? (as_html ? "Cu-K&alpha; radiation " : "$Cu-K_{\\alpha}$ radiation ")
                                         : (as_html ? calc_help::html_text(radiation) : latex(radiation)) + " radiation ";
  const std::string solution = lsu::u_case(lsu::trim(st::structure_programs.structure_solution_name));
  const std::string refinement = lsu::u_case(lsu::trim(st::structure_programs.structure_refinement_name));
  const bool mixed_H = v("_refine_ls_hydrogen_treatment").starts_with("mixed");
  // SQUEEZE follows WinGX in the numbering of the references.
  const std::string bypass_number = WinGX_CIF ? "4" : "3", platon_number = WinGX_CIF ? "5" : "4";
  std::string group = space_group_symbol();
  const std::vector<std::string> cell = report_cell_parameters(as_html ? "HTML" : "LATEX");
  if (as_html) {
    group = italic_symbol_letters(calc_help::html_text(group), true);
    space_group_subscripts(group, true, false);
    w(u, "<p class='retrait_1'>");
    w(u, "");
    w(u, "(" + transf_moiety_string("HTML", report_compound_formula()) + "); <i>M</i> = " +
             calc_help::html_text(v("_chemical_formula_weight")) + ".&nbsp;" + calc_help::html_text(device.name) + " diffractometer");
    const std::string K = device.quoted ? (footnote ? " [*],&nbsp;" : ",&nbsp;") : (footnote ? " [*], " : " ,&nbsp;");
    w(u, K + R + "(&lambda; = " + calc_help::html_text(v("_diffrn_radiation_wavelength")) + " " + Angstrom_UTF8 + "),");
    w(u, "<i>T</i> = " + calc_help::html_text(v("_diffrn_ambient_temperature")) + " K; " + calc_help::html_text(crystal_system()) + " " + group +
             " (I.T.#" + calc_help::html_text(v("_space_group_IT_number")) + "), ");
    for (std::size_t i = 0; i + 1 < cell.size(); ++i) w(u, cell[i]);
    w(u, cell.back() + "&nbsp;<i>Z</i> = " + calc_help::html_text(v("_cell_formula_units_Z")) + ", " + "<i>d</i> = " +
             calc_help::html_text(v("_exptl_crystal_density_diffrn")) + " g.cm<sup>-3</sup>, ");
    w(u, "&mu; = " + calc_help::html_text(v("_exptl_absorpt_coefficient_mu")) + " mm<sup>-1</sup>. ");
    w(u, "The structure was solved by direct methods using the <i>" + calc_help::html_text(solution) + "</i> program [1], ");
    w(u, "and then refined with full-matrix least-square methods based on <i>F</i><sup>2</sup>");
    w(u, WinGX_CIF ? "(<i>" + calc_help::html_text(refinement) + "</i>) [2] with the aid of the <i>WINGX</i> [3] program."
                   : "(<i>" + calc_help::html_text(refinement) + "</i>) [2].");
    if (SQUEEZE_in_CIF) {
      w(u, "The contribution of the disordered solvents to the calculated structure factors was ");
      w(u, "estimated following the <i>BYPASS</i> algorithm [" + bypass_number + "], implemented as the <i>SQUEEZE</i> "
           "option in <i>PLATON</i> [" + platon_number + "]. A new data set, free of solvent contribution, was then "
           "used in the final refinement.");
    }
    w(u, "All non-hydrogen atoms were refined with anisotropic atomic displacement parameters. ");
    if (mixed_H)
      w(u, "Except <span style='color:red'><b>XXX</b></span> linked hydrogen atoms that were introduced "
           "in the structural model through Fourier difference maps analysis,");
    w(u, "H atoms were finally included in their calculated positions. A final refinement on <i>F</i><sup>2</sup> with ");
    w(u, calc_help::html_text(v("_reflns_number_total")) + " unique intensities and ");
    w(u, calc_help::html_text(v("_refine_ls_number_parameters")) + " parameters converged at &omega;<i>R</i>(<i>F</i><sup>2</sup>) = ");
    w(u, calc_help::html_text(v("_refine_ls_wR_factor_gt")) + " (<i>R</i>(<i>F</i>) = ");
    w(u, calc_help::html_text(v("_refine_ls_R_factor_gt")) + ") for ");
    w(u, calc_help::html_text(v("_reflns_number_gt")) + " observed reflections with <i>I</i> > 2&sigma;(<i>I</i>).");
    w(u, "</p>");
    w(u, "<p class='retrait_1'>");
    w(u, "[1] &nbsp; " + calc_help::html_text(lsu::trim(st::structure_programs.structure_solution_reference)) + "<br>");
    w(u, "[2] &nbsp; " + calc_help::html_text(lsu::trim(st::structure_programs.structure_refinement_reference)) + "<br>");
    if (WinGX_CIF) w(u, std::string("[3] &nbsp; ") + WinGX_Citation + "<br>");
    if (SQUEEZE_in_CIF) {
      w(u, "[" + bypass_number + "] &nbsp; " + BYPASS_Citation + "<br>");
      w(u, "[" + platon_number + "] &nbsp; " + PLATON_Citation + "<br>");
    }
    if (footnote) w(u, std::string("<br><span class=\"founds\">[*] ") + D8_Thanks + "</span>");
    w(u, "</p>");
    w(u, "<br>");
    return;
  }
  group = italic_symbol_letters(group, false);
  space_group_subscripts(group, false, true);
  w(u, "");
  w(u, "{\\setlength{\\baselineskip}{1.2\\baselineskip}");
  w(u, "($" + transf_moiety_string("LATEX", report_compound_formula()) + "$); $M = " +
           latex(v("_chemical_formula_weight")) + "$. " + latex(device.name) + " diffractometer");
  const std::string wave = R + "($\\lambda$ = " + latex(v("_diffrn_radiation_wavelength")) + " \\AA),";
  if (device.quoted) {
    w(u, footnote ? " [*],~" : " ,~");
    w(u, wave);
  } else {
    w(u, (footnote ? " [*], " : " ,~") + wave);
  }
  w(u, "$T = " + latex(v("_diffrn_ambient_temperature")) + " K$; " + latex(crystal_system()) + " $" + group +
           "$ (I.T.\\#" + latex(v("_space_group_IT_number")) + "), ");
  for (std::size_t i = 0; i + 1 < cell.size(); ++i) w(u, cell[i]);
  w(u, cell.back() + "~$Z = " + latex(v("_cell_formula_units_Z")) + "$, " + "$d = " +
           latex(v("_exptl_crystal_density_diffrn")) + "~g.cm^{-3}$, ");
  w(u, "$\\mu = " + latex(v("_exptl_absorpt_coefficient_mu")) + "~mm^{-1}$. ");
  w(u, "The structure was solved by direct methods using the " + latex(solution) + " program [1], ");
  w(u, WinGX_CIF ? "and then refined with full-matrix least-square methods based on $F^2$ (" + latex(refinement) +
                       ") [2] with the aid of the WINGX [3] program."
                 : "and then refined with full-matrix least-square methods based on $F^2$ (" + latex(refinement) +
                       " program [2]).");
  if (SQUEEZE_in_CIF) {
    w(u, "The contribution of the disordered solvents to the calculated structure factors was ");
    w(u, "estimated following the BYPASS algorithm [" + bypass_number + "], implemented as the SQUEEZE "
         "option in PLATON [" + platon_number + "]. A new data set, free of solvent contribution, was then "
         "used in the final refinement.");
  }
  w(u, "All non-hydrogen atoms were refined with anisotropic atomic displacement parameters. ");
  if (mixed_H)
    w(u, "Except \\textcolor{red_25b}{XXX} linked hydrogen atoms that were introduced "
         "in the structural model through Fourier difference maps analysis,");
  w(u, "H atoms were finally included in their calculated positions. A final refinement on $F^2$ with " +
           latex(v("_reflns_number_total")) + " unique intensities and ");
  w(u, latex(v("_refine_ls_number_parameters")) + " parameters converged at $\\omega R(F^2) =~");
  w(u, latex(v("_refine_ls_wR_factor_gt")) + "~(RF =~" + latex(v("_refine_ls_R_factor_gt")));
  w(u, ")~$for " + latex(v("_reflns_number_gt")) + " observed reflections with ($I > 2\\sigma $).");
  w(u, "");
  w(u, "\\par}");
  w(u, "");
  w(u, "\\begin{enumerate}");
  w(u, "\\item " + latex(lsu::trim(st::structure_programs.structure_solution_reference)));
  w(u, "\\item " + latex(lsu::trim(st::structure_programs.structure_refinement_reference)));
  if (WinGX_CIF) w(u, std::string("\\item   ") + WinGX_Citation);
  if (SQUEEZE_in_CIF) {
    w(u, std::string("\\item ") + BYPASS_Citation);
    w(u, std::string("\\item ") + PLATON_Citation);
  }
  w(u, "\\end{enumerate}");
  if (footnote) {
    w(u, "\\vspace{0.5cm}");
    w(u, std::string("\\header{[*] ") + D8_Thanks + "}");
  }
  w(u, "");
}

// Table 1 of the HTML report: the structural data as preformatted rows of
// 10 blanks, the label padded so that its visible text is 39 wide, and the
// values as read; the long form adds rows 13 to 28.
void write_HTML_table_1(int u) {
  const std::string A = Angstrom_UTF8, deg = Degree_UTF8;
  auto row = [&](std::string_view label, std::size_t width, const std::string& value) {
    w(u, std::string(10, ' ') + lsu::fit_width(label, std::max(width, label.size())) + value);
  };
  auto r39 = [&](std::string_view label, const std::string& value) { row(label, 39, value); };
  const std::string sum = lsu::trim(transf_moiety_string("HTML", v("_chemical_formula_sum")));
  const std::string moiety = lsu::trim(transf_moiety_string("HTML", v("_chemical_formula_moiety")));
  std::string group = italic_symbol_letters(calc_help::html_text(space_group_symbol()), true);
  space_group_subscripts(group, true, false);
  const std::string system = crystal_system();
  w(u, "<p class='title_2'>&nbsp;&nbsp;Structural data</p>");
  w(u, "<pre style='font-size:14' class='color_grey1'>");
  r39("Empirical formula", sum);
  if (v("_chemical_formula_sum") != v("_chemical_formula_moiety")) r39("Extended  formula", moiety);
  r39("Formula weight", calc_help::html_text(v("_chemical_formula_weight")));
  r39("Temperature", calc_help::html_text(v("_diffrn_ambient_temperature")) + " <i>K</i>");
  r39("Wavelength", calc_help::html_text(v("_diffrn_radiation_wavelength")) + " " + A + " ");
  r39("Crystal system, space group", calc_help::html_text(system) + ", " + group);
  r39("Unit cell dimensions", "a = " + calc_help::html_text(v("_cell_length_a")) + " " + A + ", &alpha; = " + calc_help::html_text(v("_cell_angle_alpha")) + " " + deg);
  r39("", "b = " + calc_help::html_text(v("_cell_length_b")) + " " + A + ", &beta; = " + calc_help::html_text(v("_cell_angle_beta")) + " " + deg);
  r39("", "c = " + calc_help::html_text(v("_cell_length_c")) + " " + A + ", &gamma; = " + calc_help::html_text(v("_cell_angle_gamma")) + " " + deg);
  r39("Volume", calc_help::html_text(v("_cell_volume")) + " " + A + "<sup>3</sup>");
  row("<i>Z</i>, Calculated density", 46,
      calc_help::html_text(v("_cell_formula_units_Z")) + ", " + calc_help::html_text(v("_exptl_crystal_density_diffrn")) + " (g.cm<sup>-3</sup>)");
  r39("Absorption coefficient", calc_help::html_text(v("_exptl_absorpt_coefficient_mu")) + " mm<sup>-1</sup>");
  if (long_report) {
    row("<i>F</i>(000)", 46, calc_help::html_text(v("_exptl_crystal_F_000")));
    r39("Crystal size", calc_help::html_text(v("_exptl_crystal_size_max")) + " x " + calc_help::html_text(v("_exptl_crystal_size_mid")) + " x " +
                            calc_help::html_text(v("_exptl_crystal_size_min")) + " mm");
    r39("Crystal color", calc_help::html_text(v("_exptl_crystal_colour")));
    r39("Theta range for data collection",
        calc_help::html_text(v("_diffrn_reflns_theta_min")) + " to " + calc_help::html_text(v("_diffrn_reflns_theta_max")) + " " + deg);
    for (const char* hkl : {"h", "k", "l"})
      r39(std::string(hkl) + "_min, " + hkl + "_max", calc_help::html_text(v(std::string("_diffrn_reflns_limit_") + hkl + "_min")) + ", " +
                                                          calc_help::html_text(v(std::string("_diffrn_reflns_limit_") + hkl + "_max")));
    r39("Reflections collected / unique", calc_help::html_text(v("_diffrn_reflns_number")) + " / " + calc_help::html_text(v("_reflns_number_total")) +
                                              " [R(int)<sup>a</sup> = " + calc_help::html_text(v("_diffrn_reflns_av_R_equivalents")) + "]");
    row("Reflections [I>2&sigma;]", 45, calc_help::html_text(v("_reflns_number_gt")));
    r39("Completeness to theta_max", calc_help::html_text(v("_diffrn_measured_fraction_theta_max")));
    const std::string correction = v("_exptl_absorpt_correction_type");
    r39("Absorption correction type", calc_help::html_text(correction));
    if (correction.substr(0, 4) != "none")
      r39("Max. and min. transmission",
          calc_help::html_text(v("_exptl_absorpt_correction_T_max")) + " , " + calc_help::html_text(v("_exptl_absorpt_correction_T_min")));
    r39("Refinement method", "Full-matrix least-squares on <i>F</i><sup>2</sup>");
    r39("Data / restraints / parameters", calc_help::html_text(v("_reflns_number_total")) + " / " +
                                              calc_help::html_text(v("_refine_ls_number_restraints")) + " / " +
                                              calc_help::html_text(v("_refine_ls_number_parameters")));
    const std::string flack = v("_refine_ls_abs_structure_Flack");
    if (flack[0] != '?') r39("Flack parameter", calc_help::html_text(flack));
    row("<sup>b</sup>Goodness-of-fit", 50, calc_help::html_text(v("_refine_ls_goodness_of_fit_ref")));
  } else {
    r39("Unique reflections", calc_help::html_text(v("_reflns_number_total")));
    r39("Refined parameters", calc_help::html_text(v("_refine_ls_number_parameters")));
  }
  row("Final <i>R</i> indices [I>2&sigma;]", 52,
      "<i>R</i>1<sup><i>c</i></sup> = " + calc_help::html_text(v("_refine_ls_R_factor_gt")) + ", <i>wR</i>2<sup><i>d</i></sup> = " +
          calc_help::html_text(v("_refine_ls_wR_factor_gt")));
  row("<i>R</i> indices (all data)", 46,
      "<i>R</i>1<sup><i>c</i></sup> = " + calc_help::html_text(v("_refine_ls_R_factor_all")) + ", <i>wR</i>2<sup><i>d</i></sup> = " +
          calc_help::html_text(v("_refine_ls_wR_factor_ref")));
  r39("Largest diff. peak and hole", calc_help::html_text(v("_refine_diff_density_max")) + " and " +
                                         calc_help::html_text(v("_refine_diff_density_min")) + " e<sup>-</sup>." + A + "<sup>-3</sup>");
  w(u, "");
  const std::string pad(12, ' ');
  w(u, pad + "<sup><i>a</i></sup><i>R<sub>int</sub></i>&nbsp;=&nbsp;&#8721; &#124;F<sub>o</sub><sup>2</sup> "
             "&nbsp;-&nbsp;< F<sub>o</sub><sup>2</sup>>&#124; / &#8721;[F<sub>o</sub><sup>2</sup>]<br>");
  w(u, pad + "<sup><i>b</i></sup><i>S</i> = {&#8721; [<i>w</i>(F<sub>o</sub><sup>2</sup> "
             " -  F<sub>c</sub><sup>2</sup>)<sup>2</sup>] / (<i>n</i> - <i>p</i>)}<sup>1/2</sup> <br>");
  w(u, pad + "<sup><i>c</i></sup><i>R</i>1 = &#8721; &#124; &#124;<i>F<sub>o</sub></i>&#124; - &#124;"
             "<i>F<sub>c</sub></i>&#124; &#124; / &#8721; &#124;<i>F<sub>o</sub></i>&#124;<br>");
  w(u, pad + "<sup><i>d</i></sup><i>wR</i>2 = {&#8721; [<i>w</i>(<i>F<sub>o</sub></i><sup>2</sup> - "
             " <i>F<sub>c</sub></i><sup>2</sup>)<sup>2</sup>] / &#8721; "
             "[<i>w</i>(<i>F<sub>o</sub></i><sup>2</sup>)<sup>2</sup>]}<sup>1/2</sup> <br>");
  w(u, pad + "&nbsp;<i>w</i> = 1 / [&sigma;(<i>F</i><sub>o</sub><sup>2</sup>) + (a<i>P</i>)<sup>2</sup> + "
             "b<i>P</i>] where <i>P</i> = [2<i>F</i><sub>c</sub><sup>2</sup> + "
             "MAX(<i>F</i><sub>o</sub><sup>2</sup>, 0)] /3");
  w(u, "</pre>");
}

// Text inside an alltt block: backslash and braces are the only active characters.
std::string alltt(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\textbackslash{}";
    else if (c == '{' || c == '}') out += std::string("\\") + c;
    else out += c;
  }
  return out;
}

// A row of Table 1: 10 blanks, the label padded to its width (39 unless the
// label carries markup), and the value.
std::string table_1_row(std::string_view label, const std::string& value, std::size_t width = 39) {
  return std::string(10, ' ') + lsu::fit_width(label, std::max(width, label.size())) + value;
}

// Table 1 of the LaTeX report: the rows in an alltt block (no Flack row and
// no short form), then the footnotes of R(int), S, R1, wR2 and the weights.
void write_LaTeX_table_1(int u) {
  auto x = [](std::string_view tag) { return alltt(v(tag)); };
  auto r = [&](std::string_view label, const std::string& value, std::size_t width = 39) {
    w(u, table_1_row(label, value, width));
  };
  std::string group = alltt(space_group_symbol());
  space_group_subscripts(group, false, true);
  w(u, "\\newpage");
  w(u, "\\SousTitre{Structural data}");
  w(u, "\\begin{alltt}");
  r("Empirical formula", "\\(" + lsu::trim(transf_moiety_string("LATEX_alltt", v("_chemical_formula_sum"))) + "\\)");
  if (v("_chemical_formula_sum") != v("_chemical_formula_moiety"))
    r("Extended  formula", "\\(" + lsu::trim(transf_moiety_string("LATEX_alltt", v("_chemical_formula_moiety"))) + "\\)");
  r("Formula weight", x("_chemical_formula_weight"));
  r("Temperature", x("_diffrn_ambient_temperature") + " K");
  r("Wavelength", x("_diffrn_radiation_wavelength") + " \\AA ");
  r("Crystal system, space group", alltt(crystal_system()) + ", \\(" + group + "\\)");
  r("Unit cell dimensions", "a = " + x("_cell_length_a") + " \\AA, \\(\\alpha\\) = " + x("_cell_angle_alpha") + " \\degre");
  r("", "b = " + x("_cell_length_b") + " \\AA, \\(\\beta\\) = " + x("_cell_angle_beta") + " \\degre");
  r("", "c = " + x("_cell_length_c") + " \\AA, \\(\\gamma\\) = " + x("_cell_angle_gamma") + " \\degre");
  r("Volume", x("_cell_volume") + " \\AA\\(\\sp{3}\\)");
  r("Z, Calculated density", x("_cell_formula_units_Z") + ", " + x("_exptl_crystal_density_diffrn") + " (\\(g.cm\\sp{-3}\\))");
  r("Absorption coefficient", x("_exptl_absorpt_coefficient_mu") + " \\(mm\\sp{-1}\\)");
  r("F(000)", x("_exptl_crystal_F_000"));
  r("Crystal size", x("_exptl_crystal_size_max") + " x " + x("_exptl_crystal_size_mid") + " x " + x("_exptl_crystal_size_min") + " mm");
  r("Crystal color", x("_exptl_crystal_colour"));
  r("Theta range for data collection", x("_diffrn_reflns_theta_min") + " to " + x("_diffrn_reflns_theta_max") + " \\degre");
  for (const char* hkl : {"h", "k", "l"})
    r(std::string(hkl) + "_min, " + hkl + "_max", x(std::string("_diffrn_reflns_limit_") + hkl + "_min") + ", " +
                                                     x(std::string("_diffrn_reflns_limit_") + hkl + "_max"));
  r("Reflections collected / unique", x("_diffrn_reflns_number") + " / " + x("_reflns_number_total") +
                                          " [\\(\\sp{a}\\)R(int) = " + x("_diffrn_reflns_av_R_equivalents") + "]");
  r("Reflections [\\(I>2\\sigma\\)]", x("_reflns_number_gt"), 46);
  r("Completeness to theta_max", x("_diffrn_measured_fraction_theta_max"));
  r("Absorption correction type", x("_exptl_absorpt_correction_type"));
  if (v("_exptl_absorpt_correction_type").substr(0, 4) != "none")
    r("Max. and min. transmission", x("_exptl_absorpt_correction_T_max") + " , " + x("_exptl_absorpt_correction_T_min"));
  r("Refinement method", "Full-matrix least-squares on \\(F\\sp{2}\\)");
  r("Data / restraints / parameters", x("_reflns_number_total") + " / " + x("_refine_ls_number_restraints") + " / " +
                                          x("_refine_ls_number_parameters"));
  r("\\(\\sp{b}\\)Goodness-of-fit", x("_refine_ls_goodness_of_fit_ref"), 48);
  r("Final R indices [\\(I>2\\sigma\\)]",
    "\\(\\sp{c}R\\sb{1}\\) = " + x("_refine_ls_R_factor_gt") + ", \\(\\sp{d}wR\\sb{2}\\) = " + x("_refine_ls_wR_factor_gt"), 46);
  r("R indices (all data)",
    "\\(\\sp{c}R\\sb{1}\\) = " + x("_refine_ls_R_factor_all") + ", \\(\\sp{d}wR\\sb{2}\\) = " + x("_refine_ls_wR_factor_ref"));
  r("Largest diff. peak and hole", x("_refine_diff_density_max") + " and " + x("_refine_diff_density_min") +
                                       "  \\(\\overline{e}\\).\\AA\\(\\sp{-3}\\)");
  w(u, "\\end{alltt}");
  const std::string pad(12, ' ');
  const char* const notes[5] = {
      "$^a R_{int}=\\frac{\\sum \\mid {F_o^2 - \\langle F_o^2 \\rangle} \\mid}{\\sum F_o^2}$",
      "$^b S = \\left\\{ \\frac{\\sum \\lbrack w(F_o^2 - F_c^2)^2 \\rbrack}{n-p} \\right\\}^{1/2}$",
      "$^c R_1 = \\frac{\\sum{\\mid \\mid F_o\\mid - \\mid F_c\\mid \\mid}}{\\sum{\\mid F_o\\mid}}$",
      "$^d wR_2 = \\left\\{ \\frac{\\sum{\\lbrack w(F_o^2 -  F_c^2)^2\\rbrack}}{\\sum{\\lbrack w(F_o^2)^2 \\rbrack}} \\right\\} ^{1/2}$",
      "$ w = 1. / \\lbrack\\sigma(F_o^2) + (aP)^2 + bP \\rbrack$ with $P = \\lbrack 2F_c^2 + Max(F_o^2, 0)\\rbrack / 3$"};
  w(u, "");
  for (int i = 0; i < 5; ++i) {
    w(u, i == 0 ? "\\vspace{0.5cm}" : "\\vspace{0.25cm}");
    w(u, "\\indent");
    w(u, pad + notes[i]);
    w(u, "");
  }
}

// Table 1 of the text report: every row whatever the short or long form,
// an empty line after each except inside the cell and index-range groups;
// the Flack row after the goodness of fit.
void write_TXT_table_1(int u) {
  const std::string A = Angstrom_Latin1, deg = Degree_Latin1;
  auto r = [&](std::string_view label, const std::string& value, bool spaced = true) {
    w(u, table_1_row(label, value));
    if (spaced) w(u, "");
  };
  w(u, "");
  w(u, "  Table 1. Crystal data and structure refinement for " + lsu::trim(CIF_block_name) + ".");
  w(u, "");
  w(u, "");
  r("Empirical formula", v("_chemical_formula_sum"));
  r("Formula weight", v("_chemical_formula_weight"));
  r("Temperature", v("_diffrn_ambient_temperature") + " K");
  r("Wavelength", v("_diffrn_radiation_wavelength") + " " + A + " ");
  r("Crystal system, space group", crystal_system() + ", " + space_group_symbol());
  r("Unit cell dimensions", "a = " + v("_cell_length_a") + " " + A + ", alpha = " + v("_cell_angle_alpha") + " " + deg, false);
  r("", "b = " + v("_cell_length_b") + " " + A + ", beta = " + v("_cell_angle_beta") + " " + deg, false);
  r("", "c = " + v("_cell_length_c") + " " + A + ", gamma = " + v("_cell_angle_gamma") + " " + deg);
  r("Volume", v("_cell_volume") + " " + A + "3");
  r("Z, Calculated density", v("_cell_formula_units_Z") + ", " + v("_exptl_crystal_density_diffrn") + " (g.cm-3)");
  r("Absorption coefficient", v("_exptl_absorpt_coefficient_mu") + " mm-1");
  r("F(000)", v("_exptl_crystal_F_000"));
  r("Crystal size", v("_exptl_crystal_size_max") + " x " + v("_exptl_crystal_size_mid") + " x " + v("_exptl_crystal_size_min") + " mm");
  r("Crystal color", v("_exptl_crystal_colour"));
  r("Theta range for data collection", v("_diffrn_reflns_theta_min") + " to " + v("_diffrn_reflns_theta_max") + " " + deg);
  for (const char* hkl : {"h", "k", "l"})
    r(std::string(hkl) + "_min, " + hkl + "_max",
      v(std::string("_diffrn_reflns_limit_") + hkl + "_min") + ", " + v(std::string("_diffrn_reflns_limit_") + hkl + "_max"),
      hkl[0] == 'l');
  r("Reflections collected / unique", v("_diffrn_reflns_number") + " / " + v("_reflns_number_total") + " [R(int) = " +
                                          v("_diffrn_reflns_av_R_equivalents") + "]");
  r("Reflections [I>2sigma(I)]", v("_reflns_number_gt"));
  r("Completeness to theta_max", v("_diffrn_measured_fraction_theta_max"));
  r("Absorption correction type", v("_exptl_absorpt_correction_type"));
  if (v("_exptl_absorpt_correction_type").substr(0, 4) != "none") {
    w(u, "");
    r("Max. and min. transmission", v("_exptl_absorpt_correction_T_max") + " , " + v("_exptl_absorpt_correction_T_min"));
  }
  r("Refinement method", "Full-matrix least-squares on F^2");
  r("Data / restraints / parameters", v("_reflns_number_total") + " / " + v("_refine_ls_number_restraints") + " / " +
                                          v("_refine_ls_number_parameters"));
  r("Goodness-of-fit", v("_refine_ls_goodness_of_fit_ref"));
  if (v("_refine_ls_abs_structure_Flack")[0] != '?') {
    w(u, "");
    r("Flack parameter", v("_refine_ls_abs_structure_Flack"));
  }
  r("Final R indices [I>2sigma(I)]", "R1a = " + v("_refine_ls_R_factor_gt") + ", wR2b = " + v("_refine_ls_wR_factor_gt"));
  r("R indices (all data)", "R1a = " + v("_refine_ls_R_factor_all") + ", wR2b = " + v("_refine_ls_wR_factor_ref"));
  r("Largest diff. peak and hole", v("_refine_diff_density_max") + " and " + v("_refine_diff_density_min") + "  e." + A + "-3");
}

// What the header lines of a report say: the date and time of the run and
// the user's initials (empty unless both names are set).
struct Header_Facts {
  std::string date, time, initials;
};
Header_Facts header_facts() {
  const auto dt = runtime_system::date_and_time();
  Header_Facts h{dt.date.substr(6, 2) + "-" + dt.date.substr(4, 2) + "-" + dt.date.substr(0, 4),
                 dt.time.substr(0, 2) + ":" + dt.time.substr(2, 2) + ":" + dt.time.substr(4, 2), ""};
  const std::string name = lsu::trim(st::experimenter.name), first = lsu::trim(st::experimenter.first_name);
  if (!name.empty() && name[0] != '?' && !first.empty() && first[0] != '?')
    h.initials = std::string(1, char(std::toupper(static_cast<unsigned char>(first[0])))) + "." +
                 char(std::toupper(static_cast<unsigned char>(name[0]))) + ".";
  return h;
}

// The header lines of the LaTeX report, with the report_header setting.
void write_LaTeX_header_lines(int u, const std::string& cif) {
  if (!st::options.report_header) return;
  const Header_Facts h = header_facts();
  const std::string version = lsu::trim(st::identity.version) + " [" + lsu::trim(st::identity.author) + "]";
  if (!h.initials.empty())
    w(u, "\\header{\\LaTeX report created by " + h.initials + " [" + latex_escape(lsu::trim(st::experimenter.team)) +
             "]  -  " + " Date: " + h.date + "  at " + h.time + "} \\\\");
  else
    w(u, "\\header{Date: " + h.date + "  at " + h.time + "} \\\\");
  w(u, "\\header{Working directory: " + latex_escape(lsu::trim(runtime_system::current_directory())) + "} \\\\");
  w(u, "\\header{Input CIF file : " + latex_escape(cif) + "} \\\\");
  w(u, "\\header{TABULON version : " + latex_escape(version) + "} \\\\");
  w(u, "\\rule{\\linewidth}{0.5pt}");
  w(u, "\\vspace{1.0cm}");
  w(u, "");
}

// The head of the HTML report and, with the report_header setting, the
// header lines of who made it, when, where and from which CIF. The comment
// holds no "--", which would end it in some browsers.
void write_HTML_head(int u, const std::string& cif) {
  const st::Program_Identity& id = st::identity;
  const std::string version = lsu::trim(id.version) + " [" + lsu::trim(id.author) + "]";
  const std::string web = web_address();
  const std::string css = lsu::trim(st::paths.report_css_file_path);
  const std::string team = lsu::trim(st::experimenter.team);
  // A comment may not hold "--": a name that does is written with "- -".
  auto note = [](std::string text) {
    for (std::size_t p = text.find("--"); p != std::string::npos; p = text.find("--", p)) text.insert(p + 1, " ");
    return text;
  };
  w(u, "<!-- Structural report (HTML file) created by TABULON.exe");
  w(u, note("      Starting CIF file : " + cif));
  w(u, "");
  w(u, note("     Web site : " + web));
  w(u, note("     Version : " + version));
  w(u, "");
  w(u, css.empty() ? std::string("     Default css style") : note("     css file : " + css));
  w(u, "!-->");
  w(u, "<HTML>");
  w(u, "<HEAD>");
  w(u, "<meta charset=\"utf-8\">");
  calc_help::write_HTML_css(u, "report");
  w(u, "<TITLE>Structural report [" + calc_help::html_text(team) + "]</TITLE>");
  w(u, "</HEAD>");
  w(u, "<BODY BGCOLOR='#FFFFFF' style='font-family:Times new roman; font-size:14; line-height:150%'>");
  if (!st::options.report_header) return;
  const Header_Facts h = header_facts();
  w(u, "<hr>");
  if (!h.initials.empty())
    w(u, "<p class=\"header\">HTML report created by " + calc_help::html_text(h.initials) + " [" + calc_help::html_text(team) + "]  -  " + " Date: " +
             h.date + "  at " + h.time + "<br>");
  else
    w(u, " <p class=\"header\"> Date: " + h.date + "  at " + h.time + "<br>");
  w(u, "Working directory: <font face=\"courier\">" + calc_help::html_text(lsu::trim(runtime_system::current_directory())) +
           "</font><br>");
  w(u, "Input CIF file : " + calc_help::html_text(cif) + "<br>");
  w(u, "TABULON version : " + calc_help::html_text(version));
  w(u, "</p class='header'>");
  w(u, "<hr>");
}

// What a CIF leaves unsaid of its data collection is what the run knows of
// it: the wavelength of the settings or of a WAVE line, the radiation that
// the beam gives there (the settings' anode where the wavelength lies on its
// line), the temperature of the settings.
void take_data_collection_of_the_run() {
  auto unknown = [](const char* tag) {
    const std::string value = lsu::trim(CIF_plain(tag));
    return value.empty() || value == "?";
  };
  if (unknown("_diffrn_radiation_wavelength")) {
    if (const std::string run = run_wavelength_text(); !run.empty()) CIF_item_texts["_diffrn_radiation_wavelength"] = run;
  }
  if (unknown("_diffrn_radiation_type")) {
    const cs::Beam_Record& beam = cs::current_beam;
    // The anode of the settings' radiation, else the diffractometer's.
    const st::CIF_Text_Block& device = st::current_CIF_texts;
    const std::string named = lsu::trim(device[2]);
    const std::string anode = named.empty() || named[0] == '?' ? device_value(device, 10) : named;
    const std::string type = beam.beam_neutrons ? "neutron"
                             : beam.beam_xrays  ? radiation_type_beside(anode, v("_diffrn_radiation_wavelength"))
                                                : "?";
    if (!type.empty() && type != "?") CIF_item_texts["_diffrn_radiation_type"] = type;
  }
  if (unknown("_diffrn_ambient_temperature")) {
    const std::string t = lsu::trim(st::device.measurement_temperature);
    if (!t.empty() && t != "?") CIF_item_texts["_diffrn_ambient_temperature"] = t;
  }
}

// The values of the input CIF that the report prints (the single items, the
// data-block name, the WinGX marker and the SQUEEZE results), and its lines
// for the tables. A missing file is announced and ends the program. The
// name becomes that of the file found.
std::optional<std::vector<std::string>> get_CIF_parameter(std::string& cif) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "get_CIF_parameter");
  bool exists = false;
  calc_shell::check_file_exist(cif, exists, "out");
  if (!exists) {
    st::write_debug_value_line(" " + lsu::trim(cif) + " file is missing !", "");
    st::write_debug_value_line(" ", "");
    st::write_debug_value_line(" TABULON will be stopped.", "");
    st::write_debug_value_line(" ", "");
    calc_shell::stop_program(1);
  }
  CIF_item_texts.clear();
  // An item given twice in the CIF: the one that comes last stands.
  read_CIF_items(cif, true);
  std::vector<std::string> lines;
  if (ru::open(input_unit, cif, {.status = "old", .action = "read"}) == 0) {
    int status = 0;
    for (std::string l; (status = ru::read_line(input_unit, l)) == 0;) lines.push_back(l);
    ru::close(input_unit);
    // A read error ends the reading: the report is written from what was read.
    if (status > 0) {
      calc_shell::write_screen_and_log("");
      calc_shell::write_screen_and_log(" !! Error reading archive.CIF file !!");
      calc_shell::write_screen_and_log("");
      calc_shell::count_refused_request();
    }
  }
  // A file of no CIF text (empty, binary or of no data block and no item) gives no report of "?".
  const bool binary = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find('\0') != std::string::npos; });
  const bool of_cif = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("data_"); }) ||
                   !CIF_item_texts.empty();
  if (binary || !of_cif) {
    calc_shell::write_screen_and_log("");
    calc_shell::write_screen_and_log(" >>> " + lsu::trim(cif) + (binary ? " is no text file" : " holds no CIF data block and no CIF item") +
                                     ": no report is written.");
    calc_shell::write_screen_and_log("");
    calc_shell::count_refused_request();
    return std::nullopt;
  }
  CIF_block_name.clear();
  // The name of the last data block: an item such as _computing_data_reduction is none.
  for (const std::string& l : lines)
    if (l.starts_with("data_")) CIF_block_name = lsu::trim(l.substr(5));
  // The marker line of WinGX and the SQUEEZE results add their sentences
  // and references to the study paragraph.
  WinGX_CIF = SQUEEZE_in_CIF = false;
  for (const std::string& l : lines) {
    WinGX_CIF = WinGX_CIF || l.starts_with("#  CIF produced by WinGX routine");
    const std::string item = lsu::trim(lsu::adjustl(l));
    SQUEEZE_in_CIF = SQUEEZE_in_CIF || lsu::l_case(item.substr(0, item.find_first_of(" \t"))) == "_platon_squeeze_void_nr";
  }
  // A value that the CIF may give under several item names: the one that
  // comes last in the file stands under the name the report reads.
  const struct {
    const char* field;
    std::initializer_list<const char*> tags;
  } aliases[] = {
      {"_space_group_name_h-m_alt", {"_symmetry_space_group_name_h-m", "_space_group_name_h-m", "_space_group_name_h-m_alt"}},
      {"_space_group_crystal_system", {"_symmetry_cell_setting", "_space_group_crystal_system"}},
      {"_space_group_it_number", {"_symmetry_int_tables_number", "_space_group_it_number"}},
      {"_diffrn_reflns_av_sigmai", {"_diffrn_reflns_av_sigmai/neti", "_diffrn_reflns_av_uneti/neti"}},
  };
  for (const auto& alias : aliases) {
    std::string last;
    for (const std::string& l : lines) {
      const std::string item = lsu::trim(lsu::adjustl(l));
      const std::string tag = lsu::l_case(item.substr(0, item.find_first_of(" \t")));
      for (const char* name : alias.tags)
        if (tag == name) last = name;
    }
    if (!last.empty() && CIF_item(last) != "?") CIF_item_texts[alias.field] = CIF_item(last);
  }
  take_data_collection_of_the_run();
  return lines;
}

// The report files that are open, and the logos that the LaTeX preamble
// copied into the working folder.
struct Report_Files {
  bool html = false, txt = false, latex = false;
  std::array<bool, 2> logos{};
};

// Opens the report files asked for, named from base, and writes their heads:
// the HTML head, the LaTeX preamble, and the header lines of both.
Report_Files create_report_header(const std::string& cif, const std::string& base, bool html, bool txt, bool latex) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "create_report_header");
  Report_Files open;
  open.html = html && calc_shell::open_output(report_html_unit, base + ".html", {.status = "replace"});
  open.txt = txt && calc_shell::open_output(report_txt_unit, base + ".txt", {.status = "replace"});
  open.latex = latex && calc_shell::open_output(report_latex_unit, base + ".ltx", {.status = "replace"});
  if (open.html) write_HTML_head(report_html_unit, cif);
  if (open.latex) {
    open.logos = latex_preambule(report_latex_unit, cif);
    write_LaTeX_header_lines(report_latex_unit, cif);
  }
  return open;
}

// The name the report files are named from: the CIF's name without the
// extension of its file name, the whole name when that holds no "." (a CIF
// named mystructure), its folder alone when it is an extension (".cif"). A
// "." of a folder is no extension: dir.v2/job gives dir.v2/job.
std::string report_base(const std::string& cif) {
  const std::size_t separator = cif.find_last_of("/\\");
  const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t dot = cif.rfind('.');
  if (dot == std::string::npos || dot < start) return cif;
  return cif.substr(0, dot == start ? start : dot);
}

}  // namespace

std::vector<std::string> create_report(std::string_view cif_name, bool want_html, bool want_txt, bool want_latex) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "create_structural_report");
  std::vector<std::string> written;
  std::string cif = lsu::trim(cif_name);
  const std::optional<std::vector<std::string>> input = get_CIF_parameter(cif);
  if (!input) return written;
  const std::vector<std::string>& lines = *input;
  const std::string base = report_base(cif) + "_structural_report";
  // No picture section goes with the text report.
  const std::string picture = want_txt ? std::string() : report_picture(true);
  const Report_Files open = create_report_header(cif, base, want_html, want_txt, want_latex);
  // The body is a step of its own in the trace, after the heads.
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "create_report");

  if (open.html) {
    const int u = report_html_unit;
    write_study_section(u, Report_Form::HTML);
    write_HTML_table_1(u);
    write_report_atom_tables(u, Report_Form::HTML, lines);
    write_report_geometry_tables(u, Report_Form::HTML, lines);
    write_report_picture(u, Report_Form::HTML, picture);
    w(u, "<HR>");
    w(u, "</div class='cadre'>");
    w(u, "<p class='retrait_1'>");
    w(u, "<i>This HTML report has been created through <A HREF='http://" + web_address() + "'>TABULON</A> (" +
             lsu::trim(st::identity.version) + ").");
    w(u, "Please report bugs and problems to <A HREF='mailto:" + lsu::trim(st::identity.email) + "'>" +
             lsu::trim(st::identity.email) + "</A></p>");
    w(u, "</BODY>");
    w(u, "</HTML>");
    if (calc_shell::close_output(u, base + ".html")) written.push_back(base + ".html");
  }
  if (open.txt) {
    const int u = report_txt_unit;
    write_TXT_table_1(u);
    write_report_atom_tables(u, Report_Form::TXT, lines);
    write_report_geometry_tables(u, Report_Form::TXT, lines);
    if (calc_shell::close_output(u, base + ".txt")) written.push_back(base + ".txt");
  }
  if (open.latex) {
    const int u = report_latex_unit;
    write_study_section(u, Report_Form::LATEX);
    write_LaTeX_table_1(u);
    write_report_atom_tables(u, Report_Form::LATEX, lines);
    write_report_geometry_tables(u, Report_Form::LATEX, lines);
    write_report_picture(u, Report_Form::LATEX, picture);
    latex_end(u);
    if (calc_shell::close_output(u, base + ".ltx")) written.push_back(base + ".ltx");
    for (int i = 0; i < 2; ++i)
      if (open.logos[std::size_t(i)]) report_logo_copies.push_back(i == 0 ? st::options.report_logo_1 : st::options.report_logo_2);
  }
  // The files created: the text report first, then the HTML and the LaTeX ones.
  for (const char* suffix : {".txt", ".html", ".ltx"})
    for (const std::string& f : written)
      if (f.ends_with(suffix)) {
        calc_shell::write_screen_and_log("");
        calc_shell::write_screen_and_log("    >>> " + f + " file has been created.");
        calc_shell::write_screen_and_log("");
      }
  auto was_written = [&](const std::string& f) { return std::find(written.begin(), written.end(), f) != written.end(); };
  if (want_html && was_written(base + ".html")) {
    if (st::applications.BROWSER_found) {
      st::launch_browser(base + ".html");
      calc_shell::write_screen_and_log("");
      calc_shell::write_screen_and_log("  Please wait. Your browser will be launched to display the HTML report.");
      calc_shell::write_screen_and_log("");
    } else {
      calc_shell::write_screen_and_log("");
      calc_shell::write_screen_and_log("  No browser defined in the " + lsu::trim(st::paths.ini_file_path) + " setting file !!");
      calc_shell::write_screen_and_log("");
    }
  }
  if (want_latex && was_written(base + ".ltx")) {
    if (st::applications.PDFLATEX_found) {
      st::laucnh_pdflatex(base + ".ltx");
      calc_shell::write_screen_and_log("");
      calc_shell::write_screen_and_log("  Please wait. Your LATEX to PDF convertor will be launched.");
      calc_shell::write_screen_and_log("");
      calc_shell::write_screen_and_log(" LATEX pdf : " + base + ".pdf");
      // The finished PDF in the viewer that the desktop associates with PDF files.
      if (!runtime_system::open_document(base + ".pdf")) {
        calc_shell::write_screen_and_log("");
        calc_shell::write_screen_and_log(
            std::filesystem::exists(base + ".pdf")
                ? "  No PDF viewer could be started to display " + base + ".pdf ."
                : "  The LATEX to PDF convertor has not created " + base + ".pdf .");
        calc_shell::write_screen_and_log("");
      }
      // The logo copies served the converter only.
      for (const std::string& logo : report_logo_copies) {
        std::error_code ec;
        std::filesystem::remove(lsu::trim(logo), ec);
      }
    } else {
      calc_shell::write_screen_and_log("");
      calc_shell::write_screen_and_log("  No LATEX to PDF convertor defined in the " + lsu::trim(st::paths.ini_file_path) +
                                       " setting file !!");
      calc_shell::write_screen_and_log("");
    }
    report_logo_copies.clear();
  }
  return written;
}

}  // namespace calc_cifout
