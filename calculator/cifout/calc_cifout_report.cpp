// The structural report of a CIF: the crystallographic-study section, Table 1
// of the structural data and Table 2 of the atoms, in HTML, text and LaTeX.
#include <sstream>

#include "calc_cifout.h"

#include "calc_help.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_cif_values.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"

namespace calc_cifout {

namespace cs = calc_state;
namespace st = calc_settings;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;

namespace {

const std::string Angstrom_Latin1 = "\xC5";
const std::string Degree_Latin1 = "\xB0";

// One loop of the CIF: its item names and rows of values.
struct Cif_Loop {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
  int column(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return int(i);
    return -1;
  }
};

// The loop whose header holds the name, read from the CIF lines.
Cif_Loop scan_archive_loop(const std::vector<std::string>& lines, std::string_view name) {
  Cif_Loop loop;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lsu::l_case(lsu::trim(lsu::adjustl(lines[i]))) != "loop_") continue;
    std::vector<std::string> names;
    std::size_t j = i + 1;
    for (; j < lines.size() && lsu::adjustl(lines[j]).starts_with("_"); ++j) names.push_back(lsu::l_case(lsu::trim(lsu::adjustl(lines[j]))));
    if (std::find(names.begin(), names.end(), lsu::l_case(name)) == names.end()) continue;
    loop.names = names;
    std::vector<std::string> values;
    for (; j < lines.size(); ++j) {
      const std::string t = lsu::trim(lsu::adjustl(lines[j]));
      if (t.empty() || t.starts_with("_") || lsu::l_case(t).starts_with("loop_") || t.starts_with("data_")) break;
      if (t.starts_with("#")) continue;
      std::vector<latx_cif_values::Cif_Word> words;
      latx_cif_values::cif_words(lines[j], words);
      for (const auto& w : words) values.push_back(w.text);
      while (values.size() >= names.size()) {
        loop.rows.emplace_back(values.begin(), values.begin() + std::ptrdiff_t(names.size()));
        values.erase(values.begin(), values.begin() + std::ptrdiff_t(names.size()));
      }
    }
    break;
  }
  return loop;
}

// A value for a document: "?" for an unknown one, the space group compacted.
std::string v(std::string_view tag) { return lsu::trim(CIF_plain(tag)); }

struct Report_Row {
  std::string label, value;
};

std::vector<Report_Row> table_1(const std::string& A, const std::string& deg) {
  auto range = [&](const char* lo, const char* hi) { return v(lo) + " to " + v(hi); };
  return {
      {"Empirical formula", v("_chemical_formula_sum")},
      {"Formula weight", v("_chemical_formula_weight")},
      {"Temperature", v("_diffrn_ambient_temperature") + " K"},
      {"Wavelength", v("_diffrn_radiation_wavelength") + " " + A},
      {"Crystal system", v("_space_group_crystal_system") != "?" ? v("_space_group_crystal_system") : v("_symmetry_cell_setting")},
      {"Space group", v("_space_group_name_H-M_alt") != "?" ? v("_space_group_name_H-M_alt") : v("_symmetry_space_group_name_H-M")},
      {"a", v("_cell_length_a") + " " + A},
      {"b", v("_cell_length_b") + " " + A},
      {"c", v("_cell_length_c") + " " + A},
      {"alpha", v("_cell_angle_alpha") + " " + deg},
      {"beta", v("_cell_angle_beta") + " " + deg},
      {"gamma", v("_cell_angle_gamma") + " " + deg},
      {"Volume", v("_cell_volume") + " " + A + "3"},
      {"Z", v("_cell_formula_units_Z")},
      {"Calculated density", v("_exptl_crystal_density_diffrn") + " g cm-3"},
      {"Absorption coefficient", v("_exptl_absorpt_coefficient_mu") + " mm-1"},
      {"F(000)", v("_exptl_crystal_F_000")},
      {"Crystal size", v("_exptl_crystal_size_max") + " x " + v("_exptl_crystal_size_mid") + " x " + v("_exptl_crystal_size_min") + " mm"},
      {"Theta range for data collection", range("_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max") + " " + deg},
      {"Index ranges", v("_diffrn_reflns_limit_h_min") + " <= h <= " + v("_diffrn_reflns_limit_h_max") + ", " +
                           v("_diffrn_reflns_limit_k_min") + " <= k <= " + v("_diffrn_reflns_limit_k_max") + ", " +
                           v("_diffrn_reflns_limit_l_min") + " <= l <= " + v("_diffrn_reflns_limit_l_max")},
      {"Reflections collected", v("_diffrn_reflns_number")},
      {"Independent reflections", v("_reflns_number_total") + " [R(int) = " + v("_diffrn_reflns_av_R_equivalents") + "]"},
      {"Reflections [I>2sigma(I)]", v("_reflns_number_gt")},
      {"Data / restraints / parameters", v("_refine_ls_number_reflns") + " / " + v("_refine_ls_number_restraints") + " / " +
                                             v("_refine_ls_number_parameters")},
      {"Goodness-of-fit on F2", v("_refine_ls_goodness_of_fit_ref")},
      {"Final R indices [I>2sigma(I)]", "R1 = " + v("_refine_ls_R_factor_gt") + ", wR2 = " + v("_refine_ls_wR_factor_gt")},
      {"R indices (all data)", "R1 = " + v("_refine_ls_R_factor_all") + ", wR2 = " + v("_refine_ls_wR_factor_ref")},
      {"Largest diff. peak and hole", v("_refine_diff_density_max") + " and " + v("_refine_diff_density_min") + " e " + A + "-3"},
  };
}

std::string study_paragraph(const std::string& A, const std::string& deg) {
  return "The data were collected at " + v("_diffrn_ambient_temperature") + " K with the " +
         lsu::trim(CIF_plain("_diffrn_measurement_device_type")) + " diffractometer, wavelength " +
         v("_diffrn_radiation_wavelength") + " " + A + ". The structure is " + v("_space_group_crystal_system") +
         ", space group " + v("_space_group_name_H-M_alt") + ", with a = " + v("_cell_length_a") + " " + A + ", b = " +
         v("_cell_length_b") + " " + A + ", c = " + v("_cell_length_c") + " " + A + ", beta = " + v("_cell_angle_beta") +
         deg + ", V = " + v("_cell_volume") + " " + A + "3 and Z = " + v("_cell_formula_units_Z") +
         ". The structure was solved with " + lsu::trim(st::structure_programs.structure_solution_name) +
         " and refined with " + lsu::trim(st::structure_programs.structure_refinement_name) +
         " by full-matrix least-squares on F2.";
}

// Text for HTML: the markup characters as entities, the rest as it stands.
std::string html(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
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

void w(int unit, std::string_view text) { ru::write_line(unit, text); }

}  // namespace

std::vector<std::string> create_report(std::string_view cif_name, bool want_html, bool want_txt, bool want_latex) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "create_report");
  std::vector<std::string> written;
  std::string cif = lsu::trim(cif_name);
  bool exists = false;
  calc_shell::check_file_exist(cif, exists, "out");
  if (!exists) return written;
  CIF_item_texts.clear();
  read_CIF_items(cif);
  std::vector<std::string> lines;
  if (ru::open(input_unit, cif, {.status = "old", .action = "read"}) == 0) {
    for (std::string l; ru::read_line(input_unit, l) == 0;) lines.push_back(l);
    ru::close(input_unit);
  }
  const Cif_Loop atoms = scan_archive_loop(lines, "_atom_site_label");
  const std::size_t dot = cif.rfind('.');
  const std::string base = (dot == std::string::npos ? cif : cif.substr(0, dot)) + "_structural_report";
  const std::string title = "X-ray crystallographic study of " + lsu::trim(CIF_plain("_chemical_formula_sum"));
  const char* atom_columns[] = {"_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                                "_atom_site_fract_z", "_atom_site_u_iso_or_equiv"};
  const char* atom_heads[] = {"Atom", "Type", "x", "y", "z", "U(eq)"};

  if (want_html && ru::open(report_html_unit, base + ".html", {.status = "replace"}) == 0) {
    const int u = report_html_unit;
    w(u, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    w(u, "<html>");
    w(u, "<head>");
    w(u, "<title>" + html(title) + "</title>");
    calc_help::write_HTML_css(u, "report");
    w(u, "</head>");
    w(u, "<body>");
    if (st::options.report_header) w(u, "<p class='header'>" + html(lsu::trim(st::experimenter.first_name) + " " + lsu::trim(st::experimenter.name) + " - " + lsu::trim(st::device.lab)) + "</p>");
    w(u, "<p class='title_main'>" + html(title) + "</p>");
    w(u, "<p class='retrait_1'>" + html(study_paragraph(Angstrom_Latin1, Degree_Latin1)) + "</p>");
    w(u, "<p class='title_2'>Table 1. Crystal data and structure refinement</p>");
    w(u, "<table class='cadre'>");
    for (const Report_Row& r : table_1(Angstrom_Latin1, Degree_Latin1))
      w(u, "<tr><td>" + html(r.label) + "</td><td>" + html(r.value) + "</td></tr>");
    w(u, "</table>");
    w(u, "<p class='title_2'>Table 2. Atomic coordinates and equivalent displacement parameters (" + Angstrom_Latin1 +
             "2)</p>");
    w(u, "<table class='cadre'>");
    std::string head = "<tr>";
    for (const char* h : atom_heads) head += "<th>" + std::string(h) + "</th>";
    w(u, head + "</tr>");
    for (const auto& row : atoms.rows) {
      std::string tr = "<tr>";
      for (const char* c : atom_columns) {
        const int k = atoms.column(c);
        tr += "<td>" + html(k >= 0 ? row[std::size_t(k)] : "?") + "</td>";
      }
      w(u, tr + "</tr>");
    }
    w(u, "</table>");
    w(u, "<hr/>");
    w(u, "<p class='retrait_2'>Report written by TABULON (" + html(lsu::trim(st::identity.version)) + ")</p>");
    w(u, "</body>");
    w(u, "</html>");
    ru::close(u);
    written.push_back(base + ".html");
  }
  if (want_txt && ru::open(report_txt_unit, base + ".txt", {.status = "replace"}) == 0) {
    const int u = report_txt_unit;
    w(u, "  " + title);
    w(u, "");
    std::istringstream words(study_paragraph(Angstrom_Latin1, Degree_Latin1));
    std::string line = " ";
    for (std::string word; words >> word;) {
      if (line.size() + word.size() > 78) w(u, line), line = " ";
      line += " " + word;
    }
    w(u, line);
    w(u, "");
    w(u, "  Table 1. Crystal data and structure refinement");
    w(u, "");
    for (const Report_Row& r : table_1(Angstrom_Latin1, Degree_Latin1)) w(u, "    " + lsu::fit_width(r.label, 34) + r.value);
    w(u, "");
    w(u, "  Table 2. Atomic coordinates and equivalent displacement parameters (" + Angstrom_Latin1 + "2)");
    w(u, "");
    std::string head = "   ";
    for (const char* h : atom_heads) head += lsu::fit_width(h, 14);
    w(u, lsu::trim(head));
    for (const auto& row : atoms.rows) {
      std::string text = "   ";
      for (const char* c : atom_columns) {
        const int k = atoms.column(c);
        text += lsu::fit_width(k >= 0 ? row[std::size_t(k)] : "?", 14);
      }
      w(u, lsu::trim(text));
    }
    ru::close(u);
    written.push_back(base + ".txt");
  }
  if (want_latex && ru::open(report_latex_unit, base + ".ltx", {.status = "replace"}) == 0) {
    const int u = report_latex_unit;
    for (const char* l : {"\\documentclass[a4paper,11pt]{article}", "\\usepackage[latin1]{inputenc}",
                          "\\usepackage[T1]{fontenc}", "\\newcommand{\\degre}{\\ensuremath{^\\circ}}", "\\begin{document}"})
      w(u, l);
    w(u, "\\section*{" + latex(title) + "}");
    w(u, latex(study_paragraph("\\AA", "\\degre{}")));
    w(u, "");
    w(u, "\\noindent\\textbf{Table 1. Crystal data and structure refinement}\\\\[1ex]");
    w(u, "\\begin{tabular}{ll}");
    for (const Report_Row& r : table_1("\\AA", "\\degre{}")) w(u, latex(r.label) + " & " + latex(r.value) + " \\\\");
    w(u, "\\end{tabular}");
    w(u, "");
    w(u, "\\bigskip\\noindent\\textbf{Table 2. Atomic coordinates and equivalent displacement parameters (\\AA$^2$)}\\\\[1ex]");
    w(u, "\\begin{tabular}{llllll}");
    w(u, "Atom & Type & x & y & z & U(eq) \\\\");
    for (const auto& row : atoms.rows) {
      std::string tr;
      for (std::size_t i = 0; i < std::size(atom_columns); ++i) {
        const int k = atoms.column(atom_columns[i]);
        tr += (i ? " & " : "") + latex(k >= 0 ? row[std::size_t(k)] : "?");
      }
      w(u, tr + " \\\\");
    }
    w(u, "\\end{tabular}");
    w(u, "\\end{document}");
    ru::close(u);
    written.push_back(base + ".ltx");
  }
  for (const std::string& f : written) calc_shell::write_screen_and_log("   >>> " + f + " file has been created.");
  if (want_html && st::applications.BROWSER_found) st::launch_browser(base + ".html");
  if (want_latex && st::applications.PDFLATEX_found) st::laucnh_pdflatex(base + ".ltx");
  return written;
}

}  // namespace calc_cifout
