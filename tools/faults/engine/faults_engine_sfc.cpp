// The atom types of the layers and their scattering data from the
// scattering-factor file "data.sfc": one line per label, nine X-ray
// coefficients in fields of 11 columns from column 5, the neutron scattering
// length in columns 104-114 and the atomic number in columns 115-117.
#include <string>
#include <vector>

#include "faults_engine.h"
#include "faults_engine_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace faults_engine {

namespace lsu = latx_string_utilities;
using detail::say;
using detail::say_format;

namespace {

// Gives each distinct atom label of the layers a type number, then scans the scattering-factor
// file for the data of those types. READ_SCATT_FACTORS expects sfc_unit to be open already and
// reads on from its current position. Its numbering links the steps: atoms point to types, and the
// coefficient arrays are filled by type. LIST_ATOM_TYPES opens the same unit itself, so the reader
// closes it before asking for the list.
constexpr std::size_t sfc_line_width = 120;

std::string path_shown() { return detail::first_word(sfc_path); }

// The next line of unit 4 as 120 characters.
int read_sfc_line(std::string& line) {
  const int ios = runtime_units::read_line(sfc_unit, line);
  // The fixed width lets later code take the label and the columns up to 117 without checking for
  // short lines.
  if (ios == runtime_iostat::iostat_ok) line = lsu::fit_width(line, sfc_line_width);
  return ios;
}

// The label of a data line, upper case.
std::string line_label(const std::string& line) { return lsu::u_case(line.substr(0, 4)); }

// The data of the radiation in use from one line into type t.
bool read_type_data(const std::string& line, int t) {
  double v[9] = {};
  double b = 0.0;
  int z = 0;
  int ios = runtime_iostat::iostat_ok;
  // Only the fields the radiation needs are parsed, so a blank neutron column does not disturb an
  // X-ray run. Nine fields of 11 from column 5 end at column 103. Electrons need the X-ray
  // coefficients and the atomic number as well.
  if (radiation_kind == X_RAY) {
    ios = runtime_format::read_formatted(line, "(T5,9F11.6)", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
  } else if (radiation_kind == NEUTRON) {
    ios = runtime_format::read_formatted(line, "(T104,F11.6)", b);
  } else if (radiation_kind == ELECTRON) {
    ios = runtime_format::read_formatted(line, "(T5,9F11.6,T115,I3)", v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                                         v[7], v[8], z);
  }
  // Tested before anything is stored, so a failed read leaves the type's earlier data in place.
  if (ios != runtime_iostat::iostat_ok) return false;
  if (radiation_kind == X_RAY || radiation_kind == ELECTRON)
    for (int i = 1; i <= 9; ++i) xray_coeff(i, t) = v[i - 1];
  if (radiation_kind == NEUTRON) neutron_length(t) = b;
  if (radiation_kind == ELECTRON) atom_z(t) = z;
  return true;
}

// Closes unit 4; false (with its message) when that fails.
bool close_sfc() {
  if (runtime_units::close(sfc_unit) == runtime_iostat::iostat_ok) return true;
  say(" => Unable to close scattering factor file '" + path_shown() + "'.");
  return false;
}

// Steps 2 to 5 of the listing of the known labels, on the file open on unit 4.
void list_known_labels() {
  say("Legal atom types are: ");
  std::string line;
  bool found = false;
  // Skips everything ahead of the hydrogen line, which marks the start of the listing; without
  // such a line nothing is listed.
  while (read_sfc_line(line) == runtime_iostat::iostat_ok)
    if (line.compare(0, 4, "H   ") == 0) {
      found = true;
      break;
    }
  if (!found) {
    runtime_units::close(sfc_unit);
    return;
  }
  // Steps back so that the hydrogen line just consumed is read again and appears in the list.
  if (runtime_units::backspace(sfc_unit) != runtime_iostat::iostat_ok) {
    say(" ERROR in ATOMS: Unable to backspace scattering factor file '" + path_shown() + "'.");
    return;
  }
  std::vector<std::string> labels;
  while (read_sfc_line(line) == runtime_iostat::iostat_ok) labels.push_back(line.substr(0, 4));
  // Ten labels to a row: 23 labels print as rows of 10, 10 and 3.
  for (std::size_t first = 0; first < labels.size(); first += 10) {
    std::string row = "  ";
    for (std::size_t i = first; i < std::min(labels.size(), first + 10); ++i) row += "'" + labels[i] + "' ";
    say(row);
  }
  if (runtime_units::close(sfc_unit) != runtime_iostat::iostat_ok)
    say(" ERROR in ATOMS: Unable to close scattering factor file '" + path_shown() + "'.");
}

}  // namespace

void LIST_ATOM_TYPES() {
  if (runtime_units::open(sfc_unit, lsu::trim(sfc_path), {.status = "old", .position = "rewind", .action = "read"}) !=
      runtime_iostat::iostat_ok)
    return;
  list_known_labels();
}

bool READ_SCATT_FACTORS() {
  say(" => Reading scattering factor datafile'" + path_shown() + "'. . .");
  for (int t = 1; t <= max_atom_types; ++t) atom_type_name(t) = "    ";
  // Indexed from 1 like the type arrays; element 0 stays unused.
  bool found[max_atom_types + 1] = {};

  int n = 0;
  for (int j = 1; j <= n_unique_layers; ++j)
    for (int k = 1; k <= layer_atom_count(j); ++k) {
      // Brought to the same four upper-case characters as line_label gives, so the comparison
      // ignores case.
      const std::string label = lsu::u_case(lsu::fit_width(atom_label(k, j), 4));
      // A linear search that ends at n + 1 when the label is new.
      int t = 1;
      while (t <= n && atom_type_name(t) != label) ++t;
      if (t <= n) {
        atom_type_index(k, j) = t;
        continue;
      }
      // n is raised before the test, so the limit is caught before anything is written past the
      // end of the name array.
      if (++n > max_atom_types) {
        say_format("(A,I2)", " => There are too many types of atoms in layer ", j);
        say(" => Atoms recorded so far are:");
        for (int r = 1; r <= max_atom_types; ++r)
          say_format("(A,I2,A,A)", "       Atom type ", r, "   ", atom_type_name(r));
        say_format("(A,I2)", " => Maximum number of types allowed is ", max_atom_types);
        return false;
      }
      atom_type_name(n) = label;
      atom_type_index(k, j) = n;
    }
  n_atom_types = n;

  std::string line;
  for (;;) {
    const int ios = read_sfc_line(line);
    if (ios == runtime_iostat::iostat_end) break;
    if (ios != runtime_iostat::iostat_ok) {
      say(" => Scattering factor file '" + path_shown() + "' DEFECTIVE.");
      close_sfc();
      return false;
    }
    const std::string label = line_label(line);
    int t = 1;
    while (t <= n && atom_type_name(t) != label) ++t;
    // Ends the scan once every type has its data. The test precedes the handling of the current
    // line, so one further line is read after the last match, and a structure without atoms stops
    // at the first line.
    bool all_found = true;
    for (int s = 1; s <= n; ++s) all_found = all_found && found[s];
    if (all_found) break;
    // The first line with a label wins; later duplicates are ignored.
    if (t <= n && !found[t]) {
      found[t] = true;
      if (!read_type_data(line, t)) {
        say(" => ERROR reading scattering factor data.");
        close_sfc();
        return false;
      }
    }
  }
  // Must come before the loop below, where LIST_ATOM_TYPES opens the same unit.
  if (!close_sfc()) return false;

  bool all_found = true;
  for (int t = 1; t <= n; ++t) {
    // The loop goes on after a missing label, so a single run names all of them, each followed by
    // the list of legal types.
    if (found[t]) continue;
    all_found = false;
    say(" => ERROR: Data for atom '" + atom_type_name(t) + "' NOT FOUND IN FILE '" + path_shown() + "'");
    LIST_ATOM_TYPES();
  }
  if (!all_found) return false;
  say(" => Scattering factor data read in.");
  return true;
}

}  // namespace faults_engine
