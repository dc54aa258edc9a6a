// Import of a single-crystal data collection: the P4P file of the
// integration (cell, orientation, crystal, source), the absorption and scan
// listings beside it, and its reflections, gathered into the CIF import file
// import.cif (or P4P.cif for the P4P keyword).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>

#include "calc_cifout.h"
#include "calc_geometry.h"
#include "calc_io.h"
#include "io_list_items.h"
#include "calc_reflections.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace calc_io {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
namespace rf = runtime_format;
namespace st = calc_settings;
using calc_shell::flag;
using calc_shell::write_screen_and_log;

namespace {

// The unit numbers differ because several files are open at once: a reflection file on hkl_unit is
// read while import.cif is written on calc_cifout::CIF_unit. The absorption listing and the scan
// listings share listing_unit, so one has to be closed before the next is opened.
constexpr int p4p_unit = 22, listing_unit = 23, hkl_unit = 24, output_unit = 25;

void trace(const std::string& text) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, text);
}

void between_blank_lines(const std::string& text) {
  write_screen_and_log("");
  write_screen_and_log(text);
  write_screen_and_log("");
}

// False means that no further line could be read, at the end of the file or on a read error. A
// carriage return left by a Windows line end is dropped, since it would otherwise stick to the
// last item. What lies beyond 256 characters is cut off.
bool next_line(int unit, std::string& line) {
  if (ru::read_line(unit, line) != 0) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 256) line.resize(256);
  return true;
}

// A text shorter than the head simply compares unequal, so short lines need no length test before
// the call.
bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// The text of a line from a 1-based column on.
std::string from_column(const std::string& line, std::size_t column) {
  // The length test matters because substr throws when its start lies past the end. With column 5,
  // "CELL 10.1" gives " 10.1", and a line holding "CELL" alone gives an empty text.
  return line.size() >= column ? line.substr(column - 1) : std::string();
}

// Up to n numbers read from the text; the count read (stopping at the first that is none).
template <class T>
int numbers(const std::string& text, T* values, int n) {
  // The values are filled from the front, and those past the returned count keep what the caller
  // put there. From "1.5 2.5 abc 4" with n = 4 the result is 2 and values[2] and values[3] are
  // untouched, so a caller must test the count or set the array beforehand.
  const std::vector<std::string> items = list_items(text, "\"");
  int k = 0;
  for (; k < n && k < int(items.size()); ++k) {
    float x = 0.0f;
    if (!calc_shell::read_real(items[std::size_t(k)], x)) break;
    values[k] = static_cast<T>(x);
  }
  return k;
}

// The first record of the file, before the reading stops, whose numbers do not
// read whole, told as the line that says so; empty when every one reads.
std::string first_bad_record(int unit, const std::string& file_name) {
  // This is a dry run over the records that READ_P4P_FILE takes numbers from. It stores nothing,
  // so a file refused here leaves the cell and crystal values as they were. A numeric record added
  // to READ_P4P_FILE needs its check here too.
  int line_number = 0;
  for (std::string line; next_line(unit, line);) {
    // Blank lines and records of no interest are counted as well, so that the number in the
    // message is the one an editor shows.
    ++line_number;
    // The same marks end the reading in READ_P4P_FILE. Were the two to differ, a file could be
    // refused for a line that is not used, or a record be taken unchecked.
    if (starts_with(line, "REF05") || starts_with(line, "REF1K") || starts_with(line, "SAINMC")) break;
    const std::vector<std::string> items = list_items(line, "\"");
    // Without this test a blank line would make items[0] below an access to an empty vector.
    if (items.empty()) continue;
    const std::string key = lsu::trim(lsu::adjustl(items[0]));
    if (key == "DATA") break;
    std::optional<List_Fault> fault;
    // The column is the one just after the key, 5 for the four letters of CELL and 7 for the six
    // of CELLSD, and it has to agree with the column that READ_P4P_FILE passes to numbers() for
    // the same key. A CSIZE of "?" is let through as an unknown size.
    if (key == "CELL") fault = number_list_fault(from_column(line, 5), 7, 6);
    else if (key == "CELLSD") fault = number_list_fault(from_column(line, 7), 7, 6);
    else if (key == "CSIZE" && (items.size() < 2 || lsu::trim(items[1]) != "?")) fault = number_list_fault(from_column(line, 6), 3, 0);
    else if (key == "MOSAIC") fault = number_list_fault(from_column(line, 7), 2, 0);
    else if (key == "FACE") fault = number_list_fault(from_column(line, 6), 4, 0);
    else if (key == "SAINGL") fault = number_list_fault(from_column(line, 7), 3, 0, true);
    else if (key == "ORT1" || key == "ORT2" || key == "ORT3") fault = number_list_fault(from_column(line, 5), 3, 0);
    else if (key == "SOURCE" && items.size() > 2 && lsu::begins_as_number(items[2])) {
      // The wavelength is the third item of the record with the key counted as the first, hence
      // field 3. A third item that does not begin as a number is no fault: READ_P4P_FILE then goes
      // without a wavelength from the file.
      float w = 0.0f;
      if (!calc_shell::read_real(items[2], w)) fault = List_Fault{items[2], 3};
    }
    if (!fault) continue;
    const std::string where = " !! " + file_name + ", line " + std::to_string(line_number) + ": ";
    // An empty word in the fault stands for a field that is absent, which needs another sentence
    // than a word that is there but is no number.
    if (fault->word.empty())
      return where + "the " + key + " record ends before its field " + std::to_string(fault->field) + " !!";
    return where + "field " + std::to_string(fault->field) + " of the " + key + " record, \"" + fault->word +
           "\", is not a number !!";
  }
  return {};
}

std::string first_item(const std::string& text) {
  // A text without items gives an empty string, so callers may pass the rest of a record that has
  // nothing after its key.
  const std::vector<std::string> items = list_items(text, "\"");
  return items.empty() ? std::string() : items.front();
}

// The writer looks its items up by the tag in lower case.
void set_item(const char* tag, const std::string& value) { calc_cifout::CIF_item_texts[lsu::l_case(tag)] = value; }

// A CELL or CELLSD record replaces the current cell: the cell texts of a CIF
// read earlier in the session, which the writer takes before the current
// cell, are dropped so that the file's cell is written.
void forget_CIF_cell_texts() {
  // The two tables are keyed differently: CIF_parameter by the item without its first character,
  // CIF_item_texts by the whole item. Both have to be cleared, or the old text would survive in
  // one of them.
  for (const std::string_view item : CIF_cell_items) {
    CIF_parameter[item.substr(1)] = "?";
    calc_cifout::CIF_item_texts.erase(std::string(item));
  }
}

// The imported data set as the import.cif header of the CIF writer reads it.
void hand_over_data_set() {
  // The record is a copy of the values held at this moment. The P4P file, the absorption listing
  // and the scan listings must therefore have been read before this call, and
  // create_CIF_P4P_import makes it just before the header is written.
  calc_cifout::Bruker_Data_Set& d = calc_cifout::Bruker_data_set;
  d.sample_name = lsu::trim(calc_cifout::sample_ID);
  d.P4P_source = lsu::trim(anode_element);
  d.reduction_date = lsu::trim(data_reduction_date);
  d.SAINT_version = lsu::trim(SAINT_version);
  d.mosaic = crystal_mosaicity;
  d.P4P_file = lsu::trim(cs::P4P_file_name);
  d.HKL_file = lsu::trim(HKL_file_name);
  d.RAW_file = lsu::trim(RAW_file_name);
  d.ABS_file = lsu::trim(ABS_file_name);
  d.absorption_program = TWINABS_data ? "TWINABS" : "SADABS";
  // The "?" that marks an unread version becomes an empty text here.
  d.absorption_version = absorption_version == "?" ? "" : lsu::trim(absorption_version);
  d.merge_point_group = lsu::trim(absorption_point_group);
  d.TWINABS_listing = TWINABS_data;
  d.direction_cosines_read = HKL_with_dir_cos;
  d.shutterless_mode = shutterless_data;
  d.corrected_reflections = absorption_nb_reflections;
  // The list is emptied first so that scans of an earlier import do not stay in front of the new
  // ones. The smaller of nb_scans and the array size bounds the loop, which keeps the index inside
  // scan_time.
  d.scans.clear();
  for (int i = 0; i < std::min<int>(nb_scans, int(scan_time.size())); ++i)
    d.scans.push_back({scan_time[std::size_t(i)], scan_width[std::size_t(i)], scan_frames[std::size_t(i)]});
  // The frame file, read by the header, fills the record; without it its
  // fields stay "?", the date of the experiment too.
  calc_cifout::frame_header = {};
}

// The lowest-symmetry space-group symbol of a crystal system and lattice;
// none without lattice letters.
void symbol_from_bravais() {
  // The symbol is the lattice letters followed by the rotation axes of the system: "P" with
  // monoclinic gives "P2", "F" with cubic gives "F23". An unknown system, or a lattice still at
  // "?", leaves CIF_space_group_HM unchanged.
  const std::string lattice = lsu::trim(CIF_lattice), system = CIF_crystal_system;
  if (lattice.empty() || !std::isalpha(static_cast<unsigned char>(lattice[0]))) return;
  std::string suffix;
  bool first_letter_only = false;
  if (system == "cubic") suffix = "23";
  else if (system == "tetragonal") suffix = "4";
  else if (system == "trigonal" || system == "rhombohedral") suffix = "3", first_letter_only = true;
  else if (system == "hexagonal") suffix = "6";
  else if (system == "orthorhombic") suffix = "222";
  else if (system == "monoclinic") suffix = "2";
  else if (system == "triclinic") suffix = "1";
  else return;
  // Trigonal and rhombohedral lattices can carry a second letter that is no part of a symbol, so
  // "RO" gives "R3" and not "RO3".
  CIF_space_group_HM = (first_letter_only ? lattice.substr(0, 1) : lattice) + suffix;
}

}  // namespace

// ----------------------------------------------------------- P4P file

void READ_P4P_FILE(std::string_view file_name) {
  trace("READ_P4P_FILE");
  // A P4P file is read twice: first_bad_record checks its numbers, then the loop below stores them
  // record by record. The caller learns the outcome from file_read_ok, which is false from the
  // start and becomes true after the last record, so that an early return counts as a failure.
  std::array<std::string, 12> field;
  field.fill("?");
  file_read_ok = false;
  // The orientation of an earlier file must not pass for that of this one, so the matrix is
  // unknown until three complete ORT records have been read.
  cs::ub_matrix_known = false;
  CIF_lattice = "?";
  std::array<bool, 3> ort{};
  std::string name(file_name);
  bool exists = false;
  calc_shell::check_file_exist(name, exists, "out");
  if (!exists || ru::open(p4p_unit, name, {.status = "old", .action = "read"}) != 0) return;
  // A record whose numbers do not all read refuses the file before anything of it is taken.
  if (const std::string bad = first_bad_record(p4p_unit, lsu::trim(name)); !bad.empty()) {
    // The unit is released before the message, and file_read_ok is still false, which is how
    // read_P4P learns of the refusal.
    ru::close(p4p_unit);
    return between_blank_lines(bad);
  }
  // The check has used up the file, so the reading proper has to start again from its first line.
  ru::rewind(p4p_unit);
  for (std::string line; next_line(p4p_unit, line);) {
    if (starts_with(line, "REF05") || starts_with(line, "REF1K") || starts_with(line, "SAINMC")) break;
    const std::vector<std::string> items = list_items(line, "\"");
    if (items.empty()) continue;
    // The fields of this record alone: one that it lacks is none, never a
    // field of an earlier record (a crystal size taken for lattice letters).
    field.fill("?");
    // Items beyond the twelfth are dropped. Records with longer lists are read from the line
    // itself, not from these fields.
    for (std::size_t i = 0; i < items.size() && i < field.size(); ++i) field[i] = lsu::adjustl(items[i]);
    const std::string key = lsu::trim(field[0]);
    if (key == "REF05" || key == "DATA" || key == "REF1K" || key == "SAINMC") break;
    if (key == "FILEID") {
      // The last colon is taken as the one inside a time of day, and the two characters after it
      // are skipped. In "12:34:56 abc" it stands at position 5 counted from 0, the text is taken
      // from position 8, and the sample name is "abc".
      const std::size_t c = line.rfind(':');
      if (c != std::string::npos) calc_cifout::sample_ID = lsu::adjustl(first_item(from_column(line, c + 4)));
      if (field[1].compare(0, 5, "SAINT") == 0) {
        SAINT_version = first_item(field[2]);
        // The date is looked for from column 47 on, and its first two parts change places. With
        // "03/25/14" the slashes are at 2 and 5, which gives "25/03/2014". Two different slashes,
        // the first with at least two characters before it, are required so that the cuts stay
        // inside the text.
        const std::string t = from_column(line, 47);
        const std::size_t g = t.find('/'), h = t.rfind('/');
        if (g != std::string::npos && g >= 2 && h > g)
          data_reduction_date = t.substr(g + 1, h - g - 1) + "/" + t.substr(g - 2, 2) + "/20" + t.substr(h + 1, 2);
      }
    } else if (key == "CELL") {
      forget_CIF_cell_texts();
      float v[7] = {};
      const int n = numbers(from_column(line, 5), v, 7);
      // The first six numbers are the cell parameters and the seventh is the volume. When the
      // record has no seventh number, the volumes held are left as they are.
      for (int i = 0; i < std::min(n, 6); ++i) cs::current_cell.par[std::size_t(i)] = v[i];
      if (n == 7) cell_volume = calc_cifout::measured_cell_volume = v[6];
    } else if (key == "CELLSD") {
      forget_CIF_cell_texts();
      float v[7] = {};
      const int n = numbers(from_column(line, 7), v, 7);
      for (int i = 0; i < std::min(n, 6); ++i) cs::current_cell.esd[std::size_t(i)] = v[i];
      // The decimal places held for the deviations of an earlier cell do not belong to the new
      // values, so they are reset.
      cs::current_cell.esd_places = {};
      if (n == 7) cell_volume_esd = calc_cifout::measured_cell_volume_esd = v[6];
      cs::cell_esd_known = true;
    } else if (key == "CSIZE") {
      // An unknown size leaves the current one and the SIZE flag untouched.
      if (lsu::trim(field[1]) == "?") continue;
      auto& size = cs::current_crystal_size;
      if (numbers(from_column(line, 6), size.data(), 3) == 3) {
        flag("SIZE") = true;
        // A copy is sorted, so current_crystal_size keeps the order of the file while the three
        // CIF values go by size: 0.30 0.10 0.20 gives a minimum of 0.10, a middle of 0.20 and a
        // maximum of 0.30.
        std::array<float, 3> sorted = size;
        std::sort(sorted.begin(), sorted.end());
        crystal_size_min = sorted[0], crystal_size_mid = sorted[1], crystal_size_max = sorted[2];
      }
    } else if (key == "MOSAIC") {
      numbers(from_column(line, 7), crystal_mosaicity.data(), 2);
    } else if (key == "FACE") {
      float v[4] = {};
      // The limit of 100 faces is tested before anything is stored, and a face needs its three
      // indices and its distance. The indices are read as reals and rounded to the nearest
      // integer, so 0.9999 becomes 1 where a plain conversion would give 0.
      if (nb_faces < 100 && numbers(from_column(line, 6), v, 4) == 4) {
        face_hkl[std::size_t(nb_faces)] = {int(std::lround(v[0])), int(std::lround(v[1])), int(std::lround(v[2]))};
        face_dist[std::size_t(nb_faces)] = v[3];
        calc_cifout::crystal_faces[std::size_t(nb_faces)] = lsu::trim(from_column(line, 6));
        ++nb_faces;
      }
    } else if (key == "SAINGL") {
      // The three items are taken one by one, so a word that is no number leaves its own value
      // unchanged without holding back the others.
      const std::vector<std::string> v = list_items(from_column(line, 7), "\"");
      float x = 0.0f;
      int n = 0;
      if (v.size() > 0 && calc_shell::read_int(v[0], n)) cell_measurement_reflns_used = n;
      if (v.size() > 1 && calc_shell::read_real(v[1], x)) cell_measurement_theta_min = x;
      if (v.size() > 2 && calc_shell::read_real(v[2], x)) cell_measurement_theta_max = x;
    } else if (key == "SOURCE") {
      anode_element = first_item(field[1]);
      // Two letters decide the anode, in either case. For an anode other than Mo or Cu,
      // DEVICE_radiation and RADIATION_type keep their previous values. The "\\a" is a single
      // backslash and an a in the string, the CIF code for the Greek letter alpha.
      const std::string anode = lsu::u_case(anode_element.substr(0, 2));
      if (anode == "MO") DEVICE_radiation = "X_Mo", RADIATION_type = "MoK\\a";
      if (anode == "CU") DEVICE_radiation = "X_Cu", RADIATION_type = "CuK\\a";
      cs::current_beam = {};
      st::set_anode_wavelength(lsu::u_case(DEVICE_radiation));
      flag("BEAM") = true;
      RADIATION_probe = "x-ray";
      float w = 0.0f;
      // The wavelength in the file is stored after the one of the anode has been set, so the
      // measured value has the last word. The WAVE flag, which makes create_CIF_P4P_import write
      // the CELL_WAVE block, is raised here when a number was read.
      if (calc_shell::read_real(field[2], w)) {
        cs::current_wavelength = cell_measurement_wavelength = w;
        RADIATION_wavelength = rf::format_line("(F8.5)", w);
        flag("WAVE") = true;
      }
    } else if (key == "ORT1" || key == "ORT2" || key == "ORT3") {
      // The digit of the key gives the row, 1 to 3, of the 1-based matrix.
      const int row = key[3] - '0';
      float v[3] = {};
      ort[std::size_t(row - 1)] = numbers(from_column(line, 5), v, 3) == 3;
      for (int j = 1; j <= 3; ++j) cs::ub_matrix(row, j) = v[j - 1];
      // The matrix is declared known at the ORT3 record, and then only if the three rows were
      // complete. The ORT1 and ORT2 records have to stand before it.
      if (row == 3 && ort[0] && ort[1] && ort[2]) cs::ub_matrix_known = true;
    } else if (key == "MORPH") {
      crystal_description = first_item(from_column(line, 6)).substr(0, 32);
    } else if (key == "CCOLOR") {
      crystal_colour = first_item(from_column(line, 7)).substr(0, 32);
    } else if (key == "CHEM") {
      // The formula is cut to 64 characters before its blanks are trimmed. import_data_collection
      // decodes it later to get the molecular weight.
      chem_formula = lsu::trim(lsu::adjustl(from_column(line, 5).substr(0, 64)));
    } else if (key == "BRAVAIS") {
      // The name of the system is what stands between the seven letters of BRAVAIS and an opening
      // bracket, so a remark in brackets that touches the name is not taken with it. Without a
      // usable bracket the second item of the record serves.
      const std::size_t p = line.find('(');
      CIF_crystal_system = p != std::string::npos && p > 7 ? first_item(line.substr(7, p - 7)) : field[1];
      CIF_lattice = lsu::u_case(lsu::adjustl(field[2]).substr(0, 2));
      CIF_crystal_system = lsu::trim(lsu::l_case(lsu::adjustl(CIF_crystal_system)));
      // The lattice letters "RO" overrule the system named in the record, and symbol_from_bravais
      // then arrives at "R3".
      if (lsu::trim(CIF_lattice) == "RO") CIF_crystal_system = "trigonal";
      // The crystal system as CIF names it.
      if (CIF_crystal_system == "rhomboedral") CIF_crystal_system = "rhombohedral";
      symbol_from_bravais();
    } else if (key == "TITLE") {
      const std::string title = lsu::adjustl(from_column(line, 6));
      if (starts_with(title, "Integration of")) {
        chemical_name_common = lsu::adjustl(first_item(title.substr(14)));
        if (lsu::trim(chemical_name_common).size() != lsu::trim(calc_cifout::sample_ID).size())
          calc_cifout::sample_ID = chemical_name_common;
      }
    }
  }
  ru::close(p4p_unit);
  // This is set before the volume check because that check corrects what is written and does not
  // refuse the file.
  file_read_ok = true;
  // A volume of the CELL record that is not that of its cell gives way to
  // the cell's own, said.
  if (double v = 0.0, e = 0.0; calc_cifout::measured_cell_volume > 0.0f) {
    calc_cifout::cell_volume(v, e);
    if (!calc_cifout::measured_volume_holds(v))
      between_blank_lines("  > The volume of the CELL record of " + lsu::trim(name) + ", " +
                          lsu::trim(lsu::adjustl(rf::format_line("(F12.2)", calc_cifout::measured_cell_volume))) +
                          " A3, is not that of its cell, " + lsu::trim(lsu::adjustl(rf::format_line("(F12.2)", v))) +
                          " A3: the cell's volume is written");
  }
  // The values for the CIF blocks of the import file.
  publish_CIF_values();
  set_item("_symmetry_cell_setting", CIF_crystal_system);
  set_item("_symmetry_space_group_name_H-M", CIF_space_group_HM);
}

void read_P4P(std::string_view file_name) {
  trace("read_P4P");
  if (lsu::is_blank(file_name)) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path()))
      if (e.is_regular_file() && lsu::u_case(e.path().extension().string()) == ".P4P")
        names.push_back(e.path().filename().string());
    // The order in which a directory is listed is not specified, so the names are sorted to give
    // the user a stable numbering.
    std::sort(names.begin(), names.end());
    if (names.empty()) return calc_shell::refuse_request("  !! No .P4P file in the current folder !!");
    if (names.size() > 100) return calc_shell::refuse_request("  !! Number of .P4P file in the current folder is too large !!");
    std::size_t choice = 1;
    if (names.size() == 1) {
      write_screen_and_log("");
      write_screen_and_log("  . P4P file: " + names[0]);
    } else {
      write_screen_and_log("");
      for (std::size_t i = 0; i < names.size(); ++i)
        write_screen_and_log(rf::format_line("(A,I3,A)", "  ", int(i + 1), ": ") + names[i]);
      write_screen_and_log("");
      // The question is repeated until the answer is a number in the list, so choice - 1 is a
      // valid index afterwards.
      for (int n = 0;;) {
        write_screen_and_log(" >> Select .P4P file: ");
        std::string answer;
        // At the end of the input no answer can come any more, so the program stops with status 1
        // instead of asking for ever.
        if (!calc_shell::read_answer_line(answer)) calc_shell::stop_program(1);
        if (calc_shell::read_int(lsu::trim(lsu::adjustl(answer)), n) && n >= 1 && n <= int(names.size())) {
          choice = std::size_t(n);
          break;
        }
      }
    }
    cs::P4P_file_name = names[choice - 1];
  } else {
    cs::P4P_file_name = std::string(file_name);
  }
  file_read_ok = false;
  READ_P4P_FILE(lsu::trim(cs::P4P_file_name));
  if (!file_read_ok) calc_shell::refuse_request(" !! Problem reading .P4P file !!");
  flag("CELL") = true;
}

bool create_CIF_P4P_import(std::string_view mode) {
  trace("create_CIF_P4P_import (" + lsu::trim(mode) + ")");
  // The blocks go to this unit one after the other, and their order here is their order in the
  // file. The IMPORT or P4P block comes first, and the test that follows it tells whether the file
  // could be created at all.
  const int unit = calc_cifout::CIF_unit;
  publish_CIF_values();
  if (lsu::trim(mode) == "IMPORT") {
    // The record has to be filled before the IMPORT block is written, since the header is made
    // from it.
    hand_over_data_set();
    calc_cifout::write_CIF_file("IMPORT");
    calc_cifout::write_CIF_file("MATRIX_SAINT");
    calc_cifout::write_CIF_file("CHEMICAL_INFORMATION");
    calc_cifout::write_CIF_file("CHEMICAL_2");
  } else {
    calc_cifout::write_CIF_file("P4P");
  }
  // A file that could not be created has been said and counted.
  if (!ru::unit_opened(unit)) return false;
  calc_cifout::write_CIF_file("UNIT_CELL_INFO");
  calc_cifout::write_CIF_file("CRYSTAL_SYSTEM");
  // The cell is written with its standard deviations when a set of them is known, as after a
  // CELLSD record, and as bare values otherwise.
  calc_cifout::write_CIF_file(cs::cell_esd_known ? "CELL_PARAM_ESD" : "CELL_PARAM");
  calc_cifout::write_CIF_file("CIF_THMIN,THMAX");
  if (flag("WAVE")) calc_cifout::write_CIF_file("CELL_WAVE");
  calc_cifout::write_CIF_file("CRYSTAL_INFORMATION");
  calc_cifout::write_CIF_file("ABSORPTION");
  calc_cifout::write_CIF_file("SADABS");
  calc_cifout::write_CIF_file("TMIN");
  calc_cifout::write_CIF_file("TMAX");
  // The listing's ratio remark, from which the ratio is read back: the TMAX
  // box holds the transmission line alone when the listing gave both.
  if (lsu::trim(absorption_ratio_line) != "?") calc_cifout::write_line_to_unit(unit, "# " + lsu::trim(absorption_ratio_line));
  else if (lsu::trim(absorption_transmission_line) != "?")
    calc_cifout::write_line_to_unit(unit, "# " + lsu::trim(absorption_transmission_line));
  const st::Device_Settings& d = st::device;
  if (d.device_APEX || d.device_X2S) calc_cifout::write_CIF_file("APEX");
  else if (d.device_D8_VENTURE || d.device_D8_VENTURE_Cu || d.device_D8_VENTURE_Mo) calc_cifout::write_CIF_file("D8V");
  // The file is closed here with its header blocks complete. In an import READ_SHELX_HKL or
  // READ_RAW_FILE opens it again at its end to add the reflections.
  return calc_shell::close_output(unit, lsu::trim(mode) == "IMPORT" ? "import.cif" : "P4P.cif");
}

// --------------------------------------------- absorption and scan listings

void READ_SADABS_FILE() {
  trace("READ_SADABS_FILE");
  // These texts are set to "?" so that a listing that lacks one of the lines, or no listing at
  // all, does not leave the values of an earlier one to be written.
  absorption_ratio_line = absorption_transmission_line = absorption_mu_text = absorption_point_group = "?";
  const std::string p4p = lsu::trim(cs::P4P_file_name);
  // The names to try are built from what stands before "_0M.P4P". For "abc_0M.P4P" the prefix is
  // "abc", and the candidates are "abcm.abs", "abc.abs" and "abc_0m.abs", in that order.
  const std::size_t at = p4p.find("_0M.P4P");
  const std::string prefix = at == std::string::npos ? std::string() : p4p.substr(0, at);
  bool exists = false;
  if (lsu::is_blank(ABS_file_name)) {
    if (at == std::string::npos) return;
    ABS_file_name = prefix + "m.abs";
  }
  std::string name = lsu::trim(ABS_file_name);
  calc_shell::check_file_exist(name, exists, "no_out");
  if (exists) {
    // The ratio line gets a pass of its own because the main loop below stops at the transmission
    // line and would miss a ratio that comes after it.
    if (ru::open(listing_unit, name, {.status = "old", .action = "read"}) == 0) {
      for (std::string line; next_line(listing_unit, line);) {
        line = lsu::adjustl(line);
        if (starts_with(line, "Ratio of minimum to maximum apparent transmission:")) {
          absorption_ratio_line = lsu::trim(line);
          break;
        }
      }
      ru::close(listing_unit);
    }
  } else {
    // The other names need the prefix of a "_0M.P4P" name; without one nothing is read.
    if (at == std::string::npos) return;
    name = prefix + ".abs";
    calc_shell::check_file_exist(name, exists, "no_out");
    if (!exists) {
      name = prefix + "_0m.abs";
      calc_shell::check_file_exist(name, exists, "no_out");
    }
    // An import without an absorption listing is still an import: the missing
    // listing is said, and the run goes on to its good end.
    if (!exists) return calc_shell::report_missing_file(name);
  }
  // The name that was found replaces the one asked for, so that hand_over_data_set passes on the
  // listing that was really read.
  ABS_file_name = name;
  if (ru::open(listing_unit, name, {.status = "old", .action = "read"}) != 0) return;
  const bool tw = TWINABS_data;
  for (std::string line; next_line(listing_unit, line);) {
    line = lsu::adjustl(line);
    if (!tw && starts_with(line, "SADABS-")) {
      // The version lies between the hyphen of "SADABS-", which is 7 characters long, and the last
      // hyphen of the line: "SADABS-2016/2 - title" gives "2016/2". If the line has no second
      // hyphen, last is 6 and the version is left empty. At most 16 characters are kept.
      const std::size_t last = line.rfind('-');
      absorption_version = last > 7 ? lsu::trim(lsu::adjustl(line.substr(7, last - 7)).substr(0, 16)) : "";
    } else if (tw && starts_with(line, "TWINABS") && line.find('-') != std::string::npos) {
      // For TWINABS the version is what follows the last hyphen of the line.
      absorption_version = lsu::trim(lsu::adjustl(line.substr(line.rfind('-') + 1)).substr(0, 16));
    }
    const std::string mu = "Linear absorption coefficient set to", pg = "Equivalent reflections defined by point group";
    if (!tw && starts_with(line, mu) && line.find("mm-1") != std::string::npos)
      absorption_mu_text = lsu::trim(lsu::adjustl(line.substr(mu.size(), line.find("mm-1") - mu.size())));
    if (!tw && starts_with(line, pg) && line.find("for scaling") != std::string::npos)
      absorption_point_group = lsu::trim(lsu::adjustl(line.substr(pg.size(), line.find("for scaling") - pg.size())));
    const std::string pg_tw = "Equivalent reflections defined according to point group";
    if (tw && starts_with(line, pg_tw)) absorption_point_group = lsu::trim(lsu::adjustl(line.substr(pg_tw.size())));
    // The count stands in front of the phrase, so the text before it is searched and its first
    // item taken. When that item is no integer, the count held before stays.
    const std::size_t corrected = line.find("Corrected reflections written to file");
    if (corrected != std::string::npos) {
      int n = 0;
      if (calc_shell::read_int(first_item(line.substr(0, corrected)), n)) absorption_nb_reflections = n;
    }
    if (starts_with(line, tw ? "Minimum and maximum apparent transmission:" : "Estimated minimum and maximum transmission:")) {
      absorption_transmission_line = lsu::trim(line);
      // The transmission line ends the reading. The version, the coefficient, the point group and
      // the count are found only if they stand above it in the listing.
      break;
    }
  }
  ru::close(listing_unit);
  write_screen_and_log(" ");
  write_screen_and_log(std::string(tw ? "  . TWINABS output file: " : "  . SADABS output file: ") + name);
  write_screen_and_log("     . Point group           : " + lsu::trim(absorption_point_group));
  write_screen_and_log("     . Number of reflections : " + rf::format_line("(I8)", absorption_nb_reflections));
}

void READ_LS_FILES() {
  trace("READ_LS_FILES");
  // The scan values are cleared before the names are even tried, so that a data set without
  // listings has no scans instead of those of an earlier one.
  nb_scans = 0;
  scan_time.fill(0), scan_width.fill(0), scan_frames.fill(0);
  shutterless_data = false;
  const std::string p4p = lsu::trim(cs::P4P_file_name), upper = lsu::u_case(p4p);
  // The search runs on the upper-case copy and the cut on the original, so the prefix keeps the
  // letter case of the file name on disk.
  std::size_t at = upper.find("_0M.P4P");
  if (at == std::string::npos) at = upper.find(".P4P");
  if (at == std::string::npos) return;
  const std::string prefix = p4p.substr(0, at);
  int k = 1;
  // The listings are numbered without gaps, as in "abc_01._ls", "abc_02._ls" and on to
  // "abc_10._ls". The first one that is missing or cannot be opened ends the search, at 50 at the
  // latest.
  for (; k <= 50; ++k) {
    LS_file_name = prefix + (k < 10 ? "_0" + std::to_string(k) : "_" + std::to_string(k)) + "._ls";
    std::string name = LS_file_name;
    bool exists = false;
    calc_shell::check_file_exist(name, exists, "no_out");
    if (!exists || ru::open(listing_unit, name, {.status = "old", .action = "read"}) != 0) break;
    const std::size_t s = std::size_t(k - 1);
    for (std::string line; next_line(listing_unit, line);) {
      line = lsu::adjustl(line);
      // The command line quoted in the first listing gives the frame counts of the whole run:
      // /NFRAMES="180,240" becomes "180 240" and sets the frames of scans 1 and 2. Counts beyond
      // the size of scan_frames are ignored.
      if (k == 1 && line.find("/NFRAMES=\"") != std::string::npos) {
        const std::size_t q1 = line.find('"'), q2 = line.rfind('"');
        const std::string list = calc_shell::replace_char_by_string(line.substr(q1 + 1, q2 - q1 - 1), ",", " ");
        const std::vector<std::string> counts = list_items(list, "\"");
        for (std::size_t i = 0; i < counts.size() && i < scan_frames.size(); ++i)
          calc_shell::read_int(counts[i], scan_frames[i]);
      } else if (k == 1 && line.find("/NFRAMES") != std::string::npos) {
        // Without quotes there is one count, for the first scan. It ends at the next slash or at
        // the end of the line: from "/NFRAMES=180/X" the text between "=" and the slash is "180".
        const std::string cut = line.substr(line.find("/NFRAMES") + 1);
        const std::size_t eq = cut.find('='), slash = cut.find('/', eq == std::string::npos ? 0 : eq);
        if (eq != std::string::npos)
          calc_shell::read_int(lsu::trim(cut.substr(eq + 1, slash == std::string::npos ? std::string::npos : slash - eq - 1)),
                               scan_frames[0]);
      }
      if (starts_with(line, "Shutterless data:")) shutterless_data = true;
      float x = 0.0f;
      if (starts_with(line, "Nominal time per frame (s):") && calc_shell::read_real(first_item(line.substr(27)), x))
        scan_time[s] = x;
      // The frame width is the last value wanted from a listing, so the rest of the file is not
      // read. The time per frame and the shutterless remark count only if they stand above this
      // line.
      if (starts_with(line, "Nominal frame width in degrees:")) {
        if (calc_shell::read_real(first_item(line.substr(31)), x)) scan_width[s] = x;
        break;
      }
    }
    ru::close(listing_unit);
  }
  // The loop leaves k one past the last listing read: stopping at k = 4 means 3 scans, and running
  // through all 50 leaves k at 51.
  nb_scans = k - 1;
  write_screen_and_log(" ");
  if (nb_scans == 0) return;
  write_screen_and_log(rf::format_line("(A,I2)", "  . Number of scans: ", nb_scans) +
                       (shutterless_data ? " (Shutterless data)" : ""));
  write_screen_and_log("        Scan         Time(s)   Width(deg)    Frames");
  for (int i = 0; i < nb_scans; ++i)
    write_screen_and_log(rf::format_line("(10X,I2,10X,F6.1,7X,F6.3,6X,I4)", i + 1, scan_time[std::size_t(i)],
                                         scan_width[std::size_t(i)], scan_frames[std::size_t(i)]));
  write_screen_and_log(" ");
}

// ------------------------------------------------------------ reflections

void report_missing_file_and_stop(std::string_view file_name) {
  // The program ends in this function. find_hkl_file and import_data_collection rely on that and
  // go on without a test of their own after the call.
  write_screen_and_log("");
  write_screen_and_log(lsu::trim("  !! " + std::string(file_name) + " does not exist. ") + " Program is stopped !!");
  write_screen_and_log("");
  calc_shell::stop_program(1);
}

namespace {

// find_hkl_file sets this name on each call of READ_SHELX_HKL, which then opens the file and uses
// the name in its messages.
std::string hkl_input_file;

// Whether the file exists; the name becomes that of the file found (in its own letter case).
bool file_exists(std::string& name) {
  bool exists = false;
  calc_shell::check_file_exist(name, exists, "no_out");
  return exists;
}

void find_hkl_file() {
  if (!lsu::is_blank(HKL_file_name)) {
    // A name given by the user is the only one tried: if that file is missing the program stops,
    // and no other reflection file is taken in its place.
    hkl_input_file = lsu::trim(HKL_file_name);
    if (!file_exists(hkl_input_file)) report_missing_file_and_stop(hkl_input_file);
    return;
  }
  const std::string p4p = lsu::trim(cs::P4P_file_name), upper = lsu::u_case(p4p);
  std::string first, second;
  // Two names are derived from the P4P file, the closer one first. "abc_0M.P4P" leads to
  // "abc_0M.HKL" and then "abc.HKL", while "abc.P4P" leads to "abc.HKL" and then "abc_0M.HKL".
  if (const std::size_t at = upper.find("_0M.P4P"); at != std::string::npos) {
    first = p4p.substr(0, p4p.find('.') + 1) + "HKL";
    second = p4p.substr(0, at) + ".HKL";
  } else {
    const std::size_t p = upper.find(".P4P");
    const std::string stem = p4p.substr(0, p == std::string::npos ? p4p.size() : p);
    first = stem + ".HKL";
    second = stem + "_0M.HKL";
  }
  if (file_exists(first)) hkl_input_file = first;
  else if (file_exists(second)) hkl_input_file = second;
  else report_missing_file_and_stop(second);
}

struct Reflection {
  int h = 0, k = 0, l = 0, batch = 0;
  float F2 = 0, sigma = 0;
  // The cosines start at zero, and six zeros are what READ_SHELX_HKL takes as a file without
  // direction cosines.
  std::array<float, 6> cos{};
};

void loop_header(int unit, bool cosines) {
  // A CIF loop assigns its values by position, so the order of these names has to match the order
  // in which loop_rows writes the values, and both must be called with the same cosines argument.
  for (const char* item : {"loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_F_squared_meas",
                           "_refln_F_squared_sigma", "_refln_scale_group_code"})
    ru::write_line(unit, item);
  if (cosines)
    for (const char* item : {"_refln_nonius_incident_cos_astar", "_refln_nonius_incident_cos_bstar",
                             "_refln_nonius_incident_cos_cstar", "_refln_nonius_diffracted_cos_astar",
                             "_refln_nonius_diffracted_cos_bstar", "_refln_nonius_diffracted_cos_cstar"})
      ru::write_line(unit, item);
}

void loop_rows(int unit, const Reflection& r, bool cosines) {
  // The cosines of a reflection go on a second line, which a CIF loop allows because line breaks
  // there count as blanks. The 1X between them is needed: -1.00000 fills all 8 characters of F8.5
  // and would run into its neighbour.
  ru::write_line(unit, rf::format_line("(I4,2I5,2F9.2,I5)", r.h, r.k, r.l, r.F2, r.sigma, r.batch));
  if (cosines)
    ru::write_line(unit, rf::format_line("(F8.5,5(1X,F8.5))", r.cos[0], r.cos[1], r.cos[2], r.cos[3], r.cos[4], r.cos[5]));
}

// A reflection line read with the run-time layout; a short line reads as if
// padded with blanks (a file without cosines has 32 columns).
bool read_shelx_line(const std::string& line, Reflection& r) {
  return rf::read_formatted(lsu::fit_width(line, 128), st::options.hkl_format, nullptr, r.h, r.k, r.l, r.F2, r.sigma, r.batch, r.cos[0],
                            r.cos[1], r.cos[2], r.cos[3], r.cos[4], r.cos[5]) == 0;
}

bool open_import_for_append() {
  // The unit is freed first so that it can be connected anew. The file is opened at its end
  // because create_CIF_P4P_import has already written the header blocks, which a plain opening
  // could overwrite.
  ru::close(calc_cifout::CIF_unit);
  return calc_shell::open_output(calc_cifout::CIF_unit, "import.cif", {.position = "append"});
}

}  // namespace

void READ_SHELX_HKL(std::string_view mode) {
  trace("READ_SHELX_HKL (" + std::string(mode) + ")");
  // The mode selects one of two jobs. With "cos" the first line alone is read, to learn whether
  // the file has direction cosines. Any other mode copies the reflections into import.cif, and
  // HKL_with_dir_cos must then already be set by the earlier call.
  find_hkl_file();
  if (mode.substr(0, 3) == "cos") {
    write_screen_and_log("");
    write_screen_and_log("  . HKL file: " + hkl_input_file);
    HKL_with_dir_cos = false;
    // The layout "(3I4,2F8.2)" ends after sigma and has no place for the batch number and the
    // cosines, so the default layout is used in its stead.
    if (st::options.hkl_format.compare(0, 11, "(3I4,2F8.2)") == 0) st::options.hkl_format = hkl_format_default;
    Reflection r;
    std::string line;
    const bool ok = ru::open(hkl_unit, hkl_input_file, {.status = "old", .action = "read"}) == 0 &&
                    next_line(hkl_unit, line) && read_shelx_line(line, r);
    // The file is closed whether or not the line could be read, since the data mode opens it again
    // from the start on the same unit.
    ru::close(hkl_unit);
    if (!ok) {
      write_screen_and_log("");
      write_screen_and_log("  ! Error reading .hkl file. Wrong format " + lsu::trim(st::options.hkl_format) + " ?");
      write_screen_and_log("");
      calc_shell::stop_program(1);
    }
    // Direction cosines of either sign: a first reflection whose six are all
    // negative has them as much as any other.
    HKL_with_dir_cos = std::any_of(r.cos.begin(), r.cos.end(), [](float c) { return !(std::fabs(c) < 0.000001f); });
    return;
  }
  if (ru::open(hkl_unit, hkl_input_file, {.status = "old", .action = "read"}) != 0) return;
  // The reflection file is already open at this point and has to be released when import.cif
  // cannot be opened.
  if (!open_import_for_append()) return ru::close(hkl_unit), void();
  const int unit = calc_cifout::CIF_unit;
  calc_cifout::write_CIF_banner(HKL_with_dir_cos ? "HKL DATA from SAINT" : "HKL DATA from SADABS");
  loop_header(unit, HKL_with_dir_cos);
  int skipped = 0;
  // A blank line ends the reflections, as the end of the file does.
  for (std::string line; next_line(hkl_unit, line) && !lsu::is_blank(line);) {
    // A fresh record for each line keeps values of the previous reflection from showing through.
    Reflection r;
    if (!read_shelx_line(line, r)) {
      // A line that does not fit the layout is counted and passed over, and the total is told once
      // after the loop instead of line by line.
      ++skipped;
      continue;
    }
    // The record of indices 0 0 0 ends a SHELX reflection file: no reflection.
    if (r.h == 0 && r.k == 0 && r.l == 0) break;
    loop_rows(unit, r, HKL_with_dir_cos);
  }
  if (skipped > 0) between_blank_lines("  > " + std::to_string(skipped) + " lines of " + hkl_input_file + " are not reflections and are left out.");
  calc_cifout::write_CIF_banner("END OF CIF FILE");
  ru::close(hkl_unit);
  calc_shell::close_output(unit, "import.cif");
}

void READ_RAW_FILE(std::string_view mode) {
  trace("READ_RAW_FILE (" + std::string(mode) + ")");
  namespace cr = calc_reflections;
  // The reflections pass through the arrays of calc_reflections before anything is written,
  // because the scale of the output depends on the largest F2 of the whole file. Mode "1" then
  // writes a SHELX file, and any other mode appends to import.cif.
  std::string raw = lsu::trim(RAW_file_name);
  bool exists = false;
  calc_shell::check_file_exist(raw, exists, "out");
  if (!exists) return;
  const bool shelx_output = !mode.empty() && mode[0] == '1';
  // The reflections go into the reflection arrays, allocated by the caller;
  // a caller that did not allocate them gets them allocated here.
  if (!cr::h.allocated() || !cr::cos_dir.allocated()) cr::allocate_HKL_arrays();
  // The smallest array sets the limit, so an index up to it is valid in all of them. cos_dir holds
  // six values for each reflection, hence the division by 6.
  const int capacity = int(std::min({cr::h.size(), cr::k.size(), cr::l.size(), cr::F2.size(), cr::sig_F2.size(),
                                     cr::code.size(), cr::cos_dir.size() / 6}));
  if (ru::open(hkl_unit, raw, {.status = "old", .action = "read"}) != 0) return;
  // The count is reset only after the file has opened, so a failed opening leaves the reflections
  // held before in place.
  cr::n_ref = 0;
  int skipped = 0, line_number = 0;
  for (std::string line; next_line(hkl_unit, line);) {
    ++line_number;
    Reflection r;
    // Padding to 80 characters makes the cuts at 12 and 28 valid for short lines too. It is also
    // the full length of a record: 12 for the indices, 16 for F2 and sigma, 4 for the batch and 48
    // for six cosines.
    const std::string padded = lsu::fit_width(line, 80);
    const std::vector<std::string> values = list_items(padded.substr(12), "\"");
    // The indices and the batch with its cosines are read by column, since such fields may touch.
    // F2 and sigma are the first two free items after column 12, so their decimals are taken as
    // they are written.
    const bool ok = rf::read_formatted(padded.substr(0, 12), "(3I4)", nullptr, r.h, r.k, r.l) == 0 && values.size() >= 2 &&
                    calc_shell::read_real(values[0], r.F2) && calc_shell::read_real(values[1], r.sigma) &&
                    rf::read_formatted(padded.substr(28), "(I4,6F8.5)", nullptr, r.batch, r.cos[0], r.cos[1], r.cos[2],
                                       r.cos[3], r.cos[4], r.cos[5]) == 0;
    if (!ok) {
      ++skipped;
      continue;
    }
    // A line of indices 0 0 0 ends the reflections, as FILE reads the file.
    if (r.h == 0 && r.k == 0 && r.l == 0) {
      // The lines that follow are counted so that the user learns of data left out. Blank lines do
      // not count, and a file that simply ends here gives no message.
      int after = 0;
      while (next_line(hkl_unit, line)) after += !lsu::is_blank(line);
      if (after > 0)
        between_blank_lines("  > Line " + std::to_string(line_number) + " of " + raw + ", 0 0 0, ends its reflections: the " +
                            std::to_string(after) + " lines after it are left out.");
      break;
    }
    if (cr::n_ref >= capacity) {
      between_blank_lines("  > More reflections than the arrays hold (" + std::to_string(capacity) + "): the rest of " +
                          raw + " is left out.");
      break;
    }
    // The reflection arrays are 1-based, so the count is raised first and the new value is the
    // index of this reflection.
    const int n = ++cr::n_ref;
    cr::h(n) = r.h, cr::k(n) = r.k, cr::l(n) = r.l, cr::F2(n) = r.F2, cr::sig_F2(n) = r.sigma, cr::code(n) = r.batch;
    for (int j = 1; j <= 6; ++j) cr::cos_dir(n, j) = r.cos[std::size_t(j - 1)];
  }
  ru::close(hkl_unit);
  if (skipped > 0) between_blank_lines("  > " + std::to_string(skipped) + " lines of " + raw + " are not reflections and are left out.");
  // Only F2 decides the power of ten; the sigmas follow.
  int power = 0;
  auto largest = [] {
    float m = 0.0f;
    for (int n = 1; n <= cr::n_ref; ++n) m = std::max(m, cr::F2(n));
    return m;
  };
  // F8.2 has room for values up to 99999.99. A largest F2 of 1250000 is divided twice, to 125000
  // and then 12500, so power becomes 2. Dividing the sigmas by the same factor keeps the ratio of
  // F2 to sigma. The arrays themselves are changed, not just the output.
  while (cr::n_ref > 0 && largest() > 99999.99f) {
    for (int n = 1; n <= cr::n_ref; ++n) cr::F2(n) /= 10.0f, cr::sig_F2(n) /= 10.0f;
    ++power;
  }
  // The record is rebuilt from the arrays so that both kinds of output show the values after the
  // division.
  auto held = [](int n) {
    Reflection r;
    r.h = cr::h(n), r.k = cr::k(n), r.l = cr::l(n), r.F2 = cr::F2(n), r.sigma = cr::sig_F2(n), r.batch = cr::code(n);
    for (int j = 1; j <= 6; ++j) r.cos[std::size_t(j - 1)] = cr::cos_dir(n, j);
    return r;
  };
  if (shelx_output) {
    // The output name is the input name up to its first dot with "_raw.HKL" added, so "abc.raw"
    // becomes "abc_raw.HKL".
    const std::size_t dot = raw.find('.');
    const std::string out = (dot == std::string::npos || dot == 0 ? std::string() : raw.substr(0, dot)) + "_raw.HKL";
    // A file of no reflection gives no SHELX file, as FILE reads it.
    if (cr::n_ref == 0)
      return calc_shell::refuse_request("  >>> No reflection could be read from " + raw + ": " + out + " is not written !");
    if (!calc_shell::open_output(output_unit, out, {.status = "replace"})) return;
    for (int n = 1; n <= cr::n_ref; ++n) {
      const Reflection r = held(n);
      // This layout has the same columns as the records read above: 12, 16, 4 and 48 characters.
      ru::write_line(output_unit, rf::format_line("(3I4,2F8.2,I4,6F8.5)", r.h, r.k, r.l, r.F2, r.sigma, r.batch, r.cos[0],
                                                  r.cos[1], r.cos[2], r.cos[3], r.cos[4], r.cos[5]));
    }
    // The message of success is held back when the file could not be completed.
    if (!calc_shell::close_output(output_unit, out)) return;
    write_screen_and_log("");
    write_screen_and_log(" >> " + out + " file (SHELX format) has been created.");
    if (power > 0) write_screen_and_log(rf::format_line("(A,I2)", " >> F2 and sigmas have been divided by 10**", power));
    write_screen_and_log("");
    return;
  }
  if (!open_import_for_append()) return;
  const int unit = calc_cifout::CIF_unit;
  ru::write_line(unit, "");
  ru::write_line(unit, "#----------------------------------------------------------------------------#");
  ru::write_line(unit, "#                   HKL DATA from SAINT                                      #");
  ru::write_line(unit, "#----------------------------------------------------------------------------#");
  ru::write_line(unit, "");
  // Cosines are written for every reflection of a RAW file, so the loop header and the rows both
  // get true, whatever HKL_with_dir_cos says.
  loop_header(unit, true);
  for (int n = 1; n <= cr::n_ref; ++n) loop_rows(unit, held(n), true);
  calc_cifout::write_CIF_banner("END OF CIF FILE");
  calc_shell::close_output(unit, "import.cif");
}

// ------------------------------------------------- command-line import

void import_data_collection() {
  bool p4p_mode = false;
  for (int i = 1; i <= runtime_system::command_argument_count(); ++i) {
    // Keywords and endings are compared in upper case, while the file names are cut from the
    // argument as typed, because letter case matters on some file systems.
    const std::string a = runtime_system::get_command_argument(i), u = lsu::u_case(a);
    auto ends_with = [&](std::string_view e) { return u.size() >= e.size() && u.compare(u.size() - e.size(), e.size(), e) == 0; };
    // The bare keyword P4P clears the name, and read_P4P then looks for a file in the current
    // folder. An HKL name containing "_4.HKL" marks the data as TWINABS data. When two arguments
    // set the same name, the later one wins.
    if (u == "P4P") p4p_mode = true, cs::P4P_file_name.clear();
    else if (starts_with(u, "P4P=")) p4p_mode = true, cs::P4P_file_name = a.substr(4);
    else if (starts_with(u, "HKL=")) HKL_file_name = a.substr(4), TWINABS_data = u.find("_4.HKL") != std::string::npos;
    else if (starts_with(u, "RAW=")) RAW_file_name = a.substr(4);
    else if (starts_with(u, "ABS=")) ABS_file_name = a.substr(4);
    else if (ends_with(".P4P")) p4p_mode = true, cs::P4P_file_name = a;
    else if (ends_with(".RAW")) RAW_file_name = a;
  }
  // Without a P4P argument there is no import. A RAW file given alone is converted to a SHELX
  // file, and with neither the function returns to the caller.
  if (!p4p_mode) {
    if (RAW_file_name.empty()) return;
    calc_reflections::allocate_HKL_arrays();
    READ_RAW_FILE("1");
    return;
  }
  read_P4P(cs::P4P_file_name);
  if (!file_read_ok) {
    calc_shell::count_refused_request();
    return;
  }
  // A RAW file named that is not there stops the import before import.cif
  // is begun: a file of the header alone would be no import.
  if (std::string raw = lsu::trim(RAW_file_name); !raw.empty() && !file_exists(raw)) report_missing_file_and_stop(raw);
  if (chem_formula != "?" && !chem_formula.empty()) {
    // The decoding works on a copy, so chem_formula keeps the text of the P4P file.
    std::string f = chem_formula;
    int n = 0;
    calc_shell::count_fields(f, n);
    // The formula gives the weight of a formula unit, no number of them: the
    // decoding's Z of 1 for its content is no Z of the crystal.
    const bool z_known = flag("ZUNIT");
    calc_shell::DECODE_CHEM_STRING(f, n);
    flag("ZUNIT") = z_known;
    calc_geometry::atomic_identification();
    calc_geometry::molecular_weight();
  }
  if (RAW_file_name.empty()) {
    // The first reflection is read before anything is written, because its cosines decide whether
    // the absorption listing is needed and are also reported in the header.
    READ_SHELX_HKL("cos");
    if (!HKL_with_dir_cos) READ_SADABS_FILE();
  } else {
    // A RAW file is read with cosines as part of its layout, so no probing is needed, and the
    // absorption listing is not read.
    HKL_with_dir_cos = true;
  }
  // The scan listings come before import.cif is begun, since hand_over_data_set copies their
  // values into the header record.
  READ_LS_FILES();
  // An import.cif that could not be created has been said: the import fails.
  if (!create_CIF_P4P_import("IMPORT")) calc_shell::stop_program(1);
  // Errors counted up to here concern the header data. Comparing with this number afterwards tells
  // whether the reflections themselves went in without a new error, and the message of success
  // depends on that alone.
  const int errors_before_data = cs::input_errors;
  if (!RAW_file_name.empty()) {
    calc_reflections::allocate_HKL_arrays();
    READ_RAW_FILE("2");
  }
  else READ_SHELX_HKL("data");
  if (cs::input_errors == errors_before_data)
    between_blank_lines("    >>> import.cif file has been created.");
  // The import ends here: what it read is in import.cif, and its log is removed.
  ru::close(cs::log_unit);
  // With an error code the removal does not throw, so a log that is missing or cannot be deleted
  // does not spoil a finished import.
  std::error_code ignored;
  std::filesystem::remove("tabulon.log", ignored);
  // The exit status covers the whole run and not just the reflections: one input error or one
  // unavailable call anywhere gives 1, and 0 needs both counts at zero.
  calc_shell::stop_program(cs::input_errors + cs::unavailable_calls > 0 ? 1 : 0);
}

}  // namespace calc_io
