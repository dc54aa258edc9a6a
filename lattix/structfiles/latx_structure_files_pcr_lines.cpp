// The lines of a refinement control file as the refinement's reader takes
// them, one after the other: the lines before the phases (the job and its
// patterns, file names, output flags, instrument, cycles, background points,
// scattering factors and global parameters), then of each phase its name,
// commands, control lines, symbol and symmetry lines, atom block, profile
// block, tail and restraints. Only the values that decide which lines follow
// are read; comments play no part.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "latx_kvector_groups.h"
#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"

namespace latx_structure_files::detail {

namespace lsu = latx_string_utilities;

namespace {

// The bounds of the refinement's tables that the counts of its lines meet.
constexpr int most_patterns = 80;
constexpr int most_phases = 16;
constexpr int most_background_points = 277;
constexpr int most_excluded_regions = 30;
constexpr int most_scattering_species = 16;
constexpr int scattering_table_points = 60;
constexpr int most_laue_files = 1000;
constexpr int most_histogram_points = 60;
constexpr int most_operators = 384;
constexpr int most_matrices = 8;
constexpr int most_dependent_sets = 6;
constexpr int most_amplitude_flags = 100;  // integers the A_MODES line holds after its count

// The reading position in the lines and why the walk stopped.
struct Reader {
  std::span<const std::string> lines;
  int n = 0;
  int at = 0;  // the last line taken
  std::string fault;
};

std::string adjusted(const Reader& r, int line) { return lsu::adjustl(r.lines[static_cast<std::size_t>(line - 1)]); }

char first_character(const Reader& r, int line) {
  const std::string text = adjusted(r, line);
  return text.empty() ? ' ' : text[0];
}

// The raw text of a line (its first character as the file gives it).
char raw_first(const Reader& r, int line) {
  const std::string& text = r.lines[static_cast<std::size_t>(line - 1)];
  return text.empty() ? ' ' : text[0];
}

bool holds(const Reader& r, int line, std::string_view part) {
  return r.lines[static_cast<std::size_t>(line - 1)].find(part) != std::string::npos;
}

// The next line, whatever it holds; 0 at the end.
int take_record(Reader& r) { return r.at < r.n ? ++r.at : 0; }

// The next line that does not begin with "!" (nor "#" with hash) after its
// leading blanks; a blank line is taken.
int take_data_record(Reader& r, bool hash = false) {
  while (r.at < r.n) {
    const char c = first_character(r, ++r.at);
    if (c != '!' && !(hash && c == '#')) return r.at;
  }
  return 0;
}

// The next line of fields: not blank, not beginning with "!" or "#".
int take_field_line(Reader& r) {
  while (r.at < r.n) {
    const std::string text = adjusted(r, ++r.at);
    if (!lsu::is_blank(text) && text[0] != '!' && text[0] != '#') return r.at;
  }
  return 0;
}

std::string quoted(const Reader& r, int line) {
  const std::string text = lsu::trim(adjusted(r, line));
  return "'" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "'";
}

bool ends(Reader& r, std::string_view what) {
  r.fault = " => The PCR file ends before " + std::string(what);
  return false;
}

bool unread(Reader& r, int line, std::string_view what) {
  r.fault = " => Problems reading the PCR file: line " + runtime_format::free_form(line) + " " + quoted(r, line) +
            " does not give " + std::string(what);
  return false;
}

// The next line of fields, its first count fields read into v.
bool take_values(Reader& r, int count, Pcr_Numbers& v, std::string_view what) {
  const int line = take_field_line(r);
  if (line == 0) return ends(r, what);
  return pcr_fields(r.lines[static_cast<std::size_t>(line - 1)], count, v) || unread(r, line, what);
}

// Passes over count lines of fields.
bool skip_lines(Reader& r, int count, std::string_view what) {
  for (int k = 0; k < count; ++k)
    if (take_field_line(r) == 0) return ends(r, what);
  return true;
}

bool refuse_count(Reader& r, std::string_view what, int value) {
  r.fault = " => Problems reading the PCR file: line " + runtime_format::free_form(r.at) + " gives " +
            std::string(what) + " " + runtime_format::free_form(value);
  return false;
}

bool magnetic_kind(int jbt) {
  const int j = std::abs(jbt);
  return j == 1 || j == 5 || j == 10 || j == 15;
}

// ------------------------------------------------------------ before the phases

// What the job gives each pattern, as far as it decides which lines follow.
struct Pattern_Codes {
  int job = 0, npr = 0, nba = 0, nex = 0, nsc = 0, nor = 0, iwg = 0, res = 0, uni = 0, ipr = 0;
  bool integrated = false;  // a pattern of integrated intensities (Int, or Cry above 0)
  bool ratio_negative = false;  // its second wavelength has U, V, W of its own
};

struct Job_Codes {
  bool single = true;  // the one-pattern layout (no NPATT line)
  int patterns = 1;
  int phases = 0;
  int cry = 0;
  std::vector<Pattern_Codes> pattern;  // from 0
};

// The title, the head comments and the NPATT and W_PAT lines.
bool walk_head(Reader& r, Job_Codes& job) {
  if (take_record(r) == 0) return ends(r, "its job line");
  int line = 0;
  do {
    if ((line = take_record(r)) == 0) return ends(r, "its job line");
  } while (first_character(r, line) == '!');
  const std::string text = adjusted(r, line);
  if (!text.starts_with("NPATT") && !text.starts_with("npatt")) {
    --r.at;
    return true;
  }
  Pcr_Numbers v;
  if (!pcr_fields(columns_from(text, 6), 1, v) || v.count < 1) return unread(r, line, "the number of patterns");
  job.patterns = pcr_whole(v, 0);
  if (job.patterns < 1 || job.patterns > most_patterns) return refuse_count(r, "a number of patterns", job.patterns);
  job.single = false;
  return take_record(r) != 0 || ends(r, "its W_PAT line");
}

// The WGHT lines of a pattern (just one when later patterns have theirs).
void walk_weights(Reader& r, bool just_one) {
  for (int line; (line = take_record(r)) != 0;) {
    if (raw_first(r, line) == '!') continue;
    const std::string key = columns(r.lines[static_cast<std::size_t>(line - 1)], 1, 4);
    if (key != "WGHT" && key != "Wght" && key != "wght") {
      --r.at;
      return;
    }
    if (just_one) return;
  }
}

bool walk_job_lines(Reader& r, Job_Codes& job) {
  Pcr_Numbers v;
  job.pattern.assign(static_cast<std::size_t>(job.patterns), Pattern_Codes{});
  if (job.single) {
    if (!take_values(r, 19, v, "its job line")) return false;
    Pattern_Codes& p = job.pattern[0];
    p = {pcr_whole(v, 0), pcr_whole(v, 1), pcr_whole(v, 3), pcr_whole(v, 4), pcr_whole(v, 5), pcr_whole(v, 6),
         pcr_whole(v, 8), pcr_whole(v, 11), pcr_whole(v, 15), 0, false, false};
    job.phases = pcr_whole(v, 2);
    job.cry = pcr_whole(v, 14);
    if (p.uni == 10 && job.cry == 0) job.cry = 1;
    if (p.iwg == 3) walk_weights(r, false);
  } else {
    if (!take_values(r, 7, v, "its line of phases (Nph Dum Ias Nre Cry Opt Aut)")) return false;
    job.phases = pcr_whole(v, 0);
    job.cry = pcr_whole(v, 4);
    for (Pattern_Codes& p : job.pattern) {
      if (!take_values(r, 14, v, "the job line of a pattern")) return false;
      p = {pcr_whole(v, 0), pcr_whole(v, 1), pcr_whole(v, 2), pcr_whole(v, 3), pcr_whole(v, 4), pcr_whole(v, 5),
           pcr_whole(v, 6), pcr_whole(v, 8), pcr_whole(v, 10), 0, pcr_whole(v, 13) != 0, false};
    }
  }
  if (job.phases < 0 || job.phases > most_phases) return refuse_count(r, "a number of phases", job.phases);
  if (job.cry > 0) job.pattern[0].integrated = true;
  if (!job.single) {
    int last = 0;
    for (int p = 1; p <= job.patterns; ++p)
      if (job.pattern[static_cast<std::size_t>(p - 1)].iwg == 3) last = p;
    for (int p = 1; p <= job.patterns; ++p)
      if (job.pattern[static_cast<std::size_t>(p - 1)].iwg == 3) walk_weights(r, p != last);
  }
  return true;
}

// The names of the data files, the counts a single-crystal job clears, the
// names of the resolution files and the output flags.
bool walk_files_and_flags(Reader& r, Job_Codes& job) {
  if (!job.single)
    for (int p = 1; p <= job.patterns; ++p)
      if (take_data_record(r) == 0) return ends(r, "the name of the data file of a pattern");
  if (job.cry != 0) {
    job.patterns = 1;
    for (Pattern_Codes& p : job.pattern) p.npr = p.nba = p.nex = p.res = 0;
  }
  if (job.phases == 0) job.phases = 1;
  for (int p = 1; p <= job.patterns; ++p)
    if (job.pattern[static_cast<std::size_t>(p - 1)].res != 0 && take_data_record(r) == 0)
      return ends(r, "the name of the resolution file of a pattern");
  Pcr_Numbers v;
  if (job.single ? !take_values(r, 17, v, "the output flags") : !take_values(r, 6, v, "the output flags")) return false;
  for (int p = 1; p <= job.patterns; ++p) {
    Pattern_Codes& pat = job.pattern[static_cast<std::size_t>(p - 1)];
    if (!job.single && !take_values(r, 11, v, "the output flags of a pattern")) return false;
    pat.ipr = pcr_whole(v, 0);
    if (pat.ipr == -2 && take_data_record(r) == 0) return ends(r, "the name of the profile intensity file");
  }
  return true;
}

// The VARY and FIX lines that may follow an instrument line.
void walk_commands(Reader& r) {
  for (const char* word : {"VARY", "FIX"}) {
    int line = 0;
    do {
      if ((line = take_record(r)) == 0) return;
    } while (raw_first(r, line) == '!');
    if (!holds(r, line, word)) --r.at;
  }
}

// The lines of a Laue pattern: its files, incident spectrum, absorption and
// detector efficiency.
bool walk_laue(Reader& r) {
  Pcr_Numbers v;
  if (!take_values(r, 7, v, "the Laue line (Laue_Sets Inc_Spect Abs_Model Det_Eff ...)")) return false;
  const int sets = pcr_whole(v, 0), spectrum = pcr_whole(v, 1);
  const int absorption = pcr_whole(v, 2), efficiency = pcr_whole(v, 3);
  if (sets < 1 || sets > most_laue_files) return refuse_count(r, "a number of Laue files", sets);
  for (int k = 0; k < sets; ++k)
    if (take_data_record(r, true) == 0) return ends(r, "the names of the Laue reflection files");
  walk_commands(r);
  if (spectrum == 1 && !skip_lines(r, 11, "the incident spectrum")) return false;
  if (spectrum == 2) {
    int line = 0;
    do {
      if ((line = take_data_record(r, true)) == 0) return ends(r, "the W_HISTOGRAM line");
    } while (!holds(r, line, "W_HISTOGRAM"));
  }
  if (spectrum != 0 && spectrum != 1 && spectrum != 2) {
    if (spectrum < 3 || spectrum > most_histogram_points) return refuse_count(r, "a histogram of points", spectrum);
    if (!skip_lines(r, spectrum, "the incident-spectrum histogram")) return false;
  }
  if (absorption == 1 && !skip_lines(r, 6, "the absorption coefficients")) return false;
  if (absorption == 2 && !skip_lines(r, 2, "the absorption coefficients")) return false;
  return efficiency != 1 || skip_lines(r, 2, "the detector efficiency");
}

// The instrument lines of each pattern: wavelengths, a time-of-flight or
// energy origin line, or Laue lines.
bool walk_instruments(Reader& r, Job_Codes& job) {
  if (job.cry != 0 && job.pattern[0].uni != 10) return true;
  Pcr_Numbers v;
  for (int p = 1; p <= job.patterns; ++p) {
    Pattern_Codes& pat = job.pattern[static_cast<std::size_t>(p - 1)];
    if (pat.integrated) {
      if (pat.uni == 10 && !walk_laue(r)) return false;
    } else if (pat.uni == 1 || pat.uni == 2) {
      if (!take_values(r, 3, v, "the origin line of a pattern (Bkpos Wdt Iabscor)")) return false;
      walk_commands(r);
      if (pat.uni == 1 && pat.npr != 7 && pat.npr != 9 && pat.npr != 10 && pat.npr != 13) pat.npr = 9;
    } else if (pat.uni == 10) {
      if (!walk_laue(r)) return false;
    } else {
      if (!take_values(r, 10, v, "the wavelength line of a pattern")) return false;
      pat.ratio_negative = v.count >= 3 && v.reals[2] < 0.0f;
      walk_commands(r);
    }
  }
  return true;
}

// The cycle and range lines, the background points and excluded regions,
// and the additional scattering factors.
bool walk_pattern_lines(Reader& r, const Job_Codes& job) {
  if (!skip_lines(r, 1, "the line of cycles (NCY Eps ...)")) return false;
  if (!job.single)
    for (int p = 1; p <= job.patterns; ++p)
      if (!job.pattern[static_cast<std::size_t>(p - 1)].integrated && !skip_lines(r, 1, "the range line of a pattern"))
        return false;
  if (job.cry == 0)
    for (int p = 1; p <= job.patterns; ++p) {
      const Pattern_Codes& pat = job.pattern[static_cast<std::size_t>(p - 1)];
      if (pat.integrated) continue;
      const int points = std::abs(pat.nba);
      if (points > most_background_points) return refuse_count(r, "a number of background points", points);
      if ((pat.nba >= 2 || pat.nba <= -6) && !skip_lines(r, points, "the background points")) return false;
      if (pat.nex < 0 || pat.nex > most_excluded_regions)
        return refuse_count(r, "a number of excluded regions", pat.nex);
      if (!skip_lines(r, pat.nex, "the excluded regions")) return false;
    }
  Pcr_Numbers v;
  for (int p = 1; p <= job.patterns; ++p) {
    const Pattern_Codes& pat = job.pattern[static_cast<std::size_t>(p - 1)];
    const int species = std::abs(pat.nsc);
    if (species > most_scattering_species) return refuse_count(r, "a number of scattering factors", species);
    const bool neutrons = std::abs(pat.job) == 1 || std::abs(pat.job) == 3;
    for (int k = 0; k < species; ++k) {
      const int line = take_field_line(r);
      if (line == 0) return ends(r, "the additional scattering factors");
      std::string text = without_comment(work_line(r.lines[static_cast<std::size_t>(line - 1)]));
      lsu::cutst(text);
      if (!pcr_fields(text, 3, v)) return unread(r, line, "an additional scattering factor (name, re, im, type)");
      const int type = pcr_whole(v, 2);
      if ((type == 0 && neutrons) || type == 2) continue;
      for (int j = 1;; ++j) {
        if (pat.nsc < 0 && j >= scattering_table_points) break;
        if (!take_values(r, pat.nsc < 0 ? 2 : 9, v, "the table of a scattering factor")) return false;
        if (pat.nsc < 0 ? std::abs(v.reals[0] + 100.0f) < 1.0e-4f : std::abs(v.reals[2]) > 1.0e-6f) break;
        if (pat.nsc > 0 && j >= scattering_table_points)
          return refuse_count(r, "a table of scattering factors of rows", j);
      }
    }
  }
  return true;
}

// The number of refined parameters and the global parameters of each
// pattern: zero, time-of-flight constants, microabsorption, additional
// background and the lines of its background model.
bool walk_pattern_globals(Reader& r, const Job_Codes& job) {
  if (!skip_lines(r, 1, "the number of refined parameters")) return false;
  if (job.cry != 0) return true;
  Pcr_Numbers v;
  for (const Pattern_Codes& pat : std::span(job.pattern).first(static_cast<std::size_t>(job.patterns))) {
    if (pat.integrated) continue;
    if (!take_values(r, 9, v, "the zero line of a pattern")) return false;
    const int more = pcr_whole(v, 8);
    if ((pat.uni == 1 || pat.uni == 2) && pat.npr == 10 && !skip_lines(r, 2, "the time-of-flight constants"))
      return false;
    if ((more == 1 || more == 3) && !skip_lines(r, 1, "the microabsorption line")) return false;
    if (more == 2 || more == 3) {
      if (!skip_lines(r, 2, "the additional background lines")) return false;
      if (const int line = take_record(r); line != 0 && !holds(r, line, "Codes"))
        --r.at;
      else if (line != 0 && !skip_lines(r, 1, "the codes of the additional background"))
        return false;
    }
    const int model = pat.nba;
    if (model >= 2 || model <= -6) continue;
    const auto optional_pair = [&] {
      const int line = take_record(r);
      if (line != 0 && raw_first(r, line) == '!') return true;
      if (line != 0) --r.at;
      return skip_lines(r, 2, "the background coefficients");
    };
    bool ok = true;
    if (model == -2) ok = skip_lines(r, 1, "the window of the Fourier-filtered background");
    else if (model == 1) ok = skip_lines(r, 2, "the background of a file");
    else {
      ok = skip_lines(r, 2, "the background coefficients") &&
           (model > -3 || skip_lines(r, 2, "the background coefficients")) &&
           (model > -4 || optional_pair()) && (model != -5 || optional_pair()) &&
           (model != -1 || skip_lines(r, 4, "the background coefficients"));
    }
    if (!ok) return false;
  }
  return true;
}

// ------------------------------------------------------------------ atoms

bool orbital_keyword(std::string_view typ) {
  return typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
}

// The number of fields after label and type that an atom line of the grammar
// holds: x, y, z, Biso, Occ and four more (nuclear: In, Fin, N_t, Spc; rigid
// groups: P6, THETA, PHI, Spc; mixed: N_t, Spc after Mag and Vek; dependent
// sets: N_t, Nki after Mag and Vek), the magnetic grammar the three moment
// components after Mag, Vek and the five.
int atom_fields(Pcr_Atom_Grammar g) { return g == Pcr_Atom_Grammar::magnetic ? 10 : 9; }

// Whether the first word of a line reads as a number: a line of values or
// codes, never an atom line.
bool begins_with_number(const std::string& text) {
  std::string rest = text, word;
  lsu::cutst(rest, nullptr, &word);
  const Pcr_Numbers v = pcr_numbers(word);
  const bool number = !lsu::err_string && v.count == 1;
  lsu::init_err_string();
  return number;
}

// The lines that follow an atom line, as the refinement reads them by the
// grammar of the phase's kind: its codes, and by its kind N_t its betas,
// moments, form-factor parameters and the lines of its scattering density
// (SASH terms, orbitals). Sets the line of the betas; false when the lines
// end first.
bool walk_atom_lines(Reader& r, Pcr_Atom_Grammar g, Pcr_Atom_Lines& a) {
  const auto take = [&](int count) {
    for (int k = 0; k < count; ++k)
      if (take_field_line(r) == 0) return false;
    return true;
  };
  const auto betas = [&] {
    if (!take(1)) return false;
    a.betas = r.at;
    return take(1);
  };
  const int nt = pcr_whole(a.values, 7);
  // The lines of a nuclear atom after its codes.
  const auto nuclear_extra = [&](int kind) {
    if (kind == 2) return betas();
    if (kind != 4 && kind != -4 && kind != 5 && kind != -5) return true;
    return take(4) && (a.typ != "SASH" || take(2)) && (kind != 5 || betas());
  };
  if (!take(1)) return false;
  switch (g) {
    case Pcr_Atom_Grammar::nuclear: return nuclear_extra(nt);
    case Pcr_Atom_Grammar::rigid: {
      // A label with a digit 1-9 belongs to a group: its second line and codes
      // follow; an atom outside the groups gives its kind in its sixth value.
      const bool grouped = columns(a.label, 1, 6).find_first_of("123456789") != std::string::npos;
      return grouped ? take(2) : nuclear_extra(pcr_whole(a.values, 5));
    }
    case Pcr_Atom_Grammar::magnetic: return take(2);
    case Pcr_Atom_Grammar::mixed: {
      bool ok = true;
      if (nt == 1 || nt == 3) ok = take(2);
      if (ok && (nt == 2 || nt == 3)) ok = betas();
      if (ok && (nt == 4 || nt == 5 || nt == -5)) {
        const int pairs = a.typ == "MULT" ? 5 : a.typ == "HXAP" ? 3 : 2;
        ok = take(2 * pairs) && (a.typ != "SASH" || take(2)) && (!orbital_keyword(a.typ) || take(2)) &&
             (nt != 5 || betas());
      }
      return ok;
    }
    case Pcr_Atom_Grammar::dependent: {
      bool ok = true;
      if (nt == 4 || nt == 5) ok = take(4) && (nt != 5 || betas());
      else if (nt == 2) ok = betas();
      else if (nt != 0) ok = take(2);
      const int sets = pcr_whole(a.values, 8);
      if (sets > most_dependent_sets) return refuse_count(r, "a number of dependent sets", sets);
      return ok && (sets <= 0 || take(2 * sets));
    }
  }
  return true;
}

bool bad_atom(Reader& r, int line, std::string_view why) {
  r.fault = " => Problems reading atoms on PCR file: line " + runtime_format::free_form(line) + std::string(why);
  return false;
}

// The natoms atoms after the last line taken, each by the lines its kind
// gives it; false for an atom line whose numbers do not read, that ends
// before the atom's occupancy or that begins with a number (the lines of a
// phase with fewer atoms than its count).
bool walk_atoms(Reader& r, int natoms, Pcr_Atom_Grammar g, std::vector<Pcr_Atom_Lines>& atoms) {
  // The refinement takes the coordinates, the displacement and the occupancy
  // of nuclear and magnetic atom lines only when the line gives them.
  const int needed = g == Pcr_Atom_Grammar::rigid || g == Pcr_Atom_Grammar::dependent ? 0 : pcr_first_coordinate(g) + 5;
  for (int n = 1; n <= natoms; ++n) {
    Pcr_Atom_Lines a;
    if ((a.line = take_field_line(r)) == 0) return ends(r, "the atoms of a phase");
    std::string text = without_comment(work_line(r.lines[static_cast<std::size_t>(a.line - 1)]));
    if (begins_with_number(text))
      return bad_atom(r, a.line, " (it begins with a number where atom " + runtime_format::free_form(n) + " of " +
                                     runtime_format::free_form(natoms) + " is due)");
    lsu::cutst(text, nullptr, &a.label);
    lsu::cutst(text, nullptr, &a.typ);
    if (!pcr_fields(text, atom_fields(g), a.values)) return bad_atom(r, a.line, "");
    if (a.values.count < needed) return bad_atom(r, a.line, " (it ends before the occupancy of the atom)");
    const int nt = pcr_whole(a.values, 7);
    a.magnetic = g == Pcr_Atom_Grammar::magnetic ||
                 ((g == Pcr_Atom_Grammar::mixed || g == Pcr_Atom_Grammar::dependent) && (nt == 1 || nt == 3));
    if (!walk_atom_lines(r, g, a)) return r.fault.empty() ? ends(r, "the lines of an atom") : false;
    atoms.push_back(a);
  }
  return true;
}

// ------------------------------------------------------------------ a phase

// What a phase gives each pattern it contributes to.
struct Contribution {
  bool given = false;
  int irf = 0, npr = 0, nsp_ref = 0, ph_shift = 0;
};

// The codes of a phase that decide which of its lines follow.
struct Phase_Codes {
  int nat = 0, dis = 0, ang = 0, mom_restr = 0, jbt = 0, isy = 0, str = 0, furth = 0, nvk = 0;
  bool nvk_negative = false;
  int jdi = 0, sol = 0, domains = 0;
  std::vector<Contribution> patterns;  // from 0
};

// The commands block after the name: COMMANDS to END.
bool walk_commands_block(Reader& r) {
  int line = 0;
  do {
    if ((line = take_record(r)) == 0) return ends(r, "the control lines of a phase");
  } while (first_character(r, line) == '!' || first_character(r, line) == '#');
  if (!lsu::u_case(adjusted(r, line)).starts_with("COMMANDS")) {
    --r.at;
    return true;
  }
  do {
    if ((line = take_record(r)) == 0) return ends(r, "the END of the commands of a phase");
  } while (!lsu::u_case(adjusted(r, line)).starts_with("END"));
  return true;
}

// The control lines of a phase in either layout, with what the job makes of
// them, and its lines of a bond-valence calculation.
bool walk_control_lines(Reader& r, const Job_Codes& job, Phase_Codes& c) {
  Pcr_Numbers v;
  int field3 = 0, more = 0;
  c.patterns.assign(static_cast<std::size_t>(job.patterns), Contribution{});
  if (job.single && job.patterns == 1) {
    if (!take_values(r, 15, v, "the control line of a phase (Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy ...)")) return false;
    c.nat = pcr_whole(v, 0), c.dis = pcr_whole(v, 1), field3 = pcr_whole(v, 2), c.jbt = pcr_whole(v, 6);
    c.isy = pcr_whole(v, 8), c.str = pcr_whole(v, 9), c.furth = pcr_whole(v, 10), c.nvk = pcr_whole(v, 12);
    more = pcr_whole(v, 14);
    Contribution& first = c.patterns[0];
    first = {true, pcr_whole(v, 7), pcr_whole(v, 13), 0, 0};
    if (more != 0) {
      if (!take_values(r, 14, v, "the second control line of a phase (Jvi Jdi Hel Sol ...)")) return false;
      c.jdi = pcr_whole(v, 1), c.sol = pcr_whole(v, 3), c.domains = pcr_whole(v, 13);
      first.nsp_ref = pcr_whole(v, 11), first.ph_shift = pcr_whole(v, 12);
    }
  } else {
    if (!take_values(r, 10, v, "the control line of a phase (Nat Dis Ang Jbt Isy Str Furth ATZ Nvk More)"))
      return false;
    c.nat = pcr_whole(v, 0), c.dis = pcr_whole(v, 1), field3 = pcr_whole(v, 2), c.jbt = pcr_whole(v, 3);
    c.isy = pcr_whole(v, 4), c.str = pcr_whole(v, 5), c.furth = pcr_whole(v, 6), c.nvk = pcr_whole(v, 8);
    more = pcr_whole(v, 9);
    if (more != 0) {
      if (!take_values(r, 7, v, "the second control line of a phase (Jvi Jdi Hel Sol Mom Ter N_Domains)")) return false;
      c.jdi = pcr_whole(v, 1), c.sol = pcr_whole(v, 3), c.domains = pcr_whole(v, 6);
    }
    Pcr_Numbers flags;
    if (!take_values(r, job.patterns, flags, "the contributions of a phase to the patterns")) return false;
    for (int p = 1; p <= job.patterns; ++p) {
      const int f = pcr_whole(flags, p - 1);
      if (f != 0 && f != 1) return refuse_count(r, "a contribution", f);
      if (f == 0) continue;
      if (!take_values(r, 5, v, "the line of a phase's contribution (Irf Npr Jtyp Nsp_Ref Ph_Shift)") ||
          !skip_lines(r, 1, "the preferred orientation of a phase's contribution"))
        return false;
      c.patterns[static_cast<std::size_t>(p - 1)] = {true, pcr_whole(v, 0), pcr_whole(v, 1), pcr_whole(v, 3),
                                                     pcr_whole(v, 4)};
    }
  }
  if (c.isy == -2 && c.jbt == -1) c.jbt = 1;
  (std::abs(c.jbt) == 1 || std::abs(c.jbt) == 5 ? c.mom_restr : c.ang) = field3;
  for (int p = 1; p <= job.patterns; ++p) {
    Contribution& k = c.patterns[static_cast<std::size_t>(p - 1)];
    const Pattern_Codes& pat = job.pattern[static_cast<std::size_t>(p - 1)];
    if (pat.integrated) k.irf = 4;
    if (k.npr == 0) k.npr = pat.npr;
    if (std::abs(c.jbt) == 1 && k.irf == -4) k.irf = 4;
    if (job.cry != 0 && job.cry != 4 && std::abs(k.irf) != 4) k.irf = 4;
    if (std::abs(k.irf) == 4 || job.cry == 4) c.sol = 0;
  }
  c.nvk_negative = c.nvk < 0;
  c.nvk = std::abs(c.nvk);
  for (const auto& [what, value] :
       {std::pair<const char*, int>{"a number of atoms", c.nat}, {"a number of distances", c.dis},
        {"a number of angles", c.ang}, {"a number of moment restraints", c.mom_restr},
        {"a number of further parameters", c.furth}, {"a number of domains", c.domains}})
    if (value < 0) return refuse_count(r, what, value);
  if (more != 0 && (c.jdi == 3 || c.jdi == 4)) {
    const int line = take_field_line(r);
    if (line == 0) return ends(r, "the bond-valence line of a phase");
    std::string text = work_line(r.lines[static_cast<std::size_t>(line - 1)]), key;
    for (int w = 0; w < 3; ++w) lsu::cutst(text, nullptr, &key);
    if (lsu::u_case(lsu::trim(key)).substr(0, 3) == "BVS" &&
        !skip_lines(r, 3, "the ions of the bond-valence calculation"))
      return false;
  }
  return true;
}

// The symmetry lines after the symbol line: a magnetic group's lines up to
// the atom heading, the time reversals of a magnetic phase given by a
// crystal group, or the operator lines with their matrix lines.
bool walk_symmetry(Reader& r, const Phase_Codes& c, Pcr_Phase_Lines& phase) {
  const int symbol = phase.symbol;
  if (c.isy == 2 && std::abs(c.jbt) == 10) {
    int line = 0;
    do {
      if ((line = take_record(r)) == 0) return ends(r, "the atom heading after the magnetic group of a phase");
    } while (!holds(r, line, "Atom"));
    phase.group_last = line - 1;
    return true;
  }
  if (c.isy == 0) {
    const std::string after_symbol = columns(r.lines[static_cast<std::size_t>(symbol - 1)], 21, 30);
    const bool reversals =
        (std::abs(c.jbt) == 10 || std::abs(c.jbt) == 15) && after_symbol.find("Mag") != std::string::npos;
    return !reversals || skip_lines(r, 1, "the time reversals of a phase");
  }
  Pcr_Numbers v;
  const bool dependent = std::abs(c.jbt) == 15, magnetic = magnetic_kind(c.jbt);
  if (!take_values(r, dependent || c.isy == -2 ? 5 : 4, v, "the line of a phase's operators (Nsym Cen Laue ...)"))
    return false;
  phase.symmetry_head = r.at;
  const int nsym = pcr_whole(v, 0);
  const bool basis = !dependent && c.isy == -2;  // basis functions in place of matrices
  const int dep = dependent ? pcr_whole(v, 3) : 0;
  int mag = dependent ? pcr_whole(v, 4) : basis ? 0 : pcr_whole(v, 3);
  const int reps = basis ? pcr_whole(v, 3) : 0;
  if (basis && !skip_lines(r, 1, "the flags of the basis functions")) return false;
  if (c.isy == 2) mag = 1;
  if (!magnetic) mag = 0;
  if (nsym < 0 || nsym > most_operators) return refuse_count(r, "a number of operators", nsym);
  if (mag < 0 || mag > most_matrices) return refuse_count(r, "a number of magnetic matrices", mag);
  if (dep < 0 || dep > most_matrices) return refuse_count(r, "a number of displacement matrices", dep);
  for (int n = 1; n <= nsym; ++n) {
    const int line = c.isy == 1 ? take_field_line(r) : take_data_record(r);
    if (line == 0) return ends(r, "the operators of a phase");
    phase.operator_lines.push_back(line);
    if (c.isy == 1) {
      if (!skip_lines(r, dep + mag, "the matrices of the operators")) return false;
    } else if (c.isy != 2) {
      const int records = c.isy == -2 && magnetic ? std::abs(reps) * (reps < 0 ? 2 : 1) : dep + mag;
      for (int k = 0; k < records; ++k)
        if (take_data_record(r) == 0) return ends(r, "the matrices of the operators");
    }
  }
  return true;
}

// The integers that the words of a text begin with, up to its first word
// that is no integer; every_word tells whether each word was one.
std::vector<int> leading_integers(std::string text, bool& every_word) {
  std::vector<int> found;
  every_word = true;
  for (std::string word; !lsu::is_blank(text);) {
    lsu::cutst(text, nullptr, &word);
    const std::string trimmed = lsu::trim(word);
    std::string_view w = trimmed;
    if (w.size() > 1 && w.front() == '+') w.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    if (error != std::errc() || end != w.data() + w.size()) {
      every_word = false;
      break;
    }
    found.push_back(value);
  }
  return found;
}

// The integers after the keyword of a line (V_MODES, A_MODES).
std::vector<int> integers_after_keyword(const Reader& r, int line) {
  std::string text = work_line(r.lines[static_cast<std::size_t>(line - 1)]);
  lsu::cutst(text);
  bool every_word = false;
  return leading_integers(text, every_word);
}

// The lines of the symmetry modes of a phase after its atoms: the count of
// the polarisation vectors and their lines, the count of the amplitudes with
// their flags (continued on lines of integers alone while the form of the
// flags wants more), a maximum-amplitude line and the amplitudes.
bool walk_modes(Reader& r) {
  int line = take_field_line(r);
  if (line == 0) return ends(r, "the symmetry modes of a phase");
  const std::vector<int> vectors = integers_after_keyword(r, line);
  if (vectors.empty() || vectors[0] < 1) return unread(r, line, "a number of polarisation vectors (V_MODES n)");
  if (!skip_lines(r, vectors[0], "the polarisation vectors")) return false;
  if ((line = take_field_line(r)) == 0) return ends(r, "the amplitudes of the symmetry modes");
  std::vector<int> flags = integers_after_keyword(r, line);
  if (flags.empty() || flags[0] < 0) return unread(r, line, "a number of amplitudes (A_MODES n ...)");
  const int amplitudes = flags[0];
  flags.erase(flags.begin());
  flags.resize(std::min({flags.size(), static_cast<std::size_t>(most_amplitude_flags),
                         static_cast<std::size_t>(amplitudes)}));
  std::size_t wanted = 0;
  if (!flags.empty()) {
    const int f = flags.front();
    if (std::abs(f) < 3) wanted = static_cast<std::size_t>(amplitudes);
    else if (f == amplitudes || f == -amplitudes || f < 0) wanted = 1;
    else wanted = static_cast<std::size_t>(std::min(f, amplitudes - 1)) + 1;
  }
  while (flags.size() < wanted && (line = take_record(r)) != 0) {
    bool every_word = false;
    const std::vector<int> more = leading_integers(r.lines[static_cast<std::size_t>(line - 1)], every_word);
    if (more.empty() || !every_word) {
      --r.at;
      break;
    }
    const std::size_t taken = std::min(more.size(), wanted - flags.size());
    flags.insert(flags.end(), more.begin(), more.begin() + static_cast<long>(taken));
  }
  if ((line = take_record(r)) != 0 &&
      lsu::l_case(r.lines[static_cast<std::size_t>(line - 1)]).find("max_amplitude") == std::string::npos)
    --r.at;
  return skip_lines(r, amplitudes, "the amplitudes of the symmetry modes");
}

// The atom block: the atoms by the lines their kind gives them, the
// symmetry modes of a phase of modes and the cell transformation of Jdi 2.
bool walk_atom_block(Reader& r, const Phase_Codes& c, Pcr_Phase_Lines& phase) {
  const int jbt = std::abs(c.jbt);
  if (jbt == 3 || (jbt == 2 && c.nat == 0)) return true;
  if (!walk_atoms(r, c.nat, pcr_atom_grammar(c.jbt), phase.atoms)) return false;
  if (jbt == 6 && !walk_modes(r)) return false;
  return std::abs(c.jdi) != 2 || skip_lines(r, 3, "the cell transformation of a phase");
}

// The runs of lines of the peak-shift coefficients of a Laue class (ModS 101 to 114).
int shift_runs(int mods) {
  switch (mods) {
    case 101: return 4;
    case 102: case -102: return 3;
    default: return mods >= 103 && mods <= 114 ? 2 : 0;
  }
}

// The runs of lines of the strain coefficients of a Laue class.
int strain_runs(int model, int str) {
  const bool harmonics = str == 4;
  switch (model) {
    case 1: return harmonics ? 2 : 3;
    case 2: case -2: return 2;
    case 3: case 13: case 14: return 1;
    default: return model >= 4 && model <= 12 ? (harmonics ? 2 : 1) : 0;
  }
}

// The profile lines of a phase for one pattern; the cell line is noted in
// cell. Stops after the cell line when stop_at_cell.
bool walk_pattern_group(Reader& r, const Job_Codes& job, const Pattern_Codes& pat, const Contribution& k,
                        Phase_Codes& c, int& cell, bool stop_at_cell) {
  const bool integrated = std::abs(k.irf) == 4 || job.cry == 4;
  Pcr_Numbers v;
  int strain = 0, size = 0, scales = 0;
  if (!integrated) {
    if (!take_values(r, 7, v, "the scale line of a phase") || !skip_lines(r, 1, "the codes of the scale")) return false;
    strain = pcr_whole(v, 6);
  } else {
    if (!take_values(r, 7, v, "the scale line of a phase") || !skip_lines(r, 1, "the codes of the scale")) return false;
    if (c.domains == 0) scales = pcr_whole(v, 6);
  }
  if (scales >= 7 || (c.domains >= 7 && std::abs(k.irf) == 4)) {
    const int pairs = scales >= 19 || c.domains >= 19 ? 3 : scales >= 13 || c.domains >= 13 ? 2 : 1;
    if (!skip_lines(r, 2 * pairs, "the further scale factors")) return false;
  }
  if (!take_values(r, 8, v, integrated ? "the extinction line of a phase" : "the line of peak widths of a phase") ||
      !skip_lines(r, 1, "the codes of the widths"))
    return false;
  if (!integrated) size = pcr_whole(v, 7);
  if (std::abs(k.irf) != 4 && (k.npr == 11 || pat.uni == 1) && !skip_lines(r, 2, "the widths of the right side"))
    return false;
  if ((cell = take_field_line(r)) == 0) return ends(r, "the cell of a phase");
  if (stop_at_cell) return true;
  if (!skip_lines(r, 1, "the codes of the cell")) return false;
  if (integrated) {
    if (!skip_lines(r, 2, "the lines after the cell")) return false;
  } else {
    if (!skip_lines(r, 2, "the preferred orientation and asymmetry")) return false;
    if (pat.uni == 1 && k.npr == 10 && !skip_lines(r, 2, "the time-of-flight profile lines")) return false;
    if (k.ph_shift != 0 && !skip_lines(r, 2, "the shift of a phase")) return false;
    if (pat.nor == 2 || pat.nor == 3) {
      if (!take_values(r, 2, v, "the number of preferred-orientation axes")) return false;
      const int axes = pcr_whole(v, 0);
      if (axes < 0 || axes > 5) return refuse_count(r, "a number of preferred-orientation axes", axes);
      if (!skip_lines(r, axes, "the preferred-orientation axes")) return false;
    }
  }
  if (pat.ratio_negative && !skip_lines(r, 2, "the U, V, W of Lambda2")) return false;
  if ((k.npr == 4 || k.npr >= 8) && !skip_lines(r, 1, "the line of the profile's further shape")) return false;
  if (c.sol == 1) {
    if (!take_values(r, 4, v, "the peak shifts of a phase") || !skip_lines(r, 1, "the codes of the peak shifts"))
      return false;
    const int mods = pcr_whole(v, 3);
    const int runs = shift_runs(mods);
    if (runs == 0 && mods <= -11) return refuse_count(r, "a number of shift conditions", -mods);
    const int lines = std::abs(mods) == 1 ? 1 : runs != 0 ? 2 * runs : mods <= -2 ? -mods : 0;
    if (!skip_lines(r, lines, "the peak-shift coefficients")) return false;
  }
  int lines = 0;
  const int str = c.str;
  if (str < 2 || str == 4) {
    if (std::abs(size) == 1) lines += 1;
    else if (size >= -9 && size <= -2) lines += -size;
    else if (std::abs(size) >= 15 && size != 30)
      lines += std::abs(size) == 15 || std::abs(size) == 16 || std::abs(size) == 21 ? 4 : 2;
    if (str == 0) lines += (strain == 7 ? 1 : 0) + (strain >= 9 ? 2 : 0);
  }
  if (str == 2 || size == 30) lines += 2;
  if (std::abs(str) == 1 || str == 4) lines += strain == 0 ? 4 : (str == -1 ? 2 : 0) + 2 * strain_runs(strain, str);
  if (str == 3) lines += 6;
  if (strain != 0 && k.npr >= 7) lines += 1;
  if (c.furth != 0 && std::abs(c.jbt) == 4) lines += c.furth;
  if (k.nsp_ref > 0) lines += k.nsp_ref;
  return skip_lines(r, lines, "the size, strain and further lines of a phase");
}

// The propagation vectors of a phase and a chirality line, then its restraints.
bool walk_tail(Reader& r, const Job_Codes& job, const Phase_Codes& c, std::string_view lattice) {
  Pcr_Numbers v;
  bool chiral = false;
  for (int k = 1; k <= c.nvk; ++k) {
    if (!take_values(r, 3, v, "the propagation vectors of a phase") ||
        !skip_lines(r, 1, "the codes of a propagation vector"))
      return false;
    if (!latx_kvector_groups::K_Equiv_Minus_K({v.reals[0], v.reals[1], v.reals[2]}, lattice)) chiral = true;
  }
  if (c.nvk != 0 && std::abs(c.jbt) == 1 && chiral) {
    if (c.nvk == 1 && !c.nvk_negative) {
      r.fault = " => Problems reading the PCR file: line " + runtime_format::free_form(r.at) +
                " gives a single propagation vector not equivalent to -k (Nvk -1 is wanted)";
      return false;
    }
    if (const int line = take_record(r); line != 0 && !holds(r, line, "Chiral"))
      --r.at;
    else if (line != 0 && !skip_lines(r, job.patterns, "the chirality of a phase"))
      return false;
  }
  return skip_lines(r, c.dis + c.ang + c.mom_restr, "the restraints of a phase");
}

// The lattice letter of a phase's symbol line (P when it names none).
std::string symbol_lattice(std::string_view symbol_line) {
  std::string text = lsu::trim(lsu::adjustl(columns(symbol_line, 1, 20)));
  if (lsu::u_case(text).starts_with("HALL")) text = lsu::trim(lsu::adjustl(text.substr(4)));
  if (text.starts_with('-')) text = lsu::adjustl(text.substr(1));
  return text.empty() ? "P" : text.substr(0, 1);
}

// Phase k: all its lines, or up to its cell line when stop_at_cell (all of
// them when it contributes to no pattern).
bool walk_phase(Reader& r, const Job_Codes& job, Pcr_Phase_Lines& phase, bool stop_at_cell) {
  if ((phase.name = take_data_record(r)) == 0) return ends(r, "the name of a phase");
  Phase_Codes c;
  if (!walk_commands_block(r) || !walk_control_lines(r, job, c)) return false;
  phase.nat = c.nat, phase.jbt = c.jbt, phase.isy = c.isy;
  if ((phase.symbol = take_data_record(r)) == 0) return ends(r, "the symbol line of a phase");
  if (!walk_symmetry(r, c, phase) || !walk_atom_block(r, c, phase)) return false;
  for (int p = 1; p <= job.patterns; ++p) {
    const Contribution& k = c.patterns[static_cast<std::size_t>(p - 1)];
    if (!k.given) continue;
    int cell = 0;
    const bool first = phase.cell == 0;
    if (!walk_pattern_group(r, job, job.pattern[static_cast<std::size_t>(p - 1)], k, c, cell, stop_at_cell && first))
      return false;
    if (first) phase.cell = cell;
    if (stop_at_cell) return true;
  }
  if (!walk_tail(r, job, c, symbol_lattice(r.lines[static_cast<std::size_t>(phase.symbol - 1)]))) return false;
  phase.last = r.at;
  return true;
}

}  // namespace

Pcr_Atom_Grammar pcr_atom_grammar(int jbt) {
  switch (std::abs(jbt)) {
    case 0: case 2: case 6: return Pcr_Atom_Grammar::nuclear;
    case 4: return Pcr_Atom_Grammar::rigid;
    case 10: return Pcr_Atom_Grammar::mixed;
    case 15: return Pcr_Atom_Grammar::dependent;
    default: return Pcr_Atom_Grammar::magnetic;
  }
}

int pcr_first_coordinate(Pcr_Atom_Grammar g) {
  return g == Pcr_Atom_Grammar::nuclear || g == Pcr_Atom_Grammar::rigid ? 0 : 2;
}

Pcr_Numbers pcr_numbers(std::string_view text) {
  Pcr_Numbers n;
  lsu::getnum(text, n.reals, n.ints, n.count);
  return n;
}

int pcr_whole(const Pcr_Numbers& v, int i) { return i < v.count ? count_of(std::round(v.reals[i])) : 0; }

bool pcr_fields(std::string_view line, int count, Pcr_Numbers& v) {
  std::string text = without_comment(work_line(line)), fields, word;
  for (int k = 0; k < count && !lsu::is_blank(text); ++k) {
    lsu::cutst(text, nullptr, &word);
    fields += lsu::trim(word) + " ";
  }
  v = pcr_numbers(fields);
  const bool read = !lsu::err_string &&
                    std::all_of(v.reals.begin(), v.reals.begin() + v.count, [](float x) { return std::isfinite(x); });
  lsu::init_err_string();
  return read;
}

std::string work_line(std::string_view line) { return lsu::fit_width(lsu::adjustl(line), 132); }

std::string without_comment(const std::string& text) {
  const int p = lsu::text_index(text, "#");
  return p > 1 ? text.substr(0, static_cast<std::size_t>(p - 1)) : text;
}

Pcr_Lines pcr_lines(std::span<const std::string> lines, int nlines, int phase) {
  Pcr_Lines result;
  Reader r{lines, std::min(nlines, static_cast<int>(lines.size())), 0, {}};
  Job_Codes job;
  if (!walk_head(r, job) || !walk_job_lines(r, job) || !walk_files_and_flags(r, job) || !walk_instruments(r, job) ||
      !walk_pattern_lines(r, job) || !walk_pattern_globals(r, job)) {
    result.fault = r.fault;
    return result;
  }
  result.phase_count = job.phases;
  const int last = std::min(phase, job.phases);
  for (int k = 1; k <= last; ++k) {
    Pcr_Phase_Lines& p = result.phases.emplace_back();
    if (!walk_phase(r, job, p, k == last)) {
      result.fault = r.fault + " (phase " + runtime_format::free_form(k) + ")";
      return result;
    }
  }
  return result;
}

}  // namespace latx_structure_files::detail
