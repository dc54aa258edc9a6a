// The settings of the calculator: the anode table against the published
// wavelengths, the settings file's sections and their edge rules, the device
// presets, a settings file written and read back, the missing-file handling,
// the debug value lines and the launchers' failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace cs = calc_state;
namespace st = calc_settings;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;

void fresh() {
  static const bool registered = [] {
    st::register_settings_handlers();
    return true;
  }();
  (void)registered;
  ::unsetenv("TABULON");
  ::unsetenv("LUMEO");
  ::setenv("XDG_CONFIG_HOME", suite_testing::scratch_file("no_config").c_str(), 1);
  sh::init_global_defaults();
}

std::string read_file(const std::string& name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads the settings text as tabulon.ini in the current folder; the screen output.
std::string read_settings(const std::string& text) {
  std::ofstream("tabulon.ini") << text;
  testing::internal::CaptureStdout();
  st::read_ini_settings_file();
  return testing::internal::GetCapturedStdout();
}

// K-alpha1, K-alpha2 and K-beta1 of the seven tubes, International Tables for
// Crystallography Vol. C, Table 4.2.2.1 (angstrom).
TEST(Anodes, WavelengthsAreThePublishedOnes) {
  fresh();
  struct Line {
    const char* symbol;
    double ka1, ka2, kb1;
  };
  const Line published[] = {{"Ag", 0.559421, 0.563813, 0.497082}, {"Mo", 0.709319, 0.713609, 0.632305},
                            {"Cu", 1.540598, 1.544426, 1.392250}, {"Ni", 1.657910, 1.661747, 1.500135},
                            {"Co", 1.788996, 1.792835, 1.620826}, {"Fe", 1.936042, 1.939980, 1.756604},
                            {"Cr", 2.289760, 2.293663, 2.084920}};
  for (std::size_t i = 0; i < 7; ++i) {
    const cs::Anode& a = cs::anode_table[i];
    EXPECT_EQ(a.symbol, published[i].symbol);
    // The program's table keeps four to five decimals: within 6e-5 angstrom.
    EXPECT_NEAR(a.ka1, published[i].ka1, 6e-5) << a.symbol;
    EXPECT_NEAR(a.ka2, published[i].ka2, 6e-5) << a.symbol;
    EXPECT_NEAR(a.kb, published[i].kb1, 6e-5) << a.symbol;
    // Both codes of the tube select it and set its K-alpha1 wavelength.
    for (const std::string& code : {"X" + lsu::u_case(a.symbol), "X_" + lsu::u_case(a.symbol) + "  "}) {
      cs::current_wavelength = 0.0f;
      st::set_anode_wavelength(code);
      EXPECT_FLOAT_EQ(cs::current_wavelength, a.ka1) << code;
      EXPECT_TRUE(st::device.anode_selected && a.selected && sh::flag("WAVE"));
      for (std::size_t j = 0; j < 7; ++j) EXPECT_EQ(cs::anode_table[j].selected, j == i) << code;
    }
  }
  // Lower case, other lengths and a leading blank match nothing; the wavelength stays.
  for (const char* code : {"xcu", "CU", "X_CUK", " XCU"}) {
    st::set_anode_wavelength(code);
    EXPECT_FALSE(st::device.anode_selected) << code;
    EXPECT_FALSE(sh::flag("WAVE"));
    EXPECT_FLOAT_EQ(cs::current_wavelength, 2.28975f);
  }
}

const char* const Workplace_File =
    "[EXTERNAL APPLICATIONS]\n"
    "browser = /no/such/browser\n"
    "KEYWORD = abc\n"
    "[WEB ADDRESS]\n"
    "zolta=https://zolta.example.org\n"
    "no equal sign here\n"
    "\n"
    "[experimenter]\n"
    "[EXPERIMENTER]\n"
    "name = Tabor\n"
    "first_name = zoe ! a comment\n"
    "team = ZOLTA\n"
    "[device]\n"
    "diffractometer = d8v cu\n"
    "radiation = X_Mo\n"
    "temperature = 150(2) K\n"
    "[PARAMETERS]\n"
    "i_sig = 2.5\n"
    "threshold = abc\n"
    "d_max_a = 9\n"
    "[PARAMETERS]\n"
    "d_max_a = 3.5\n"
    "  [ARRAYS DIMENSIONS]\n"
    "hkl_reflections = 100\n"
    "[ARRAYS DIMENSIONS]\n"
    "hkl_reflections = 600000\n"
    "[CREATE INS]\n"
    "GET_SAMPLE_ID = Yes\n"
    "temperature = 100K\n"
    "! a comment in column 1 is skipped\n"
    "u_threshold = 0.1\n"
    "   ! an indented comment is skipped too\n"
    "u_threshold = 0.2\n"
    "[COMMAND LINE ARGUMENTS]\n"
    "create_ins = 1\n"
    "create_pat_prf_out = yes\n"
    "[OPTIONS]\n"
    "nexdist.out = 1\n"
    "EXPERT_MODE = Yes\n"
    "skip_start_menu = 0\n"
    "cif_torsion_limit = 180\n"
    "hkl_format = '3I4,2F8.2'\n"
    "pdp_beam = Neutrons\n"
    "cartesian_frame_type = c\n"
    "[PATTERN SIMULATION (Pseudo-Voigt profile)]\n"
    "x_profile_u = 0.01\n"
    "n_pattern_xmax = 150\n"
    "[USER TRANSFORMATION MATRICES]\n"
    "mat_3 = 0 1 0 1 0 0 0 0 -1 ! swap a and b\n"
    "MAT_1 = 1 0 0 0 1 0 0 0 1\n"
    "mat_2 = x y z\n"
    "\n"
    "[USER SHORTCUTS]\n"
    "cc = CELL 5 5 5 90 90 90 ! a cube\n"
    "gg=GEN_HKL\n"
    "[PROGRAMS]\n"
    "structure_refinement_cif_ref = SHELXL-2014\n";

TEST(SettingsFile, SectionsFollowTheirRules) {
  fresh();
  suite_testing::in_scratch_dir here;
  const std::string screen = read_settings(Workplace_File);
  EXPECT_EQ(screen, "");
  EXPECT_EQ(st::paths.ini_file_path, "tabulon.ini");
  // External applications: a missing program is not found; "KEYWORD" holds WORD.
  EXPECT_EQ(st::applications.browser, "/no/such/browser");
  EXPECT_FALSE(st::applications.BROWSER_found);
  EXPECT_EQ(st::applications.word, "abc");
  // Web addresses: a line without "=" takes an empty slot.
  ASSERT_EQ(st::web_address_table.count, 2);
  EXPECT_EQ(st::web_address_table.name[0], "ZOLTA");
  EXPECT_EQ(st::web_address_table.address[0], "https://zolta.example.org");
  EXPECT_EQ(st::web_address_table.name[1], "");
  // Experimenter: the value as written, the initials upper-cased.
  EXPECT_EQ(st::experimenter.first_name, "zoe");
  EXPECT_EQ(st::experimenter.experimenter_initials, "Z.T.");
  // Device: "[device]" is a header; d8v cu sets copper and block 5.
  EXPECT_TRUE(st::device.device_D8_VENTURE && st::device.device_D8_VENTURE_Cu);
  EXPECT_EQ(st::device.radiation, "X_Cu");
  EXPECT_FLOAT_EQ(cs::current_wavelength, 1.5406f);
  EXPECT_EQ(st::current_CIF_texts[9], "1.54178");
  EXPECT_EQ(st::current_CIF_texts[10], "CuK\\a");
  EXPECT_EQ(st::device.measurement_temperature, "150(2)");
  // Parameters: a bad number is not taken, the lines after it are; the second occurrence is read.
  EXPECT_FLOAT_EQ(st::parameters.i_sig, 2.5f);
  EXPECT_FLOAT_EQ(st::parameters.threshold, 0.03f);
  EXPECT_FLOAT_EQ(st::parameters.d_max_a, 3.5f);
  // Arrays: an indented header is a header; 600000 is not taken.
  EXPECT_EQ(st::hkl_reflections, 100);
  // Create ins: kelvin less 273; the section goes on after an indented comment.
  EXPECT_TRUE(st::create_ins.get_sample_id);
  EXPECT_FLOAT_EQ(st::create_ins.temperature, -173.0f);
  EXPECT_FLOAT_EQ(st::create_ins.u_threshold, 0.2f);
  EXPECT_TRUE(st::command_line_files.create[st::INS] && st::command_line_files.create_listed[st::INS]);
  EXPECT_TRUE(st::command_line_files.keep_prf_run_output);
  // Options: nexdist before expert_mode changes nothing; 180 is out of range.
  EXPECT_TRUE(cs::expert_mode);
  EXPECT_FALSE(cs::keep_nexdist);
  EXPECT_FALSE(cs::skip_start_menu);
  EXPECT_FLOAT_EQ(st::options.CIF_torsion_limit, 170.0f);
  EXPECT_EQ(st::options.hkl_format, "(3I4,2F8.2)");
  EXPECT_EQ(st::options.pdp_beam, "neutrons");
  EXPECT_EQ(cs::cartesian_frame_text.substr(0, 1), "C");
  EXPECT_FLOAT_EQ(st::x_pattern.u, 0.01f);
  EXPECT_FLOAT_EQ(st::n_pattern.xmax, 150.0f);
  // User matrices: each label with its own matrix, the whole line without
  // "!"; a matrix that does not read is not taken.
  ASSERT_EQ(st::user_matrix_table.count, 3);
  EXPECT_EQ(st::user_matrix_table.label[2], "swap a and b");
  EXPECT_EQ(st::user_matrix_table.label[0], "MAT_1 = 1 0 0 0 1 0 0 0 1");
  EXPECT_EQ(st::user_matrix_table.label[1], "?");
  EXPECT_EQ(st::user_matrix_table.matrix[2][1], 1.0f);
  EXPECT_EQ(st::user_matrix_table.matrix[2][8], -1.0f);
  EXPECT_FLOAT_EQ(cs::matrix_list(37)(1, 2), 1.0f);
  // Shortcuts and programs.
  ASSERT_EQ(st::user_shortcut_table.count, 2);
  EXPECT_EQ(st::user_shortcut_table.name[0], "cc");
  EXPECT_EQ(st::user_shortcut_table.command[0], "CELL 5 5 5 90 90 90");
  EXPECT_EQ(st::current_CIF_texts[25], "SHELXL-2014");
}

TEST(SettingsFile, DevicePresets) {
  struct Case {
    const char* device;
    const char* radiation;
    const char* wave;
    int block;  // -1: no block copied
    float wavelength;
  };
  const Case cases[] = {
      {"APEX II", "X_Mo", nullptr, 0, 0.70932f},      {"D8 VENTURE", "?", nullptr, 7, 0.0f},
      // A wavelength of the file is locked to its anode line as a WAVE line is.
      {"D8 VENTURE X", "X_Mo", "0.71073", -1, 0.70932f}, {"Excalibur", "X_Mo", nullptr, 4, 0.70932f},
      {"SuperNova", "neutrons", nullptr, 2, 0.0f},   {"KCCD", "NEUT", nullptr, 1, 0.0f},
  };
  for (const Case& c : cases) {
    fresh();
    suite_testing::in_scratch_dir here;
    std::string text = std::string("[DEVICE]\ndiffractometer = ") + c.device + "\nradiation = " + c.radiation + "\n";
    if (c.wave) text += std::string("wave = ") + c.wave + "\n";
    read_settings(text);
    st::CIF_Text_Block expected = c.block >= 0 ? st::CIF_text_presets[std::size_t(c.block)] : st::CIF_Text_Block{};
    if (c.block < 0) {
      expected.fill("?");
      sh::init_global_defaults();
      expected = st::current_CIF_texts;
      read_settings(text);
      expected[2] = "MoK\\a";
      expected[4] = c.wave;
    }
    if (c.block == 4 || c.block == 2) {
      const auto& program = c.block == 4 ? st::SAPHIRE_computing_texts : st::SUPERNOVA_computing_texts;
      for (int i = 0; i < 3; ++i) expected[std::size_t(21 + i)] = program[std::size_t(i)];
    }
    EXPECT_EQ(st::current_CIF_texts, expected) << c.device;
    EXPECT_FLOAT_EQ(cs::current_wavelength, c.wavelength) << c.device;
    EXPECT_EQ(cs::current_beam.beam_neutrons, std::string(c.radiation) != "X_Mo" && *c.radiation != '?') << c.device;
  }
  // The copper block is the only one with the copper wavelength; KappaCCD has no programs.
  for (int b = 0; b < 8; ++b) EXPECT_EQ(st::CIF_text_presets[std::size_t(b)][9] == "1.54178", b == 5);
  EXPECT_EQ(st::CIF_text_presets[1][24], "?");
}

TEST(SettingsFile, WrittenAndReadBackGivesTheSameState) {
  fresh();
  suite_testing::in_scratch_dir here;
  read_settings(Workplace_File);
  const auto before = std::make_tuple(st::applications.browser, st::web_address_table.name[0], st::web_address_table.address[0],
                                      st::experimenter.name, st::experimenter.first_name, st::device.diffracto,
                                      st::device.radiation, cs::current_wavelength, st::parameters.i_sig,
                                      st::parameters.d_max_a, st::hkl_reflections, st::create_ins.temperature,
                                      st::create_ins.u_threshold, st::command_line_files.create, cs::expert_mode,
                                      st::options.hkl_format, st::options.pdp_beam, st::x_pattern.u, st::n_pattern.xmax,
                                      st::user_matrix_table.count, st::user_matrix_table.matrix,
                                      st::user_shortcut_table.command[1], st::current_CIF_texts);
  ASSERT_TRUE(st::write_ini_settings_file("saved.ini"));
  sh::init_global_defaults();
  read_settings(read_file("saved.ini"));
  // Every line of the file written is taken by a key of its section.
  EXPECT_TRUE(st::unused_settings_lines.empty()) << st::unused_settings_lines.front();
  const auto after = std::make_tuple(st::applications.browser, st::web_address_table.name[0], st::web_address_table.address[0],
                                     st::experimenter.name, st::experimenter.first_name, st::device.diffracto,
                                     st::device.radiation, cs::current_wavelength, st::parameters.i_sig,
                                     st::parameters.d_max_a, st::hkl_reflections, st::create_ins.temperature,
                                     st::create_ins.u_threshold, st::command_line_files.create, cs::expert_mode,
                                     st::options.hkl_format, st::options.pdp_beam, st::x_pattern.u, st::n_pattern.xmax,
                                     st::user_matrix_table.count, st::user_matrix_table.matrix,
                                     st::user_shortcut_table.command[1], st::current_CIF_texts);
  EXPECT_TRUE(before == after);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((std::get<I>(before) == std::get<I>(after) ? void() : ADD_FAILURE() << "element " << I), ...);
  }(std::make_index_sequence<std::tuple_size_v<decltype(before)>>());
  // A settings file that cannot be written reports it and leaves nothing behind.
  EXPECT_FALSE(st::write_ini_settings_file("no_such_folder/saved.ini"));
}

TEST(SettingsFile, MissingOrDamagedFileGivesTheDefaults) {
  fresh();
  suite_testing::in_scratch_dir here;
  // Nothing anywhere: silent, no path.
  testing::internal::CaptureStdout();
  st::read_ini_settings_file();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(st::paths.ini_file_path, "");
  // A folder named by TABULON without the file: the message, the first preset, no path.
  // The paths are built with "/", the folder given with or without a separator at its end.
  for (const char* folder : {"./nonexist", "./nonexist/"}) {
    ::setenv("TABULON", folder, 1);
    testing::internal::CaptureStdout();
    st::read_ini_settings_file();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("!! ./nonexist/tabulon.ini does not exist. Default values will be used."),
              std::string::npos)
        << folder;
  }
  ::setenv("TABULON", "\"./calc\\\"", 1);
  testing::internal::CaptureStdout();
  st::read_ini_settings_file();
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_NE(screen.find("!! ./calc/tabulon.ini does not exist. Default values will be used."), std::string::npos);
  EXPECT_EQ(st::paths.css_file_path, "./calc/tabulon.css");
  EXPECT_EQ(st::paths.ini_file_path, "");
  // A missing file names no diffractometer: the texts of no settings file, not the first preset.
  st::CIF_Text_Block start;
  start.fill("?");
  for (int k : {24, 25, 26, 27, 28}) start[std::size_t(k)] = st::current_CIF_texts[std::size_t(k)];
  EXPECT_EQ(st::current_CIF_texts, start);
  EXPECT_NE(st::current_CIF_texts, st::CIF_text_presets[0]);
  testing::internal::CaptureStdout();
  st::write_settings_list();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "   \n    No TABULON.ini setting file has been defined.\n   \n");
  // The file in the TABULON folder is found and read.
  std::filesystem::create_directory("calc");
  std::ofstream("calc/tabulon.ini") << "[PARAMETERS]\ni_sig = 4\n";
  st::read_ini_settings_file();
  EXPECT_FLOAT_EQ(st::parameters.i_sig, 4.0f);
  ::unsetenv("TABULON");
  // Garbage and binary bytes: no crash, the defaults where nothing applies.
  sh::init_global_defaults();
  read_settings(std::string("[OPTIONS\n=\n[OPTIONS]\npdp_wave = x\n\x01\x02\xff=\n[WEB\n") + std::string(400, '=') + "\n");
  EXPECT_FLOAT_EQ(st::options.pdp_wave, 1.5406f);
  EXPECT_EQ(st::web_address_table.count, 1);
  // A number glued to a slash is none; a slash after the number ends the value.
  sh::init_global_defaults();
  read_settings("[OPTIONS]\npdp_wave = 2/3\n");
  EXPECT_FLOAT_EQ(st::options.pdp_wave, 1.5406f);
  read_settings("[OPTIONS]\npdp_wave = 1.2/ note\n");
  EXPECT_FLOAT_EQ(st::options.pdp_wave, 1.2f);
}

TEST(Debug, ValueLinesTraceAndListing) {
  fresh();
  suite_testing::in_scratch_dir here;
  st::web_address_table.count = 0;  // kept across a reset; the settings file sets it
  cs::debug_state.on = cs::debug_state.level_1 = true;
  cs::debug_state.level_2 = cs::debug_state.level_3 = true;
  sh::open_debug_file();
  st::write_debug_value_line("Max_ref", "  50000");
  st::write_debug_value_line("Absorption_correction_reference", "x");
  st::write_debug_value_line("-", "ignored");
  st::write_debug_value_line("! note   ", "ignored");
  st::write_debug_value_line(" ", "ignored");
  st::write_debug_value_line("No environment variable defined for TABULON.", "");
  sh::write_debug_trace(2, "create_INS_file");
  sh::write_debug_trace(3, "Atom connectivity");
  sh::write_debug_trace(1, "nothing");
  sh::write_debug_trace(2, "  ");
  st::write_debug_settings();
  runtime_units::close(cs::debug_unit);
  std::istringstream file(read_file("tabulon_debug.txt"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(file, l);) lines.push_back(l);
  ASSERT_GT(lines.size(), 16u);
  EXPECT_EQ(lines[3], "           . debug level : 3");
  EXPECT_EQ(lines[6], " Max_ref" + std::string(25, ' ') + ": 50000  ");
  EXPECT_EQ(lines[7], " Absorption_correction_reference : x");
  EXPECT_EQ(lines[8], " " + std::string(60, '-'));
  EXPECT_EQ(lines[9], " ! note");
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[11], " No environment variable defined for TABULON. : ");
  EXPECT_EQ(lines[12], " . debug_level 2 :  routine = CREATE_INS_FILE");
  EXPECT_EQ(lines[13], "         level 3 :  ...atom connectivity");
  EXPECT_EQ(lines[14], " . debug_level 2 :  routine = WRITE_DEBUG_SETTINGS");
  const std::string all = read_file("tabulon_debug.txt");
  EXPECT_NE(all.find(" WEB_name" + std::string(24, ' ') + ": ?"), std::string::npos);
  EXPECT_NE(all.find(": 3.00    ! sigma_I (used in the SEARCH_GROUP routine)"), std::string::npos);
  EXPECT_NE(all.find(": 0     ! .INS file for SHELXL"), std::string::npos);
  cs::debug_state = {};
}

TEST(Launchers, MissingProgramsAreReportedNotFatal) {
  fresh();
  testing::internal::CaptureStdout();
  st::launch_editor();
  // A browser given with SET is started even when it is not found; one of
  // the settings file that is not found is said so and not started.
  st::applications.browser = "\"/no/such/browser\"";
  st::applications.BROWSER_found = true;
  st::launch_browser("page with blanks.html");
  st::applications.BROWSER_found = false;
  st::launch_browser("page.html");
  st::applications.pdflatex = "";
  st::laucnh_pdflatex("report.ltx");
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_NE(screen.find("No editor defined in the TABULON.ini setting file ."), std::string::npos);
  EXPECT_NE(screen.find("!! The program /no/such/browser could not be started !!"), std::string::npos);
  EXPECT_NE(screen.find("!! The program (none) could not be started !!"), std::string::npos);
  EXPECT_NE(screen.find("  The browser \"/no/such/browser\" is not found, in the current folder or on the search path: "
                        "page.html is not opened."),
            std::string::npos)
      << screen;
  // A real program gets the target as one argument, without a shell.
  suite_testing::in_scratch_dir here;
  std::ofstream("argument.sh") << "#!/bin/sh\nprintf '%s' \"$#:$1\" > seen.txt\n";
  std::filesystem::permissions("argument.sh", std::filesystem::perms::owner_all);
  st::applications.browser = "./argument.sh";
  st::applications.BROWSER_found = true;
  st::launch_browser("a b.txt; rm -rf x");
  EXPECT_EQ(read_file("seen.txt"), "1:a b.txt; rm -rf x");
}

}  // namespace
