// The CIF blocks of an imported data set and of the reflection file: the
// import.cif experiment record with the frame-header reader, P4P.cif, the
// orientation matrix, the reflection limits and loop, the SQUEEZE results and
// the anisotropic atom loops; the accented-character table and struct.cif.
#include <algorithm>
#include <cmath>
#include <climits>
#include <filesystem>
#include <sstream>

#include "calc_cifout.h"

#include "calc_geometry.h"
#include "calc_help.h"
#include "calc_reflections.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "latx_crystallographic_symmetry.h"
#include "calc_state.h"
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
namespace cr = calc_reflections;

namespace {

// The unit is taken and released within read_SFRM_header, so it needs to be free only for the
// length of that call.
constexpr int frame_unit = 22;

// These small writers all go to CIF_unit, whatever file is open on it at the time; open_own_file
// relies on this to send the same calls to another file.
void line(std::string_view text) { write_line_to_unit(CIF_unit, text); }
void empty() { ru::write_line(CIF_unit, ""); }
// Border and blank box are both 78 characters wide, one '#' at each end of 76, so that they line
// up under each other.
std::string border() { return "#" + std::string(76, '-') + "#"; }
std::string blank_box() { return "#" + std::string(76, ' ') + "#"; }
// The tag is padded to n columns, or to one more than its own length when it is longer, so that at
// least one blank separates tag and value. With n = 40, the 21 characters of
// "_diffrn_reflns_number" are followed by 19 blanks.
void item(std::string_view tag, std::size_t n, std::string_view value) {
  line(lsu::fit_width(tag, std::max(n, tag.size() + 1)) + std::string(value));
}
std::string t(std::string_view text) { return lsu::trim(text); }

// Splits at any run of white space; a blank text gives an empty list, which the callers test
// before they take a word.
std::vector<std::string> words_of(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The results CIF is suspended before its unit is closed and reused: from here on line(), item()
// and empty() write to the file called name.
void open_own_file(const char* name) {
  suspend_results_CIF();
  ru::close(CIF_unit);
  calc_shell::open_output(CIF_unit, name, {.status = "replace"});
}

// The names of the folders one, two and three levels above the current one.
std::array<std::string, 4> folders_above() {
  // Index 0 is unused and stays "?", as does each level that does not exist. In
  // /data/team/person/sample/work the result is names[1] = "sample", names[2] = "person" and
  // names[3] = "team".
  std::array<std::string, 4> names{"?", "?", "?", "?"};
  std::error_code ec;
  std::filesystem::path p = std::filesystem::current_path(ec);
  for (int level = 1; level <= 3 && !ec; ++level) {
    // The root is its own parent, so the climb stops there and the higher levels keep their "?".
    if (p == p.parent_path()) break;
    p = p.parent_path();
    const std::string name = p.filename().string();
    if (name.empty()) break;
    names[std::size_t(level)] = name;
  }
  return names;
}

void data_limits_block() {
  const int n = cr::n_ref;
  // The limits start the wrong way round, lowest at the maximum and highest at the minimum, so
  // that the first reflection replaces both.
  int lo[3] = {INT_MAX, INT_MAX, INT_MAX}, hi[3] = {INT_MIN, INT_MIN, INT_MIN};
  float stl_lo = 1e30f, stl_hi = -1e30f;
  for (int i = 1; i <= n; ++i) {
    const int idx[3] = {cr::h(i), cr::k(i), cr::l(i)};
    for (int j = 0; j < 3; ++j) lo[j] = std::min(lo[j], idx[j]), hi[j] = std::max(hi[j], idx[j]);
    stl_lo = std::min(stl_lo, cr::sinTheta_lambda(i));
    stl_hi = std::max(stl_hi, cr::sinTheta_lambda(i));
  }
  // The theta limits at the wavelength the file states, which the thetas of
  // the screen, at the anode line that wavelength is locked to, may not be.
  const auto theta = [](float stl) {
    // Bragg's law: sin(theta) is the wavelength times sin(theta)/lambda. At a wavelength of 1.0, a
    // value of 0.5 gives 30 degrees, while 1.2 has no angle and is given as 90, which keeps asin
    // within its domain.
    const float x = data_wavelength() * stl;
    return x * x < 1.0f ? std::asin(x) * 180.0f / 3.1415927f : 90.0f;
  };
  const float theta_lo = theta(stl_lo), theta_hi = theta(stl_hi);
  empty();
  item("_diffrn_reflns_number", 40, rf::format_line("(I6)", n));
  const char* names[3] = {"h", "k", "l"};
  for (int j = 0; j < 3; ++j) {
    item(std::string("_diffrn_reflns_limit_") + names[j] + "_min", 40, rf::format_line("(I6)", lo[j]));
    item(std::string("_diffrn_reflns_limit_") + names[j] + "_max", 40, rf::format_line("(I6)", hi[j]));
  }
  // The index limits above need nothing but the reflections; the angles also need a cell and a
  // wavelength, and are left out without them.
  if (calc_shell::flag("CELL") && cs::current_wavelength > 0.0f) {
    item("_diffrn_reflns_theta_min", 40, rf::format_line("(F6.2)", theta_lo));
    item("_diffrn_reflns_theta_max", 40, rf::format_line("(F6.2)", theta_hi));
  }
}

void hkl_data_block() {
  write_CIF_banner("HKL DATA");
  // A CIF loop assigns its values to the tags by position, so the order here must stay that of the
  // values in the rows written below.
  for (const char* tag : {"loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_F_squared_meas",
                          "_refln_F_squared_sigma", "_refln_scale_group_code"})
    line(tag);
  // The rows are read back by their blanks, so format_line_apart is used: an intensity of
  // 123456.78 fills all nine columns of F9.2 and would otherwise run into the index before it.
  for (int i = 1; i <= cr::n_ref; ++i)
    line(rf::format_line_apart("(I4,2I5,2F9.2,I5)", cr::h(i), cr::k(i), cr::l(i), cr::F2(i), cr::sig_F2(i), cr::code(i)));
}

void matrix_block() {
  write_CIF_banner("ORIENTATION MATRIX");
  line("_diffrn_orient_matrix_type   'by SAINT Bruker-AXS'");
  // The column index j is the outer loop, so the elements come out as UB_11, UB_21, UB_31, UB_12
  // and so on; ub_matrix counts from 1, hence the + 1 in both the tag and the call.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      item("_diffrn_orient_matrix_UB_" + std::to_string(i + 1) + std::to_string(j + 1), 29,
           rf::format_line("(F10.7)", cs::ub_matrix(i + 1, j + 1)));
  empty();
}

// The header and the rows of the loop share this test, so that they agree on whether there is
// anything to list. It asks for exactly "aniso": an atom with a blank or other type is left out,
// whereas write_atoms_list takes everything but "isotr" as anisotropic.
bool anisotropic(const cs::Atom_Entry& a) { return lsu::trim(a.adp_type) == "aniso"; }

// The header of the anisotropic loop; none without an anisotropic atom (a loop needs a row).
void aniso_header_block() {
  bool any = false;
  for (int j = 1; j <= cs::nb_atoms && !any; ++j) any = anisotropic(cs::current_atoms(j));
  if (!any) return;
  ru::write_line(CIF_unit, " ");
  line("loop_");
  // The mixed terms are announced as 23, 13, 12, the order in which aniso_rows_block picks them;
  // change one and the other must follow.
  for (const char* tag : {"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                          "_atom_site_aniso_U_33", "_atom_site_aniso_U_23", "_atom_site_aniso_U_13",
                          "_atom_site_aniso_U_12"})
    line("     " + std::string(tag));
}

// A U of the anisotropic loop in F10.5, or, with the deviation its file
// gave, as the value and its deviation ("0.02345(12)") in 14 columns.
std::string u_column(float u, float esd) {
  // Written as a negated comparison so that a deviation that is not a number also takes the plain
  // form, as zero and negative ones do.
  if (!(esd > 0.0f)) return rf::format_line("(F10.5)", u);
  std::string text;
  lsu::setnum_std(u, esd, text);
  text = lsu::trim(text);
  // Right-aligns in 14 columns: the 11 characters of "0.02345(12)" get three blanks in front. A
  // text of 14 or more gets one blank, so it never touches the value before it.
  return std::string(text.size() < 14 ? 14 - text.size() : 1, ' ') + text;
}

// The rows of the anisotropic atoms (an isotropic atom has no U_ij to give),
// U11, U22, U33, U23, U13, U12, each with its deviation where one was read.
void aniso_rows_block() {
  for (int j = 1; j <= cs::nb_atoms; ++j) {
    const cs::Atom_Entry& a = cs::current_atoms(j);
    if (!anisotropic(a)) continue;
    std::string row = calc_shell::cif_column(a.label, 4);
    // u_ij is stored as U11, U22, U33, U12, U13, U23, so the indices 5, 4, 3 give U23, U13, U12 as
    // the loop header names them. The deviations are stored in the same order and take the same
    // index.
    for (const int k : {0, 1, 2, 5, 4, 3}) row += u_column(a.u_ij[std::size_t(k)], a.u_ij_esd[std::size_t(k)]);
    line(row);
  }
}

}  // namespace

// ----------------------------------------------------------- character table

void set_accented_characters_table() {
  // Only the small letters are written out: the Latin-1 byte, the CIF code, the named HTML entity
  // and the numeric one. The loop below derives the capitals, which holds as long as each CIF code
  // ends with its letter and each entity has it right after the '&'.
  static const Accented_Character records[14] = {
      {'\xE0', "\\`a", "&agrave;", "&#224;"}, {'\xE2', "\\^a", "&acirc;", "&#226;"},
      {'\xE9', "\\'e", "&eacute;", "&#233;"}, {'\xE8', "\\`e", "&egrave;", "&#232;"},
      {'\xEA', "\\^e", "&ecirc;", "&#234;"},  {'\xEB', "\\\"e", "&euml;", "&#235;"},
      {'\xEE', "\\^i", "&icirc;", "&#238;"},  {'\xEF', "\\\"i", "&iuml;", "&#239;"},
      {'\xF4', "\\^o", "&ocirc;", "&#244;"},  {'\xF9', "\\`u", "&ugrave;", "&#249;"},
      {'\xFB', "\\^u", "&ucirc;", "&#251;"},  {'\xFC', "\\\"u", "&uuml;", "&#252;"},
      {'\xE7', "\\,c", "&ccedil;", "&#231;"}, {'\xF1', "\\~n", "&ntilde;", "&#241;"}};
  for (int i = 0; i < 14; ++i) {
    const Accented_Character& a = records[i];
    accented_characters_table[std::size_t(i)] = a;
    // The capital: 32 below in Latin-1, its code and entity with the capital letter.
    const unsigned char capital = static_cast<unsigned char>(a.letter) - 32;
    // The letter is the last character of the CIF code and the second of the entity, so "\'e"
    // becomes "\'E" and "&eacute;" becomes "&Eacute;".
    std::string code = a.CIF_code, entity = a.HTML_entity;
    code.back() = char(std::toupper(static_cast<unsigned char>(code.back())));
    entity[1] = char(std::toupper(static_cast<unsigned char>(entity[1])));
    // Capital i stands 14 places after its small letter. For e acute, 233 - 32 = 201 gives
    // "&#201;"; the code is held as an unsigned char because a plain char may be signed and would
    // then print a negative number.
    accented_characters_table[std::size_t(14 + i)] = {char(capital), code, entity, "&#" + std::to_string(capital) + ";"};
  }
  nb_accented_characters = 28;
}

// ------------------------------------------------------------- the blocks

bool write_CIF_data_block(std::string_view code) {
  // Most codes write their block into the file now open on CIF_unit, while P4P and IMPORT first
  // move that unit to a file of their own. The return value says whether the code was one of
  // these, so that a caller can tell an unknown code from a block with nothing to write.
  if (code == "SQUEEZE") {
    write_CIF_banner("SQUEEZE RESULTS");
    // Starts at 1: entry 0 of SQUEEZE_lines is not written.
    for (std::size_t i = 1; i < SQUEEZE_lines.size(); ++i) line(SQUEEZE_lines[i]);
  } else if (code == "DATA_LIMITS") {
    data_limits_block();
  } else if (code == "HKL_DATA") {
    hkl_data_block();
  } else if (code == "ATOMS_ANISO_HEADER") {
    aniso_header_block();
  } else if (code == "ATOMS_ANISO") {
    aniso_rows_block();
  } else if (code == "P4P") {
    open_own_file("P4P.cif");
    // The header lines have to be set before the loop below copies entries 1 to 10 of them.
    calc_help::set_CIF_header_lines();
    for (int i = 1; i <= 10; ++i) line(calc_help::CIF_header_lines[std::size_t(i)]);
    empty();
    line("data_P4P");
    empty();
  } else if (code == "IMPORT") {
    write_import_CIF_header();
  } else if (code == "MATRIX_SAINT") {
    matrix_block();
  } else {
    return false;
  }
  return true;
}

// ----------------------------------------------------- the frame header

void read_SFRM_header() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "read_SFRM_header");
  const Bruker_Data_Set& d = Bruker_data_set;
  // For a sample "ab12" the file looked for is "../ab12_01_0001.sfrm", one folder above the
  // current one; on a D8 VENTURE the P4P source and an underscore come before the sample name.
  std::string name = t(d.sample_name) + "_01_0001.sfrm";
  if (st::device.device_D8_VENTURE) name = t(d.P4P_source) + "_" + name;
  name = "../" + name;
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) {
    calc_shell::write_screen_and_log(" > " + name + " does not exist !");
    return;
  }
  if (ru::open(frame_unit, name, {.status = "old", .action = "read"}) != 0) return;
  // The shared record that write_import_CIF_header prints from. Nothing is cleared here: a key
  // that is not found, or a frame file that cannot be opened, leaves its fields as they were.
  Frame_Header& f = frame_header;
  bool date_read = false;
  // The number after a key; false when none can be read.
  auto number_after = [](const std::string& rec, std::size_t at, int which, float& value) {
    // The word wanted is counted from 1 and looked for in the 80 characters after the key. The
    // start is never past the end of the record, since it lies just behind a key that was found,
    // so substr cannot throw.
    std::vector<std::string> words = words_of(rec.substr(at, 80));
    if (int(words.size()) < which) return false;
    return calc_shell::read_real(words[std::size_t(which - 1)], value);
  };
  static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (std::string rec; ru::read_line(frame_unit, rec) == 0;) {
    // Bounds the searches on a very long record. Every key is looked for in each record
    // independently, so several of them may stand in the same one.
    if (rec.size() > 8192) rec.resize(8192);
    std::size_t p = rec.find("CREATED:");
    if (p != std::string::npos && !date_read) {
      date_read = true;
      // The first CREATED: counts and later ones are passed over. From 16 characters such as "
      // 12-Mar-2015", the dashes become slashes and the month name its two-digit number, giving
      // "12/03/2015"; a date without a dash is kept as it stands.
      std::string date = lsu::fit_width(rec.substr(std::min(rec.size(), p + 8)), 16);
      if (date.find('-') != std::string::npos) {
        for (char& c : date)
          if (c == '-') c = '/';
        for (int m = 0; m < 12; ++m) {
          const std::size_t q = date.find(months[m]);
          if (q == std::string::npos) continue;
          date.replace(q, 3, rf::format_line("(I2.2)", m + 1));
          break;
        }
      }
      f.date = lsu::trim(lsu::adjustl(date));
    }
    // The last TEMP: of the record is taken, unlike the other keys, which use the first. A reading
    // of 0.1 or less is ignored.
    if ((p = rec.rfind("TEMP:")) != std::string::npos) {
      float temp = 0.0f;
      if (number_after(rec, p + 5, 1, temp) && temp > 0.1f) {
        // Besides the frame record this sets the shared cell_measurement_temperature, which holds
        // the number without the "K".
        cell_measurement_temperature = rf::format_line("(F8.2)", temp);
        f.temperature = cell_measurement_temperature + "K";
      }
    }
    if ((p = rec.find("DISTANC:")) != std::string::npos) {
      float distance = 0.0f;
      // The second number after the key is used and multiplied by 10 for the box line, which
      // states millimetres: "5.0 4.0" gives 40.00.
      if (number_after(rec, p + 8, 2, distance)) f.distance = rf::format_line("(F5.2)", distance * 10.0f);
    }
    if ((p = rec.find("TARGET :")) != std::string::npos) {
      const std::vector<std::string> words = words_of(rec.substr(p + 8));
      if (!words.empty()) f.target = words[0];
    }
    if ((p = rec.find("SOURCEK:")) != std::string::npos) {
      float kv = 0.0f;
      if (number_after(rec, p + 8, 1, kv)) f.voltage = rf::format_line("(F5.2)", kv) + " KV";
    }
    if ((p = rec.find("SOURCEM:")) != std::string::npos) {
      float ma = 0.0f;
      if (number_after(rec, p + 8, 1, ma)) f.current = rf::format_line("(F5.2)", ma) + " mA";
    }
    if ((p = rec.find("PROGRAM:")) != std::string::npos) f.program = lsu::fit_width(rec.substr(p + 8), 48);
    // Tested last because it ends the reading: the other keys of the same record have been taken
    // by then, and what follows in the file is not read.
    if ((p = rec.find("DETTYPE:")) != std::string::npos) {
      f.detector = lsu::fit_width(rec.substr(p + 8), 16);
      break;
    }
  }
  ru::close(frame_unit);
}

// ------------------------------------------------------ import.cif header

void write_import_CIF_header() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_import_CIF_header");
  // Comes before the first line is written, since everything below goes to CIF_unit.
  open_own_file("import.cif");
  const Bruker_Data_Set& d = Bruker_data_set;
  auto box = [](std::string_view text) { write_CIF_box_line(text); };
  empty();
  line(border());
  write_CIF_box_centred_line("CIF file created by TABULON (" + t(st::identity.version) + ")");
  line(border());
  line(blank_box());
  // Put in small letters first and then given a capital, so that the name looks the same however
  // the settings spell it; an empty name has no first letter to change.
  std::string name = lsu::l_case(t(st::experimenter.name));
  if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
  box("Experimenter          : " + t(st::experimenter.first_name) + " " + name);
  const std::string device = t(st::current_CIF_texts[15]);
  // The text carries a quote at each end, which is cut off here; with fewer than three characters
  // nothing would remain between them, so the entry is left empty.
  box("Instrument            : " + (device.size() >= 3 ? device.substr(1, device.size() - 2) : std::string()));
  box("Laboratory            : " + t(st::device.lab));
  // Has to run before the lines that print f: the date just below already depends on it, falling
  // back to the date of data reduction when no frame gave one.
  read_SFRM_header();
  const Frame_Header& f = frame_header;
  if (!lsu::is_blank(f.date)) box("Date of experiment    : " + t(f.date));
  else box("Date of data reduction: " + t(d.reduction_date));
  const auto folders = folders_above();
  // The folder two levels up is taken as the proposer and the one three levels up as the group.
  // Underscores are shown as blanks, and the line is left out when either is "?". Neither can be
  // empty, so looking at the first character is allowed.
  std::string proposer = folders[2];
  const std::string group = folders[3];
  for (char& c : proposer)
    if (c == '_') c = ' ';
  if (proposer[0] != '?' && group[0] != '?')
    box("Proposer              : " + proposer + " [" + group + (is_team_code(group) ? "/OVLA]" : "]"));
  box("Sample ID             : " + t(d.sample_name));
  box("Sample mosaic         : " + rf::format_line("(2(1X,F5.2))", d.mosaic[0], d.mosaic[1]));
  line(blank_box());
  box("X-ray target          : " + t(f.target));
  box("X-ray voltage         : " + t(f.voltage));
  box("X-ray current         : " + t(f.current));
  box("Detector              : " + t(f.detector));
  box("Experiment temperature: " + t(f.temperature));
  line(blank_box());
  if (!d.scans.empty()) {
    line(border());
    line(blank_box());
    write_CIF_box_centred_line("Data collection");
    line(blank_box());
    box("Software              : " + lsu::fit_width(f.program, 48));
    box("Crystal to detector distance (mm) : " + t(f.distance));
    box(" Number of scans : " + rf::format_line("(I2)", int(d.scans.size())));
    if (d.shutterless_mode) box(" Option          : shutterless mode");
    box("       Scan      Time per frame (s)        Frame width (deg)    Frames");
    for (std::size_t i = 0; i < d.scans.size(); ++i) {
      const Scan_Entry& s = d.scans[i];
      const int n = int(i + 1);
      // The scan number and its filling make 19 characters either way, 1 + 18 or 2 + 17, so the
      // columns stay in line from scan 10 on.
      const std::string number = n < 10 ? rf::format_line("(I1)", n) + std::string(18, ' ')
                                        : rf::format_line("(I2)", n) + std::string(17, ' ');
      box(std::string(10, ' ') + number + rf::format_line("(F6.1,9X,F6.3,15X,I4)", s.time_per_frame, s.frame_width, s.frames));
    }
  } else {
    box("Number of scans: ?");
  }
  line(blank_box());
  line(border());
  line(blank_box());
  write_CIF_box_centred_line("Data reduction");
  line(blank_box());
  box("Input files:");
  box(" . P4P file (SAINT " + t(d.SAINT_version) + ") : " + t(d.P4P_file));
  std::string hkl = t(d.HKL_file);
  if (hkl.empty()) {
    // The name is derived from the P4P file by cutting at its first dot: "ab12.p4p" gives
    // "ab12.HKL", and "ab12" without a dot gives the same.
    const std::size_t dot = d.P4P_file.find('.');
    hkl = (dot == std::string::npos ? t(d.P4P_file) + "." : d.P4P_file.substr(0, dot + 1)) + "HKL";
    // The reflection file read is the one of that name in any letter case.
    bool exists = false;
    // The name is passed so that the call can change it; the flag is not looked at, so the file is
    // listed whether or not it was found.
    calc_shell::check_file_exist(hkl, exists, "no_out");
  }
  // The order of the cases decides: a RAW file wins over direction cosines, and these win over the
  // absorption program, whose version is shown when it is known.
  if (!lsu::is_blank(d.RAW_file)) box(" . RAW file (SAINT " + t(d.SAINT_version) + ") : " + t(d.RAW_file));
  // A reflection file with direction cosines is SAINT's own, no RAW file.
  else if (d.direction_cosines_read) box(" . HKL file (SAINT " + t(d.SAINT_version) + ") : " + hkl);
  else if (!lsu::is_blank(d.absorption_version))
    box(" . HKL file (" + t(d.absorption_program) + " " + t(d.absorption_version) + "): " + hkl);
  else box(" . HKL file (" + t(d.absorption_program) + ")       : " + hkl);
  std::error_code ec;
  // The ABS file is listed when it is named and really there; with the error code, a failed
  // look-up counts as not there instead of throwing.
  if (!lsu::is_blank(d.ABS_file) && std::filesystem::exists(t(d.ABS_file), ec))
    box(" . ABS file (" + t(d.absorption_program) + " " + t(d.absorption_version) + "): " + t(d.ABS_file));
  line(blank_box());
  // An empty text or one starting with "?" means that no point group is known. Emptiness is tested
  // first, as there is no first character to look at otherwise.
  if (!d.merge_point_group.empty() && d.merge_point_group[0] != '?') {
    box((d.TWINABS_listing ? "Equivalent reflections defined according to point group  :" : "SADABS point group for merging  :") +
        t(d.merge_point_group));
    line(blank_box());
  }
  if (d.corrected_reflections != 0) {
    box("Number of corrected reflections : " + rf::format_line("(I8)", d.corrected_reflections));
    line(blank_box());
  }
  line(blank_box());
  line(border());
  empty();
  // Opens the data block: the items written to this file after the boxed comments belong to it.
  line("data_collect");
  empty();
}

// ------------------------------------------------------------- struct.cif

void create_struct_CIF_for_solve() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "create_struct_CIF_for_solve");
  // struct.cif has a unit of its own: the results file stays open on the CIF unit.
  constexpr int unit = 23;
  if (!calc_shell::open_output(unit, "struct.cif", {.status = "replace"})) return;
  auto out = [](std::string_view text) { write_line_to_unit(unit, text); };
  // Values start in column 40. Unlike item(), the tag column does not grow, so a tag may have at
  // most 38 characters if a blank is to follow it.
  auto entry = [&](std::string_view tag, std::string_view value) { out(lsu::fit_width(tag, 39) + t(value)); };
  const std::string hkl = t(cs::hkl_file.name);
  const std::size_t dot = hkl.find('.');
  out("data_" + (dot == std::string::npos ? std::string() : hkl.substr(0, dot)));
  out("_audit_creation_method                 'TABULON routine'");
  const auto dt = runtime_system::date_and_time();
  // The date arrives as year, month, day without separators and is turned round to day-month-year;
  // the time is cut into pairs of digits.
  out("_audit_creation_date  '" + dt.date.substr(6, 2) + "-" + dt.date.substr(4, 2) + "-" + dt.date.substr(0, 4) +
      "  at " + dt.time.substr(0, 2) + ":" + dt.time.substr(2, 2) + ":" + dt.time.substr(4, 2) + "'");
  out("");
  out("loop_");
  out("  _atom_type_symbol");
  out("  _atom_type_number_in_cell");
  const cs::Formula_Record& f = cs::current_formula;
  for (int i = 1; i <= f.formula_n_elements; ++i)
    out(lsu::fit_width(lsu::trim(f.formula_element(i)), 6) + " " + rf::format_line_apart("(I3)", int(f.cell_content(i))));
  const char* const cell_tags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                    "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (int index = 1; index <= 6; ++index) {
    // The text read from an input CIF, else the current cell with its esd.
    std::string value = CIF_item(cell_tags[index - 1]);
    // A "?" from CIF_item means that the input gave no value for the tag. Otherwise its text is
    // kept as read, so that its deviation is not rounded anew.
    if (value[0] == '?') {
      std::string esd, with_esd, without_esd;
      write_cell_parameter_esd(index, esd, with_esd, without_esd);
      // The first 36 characters of with_esd are skipped, as entry() writes the tag itself. The
      // text must be at least that long, or substr throws.
      value = lsu::trim(lsu::adjustl(with_esd.substr(36)));
    }
    entry(cell_tags[index - 1], value);
  }
  entry("_cell_formula_units_Z", rf::format_line_apart("(I4)", int(cs::current_z_unit)));
  const auto& c = st::current_CIF_texts;
  const std::string temperature = t(st::device.measurement_temperature);
  entry("_cell_measurement_temperature", temperature);
  // The wavelength of the run, else that of the settings' diffractometer.
  const std::string wavelength = run_wavelength_text();
  entry("_cell_measurement_wavelength", !wavelength.empty() ? wavelength : c[9]);
  int used = -1;
  // Set back to -1 on failure, whatever the failed read left in it, so an unknown count such as
  // "?" is written as -1.
  if (!calc_shell::read_int(lsu::trim(CIF_item("_cell_measurement_reflns_used")), used)) used = -1;
  entry("_cell_measurement_reflns_used", rf::format_line("(I6)", used));
  for (const char* tag : {"_cell_measurement_theta_min", "_cell_measurement_theta_max"}) {
    const std::string theta = CIF_item(tag);
    // An angle that the input did not give is written as -1.00.
    entry(tag, theta[0] != '?' ? theta : rf::format_line("(F6.2)", -1.0f));
  }
  entry("_diffrn_ambient_temperature", temperature);
  // The number k picks the settings text and also tells beam_radiation_text which of the three
  // items is wanted.
  for (const auto& [tag, k] : {std::pair{"_diffrn_radiation_probe", 13}, std::pair{"_diffrn_radiation_source", 11},
                               std::pair{"_diffrn_radiation_monochromator", 12}})
    entry(tag, beam_radiation_text(k, c[std::size_t(k)], ""));
  entry("_exptl_crystal_description", CIF_item("_exptl_crystal_description"));
  entry("_exptl_crystal_colour", CIF_item("_exptl_crystal_colour"));
  auto size = cs::current_crystal_size;  // largest first, in whatever order given
  // Sorts a copy, so the crystal size keeps the order in which it was given. The largest comes
  // first to match max, mid, min, and 0.1, 0.3, 0.2 is written as 0.300, 0.200, 0.100.
  std::sort(size.begin(), size.end(), [](float a, float b) { return a > b; });
  const char* sizes[] = {"_exptl_crystal_size_max", "_exptl_crystal_size_mid", "_exptl_crystal_size_min"};
  // As the largest stands first, a size[0] that is not positive means that no dimension is known,
  // and all three become "?".
  for (int i = 0; i < 3; ++i) entry(sizes[i], size[0] > 0.0f ? rf::format_line("(F6.3)", size[std::size_t(i)]) : "?");
  out("_exptl_crystal_density_method          'not measured'");
  // The formula of the formula unit, as the CHEM keyword gave it; not the cell content.
  std::string unit_formula = lsu::trim(lsu::adjustl(calc_geometry::molecular_formula));
  if (unit_formula.empty()) unit_formula = "?";
  // Quoted because the formula may hold blanks, and a CIF value with blanks must stand in quotes.
  const std::string formula = "'" + unit_formula + "'";
  entry("_chemical_formula_moiety", formula);
  entry("_chemical_formula_sum", formula);
  out("_chemical_compound_source              'synthesis as described'");
  const auto& g = cs::current_space_group;
  entry("_symmetry_cell_setting", t(g.Cryst_Sys));
  if (g.SG_Num != 0) {
    // One column less than in entry(), so that the quote falls in column 39 and the symbol itself
    // starts in column 40 with the other values.
    out(lsu::fit_width("_symmetry_space_group_name_H-M", 38) + "'" + latx_crystallographic_symmetry::HM_Symbol_With_Choice(g) + "'");
    out(lsu::fit_width("_symmetry_space_group_name_Hall", 38) + "'" + t(g.Hall_Symb) + "'");
    entry("_symmetry_Int_Tables_number", rf::format_line("(I3)", g.SG_Num));
  } else {
    // A group outside the table is given by its operators.
    for (const char* tag : {"_symmetry_space_group_name_H-M", "_symmetry_space_group_name_Hall", "_symmetry_Int_Tables_number"})
      entry(tag, "?");
    // The loop comes after the three "?" items and gives the symmetry in their place, one quoted
    // operator to a line.
    out("loop_");
    out("_symmetry_equiv_pos_as_xyz");
    for (int k = 1; k <= g.Multiplicity; ++k) out("'" + t(g.SymopSymb(k)) + "'");
  }
  const std::pair<const char*, int> programs[] = {
      {"_computing_data_collection", 21},      {"_computing_cell_refinement", 22},   {"_computing_data_reduction", 23},
      {"_computing_structure_solution", 24},   {"_computing_structure_refinement", 25},
      {"_computing_molecular_graphics", 26}};
  // These texts are written as the settings hold them, whereas the publication text below gets its
  // quotes here.
  for (const auto& [tag, k] : programs) entry(tag, c[std::size_t(k)]);
  entry("_computing_publication_material", "'" + t(c[28]) + "'");
  // The message that the file was created depends on a successful close.
  if (!calc_shell::close_output(unit, "struct.cif")) return;
  calc_shell::write_screen_and_log("");
  calc_shell::write_screen_and_log("   >> struct.cif file has been created");
  calc_shell::write_screen_and_log("");
}

}  // namespace calc_cifout
