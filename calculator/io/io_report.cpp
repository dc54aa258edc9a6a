// The diffractometer's HTML report shown as text: a fixed sequence of tag and
// entity replacements, line by line (the report's own upper-case tags only).
#include <fstream>

#include "calc_calcs.h"
#include "calc_io.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"

namespace calc_io {

namespace lsu = latx_string_utilities;

std::string HTML_TO_TEXT(std::string_view line) {
  if (calc_state::debug_state.on) calc_shell::write_debug_trace(2, "HTML_TO_TEXT");
  static const std::pair<const char*, const char*> steps[] = {
      {"&deg;", " deg."}, {"&lt;", " < "}, {"<TD>", "  "}, {"</TH>", "  "}, {"&nbsp;", "  "},
      {"<TD ALIGN=RIGHT>", "  "}, {"<P>", ""}, {"<BR>", " "}, {"<HR>", ""}, {"</TD>", ""}, {"<TR>", ""},
      {"</TR>", ""}, {"<TH ALIGN='LEFT'>", ""}, {"<TH>", ""}, {"<TT>", ""}, {"</TT>", ""}, {"<HTML>", ""},
      {"</HTML>", ""}, {"<HEAD>", ""}, {"</HEAD>", ""}, {"<TITLE>", ""}, {"</TITLE>", ""}, {"<BODY>", ""},
      {"</BODY>", ""}, {"<TABLE BORDER>", ""}, {"</TABLE>", ""}, {"<H1>", ""}, {"</H1>", ""}, {"<H2>", "*** "},
      {"</H2>", " ***"}, {"<H3>", " >> "}, {"</H3>", ""}};
  std::string text(line);
  for (const auto& [from, to] : steps) text = calc_shell::replace_string(text, from, to);
  if (text.find("<ADDRESS>") != std::string::npos) text = std::string(text.size(), ' ');
  return text;
}

// The report READ_NREPORT names (nreport.html of the current folder by
// default), converted line by line.
void READ_NREPORT_HTML() {
  if (calc_state::debug_state.on) calc_shell::write_debug_trace(2, "READ_NREPORT_HTML");
  std::string name = lsu::trim(calc_state::nreport_file_name);
  bool exists = false;
  calc_shell::check_file_exist(name, exists, "out");
  if (!exists) return;
  if (NREPORT_BROWSE && calc_settings::applications.BROWSER_found) return calc_settings::launch_browser(name);
  // Listed as text, the report is not shown as asked: the request is refused.
  if (NREPORT_BROWSE) calc_settings::say_no_browser(name, "is listed here as text"), calc_shell::count_refused_request();
  std::ifstream in(name);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 265) line.resize(265);
    calc_shell::write_screen_and_log("  " + lsu::trim(HTML_TO_TEXT(line)));
  }
}

void create_PAT_PRF_file() {
  if (calc_state::debug_state.on) calc_shell::write_debug_trace(2, "create_PAT_PRF_file");
  auto& g = calc_state::hkl_generation;
  g.range = calc_state::Hkl_Range::two_theta;
  g.pattern = g.out = true;
  calc_shell::flag("GEN_HKL") = true;
  calc_state::current_wavelength = pdp_wave;
  const bool neutrons = pdp_beam.compare(0, 8, "neutrons") == 0;
  calc_state::current_beam = {.beam_type = lsu::fit_width(pdp_beam, 16), .beam_xrays = !neutrons, .beam_neutrons = neutrons};
  g.x_min = neutrons ? n_pattern.xmin : x_pattern.xmin;
  g.x_max = neutrons ? n_pattern.xmax : x_pattern.xmax;
  // The run asked for a pattern: one that is not simulated (no wavelength,
  // atoms or group) ends it in failure.
  calc_calcs::pattern_xy_name.clear();
  calc_shell::run_handler("generate_HKL");
  if (calc_calcs::pattern_xy_name.empty()) calc_shell::count_refused_request();
}

}  // namespace calc_io
