// Completion of an archive CIF: the archive is copied line by line into
// archive_tabulon.cif, the formulas as one value each, the items it leaves
// unknown or lacks with the calculator's values (a value it gives stays),
// missing blocks (header box, authors, operators, absorption, SQUEEZE,
// diffractometer, SHELXL files, end line) are inserted, and the main loops
// are re-aligned in fixed columns with their decimal points lined up.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "calc_cifout.h"
#include "calc_io.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "io_list_items.h"
#include "latx_cif_values.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace calc_io {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
namespace st = calc_settings;
using calc_shell::write_screen_and_log;

namespace {

constexpr int results_unit = 41, output_unit = calc_cifout::archive_output_unit, shelx_unit = 22;

bool contains(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

// A line that gives the item itself, not one whose name holds it.
bool gives_item(std::string_view line, std::string_view item) {
  const std::string head = lsu::adjustl(line);
  return head.starts_with(item) &&
         (head.size() == item.size() || std::isspace(static_cast<unsigned char>(head[item.size()])));
}

void out(std::string_view text) { calc_cifout::write_line_to_unit(output_unit, text); }

bool next_line(int unit, std::string& line) {
  if (ru::read_line(unit, line) != 0) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 256) line.resize(256);
  return true;
}

// The archive's lines read forward; the line read last may be handed back,
// for the pass to look at again.
struct Archive_Lines {
  const std::vector<std::string>& lines;
  std::size_t next = 0;
  bool get(std::string& line) {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  }
  void unget() { --next; }
};

// The first word of a CIF line in lower case, when it is not quoted; empty
// for a blank or comment line and for a value in quotes.
std::string first_word(const std::string& line) {
  std::vector<latx_cif_values::Cif_Word> words;
  latx_cif_values::cif_words(line, words);
  return words.empty() || words[0].quoted ? std::string() : lsu::l_case(words[0].text);
}

// Whether the line begins with a data name, "loop_", a data block or save
// frame, the words that end the values of a loop.
bool ends_loop_values(const std::string& line) {
  if (line.starts_with(';')) return false;
  const std::string w = first_word(line);
  return w.starts_with('_') || w == "loop_" || w.starts_with("data_") || w.starts_with("save_") || w == "global_" ||
         w == "stop_";
}

// Copies a text field (its opening line read) through its closing ";" line.
void copy_text_field(Archive_Lines& in, const std::string& opening) {
  out(opening);
  for (std::string line; in.get(line);) {
    out(line);
    if (line.starts_with(';')) return;
  }
}

// Whether a line holds a value rather than an item, a loop or a comment.
bool value_line(const std::string& line) {
  const std::string t = lsu::adjustl(line);
  return !lsu::is_blank(t) && t[0] != '_' && t[0] != '#' && t.compare(0, 5, "loop_") != 0 &&
         t.compare(0, 5, "data_") != 0;
}

// The value of an item whose line holds its name alone (in any case), a text
// field or the value on the next line, copied or dropped.
void take_value(Archive_Lines& in, const std::string& line, std::string_view item, bool copy) {
  if (lsu::l_case(lsu::trim(lsu::adjustl(line))) != lsu::l_case(item)) return;
  std::string next;
  if (!in.get(next)) return;
  if (next.starts_with(';')) {
    if (copy) return copy_text_field(in, next);
    for (std::string field; in.get(field) && !field.starts_with(';');) {
    }
  } else if (!value_line(next)) {
    in.unget();
  } else if (copy) {
    out(next);
  }
}
void drop_value(Archive_Lines& in, const std::string& line, std::string_view item) { take_value(in, line, item, false); }

// Whether the line holds one data name and nothing else, as a loop header does.
bool name_alone(const std::string& line) {
  std::vector<latx_cif_values::Cif_Word> words;
  latx_cif_values::cif_words(line, words);
  return words.size() == 1 && !words[0].quoted && words[0].text.starts_with('_');
}

// An item line: the name padded to 40 characters and the trimmed value.
void item_line(std::string_view name, std::string_view value) { out(lsu::fit_width(name, 40) + lsu::trim(value)); }

// A text followed by blanks so that a "#" stands in column 78 (at least one blank before it).
std::string boxed(const std::string& text) {
  return text.size() >= 77 ? text + " #" : text + std::string(77 - text.size(), ' ') + "#";
}

// The items laid out by a layout text ("a5,a3,1x,a12,..."): aW writes the item
// padded to W (a longer one whole, followed by a blank), nX n blanks; writing
// stops after the last item. Empty when the items do not all find a column.
std::string lay_out(const std::vector<std::string>& items, const std::string& layout) {
  std::string row;
  std::size_t next = 0;
  std::size_t start = 0;
  while (start <= layout.size() && next < items.size()) {
    const std::size_t comma = layout.find(',', start);
    const std::string token = layout.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? layout.size() + 1 : comma + 1;
    if (token.empty()) continue;
    if (token[0] == 'a') {
      row += calc_shell::cif_column(items[next++], std::size_t(std::stoi(token.substr(1))));
    } else {
      const std::string n = token.substr(0, token.size() - 1);
      row += std::string(n.empty() ? 1 : std::size_t(std::stoi(n)), ' ');
    }
  }
  return next < items.size() ? std::string() : row;
}

// Replaces "V" in a layout by the column specs.
std::string with_specs(std::string layout, const std::string& specs) {
  const std::size_t v = layout.find('V');
  return v == std::string::npos ? layout : layout.replace(v, 1, specs);
}

// The layout of an atomic-site row, empty when none fits it.
std::string atom_site_layout(const std::vector<std::string>& items) {
  const Atom_Site_Fields& f = atom_site_field;
  const int n = nb_atom_site_fields, t = f.type_symbol;
  const bool t2 = t == 2, tn = t == n;
  if (!t2 && !tn) return "";
  auto one_char = [&](int column) {
    return column > 0 && column <= int(items.size()) && lsu::trim(items[std::size_t(column - 1)]).size() == 1;
  };
  const bool occ1 = one_char(f.occupancy), mult1 = one_char(f.symmetry_multiplicity);
  if (f.refinement_flags == 0) {
    if (n != 11) return "";
    if (t2) return occ1 ? "a5,a3,V,a5,a2,a5,a3,a2" : "a5,a3,V,a5,a10,a5,a3,a2";
    return occ1 ? "a5,V,a5,a2,a5,a3,a2,a3" : "a5,V,a5,a7,a5,a3,a2,a3";
  }
  if (f.refinement_flags > int(items.size())) return "";
  const bool p = contains(items[std::size_t(f.refinement_flags - 1)], "P");
  const std::string occ = p ? "a10" : "a2", flags = p ? "a4" : "a3";
  const std::string head = t2 ? "a5,a3,V,a5," + occ : "a5,V,a5," + occ, tail = t2 ? "" : ",a3";
  if (n == 12) return head + ",a5," + flags + ",a2,a2" + tail;
  return head + (mult1 ? ",a2" : ",a3") + ",a5," + flags + ",a2,a2" + tail;
}

// The items of rows from..from+count-1 (1-based) of a row, for the column specs.
std::vector<std::string> items_from(const std::vector<std::string>& items, int from, int count) {
  std::vector<std::string> part;
  for (int i = from; i < from + count && i >= 1 && i <= int(items.size()); ++i) part.push_back(items[std::size_t(i - 1)]);
  return part;
}

enum class Loop { atom_type, atom_site, aniso, bond, angle, torsion, hbond };

// The laid-out row of a loop, or the row itself when it cannot be laid out.
std::string loop_row(Loop kind, const std::string& line) {
  const std::string row = kind == Loop::aniso ? lsu::adjustl(line) : line;
  std::vector<std::string> items = split_CIF_row(row, row.size());
  // A row of another count of items than the layout's is copied as it is:
  // laying out part of it would lose the rest.
  auto fixed = [&](std::size_t count, const std::string& layout) { return items.size() == count ? lay_out(items, layout) : line; };
  auto rule80 = [&](const std::string& laid, const std::string& original) {
    if (laid.empty()) return original;
    return lsu::trim(laid).size() <= 80 || st::options.cif_format80 ? laid : original;
  };
  switch (kind) {
    case Loop::atom_type: {
      if (items.size() < 4 || items.size() > 5) return line;
      // The reference follows the four items on the row; SHELXL writes it on a
      // line of its own (quoted symbols on the row), which is copied as it is.
      std::size_t at = 0;
      for (int word = 0; word < 4 && at < line.size(); ++word) {
        at = line.find_first_not_of(" ,\t", at);
        if (at == std::string::npos) break;
        if (line[at] == '\'' || line[at] == '"') {
          const char quote = line[at];
          std::size_t end = at + 1;
          while ((end = line.find(quote, end)) != std::string::npos && end + 1 < line.size() && line[end + 1] != ' ' &&
                 line[end + 1] != '\t')
            ++end;
          at = end == std::string::npos ? line.size() : end + 1;
        } else {
          at = std::min(line.find_first_of(" ,\t", at), line.size());
        }
      }
      const std::size_t q = at < line.size() ? line.find('\'', at) : std::string::npos;
      const std::string reference = q == std::string::npos ? "" : lsu::trim(line.substr(q));
      items.resize(4);
      // A correction wider than its column is written whole, a blank after it.
      const auto whole = [](const std::string& v) { return v.size() < 8 ? lsu::fit_width(v, 8) : v + " "; };
      const bool minus = !items[2].empty() && items[2][0] == '-';
      return lay_out({items[0], items[1]}, "a4,a4") + (minus ? whole(items[2]) + " " : " " + whole(items[2])) +
             whole(items[3]) + reference;
    }
    case Loop::atom_site: {
      if (int(items.size()) < nb_atom_site_fields || items.size() > 13) return line;
      const std::string layout = atom_site_layout(items);
      if (layout.empty()) return line;
      const std::string specs = format_CIF_value_esd(items_from(items, atom_site_field.fract_x, 4), 0);
      return rule80(lay_out(items, with_specs(layout, specs)), line);
    }
    case Loop::aniso: {
      if (items.size() != 7) return line;
      const std::string specs = format_CIF_value_esd(items_from(items, 2, 6), 0);
      return rule80(lay_out(items, "a4," + specs), row);
    }
    case Loop::bond: return fixed(5, "a5,a5,a12,a12,a12");
    case Loop::angle:
      if (items.size() != 7) return line;
      return fixed(7, "a5,a5,a5," + format_CIF_value_esd({items[3]}, 100) + ",a8,a8,a8");
    case Loop::torsion:
      if (items.size() != 10) return line;
      return fixed(10, "a5,a5,a5,a5," + format_CIF_value_esd({items[4]}, -100) + ",x,a8,a8,a8,a8,a8");
    case Loop::hbond: return fixed(8, "a5,a5,a5,a12,a12,a12,a12,a6");
  }
  return line;
}

// The loop handler whose header this line is, if any: a line of the header
// holds its name alone.
std::optional<Loop> loop_header(const std::string& line) {
  if (!name_alone(line)) return std::nullopt;
  if (contains(line, "_atom_type_scat_source")) return Loop::atom_type;
  if (lsu::trim(lsu::adjustl(line)) == "_atom_site_label") return Loop::atom_site;
  if (contains(line, "_atom_site_aniso_label")) return Loop::aniso;
  if (contains(line, "_geom_bond_publ_flag")) return Loop::bond;
  if (contains(line, "_geom_angle_publ_flag")) return Loop::angle;
  if (contains(line, "_geom_torsion_publ_flag")) return Loop::torsion;
  if (contains(line, "_geom_hbond_site_symmetry_A")) return Loop::hbond;
  return std::nullopt;
}

// The names of the loop whose header holds the line just read, in lower case.
std::vector<std::string> loop_names(const Archive_Lines& in) {
  std::size_t first = in.next - 1;
  while (first > 0 && name_alone(in.lines[first - 1])) --first;
  std::vector<std::string> names;
  for (std::size_t k = first; k < in.lines.size() && name_alone(in.lines[k]); ++k) names.push_back(first_word(in.lines[k]));
  return names;
}

// Whether an atom-type loop has the columns of the layout of its rows: the
// symbol, the description, the two dispersion corrections and the source.
// The loops of other columns (form-factor coefficients, neutron scattering
// lengths) are copied as they stand.
bool dispersion_loop(const Archive_Lines& in) {
  static const std::vector<std::string> columns = {"_atom_type_symbol", "_atom_type_description",
                                                   "_atom_type_scat_dispersion_real",
                                                   "_atom_type_scat_dispersion_imag", "_atom_type_scat_source"};
  return loop_names(in) == columns;
}

// How the values of a re-aligned loop ended.
enum class Loop_End { empty_line, next_item, end_of_archive };

// Rewrites one loop from its header line: the item names that follow it
// complete the header, and its rows run to an empty line, the next data name,
// "loop_" or data block, or the archive's end. A comment or a text field among
// the rows is copied as it is. The line that ended the rows is left in line.
Loop_End realign_loop(Archive_Lines& in, Loop kind, std::string& line) {
  const bool laid_out = kind != Loop::atom_type || dispersion_loop(in);
  out(line);
  bool more = false;
  while ((more = in.get(line)) && name_alone(line)) out(line);
  for (; more; more = in.get(line)) {
    if (lsu::is_blank(line) || ends_loop_values(line)) break;
    if (line.starts_with(';')) {
      copy_text_field(in, line);
    } else if (lsu::adjustl(line).starts_with('#')) {
      out(line);
    } else {
      out(laid_out ? loop_row(kind, line) : line);
    }
  }
  out("");
  if (!more) return Loop_End::end_of_archive;
  return lsu::is_blank(line) ? Loop_End::empty_line : Loop_End::next_item;
}

// Embeds one SHELXL file as a CIF text field; false when it does not exist.
// A missing file is said and only leaves its block out: the archive is still
// complete without it, so its absence fails nothing.
bool embed_file(const std::string& file, const char* item, const char* kind, const std::string& name) {
  std::string path = file;
  bool exists = false;
  calc_shell::check_file_exist(path, exists, "no_out");
  if (!exists) {
    calc_shell::report_missing_file(path);
    return false;
  }
  write_screen_and_log("");
  write_screen_and_log("   ... Include " + path + " SHELXL file.");
  write_screen_and_log("");
  out(item);
  out(";");
  out(std::string(" .") + kind + " SHELXL file: " + name + "." + kind);
  out(std::string(65, '.'));
  if (ru::open(shelx_unit, path, {.status = "old", .action = "read"}) == 0) {
    for (std::string line; next_line(shelx_unit, line);) out(line);
    ru::close(shelx_unit);
  }
  out(";");
  out(std::string("# End of ") + kind + " file");
  return true;
}

void embed_SHELXL_files(const std::string& separator) {
  std::string name, folder;
  calc_shell::get_WinGX_structure_name(name, folder);
  if (name.empty() || name[0] == '?') return;
  if (!embed_file(folder + "\\" + name + ".res", "_iucr_refine_instructions_details", "res", name)) return;
  if (st::options.include_hkl_file) {
    std::string hkl = folder + "\\" + name + ".hkl";
    bool exists = false;
    calc_shell::check_file_exist(hkl, exists, "no_out");
    if (exists) out("");
    embed_file(hkl, "_iucr_refine_reflections_details", "hkl", name);
  }
  out(separator);
}

// The value of an item as CIF reads it, and whether it is the unknown "?" or
// the inapplicable "."; a "?" quoted or in a text field is a text as any other.
struct Item_Value {
  std::string text;
  bool null = false;
};

// The value of an item of the archive, quotes dropped: after the item name, on
// the next line when the name stands alone, or the lines of a text field
// between two ";" lines, joined by blanks.
Item_Value item_value(const std::vector<std::string>& lines, std::size_t i, std::string_view item) {
  const std::string& line = lines[i];
  std::string v = lsu::trim(lsu::adjustl(line.substr(std::min(line.find(item) + item.size(), line.size()))));
  if (v.empty() && i + 1 < lines.size() && lines[i + 1].starts_with(";")) {
    std::string text = lines[i + 1].substr(1);
    for (std::size_t k = i + 2; k < lines.size() && !lines[k].starts_with(";"); ++k) text += " " + lines[k];
    return {lsu::trim(lsu::adjustl(text))};
  }
  if (v.empty() && i + 1 < lines.size() && value_line(lines[i + 1])) v = lsu::trim(lsu::adjustl(lines[i + 1]));
  return {unquoted_CIF_text(v), v == "?" || v == "."};
}

// A text as one CIF value: between apostrophes, or quotation marks, when
// neither ends it early (a quote before a blank), else as a text field.
std::vector<std::string> CIF_value_lines(const std::string& text) {
  const auto closes = [&](char quote) {
    for (std::size_t p = text.find(quote); p != std::string::npos; p = text.find(quote, p + 1))
      if (p + 1 == text.size() || std::isspace(static_cast<unsigned char>(text[p + 1]))) return true;
    return false;
  };
  if (!closes('\'')) return {"'" + text + "'"};
  if (!closes('"')) return {"\"" + text + "\""};
  return {"", ";" + text, ";"};
}

// A formula item rewritten as one value; the lines of the archive's value
// that follow the item line (a value on the next line, a text field) are dropped.
void rewrite_formula_item(Archive_Lines& in, const std::string& line, std::string_view item, const Item_Value& value) {
  // An unknown formula stays unknown, a text "?" a text.
  const std::vector<std::string> written = value.null ? std::vector<std::string>{value.text} : CIF_value_lines(value.text);
  out(lsu::fit_width(item, 40) + written[0]);
  for (std::size_t k = 1; k < written.size(); ++k) out(written[k]);
  drop_value(in, line, item);
}

// Whether the archive gives the item whose line was read last a value of its
// own: a text, not the unknown "?" or the inapplicable "." written bare.
bool value_given(const Archive_Lines& in, std::string_view item) {
  const Item_Value v = item_value(in.lines, in.next - 1, item);
  return !v.text.empty() && !v.null;
}

// The item whose line was read last copied as the archive gives it, with its
// value when that follows the line.
void copy_item(Archive_Lines& in, const std::string& line, std::string_view item) {
  out(line);
  take_value(in, line, item, true);
}

// An item line whose value is a text of the settings or of a CIF: as it
// stands when it reads as one CIF value, else quoted or in a text field.
void value_item(std::string_view name, const std::string& text) {
  const std::string value = lsu::trim(lsu::adjustl(text));
  std::vector<latx_cif_values::Cif_Word> words;
  if (value.empty()) return item_line(name, "?");
  if (latx_cif_values::cif_words(value, words) && words.size() == 1 && !value.starts_with(';'))
    return item_line(name, value);
  const std::vector<std::string> written = CIF_value_lines(value);
  out(lsu::fit_width(name, 40) + written[0]);
  for (std::size_t k = 1; k < written.size(); ++k) out(written[k]);
}

// A diffractometer or program text of the archive items: the value read from
// a CIF when one gave it, else the text of the settings.
std::string device_text(const std::string& name) {
  const std::string v = CIF_parameter.get(name);
  if (v != "?") return v;
  static const std::map<std::string, std::size_t> setting{
      {"diffrn_source", 8},
      {"diffrn_radiation_source", 11},
      {"diffrn_radiation_monochromator", 12},
      {"diffrn_measurement_device", 14},
      {"diffrn_measurement_device_type", 15},
      {"diffrn_measurement_method", 16},
      {"diffrn_detector", 17},
      {"diffrn_detector_area_resol_mean", 18},
      {"computing_structure_solution", 24},
      {"computing_publication_material_1", 27},
      {"computing_publication_material_2", 28}};
  const auto it = setting.find(name);
  return it == setting.end() ? v : st::current_CIF_texts[it->second];
}

// Whether the settings or a CIF know the text: neither blank nor "?".
bool device_text_known(const std::string& name) {
  const std::string t = lsu::trim(lsu::adjustl(device_text(name)));
  return !t.empty() && t[0] != '?';
}

// The index of the last line of the value of the item on line i: the line
// itself, the next line, or the closing ";" of a text field.
std::size_t value_end(const std::vector<std::string>& lines, std::size_t i) {
  if (lsu::trim(lsu::adjustl(lines[i])).find_first_of(" \t") != std::string::npos || i + 1 >= lines.size()) return i;
  if (lines[i + 1].starts_with(';')) {
    std::size_t k = i + 2;
    while (k < lines.size() && !lines[k].starts_with(';')) ++k;
    return std::min(k, lines.size() - 1);
  }
  return value_line(lines[i + 1]) ? i + 1 : i;
}

// The line before which an item the archive lacks is written: the line after
// the value of the last item of its family (names beginning with one of the
// prefixes), else the "loop_" of the atomic sites, else the end of the first
// data block.
std::size_t place_of_missing(const std::vector<std::string>& lines, std::initializer_list<std::string_view> family) {
  std::size_t place = 0;
  bool found = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(';')) {
      while (++i < lines.size() && !lines[i].starts_with(';')) {
      }
      continue;
    }
    const std::string w = first_word(lines[i]);
    if (std::any_of(family.begin(), family.end(), [&](std::string_view f) { return w.starts_with(f); })) {
      i = value_end(lines, i);
      place = i + 1, found = true;
    }
  }
  if (found) return place;
  std::size_t last_loop = lines.size(), blocks = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string w = first_word(lines[i]);
    if (w == "loop_") last_loop = i;
    if (w == "_atom_site_label" && name_alone(lines[i]) && last_loop < i) return last_loop;
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (first_word(lines[i]).starts_with("data_") && ++blocks == 2) return i;
  return lines.size();
}

// Whether a formula gives its species one by one, each word a symbol and its
// count ("C10 H15 N2 O2.50 S"): such a formula is written as the archive
// gives it.
bool species_by_species(const std::string& formula) {
  std::vector<latx_cif_values::Cif_Word> words;
  if (!latx_cif_values::cif_words(formula, words) || words.empty()) return false;
  for (const auto& w : words) {
    std::vector<std::pair<std::string, float>> species;
    if (!latx_structure_files::CIF_Formula_Species(w.text, species) || species.size() != 1) return false;
  }
  return true;
}

}  // namespace

void READ_AND_MODIF_ARCHIVE(int unit) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, "READ_AND_MODIF_ARCHIVE");
  const std::string separator = "#" + std::string(76, '-') + "#";
  std::string structure_name = "?";
  ru::close(results_unit);
  const bool results = ru::open(results_unit, calc_shell::written_output_path("tabulon.cif"), {.status = "old", .action = "read"}) == 0;
  ru::close(output_unit);
  const std::string output = st::options.include_hkl_file ? "archive_tabulon_hkl.cif" : "archive_tabulon.cif";
  if (!calc_shell::open_output(output_unit, output, {.status = "replace"})) return;

  // Facts of the archive, each from its own scan.
  int count = 0, loop_line = 0;
  GET_CIF_CHAMP_NB(unit, "_atom_site_label", count, loop_line);
  nb_atom_site_fields = count, atom_loop_start_line = loop_line;
  get_atom_site_field_numbers(unit);
  GET_CIF_CHAMP_NB(unit, "_atom_site_aniso_label", nb_atom_site_aniso_fields, aniso_loop_start_line);
  // The archive's lines whole: a line is copied as long as it is.
  const std::vector<std::string> lines = [&] {
    ru::rewind(unit);
    std::vector<std::string> all;
    for (std::string l; ru::read_line(unit, l) == 0;) {
      if (l.ends_with('\r')) l.pop_back();
      all.push_back(l);
    }
    return all;
  }();
  auto any = [&](std::string_view text) {
    for (const std::string& l : lines)
      if (contains(l, text)) return true;
    return false;
  };
  const bool symop_loop_present = any("_space_group_symop_operation_xyz") || any("_symmetry_equiv_pos_as_xyz");
  Item_Value moiety_text, sum_text;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (gives_item(lines[i], "_chemical_formula_moiety")) {
      moiety_text = item_value(lines, i, "_chemical_formula_moiety");
      break;
    }
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (gives_item(lines[i], "_chemical_formula_sum")) {
      sum_text = item_value(lines, i, "_chemical_formula_sum");
      if (!sum_text.null && !species_by_species(sum_text.text)) sum_text.text = calc_cifout::CIF_formula_sum(sum_text.text);
      break;
    }
  bool hydrogen_present = false;
  if (count > 0 && atom_site_field.type_symbol > 0) {
    for (std::size_t i = std::size_t(loop_line + count); i < lines.size(); ++i) {
      if (lsu::is_blank(lines[i]) || ends_loop_values(lines[i])) break;
      if (lines[i].starts_with(';')) {
        while (++i < lines.size() && !lines[i].starts_with(';')) {
        }
        continue;
      }
      const std::vector<std::string> items = split_CIF_row(lines[i]);
      const int t = atom_site_field.type_symbol, c = atom_site_field.calc_flag;
      if (t > int(items.size()) || items[std::size_t(t - 1)] != "H") continue;
      hydrogen_present = true;
      if (c == 0 || c > int(items.size()) || items[std::size_t(c - 1)][0] != 'c') hydrogen_treatment = "mixed";
    }
  }
  const bool device_type_present = any("_diffrn_measurement_device_type");
  const bool process_details_present = any("_exptl_absorpt_process_details");
  const bool SQUEEZE_results_present = any("SQUEEZE RESULTS");
  const bool authors_present = any("AUTHORS DETAILS");
  // The treatment of the hydrogen atoms is the archive's, but "constr" where
  // its atom loop holds one that was not placed by calculation: that is
  // "mixed"; an archive that gives none gets that of its atoms.
  std::string given = "?";
  for (std::size_t i = 0; i < lines.size() && given == "?"; ++i)
    if (gives_item(lines[i], "_refine_ls_hydrogen_treatment")) given = item_value(lines, i, "_refine_ls_hydrogen_treatment").text;
  const bool refined_hydrogen = lsu::l_case(lsu::trim(given)) == "constr" && hydrogen_treatment == "mixed";
  const std::string treatment_written = given == "?" || refined_hydrogen ? hydrogen_treatment : given;
  // The text block names the compound by the archive's formulas, and its
  // hydrogen atoms "mixed" exactly where the archive written says so.
  auto write_text_block = [&] {
    auto& items = calc_cifout::CIF_item_texts;
    items["_chemical_formula_moiety"] = moiety_text.null ? "?" : moiety_text.text;
    items["_chemical_formula_sum"] = sum_text.null ? "?" : sum_text.text;
    items["_refine_ls_hydrogen_treatment"] = treatment_written;
    calc_cifout::write_CIF_text(output_unit, SQUEEZE_read);
  };
  const st::Device_Settings& d = st::device;
  const bool D8V = d.device_D8_VENTURE || d.device_D8_VENTURE_Cu || d.device_D8_VENTURE_Mo;
  // A D8 VENTURE states its own monochromator in place of the archive's, when
  // its settings know it; else the archive's stays.
  const bool monochromator_replaced = D8V && device_text_known("diffrn_radiation_monochromator");
  // The items of the absorption block of tabulon.cif that takes the place of
  // the archive's coefficient: the archive's own lines of them give way to it.
  const std::set<std::string> absorption_items = [&] {
    std::set<std::string> items;
    if (process_details_present || !results || !any("_exptl_absorpt_coefficient_mu")) return items;
    bool in_block = false;
    for (std::string r; next_line(results_unit, r);) {
      if (!in_block && !contains(r, "_exptl_absorpt_coefficient_mu")) continue;
      if (in_block && r.compare(0, 11, "#----------") == 0) break;
      in_block = true;
      if (const std::string w = first_word(r); w.starts_with('_')) items.insert(w);
    }
    ru::rewind(results_unit);
    return items;
  }();
  auto gives_absorption_item = [&](const std::string& line) {
    const std::string w = first_word(line);
    return w != "_exptl_absorpt_coefficient_mu" && absorption_items.contains(w);
  };

  // The items with a value of the pass's own that the archive lacks, each
  // written once where its family of items stands: the hydrogen treatment
  // of its atoms. The programs of the settings fill only the program items
  // the archive leaves unknown; they are no facts of a structure whose
  // archive does not name them.
  struct Missing_Item {
    std::string name;
    std::size_t before;
  };
  std::vector<Missing_Item> missing;
  auto lacks = [&](const std::string& name) {
    return std::none_of(lines.begin(), lines.end(), [&](const std::string& l) { return gives_item(l, name); });
  };
  if (hydrogen_present && lacks("_refine_ls_hydrogen_treatment"))
    missing.push_back({"_refine_ls_hydrogen_treatment", place_of_missing(lines, {"_refine_ls_", "_atom_sites_solution_"})});
  auto write_computing = [&](std::string_view item) {
    if (item == "_computing_structure_solution")
      return value_item("_computing_structure_solution", device_text("computing_structure_solution"));
    out("_computing_publication_material          ");
    out(";");
    out(std::string(10, ' ') + lsu::trim(device_text("computing_publication_material_1")));
    out(std::string(10, ' ') + lsu::trim(device_text("computing_publication_material_2")));
    out(";");
  };
  auto write_missing = [&](std::size_t before) {
    for (auto m = missing.begin(); m != missing.end();) {
      if (m->before > before) {
        ++m;
        continue;
      }
      item_line(m->name, hydrogen_treatment);
      m = missing.erase(m);
    }
  };
  // A block of the archive's own is named for the job when it is the only
  // one; among several blocks (a refinement's global block and its phases)
  // each keeps its name, which other files may quote.
  const bool single_block =
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return first_word(l).starts_with("data_"); }) <= 1;
  // A global block of the archive's own that keeps its name: the author block
  // would be a second block of that name, which does not read. Its authors
  // stand; the text sections go into it when it has none of them.
  auto is_global = [](const std::string& l) { return lsu::l_case(first_word(l)) == "data_global"; };
  const bool global_block_kept = !single_block && std::any_of(lines.begin(), lines.end(), is_global);
  const bool text_into_global =
      calc_cifout::CIFDEP && ACTA_mode && global_block_kept && !authors_present &&
      std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
        return first_word(l).starts_with("_publ_section_") && first_word(l) != "_publ_section_title" &&
               first_word(l) != "_publ_section_synopsis";
      });

  Archive_Lines in{lines};
  std::string line;
  while (in.get(line)) {
    write_missing(in.next - 1);
    // A text field is one value: its lines are copied as they are.
    if (line.starts_with(';')) {
      copy_text_field(in, line);
      continue;
    }
    if (!authors_present && contains(line, "#  CIF files read  :")) {
      out(line);
      if (calc_cifout::CIFDEP && global_block_kept) {
        calc_shell::write_screen_and_log("");
        calc_shell::write_screen_and_log("  > The archive has a data_global block of its own: its authors stand, no author "
                                         "block is added.");
        calc_shell::write_screen_and_log("");
      } else if (calc_cifout::CIFDEP) {
        calc_cifout::write_CIF_author(output_unit);
        if (ACTA_mode) write_text_block();
      }
      continue;
    }
    // The first data block heading: a line whose first word begins with
    // data_, never a comment or a value that holds the word.
    if (structure_name == "?" && first_word(line).starts_with("data_")) {
      std::string folder = std::filesystem::current_path().string();
      for (char& c : folder)
        if (c == '/') c = '\\';
      calc_shell::get_job_from_folder_name(folder, structure_name);
      // The date is that of the folder's own name, after its last "_".
      const std::string own_name = folder.substr(folder.rfind('\\') + 1);
      const std::size_t u = own_name.rfind('_');
      const std::string experiment_date = u == std::string::npos ? "" : own_name.substr(u + 1);
      out(separator);
      out(boxed("#  CIF file completed and formatted by TABULON (" + lsu::trim(st::identity.version) + ")"));
      if (!experiment_date.empty()) out(boxed("#  Date of diffraction experiment : " + experiment_date));
      out(separator);
      out("");
      out(separator);
      out(separator);
      out("");
      // The block takes the job's name, unless a later block of the archive
      // has it (the phase's block of a folder named after the phase): two
      // blocks of one name do not read, and the block keeps its own.
      const std::string block = "data_" + lsu::l_case(structure_name);
      const bool taken = std::any_of(lines.begin() + std::ptrdiff_t(in.next), lines.end(),
                                     [&](const std::string& l) { return first_word(l) == block; });
      out(taken || !single_block ? line : "data_" + lsu::u_case(structure_name));
      if (text_into_global && is_global(line)) write_text_block();
      calc_cifout::sample_ID = structure_name;
      continue;
    }
    if (text_into_global && is_global(line)) {
      out(line);
      write_text_block();
      continue;
    }
    if (gives_item(line, "_chemical_formula_moiety")) {
      rewrite_formula_item(in, line, "_chemical_formula_moiety", moiety_text);
      continue;
    }
    if (gives_item(line, "_chemical_formula_sum")) {
      rewrite_formula_item(in, line, "_chemical_formula_sum", sum_text);
      continue;
    }
    // Without a known group there is no operator to list (a loop without
    // rows would not read).
    if (contains(line, "_cell_length_a") && !symop_loop_present && cs::current_space_group.Multiplicity > 0) {
      out("loop_");
      out("_space_group_symop_operation_xyz");
      const auto& g = cs::current_space_group;
      for (int i = 1; i <= g.Multiplicity; ++i) out("'" + lsu::trim(g.SymopSymb(i).substr(0, 50)) + "'");
      ru::write_line(output_unit, " ");
    }
    if (contains(line, "_exptl_absorpt_coefficient_mu") && !process_details_present) {
      std::string r;
      bool found = false;
      while (results && next_line(results_unit, r))
        if (contains(r, "_exptl_absorpt_coefficient_mu")) {
          found = true;
          break;
        }
      if (found) {
        out(r);
        while (next_line(results_unit, r) && r.compare(0, 11, "#----------") != 0) out(r);
        drop_value(in, line, "_exptl_absorpt_coefficient_mu");
      } else {
        // No absorption computed in this run: the archive keeps its own value.
        out(line);
      }
      continue;
    }
    // The SQUEEZE results follow the correction type, which the archive
    // keeps with its absorption items unless the absorption block above gave it.
    if (contains(line, "_exptl_absorpt_correction_type") && !SQUEEZE_results_present && SQUEEZE_read) {
      if (gives_absorption_item(line)) drop_value(in, line, first_word(line));
      else copy_item(in, line, "_exptl_absorpt_correction_type");
      out("");
      out(separator);
      out("#                   SQUEEZE RESULTS                                          #");
      out(separator);
      out("");
      for (std::size_t i = 1; i < squeeze_lines.size(); ++i) out(squeeze_lines[i]);
      out("");
      continue;
    }
    if (gives_absorption_item(line)) {
      drop_value(in, line, first_word(line));
      continue;
    }
    // The values the pass has of its own (the hydrogen treatment of the
    // atoms, the programs of the settings) fill the items the archive leaves
    // unknown or lacks; a value the archive gives is the authors' and stays,
    // whatever the atoms of the archive (a refinement of a structure without
    // hydrogen atoms may state its treatment).
    if (contains(line, "_atom_sites_solution_hydrogens")) {
      if (value_given(in, "_atom_sites_solution_hydrogens")) {
        copy_item(in, line, "_atom_sites_solution_hydrogens");
        continue;
      }
      if (!hydrogen_present) {
        drop_value(in, line, "_atom_sites_solution_hydrogens");
        continue;
      }
    }
    if (contains(line, "_refine_ls_hydrogen_treatment")) {
      if (value_given(in, "_refine_ls_hydrogen_treatment") && !refined_hydrogen) {
        copy_item(in, line, "_refine_ls_hydrogen_treatment");
      } else if (!hydrogen_present) {
        drop_value(in, line, "_refine_ls_hydrogen_treatment");
      } else {
        item_line("_refine_ls_hydrogen_treatment", hydrogen_treatment);
        drop_value(in, line, "_refine_ls_hydrogen_treatment");
      }
      continue;
    }
    if (contains(line, "_diffrn_ambient_temperature") && !device_type_present) {
      // A device item that the archive gives keeps its value (but the
      // monochromator that a D8 VENTURE writes in place of the archive's).
      auto put = [&](const char* item) {
        const std::string name = "_" + std::string(item);
        const bool replaced = monochromator_replaced && name == "_diffrn_radiation_monochromator";
        if (replaced || std::none_of(lines.begin(), lines.end(), [&](const std::string& l) { return gives_item(l, name); }))
          value_item(name, device_text(item));
      };
      if (d.device_APEX || d.device_X2S) {
        for (const char* i : {"diffrn_measurement_device_type", "diffrn_measurement_method", "diffrn_detector"}) put(i);
      } else if (d.device_KCCD) {
        for (const char* i : {"diffrn_source", "diffrn_detector", "diffrn_detector_area_resol_mean",
                              "diffrn_measurement_device", "diffrn_measurement_device_type", "diffrn_measurement_method"})
          put(i);
      } else if (D8V) {
        for (const char* i : {"diffrn_measurement_device_type", "diffrn_measurement_method", "diffrn_detector",
                              "diffrn_radiation_source", "diffrn_radiation_monochromator"})
          put(i);
      }
      out(line);
      take_value(in, line, "_diffrn_ambient_temperature", true);
      continue;
    }
    if (contains(line, "_diffrn_radiation_monochromator") && monochromator_replaced) {
      // Written with the other device items before the temperature, or here.
      if (device_type_present) value_item("_diffrn_radiation_monochromator", device_text("diffrn_radiation_monochromator"));
      drop_value(in, line, "_diffrn_radiation_monochromator");
      continue;
    }
    if (contains(line, "_computing_structure_solution") || contains(line, "_computing_publication_material")) {
      const std::string_view item = contains(line, "_computing_structure_solution") ? "_computing_structure_solution"
                                                                                    : "_computing_publication_material";
      if (value_given(in, item)) {
        copy_item(in, line, item);
      } else {
        write_computing(item);
        drop_value(in, line, item);
      }
      continue;
    }
    if (contains(line, "_refine_diff_density_rms")) {
      out(line);
      take_value(in, line, "_refine_diff_density_rms", true);
      out("");
      if (st::options.include_res_file) embed_SHELXL_files(separator);
      continue;
    }
    if (const std::optional<Loop> kind = loop_header(line)) {
      const Loop_End end = realign_loop(in, *kind, line);
      if (end == Loop_End::end_of_archive) break;
      // The name or word that ended the rows is looked at as any line is.
      if (end == Loop_End::next_item) {
        in.unget();
        continue;
      }
    }
    out(line);
  }
  write_missing(lines.size());
  if (structure_name != "?") {
    out(separator);
    out(boxed("#===END OF CIF FILE FOR " + lsu::u_case(structure_name)));
  }
  out(separator);
  ru::close(results_unit);
  if (!calc_shell::close_output(output_unit, output)) return;
  cs::archive_written = true;
  write_screen_and_log("");
  write_screen_and_log("   >> " + output + " file has been created.");
  write_screen_and_log("");
}

}  // namespace calc_io

namespace calc_io {

void complete_archive_CIF() {
  for (int i = 1; i <= runtime_system::command_argument_count(); ++i) {
    const std::string u = lsu::u_case(runtime_system::get_command_argument(i));
    if (u == "CIFDEP") calc_cifout::CIFDEP = true;
    if (u == "ACTA") ACTA_mode = true;
    if (u == "INCLUDE_HKL" || u == "NO_HKL") st::options.include_hkl_file = u == "INCLUDE_HKL";
    if (u == "NO_SQUEEZE" || u == "NO_SQZ") calc_cifout::include_squeeze = false;
  }
  std::string name = cs::command_words.empty() ? std::string() : cs::command_words.front();
  bool exists = false;
  calc_shell::check_file_exist(name, exists, "out");
  if (!exists) {
    calc_shell::count_refused_request();
    return;
  }
  // An archive whose numbers cannot all be read is not completed.
  if (!calc_cifout::archive_numbers_readable(name)) return;
  // The archive read as a CIF input asks for the CIF output: the results
  // file opens with its header and the author block, the user's texts in
  // their CIF codes, as the completed archive then writes them too.
  calc_shell::run_handler("open_archive_CIF_output");
  READ_CIF_INPUT_FILE(name, "?");
  READ_CIF_INPUT_FILE_ZEK(cs::keyword_unit, name);
  READ_SQUEEZE_FILE("");
  calc_cifout::write_results_CIF();
  READ_AND_MODIF_ARCHIVE(cs::keyword_unit);
  ru::close(cs::keyword_unit);
}

}  // namespace calc_io
