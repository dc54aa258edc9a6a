// The debug value lines and the settings listings (debug file and SETTING),
// the launchers of the outside applications and the handlers of the module.
#include "calc_settings.h"

#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace calc_settings {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
namespace rf = runtime_format;

// Turns the settings held in shared module variables into labelled text, and starts the outside
// programs that those settings name. The debug listings send each entry through
// write_debug_value_line, which writes nothing while the debug unit is closed. The SETTING listing
// is built separately and goes through calc_shell to the screen and the log. The listings only
// read the settings, so what they show depends on when they are called. For the launchers,
// application_program turns a command text into a program file, and run_program puts the target
// file in place, starts the program and waits; the plotter has its own search and start.
void apply_device_presets();

// The first character of the name selects the kind of line: a blank name gives an empty line, '!'
// a remark that shows the name alone, and '-' a rule of 60 dashes. In these three cases the value
// is ignored, so a real label must not begin with '!' or '-'.
void write_debug_value_line(std::string_view name, std::string_view value) {
  if (!ru::unit_opened(cs::debug_unit)) return;
  if (lsu::is_blank(name)) {
    ru::write_line(cs::debug_unit, "");
  } else if (name[0] == '!') {
    ru::write_line(cs::debug_unit, " " + lsu::trim(name));
  } else if (name[0] == '-') {
    ru::write_line(cs::debug_unit, " " + std::string(60, '-'));
  } else {
    // Names of 32 characters or more keep one blank before the colon.
    const int pad = std::max(32 - lsu::len_trim(name), name.size() >= 32 ? 1 : 0);
    // Fills the label to 32 characters so that the colons line up. "EDITOR" has 6 characters and
    // gets 26 blanks; with the leading blank the colon stands in column 34 and the value starts in
    // column 36.
    ru::write_line(cs::debug_unit, " " + std::string(name) + std::string(std::size_t(std::max(pad, 0)), ' ') + ": " +
                                       lsu::adjustl(value));
  }
}

namespace {

// The text ends in "! " so that a caller can append a remark, as the create_ lines do. Where
// nothing follows, value() cuts the last blank and the line ends at the "!".
std::string on_off(bool on) { return on ? "1     ! " : "0     ! "; }
// Cuts trailing blanks here, while write_debug_value_line removes the leading ones. A number
// formatted to a fixed width therefore starts right after the colon.
void value(std::string_view name, std::string_view v) { write_debug_value_line(name, lsu::trim(v)); }
// The index goes into current_CIF_texts as it stands, with no range check here, so callers must
// pass a position that exists. The same position can carry different labels for different devices.
void item(const char* label, int i) { value(label, current_CIF_texts[std::size_t(i)]); }

// Shared by the current and the default listing. The flag changes nothing but the number of blanks
// before the U_threshold remark; the values come from the live variables in both cases.
void number_lines(bool default_comment_u) {
  value("SEARCH_I_sig", rf::format_line("(F5.2,A)", parameters.i_sig, "    ! sigma_I (used in the SEARCH_GROUP routine)"));
  value("SEARCH_threshold", rf::format_line("(F6.3,A)", parameters.threshold,
                                            "   ! I > threshold * I_max (used in the SEARCH_GROUP routine)"));
  value("CONNECTIVITY_dmax",
        rf::format_line("(F6.2,A)", parameters.d_max_a, "    ! (in A) for connectivity calculations "));
  value("Max_ref", rf::format_line("(I10,A)", hkl_reflections, "    ! Max. number of hkl reflections in a file"));
  value("temperature", rf::format_line("(F8.2,A)", create_ins.temperature, "  ! experimental temperature"));
  value("U_threshold", rf::format_line("(F8.2,A)", create_ins.u_threshold,
                                       default_comment_u ? "  ! atoms with Uiso > u_threshold are excluded"
                                                         : "    ! atoms with Uiso > u_threshold are excluded"));
}

// Writes the X-ray set and then the neutron set. The flag selects labels only: with defaults both
// beams use their letter, as in "N_Pattern step" and "N_pattern scale", otherwise the step label
// is the same for both beams and only the order of the lines tells them apart.
void pattern_lines(bool defaults) {
  // F8.5 leaves two characters before the decimal point, sign included, which suits the small
  // profile values. For example 0.05 is formatted as " 0.05000" and is written as "0.05000   !"
  // once value() has cut the blanks at both ends.
  auto f8 = [](float x) { return rf::format_line("(F8.5,A)", x, "   ! "); };
  // Two characters wider than f8, because background and scale can be larger: four characters
  // remain before the decimal point.
  auto f10 = [](float x) { return rf::format_line("(F10.5,A)", x, "   ! "); };
  for (const char beam : {'X', 'N'}) {
    const Pattern_Set& s = beam == 'X' ? x_pattern : n_pattern;
    const std::string b(1, beam);
    value(b + "_profile_U", f8(s.u));
    value(b + "_profile_V", f8(s.v));
    value(b + "_profile_W", f8(s.w));
    value(b + "_profile_eta0", f8(s.eta0));
    value(b + "_profile_eta1", f8(s.eta1));
    value(defaults ? b + "_Pattern step" : std::string("Pattern step"), f8(s.step));
    const std::string prefix = defaults ? b + "_pattern" : (beam == 'X' ? "X_pattern" : "Neutron pattern");
    value(prefix + " background", f10(s.background));
    value(prefix + " scale", f10(s.scale));
  }
}

}  // namespace

// Writes the settings as they stand at the moment of the call, so it belongs after the step whose
// result is to be checked. It relies on write_debug_value_line for the test of the debug unit and
// makes none itself.
void write_debug_settings() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_debug_settings");
  // An empty name yields an empty line, which sets this block apart from what was written before.
  value("", "");
  value("TABULON_ini        :", paths.ini_file_path);
  value("TABULON_css        :", paths.css_file_path);
  value("TABULON_report_css :", paths.report_css_file_path);
  value("BROWSER", applications.browser);
  value("EDITOR", applications.editor);
  value("WORD", applications.word);
  value("PDFLATEX", applications.pdflatex);
  // With no address stored, the loop below writes nothing; the "?" pair keeps both labels present
  // in the debug file.
  if (web_address_table.count == 0) {
    value("WEB_name", "?");
    value("WEB_address", "?");
  }
  for (int i = 0; i < web_address_table.count; ++i) {
    value("WEB_name", web_address_table.name[std::size_t(i)]);
    value("WEB_address", web_address_table.address[std::size_t(i)]);
  }
  value("USER_name", experimenter.name);
  value("USER_first_name", experimenter.first_name);
  value("USER_address", experimenter.address);
  value("USER_web", experimenter.web);
  value("USER_team", experimenter.team);
  value("DEVICE_diffractometer", device.diffracto);
  value("DEVICE_lab", device.lab);
  value("DEVICE_radiation", device.radiation);
  value("DEVICE_wave", device.wave);
  // Kept as a lambda because two separate branches below need the same eight lines. A change here
  // affects the APEX, D8 VENTURE and X2S listings together.
  const auto apex_labels = [] {
    item("MEASUREMENT_device_type", 15);
    item("MEASUREMENT_method", 16);
    item("MEASUREMENT_detector", 17);
    item("RADIATION_wavelength", 9);
    item("RADIATION_type", 10);
    item("RADIATION_source", 11);
    item("RADIATION_monochromator", 12);
    item("RADIATION_probe", 13);
  };
  // The first flag that is set decides, so if several were set the later branches would be passed
  // over. A device with none of these flags gets no measurement or radiation lines at all, and the
  // listing goes on with the COMPUTING entries.
  if (device.device_APEX || device.device_D8_VENTURE) {
    apex_labels();
  } else if (device.device_KCCD) {
    // This branch has its own list because it adds the device, source and detector area entries,
    // and labels position 17 DIFFRACTION_detector where the APEX list says MEASUREMENT_detector.
    item("MEASUREMENT_device_type", 15);
    item("MEASUREMENT_method", 16);
    item("MEASUREMENT_device", 14);
    item("DIFFRACTION_source", 8);
    item("DIFFRACTION_detector", 17);
    item("DIFFRACTION_detector_area", 18);
    item("RADIATION_wavelength", 9);
    item("RADIATION_type", 10);
    item("RADIATION_source", 11);
    item("RADIATION_monochromator", 12);
    item("RADIATION_probe", 13);
  } else if (device.device_SAPHIRE) {
    // The shortest of the device lists: it has no radiation entries.
    item("MEASUREMENT_device_type", 15);
    item("MEASUREMENT_method", 16);
    item("DIFFRACTION_detector", 17);
    item("DIFFRACTION_detector_area", 18);
  } else if (device.device_X2S) {
    apex_labels();
  }
  item("COMPUTING_data_collection", 21);
  item("COMPUTING_cell_refinement", 22);
  item("COMPUTING_data_reduction", 23);
  number_lines(false);
  // labels, comments and kinds are parallel arrays: position i must describe the same file kind in
  // all three. A new kind needs an entry in each of them, at the same place, and a higher limit in
  // the loop.
  const char* labels[] = {"create_ACE", "create_CEL", "create_CFL", "create_TDW", "create_CIF_PYMOL", "create_INS", "create_PAT_PRF", "create_PCR"};
  const char* comments[] = {".ACE file for Carine", ".CEL file for PowderCELL", ".CFL file for TABULON", ".TDW file for Tridraw",
                            ".CIF file for PYMOL", ".INS file for SHELXL", ".PRF file for Quarvel", ".PCR file for Quarvel"};
  const File_Kind kinds[] = {ACE, CEL, CFL, TDW, CIF_PYMOL, INS, PAT_PRF, PCR};
  // The switch text already ends in "! ", so the remark is joined directly. With ACE switched on,
  // the value reads "1     ! .ACE file for Carine".
  for (int i = 0; i < 8; ++i) value(labels[i], on_off(command_line_files.create[kinds[i]]) + comments[i]);
  const Options& o = options;
  value("LOCK_wave_value", rf::format_line("(F6.3,A)", cs::LOCK_wave_value, "   ! "));
  value("CIF_format80", on_off(o.cif_format80));
  value("CIF_torsion_limit", rf::format_line("(F6.2,A)", o.CIF_torsion_limit, "   ! "));
  value("Include_RES_file", on_off(o.include_res_file));
  value("Include_HKL_file", on_off(o.include_hkl_file));
  value("Update_parameters", on_off(o.update_parameters));
  value("Report_header", on_off(o.report_header));
  // The closing " !" marks where the value ends, so a blank logo name still leaves something
  // visible on the line.
  value("Report_logo_1", lsu::trim(o.report_logo_1) + " !");
  value("Report_logo_2", lsu::trim(o.report_logo_2) + " !");
  value("Expert_mode", on_off(cs::expert_mode));
  value("Skip_start_menu", cs::skip_start_menu ? "1     !" : "0     !");
  value("hkl_statistics", on_off(o.hkl_statistics));
  value("hkl_format", lsu::trim(o.hkl_format) + "  !");
  // Only the first letter of the frame text is shown. substr(0, 1) also accepts an empty text, and
  // the line then holds just the "!".
  value("cartesian_frame_type", cs::cartesian_frame_text.substr(0, 1) + "  !");
  // Written in expert mode only, whereas the SETTING listing shows its pdp_cu entry in either
  // mode.
  if (cs::expert_mode) value("Ka1 Cu for pdp simulation", on_off(o.pdp_cu));
  pattern_lines(false);
  const Structure_Programs& p = structure_programs;
  value("Structure_solution_name", p.structure_solution_name);
  value("Structure_solution_reference", p.structure_solution_reference);
  value("Structure_solution_cif_ref", p.structure_solution_cif_ref);
  value("Structure_refinement_name", p.structure_refinement_name);
  value("Structure_refinement_reference", p.structure_refinement_reference);
  value("Structure_refinement_cif_ref", p.structure_refinement_cif_ref);
  value("Absorption_correction_name", p.absorption_correction_name);
  value("Absorption_correction_reference", p.absorption_correction_reference);
  value("Absorption_correction_cif_ref", p.absorption_correction_cif_ref);
  for (int k = 0; k < user_matrix_table.count; ++k) {
    const auto& a = user_matrix_table.matrix[std::size_t(k)];
    // Matrices are stored from 0 but numbered from 1 for the reader. I2 sets the number to the
    // right, so the first label is "User matrix # 1" and the tenth "User matrix #10", which keeps
    // the labels equally long.
    value("User matrix #" + rf::format_line("(I2)", k + 1),
          user_matrix_values(a, 4) + "   ! " + lsu::trim(user_matrix_table.label[std::size_t(k)]));
  }
}

// Gives all nine numbers one common format, chosen from the entry that needs the most decimals, so
// that the columns agree. The field is widened by that same count: with width 4 and a largest
// count of 2 it becomes F6.2, which leaves three characters before the point for sign and digits.
// A smaller width packs the row more tightly, as the SETTING listing does with 3.
std::string user_matrix_values(const std::array<float, 9>& m, int width, bool grouped) {
  int decimals = 0;
  for (const float x : m) decimals = std::max(decimals, rf::shortest_decimals(x));
  // Limits fractions that have no short decimal form. With the limit reached and width 4 the field
  // is F10.6, so one third appears as 0.333333 and the row stays at 90 characters.
  decimals = std::min(decimals, 6);
  const std::string field = "F" + std::to_string(width + decimals) + "." + std::to_string(decimals);
  // The grouped form puts two blanks before each set of three, so the rows of the matrix can be
  // told apart on one line; the other form runs all nine fields together.
  const std::string format = grouped ? "(3(2X,3" + field + "))" : "(9" + field + ")";
  return rf::format_line_apart(format, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
}

// Changes no setting and no CIF text: it only reports the present ones. It returns at once when
// debugging is off, and write_debug_value_line tests the unit as well, so both conditions must
// hold before a line appears.
void set_default_cif_texts() {
  // A settings file that is missing names no diffractometer: the texts stay
  // the start texts, as without any settings file.
  if (!cs::debug_state.on) return;
  // The name "-" draws the dashed rule that separates this block from the lines before it.
  value("-", "");
  value("BROWSER", applications.browser);
  value("EDITOR", applications.editor);
  value("WORD", applications.word);
  value("PDFLATEX", applications.pdflatex);
  value("USER_name", experimenter.name);
  value("USER_first_name", experimenter.first_name);
  value("USER_first_address", experimenter.address);
  value("USER_first_web", experimenter.web);
  value("DEVICE_diffractometer", device.diffracto);
  value("DEVICE_lab", device.lab);
  value("DEVICE_radiation", device.radiation);
  value("DEVICE_wave", device.wave);
  item("MEASUREMENT_device_type", 15);
  item("MEASUREMENT_method", 16);
  item("MEASUREMENT_detector", 17);
  item("RADIATION_wavelength", 9);
  item("RADIATION_type", 10);
  item("RADIATION_source", 11);
  item("RADIATION_monochromator", 12);
  item("RADIATION_probe", 13);
  item("COMPUTING_data_collection", 21);
  item("COMPUTING_cell_refinement", 22);
  item("COMPUTING_data_reduction", 23);
  item("COMPUTING_structure_solution", 24);
  item("COMPUTING_structure_refinement", 25);
  item("COMPUTING_molecular_graphics", 26);
  // Positions 27 and 28 both carry this label, so the order of the two lines is what tells them
  // apart.
  item("COMPUTING_publication_material", 27);
  item("COMPUTING_publication_material", 28);
}

// Mixes two sources. The switches are fixed texts that do not follow the variables, so a changed
// default has to be changed here by hand too. The numbers, logo names and hkl format are read from
// the live variables, so they show the defaults only while those variables still hold their start
// values.
void write_debug_default_settings() {
  number_lines(true);
  value("create_ACE", "0     ! .ACE file for Carine");
  value("create_CEL", "0     ! .CEL file for PowderCELL");
  value("create_CFL", "0     ! .CFL file for TABULON");
  value("create_TDW", "0     ! .TDW file for Tridraw");
  value("create_CIF_PYMOL", "0     ! .CIF file for PYMOL");
  value("create_INS", "0     ! .INS file for SHELXL");
  value("create_PAT_PRF", "0     ! .PRF file for Quarvel");
  value("LOCK_wave_value", rf::format_line("(F6.3,A)", cs::LOCK_wave_value, "   ! "));
  value("CIF_format80", "1     ! ");
  value("CIF_torsion_limit", rf::format_line("(F6.2,A)", options.CIF_torsion_limit, "   ! "));
  value("Include_RES_file", "0     ! ");
  value("Include_HKL_file", "0     ! ");
  value("Update_parameters", "1     ! ");
  value("Report_header", "1     ! ");
  value("Report_logo(1)", lsu::trim(options.report_logo_1) + " !");
  value("Report_logo(2)", lsu::trim(options.report_logo_2) + " !");
  value("Expert_mode", "0     ! ");
  value("Skip_start_menu", "0     !");
  value("hkl_statistics", "1     ! ");
  value("hkl_format", lsu::trim(options.hkl_format) + "  !");
  value("Ka1 Cu for pdp simulation", "0     ! ");
  pattern_lines(true);
}

// ------------------------------------------------------------ SETTING listing

void write_settings_list() {
  // The trace call is guarded by the level 2 flag, so a normal run prints the listing without it.
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_settings_list");
  auto out = [](std::string_view text) { calc_shell::write_screen_and_log(text); };
  // Cuts trailing blanks only; leading blanks are part of the layout and stay.
  auto text = [](std::string_view t) { return std::string(t.substr(0, std::size_t(lsu::len_trim(t)))); };
  auto title = [&](std::string_view t) {
    out("");
    out(t);
  };
  // Cuts the finished line rather than the comment, so an entry with an empty comment ends at its
  // last digit.
  auto number = [&](std::string_view prefix, std::string_view format, float x, std::string_view comment) {
    out(text(std::string(prefix) + rf::format_line(format, x) + std::string(comment)));
  };
  // Without a settings file path nothing is listed, not even the built-in values; the message
  // stands in for the whole listing.
  if (lsu::is_blank(paths.ini_file_path)) {
    out("");
    out("  No TABULON.ini setting file has been defined.");
    out("");
    return;
  }
  const External_Applications& a = applications;
  title(" [EXTERNAL APPLICATIONS]");
  // The found flag decides, not the text: a program that is named in the settings but was not
  // found is listed as "not defined".
  out(a.EDITOR_found ? "   > EDITOR   : " + text(a.editor) : "   > EDITOR   :   not defined.");
  out(a.BROWSER_found ? "   > BROWSER  : " + text(a.browser) : "   > BROWSER  :   not defined.");
  out(a.PDFLATEX_found ? "   > PDFLATEX : " + text(a.pdflatex) : "   > PDFLATEX :   not defined.");
  title(" [WEB ADDRESS]");
  // Names are cut or filled to 10 characters so that the equals signs line up; a longer name loses
  // its end in the listing, while the stored name is untouched.
  for (int i = 0; i < web_address_table.count; ++i)
    out("   > " + lsu::fit_width(web_address_table.name[std::size_t(i)].substr(0, 10), 10) + " = " +
        text(web_address_table.address[std::size_t(i)]));
  title(" [DEVICE]");
  out("   > diffractometer = " + text(device.diffracto));
  out("   > lab            = " + text(device.lab));
  out("   > radiation      = " + text(device.radiation));
  out("   > wave_A         = " + text(device.wave));
  out("   > temperature    = " + text(device.measurement_temperature.substr(0, 64)));
  title(" [USER]");
  out("   > name           = " + text(experimenter.name));
  out("   > first_name     = " + text(experimenter.first_name));
  out("   > address        = " + text(experimenter.address));
  out("   > email          = " + text(experimenter.email));
  out("   > web            = " + text(experimenter.web));
  out("   > team           = " + text(experimenter.team));
  title(" [ARRAYS DIMENSIONS]");
  out("   > hkl_reflections = " + rf::format_line("(I8)", hkl_reflections));
  title(" [PARAMETERS]");
  number("   > I_sig          = ", "(F5.2)", parameters.i_sig, "     ! used in the SEARCH_GROUP procedure");
  number("   > threshold      = ", "(F5.2)", parameters.threshold, "     ! used in the SEARCH_GROUP procedure");
  number("   > d_max_A        = ", "(F5.2)", parameters.d_max_a,
         "     ! used with the CONN keyword (connectivity calculation)");
  title(" [CREATE INS]");
  out(std::string("   > get_sample_ID     = ") + (create_ins.get_sample_id ? "1" : "0") +
      "          ! 0: sample_ID =job / 1: get sample ID from folder name");
  number("   > Temperature       = ", "(F8.2)", create_ins.temperature, "   ! experimental temperature value");
  number("   > U_threshold       = ", "(F8.2)", create_ins.u_threshold,
         "   ! atoms with U_iso > U_threshold will be excluded");
  title(" [COMMAND LINE ARGUMENT]");
  // Reads create_listed, whereas the debug listing reads create. The two arrays are separate, so
  // the two listings can show different values for the same file kind.
  const auto& c = command_line_files.create_listed;
  // Takes a tail for each state because the CEL line ends in one more blank when it is off. These
  // lines are not passed through text(), so that blank is really written.
  auto sw = [&](const char* head, bool on, const char* on_tail, const char* off_tail) {
    out(std::string(head) + (on ? "1" : "0") + (on ? on_tail : off_tail));
  };
  sw("   > create_ACE       = ", c[ACE], "    ! .ACE file for Carine", "    ! .ACE file for Carine");
  sw("   > create_CEL       = ", c[CEL], "    ! .CEL file for PowderCELL", "    ! .CEL file for PowderCELL ");
  sw("   > create_CFL       = ", c[CFL], "    ! .CFL file for TABULO", "    ! .CFL file for TABULO");
  sw("   > create_TDW       = ", c[TDW], "    ! .TDW file for Tridraw", "    ! .TDW file for Tridraw");
  sw("   > create_INS       = ", c[INS], "    ! .INS file for SHELXL", "    ! .INS file for SHELXL");
  sw("   > create_CIF_PYMOL = ", c[CIF_PYMOL], "    ! .CIF file for Pymol ", "    ! .CIF file for Pymol ");
  sw("   > create_PCR       = ", c[PCR], "    ! .PCR file for QUARVEL", "    ! .PCR file for QUARVEL");
  sw("   > create_PAT_PRF   = ", c[PAT_PRF], "    ! .PRF file for Quarvel ", "    ! .PRF file for Quarvel ");
  title(" [PROGRAMS]");
  const Structure_Programs& p = structure_programs;
  out("   > structure_solution_name         = " + text(p.structure_solution_name));
  out("   > structure_solution_reference    = " + text(p.structure_solution_reference));
  out("   > structure_solution_cif_ref      = " + text(p.structure_solution_cif_ref));
  out("   > structure_refinement_name       = " + text(p.structure_refinement_name));
  out("   > structure_refinement_reference  = " + text(p.structure_refinement_reference));
  out("   > structure_refinement_cif_ref    = " + text(p.structure_refinement_cif_ref));
  out("   > absorption_correction_name      = " + text(p.absorption_correction_name));
  out("   > absorption_correction_reference = " + text(p.absorption_correction_reference));
  out("   > absorption_correction_cif_ref   = " + text(p.absorption_correction_cif_ref));
  title(" [OPTIONS]");
  const Options& o = options;
  auto option = [&](const char* head, bool on, const char* comment) {
    out(std::string(head) + (on ? "1" : "0") + "           ! " + comment);
  };
  number("   > LOCK_wave_value            = ", "(F5.2)", cs::LOCK_wave_value, "       ! lock wavelength to anticathode value");
  option("   > CIF_format80               = ", o.cif_format80,
         "formatted line, when creating a CIF file, if more than 80 characters");
  number("   > CIF_torsion_limit          = ", "(F6.2)", o.CIF_torsion_limit, "      ! exclude torsion angle if greater");
  option("   > include_RES_file           = ", o.include_res_file, "include .RES file in the archive_tabulon.cif file");
  option("   > include_HKL_file           = ", o.include_hkl_file, "include .HKL file in the archive_tabulon.cif file");
  option("   > update_parameters          = ", o.update_parameters,
         "update parameters after transformation (cell parameters, atomic coordinates) ");
  option("   > report_header              = ", o.report_header, "Write header in structural report");
  out("   > report_logo_1              = " + text(o.report_logo_1) + " !");
  out("   > report_logo_2              = " + text(o.report_logo_2) + " !");
  // The nexdist.out entry is shown only in expert mode; outside it the setting is left out of the
  // listing whatever its value.
  if (cs::expert_mode) {
    out("   > expert_mode                = 1           ! Expert mode activated");
    out(cs::keep_nexdist ? "   > nexdist.out                = 1           ! keep nexdist.out"
                       : "   > nexdist.out                = 0           ! remove nexdist.out");
  } else {
    out("   > expert_mode                = 0           ! Expert mode OFF");
  }
  // At most one of these lines appears, and level 2 is tested first. With neither flag set the
  // listing says nothing about debugging.
  if (cs::debug_state.level_2) out("   > debug_mode level 2         = 1           ! Debug mode (level 2) activated");
  else if (cs::debug_state.level_3) out("   > debug_mode level 3         = 1           ! Debug mode (level 3) activated");
  out(cs::skip_start_menu ? "   > skip_start_menu            = 1           ! Skip start menu"
                          : "   > skip_start_menu            = 0           ! Start menu ON");
  option("   > hkl_statistics             = ", o.hkl_statistics, "Output statistics on hkl reflections");
  // At most the first 32 characters of the format are shown, and trailing blanks are then cut.
  out("   > hkl_format                 = " + text(o.hkl_format.substr(0, 32)) + "   ! format for .hkl file (h,k,lF2,sig)");
  out("   > Cartesian frame type       = " + cs::cartesian_frame_text.substr(0, 1) + "   ! A: x//a ; C: z//c");
  out(o.pdp_cu ? "   > pdp_cu                     = 1           ! Ka Cu for powder diffraction pattern simulation"
               : "   > pdp_cu                     = 0           ! Current wavelength for powder diffraction pattern simulation");
  // Only the exact text "neutrons" gives N; every other content, an empty text included, is listed
  // as X.
  out(std::string("   > pdp_beam                   = ") + (o.pdp_beam == "neutrons" ? "N" : "X") +
      "           ! Simulation of powder diffraction pattern : N for neutrons / X for X-rays");
  number("   > pdp_wave                   = ", "(F10.5)", o.pdp_wave,
         "  ! Wavelength used for powder diffraction pattern simulation");
  out("");
  out("[PATTERN SIMULATION (Pseudo-Voigt function)]");
  const char* u_comment = "       ! U value of the Cagliotti formula : FWHM2 = U*TAN**2(theta) + V*TAN(theta) + W";
  const char* eta_comment = "       ! Lorentzian components : eta = eta0 + 2theta * eta1";
  // One pass per beam with the same line layout, so an entry added here appears for both beams.
  // The long remarks stand on the U and eta0 lines alone, since each formula covers the lines that
  // follow it.
  for (const char beam : {'X', 'N'}) {
    const Pattern_Set& s = beam == 'X' ? x_pattern : n_pattern;
    const std::string b(1, beam);
    out(beam == 'X' ? " X-ray pattern profile :" : " Neutron pattern profile :");
    number("   > " + b + "_profile_U            = ", "(F10.5)", s.u, u_comment);
    number("   > " + b + "_profile_V            = ", "(F10.5)", s.v, "");
    number("   > " + b + "_profile_W            = ", "(F10.5)", s.w, "");
    number("   > " + b + "_profile_eta0         = ", "(F10.5)", s.eta0, eta_comment);
    number("   > " + b + "_profile_eta1         = ", "(F10.5)", s.eta1, "");
    out(beam == 'X' ? " X-ray Diffraction pattern :" : " Neutron diffraction pattern :");
    number("   > " + b + "_Pattern_background     = ", "(F10.5)", s.background, "");
    number("   > " + b + "_Pattern_scale          = ", "(F10.5)", s.scale, "");
    number("   > " + b + "_Pattern_step           = ", "(F10.5)", s.step, "");
    number("   > " + b + "_Pattern_xmin           = ", "(F10.5)", s.xmin, "");
    number("   > " + b + "_Pattern_xmax           = ", "(F10.5)", s.xmax, "");
  }
  // The section is left out entirely, heading included, when no matrix is stored.
  if (user_matrix_table.count > 0) {
    out("");
    out("[USER TRANSFORMATION MATRICES]");
    for (int k = 0; k < user_matrix_table.count; ++k) {
      const auto& m = user_matrix_table.matrix[std::size_t(k)];
      // Numbered from 1 like the debug listing, but with width 3 instead of 4, so each field is
      // one character narrower: a matrix that needs two decimals is written with F5.2 here.
      out("   > MAT_" + std::to_string(k + 1) + std::string(22, ' ') + "=" + user_matrix_values(m, 3) + "   !  " +
          text(user_matrix_table.label[std::size_t(k)]));
    }
  }
  // Shortcuts are listed only while debugging is on. Unlike the matrices, their heading is printed
  // even when the table is empty.
  if (cs::debug_state.on) {
    out("");
    out("[USER SHORTCUTS]");
    for (int k = 0; k < user_shortcut_table.count; ++k)
      out(lsu::fit_width(user_shortcut_table.name[std::size_t(k)].substr(0, 20), 20) + " = " +
          text(user_shortcut_table.command[std::size_t(k)]));
  }
}

// ------------------------------------------------------------- launchers

namespace {

// The program of a command text: its quotes removed.
std::string program_of(std::string_view command) {
  // Outer blanks go first, because the quote test looks at the very first and last characters.
  std::string p = lsu::trim(lsu::adjustl(command));
  // Removes one pair of quotes, and only if both ends carry the same kind: "my viewer" in double
  // quotes becomes my viewer, while a text with a quote at one end stays as it is. The size test
  // keeps a lone quote character from counting as its own pair.
  if (p.size() >= 2 && (p.front() == '"' || p.front() == '\'') && p.back() == p.front()) p = p.substr(1, p.size() - 2);
  return runtime_system::native_path(p);
}

// Runs the program on the target as one argument and waits; a program that
// cannot be started is reported and the calculator goes on.
void run_program(std::string_view command, std::string_view target) {
  // When the search finds nothing, the unquoted command text is still tried as it stands. This
  // also gives the failure message a name to show.
  const std::string found = application_program(command);
  const std::string program = found.empty() ? program_of(command) : found;
  std::vector<std::string> args;
  // The target stays a single argument even when it contains blanks. A blank target gives an empty
  // list, so the program starts without any file.
  if (!lsu::is_blank(target)) args.push_back(lsu::trim(target));
  // A file of this run that the program is to show is put in place first.
  if (!args.empty()) calc_shell::deliver_output(args.front());
  int status = 0;
  // An empty program name is caught before execute_program is called, and the message then shows
  // "(none)". Only a program that cannot be started counts as a refused request here.
  if (program.empty() || !runtime_system::execute_program(program, args, true, &status)) {
    calc_shell::write_screen_and_log("");
    calc_shell::write_screen_and_log("  !! The program " + (program.empty() ? std::string("(none)") : program) +
                                     " could not be started !!");
    calc_shell::write_screen_and_log("");
    calc_shell::count_refused_request();
  }
}

}  // namespace

// Returns the program file to start, or an empty string when none is found. A name such as viewer
// is tried as a file first and then on the search path, while tools/viewer is tried as a file
// only.
std::string application_program(std::string_view command) {
  const std::string name = program_of(command);
  if (name.empty()) return {};
  // The file named, started as that file: a bare name is not looked for on PATH then.
  if (runtime_system::file_exists(name)) return runtime_system::file_argument(name);
  // A name with a slash points to one definite place, so the search path must not offer another
  // program in its stead.
  if (name.find('/') != std::string::npos) return {};
  return runtime_system::find_program(name);
}

// Only reports; the caller decides whether the request counts as refused. The text in instead
// completes the sentence that starts with the target, so it has to begin with a verb. When it is
// empty, a target tabulon.html gives "tabulon.html is not opened."
void say_no_browser(std::string_view target, std::string_view instead) {
  const std::string ini = lsu::trim(paths.ini_file_path);
  const std::string outcome = lsu::trim(target) + " " + std::string(instead.empty() ? "is not opened" : instead) + ".";
  std::string why;
  // The order of the tests matters: a blank browser with no settings file must be caught here,
  // since the next branch names the file. The last branch handles a browser that has a name, and
  // mentions the file only if there is one.
  if (ini.empty() && lsu::is_blank(applications.browser))
    why = "  No browser is defined: no setting file is read. ";
  else if (lsu::is_blank(applications.browser))
    why = "  No browser is defined in the setting file " + ini + ": ";
  else
    why = "  The browser " + lsu::trim(applications.browser) + (ini.empty() ? "" : " of the setting file " + ini) +
          " is not found, in the current folder or on the search path: ";
  calc_shell::write_screen_and_log("");
  calc_shell::write_screen_and_log(why + outcome);
  calc_shell::write_screen_and_log("");
}

void launch_browser(std::string_view target) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "launch_browser");
  // A program given with SET is started even when it is not found, and said
  // if it cannot be; one of the settings file that is not found is said so.
  if (lsu::is_blank(applications.browser) || !applications.BROWSER_found) {
    say_no_browser(target, "");
    // Counted here because run_program, which counts its own failures, is not reached on this
    // path. Each refused request is thus counted once.
    return calc_shell::count_refused_request();
  }
  run_program(applications.browser, target);
}

// Makes no test of its own: a blank or missing program is reported and counted by run_program,
// which shows "(none)" for a blank one.
void laucnh_pdflatex(std::string_view target) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "laucnh_pdflatex");
  run_program(applications.pdflatex, target);
}

void launch_editor() {
  // Only the found flag is tested. The file to open is not a parameter but the shared
  // cs::edit_file_name, which must be set before the call; if it is blank the editor starts
  // without a file.
  if (!applications.EDITOR_found) {
    calc_shell::write_screen_and_log("");
    calc_shell::write_screen_and_log("  No editor defined in the TABULON.ini setting file .");
    calc_shell::write_screen_and_log("");
    return;
  }
  run_program(applications.editor, cs::edit_file_name);
}

void launch_WORD(std::string_view document) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "launch_WORD");
  // With no word processor set, the request ends silently, without a message or a count.
  if (lsu::is_blank(applications.word)) return;
  std::string path;
  // Builds a full path from the current folder. The folder is put in front whatever the document
  // looks like, so callers must pass a name relative to it. A blank document leaves the path
  // empty, and the program then starts without an argument.
  if (!lsu::is_blank(document)) {
    path = runtime_system::current_directory();
    // The slash is added only if the folder does not already end in one, as the root folder does.
    if (!path.empty() && path.back() != '/') path += '/';
    path += lsu::trim(document);
  }
  run_program(applications.word, path);
}

// An empty result means that no plotter is available. lumeo_exe_path serves here only as the sign
// that one is set up; the program itself is looked for in lumeo_folder first, and only if that
// file does not exist is suite_program asked.
std::string plotter_program() {
  if (lsu::is_blank(paths.lumeo_exe_path)) return "";
  const std::string folder = runtime_system::native_path(lsu::trim(paths.lumeo_folder));
  const std::string own = folder + (folder.ends_with('/') ? "" : "/") + "lumeo";
  if (runtime_system::file_exists(own)) return own;
  return runtime_system::suite_program("lumeo");
}

// Returns false only when there is no plotter to start. True means that a start was attempted:
// neither the result of execute_program nor the exit status is passed on, so callers cannot
// conclude that the plot was shown.
bool start_plotter(const std::string& file_name) {
  const std::string program = plotter_program();
  if (program.empty()) return false;
  // The plotter reads the file: a held output is put in place first.
  calc_shell::deliver_output(lsu::trim(file_name));
  int status = 0;
  runtime_system::execute_program(program, {runtime_system::file_argument(lsu::trim(file_name))}, true, &status);
  return true;
}

}  // namespace calc_settings
