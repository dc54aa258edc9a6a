// The settings file tabulon.ini: finding it, its sixteen passes, the device
// presets applied after the [DEVICE] pass, and writing the settings held as a
// settings file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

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

namespace {

// Moves the program's settings between the settings file and the shared records of this namespace
// and of calc_state. read_ini_settings_file settles a path, loads the lines into memory and hands
// the same lines to one pass after another; a pass finds its own section headers and ignores the
// rest. Most passes go through for_each_section, which applies the common comment and
// end-of-section rules. Lines that cannot be used become notes, held with their line numbers and
// sorted at the end for say_unused_settings_lines. The order of the passes matters: the device
// presets come before the passes that refine CIF texts, and the wavelength waits for the lock.
// write_ini_settings_file writes keys and sections that these passes read back.
constexpr int ini_unit = 23;

// Asks the shared state at each call, so a debug key in [OPTIONS] takes effect at once: the passes
// after it write their debug lines, while those that ran before it have written none.
bool debug_on() { return cs::debug_state.on; }

void debug_line(std::string_view name, std::string_view value) {
  if (debug_on()) write_debug_value_line(name, lsu::trim(value));
}

// The "!" after the digit makes the rest of the debug line a comment in the settings file's own
// style. Callers may append text to it, as command_line_pass does.
std::string switch_text(bool on) { return on ? "1     ! " : "0     ! "; }

// A text shorter than the head gives a shorter piece and compares unequal, so no length check is
// needed before the call. The comparison minds the case: callers pass a lower-case or upper-case
// form when the case is to be ignored.
bool begins(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// A variable that is not set and one that holds blanks both come back as the empty string, so
// callers test for empty alone.
std::string trim_env(std::string_view name) { return lsu::trim(runtime_system::get_environment_variable(name).value_or("")); }

// The first number of a value in free format; false when it is not one. A
// slash ends the value where it ends the word; glued to the number with more
// after it ("1/0") the word is no number.
bool first_real(std::string_view value, float& x) {
  // The blanks before the value go first; otherwise the search for the end of the word would stop
  // at once and give an empty word.
  const std::string text = lsu::adjustl(value);
  // The word ends at the first blank or comma: "0.71073, 0.5" gives "0.71073". Whatever follows is
  // not looked at.
  std::string word = text.substr(0, text.find_first_of(" ,"));
  if (word.ends_with('/')) word.pop_back();
  if (!calc_shell::decimal_number(word)) return false;
  const double v = std::strtod(word.c_str(), nullptr);
  // The value is read as a double and compared with the float range before the cast, since a cast
  // of an out-of-range value is undefined. "1e39" is refused here because a float ends near
  // 3.4e38.
  if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) return false;
  // x is written on success alone. A caller that gets false still has its earlier value.
  x = static_cast<float>(v);
  return true;
}

// The width counts bytes, and the trim comes after the cut, so blanks left at the new end go too.
std::string cut(std::string_view text, std::size_t width) { return lsu::trim(text.substr(0, std::min(width, text.size()))); }

// The value after the first "=", left-justified, without trailing blanks.
std::string value_of(std::string_view line) {
  // Only the first "=" divides key and value, so a value may hold more of them: "web = a?b=c"
  // gives "a?b=c".
  const std::size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string() : lsu::trim(lsu::adjustl(line.substr(eq + 1)));
}

// The notes on the lines of the file read, by their line numbers: said in
// the listing in the order of the lines.
std::vector<std::pair<int, std::string>> line_notes;
// Set by read_ini_settings_file before the first pass runs, because note_line puts it into each
// note as the note is made.
std::string file_named;  // the settings file as the notes name it

// The key of a line as written: the text before its "=".
std::string key_as_written(std::string_view line) { return lsu::trim(lsu::adjustl(line.substr(0, line.find('=')))); }

// Holds the note back instead of printing it: the passes go section by section, not in the order
// of the file, so the notes can be sorted only when the last pass is done. The number is the line
// counted from 1.
void note_line(int number, const std::string& text) {
  line_notes.emplace_back(number, "  > " + file_named + ", line " + std::to_string(number) + ": " + text);
}

// A value that a key cannot take: said, and the line not used; the lines
// after it are read as ever.
void note_value(int number, std::string_view line, const std::string& why) {
  note_line(number, "the value \"" + value_of(line) + "\" of \"" + key_as_written(line) + "\" " + why +
                        ": the line is not used");
}

// One line of a section as the common rules see it: cut at its comment and left-justified.
struct Section_Line {
  // Empty for a comment line as well as for a blank one, so skip has to be tested before the text
  // is judged.
  std::string text;   // the line after the comment rules, left-justified
  // The passes match keys against this form and take values from text, so that names and paths
  // keep their case.
  std::string lower;  // its lower-case form
  bool skip = false;  // a comment line: "!" its first character but blanks
  int number = 0;     // its line of the file, from 1
};

// Applies the comment rules to one raw line. The cut falls at the first "!" wherever it stands,
// quotes included, so a value read through here cannot contain that character.
Section_Line prepare(const std::string& raw) {
  Section_Line s;
  // The same position serves both tests: a "!" that is the first non-blank character marks a
  // comment line, and one further on ends the text of a key line.
  const std::size_t bang = raw.find('!');
  // A comment line is passed over in whatever column its "!" stands, so that
  // a note indented with the lines about it leaves the section going on.
  if (bang != std::string::npos && bang == raw.find_first_not_of(' ')) {
    // text and lower stay empty here. ends_section would take that for a blank line and close the
    // section, which is why for_each_section looks at skip first.
    s.skip = true;
    return s;
  }
  // "  wave = 0.71 ! Mo" becomes "wave = 0.71": cut at the comment, then stripped of the blanks on
  // both sides.
  s.text = lsu::trim(lsu::adjustl(bang == std::string::npos ? raw : raw.substr(0, bang)));
  s.lower = lsu::l_case(s.text);
  return s;
}

// A blank line ends a section, and so does a line without "=", which is how the next header closes
// a section that has no blank line after it.
bool ends_section(const Section_Line& s) { return lsu::is_blank(s.text) || s.text.find('=') == std::string::npos; }

using Header_Test = bool (*)(const std::string& raw);

// Runs a pass over the lines: for each section that the header test finds,
// hands its lines to take until the section ends or take returns false.
template <typename Take>
void for_each_section(const std::vector<std::string>& lines, Header_Test header, Take take) {
  // The scan goes on after a section has ended, so a header that appears twice has both of its
  // sections read, and the later value of a key replaces the earlier one.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!header(lines[i])) continue;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      Section_Line s = prepare(lines[j]);
      // The index j counts from 0 and the notes count from 1.
      s.number = int(j + 1);
      if (s.skip) continue;
      if (ends_section(s) || !take(s)) {
        // Steps back one line so that the outer loop's increment lands on the line that ended the
        // section and tests it as a header. With a header at index 4, keys at 5 and 6 and the next
        // header at 7, i becomes 6 and the outer loop goes on at 7.
        i = j - 1;
        break;
      }
      // A line that was taken is behind the outer loop too. When the file ends inside a section,
      // this is what lets the outer loop finish without testing its key lines as headers.
      i = j;
    }
  }
}

// The section headers, each recognised in whatever column it begins: the
// header is the line left-justified. The passes and the notes of unused
// lines share them.
bool header_begins(const std::string& raw, std::initializer_list<std::string_view> heads) {
  // The case is kept here, so "[OPTIONS]" is recognised and "[Options]" is not. web_header and
  // device_header go another way and raise the line to upper case first.
  const std::string a = lsu::adjustl(raw);
  return std::any_of(heads.begin(), heads.end(), [&](std::string_view h) { return begins(a, h); });
}
// [WEB ADDRESS] and [DEVICE] in any case.
bool web_header(const std::string& raw) { return begins(lsu::u_case(lsu::adjustl(raw)), "[WEB"); }
bool device_header(const std::string& raw) { return begins(lsu::u_case(lsu::adjustl(raw)), "[DEVICE"); }
// "[AUTHOR" has no closing bracket, so longer headers that begin with it, such as "[AUTHORS]",
// open the section as well.
bool experimenter_header(const std::string& raw) { return header_begins(raw, {"[EXPERIMENTER]", "[AUTHOR", "[USER]"}); }
bool parameters_header(const std::string& raw) { return header_begins(raw, {"[PARAMETERS]"}); }
bool arrays_header(const std::string& raw) { return header_begins(raw, {"[ARRAYS DIMENSIONS]"}); }
bool create_ins_header(const std::string& raw) { return header_begins(raw, {"[CREATE INS]"}); }
bool command_line_header(const std::string& raw) { return header_begins(raw, {"[COMMAND LINE ARGUMENTS]"}); }
bool options_header(const std::string& raw) { return header_begins(raw, {"[OPTIONS]"}); }
// The bracket is left open because write_ini_settings_file puts more words into this header,
// "(Pseudo-Voigt profile)", before closing it.
bool pattern_header(const std::string& raw) { return header_begins(raw, {"[PATTERN SIMULATION"}); }
bool matrices_header(const std::string& raw) { return header_begins(raw, {"[USER TRANSFORMATION MATRICES]"}); }
bool shortcuts_header(const std::string& raw) { return header_begins(raw, {"[USER SHORTCUTS]"}); }
// Both names open the same section. write_ini_settings_file uses the shorter one, and the notes
// name the longer.
bool programs_header(const std::string& raw) { return header_begins(raw, {"[STRUCTURE PROGRAMS]", "[PROGRAMS]"}); }

// A switch whose value is neither a yes nor a no answer is said.
bool answer_read(const Section_Line& s) {
  // Both kinds of answer count as read; what an answer does to the setting is left to yes_switch
  // and no_switch.
  const std::string v = value_of(s.text);
  if (calc_shell::is_yes_answer(v) || calc_shell::is_no_answer(v)) return true;
  note_value(s.number, s.text, "is neither a yes (1, Y) nor a no (0, N) answer");
  return false;
}
// Can turn a setting on but not off: a "no" is a valid answer that leaves the setting as it
// stands. A setting read this way must therefore start as false for the file to decide it.
void yes_switch(bool& setting, const Section_Line& s) {
  if (answer_read(s) && calc_shell::is_yes_answer(value_of(s.text))) setting = true;
}
// The counterpart of yes_switch: it can turn a setting off, and a "yes" leaves it as it stands. It
// suits settings that start as true.
void no_switch(bool& setting, const Section_Line& s) {
  if (answer_read(s) && calc_shell::is_no_answer(value_of(s.text))) setting = false;
}
// The number of a line's value; false, with the line said, when it is none.
bool number_read(const Section_Line& s, float& x) {
  // first_real leaves x alone when it fails, so a caller may pass a variable that already holds a
  // value and skip the line on false.
  if (first_real(value_of(s.text), x)) return true;
  note_value(s.number, s.text, "is no number");
  return false;
}

// ------------------------------------------------------------- the passes

void external_application(const std::vector<std::string>& lines, const char* key, std::string& command, bool& found) {
  // Goes through the whole file without looking for a header, so these lines count in any section
  // or in none. When several lines match, the last one gives the command. note_unused_keys passes
  // over such lines for this reason.
  for (const std::string& raw : lines) {
    const std::size_t bang = raw.find('!');
    const std::string line = lsu::trim(lsu::adjustl(bang == std::string::npos ? raw : raw.substr(0, bang)));
    // The key in any case; the program path keeps its case, as file names do here.
    if (lsu::u_case(line).find(key) != std::string::npos && line.find('=') != std::string::npos) command = value_of(line);
  }
  // Found when there is the program that the launchers start.
  if (!lsu::is_blank(command)) found = !application_program(command).empty();
  // Writes the command even when it is blank, so the debug listing has a line for each application
  // asked for.
  debug_line(key, command);
}

void web_address_pass(const std::vector<std::string>& lines) {
  // Cleared once for the whole file and not at each header, so the entries of a second section are
  // added to those of the first.
  web_address_table.count = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!web_header(lines[i])) continue;
    // Moves the outer loop's own index, so the lines of the section are not visited again from
    // outside.
    for (++i; i < lines.size(); ++i) {
      // An entry, a comment or the next header indented as the lines of the
      // other sections may be reads as in the first column: the name of an
      // entry is the word that WEB is given.
      std::string line = lsu::adjustl(lines[i]);
      // The blank test comes first because line[0] needs a character to look at. Unlike the keyed
      // sections, a line without "=" does not end this one; a header or a blank line does.
      if (lsu::is_blank(line) || line[0] == '[') break;
      if (line[0] == '!') continue;
      if (const std::size_t bang = line.find('!'); bang != std::string::npos) line = line.substr(0, bang);
      // Ten entries are kept. The eleventh line ends the section, and the lines after it are
      // passed over until another header is found.
      if (web_address_table.count == 10) break;
      // The place is taken before the "=" is looked for, so a line without one still uses up an
      // entry, with an empty name and address. The writer leaves out entries whose name is empty.
      const std::size_t k = std::size_t(web_address_table.count++);
      // Both texts are cleared first, since a place may still hold an entry from an earlier
      // reading.
      web_address_table.name[k].clear();
      web_address_table.address[k].clear();
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      // The name is held in upper case and cut to 16 bytes; the address beside it keeps its case.
      web_address_table.name[k] = lsu::u_case(cut(line.substr(0, eq), 16));
      web_address_table.address[k] = cut(lsu::adjustl(line.substr(eq + 1)), 256);
      debug_line("WEB_name", web_address_table.name[k]);
      debug_line("WEB_address", web_address_table.address[k]);
    }
    // Steps back to the line that ended the section, so that the outer loop tests it as a header.
    // At the end of the file it brings the index back to the last line, and the loop then stops.
    --i;
  }
}

void experimenter_pass(const std::vector<std::string>& lines) {
  Experimenter& e = experimenter;
  for_each_section(
      lines,
      experimenter_header,
      [&](const Section_Line& s) {
        // The value is taken for any key and used by the branch that matches. A key of no branch
        // is left for note_unused_keys to report.
        const std::string v = cut(value_of(s.text), 256);
        if (begins(s.lower, "name")) e.name = v;
        else if (begins(s.lower, "first_name")) {
          e.first_name = v;
          // A "?" stands for a text not given, and no initials are made from it or from an empty
          // text. The initials use the name held when this line is read, so the name line belongs
          // before first_name, the order in which the writer puts them. First name "Ann" and name
          // "Berg" give "A.B.".
          if (!begins(e.first_name, "?") && !begins(e.name, "?") && !e.first_name.empty() && !e.name.empty())
            e.experimenter_initials = lsu::u_case(e.first_name.substr(0, 1)) + "." + lsu::u_case(e.name.substr(0, 1)) + ".";
        } else if (begins(s.lower, "address")) e.address = v;
        else if (begins(s.lower, "email")) e.email = v;
        else if (begins(s.lower, "web")) e.web = v;
        else if (begins(s.lower, "team")) e.team = v;
        return true;
      });
  debug_line("USER_name", e.name);
  debug_line("USER_first_name", e.first_name);
  debug_line("USER_address", e.address);
  debug_line("USER_web", e.web);
  debug_line("USER_team", e.team);
}

// The temperature of a [DEVICE] value in kelvin as the CIF numbers give it,
// its standard uncertainty in brackets kept: "100", "100 K", "100K",
// "293(2) K"; empty when the text is no such temperature.
std::string kelvin_temperature(std::string text) {
  // "293(2) K" loses its unit and then the blank before it, which leaves "293(2)". A number
  // without a unit takes the same way and is read as kelvin.
  text = lsu::trim(text);
  if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) text = lsu::trim(text.substr(0, text.size() - 1));
  // Without a bracket the position is npos, and the next line then takes the whole text as the
  // number.
  const std::size_t bracket = text.find('(');
  const std::string number = text.substr(0, bracket);
  // Written as "not at least 0" so that a value that compares false with everything is refused
  // along with the negative ones.
  if (!calc_shell::decimal_number(number) || !(std::strtod(number.c_str(), nullptr) >= 0.0)) return "";
  // A bracket must close at the very end and hold one digit or more. "293(2)" has its bracket at 3
  // and a size of 6, the least allowed; "293()" is one short and is refused, as is "293(a)".
  if (bracket != std::string::npos &&
      (text.back() != ')' || text.size() < bracket + 3 ||
       text.substr(bracket + 1, text.size() - bracket - 2).find_first_not_of("0123456789") != std::string::npos))
    return "";
  return text;
}

// The wavelength of the [DEVICE] section and its line, taken once the
// [OPTIONS] have given the lock (0 for none).
float device_wavelength_given = 0.0f;
// Kept beside the wavelength because the lock is applied long after device_pass has ended, and its
// note must still name the right line.
int device_wavelength_line = 0;

void device_pass(const std::vector<std::string>& lines) {
  Device_Settings& d = device;
  // Cleared at each reading, so a file without a usable wave line does not take over the
  // wavelength of the file read before it.
  device_wavelength_given = 0.0f;
  for_each_section(
      lines,
      device_header,
      [&](const Section_Line& s) {
        const std::string v = cut(value_of(s.text), 256);
        if (begins(s.lower, "diffracto")) d.diffracto = v;
        else if (begins(s.lower, "lab")) d.lab = v;
        else if (begins(s.lower, "radiation")) {
          // The beam named as the BEAM keyword names it.
          cs::Beam_Record named;
          // "?" and an empty value stand for no beam named and pass without a note. The record
          // filled by the call is not used here; apply_device_presets asks for the beam again and
          // takes it over.
          if (v != "?" && !v.empty() && !calc_shell::beam_of_word(lsu::u_case(v), named))
            note_value(s.number, s.text, "is none of X (X-rays), NEUT (neutrons) or ELEC (electrons)");
          else
            d.radiation = v;
        }
        else if (begins(s.lower, "wave")) {
          // A wavelength in angstrom above 0, taken as a WAVE line takes it.
          float w = 0.0f;
          // number_read has already made the note. Returning true goes on with the next line of
          // the section, where false would end the section.
          if (!number_read(s, w)) return true;
          if (!(w > 0.0f)) {
            note_value(s.number, s.text, "is no wavelength above 0");
            return true;
          }
          // The text is kept as written, for the CIF items and for saving, while the number is put
          // aside until [OPTIONS] has been read.
          d.wave = v;
          device_wavelength_given = w;
          device_wavelength_line = s.number;
        } else if (begins(s.lower, "temperature")) {
          // The first word of the value; a quoted value may hold blanks. The
          // CIF items take it as a temperature in kelvin: the number.
          std::string t = v;
          // With quotes the text between them is taken, so "100 K" in quotes reaches
          // kelvin_temperature with its unit. Without a closing quote the rest of the value is
          // taken.
          if (!t.empty() && (t[0] == '"' || t[0] == '\'')) {
            const std::size_t close = t.find(t[0], 1);
            t = t.substr(1, close == std::string::npos ? std::string::npos : close - 1);
          } else {
            // Without quotes the value ends at its first blank: 100 K gives "100", and the unit is
            // dropped here rather than in kelvin_temperature.
            t = t.substr(0, t.find(' '));
          }
          const std::string kelvin = kelvin_temperature(t);
          if (kelvin.empty()) note_value(s.number, s.text, "is no temperature in kelvin (100, 100 K, 293(2) K)");
          else d.measurement_temperature = cut(kelvin, 64);
        }
        return true;
      });
}

// Replaces the whole set of texts, not just the items of the diffractometer. Anything that must
// outlast a preset has to be written after this call. The argument is an index into the presets
// and is not checked.
void copy_preset(int block) { current_CIF_texts = CIF_text_presets[std::size_t(block)]; }

void device_debug_lines() {
  // Leaves early, so the helpers below need no test of their own.
  if (!debug_on()) return;
  const Device_Settings& d = device;
  debug_line("DEVICE_diffractometer", d.diffracto);
  debug_line("DEVICE_lab", d.lab);
  debug_line("DEVICE_radiation", d.radiation);
  debug_line("DEVICE_wave", d.wave);
  // The number is the place of the item in current_CIF_texts, so these lines show the texts as
  // they stand after the preset was copied.
  auto item = [](const char* label, int i) { debug_line(label, current_CIF_texts[std::size_t(i)]); };
  auto radiation = [&] {
    item("RADIATION_wavelength", 9);
    item("RADIATION_type", 10);
    item("RADIATION_source", 11);
    item("RADIATION_monochromator", 12);
    item("RADIATION_probe", 13);
  };
  // The flags set by apply_device_presets choose which items are listed and under which labels. A
  // diffractometer that none of the branches knows gets no measurement lines, only the computing
  // items below.
  if (d.device_APEX || d.device_D8_VENTURE) {
    item("MEASUREMENT_device_type", 15);
    item("MEASUREMENT_method", 16);
    item("MEASUREMENT_detector", 17);
    radiation();
  } else if (d.device_KCCD) {
    item("MEASUREMENT_device_type", 15);
    item("MEASUREMENT_method", 16);
    item("MEASUREMENT_device", 14);
    item("DIFFRACTION_source", 8);
    item("DIFFRACTION_detector", 17);
    item("DIFFRACTION_detector_area", 18);
    radiation();
  } else if (d.device_SAPHIRE || d.device_SUPERNOVA) {
    item("MEASUREMENT_device_type", 15);
    item("MEASUREMENT_method", 16);
    item("DIFFRACTION_detector", 17);
    item("DIFFRACTION_detector_area", 18);
    radiation();
  } else if (d.device_X2S) {
    item("MEASUREMENT_device_type", 15);
    item("MEASUREMENT_method", 16);
    item("MEASUREMENT_detector", 17);
    radiation();
  }
  // Listed for any diffractometer. These are the three places that apply_device_presets fills with
  // the computing texts of some devices.
  item("COMPUTING_data_collection", 21);
  item("COMPUTING_cell_refinement", 22);
  item("COMPUTING_data_reduction", 23);
}

}  // namespace

// The step after the [DEVICE] pass: beam, radiation type and the diffractometer's CIF texts.
void apply_device_presets() {
  Device_Settings& d = device;
  // Cleared before any call of set_anode_wavelength, because the tests further down read this flag
  // to learn whether an anode was chosen in this run.
  d.anode_selected = false;
  const std::string radiation = lsu::u_case(lsu::trim(d.radiation));
  // "?" means that no wavelength was given. A wavelength that was given has precedence: no anode
  // line is then looked up, here or in the branches for a device.
  const bool no_wave = lsu::trim(d.wave) == "?";
  // The beam named here is the beam of the BEAM keyword: its kind and its text.
  cs::device_wave_given = !no_wave;
  // Emptied first, so that an anode left from an earlier call does not stay when this beam has
  // none.
  cs::device_radiation_anode.clear();
  if (cs::Beam_Record named; calc_shell::beam_of_word(radiation, named)) {
    cs::current_beam = named;
    // Reached for X-rays without a given wavelength. The word handed on is the upper-case one,
    // such as "X_MO", the form that the device branches also use.
    if (named.beam_xrays && no_wave) set_anode_wavelength(radiation);
    if (d.anode_selected) cs::device_radiation_anode = radiation;
    calc_shell::flag("BEAM") = true;
  }
  if (begins(radiation, "X_MO")) current_CIF_texts[2] = "MoK\\a";
  else if (begins(radiation, "X_CU")) current_CIF_texts[2] = "CuK\\a";
  current_CIF_texts[4] = lsu::trim(d.wave);

  // Trimmed and in upper case, so the names below are written in upper case and match any spelling
  // in the file.
  const std::string name = lsu::u_case(lsu::trim(d.diffracto));
  // True when the device name begins with one of the heads, so a model number or a remark after
  // the name does no harm.
  auto any = [&](std::initializer_list<const char*> heads) {
    for (const char* h : heads)
      if (begins(name, h)) return true;
    return false;
  };
  // The first branch that fits is taken. Each one sets the flag of its device and copies a preset
  // whose index has to agree with the order of CIF_text_presets.
  if (any({"APEX"})) {
    d.device_APEX = true;
    copy_preset(0);
  } else if (any({"D8_VENTURE_CU", "D8V_CU", "D8 VENTURE CU", "D8V CU"})) {
    d.device_D8_VENTURE = d.device_D8_VENTURE_Cu = true;
    // The anode is part of the device's name here, so it replaces whatever the radiation key said.
    d.radiation = "X_Cu";
    if (no_wave) set_anode_wavelength("X_CU");
    copy_preset(5);
  } else if (any({"D8_VENTURE_MO", "D8V_MO", "D8 VENTURE MO", "D8V MO"})) {
    d.device_D8_VENTURE = d.device_D8_VENTURE_Mo = true;
    d.radiation = "X_Mo";
    if (no_wave) set_anode_wavelength("X_MO");
    copy_preset(6);
  } else if (name == "D8_VENTURE" || name == "D8 VENTURE" || name == "D8V") {
    d.device_D8_VENTURE = true;
    copy_preset(7);
  } else if (any({"KCCD"})) {
    d.device_KCCD = true;
    copy_preset(1);
  } else if (any({"SAPHIRE", "EXCALIBUR", "SAPPHIRE", "XCALIBUR"})) {
    // The Xcalibur with its Sapphire detector, by either name, spelt either way.
    d.device_SAPHIRE = true;
    copy_preset(4);
    // Must follow copy_preset, which would otherwise overwrite these three places, 21 to 23.
    for (int i = 0; i < 3; ++i) current_CIF_texts[std::size_t(21 + i)] = cut(SAPHIRE_computing_texts[std::size_t(i)], 80);
  } else if (any({"SUPERNOVA"})) {
    d.device_SUPERNOVA = true;
    copy_preset(2);
    for (int i = 0; i < 3; ++i) current_CIF_texts[std::size_t(21 + i)] = cut(SUPERNOVA_computing_texts[std::size_t(i)], 80);
  } else if (any({"X2S"})) {
    d.device_X2S = true;
    copy_preset(3);
  }
  // Zero tells the rest of the program that no anode line was chosen. The value is read after the
  // branches because those for a named anode may choose one.
  cs::device_wavelength = d.anode_selected ? cs::current_wavelength : 0.0f;
  device_debug_lines();
}

namespace {

void parameters_pass(const std::vector<std::string>& lines) {
  for_each_section(
      lines, parameters_header,
      [](const Section_Line& s) {
        // Stays null for a key of no branch, and the value is then not even read. Such a line gets
        // one note, from note_unused_keys, and not a second one about its number.
        float* target = nullptr;
        if (begins(s.lower, "i_sig")) target = &parameters.i_sig;
        else if (begins(s.lower, "threshold")) target = &parameters.threshold;
        else if (begins(s.lower, "d_min_a")) target = &parameters.d_min_a;
        else if (begins(s.lower, "d_max_a")) target = &parameters.d_max_a;
        float x = 0.0f;
        if (target && number_read(s, x)) *target = x;
        return true;
      });
  if (!debug_on()) return;
  write_debug_value_line("SEARCH_I_sig", rf::format_line("(F5.2,A)", parameters.i_sig,
                                                         "    ! sigma_I (used in the SEARCH_GROUP routine)"));
  write_debug_value_line("SEARCH_threshold",
                         rf::format_line("(F6.3,A)", parameters.threshold,
                                         "   ! I > threshold * I_max (used in the SEARCH_GROUP routine)"));
  // Printed with the connectivity wording. d_min_a is read and saved like its neighbours but has
  // no debug line.
  write_debug_value_line("CONNECTIVITY_dmax", rf::format_line("(F6.2,A)", parameters.d_max_a,
                                                              "    ! (in A) for connectivity calculations "));
}

void arrays_pass(const std::vector<std::string>& lines) {
  for_each_section(
      lines, arrays_header,
      [](const Section_Line& s) {
        // Returning true for other keys keeps the section going, so hkl_reflections need not be
        // its first line.
        if (!begins(s.lower, "hkl_reflections")) return true;
        float x = 0.0f;
        if (!number_read(s, x)) return true;
        if (x < 500000.0f) hkl_reflections = static_cast<int>(x);
        else if (x > 500000.0f) note_value(s.number, s.text, "is above the greatest number of reflections, 500000");
        return true;
      });
  if (debug_on())
    write_debug_value_line("Max_ref",
                           rf::format_line("(I10,A)", hkl_reflections, "    ! Max. number of hkl reflections in a file"));
}

void create_ins_pass(const std::vector<std::string>& lines) {
  for_each_section(
      lines, create_ins_header,
      [](const Section_Line& s) {
        const std::string v = value_of(s.text);
        if (begins(s.lower, "get_sample_id")) {
          yes_switch(create_ins.get_sample_id, s);
        } else if (begins(s.lower, "temperature")) {
          // The unit decides the scale, so it is looked for before the number is read. A value
          // with a K at its end is kelvin, any other is degrees Celsius.
          const bool kelvin = !v.empty() && (v.back() == 'K' || v.back() == 'k');
          float t = 0.0f;
          // The K is taken off first, since the number with its unit attached would not pass as
          // one word.
          if (!first_real(kelvin ? v.substr(0, v.size() - 1) : v, t)) {
            note_value(s.number, s.text, "is no temperature (20 in degrees Celsius, or 293K)");
            return true;
          }
          // Held in degrees Celsius: 293K gives 293 - 273 = 20, the same as a plain 20. The writer
          // saves the value without a unit, so it reads back unchanged.
          create_ins.temperature = kelvin ? t - 273.0f : t;
        } else if (begins(s.lower, "u_threshold")) {
          float u = 0.0f;
          if (number_read(s, u)) create_ins.u_threshold = u;
        }
        return true;
      });
  if (!debug_on()) return;
  write_debug_value_line("get sample_ID", create_ins.get_sample_id ? "             1     ! get sample_ID"
                                                                   : "             0     ! sample_ID = job");
  write_debug_value_line("temperature", rf::format_line("(F8.2,A)", create_ins.temperature, "  ! experimental temperature"));
  write_debug_value_line("U_threshold", rf::format_line("(F8.2,A)", create_ins.u_threshold,
                                                        "    ! atoms with Uiso > u_threshold are excluded"));
}

// One row drives three places: the reading of the key, the debug line and the saved key.
// note_unused_keys learns its keys from the same table.
struct File_Key {
  const char* key;
  // Indexes the arrays of command_line_files and selects the request in request_file.
  File_Kind kind;
  const char* label;
  const char* comment;
};

const File_Key File_Keys[] = {
    {"create_ace", ACE, "create_ACE", ".ACE file for Carine"},
    {"create_cel", CEL, "create_CEL", ".CEL file for PowderCELL"},
    {"create_cfl", CFL, "create_CFL", ".CFL file for TABULON"},
    {"create_tdw", TDW, "create_TDW", ".TDW file for Tridraw"},
    {"create_cif_pymol", CIF_PYMOL, "create_CIF_PYMOL", ".CIF file for PYMOL"},
    {"create_ins", INS, "create_INS", ".INS file for SHELXL"},
    {"create_pcr", PCR, "create_PCR", ".PCR file for Quarvel"},
    {"create_pat_prf", PAT_PRF, "create_PAT_PRF", ".PRF file for Quarvel"},
};

// The run-time request of a file kind that the settings switch on: the
// writers a structure file read from the command line runs.
void request_file(File_Kind kind) {
  // A new file kind needs a case here as well as a row in File_Keys; without it the key would be
  // read and saved but would ask for nothing.
  switch (kind) {
    case ACE: calc_shell::flag("CREATE_ACE") = true; break;
    case CEL: calc_shell::flag("CREATE_CEL") = true; break;
    case CFL: calc_shell::flag("CREATE_CFL") = true; break;
    case TDW: calc_shell::flag("CREATE_TDW") = true; break;
    // This kind is asked for through two variables of the shared state, where the others raise a
    // named flag.
    case CIF_PYMOL: cs::CIF_PYMOL_asked = cs::create_CIF_PYMOL = true; break;
    case INS: calc_shell::flag("CREATE_INS") = true; break;
    case PCR: calc_shell::flag("CREATE_PCR") = true; break;
    case PAT_PRF: calc_shell::flag("CREATE_PAT_PRF") = true; break;
  }
}

void command_line_pass(const std::vector<std::string>& lines) {
  for_each_section(
      lines, command_line_header,
      [](const Section_Line& s) {
        const std::string v = value_of(s.text);
        for (const File_Key& k : File_Keys) {
          if (!begins(s.lower, k.key)) continue;
          // A "no" is accepted and changes nothing, so it does not take back a file that was
          // already asked for.
          if (answer_read(s) && calc_shell::is_yes_answer(v)) {
            // create holds the answer that is saved and listed, and create_listed is set along
            // with it. request_file then passes the wish on to the run.
            command_line_files.create[k.kind] = command_line_files.create_listed[k.kind] = true;
            request_file(k.kind);
            // "create_pat_prf_1" and "create_pat_prf_out" begin with "create_pat_prf" and so match
            // the same row. They ask for the pattern file and, in addition, for keeping the output
            // of the run.
            if (k.kind == PAT_PRF && (begins(s.lower, "create_pat_prf_1") || begins(s.lower, "create_pat_prf_out")))
              command_line_files.keep_prf_run_output = true, calc_shell::flag("CREATE_PAT_PRF_OUT") = true;
          }
          // A line belongs to the first row that fits, also when its answer was refused.
          break;
        }
        return true;
      });
  if (!debug_on()) return;
  for (const File_Key& k : File_Keys)
    write_debug_value_line(k.label, switch_text(command_line_files.create[k.kind]) + k.comment);
}

void turn_debug_on(bool level_2, bool level_3) {
  // Remembered before the switch is set, so that the debug file is opened once even when several
  // debug keys stand in the section.
  const bool was_on = cs::debug_state.on;
  cs::debug_state.on = true;
  // The levels are raised but not lowered here: a plain debug line after debug_level_3 leaves
  // levels 2 and 3 on.
  if (level_2) cs::debug_state.level_2 = true;
  if (level_3) cs::debug_state.level_3 = true;
  if (!was_on) calc_shell::open_debug_file();
}

void options_pass(const std::vector<std::string>& lines) {
  Options& o = options;
  for_each_section(
      lines, options_header,
      [&](const Section_Line& s) {
        const std::string v = value_of(s.text);
        // Keys are matched by their beginnings, so where one key begins another the longer one
        // must be tested first, as with debug_level_3 and debug_level_2 before debug.
        const std::string& k = s.lower;
        float x = 0.0f;
        if (begins(k, "lock_wave_value")) {
          // Used at the end of the reading, when read_ini_settings_file hands on the wavelength of
          // [DEVICE]. That step therefore has to come after this pass.
          if (number_read(s, x)) cs::LOCK_wave_value = x;
        } else if (begins(k, "cif_format80")) no_switch(o.cif_format80, s);
        else if (begins(k, "include_res_file")) yes_switch(o.include_res_file, s);
        else if (begins(k, "include_hkl_file")) {
          // NO_HKL or INCLUDE_HKL on the command line has already settled this, and the key is
          // then passed over without looking at its answer.
          if (!command_line_files.hkl_inclusion_fixed) yes_switch(o.include_hkl_file, s);
        } else if (begins(k, "include_experimenter")) yes_switch(o.include_experimenter, s);
        else if (begins(k, "update_parameters")) no_switch(o.update_parameters, s);
        else if (begins(k, "html_report_header") || begins(k, "report_header")) no_switch(o.report_header, s);
        else if (begins(k, "report_logo_1")) o.report_logo_1 = cut(v, 256);
        else if (begins(k, "report_logo_2")) o.report_logo_2 = cut(v, 256);
        else if (begins(k, "expert_mode")) yes_switch(cs::expert_mode, s);
        else if (begins(k, "nexdist.out")) {
          // Counts only when expert mode is already on, from an earlier line or from before the
          // reading. expert_mode therefore has to stand above this key, and the writer puts it
          // there.
          if (cs::expert_mode) yes_switch(cs::keep_nexdist, s);
        } else if (begins(k, "debug_level_3")) {
          // Level 3 brings level 2 with it.
          if (answer_read(s) && calc_shell::is_yes_answer(v)) turn_debug_on(true, true);
        } else if (begins(k, "debug_level_2")) {
          if (answer_read(s) && calc_shell::is_yes_answer(v)) turn_debug_on(true, false);
        } else if (begins(k, "debug")) {
          // Comes after the two level keys; tested earlier, this prefix would catch them and drop
          // their level.
          if (answer_read(s) && calc_shell::is_yes_answer(v)) turn_debug_on(false, false);
        } else if (begins(k, "hkl_statistics")) no_switch(o.hkl_statistics, s);
        else if (begins(k, "hkl_format")) {
          // The quotes go because a format may be written with them. The result is held twice, as
          // the option that is saved and as the format in the shared state.
          o.hkl_format = lsu::trim(calc_shell::remove_quotes(v));
          cs::hkl_file.format_text = o.hkl_format;
        } else if (begins(k, "skip_start_menu")) no_switch(cs::skip_start_menu, s);
        else if (begins(k, "pdp_cu")) no_switch(o.pdp_cu, s);
        else if (begins(k, "pdp_beam")) {
          // The first letter decides, so the saved word "neutrons" reads back as well as "N". Any
          // other value leaves the beam as it stands.
          if (!v.empty() && (v[0] == 'n' || v[0] == 'N')) o.pdp_beam = "neutrons";
        } else if (begins(k, "pdp_wave")) {
          if (number_read(s, x)) o.pdp_wave = x;
        } else if (begins(k, "cartesian_frame_type")) {
          // The frame of the Cartesian listings, as their CART_C and CART_A choose it.
          if (!v.empty() && (v[0] == 'c' || v[0] == 'C')) cs::choose_cartesian_frame('C');
        } else if (begins(k, "cif_torsion_limit")) {
          if (!number_read(s, x)) return true;
          // The size without its sign must stay below 180: 179.5 and -179.5 are taken, and 180 is
          // refused with a note.
          if (std::fabs(x) < 180.0f) o.CIF_torsion_limit = x;
          else note_value(s.number, s.text, "is no torsion limit below 180 degrees");
        }
        return true;
      });
  if (!debug_on()) return;
  write_debug_value_line("LOCK_wave_value", rf::format_line("(F6.3,A)", cs::LOCK_wave_value, "   ! "));
  write_debug_value_line("CIF_format80", switch_text(o.cif_format80));
  write_debug_value_line("CIF_torsion_limit", rf::format_line("(F6.2,A)", o.CIF_torsion_limit, "   ! "));
  write_debug_value_line("Include_RES_file", switch_text(o.include_res_file));
  write_debug_value_line("Include_HKL_file", switch_text(o.include_hkl_file));
  write_debug_value_line("Update_parameters", switch_text(o.update_parameters));
  write_debug_value_line("Report_header", switch_text(o.report_header));
  write_debug_value_line("Report_logo_1", o.report_logo_1 + "   ! ");
  write_debug_value_line("Report_logo_2", o.report_logo_2 + "   ! ");
  write_debug_value_line("Expert_mode", switch_text(cs::expert_mode));
  if (cs::expert_mode) write_debug_value_line("Keep nexdist.out", switch_text(cs::keep_nexdist));
  if (cs::debug_state.level_3) write_debug_value_line("Debug_mod_level_3", switch_text(true));
  else if (cs::debug_state.level_2) write_debug_value_line("Debug_mod_level_2", switch_text(true));
  write_debug_value_line("Skip_start_menu", switch_text(cs::skip_start_menu));
  write_debug_value_line("hkl_statistics", switch_text(o.hkl_statistics));
  write_debug_value_line("hkl_format", o.hkl_format + "   ! ");
  write_debug_value_line("cartesian_frame_type", cs::cartesian_frame_text.substr(0, 1) + "   ! ");
  if (cs::expert_mode) {
    write_debug_value_line("Ka1 Cu for pdp simulation", switch_text(o.pdp_cu));
    write_debug_value_line("Pattern simulation", o.pdp_beam == "neutrons" ? "N  ! Neutrons" : "X  ! X-rays");
    write_debug_value_line("Pattern simulation", rf::format_line("(F10.5,A)", o.pdp_wave, "   ! wavelength"));
  }
}

// Pairs a key without its beam prefix with the field it sets. A pointer to a member lets the same
// table serve both the X-ray and the neutron set.
struct Pattern_Key {
  const char* key;
  float Pattern_Set::*member;
};

// The order matters for the debug lines: pattern_pass has two lists of ten labels that go by
// position in this table. An entry added or moved here needs the same change there.
const Pattern_Key Pattern_Keys[] = {
    {"profile_u", &Pattern_Set::u},           {"profile_v", &Pattern_Set::v},
    {"profile_w", &Pattern_Set::w},           {"profile_eta0", &Pattern_Set::eta0},
    {"profile_eta1", &Pattern_Set::eta1},     {"pattern_step", &Pattern_Set::step},
    {"pattern_xmin", &Pattern_Set::xmin},     {"pattern_xmax", &Pattern_Set::xmax},
    {"pattern_background", &Pattern_Set::background}, {"pattern_scale", &Pattern_Set::scale},
};

void pattern_pass(const std::vector<std::string>& lines) {
  for_each_section(
      lines, pattern_header,
      [](const Section_Line& s) {
        for (const char beam : {'x', 'n'}) {
          Pattern_Set& set = beam == 'x' ? x_pattern : n_pattern;
          for (const Pattern_Key& k : Pattern_Keys) {
            // The beam letter is put before the key: "x_profile_u = 0.05" sets u of x_pattern, and
            // "n_profile_u" sets u of n_pattern.
            if (!begins(s.lower, std::string(1, beam) + "_" + k.key)) continue;
            float x = 0.0f;
            if (number_read(s, x)) set.*(k.member) = x;
            // Leaves both loops at once and goes on with the next line, also when the number was
            // refused.
            return true;
          }
        }
        return true;
      });
  if (!debug_on()) return;
  const char* x_labels[] = {"X_profile_U", "X_profile_V", "X_profile_W", "X_profile_eta0", "X_profile_eta1",
                            "Pattern step", "Pattern Xmin", "Pattern Xmax", "X_pattern background", "X_pattern scale"};
  const char* n_labels[] = {"N_profile_U", "N_profile_V", "N_profile_W", "N_profile_eta0", "N_profile_eta1",
                            "Pattern step", "Pattern Xmin", "Pattern Xmax", "Neutron pattern background",
                            "Neutron pattern scale"};
  for (int i = 0; i < 10; ++i) write_debug_value_line(x_labels[i], rf::format_line("(F10.5)", x_pattern.*(Pattern_Keys[i].member)));
  for (int i = 0; i < 10; ++i) write_debug_value_line(n_labels[i], rf::format_line("(F10.5)", n_pattern.*(Pattern_Keys[i].member)));
}

void user_matrices_pass(const std::vector<std::string>& lines) {
  User_Matrix_Table& t = user_matrix_table;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!matrices_header(lines[i])) continue;
    // Set back at each header, so a later section starts the count anew. The matrices and labels
    // themselves stay until a line replaces them.
    t.count = 0;
    for (++i; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      // Counted from 1, for the notes. This pass walks the raw lines itself, because it needs the
      // text after the "!" that prepare cuts off.
      const int number = int(i + 1);
      if (lsu::is_blank(line) || line.find('=') == std::string::npos) break;
      // The key in whatever column it begins, as the other sections' keys.
      const std::string key = lsu::adjustl(line);
      // Four letters and one digit are enough to recognise the key, and taking no more than the
      // line holds keeps a short line in range.
      const std::string head = lsu::l_case(key.substr(0, std::min<std::size_t>(5, key.size())));
      if (!begins(head, "mat_")) continue;
      // The size is tested first, so that head[4] exists when it is looked at. For "mat_7 = ..."
      // the digit is out of range, and the line is noted and passed over.
      if (head.size() < 5 || head[4] < '1' || head[4] > '5') {
        note_line(number, "\"" + key_as_written(line) + "\" is no matrix of [USER TRANSFORMATION MATRICES] (mat_1 to "
                          "mat_5): the line is not used");
        continue;
      }
      // Each matrix is held with its own label, in the place its number
      // gives, whatever the order of the lines: USER_MAT n, the listings and
      // the labels name the same matrix.
      const int m = head[4] - '1';
      // Collected apart from the table, so a line that breaks off leaves the matrix held before it
      // untouched.
      std::array<float, 9> values{};
      std::string numbers = line.substr(line.find('=') + 1);
      numbers = numbers.substr(0, numbers.find('!'));
      int n = 0;
      // Numbers may be parted by blanks, commas or tabs. The loop ends at nine numbers, at the end
      // of the text or at the first word that is no number, so n tells how many were read in a row
      // and anything after the ninth is ignored.
      for (std::size_t p = 0; n < 9;) {
        const std::size_t start = numbers.find_first_not_of(" ,\t", p);
        if (start == std::string::npos) break;
        const std::size_t end = numbers.find_first_of(" ,\t", start);
        if (!first_real(numbers.substr(start, end - start), values[std::size_t(n)])) break;
        ++n;
        // After the last word this is npos, and the next search from there finds nothing, which
        // ends the loop.
        p = end;
      }
      if (n == 9) {
        t.matrix[std::size_t(m)] = values;
      } else {
        note_line(number, "\"" + key_as_written(line) + "\" gives " + std::to_string(n) +
                              " numbers where a matrix has 9: the matrix is not used");
        continue;
      }
      // The highest number seen, not how many matrices were read: a file with only mat_3 gives a
      // count of 3, and places 1 and 2 keep what they held.
      t.count = std::max(t.count, m + 1);
      const std::size_t bang = line.find('!');
      std::string& label = t.label[std::size_t(m)];
      // Remains when the "!" is the last character of the line and no label follows it.
      label = "?";
      // Without a comment the line itself, from its key on, serves as the label.
      if (bang == std::string::npos) label = cut(key, 256);
      else if (bang + 1 < lsu::trim(line).size()) label = cut(lsu::adjustl(line.substr(bang + 1)), 256);
    }
    --i;
  }
  // The user matrices as entries 35 to 39 of the transformation list.
  cs::user_matrix_count = t.count;
  for (int k = 0; k < 5; ++k) cs::user_matrix_names[std::size_t(k)] = t.label[std::size_t(k)];
  for (int k = 0; k < 5; ++k) {
    // The nine numbers are stored row by row from 0, while the matrices of the list count rows and
    // columns from 1. Row 2, column 3 is number 3 * 1 + 3 - 1 = 5. All five places are copied,
    // also those above the count.
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) cs::matrix_list(35 + k)(r, c) = t.matrix[std::size_t(k)][std::size_t(3 * (r - 1) + c - 1)];
  }
  if (!debug_on()) return;
  for (int k = 0; k < t.count; ++k) {
    const auto& a = t.matrix[std::size_t(k)];
    write_debug_value_line("User matrix #" + rf::format_line("(I2)", k + 1),
                           user_matrix_values(a, 4, false) + "   ! " + lsu::trim(t.label[std::size_t(k)]));
  }
}

void user_shortcuts_pass(const std::vector<std::string>& lines) {
  User_Shortcut_Table& t = user_shortcut_table;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!shortcuts_header(lines[i])) continue;
    t.count = 0;
    for (++i; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const std::size_t eq = line.find('=');
      // The tenth shortcut is the last one. A blank line or a line without "=" ends the section
      // before that.
      if (lsu::is_blank(line) || eq == std::string::npos || t.count == 10) break;
      const std::size_t bang = line.find('!');
      // The comment is cut off only when its "!" stands after the "=", which also keeps the length
      // of the piece from going below zero.
      const std::string command = bang != std::string::npos && bang > eq ? line.substr(eq + 1, bang - eq - 1) : line.substr(eq + 1);
      const std::size_t k = std::size_t(t.count++);
      // Name and command are each cut to 32 bytes. Both keep their case.
      t.name[k] = cut(lsu::adjustl(line.substr(0, eq)), 32);
      t.command[k] = cut(lsu::adjustl(command), 32);
    }
    // Goes back to the line that ended the section, which may be the next header.
    --i;
  }
  if (!debug_on()) return;
  for (int k = 0; k < t.count; ++k)
    write_debug_value_line("User shortcut #" + rf::format_line("(I2)", k + 1),
                           t.name[std::size_t(k)] + " = " + t.command[std::size_t(k)]);
}

void programs_pass(const std::vector<std::string>& lines) {
  Structure_Programs& p = structure_programs;
  struct Key {
    const char* key;
    // Points into structure_programs, so storing the value through a row changes the shared
    // settings directly.
    std::string* value;
    const char* label;
  };
  const Key keys[] = {
      {"structure_solution_name", &p.structure_solution_name, "Structure_solution_name"},
      {"structure_solution_reference", &p.structure_solution_reference, "Structure_solution_reference"},
      {"structure_solution_cif_ref", &p.structure_solution_cif_ref, "Structure_solution_cif_ref"},
      {"structure_refinement_name", &p.structure_refinement_name, "Structure_refinement_name"},
      {"structure_refinement_reference", &p.structure_refinement_reference, "Structure_refinement_reference"},
      {"structure_refinement_cif_ref", &p.structure_refinement_cif_ref, "Structure_refinement_cif_ref"},
      {"absorption_correction_name", &p.absorption_correction_name, "Absorption_correction_name"},
      {"absorption_correction_reference", &p.absorption_correction_reference, "Absorption_correction_reference"},
      {"absorption_correction_cif_ref", &p.absorption_correction_cif_ref, "Absorption_correction_cif_ref"},
  };
  for_each_section(
      lines, programs_header,
      [&](const Section_Line& s) {
        for (const Key& k : keys) {
          // No key of this table begins another, so the order of the rows does not decide the
          // match.
          if (!begins(s.lower, k.key)) continue;
          *k.value = cut(value_of(s.text), 256);
          // The CIF texts are written as CIF values: quoted when they hold blanks.
          if (k.value == &p.structure_solution_cif_ref) current_CIF_texts[24] = lsu::trim(calc_shell::cif_column(*k.value, 0));
          // Compared by address to find out which row matched. The refinement reference fills
          // place 25 of the CIF texts, the solution reference place 24.
          if (k.value == &p.structure_refinement_cif_ref) current_CIF_texts[25] = lsu::trim(calc_shell::cif_column(*k.value, 0));
          break;
        }
        return true;
      });
  if (!debug_on()) return;
  for (const Key& k : keys) debug_line(k.label, *k.value);
  write_debug_value_line("", "");
  write_debug_value_line("", "");
}

// The keys of the sections read by key, as their passes take them (a line
// whose lower-case form begins with one), and the tests of their headers.
struct Keyed_Section {
  // The name used in the notes, which need not be the spelling in the file: a header "[USER]" is
  // reported as "[EXPERIMENTER]".
  const char* name;
  Header_Test header;
  // These must agree with what the passes accept. A key that a pass takes but that is absent here
  // would be used and still be reported as unused.
  std::vector<std::string> keys;
};

const std::vector<Keyed_Section>& keyed_sections() {
  // Built at the first call and kept. The pattern and command line keys come from the tables of
  // their passes, so a row added there is known here too; the keys written out below have to be
  // kept in step by hand.
  static const std::vector<Keyed_Section> sections = [] {
    std::vector<std::string> pattern;
    for (const char* beam : {"x_", "n_"})
      for (const Pattern_Key& k : Pattern_Keys) pattern.push_back(std::string(beam) + k.key);
    std::vector<std::string> command_line;
    for (const File_Key& k : File_Keys) command_line.push_back(k.key);
    return std::vector<Keyed_Section>{
        {"[EXPERIMENTER]", experimenter_header, {"name", "first_name", "address", "email", "web", "team"}},
        {"[DEVICE]", device_header, {"diffracto", "lab", "radiation", "wave", "temperature"}},
        {"[PARAMETERS]", parameters_header, {"i_sig", "threshold", "d_min_a", "d_max_a"}},
        {"[ARRAYS DIMENSIONS]", arrays_header, {"hkl_reflections"}},
        {"[CREATE INS]", create_ins_header, {"get_sample_id", "temperature", "u_threshold"}},
        {"[COMMAND LINE ARGUMENTS]", command_line_header, command_line},
        {"[OPTIONS]", options_header, {"lock_wave_value", "cif_format80", "include_res_file", "include_hkl_file", "include_experimenter",
          "update_parameters", "html_report_header", "report_header", "report_logo_1", "report_logo_2", "expert_mode",
          "nexdist.out", "debug", "hkl_statistics", "hkl_format", "skip_start_menu", "pdp_cu", "pdp_beam", "pdp_wave",
          "cartesian_frame_type", "cif_torsion_limit"}},
        {"[PATTERN SIMULATION]", pattern_header, pattern},
        {"[STRUCTURE PROGRAMS]", programs_header, {"structure_solution_name", "structure_solution_reference", "structure_solution_cif_ref",
          "structure_refinement_name", "structure_refinement_reference", "structure_refinement_cif_ref",
          "absorption_correction_name", "absorption_correction_reference", "absorption_correction_cif_ref"}},
    };
  }();
  return sections;
}

// The lines of the keyed sections that no key of theirs takes. A line that
// names an outside application is the application passes' own, in any section.
void note_unused_keys(const std::vector<std::string>& lines) {
  // A key line before the first section header belongs to no section.
  for (std::size_t j = 0; j < lines.size(); ++j) {
    // The first line that begins with "[" ends this check, whether or not the header is one that
    // the passes know.
    if (lsu::adjustl(lines[j]).starts_with('[')) break;
    const Section_Line s = prepare(lines[j]);
    // Blank lines and lines without "=" are no key lines and are passed over without a note.
    if (s.skip || ends_section(s)) continue;
    const std::string upper = lsu::u_case(s.text);
    static constexpr const char* applications[] = {"BROWSER", "EDITOR", "WORD", "PDFLATEX"};
    // external_application searches the whole file for these names, so such a line may well be in
    // use although no section holds it.
    if (std::any_of(std::begin(applications), std::end(applications),
                    [&](const char* a) { return upper.find(a) != std::string::npos; }))
      continue;
    const std::string key = lsu::trim(s.text.substr(0, s.text.find('=')));
    note_line(int(j + 1), "\"" + key + "\" stands before any section: the line is not used");
  }
  // Runs the same section walk as the passes, so a line is judged here as its own pass saw it.
  for (const Keyed_Section& section : keyed_sections())
    for_each_section(lines, section.header, [&](const Section_Line& s) {
      const std::string upper = lsu::u_case(s.text);
      for (const char* application : {"BROWSER", "EDITOR", "WORD", "PDFLATEX"})
        if (upper.find(application) != std::string::npos) return true;
      if (std::any_of(section.keys.begin(), section.keys.end(), [&](const std::string& k) { return begins(s.lower, k); }))
        return true;
      const std::string key = lsu::trim(s.text.substr(0, s.text.find('=')));
      std::string note = "\"" + key + "\" is no key of " + section.name + ": the line is not used";
      // The pattern section is a likely place to look for these two keys, and the note says where
      // they are read. The same hint appears for them in any keyed section but [OPTIONS].
      if (begins(s.lower, "pdp_beam") || begins(s.lower, "pdp_wave")) note += " (pdp_beam and pdp_wave are keys of [OPTIONS])";
      note_line(s.number, note);
      return true;
    });
}

// Where the settings file is looked for after the environment variables: the
// user's configuration folder.
std::string configuration_folder_file() {
  // XDG_CONFIG_HOME goes first; without it ".config" in the home folder is used. With HOME at
  // /home/u the result is /home/u/.config/tabulon/tabulon.ini. An empty result means that neither
  // variable is set.
  std::string folder = trim_env("XDG_CONFIG_HOME");
  if (folder.empty()) {
    const std::string home = trim_env("HOME");
    if (home.empty()) return "";
    folder = home + "/.config";
  }
  return folder + "/tabulon/tabulon.ini";
}

// At least two characters are asked for, so that a single quote mark is not taken for both the
// opening and the closing one.
bool quoted_with(std::string_view t, char q) { return t.size() >= 2 && t.front() == q && t.back() == q; }

// A folder named with a separator at its end, "/" or "\\", other than the root.
bool ends_with_separator(std::string_view folder) {
  return folder.size() > 1 && (folder.ends_with('/') || folder.ends_with('\\'));
}

}  // namespace

void read_ini_settings_file() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "read_ini_settings_file");
  // Emptied before the search for the file, so notes of an earlier reading do not remain when this
  // one ends early.
  unused_settings_lines.clear();
  // NO_HKL or INCLUDE_HKL on the command line fixes the inclusion of the
  // reflection file before the settings file is read: its key has no effect then.
  for (int i = 1; i <= runtime_system::command_argument_count(); ++i) {
    // Every argument is looked at, and when both words are given the later one decides.
    const std::string u = lsu::u_case(lsu::trim(runtime_system::get_command_argument(i)));
    if (u != "NO_HKL" && u != "INCLUDE_HKL") continue;
    options.include_hkl_file = u == "INCLUDE_HKL";
    command_line_files.hkl_inclusion_fixed = true;
  }
  Settings_Paths& p = paths;
  // 1. The calculator's folder and its style sheets.
  p.tabulon_folder = trim_env("TABULON");
  if (!p.tabulon_folder.empty()) {
    // The quotes go before the separator is looked for, since a closing quote would hide a
    // separator at the end.
    if (quoted_with(p.tabulon_folder, '"')) p.tabulon_folder = p.tabulon_folder.substr(1, p.tabulon_folder.size() - 2);
    if (ends_with_separator(p.tabulon_folder)) p.tabulon_folder.pop_back();
    p.tabulon_folder = lsu::trim(p.tabulon_folder);
    p.css_file_path = p.tabulon_folder + "/tabulon.css";
    p.report_css_file_path = p.tabulon_folder + "/tabulon_report.css";
  }
  // A function of its own because both branches below need it, each at its own point of the
  // search.
  auto lumeo = [&] {
    p.lumeo_folder = trim_env("LUMEO");
    if (!p.lumeo_folder.empty()) {
      if (ends_with_separator(p.lumeo_folder)) p.lumeo_folder.pop_back();
      p.lumeo_exe_path = lsu::trim(p.lumeo_folder) + "/lumeo.exe";
    }
  };
  // A settings file in the working folder wins over any folder named by a variable. The style
  // sheets still come from the TABULON folder.
  if (runtime_system::file_exists("tabulon.ini")) {
    p.ini_file_path = "tabulon.ini";
    lumeo();
  } else {
    if (!p.tabulon_folder.empty()) {
      const std::string& f = p.tabulon_folder;
      for (const char q : {'"', '\''}) {
        if (!quoted_with(f, q)) continue;
        const std::string open = f.substr(0, f.size() - 1);
        p.ini_file_path = open + "/tabulon.ini" + q;
        p.css_file_path = open + "/tabulon.css" + q;
        p.report_css_file_path = open + "/tabulon_report.css" + q;
      }
      // Set without asking whether the file exists. When TABULON is set, the later places are
      // therefore not tried, and a missing file there leads to the default values.
      if (p.ini_file_path.empty()) p.ini_file_path = f + "/tabulon.ini";
    }
    lumeo();
    // The Lumeo folder is tried when TABULON gave no path. As with TABULON, the existence of the
    // file is tested later.
    if (p.ini_file_path.empty() && !p.lumeo_folder.empty()) p.ini_file_path = lsu::trim(p.lumeo_folder) + "/tabulon.ini";
    if (p.ini_file_path.empty()) {
      const std::string own = configuration_folder_file();
      // This place is taken only when the file is there, so an absent file in the user's folder
      // does not lead to the message about a missing file.
      if (!own.empty() && runtime_system::file_exists(own)) p.ini_file_path = own;
    }
    // No place is known at all: the settings held stay as they are, nothing is read, and word of
    // it goes to the debug file alone.
    if (p.ini_file_path.empty() && p.lumeo_exe_path.empty()) {
      if (debug_on()) {
        write_debug_value_line("", "");
        write_debug_value_line("No environment variable defined for TABULON.", "");
        write_debug_value_line("", "");
      }
      return;
    }
    if (p.lumeo_exe_path.empty() && debug_on()) {
      write_debug_value_line("", "");
      write_debug_value_line("Lumeo not installed or wrong Lumeo environment variable.", "");
      write_debug_value_line("", "");
    }
  }
  if (debug_on()) {
    write_debug_value_line("", "");
    write_debug_value_line("TABULON_ini", p.ini_file_path);
    write_debug_value_line("TABULON_css", p.css_file_path);
    write_debug_value_line("TABULON_report_css", p.report_css_file_path);
    write_debug_value_line("", "");
    write_debug_value_line("Lumeo_path", p.lumeo_folder);
    write_debug_value_line("Lumeo_exe", p.lumeo_exe_path);
    write_debug_value_line("", "");
  }
  if (quoted_with(p.ini_file_path, '"')) p.ini_file_path = p.ini_file_path.substr(1, p.ini_file_path.size() - 2);
  std::vector<std::string> lines;
  // The empty path is ruled out first, then the existence, and only then is the unit opened; 0
  // from the open means success.
  const bool opened = !p.ini_file_path.empty() && runtime_system::file_exists(p.ini_file_path) &&
                      ru::open(ini_unit, p.ini_file_path, {.status = "old", .action = "read"}) == 0;
  if (!opened) {
    const std::string message = "!! " + lsu::trim(p.ini_file_path) + " does not exist. Default values will be used.";
    calc_shell::write_screen_and_log("");
    calc_shell::write_screen_and_log(message);
    calc_shell::write_screen_and_log("");
    // Part of going on without a file: the CIF texts are put to their defaults here because no
    // device pass will follow to set them.
    set_default_cif_texts();
    if (debug_on()) {
      write_debug_value_line("", "");
      write_debug_value_line(message, "");
      write_debug_value_line("", "");
      write_debug_default_settings();
    }
    // An empty path tells later code that no settings file was read, and lets a later call search
    // afresh.
    p.ini_file_path.clear();
    return;
  }
  // A read error ends the reading as the end of the file does.
  for (std::string line; ru::read_line(ini_unit, line) == 0;) lines.push_back(line.substr(0, std::min<std::size_t>(256, line.size())));
  // The unit is free again before the passes start: they work on the lines in memory, and
  // write_ini_settings_file uses the same unit number.
  ru::close(ini_unit);

  // Must come before the first pass, together with the name below, because the passes add notes
  // from here on.
  line_notes.clear();
  file_named = lsu::trim(p.ini_file_path);
  External_Applications& a = applications;
  external_application(lines, "BROWSER", a.browser, a.BROWSER_found);
  external_application(lines, "EDITOR", a.editor, a.EDITOR_found);
  external_application(lines, "WORD", a.word, a.WORD_found);
  external_application(lines, "PDFLATEX", a.pdflatex, a.PDFLATEX_found);
  web_address_pass(lines);
  experimenter_pass(lines);
  device_pass(lines);
  // Needs the [DEVICE] values and replaces the whole set of CIF texts, so it stands between
  // device_pass and programs_pass, which puts the program references into two of them.
  apply_device_presets();
  parameters_pass(lines);
  arrays_pass(lines);
  create_ins_pass(lines);
  command_line_pass(lines);
  options_pass(lines);
  // The wavelength of the [DEVICE] section, locked to an anode line as a
  // WAVE line is, with the lock that the [OPTIONS] give.
  if (device_wavelength_given > 0.0f) {
    device.measurement_wavelength = device_wavelength_given;
    // A text that comes back is reported as a note on the wave line; an empty one needs no note.
    if (const std::string lock = calc_shell::take_wavelength(device_wavelength_given); !lock.empty())
      note_line(device_wavelength_line, lock);
  }
  pattern_pass(lines);
  user_matrices_pass(lines);
  user_shortcuts_pass(lines);
  programs_pass(lines);
  // Runs after the passes but reads the lines anew, so it does not depend on what they stored.
  note_unused_keys(lines);
  // Brings the notes into the order of the file. A stable sort keeps several notes on one line in
  // the order in which they were made.
  std::stable_sort(line_notes.begin(), line_notes.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [number, note] : line_notes) unused_settings_lines.push_back(note);
  line_notes.clear();
}

void say_unused_settings_lines() {
  // Without notes not even the blank lines around them are written.
  if (unused_settings_lines.empty()) return;
  calc_shell::write_screen_and_log("");
  for (const std::string& line : unused_settings_lines) calc_shell::write_screen_and_log(line);
  calc_shell::write_screen_and_log("");
  // Emptied once said, so a second call repeats nothing.
  unused_settings_lines.clear();
}

// ------------------------------------------------------- saving the settings

bool write_ini_settings_file(std::string_view path) {
  // The same unit as for reading, which is free because the reader closes it before its passes
  // run.
  const int unit = ini_unit;
  // Written beside the target and renamed over it once complete.
  const std::string target = runtime_system::native_path(lsu::trim(path));
  // The new file lies in the folder of the target, so the rename at the end stays within one
  // folder and need not copy anything.
  const std::string fresh = target + ".new";
  // Failure here leaves the target as it was, since nothing has touched it yet.
  if (ru::open(unit, fresh, {.status = "replace", .action = "write"}) != 0) return false;
  std::vector<std::string> out;
  // The lines are gathered in memory first and written in one loop at the end, which leaves a
  // single place to check for write errors.
  auto key = [&](std::string_view k, std::string_view v) { out.push_back(std::string(k) + " = " + lsu::trim(v)); };
  auto real = [&](std::string_view k, float v) { key(k, rf::free_form(v)); };
  auto yes = [&](std::string_view k, bool v) { key(k, v ? "1" : "0"); };
  const External_Applications& a = applications;
  out.push_back("[EXTERNAL APPLICATIONS]");
  // An application without a command gets no line.
  if (!a.browser.empty()) key("browser", a.browser);
  if (!a.editor.empty()) key("editor", a.editor);
  if (!a.word.empty()) key("word", a.word);
  if (!a.pdflatex.empty()) key("pdflatex", a.pdflatex);
  out.push_back("");
  out.push_back("[WEB ADDRESS]");
  for (int i = 0; i < web_address_table.count; ++i)
    if (!web_address_table.name[std::size_t(i)].empty())
      out.push_back(web_address_table.name[std::size_t(i)] + "= " + web_address_table.address[std::size_t(i)]);
  out.push_back("");
  const Experimenter& e = experimenter;
  out.push_back("[EXPERIMENTER]");
  key("name", e.name);
  key("first_name", e.first_name);
  key("address", e.address);
  key("email", e.email);
  key("web", e.web);
  key("team", e.team);
  out.push_back("");
  out.push_back("[DEVICE]");
  key("diffractometer", device.diffracto);
  key("lab", device.lab);
  key("radiation", device.radiation);
  // A "?" would come back as a value that is no number and bring a note at the next reading, so
  // the key is left out instead.
  if (lsu::trim(device.wave) != "?") key("wave", device.wave);
  key("temperature", device.measurement_temperature);
  out.push_back("");
  out.push_back("[PARAMETERS]");
  real("i_sig", parameters.i_sig);
  real("threshold", parameters.threshold);
  real("d_min_a", parameters.d_min_a);
  real("d_max_a", parameters.d_max_a);
  out.push_back("");
  out.push_back("[ARRAYS DIMENSIONS]");
  // Written as a plain whole number, which the reader takes through its free-format number and
  // cuts back to an int.
  key("hkl_reflections", std::to_string(hkl_reflections));
  out.push_back("");
  out.push_back("[CREATE INS]");
  yes("get_sample_id", create_ins.get_sample_id);
  // In degrees Celsius and without a unit, which create_ins_pass reads as Celsius again.
  real("temperature", create_ins.temperature);
  real("u_threshold", create_ins.u_threshold);
  out.push_back("");
  out.push_back("[COMMAND LINE ARGUMENTS]");
  // The same table as in command_line_pass gives the keys, so each saved key is one that the pass
  // knows.
  for (const File_Key& k : File_Keys) yes(k.key, command_line_files.create[k.kind]);
  // Written only when it is on. On reading, this key also switches on the pattern file itself.
  if (command_line_files.keep_prf_run_output) yes("create_pat_prf_out", true);
  out.push_back("");
  const Options& o = options;
  out.push_back("[OPTIONS]");
  // The debug keys are not among those saved here, so a debug run is not carried over into the
  // saved file.
  real("lock_wave_value", cs::LOCK_wave_value);
  yes("cif_format80", o.cif_format80);
  yes("include_res_file", o.include_res_file);
  yes("include_hkl_file", o.include_hkl_file);
  yes("include_experimenter", o.include_experimenter);
  yes("update_parameters", o.update_parameters);
  yes("report_header", o.report_header);
  key("report_logo_1", o.report_logo_1);
  key("report_logo_2", o.report_logo_2);
  // Must come before nexdist.out, which the reader accepts only once expert mode is on.
  yes("expert_mode", cs::expert_mode);
  yes("nexdist.out", cs::keep_nexdist);
  yes("hkl_statistics", o.hkl_statistics);
  key("hkl_format", o.hkl_format);
  yes("skip_start_menu", cs::skip_start_menu);
  yes("pdp_cu", o.pdp_cu);
  key("pdp_beam", o.pdp_beam);
  real("pdp_wave", o.pdp_wave);
  // The first letter is enough, since the reader looks at no more than that.
  key("cartesian_frame_type", cs::cartesian_frame_text.substr(0, 1));
  // The capitals do no harm: the reader compares keys in lower case.
  real("CIF_torsion_limit", o.CIF_torsion_limit);
  out.push_back("");
  out.push_back("[PATTERN SIMULATION (Pseudo-Voigt profile)]");
  for (const char beam : {'x', 'n'})
    for (const Pattern_Key& k : Pattern_Keys)
      real(std::string(1, beam) + "_" + k.key, (beam == 'x' ? x_pattern : n_pattern).*(k.member));
  out.push_back("");
  out.push_back("[USER TRANSFORMATION MATRICES]");
  // Goes up to the highest matrix number used, so a place below it that the file did not give is
  // written with the values it holds.
  for (int k = 0; k < user_matrix_table.count; ++k) {
    std::string line = "mat_" + std::to_string(k + 1) + " =";
    for (float v : user_matrix_table.matrix[std::size_t(k)]) line += " " + lsu::trim(rf::free_form(v));
    // The label follows a "!", where user_matrices_pass looks for it.
    out.push_back(line + " ! " + user_matrix_table.label[std::size_t(k)]);
  }
  out.push_back("");
  out.push_back("[USER SHORTCUTS]");
  for (int k = 0; k < user_shortcut_table.count; ++k)
    out.push_back(user_shortcut_table.name[std::size_t(k)] + " = " + user_shortcut_table.command[std::size_t(k)]);
  out.push_back("");
  // Only the references the user changed: a CIF reference read from the file
  // also replaces its CIF text.
  const Structure_Programs& s = structure_programs;
  const Structure_Programs start = default_structure_programs();
  out.push_back("[PROGRAMS]");
  auto program = [&](const char* k, const std::string Structure_Programs::*m) {
    // The reader fills CIF texts 24 and 25 from the references it finds. A default written out
    // here would thus replace the text of a preset at the next reading.
    if (s.*m != start.*m) key(k, s.*m);
  };
  program("structure_solution_name", &Structure_Programs::structure_solution_name);
  program("structure_solution_reference", &Structure_Programs::structure_solution_reference);
  program("structure_solution_cif_ref", &Structure_Programs::structure_solution_cif_ref);
  program("structure_refinement_name", &Structure_Programs::structure_refinement_name);
  program("structure_refinement_reference", &Structure_Programs::structure_refinement_reference);
  program("structure_refinement_cif_ref", &Structure_Programs::structure_refinement_cif_ref);
  program("absorption_correction_name", &Structure_Programs::absorption_correction_name);
  program("absorption_correction_reference", &Structure_Programs::absorption_correction_reference);
  program("absorption_correction_cif_ref", &Structure_Programs::absorption_correction_cif_ref);
  bool ok = true;
  // After the first failed write ok stays false, and the remaining lines are not tried.
  for (const std::string& line : out) ok = ok && ru::write_line(unit, line) == 0;
  // A failed write removes the new file and leaves the old settings in place.
  if (ru::close(unit, ok ? "keep" : "delete") != 0 || !ok) return false;
  std::error_code ec;
  // The form with an error code reports a failure through ec and not by an exception, so the
  // caller learns of it from the returned false.
  std::filesystem::rename(fresh, target, ec);
  return !ec;
}

}  // namespace calc_settings
