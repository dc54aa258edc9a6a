// The REF_* data-collection references and the beam, wavelength and
// diffractometer listings.
#include <cmath>

#include "calc_cifout.h"

#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_cifout {

namespace cs = calc_state;
namespace st = calc_settings;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;

namespace {

// Writes short listings of data-collection references, beam, wavelength, diffractometer, cell and
// space-group data to the screen and the log, with every line passing through say(). The writers
// take their values from the shared records of calc_state and calc_settings, so those must be
// filled before a call. write_ref is the one driven by a code: it either hands a section name to
// write_CIF_file or prints a framed listing. The wave, beam, device and Z writers print nothing
// unless results_output is set, while the others do not look at it. Two writers also work on
// shared state: write_version_info stores the compilation date, and write_current_space_group
// passes the current group to the symmetry library.
void say(std::string_view text) { calc_shell::write_screen_and_log(lsu::trim(text)); }
std::string frame() { return "#" + std::string(76, '-') + "#"; }
// The text is brought to 77 characters before the closing #, which makes 78, the width of frame()
// (1 + 76 + 1). Change the two together or the box no longer closes evenly.
std::string title_line(std::string_view title) { return lsu::fit_width("#                   " + std::string(title), 77) + "#"; }

void screen_title(std::string_view title, bool empty_before) {
  if (empty_before) say("");
  say(frame());
  say(title_line(title));
  say(frame());
  say("");
}

// The preset block of each diffractometer code.
int device_block(std::string_view code) {
  // The number returned is an index into st::CIF_text_presets, so it must follow the order of that
  // table. The KCCD branch of write_ref uses its index 1 directly and has to change with it. Codes
  // are compared whole and in upper case; -1 means that the code has no preset block.
  if (code == "KCCD") return 1;
  if (code == "APEX") return 0;
  if (code == "X2S") return 3;
  if (code == "D8V_CU") return 5;
  if (code == "D8V_MO") return 6;
  if (code == "XCALIBUR") return 4;
  if (code == "SUPERNOVA") return 2;
  return -1;
}

}  // namespace

// An unknown code returns without a message. For a known one, CIF_output_on decides between the
// CIF section and the screen listing, never both.
void write_ref(std::string_view code_text) {
  const std::string code = lsu::trim(code_text);
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_ref (" + code + ")");
  const int block = device_block(code);
  // These four codes are known but have no preset block. A new code of this kind also needs its
  // own branch below, since the last else prints the CRYSALIS block for whatever is not SADABS.
  const bool known = block >= 0 || code == "EVAL" || code == "DENZO" || code == "SADABS" || code == "ABS_CRYSALIS";
  if (!known) return;
  if (CIF_output_on) {
    // Most codes are themselves the section name. EVAL and DENZO get a _PROGRAMS suffix, and
    // D8V_CU and D8V_MO both become D8V.
    write_CIF_file(code == "EVAL" ? "EVAL_PROGRAMS" : code == "DENZO" ? "DENZO_PROGRAMS"
                   : code.starts_with("D8V") ? "D8V" : code);
    return;
  }
  // Each item a CIF line that reads as one value, the radiation that of the
  // run's wavelength and beam as the results CIF writes it; an item that the
  // record gives no value (the SuperNova's wavelength) reads "?", unknown.
  auto item = [](const char* tag, std::size_t width, const st::CIF_Text_Block& b, int k) {
    const std::string wavelength = data_collection_wavelength(b, true);
    // k is the position of the text in the preset block. Position 9 is the wavelength itself; the
    // other positions go through beam_radiation_text, which is given the wavelength so that the
    // radiation can agree with it.
    const std::string value = k == 9 ? wavelength : beam_radiation_text(k, device_value(b, k), wavelength);
    say(lsu::fit_width(tag, width) + (value.empty() ? "?" : value));
  };
  if (code == "KCCD") {
    const st::CIF_Text_Block& b = st::CIF_text_presets[1];
    screen_title("DATA COLLECTION", false);
    // Each tag is tied to its position in the block, and the order of the pairs is only the
    // printing order: 14 to 16 come after 17 and 18 here. This list alone shows positions 8 and
    // 14.
    for (const auto& [tag, k] : {std::pair{"_diffrn_source", 8}, std::pair{"_diffrn_radiation_wavelength", 9},
                                 std::pair{"_diffrn_radiation_type", 10}, std::pair{"_diffrn_radiation_source", 11},
                                 std::pair{"_diffrn_radiation_monochromator", 12}, std::pair{"_diffrn_radiation_probe", 13},
                                 std::pair{"_diffrn_detector", 17}, std::pair{"_diffrn_detector_area_resol_mean", 18},
                                 std::pair{"_diffrn_measurement_device", 14}, std::pair{"_diffrn_measurement_device_type", 15},
                                 std::pair{"_diffrn_measurement_method", 16}})
      item(tag, 40, b, k);
  } else if (block >= 0) {
    const st::CIF_Text_Block& b = st::CIF_text_presets[std::size_t(block)];
    screen_title("DATA COLLECTION", true);
    // The longest tag here, _diffrn_detector_area_resol_mean, has 32 characters, so the width of
    // 34 leaves two blanks before the value. A longer tag needs a larger width.
    for (const auto& [tag, k] : {std::pair{"_diffrn_measurement_device_type", 15}, std::pair{"_diffrn_measurement_method", 16},
                                 std::pair{"_diffrn_radiation_wavelength", 9}, std::pair{"_diffrn_radiation_type", 10},
                                 std::pair{"_diffrn_radiation_source", 11}, std::pair{"_diffrn_radiation_monochromator", 12},
                                 std::pair{"_diffrn_radiation_probe", 13}, std::pair{"_diffrn_detector", 17},
                                 std::pair{"_diffrn_detector_area_resol_mean", 18}})
      item(tag, 34, b, k);
  } else if (code == "EVAL" || code == "DENZO") {
    // Entry 1 holds the EVAL programs and entry 0 the DENZO ones, each in the order collection,
    // cell refinement, reduction.
    const auto& programs = st::computing_triples[code == "EVAL" ? 1 : 0];
    screen_title("COMPUTER PROGRAMS USED", true);
    say(lsu::fit_width("_computing_data_collection", 32) + programs[0]);
    say(lsu::fit_width("_computing_cell_refinement", 32) + programs[1]);
    say(lsu::fit_width("_computing_data_reduction", 32) + programs[2]);
    say("");
  } else {
    screen_title("ABSORPTION CORRECTION", true);
    if (code == "SADABS")
      for (const std::string& l : st::SADABS_absorption_block) say(l);
    else
      for (const std::string& l : st::CRYSALIS_absorption_block) say(l);
  }
}

void write_wave_features() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_wave_features");
  if (!cs::results_output) return;
  const float lambda = cs::current_wavelength;
  say("");
  say("  > WAVELENGTH (A):" + rf::format_line("(F10.5)", lambda));
  // The derived quantities are quotients by the wavelength: none for a zero one.
  if (!(lambda > 0.0f)) {
    // The negated comparison also brings a NaN wavelength here, which a test for lambda <= 0 would
    // let through to the divisions.
    say("          . no derived quantities for a wavelength that is not positive");
    say("");
    return;
  }
  // For a wavelength of 2 A: k = 3.14159, v = 1.978, e = 4.5225 squared = 20.453, t = 15.405
  // squared = 237.314 and x = 6.199. The constants are repeated in the labels below, so change
  // both together.
  const float k = 6.2831855f / lambda, v = 3.956f / lambda, e = (9.045f / lambda) * (9.045f / lambda),
              t = (30.81f / lambda) * (30.81f / lambda), x = 12.398f / lambda;
  auto out = [](const char* label, float value, const char* unit) {
    say(rf::format_line("(10X,A,F10.5,A)", label, value, unit));
  };
  // Without the BEAM flag the kind of beam has not been stated, so the neutron and the X-ray
  // quantities are both listed; with it, only those of the branch chosen by beam_neutrons.
  if (!calc_shell::flag("BEAM")) {
    out(". wave vector         [2pi/lambda]        : ", k, " A-1");
    out(". neutron velocity    [3.956/lambda]      : ", v, " Km/s");
    out(". neutron energy      [(9.045/lambda)**2] : ", e, " meV");
    out(". neutron temperature [(30.81/lambda)**2] : ", t, " K");
    out(". X-rays energy       [12.398/lambda]     : ", x, " KeV");
  } else if (cs::current_beam.beam_neutrons) {
    out(". neutron velocity    [3.956/lambda]      : ", v, " Km/s");
    out(". neutron energy      [(9.045/lambda)**2] : ", e, " meV");
    out(". neutron temperature [(30.81/lambda)**2] : ", t, " K");
    out(". neutron wave vector [2pi/lambda]        : ", k, " A-1");
  } else {
    out(". X-rays energy      [12.398/lambda]      : ", x, " KeV");
    out(". X-rays wave vector [2pi/lambda]         : ", k, " A-1");
  }
  say("");
}

void write_beam_features() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_beam_features");
  if (!cs::results_output) return;
  say("");
  const std::string beam = lsu::trim(cs::current_beam.beam_type);
  // X-rays is the fallback: any text that neither starts with "neutrons" nor equals "electrons",
  // an empty one included, is listed as X-rays.
  say(beam.starts_with("neutrons") ? " > Incident radiation beam : neutrons"
      : beam == "electrons"        ? " > Incident radiation beam : electrons"
                                   : " > Incident radiation beam : X-rays");
  write_wave_features();
}

void write_device_features() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_device_features");
  if (!cs::results_output) return;
  // A leading "?" marks a setting without a value; its line is then left out together with the
  // blank line before it.
  if (st::device.diffracto[0] != '?') {
    say("");
    say("  > DIFFRACTOMETER: " + lsu::trim(st::device.diffracto));
  }
  if (st::device.lab[0] != '?') {
    say("");
    say("  > Laboratory    : " + lsu::trim(st::device.lab));
  }
  say("");
  say("  > WAVELENGTH (A):" + rf::format_line("(F10.5)", cs::current_wavelength));
  say("");
}

void write_xrays_wavelength() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_xrays_wavelength");
  say("");
  say("  >> Main Xrays wavelength (A):");
  say("");
  say("             Ka1         Ka2        <Ka>       <Kb1>");
  say("");
  // Only anodes marked as listed are shown. The <Ka> column is the mean weighted 2:1 for the
  // stronger Ka1 line: 1.54 and 1.55 give (3.08 + 1.55) / 3 = 1.54333.
  for (const cs::Anode& a : cs::anode_table)
    if (a.listed)
      say(rf::format_line("(2X,A2,4(2X,F10.5))", a.symbol, a.ka1, a.ka2, (2.0f * a.ka1 + a.ka2) / 3.0f, a.kb));
  say("");
}

void write_version_info() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_version_info");
  // The build's date and time, "31-05-2016  at 17:45:51", from the compiler's "May 31 2016" and "17:45:51".
  static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  // __DATE__ has the fixed layout "Mmm dd yyyy", on which the offsets 0, 4 and 7 below rely. It is
  // the day this source was compiled, so a rebuild that leaves this source alone keeps the old
  // date.
  const std::string date = __DATE__;
  // Each name takes three letters, so the position divided by 3 counts the months before it: "May"
  // is found at 12, and 12 / 3 + 1 = 5. Capitals stand only at the start of a name, so no match
  // can straddle two months.
  const int month = int(std::string_view(months).find(date.substr(0, 3)) / 3) + 1;
  // The compiler pads a day below 10 with a blank, not a zero: " 1" is shifted and trimmed to "1",
  // then written as "01" below.
  const std::string day = lsu::trim(lsu::adjustl(date.substr(4, 2)));
  st::identity.compilation = (day.size() == 1 ? "0" + day : day) + "-" + (month < 10 ? "0" : "") +
                             std::to_string(month) + "-" + date.substr(7, 4) + "  at " + __TIME__;
  auto label = [](const char* name, std::string_view value) {
    say("   > " + lsu::fit_width(name, 22) + ": " + lsu::trim(value));
  };
  say("");
  label("TABULON version", st::identity.version);
  label("Author", st::identity.author + " (" + st::identity.laboratory + ")");
  if (st::identity.compilation[0] != '?') label("Compilation date", st::identity.compilation);
  label("Compiler", std::string("g++ ") + __VERSION__);
  label("LATX version", "5.0 (Lattix authors)");
  say("");
}

void write_Zunit_features() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_Zunit_features");
  if (!cs::results_output) return;
  say("");
  // Z with its fraction cut off.
  say("  > Z unit number of molecular unit) = " + rf::format_line_apart("(I3)", static_cast<int>(cs::current_z_unit)));
  say("");
}

void write_QVEC() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_QVEC");
  const auto& q = cs::current_qvec;
  say("");
  // Two decimals are printed, so a component of 0.3333 reads 0.33.
  say("  > Modulation wave vector Qvec = " + rf::format_line("(3F6.2)", q[0], q[1], q[2]));
  say("");
}

void write_SUPERCELL() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_SUPERCELL");
  const auto& n = cs::supercell_multipliers;
  const auto& c = cs::current_cell.par;
  double volume = 0.0, esd = 0.0;
  // The volume of the single cell, multiplied further down by the product of the multipliers: 2, 1
  // and 3 give six times this volume. The esd is required by the call but not printed.
  cell_volume(volume, esd);
  say("");
  say(rf::format_line("(A,3(I2,A))", "  > SUPERCELL: ", n[0], "a * ", n[1], "b * ", n[2], "c"));
  say("");
  say(rf::format_line("(A,F10.5,A)", "           a = ", float(n[0]) * c[0], " A"));
  say(rf::format_line("(A,F10.5,A)", "           b = ", float(n[1]) * c[1], " A"));
  say(rf::format_line("(A,F10.5,A)", "           c = ", float(n[2]) * c[2], " A"));
  // Multiplying the axes keeps their directions, so the angles are those of the single cell.
  say(rf::format_line("(A,F10.5,A)", "        alfa = ", c[3], " deg."));
  say(rf::format_line("(A,F10.5,A)", "        beta = ", c[4], " deg."));
  say(rf::format_line("(A,F10.5,A)", "       gamma = ", c[5], " deg."));
  say(rf::format_line("(A,F10.5,A)", "      Volume = ", float(n[0] * n[1] * n[2]) * float(volume), " A3 "));
}

void write_current_space_group(std::string_view symbol) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_current_space_group");
  // A reference, so the call below works on the shared record itself. The number tested is the one
  // already there before symbol is used: a group must have been set earlier, or the request is
  // counted as refused.
  auto& g = cs::current_space_group;
  if (g.SG_Num == 0) {
    say("  !! Unknown space group !!");
    say("");
    return calc_shell::count_refused_request();
  }
  latx_crystallographic_symmetry::Set_SpaceGroup(lsu::trim(symbol), g);
  say("");
  say("  > Space group:");
  say("");
  say("   .  Number of space group: " + rf::format_line("(I3)", g.SG_Num));
  say("   . Hermann-Mauguin symbol: " + lsu::fit_width(g.HM_Symb, 20));
  say("   .       Crystal symmetry: " + lsu::fit_width(g.Cryst_Sys, 12));
  say("   .             Laue class: " + lsu::fit_width(g.Laue_Symb, 5));
  say("   .           Lattice type: " + lsu::fit_width(g.Centring_Text, 51));
  say("   .   General multiplicity: " + rf::format_line("(I3)", g.Multiplicity));
  say("   .         Centrosymmetry: " + lsu::fit_width(g.Centre_Info, 80));
  // Here the CIF section comes in addition to the listing, whereas in write_ref it replaces it.
  if (CIF_output_on) write_CIF_file("SPACE_GROUP");
}

}  // namespace calc_cifout
