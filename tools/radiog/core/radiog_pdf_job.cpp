// The job file of the pair distribution function program: its pattern and
// phase blocks, their keywords, and the structure of every phase read through
// the library's structure-file reader from the lines held in memory.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "latx_string_utilities.h"
#include "radiog_pdf.h"
#include "radiog_pdf_internal.h"
#include "radiog_text.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace radiog_pdf {

namespace {

namespace lsu = latx_string_utilities;
namespace lsf = latx_structure_files;
using detail::console;
using detail::fail_reading;
using detail::listing;

// The B (A2) from which an atom is refused: a U of 12665 A2, an rms
// displacement above 100 A, is no atom's, and keeps the pair widths and the
// steps of r they span far within the range of the reals.
constexpr float max_pdf_biso = 1.0e6f;

// A job-file line split as the keyword tables read it.
struct Keyword_Line {
  std::string keyword;  // the first word, or the prefix PATTERN_ / PHASE_
  std::string numbers;  // the upper-cased line after the first word (140 columns)
  std::string text;     // the rest of the line as read after the first word, left-adjusted
  int line = 0;         // its number in the job file
};

// The job file being read, named by the messages of bad input.
std::string job_file;

// Fails reading with the message about line h of the job file.
bool refuse(int h, const std::string& text) {
  fail_reading("Error in " + job_file + ", line " + std::to_string(h) + ": " + text);
  return false;
}

// True when every value is finite; otherwise fails naming the first field that is not.
bool finite_fields(int h, std::string_view keyword, std::initializer_list<std::pair<std::string_view, float>> fields) {
  for (const auto& [name, value] : fields)
    if (!std::isfinite(value))
      return refuse(h, std::string(keyword) + " " + std::string(name) + " is not a finite number");
  return true;
}

// Says in the listing that a value of the job file is read and not used by
// the calculation that the run makes.
void not_used(std::string_view keyword, std::string_view what) {
  listing(" => " + std::string(keyword) + ": " + std::string(what));
}

std::string left_adjusted(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

Keyword_Line split_keyword_line(std::string_view line, int h) {
  Keyword_Line k;
  k.line = h;
  const std::string adjusted = left_adjusted(line);
  const std::string upper = lsu::u_case(adjusted.substr(0, std::min<std::size_t>(adjusted.size(), 140)));
  const std::size_t blank = upper.find(' ');
  const std::string first = upper.substr(0, blank);
  if (first.starts_with("PATTERN_"))
    k.keyword = "PATTERN_";
  else if (first.starts_with("PHASE_"))
    k.keyword = "PHASE_";
  else
    k.keyword = first;
  if (blank != std::string::npos) k.numbers = upper.substr(blank);
  const std::size_t raw_blank = adjusted.find(' ');
  if (raw_blank != std::string::npos) k.text = lsu::trim(left_adjusted(adjusted.substr(raw_blank)));
  return k;
}

// Reads the numbers of a keyword line; false when any of them is missing or
// not a number, and a value that is not a finite number also stops the
// reading with an error naming its line and item.
template <class... T>
bool read_numbers(const Keyword_Line& k, T&... values) {
  std::string message;
  const int status = runtime_format::read_list(k.numbers, &message, values...);
  if (status == runtime_iostat::iostat_bad_field) refuse(k.line, k.keyword + ": " + message);
  return status == runtime_iostat::iostat_ok;
}

float number_or(const Keyword_Line& k, float fallback) {
  float v = 0.0f;
  return read_numbers(k, v) ? v : fallback;
}

std::string text_value(const Keyword_Line& k, std::size_t width) { return lsu::fit_width(k.text, width); }

bool read_pattern_keyword(PDF_Pattern& pat, const Keyword_Line& k, int h) {
  const std::string& key = k.keyword;
  if (key == "PATTERN_") {
    pat.weight = number_or(k, 1.0f);
    if (!lsu::trim(k.numbers).empty()) not_used(key, "the weight of a pattern is not used in the calculation of G(r)");
    return finite_fields(h, key, {{"weight", pat.weight}});
  } else if (key == "TITLE" || key == "TITL") {
    pat.title = text_value(k, 180);
  } else if (key == "JOBTYPE" || key == "RADIATION") {
    const char c = k.text.empty() ? ' ' : k.text[0];
    if (c == 'N' || c == 'n') {
      pat.radiation = 1;
      console(" => Neutrons Job ....");
    } else if (c == 'X' || c == 'x') {
      pat.radiation = 0;
      console(" => X-rays Job ....");
    } else {
      fail_reading("Don't understand the radiation type");
      return false;
    }
  } else if (key == "PDFGETFILE") {
    pat.pdf_file = text_value(k, 140);
    if (k.text.empty()) pat.pdf_file = lsu::fit_width("pdf_pattern.dat", 140);
    listing(" => Observed PDF patterns are taken from '" + lsu::trim(pat.pdf_file) + "' file");
    not_used(key, "the observed G(r) file is not read by the calculation of G(r)");
  } else if (key == "PDFFORMAT") {
    pat.pdf_format = text_value(k, 140);
    if (k.text.empty()) pat.pdf_format = lsu::fit_width("pdfgui", 140);
    listing(" => PDF pattern format is '" + lsu::trim(pat.pdf_format) + "'");
    not_used(key, "the format of the observed G(r) file is not used by the calculation of G(r)");
  } else if (key == "PDF_RANGE") {
    if (!read_numbers(k, pat.rmin, pat.dr, pat.rmax)) {
      pat.rmin = 0.1f;
      pat.dr = 0.01f;
      pat.rmax = 20.0f;
    }
    if (!finite_fields(h, key, {{"rmin", pat.rmin}, {"dr", pat.dr}, {"rmax", pat.rmax}})) return false;
    if (pat.rmin < 0.0f || !(pat.dr > 0.0f) || !(pat.rmax > pat.rmin))
      return refuse(h, "PDF_RANGE needs 0 <= rmin < rmax and a step dr above 0");
    if ((static_cast<double>(pat.rmax) - pat.rmin) / pat.dr + 1.0 > Max_PDF_Points)
      return refuse(h, "PDF_RANGE gives more than " + std::to_string(Max_PDF_Points) + " points");
    console(runtime_format::format_line("(A,F8.2,A,F8.2,A)", " => PDF pattern calculated in range: ", pat.rmin,
                                        "  --> ", pat.rmax, " angstroms"));
    pat.npoints = static_cast<int>((pat.rmax - pat.rmin) / pat.dr + 1.02f);
  } else if (key == "SCALE_FACTOR") {
    pat.scalef = number_or(k, 1.0f);
    return finite_fields(h, key, {{"value", pat.scalef}});
  } else if (key == "DAMP") {
    pat.qdamp = number_or(k, 0.0f);
    return finite_fields(h, key, {{"value", pat.qdamp}});
  } else if (key == "BROAD") {
    pat.qbroad = number_or(k, 0.0f);
    return finite_fields(h, key, {{"value", pat.qbroad}});
  } else if (key == "QMAX") {
    pat.qmax = number_or(k, 0.0f);
    if (pat.qmax > 3.0f) pat.termination = true;
    return finite_fields(h, key, {{"value", pat.qmax}});
  } else if (key == "MODIF") {
    pat.modif_on = true;
    if (!read_numbers(k, pat.modif[0], pat.modif[1], pat.modif[2])) pat.modif = {0.95f, 10.0f, 0.0f};
    not_used(key, "its values are not used in the calculation of G(r)");
    return finite_fields(h, key, {{"value 1", pat.modif[0]}, {"value 2", pat.modif[1]}, {"value 3", pat.modif[2]}});
  }
  return true;
}

bool read_phase_keyword(int j, const Keyword_Line& k, int h) {
  PDF_Phase& ph = phases(j);
  const std::string& key = k.keyword;
  if (key == "PHASE_") {
    ph.xfract = number_or(k, 1.0f);
    return finite_fields(h, key, {{"fraction", ph.xfract}});
  } else if (key == "TITLE" || key == "TITL") {
    // TITL is the title line of the files that the calculator wrote before it wrote TITLE.
    ph.title = text_value(k, 140);
  } else if (key == "SUPCEL") {
    int na = 0, nb = 0, nc = 0;
    std::string answer;
    if (read_numbers(k, na, nb, nc, answer)) {
      if (na < 1 || nb < 1 || nc < 1) return refuse(h, "SUPCEL needs multipliers na, nb, nc of 1 or more");
      if (static_cast<double>(na) * nb * nc * spgs(j).Multiplicity * atoms(j).natoms > Max_SC_Atoms)
        return refuse(h, "SUPCEL makes a super-cell of more than " + std::to_string(Max_SC_Atoms) + " atoms");
      ph.supcel = {na, nb, nc};
      Cell_Type& cell = cells(j);
      latx_crystal_metrics::set_crystal_cell({na * cell.lengths[0], nb * cell.lengths[1], nc * cell.lengths[2]},
                                             cell.angles, cell);
      if (!answer.empty() && (answer[0] == 'Y' || answer[0] == 'y')) {
        list_sc_atoms = true;
        console(" => The generated atoms will be written in output file");
      }
    }
  } else if (key == "CHEM_FORM") {
    ph.chem_form = text_value(k, 140);
  } else if (key == "DNS") {
    ph.dns = number_or(k, -1.0f);
    return finite_fields(h, key, {{"value", ph.dns}});
  } else if (key == "RCUT") {
    ph.rcut = number_or(k, 0.0f);
    return finite_fields(h, key, {{"value", ph.rcut}});
  } else if (key == "SRATIO") {
    ph.sratio = number_or(k, 1.0f);
    return finite_fields(h, key, {{"value", ph.sratio}});
  } else if (key == "DELTAS") {
    if (!read_numbers(k, ph.delta1, ph.delta2)) ph.delta1 = ph.delta2 = 0.0f;
    return finite_fields(h, key, {{"delta1", ph.delta1}, {"delta2", ph.delta2}});
  } else if (key == "PAIRFILE") {
    ph.write_pairs = true;
    ph.pairs_file = text_value(k, 140);
    if (k.text.empty()) ph.pairs_file = lsu::fit_width("pdf_pairs.dat", 140);
    console(" => Information on calculated pairs is in '" + lsu::trim(ph.pairs_file) + "' file");
    not_used(key, "the name is not used: the pairs of the run go to the _pairs.lst file of its code");
  } else if (key == "RESTR_FILE") {
    const std::string name = lsu::trim(k.text.substr(0, std::min<std::size_t>(k.text.size(), 512)));
    if (!name.empty()) {
      console(" => Information on distance and angle restraints is in '" + name + "' file");
      not_used(key, "the restraints are not used in the calculation of G(r)");
      if (runtime_system::file_exists(name)) {
        File_List_Type restraints;
        lsf::init_err_strfiles();
        lsf::Read_File_Lines(name, restraints);
        if (lsf::err_strfiles) {
          console(lsu::trim(lsf::err_strfiles_mess));
          return false;
        }
      }
    }
  } else if (key == "DEBUG") {
    ph.debug = true;
    not_used(key, "it changes nothing in the calculation of G(r)");
  }
  return true;
}

// The block boundaries; false when there are too many blocks.
bool count_blocks() {
  const int n = cfl_lines.nlines;
  phase_line.fill(n + 1);
  pattern_line.fill(n + 1);
  phase_line[1] = 1;
  pattern_line[1] = 1;
  for (int h = 1; h <= n; ++h) {
    const std::string upper = lsu::u_case(left_adjusted(cfl_lines.line(h)));
    if (upper.starts_with("PHASE_")) {
      if (nphases == MAX_PHASES) {
        fail_reading(" => Too many phases in this file ");
        return false;
      }
      phase_line[static_cast<std::size_t>(++nphases)] = h;
    } else if (upper.starts_with("PATTERN_")) {
      if (npatterns == MAX_PATTERNS) {
        fail_reading(" => Too many patterns in this file ");
        return false;
      }
      pattern_line[static_cast<std::size_t>(++npatterns)] = h;
    }
  }
  npatterns = std::max(npatterns, 1);
  nphases = std::max(nphases, 1);
  if (phase_line[1] >= 2) pattern_line[static_cast<std::size_t>(npatterns + 1)] = phase_line[1];
  return true;
}

// The fractions and weights divided by their sums; a zero sum is an error.
bool normalise_fractions() {
  float xsum = 0.0f, wsum = 0.0f;
  for (const PDF_Phase& ph : phases) xsum += ph.xfract;
  for (const PDF_Pattern& pat : patterns) wsum += pat.weight;
  const char* zero = xsum == 0.0f   ? "The phase fractions of the PHASE_ lines add up to zero"
                     : wsum == 0.0f ? "The pattern weights of the PATTERN_ lines add up to zero"
                                    : nullptr;
  if (zero) {
    fail_reading(zero);
    console(" => " + std::string(zero));
    return false;
  }
  if (nphases == 1 && xsum != 1.0f) not_used("PHASE_", "the fraction of the only phase is 1 in the calculation of G(r)");
  for (PDF_Phase& ph : phases) ph.xfract /= xsum;
  for (PDF_Pattern& pat : patterns) pat.weight /= wsum;
  return true;
}

// The structure of phase j as the structure reader left it: false, with the
// error state naming the file and the lines of the phase, when it is not one
// that G(r) can be computed from (the reader's message names the line of a
// CELL or ATOM line it refuses).
// True when the cell's metric and its reciprocal cell are finite reals (an
// edge of 1e-45 makes a reciprocal metric beyond them, one of 3.4e38 a direct one).
bool finite_metric(const Cell_Type& c) {
  bool finite = std::isfinite(c.volume) && c.volume > 0.0f && std::isfinite(c.rec_volume) && c.rec_volume > 0.0f;
  for (int r = 1; r <= 3; ++r) {
    finite = finite && std::isfinite(c.rec_lengths[r - 1]) && std::isfinite(c.rec_angles[r - 1]);
    for (int k = 1; k <= 3; ++k)
      finite = finite && std::isfinite(c.GD(r, k)) && std::isfinite(c.GR(r, k)) && std::isfinite(c.Cr_Orth_cel(r, k));
  }
  return finite;
}

// The lines from first to last whose first word is the keyword, in any case.
std::vector<int> keyword_lines(int first, int last, std::string_view keyword) {
  std::vector<int> found;
  for (int h = first; h <= last; ++h) {
    const std::string line = left_adjusted(cfl_lines.line(h));
    const std::string word = lsu::u_case(line.substr(0, line.find(' ')));
    if (word == keyword) found.push_back(h);
  }
  return found;
}

// The structure of phase j as the structure reader left it: false, with the
// error state naming the file and the lines of the phase, when it is not one
// that G(r) can be computed from (the reader's message names the line of a
// CELL or ATOM line it refuses; a B or an occupancy that is no value of an
// atom, as every reader of the suite has it, is refused naming its line and
// field, and so are a B of max_pdf_biso or more and an occupancy of 100 or
// more: a B of 3.4e38 made every pair width infinite).
bool sound_structure(int j) {
  const int first = phase_line[static_cast<std::size_t>(j)], last = phase_line[static_cast<std::size_t>(j + 1)] - 1;
  const std::string where = "Error in " + job_file + ", phase " + std::to_string(j) + " (lines " +
                            std::to_string(first) + " to " + std::to_string(last) + "): ";
  std::string why;
  if (lsf::err_strfiles) {
    why = lsu::trim(lsu::adjustl(lsf::err_strfiles_mess));
  } else if (!(cells(j).volume > 0.0f) || !std::isfinite(cells(j).volume)) {
    why = "the CELL gives no cell volume";
  } else if (!finite_metric(cells(j))) {
    const std::vector<int> cell = keyword_lines(first, last, "CELL");
    return refuse(cell.empty() ? first : cell.front(),
                  "CELL: its metric or its reciprocal cell is beyond the range of a real");
  } else if (atoms(j).natoms < 1) {
    why = "no ATOM lines";
  } else if (spgs(j).Multiplicity < 1) {
    why = "no space group";
  }
  if (!why.empty()) {
    fail_reading(where + why);
    return false;
  }
  const std::vector<int> atom_lines = keyword_lines(first, last, "ATOM");
  for (int i = 1; i <= atoms(j).natoms; ++i) {
    const latx_atoms::Atom_Record_Type& a = atoms(j).atoms(i);
    const int h = i <= static_cast<int>(atom_lines.size()) ? atom_lines[static_cast<std::size_t>(i - 1)] : first;
    for (const auto& [name, v] : {std::pair<const char*, float>{"Biso", a.biso}, {"occupancy", a.occ}}) {
      if (a.thermal_kind != "isotr" && std::string_view(name) == "Biso") continue;
      std::string fault = lsf::Atom_Value_Fault(v);
      if (fault.empty() && std::string_view(name) == "Biso" && !(v < max_pdf_biso))
        fault = "is 1E+06 A2 or more, an rms displacement above 100 A whose pair widths no G(r) resolves";
      if (fault.empty() && std::string_view(name) != "Biso" && !(v < 100.0f))
        fault = "is 100 or more, no occupancy of a site, which the weights of its pairs would take beyond a real";
      if (!fault.empty())
        return refuse(h, "ATOM " + lsu::trim(a.label) + ": its " + name + ", " +
                             lsu::trim(lsu::adjustl(runtime_format::free_form(v))) + ", " + fault);
    }
  }
  if (!lsf::cfl_occupancy_refusal.empty()) {
    fail_reading(where + lsf::cfl_occupancy_refusal);
    return false;
  }
  return true;
}

}  // namespace

bool read_pdf_job(std::string_view code, std::string_view mode) {
  npatterns = nphases = 0;
  const std::string file = lsu::trim(code) + ".cfl";
  job_file = file;
  lsf::init_err_strfiles();
  lsf::Read_File_Lines(file, cfl_lines);
  if (lsf::err_strfiles) {
    console(lsu::trim(lsf::err_strfiles_mess));
    return false;
  }
  if (!count_blocks()) return false;
  listing(" => Initial information taken from '" + lsu::trim(code) + "." + radiog_text::lower_case_unquoted(mode) +
          "' file");
  const std::string counts[2] = {
      runtime_format::format_line("(A,I2)", " => The number of patterns found in the file: ", npatterns),
      runtime_format::format_line("(A,I2)", " => The number of phases found in the file: ", nphases)};
  for (const std::string& line : counts) {
    listing(line);
    console(line);
  }

  patterns = latx::barray1<PDF_Pattern>(npatterns);
  for (int i = 1; i <= npatterns; ++i) {
    for (int h = pattern_line[static_cast<std::size_t>(i)]; h < pattern_line[static_cast<std::size_t>(i + 1)]; ++h)
      if (!read_pattern_keyword(patterns(i), split_keyword_line(cfl_lines.line(h), h), h) || lsf::err_strfiles)
        return false;
    runtime_units::flush(lun);
  }
  for (const PDF_Pattern& pat : patterns) rmax_all = std::max(rmax_all, pat.rmax);

  cells = latx::barray1<Cell_Type>(nphases);
  spgs = latx::barray1<Space_Group_Type>(nphases);
  atoms = latx::barray1<Atom_List_Type>(nphases);
  sc_atoms = latx::barray1<Atom_List_Type>(nphases);
  phases = latx::barray1<PDF_Phase>(nphases);
  for (int j = 1; j <= nphases; ++j) {
    lsf::init_err_strfiles();
    lsf::Read_Structure_File(file, cells(j), spgs(j), atoms(j), mode, j, nullptr, &cfl_lines);
    phases(j).occupancy_notes = lsf::cfl_occupancy_notes;
    if (!sound_structure(j)) return false;
    for (int i = 1; i <= atoms(j).natoms; ++i)
      if (const std::string note = lsf::Large_Biso_Note(atoms(j).atoms(i).label, atoms(j).atoms(i).biso); !note.empty()) {
        console(" => " + note);
        listing(" => " + note);
      }
    detail::prepare_displacements(j);
    phases(j).supcel = {1, 1, 1};
    bool rcut_given = false;
    for (int h = phase_line[static_cast<std::size_t>(j)]; h < phase_line[static_cast<std::size_t>(j + 1)]; ++h) {
      const std::string adjusted = left_adjusted(cfl_lines.line(h));
      if (!adjusted.empty() && adjusted[0] == '!') continue;
      const Keyword_Line k = split_keyword_line(cfl_lines.line(h), h);
      rcut_given = rcut_given || k.keyword == "RCUT";
      if (!read_phase_keyword(j, k, h) || lsf::err_strfiles) return false;
    }
    // RCUT bounds the pairs whose widths SRATIO scales, which a ratio of 1 leaves as they are.
    if (rcut_given && phases(j).sratio == 1.0f)
      not_used("RCUT", "not used, the widths below it are scaled by SRATIO, which is 1");
    if (!detail::prepare_phase(j)) return false;
  }
  if (npatterns > 1 || nphases > 1)
    listing(" => Only pattern 1 and phase 1 are calculated: the other blocks are read, not calculated");
  return normalise_fractions();
}

}  // namespace radiog_pdf
