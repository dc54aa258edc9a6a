// The values of the job, instrument, pattern, phase, atom, profile and
// microstructure lines of a constant-wavelength control file (X-rays with
// the K-alpha doublet or one wavelength, neutrons) and of an
// energy-dispersive one, each changed alone, move what they stand for, by
// the amount their formula gives where it can be worked out here apart from
// the program: a zero, a displacement, a wavelength or a cell edge moves the
// reflections of the calculated-profile file to their positions; U, V, W
// and the size and strain terms move the widths of the listing's
// reflections, X and Shape1 their mixing, the scale, the geometry and
// polarisation values their intensities, the overall and atomic
// displacements and the preferred orientation their corrections; the
// background values move the background of every point. Two ways of giving
// one model give one result (every Biso raised or the overall B raised; the
// phase's own zero or the pattern's). A value that the job does not use
// leaves every result as it was, and the listing says that it is not used.
// The control file that each changed run writes reads again to the same
// pattern.
//
// Further tables take every model of the lines that select one: each size
// model (classes of reflections, needles and platelets, conditions on h, k,
// l, the harmonics of each Laue class, the quadratic form) and each strain
// model (the phenomenological ones, the quartic forms and harmonics of each
// Laue class, the spread of the cell parameters) against its formula, the
// values of a special reflection, the profile functions 0 to 3 against a
// numerical profile (8) of the same shape, the side peaks of profile 4 and
// the axial divergence of profile 12 against profile 7, each background
// model against its formula (a stored file with its transform, damped sines,
// the 12-term polynomial, cosine and Chebyshev series, the cubic spline), the
// second control line of a phase and the species of its atoms, each peak-shift
// model, the multi-axial preferred orientation, the explicit operators, the
// intensity corrections, the controls of the refinement (the relaxation
// factors against the shift of one cycle) and each output flag by the file
// or listing it asks for.
//
// Each row of the tables is one value: the job it is changed in, the lines
// that set the scene for it (in both runs), the change, and what must
// follow. The jobs are calculations (no cycle); some rows refine a pattern
// that the program simulated from the scene (its counting noise drawn with
// a fixed seed), from the scene itself or from a start off it, and some give
// the runs further input files.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace qvrun_test;

constexpr double Degree = std::numbers::pi / 180.0;

// ------------------------------------------------------------------ the jobs

// PbSO4 (the round robin's model) in Cu K-alpha 1 and 2 X-rays, a
// monochromator of cos^2(2 theta_M) = 0.8, pseudo-Voigt peaks, 20 to 60 deg.
const char* const Xray_Job = R"(PbSO4 X-ray calculation
NPATT   1   1
W_PAT   1.000
!Nph Dum Ias Nre Cry Opt Aut
   1   0   0   0   0   0   1
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   2   5   0   0   0   0   0   0   0   0   0   0   0   0
!
!File names of data(patterns) files
obs.dat
!
!Mat Pcr NLI Rpa Sym Sho
   0   0   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   1   0   0   0   3   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   40.000 10.0000  0.8000  0.0000   50.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl
  1  0.10  1.00  1.00  1.00  1.00
!     Thmin       Step       Thmax    PSD    Sent0
    20.0000   0.020000    60.0000   0.000   0.000
!
       0    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  (Polynomial of 6th degree)
     150.000       5.000       2.000       1.000       0.500       0.200
        0.00        0.00        0.00        0.00        0.00        0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
PbSO4
!
!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More
   5   0   0   0   0   0   0       1213.0400   0   0
!Contributions (0/1) of this phase to the  1 patterns
 1
!Irf Npr Jtyp  Nsp_Ref Ph_Shift
   0   5    0      0      0
! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc
  0.000  0.000  1.000  1.000  0.000  0.000  0.000
!
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Pb     PB      0.18820  0.25000  0.16700  0.79000   0.50000   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
S      S       0.06300  0.25000  0.68600  0.79000   0.50000   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
O1     O      -0.09500  0.25000  0.60000  0.79000   0.50000   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
O2     O       0.18100  0.25000  0.54300  0.79000   0.50000   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
O3     O       0.08500  0.02600  0.80600  0.79000   1.00000   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  0.0010       0.50000   0.00000   0.00000   0.00000   0.00000       0
     0.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.010000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)";

// Copper in an energy-dispersive pattern, 20 to 60 keV at a bank of 10 deg.
const char* const Edx_Job = R"(Energy-dispersive X-ray calculation
NPATT      1       1
W_PAT   1.000
!Nph Dum Ias Nre Cry Opt Aut
   1   0   0   0   0   0   1
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   2   5   0   0   0   0   0   0   0   0   2   0   0   0
!
!File names of data(patterns) files
obs.dat
!
!Mat Pcr NLI Rpa Sym Sho
   0   0   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   1   0   0   0   3   0   0   0   0
!  Bkpos        Wdt    Iabscor
     40.000    8.00     0
!NCY  Eps  R_at  R_an  R_pr  R_gl
  1  0.10  1.00  1.00  1.00  1.00
!     Thmin       Step       Thmax    PSD    Sent0
    20.0000   0.040000    60.0000   0.000   0.000
!
       0    !Number of refined parameters
!    Zero    Code      StE1    Code      StE2    Code   2ThetaBank
     0.000    0.00     0.000    0.00     0.000    0.00    10.000
!   Background coefficients/codes
    100.000       5.000       2.000       1.000       0.500       0.200
       0.00        0.00        0.00        0.00        0.00        0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
Copper
!
!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More
   1   0   0   0   0   0   0          0.0000   0   0
!Contributions (0/1) of this phase to the patterns
 1
!Irf Npr Jtyp  Nsp_Ref Ph_Shift
   0   5    0      0      0
! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc
  0.000  0.000  1.000  1.000  0.000  0.000  0.000
!
F m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Cu     CU      0.00000  0.00000  0.00000  0.50000   0.02083   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
!-------> Profile Parameters for Pattern # 1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
   0.010000   0.50000   0.00000   0.00000   0.00000   0.00000       0
    0.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.000010   0.000000   0.010000   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma
   3.615000   3.615000   3.615000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)";

enum class Kind { Xray, Neutron, Edx };

// An edit of a control file: the line `offset` lines below the first line
// that begins with `anchor` (the anchor line itself for 0), whose word
// `field` (from 1) becomes `value`; field Insert puts the lines of `value`
// after that line, Remove takes the line out, Cut takes it out with every
// line after it, Whole puts `value` in its place.
constexpr int Insert = 0, Remove = -1, Cut = -2, Whole = -3;
struct Edit {
  std::string anchor;
  int offset = 1;
  int field = 1;
  std::string value;
};
using Edits = std::vector<Edit>;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string edited(const std::string& text, const Edits& edits) {
  std::vector<std::string> lines = lines_of(text);
  for (const Edit& e : edits) {
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind(e.anchor, 0) != 0) ++at;
    at += e.offset;
    EXPECT_LT(at, lines.size()) << "no line for the edit at \"" << e.anchor << "\"";
    if (at >= lines.size()) continue;
    if (e.field == Insert) {
      const std::vector<std::string> added = lines_of(e.value);
      lines.insert(lines.begin() + at + 1, added.begin(), added.end());
    } else if (e.field == Remove) {
      lines.erase(lines.begin() + at);
    } else if (e.field == Cut) {
      lines.erase(lines.begin() + at, lines.end());
    } else if (e.field == Whole) {
      lines[at] = e.value;
    } else {
      std::string& line = lines[at];
      std::size_t start = 0, end = 0;
      for (int w = 0; w < e.field; ++w) {
        start = line.find_first_not_of(' ', end);
        end = start == std::string::npos ? start : line.find(' ', start);
        if (end == std::string::npos) end = line.size();
      }
      EXPECT_NE(start, std::string::npos) << "no field " << e.field << " in \"" << line << "\"";
      if (start != std::string::npos) line.replace(start, end - start, e.value);
    }
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// The job of a kind as a neutron one (PbSO4 at 1.909 A, one wavelength, a
// scale of neutron counts) where asked.
std::string job_text(Kind kind) {
  if (kind == Kind::Edx) return Edx_Job;
  if (kind == Kind::Xray) return Xray_Job;
  return edited(Xray_Job, {{"!Job", 1, 1, "3"},
                           {"! Lambda1", 1, 1, "1.909000"},
                           {"! Lambda1", 1, 2, "1.909000"},
                           {"! Lambda1", 1, 3, "0.00000"},
                           {"! Lambda1", 1, 6, "0.0000"},
                           {"!  Scale", 1, 1, "1.0000"}});
}

// ------------------------------------------------------ what a run gives

struct Point {
  double x = 0, yobs = 0, ycalc = 0, background = 0;
};
// A reflection of the calculated-profile file: its position (zero and
// shifts included), indices and wavelength.
struct Tick {
  double x = 0;
  int h = 0, k = 0, l = 0, wavelength = 0;
};
// A reflection of the listing's final list, its columns by their headings
// ("Hw", "ETA/M" or "ETA", "2theta/TOF" or "2theta" (energies: "E(keV)"), "Icalc", "StrFactor^2",
// "d-hkl", "CORR", "HwG", "HwL").
struct Row {
  int h = 0, k = 0, l = 0;
  double lambda = 0;  // the wavelength of the reflection (0 for energies)
  std::map<std::string, double> columns;
  double operator[](const std::string& name) const {
    const auto at = columns.find(name);
    if (at != columns.end()) return at->second;
    if (name == "ETA" && columns.count("ETA/M")) return columns.at("ETA/M");
    if (name == "2theta" && columns.count("2theta/TOF")) return columns.at("2theta/TOF");
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
};

struct Output {
  int status = -1;
  std::string listing, screen, files;
  std::vector<Point> points;
  std::vector<Tick> ticks;
  std::vector<Row> rows;
};

std::vector<Row> reflection_rows(const std::string& listing) {
  std::vector<Row> rows;
  std::vector<std::string> heading;
  for (const std::string& line : lines_of(listing)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.size() > 6 && w[0] == "No." && w[1] == "Code" && w[2] == "H") {
      heading = w;
      rows.clear();
      continue;
    }
    if (heading.empty()) continue;
    if (w.size() != heading.size() || w[0].find_first_not_of("0123456789") != std::string::npos) {
      if (!w.empty()) heading.clear();
      continue;
    }
    Row r;
    r.h = std::stoi(w[2]), r.k = std::stoi(w[3]), r.l = std::stoi(w[4]);
    for (std::size_t i = 5; i < w.size(); ++i) r.columns[heading[i]] = std::stod(w[i]);
    rows.push_back(r);
  }
  return rows;
}

void read_profile_file(const std::string& prf, Output& out) {
  const std::vector<std::string> lines = lines_of(prf);
  for (std::size_t n = 4; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (const auto open = line.find('('); open != std::string::npos) {
      Tick t;
      std::istringstream head(line.substr(0, open)), hkl(line.substr(open + 1));
      int ivk = 0;
      head >> t.x;
      std::string close;
      hkl >> t.h >> t.k >> t.l >> close >> ivk >> t.wavelength;
      out.ticks.push_back(t);
    } else {
      std::istringstream words(line);
      Point p;
      double difference = 0;
      if (words >> p.x >> p.yobs >> p.ycalc >> difference >> p.background) out.points.push_back(p);
    }
  }
}

// Runs the control file as CODE in the scratch directory; the listed
// reflections are of the wavelength lambda.
Output run_job(const std::string& code, const std::string& control, double lambda) {
  Output out;
  std::ofstream(suite_testing::scratch_file(code + ".pcr")) << control;
  out.status = Run_Qvrun({code}, code + ".log");
  out.screen = Scratch(code + ".log");
  out.listing = Scratch(code + ".out");
  out.rows = reflection_rows(out.listing);
  for (Row& r : out.rows) r.lambda = lambda;
  read_profile_file(Scratch(code + ".prf"), out);
  for (const auto& entry : fs::directory_iterator(suite_testing::scratch_path()))
    out.files += entry.path().filename().string() + " ";
  return out;
}

// ------------------------------------------------------------- the rows

// The runs of a row: the job as the scene sets it, the job changed, and a
// run of the scene with other edits (for a model given another way).
struct Runs {
  Output base, changed;
  std::function<Output(const Edits&)> other;
};
using Check = std::function<void(const Runs&)>;

struct Change {
  std::string name;  // the value and what it is changed in, as the test's name
  Kind kind = Kind::Xray;
  Edits scene;       // in both runs
  Edits change;      // the value changed
  Check check;
  bool refined = false;  // a refinement of a pattern simulated from the scene, not a calculation
  Edits start = {};      // of the refinements alone: where they start from the simulated model
  std::vector<std::pair<std::string, std::string>> files = {};  // further input files, by name and content
};

std::ostream& operator<<(std::ostream& out, const Change& c) { return out << c.name; }

// The reflections of the listing of both runs, row by row (the same
// reflections in the same order; the changed run may list more before and
// after them, the peaks beyond the range that a change of their widths
// brings into it).
template <class F>
void each_row(const Runs& r, F&& f) {
  ASSERT_GE(r.changed.rows.size(), r.base.rows.size()) << r.changed.listing;
  ASSERT_FALSE(r.base.rows.empty()) << r.base.listing;
  const auto same = [](const Row& a, const Row& b) { return std::tie(a.h, a.k, a.l) == std::tie(b.h, b.k, b.l); };
  std::size_t offset = 0;
  const std::size_t extra = r.changed.rows.size() - r.base.rows.size();
  while (offset < extra && !std::equal(r.base.rows.begin(), r.base.rows.end(), r.changed.rows.begin() + offset, same))
    ++offset;
  for (std::size_t i = 0; i < r.base.rows.size(); ++i) {
    const Row &a = r.base.rows[i], &b = r.changed.rows[i + offset];
    ASSERT_EQ(std::tie(a.h, a.k, a.l), std::tie(b.h, b.k, b.l)) << r.changed.listing;
    f(a, b);
  }
}

// The d-spacing of a reflection in the base run's listing (0 when not listed).
double spacing_of(const Runs& r, const Tick& t) {
  for (const Row& row : r.base.rows)
    if (row.h == t.h && row.k == t.k && row.l == t.l) return row["d-hkl"];
  return 0;
}

double bragg(double d, double lambda) { return 2.0 * std::asin(lambda / (2.0 * d)) / Degree; }

// Every reflection of the calculated-profile file at the position the
// formula gives from the reflection in the base run (position, indices,
// wavelength 1 or 2) and its d-spacing.
// (The reflections that the change takes out of the range, or brings into
// it, have no counterpart.)
Check ticks_at(std::function<double(const Tick& t, double d)> expected, double tolerance = 3e-4) {
  return [=](const Runs& r) {
    std::size_t matched = 0;
    for (const Tick& a : r.base.ticks) {
      const auto b = std::find_if(r.changed.ticks.begin(), r.changed.ticks.end(), [&a](const Tick& t) {
        return std::tie(t.h, t.k, t.l, t.wavelength) == std::tie(a.h, a.k, a.l, a.wavelength);
      });
      const double d = spacing_of(r, a);
      if (b == r.changed.ticks.end() || d == 0) continue;
      ++matched;
      EXPECT_NEAR(b->x, expected(a, d), tolerance)
          << "(" << a.h << " " << a.k << " " << a.l << ") wavelength " << a.wavelength << " from " << a.x;
    }
    EXPECT_GE(3 * matched, r.base.ticks.size()) << "the reflections of the two runs differ";
  };
}

// A column of every listed reflection at what the formula gives from the
// base run's row.
Check column_is(const std::string& column, std::function<double(const Row&)> expected, double tolerance) {
  return [=](const Runs& r) {
    each_row(r, [&](const Row& a, const Row& b) {
      EXPECT_NEAR(b[column], expected(a), tolerance) << column << " of (" << a.h << " " << a.k << " " << a.l << ")";
    });
  };
}

// A column of the changed run is that of the base run times the formula's
// ratio, within the relative tolerance and the rounding of the column (half
// its last digit, `unit`, in either run).
Check ratio_is(const std::string& column, std::function<double(const Row&)> expected, double tolerance,
               double unit = 0.1) {
  return [=](const Runs& r) {
    each_row(r, [&](const Row& a, const Row& b) {
      const double e = expected(a);
      EXPECT_NEAR(b[column], e * a[column], 0.5 * unit * (1.0 + e) + tolerance * e * a[column])
          << column << " of (" << a.h << " " << a.k << " " << a.l << ") from " << a[column] << " by " << e;
    });
  };
}

// The squared full width of every reflection grows by the formula's amount.
Check width_squared_grows(std::function<double(const Row&)> amount) {
  return column_is("Hw", [=](const Row& a) { return std::sqrt(a["Hw"] * a["Hw"] + amount(a)); }, 2e-6);
}

// The background of every point (the calculated-profile file gives it less
// a constant) changes by the formula's amount, from the first point on.
Check background_changes_by(std::function<double(double x)> amount, double tolerance = 0.21) {
  return [=](const Runs& r) {
    ASSERT_EQ(r.changed.points.size(), r.base.points.size());
    ASSERT_GT(r.base.points.size(), 2u);
    const Point &a0 = r.base.points.front(), &b0 = r.changed.points.front();
    for (std::size_t i = 0; i < r.base.points.size(); i += 10) {
      const Point &a = r.base.points[i], &b = r.changed.points[i];
      EXPECT_NEAR((b.background - b0.background) - (a.background - a0.background), amount(a.x) - amount(a0.x),
                  tolerance)
          << "at " << a.x;
    }
  };
}

// The calculated pattern rises by the same amount at every point.
Check background_rises_by(double amount) {
  return [=](const Runs& r) {
    ASSERT_EQ(r.changed.points.size(), r.base.points.size());
    for (std::size_t i = 0; i < r.base.points.size(); i += 50)
      EXPECT_NEAR(r.changed.points[i].ycalc - r.base.points[i].ycalc, amount, 0.11) << "at " << r.base.points[i].x;
  };
}

double largest_change(const Output& a, const Output& b) {
  double most = a.points.size() == b.points.size() ? 0.0 : 1e30;
  for (std::size_t i = 0; i < std::min(a.points.size(), b.points.size()); ++i)
    most = std::max(most, std::abs(a.points[i].ycalc - b.points[i].ycalc));
  return most;
}

// The calculated pattern changes (by more than its rounding), and only at
// points from `from` to `to` when they are given.
Check pattern_changes(double from = -1e30, double to = 1e30) {
  return [=](const Runs& r) {
    EXPECT_GT(largest_change(r.base, r.changed), 1.0) << r.changed.screen;
    for (std::size_t i = 0; i < std::min(r.base.points.size(), r.changed.points.size()); ++i)
      if (r.base.points[i].x < from || r.base.points[i].x > to) {
        EXPECT_EQ(r.base.points[i].ycalc, r.changed.points[i].ycalc) << "at " << r.base.points[i].x;
      }
  };
}

// A column of the listed reflections changes for some reflection.
Check column_changes(const std::string& column) {
  return [=](const Runs& r) {
    bool moved = false;
    each_row(r, [&](const Row& a, const Row& b) { moved = moved || a[column] != b[column]; });
    EXPECT_TRUE(moved) << column << " is the same for every reflection";
  };
}

Check listing_holds(const std::string& text) {
  return [=](const Runs& r) { EXPECT_NE(r.changed.listing.find(text), std::string::npos) << text << "\n" << r.changed.listing; };
}

// Whether the listing has a line that says that the value of the name is not used.
bool said_not_used(const std::string& listing, const std::string& name) {
  for (const std::string& line : lines_of(listing))
    if (line.find(" => " + name + " ") != std::string::npos && line.find(") is not used: ") != std::string::npos) return true;
  return false;
}

// The value takes no part: the pattern (to its last digit), its reflections
// and their listed values stay as they were, and the listing says it is not
// used, naming it.
Check not_used(const std::string& text) {
  return [=](const Runs& r) {
    EXPECT_LE(largest_change(r.base, r.changed), 0.1 + 1e-9);
    ASSERT_EQ(r.changed.rows.size(), r.base.rows.size());
    for (std::size_t i = 0; i < r.base.rows.size(); ++i) EXPECT_EQ(r.changed.rows[i].columns, r.base.rows[i].columns);
    EXPECT_TRUE(said_not_used(r.changed.listing, text)) << "no line of \"" << text << "\" that says it is not used\n"
                                                        << r.changed.listing;
    EXPECT_FALSE(said_not_used(r.base.listing, text)) << "said of the base run";
  };
}

// The same calculated pattern and reflections as a run of the other edits.
Check same_as(const Edits& other) {
  return [=](const Runs& r) {
    const Output o = r.other(other);
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_GT(largest_change(r.base, r.changed), 1.0);
    EXPECT_LE(largest_change(o, r.changed), 0.2);
    ASSERT_EQ(o.rows.size(), r.changed.rows.size());
    for (std::size_t i = 0; i < o.rows.size(); ++i)
      EXPECT_NEAR(o.rows[i]["Icalc"], r.changed.rows[i]["Icalc"], 0.11 + 1e-5 * o.rows[i]["Icalc"]);
  };
}

// The agreement of a refinement changes.
Check agreement_changes() {
  return [](const Runs& r) {
    const std::vector<double> a = R_Factors(r.base.screen), b = R_Factors(r.changed.screen);
    ASSERT_GE(a.size(), 3u) << r.base.screen;
    ASSERT_GE(b.size(), 3u) << r.changed.screen;
    EXPECT_NE(a[1], b[1]) << "Rwp";
  };
}

// A refined parameter comes back to the value the pattern was simulated with.
Check refines_to(const std::string& name, double value) {
  return [=](const Runs& r) {
    const double sigma = Refined_Sigma(r.changed.listing, name);
    ASSERT_LT(sigma, 1e29) << r.changed.listing;
    EXPECT_NEAR(Refined(r.changed.listing, name), value, 5.0 * sigma);
  };
}

Check files_hold(const std::string& name) {
  return [=](const Runs& r) { EXPECT_NE(r.changed.files.find(name + " "), std::string::npos) << r.changed.files; };
}

Check both(Check a, Check b) {
  return [=](const Runs& r) {
    a(r);
    b(r);
  };
}

// The value is not used in this mode whatever it is: the listing of the
// changed run says so (as it may of the base run too), and nothing moves.
Check not_used_here(const std::string& text) {
  return [=](const Runs& r) {
    EXPECT_LE(largest_change(r.base, r.changed), 0.1 + 1e-9);
    EXPECT_TRUE(said_not_used(r.changed.listing, text)) << "no line of \"" << text << "\" that says it is not used\n"
                                                        << r.changed.listing;
  };
}

// The calculated pattern of the changed run is that of a run of the other
// edits, to the share of its largest value (two ways of giving one model),
// at the points up to `to` when it is given.
Check same_pattern_as(const Edits& other, double share, double to = 1e30) {
  return [=](const Runs& r) {
    const Output o = r.other(other);
    ASSERT_EQ(o.status, 0) << o.screen;
    double most = 0;
    for (const Point& p : r.changed.points) most = std::max(most, p.ycalc);
    EXPECT_GT(largest_change(r.base, r.changed), 1.0);
    ASSERT_EQ(o.points.size(), r.changed.points.size());
    for (std::size_t i = 0; i < o.points.size(); ++i)
      if (o.points[i].x <= to) {
        ASSERT_LE(std::abs(o.points[i].ycalc - r.changed.points[i].ycalc), share * most) << "at " << o.points[i].x;
      }
  };
}

// The changed run gives the pattern and the reflections of the base run:
// the same model given another way.
Check same_as_base() {
  return [](const Runs& r) {
    ASSERT_EQ(r.changed.status, 0) << r.changed.screen;
    EXPECT_LE(largest_change(r.base, r.changed), 0.2);
    ASSERT_EQ(r.changed.rows.size(), r.base.rows.size());
    for (std::size_t i = 0; i < r.base.rows.size(); ++i)
      EXPECT_NEAR(r.changed.rows[i]["StrFactor^2"], r.base.rows[i]["StrFactor^2"], 1e-4 * r.base.rows[i]["StrFactor^2"] + 0.01);
  };
}

// A file that the changed run writes holds the text, and the base run's does not.
Check file_holds(const std::string& name, const std::string& text) {
  return [=](const Runs& r) {
    ASSERT_NE(r.changed.files.find("changed" + name + " "), std::string::npos) << r.changed.files;
    const std::string written = Scratch("changed" + name);
    EXPECT_NE(written.find(text), std::string::npos) << text << "\n" << written;
    if (r.base.files.find("base" + name + " ") != std::string::npos) {
      EXPECT_EQ(Scratch("base" + name).find(text), std::string::npos) << "said of the base run's file";
    }
  };
}

// A refined value moves from where the refinement started by the share of the
// shift of the base run (a relaxation factor): one cycle of each.
Check shift_scaled(const std::string& name, double start, double share) {
  return [=](const Runs& r) {
    const double b = Refined(r.base.listing, name), c = Refined(r.changed.listing, name);
    ASSERT_LT(b, 1e29) << r.base.listing;
    ASSERT_LT(c, 1e29) << r.changed.listing;
    EXPECT_GT(std::abs(b - start), 1e-6 * std::abs(start)) << "the base run did not move " << name;
    EXPECT_NEAR(c - start, share * (b - start), 2e-3 * std::abs(b - start)) << name;
  };
}

// ------------------------------------------------------------ formulas

double theta_of(const Row& a) { return std::asin(a.lambda / (2.0 * a["d-hkl"])); }
double two_theta_of(const Row& a) { return 2.0 * theta_of(a) / Degree; }
double tan_theta(const Row& a) { return std::tan(theta_of(a)); }
double cos_theta(const Row& a) { return std::cos(theta_of(a)); }
double s2_of(const Row& a) { return 1.0 / (4.0 * a["d-hkl"] * a["d-hkl"]); }  // (sin theta / lambda)^2

// Polarisation of a beam from a monochromator of cos^2(2 theta_M) = k.
double polarisation(double two_theta, double k) {
  const double c = std::cos(two_theta * Degree);
  return (1.0 + k * c * c) / (1.0 + k);
}

// Lorentz factor of a powder ring.
double lorentz(double two_theta) {
  const double t = 0.5 * two_theta * Degree;
  return 1.0 / (2.0 * std::sin(t) * std::sin(t) * std::cos(t));
}

// Thompson, Cox & Hastings: the full width and mixing of a pseudo-Voigt
// from the Gaussian and Lorentzian widths.
std::pair<double, double> tch(double g, double l) {
  const double h = std::pow(std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                                4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5),
                            0.2);
  const double q = l / h;
  return {h, 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q};
}

// The polynomial background of the jobs, Bkpos 40.
double polynomial(double x, const std::vector<double>& b, double origin = 40.0) {
  double sum = 0, power = 1;
  for (double c : b) {
    sum += c * power;
    power *= x / origin - 1.0;
  }
  return sum;
}
const std::vector<double> Xray_Background{150, 5, 2, 1, 0.5, 0.2}, Edx_Background{100, 5, 2, 1, 0.5, 0.2};

// Energy of a reflection of the energy-dispersive job: E = Dtt1/d, with
// Dtt1 = 12.398419 / (2 sin(theta_bank)).
double dtt1_of_bank(double two_theta) { return 12.398419 / (2.0 * std::sin(0.5 * two_theta * Degree)); }

const double Lambda1 = 1.54056, Lambda2 = 1.54439;

// The scene of a Thompson-Cox-Hastings job (profile 7) with Lorentzian widths.
const Edits Tch{{"!Job", 1, 2, "7"},
                {"!Irf", 1, 2, "7"},
                {"!  Scale", 1, 2, "0.00000"},
                {"!       U", 1, 4, "0.020000"},
                {"!       U", 1, 5, "0.010000"},
                {"!  Pref1", 1, Whole, "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000"},
                {"!  Pref1", 2, Whole, "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00"}};
// The Thompson-Cox-Hastings scene with the strain along a (model 2, S1 = 5)
// and its Lorentzian share.
const Edits Tch_Strain = [] {
  Edits e = Tch;
  e.push_back({"!  Scale", 1, 7, "2"});
  e.push_back({"!  Scale", 1, 4, "5.00000"});
  e.push_back({"!  Pref1", 2, Insert, "!  Lorentzian strain coeff.+ code\n  0.00000  0.00"});
  return e;
}();
// The Lorentzian width of the Thompson-Cox-Hastings scene: X tan(theta) + Y / cos(theta).
double tch_lorentzian(const Row& a, double x = 0.02, double y = 0.01) { return x * tan_theta(a) + y / cos_theta(a); }
// Its Gaussian width: U tan^2 + V tan + W.
double tch_gaussian(const Row& a) {
  const double t = tan_theta(a);
  return std::sqrt(0.01 * t * t - 0.01 * t + 0.01);
}
// The scene of a split pseudo-Voigt (profile 11): the right half as the left,
// mixing 0.5 on both sides.
const Edits Split_Pseudo_Voigt{
    {"!Irf", 1, 2, "11"},
    {"!       U", 2, Insert, "!  Right Ur Vr Wr Etar0 Xr\n   0.010000  -0.010000   0.010000   0.500000   0.000000\n   0.0 0.0 0.0 0.0 0.0"},
    {"!  Pref1", 2, Insert, "  0.00000  0.00  0.00000  0.00"}};
// The reflections of the X-ray job at the positions of the cell of edges a, b, c.
Check ticks_of_cell(double a, double b, double c) {
  return ticks_at([=](const Tick& t, double) {
    const double d = 1.0 / std::sqrt(std::pow(t.h / a, 2) + std::pow(t.k / b, 2) + std::pow(t.l / c, 2));
    return bragg(d, t.wavelength == 1 ? Lambda1 : Lambda2);
  });
}
// The scene of an energy-dispersive job of Thompson-Cox-Hastings peaks.
const Edits Edx_Tch{{"!Irf", 1, 2, "7"},
                    {"!  Scale", 1, 2, "0.00000"},
                    {"!       U", 1, 4, "0.005000"},
                    {"!       U", 1, 5, "0.050000"},
                    {"!  Pref1", 1, Whole, "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000"},
                    {"!  Pref1", 2, Whole, "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00"}};
// The energy of a reflection of the energy-dispersive job (more precise than its listing).
double energy_of(const Row& a) { return dtt1_of_bank(10.0) / a["d-hkl"]; }
// Its widths: H_G^2 = U E^2 + V E + W, H_L = X E + Y (+ the size term).
double edx_tch_width(const Row& a, double x, double y, double size = 0.0) {
  const double e = energy_of(a);
  return tch(std::sqrt(1e-5 * e * e + 0.01), x * e + y + size).first;
}
// The phenomenological strain along a (model 2) of coefficient s1 in units of
// the conversion constant g: G (S1 u)^2, u = 2 h^2 / (a^2 M).
double strain_along_a(const Row& a, double s1, double cell_a, double g) {
  const double m = 1.0 / (a["d-hkl"] * a["d-hkl"]), u = 2.0 * a.h * a.h / (cell_a * cell_a * m);
  return g * s1 * s1 * u * u;
}
constexpr double G_2theta = 1.8203743e-4;  // 8 ln2 (180/pi)^2 1e-8, degrees^2
// March-Dollase preferred orientation along c* of Pref1 g.
const Edits March_Dollase{{"!Job", 1, 6, "1"}, {"!  Pref1", 1, 1, "1.20000"}};
double cos2_to_c(const Row& a) {
  const double h = a.h / 8.48, k = a.k / 5.398, l = a.l / 6.958;
  return l * l / (h * h + k * k + l * l);
}
double march_dollase(const Row& a, double g) {
  const double c2 = cos2_to_c(a);
  return std::pow(g * g * c2 + (1.0 - c2) / g, -1.5);
}

// ------------------------------------------------- microstructure formulas

const double Cell_A = 8.48, Cell_B = 5.398, Cell_C = 6.958;

// 1/d^2 of a reflection of the PbSO4 cell.
double m_of(const Row& a) { return std::pow(a.h / Cell_A, 2) + std::pow(a.k / Cell_B, 2) + std::pow(a.l / Cell_C, 2); }

// The unit vector of a reflection's reciprocal vector in the Cartesian frame
// of the orthorhombic cell.
std::array<double, 3> direction(const Row& a) {
  const double d = 1.0 / std::sqrt(m_of(a));
  return {a.h / Cell_A * d, a.k / Cell_B * d, a.l / Cell_C * d};
}

// The real spherical harmonics (Y) and the cubic harmonics (K) of the
// microstructure models, as functions of the direction (x, y, z).
double harmonic(const std::string& name, double x, double y, double z) {
  const double x2 = x * x, y2 = y * y, z2 = z * z;
  const double s4 = x2 * x2 + y2 * y2 + z2 * z2, s6 = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
  const std::map<std::string, double> h{
      {"Y00", 1.0},
      {"Y20", (3 * z2 - 1) / 2},
      {"Y21+", 2 * x * z},
      {"Y21-", 2 * y * z},
      {"Y22+", x2 - y2},
      {"Y22-", 2 * x * y},
      {"Y40", (35 * z2 * z2 - 30 * z2 + 3) / 8},
      {"Y42+", 0.77778 * (x2 - y2) * (7 * z2 - 1)},
      {"Y42-", 0.77778 * 2 * x * y * (7 * z2 - 1)},
      {"Y43+", 3.0792 * x * (x2 - 3 * y2) * z},
      {"Y43-", 3.0792 * y * (3 * x2 - y2) * z},
      {"Y44+", x2 * x2 - 6 * x2 * y2 + y2 * y2},
      {"Y44-", 4 * x * y * (x2 - y2)},
      {"Y60", (231 * z2 * z2 * z2 - 315 * z2 * z2 + 105 * z2 - 5) / 16},
      {"Y63-", 1.41685 * y * (3 * x2 - y2) * (11 * z2 - 3) * z},
      {"Y64+", 0.81675 * (x2 * x2 - 6 * x2 * y2 + y2 * y2) * (11 * z2 - 1)},
      {"Y64-", 0.81675 * 4 * x * y * (x2 - y2) * (11 * z2 - 1)},
      {"Y66+", (x2 - y2) * (x2 * x2 - 14 * x2 * y2 + y2 * y2)},
      {"Y66-", 2 * x * y * (3 * x2 * x2 + 3 * y2 * y2 - 10 * x2 * y2)},
      {"K00", 1.0},
      {"K41", 2.5 * s4 - 1.5},
      {"K61", 21.65625 * s6 + 8.4375 - 29.53125 * s4},
      {"K62", 10.392304 * ((x2 * x2 - z2 * z2) * y2 + (z2 * z2 - y2 * y2) * x2 + (y2 * y2 - x2 * x2) * z2)},
      {"K81", (97.5 * (s4 * s4 - 2 * (x2 * x2 * y2 * y2 + x2 * x2 * z2 * z2 + y2 * y2 * z2 * z2)) - 17.5 - 182 * s6 + 105 * s4) / 3},
  };
  return h.at(name);
}

// The sum of the harmonics of a set with its coefficients at a direction;
// the 2/m classes of unique axis b take y as their polar axis.
double harmonic_sum(const std::vector<std::string>& set, const std::vector<double>& c, std::array<double, 3> u,
                    bool polar_y = false) {
  if (polar_y) u = {u[2], u[0], u[1]};
  double sum = 0;
  for (std::size_t i = 0; i < set.size(); ++i) sum += c[i] * harmonic(set[i], u[0], u[1], u[2]);
  return sum;
}

// The harmonic sets of the size models 15 to 22 and of the strain Laue codes (Str 4).
const std::map<int, std::vector<std::string>> Size_Harmonics{
    {22, {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"}},
    {15, {"Y00", "Y20", "Y22+", "Y22-", "Y40", "Y42+", "Y42-", "Y44+", "Y44-"}},
    {18, {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"}},
    {21, {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}},
    {20, {"Y00", "Y20", "Y40", "Y43+", "Y43-"}},
    {16, {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63-", "Y66+"}},
    {19, {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"}},
    {17, {"K00", "K41", "K61", "K62", "K81"}}};
const std::map<int, std::vector<std::string>> Strain_Harmonics{
    {1, {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"}},
    {2, {"Y00", "Y20", "Y22+", "Y22-", "Y40", "Y42+", "Y42-", "Y44+", "Y44-"}},
    {-2, {"Y00", "Y20", "Y22+", "Y22-", "Y40", "Y42+", "Y42-", "Y44+", "Y44-"}},
    {3, {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"}},
    {4, {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}},
    {5, {"Y00", "Y20", "Y40", "Y44+", "Y60", "Y64+"}},
    {6, {"Y00", "Y20", "Y40", "Y43+", "Y43-"}},
    {7, {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63-", "Y66+"}},
    {8, {"Y00", "Y20", "Y40", "Y43+", "Y43-"}},
    {9, {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63-", "Y66+"}},
    {10, {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63-", "Y66+"}},
    {11, {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"}},
    {12, {"Y00", "Y20", "Y40", "Y60", "Y66+"}},
    {13, {"K00", "K41", "K61", "K62", "K81"}},
    {14, {"K00", "K41", "K61", "K81"}}};

// The direction of the size models of the hexagonal 6/m (19) and -3 (20)
// classes, formed from the metric: ((h + k/2) a*, 0.8660254 k b*, l c*) d.
std::array<double, 3> hexagonal_direction(const Row& a) {
  const double d = 1.0 / std::sqrt(m_of(a));
  return {(a.h + a.k / 2.0) / Cell_A * d, 0.8660254 * a.k / Cell_B * d, a.l / Cell_C * d};
}

// The quartic monomials of a Laue class (1 = -1, 2 = 2/m b, -2 = 2/m c, 3 =
// mmm, 4 and 5 tetragonal, 6 and 7 rhombohedral, 8 to 12 hexagonal, 13 and
// 14 cubic) in the order of their coefficients, for the quartic strain (Str
// 1) and the quartic part of the peak shifts (ModS 100 + class).
std::vector<double> quartic_monomials(int laue, double h, double k, double l) {
  const double p = h * h + h * k + k * k;
  const double h2 = h * h, k2 = k * k, l2 = l * l;
  switch (laue) {
    case 1: return {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h2 * k * l, h * k2 * l, h * k * l2, h2 * h * k,
                    h2 * h * l, h * k2 * k, h * l2 * l, k * l2 * l, k2 * k * l};
    case 2: return {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k2 * l, h2 * h * l, h * l2 * l};
    case -2: return {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k * l2, h2 * h * k, h * k2 * k};
    case 3: return {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2};
    case 4: case 5: return {h2 * h2 + k2 * k2, l2 * l2, h2 * k2, (h2 + k2) * l2};
    case 6: case 7: return {p * p, l2 * l2, p * l2, (h2 * k - h * k2 + h2 * h / 1.5) * l};
    case 13: case 14: return {h2 * h2 + k2 * k2 + l2 * l2, h2 * k2 + h2 * l2 + k2 * l2};
    default: return {p * p, l2 * l2, p * l2};
  }
}

// The quadratic monomials of the peak shifts of a Laue class (ModS 100 + class).
std::vector<double> quadratic_monomials(int laue, double h, double k, double l) {
  switch (laue) {
    case 1: return {h * h, k * k, l * l, k * l, h * l, h * k};
    case 2: return {h * h, k * k, l * l, h * l};
    case -2: return {h * h, k * k, l * l, h * k};
    case 3: return {h * h, k * k, l * l};
    case 4: case 5: return {h * h + k * k, l * l};
    case 13: case 14: return {h * h + k * k + l * l + h * k + h * l + k * l};
    default: return {h * h + h * k + k * k, l * l};
  }
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) sum += a[i] * b[i];
  return sum;
}

// Lines of values and their codewords (0) for the control file, of the given
// counts of fields, taken in order from the values.
std::string value_lines(const std::vector<int>& counts, const std::vector<double>& values) {
  std::ostringstream out;
  std::size_t v = 0;
  for (int n : counts) {
    std::string codes;
    for (int i = 0; i < n; ++i, ++v) {
      out << "  " << (v < values.size() ? values[v] : 0.0);
      codes += "  0.00";
    }
    out << "\n" << codes << "\n";
  }
  std::string text = out.str();
  text.pop_back();
  return text;
}

// The Thompson-Cox-Hastings width of a reflection whose Lorentzian width
// grows by the size term B F / cos(theta), B = 0.036475625 lambda for 2theta.
Check size_term_is(std::function<double(const Row&)> F) {
  return column_is("Hw",
                   [=](const Row& a) {
                     return tch(tch_gaussian(a), tch_lorentzian(a) + 0.036475625 * Lambda1 * F(a) / cos_theta(a)).first;
                   },
                   2e-6);
}

// The squared width of a pseudo-Voigt reflection that grows by the strain
// term S tan^2(theta), with S(after) - S(before) in degrees^2.
Check strain_grows(std::function<double(const Row&)> S) {
  return width_squared_grows([=](const Row& a) { return S(a) * tan_theta(a) * tan_theta(a); });
}

// The spread of the cell parameters (Str other than 0, 1, 4) of the
// orthorhombic cell, taken as monoclinic of beta 90: spreads of a, b, c,
// beta (s[0..3]) and the angles of their correlations (a,b), (a,c),
// (a,beta), (b,c), (b,beta), (c,beta) in degrees (s[4..9]).
double cell_spread(const Row& a, const std::vector<double>& s) {
  const double M = m_of(a);
  const double da = -2.0 * a.h * a.h / std::pow(Cell_A, 3), db = -2.0 * a.k * a.k / std::pow(Cell_B, 3),
               dc = -2.0 * a.l * a.l / std::pow(Cell_C, 3), dbeta = 2.0 * a.h * a.l / (Cell_A * Cell_C) * Degree;
  const double t[4] = {s[0] * da, s[1] * db, s[2] * dc, s[3] * dbeta};
  const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  double sum = 0;
  for (double v : t) sum += v * v;
  for (int i = 0; i < 6; ++i) sum += 2.0 * std::sin(s[4 + i] * Degree) * t[pairs[i][0]] * t[pairs[i][1]];
  return G_2theta / (M * M) * sum;
}

// The natural cubic spline through the points (x, y) at v.
double natural_spline(const std::vector<double>& x, const std::vector<double>& y, double v) {
  const std::size_t n = x.size();
  std::vector<double> d2(n, 0.0), u(n, 0.0);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]), p = sig * d2[i - 1] + 2.0;
    d2[i] = (sig - 1.0) / p;
    u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }
  d2[n - 1] = 0.0;
  for (std::size_t k = n - 1; k-- > 0;) d2[k] = d2[k] * d2[k + 1] + u[k];
  std::size_t lo = 0;
  while (lo + 2 < n && x[lo + 1] < v) ++lo;
  const double h = x[lo + 1] - x[lo], A = (x[lo + 1] - v) / h, B = (v - x[lo]) / h;
  return A * y[lo] + B * y[lo + 1] + ((A * A * A - A) * d2[lo] + (B * B * B - B) * d2[lo + 1]) * h * h / 6.0;
}

// A unit-width peak shape tabulated for the numerical profile (profile 8):
// 149 points of delta/H from -3 to 3 and their values.
std::string numerical_profile(std::function<double(double)> shape) {
  std::ostringstream out;
  out << "numerical profile\n 149 1 40.0\n";
  for (int i = 0; i < 149; ++i) {
    const double l = -3.0 + 6.0 * i / 148.0;
    out << " " << l << " " << shape(l) << " 0.0\n";
  }
  return out.str();
}

// --------------------------------------------------------------- tables

const std::vector<Change> Job_Line_Changes{
    {"Job_neutrons", Kind::Xray, {}, {{"!Job", 1, 1, "3"}},
     both(listing_holds(" => Pattern calculation, Neutrons"), column_changes("StrFactor^2"))},
    {"Npr_of_the_pattern_taken_by_a_phase_of_Npr_0", Kind::Xray, {{"!Irf", 1, 2, "0"}}, {{"!Job", 1, 2, "7"}},
     both(listing_holds(" => The    7th default profile function was selected"), column_changes("ETA"))},
    {"Nba_two_points_interpolated", Kind::Xray, {},
     {{"!Job", 1, 3, "2"},
      {"!     Thmin", 1, Insert, "   20.0  100.0  0.0\n   60.0  200.0  0.0"},
      {"!   Background", 1, Remove, ""},
      {"!   Background", 1, Remove, ""}},
     background_changes_by([](double x) { return 100.0 + 2.5 * (x - 20.0) - polynomial(x, Xray_Background); })},
    {"Nba_12_term_polynomial", Kind::Xray, {}, {{"!Job", 1, 3, "-3"}, {"!   Background", 2, Insert, "  1000.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0"}},
     pattern_changes()},
    {"Nba_Fourier_cosine_series", Kind::Xray, {}, {{"!Job", 1, 3, "-4"}, {"!   Background", 2, Insert, "  1.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0\n!"}},
     pattern_changes()},
    {"Nba_Chebychev_polynomials", Kind::Xray, {}, {{"!Job", 1, 3, "-5"}, {"!   Background", 2, Insert, "  1.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0\n!\n!"}},
     pattern_changes()},
    {"Nex_region_excluded", Kind::Xray, {}, {{"!Job", 1, 4, "1"}, {"!     Thmin", 1, Insert, "   30.00   35.00"}},
     listing_holds(" => Excluded regions for Pattern#  1")},
    {"Nsc_anomalous_terms_of_Pb", Kind::Xray, {},
     {{"!Job", 1, 5, "1"}, {"!     Thmin", 1, Insert, "PB     -2.0000   5.0000  2"}}, column_changes("StrFactor^2")},
    {"Nsc_scattering_length_of_Pb", Kind::Neutron, {},
     {{"!Job", 1, 5, "1"}, {"!     Thmin", 1, Insert, "PB     5.0000   0.0000  0"}}, column_changes("StrFactor^2")},
    {"Nor_March_Dollase", Kind::Xray, {{"!  Pref1", 1, 1, "1.20000"}}, {{"!Job", 1, 6, "1"}},
     column_is("CORR", [](const Row& a) { return march_dollase(a, 1.2); }, 2e-6)},
    {"Iwg_unit_weights", Kind::Xray, {}, {{"!Job", 1, 7, "2"}},
     both(listing_holds(" => Unit weights will be applied"), agreement_changes()), true},
    {"Ilo_profile_corrected", Kind::Xray, {}, {{"!Job", 1, 8, "-1"}},
     ratio_is("Icalc", [](const Row& a) { return 1.0 / (lorentz(two_theta_of(a)) * polarisation(two_theta_of(a), 0.8)); }, 2e-4)},
    {"Ilo_flat_plate_at_fixed_incidence", Kind::Xray, {{"!     Thmin", 1, 4, "10.0"}}, {{"!Job", 1, 8, "1"}},
     ratio_is("Icalc",
              [](const Row& a) {
                const double t = two_theta_of(a) * Degree, w = 10.0 * Degree;
                return 2.0 / (1.0 + std::sin(w) / std::sin(t - w));
              },
              2e-4)},
    {"Ilo_transmission_mosaic_monochromator", Kind::Xray, {{"! Lambda1", 1, 9, "0.5000"}}, {{"!Job", 1, 8, "2"}},
     ratio_is("Icalc",
              [](const Row& a) {
                const double k = 0.5 * 0.8 + 0.5 * std::sqrt(0.8);
                return polarisation(two_theta_of(a), k) / polarisation(two_theta_of(a), 0.8);
              },
              2e-4)},
    {"Ilo_synchrotron_polarisation", Kind::Xray, {{"! Lambda1", 1, 9, "0.9000"}}, {{"!Job", 1, 8, "3"}},
     ratio_is("Icalc",
              [](const Row& a) {
                const double c = std::cos(two_theta_of(a) * Degree);
                return 0.5 * (1.9 + 0.1 * c * c) / polarisation(two_theta_of(a), 0.8);
              },
              2e-4)},
    {"Ilo_Debye_Scherrer_displacement_in_cos_2theta", Kind::Xray, {{"!  Zero", 1, 3, "0.10000"}},
     {{"!Job", 1, 8, "-2"}},
     ticks_at([](const Tick& t, double) { return t.x - 0.1 * std::cos(0.5 * t.x * Degree) + 0.1 * std::cos(t.x * Degree); })},
    {"Ste_points_reduced", Kind::Xray, {}, {{"!Job", 1, 10, "2"}},
     listing_holds(" => The number of data points has been reduced by a factor of  2"), true},
    {"Anm_without_a_reference_pattern", Kind::Xray, {}, {{"!Job", 1, 13, "1"}}, not_used("Anm")},
    {"Dum_simulated_pattern", Kind::Xray, {}, {{"!Nph", 1, 2, "1"}}, files_hold("changed.sim")},
    {"NCY_of_a_calculation", Kind::Xray, {}, {{"!NCY", 1, 1, "5"}}, not_used("NCY")},
    {"Job_X_rays", Kind::Neutron, {}, {{"!Job", 1, 1, "2"}},
     both(listing_holds(" => Pattern calculation, X-ray"), column_changes("StrFactor^2"))},
};

// A resolution file (Res 1) of the wavelengths of the X-ray job, a Cthm of 0.8 and no widths of its own.
const Edits Wave_File_Scene{{"!Job", 1, 9, "1"}, {"!File names", 1, Insert, "res.irf"}};
const std::vector<std::pair<std::string, std::string>> Wave_File{
    {"res.irf", "wavelengths and monochromator  ireso 1\nWAVE 1.540560 1.544390 0.5\nCTHM 0.8\n 0.0 0.0 0.0 0.0 0.0 0.0\n"}};

const std::vector<Change> Instrument_Changes{
    {"Lambda1", Kind::Xray, {}, {{"! Lambda1", 1, 1, "1.550000"}},
     ticks_at([](const Tick& t, double d) { return t.wavelength == 1 ? bragg(d, 1.55) : t.x; })},
    {"Lambda2", Kind::Xray, {}, {{"! Lambda1", 1, 2, "1.550000"}},
     ticks_at([](const Tick& t, double d) { return t.wavelength == 2 ? bragg(d, 1.55) : t.x; })},
    {"Lambda1_of_neutrons", Kind::Neutron, {}, {{"! Lambda1", 1, 1, "1.950000"}},
     ticks_at([](const Tick&, double d) { return bragg(d, 1.95); })},
    {"Lambda1_of_a_single_wavelength", Kind::Xray, {{"! Lambda1", 1, 3, "0.00000"}}, {{"! Lambda1", 1, 1, "1.550000"}},
     [](const Runs& r) {
       ticks_at([](const Tick&, double d) { return bragg(d, 1.55); })(r);
       for (const Tick& t : r.changed.ticks) EXPECT_EQ(t.wavelength, 1);
     }},
    {"Cthm_of_a_single_wavelength", Kind::Xray, {{"! Lambda1", 1, 3, "0.00000"}}, {{"! Lambda1", 1, 6, "0.5000"}},
     ratio_is("Icalc", [](const Row& a) { return polarisation(two_theta_of(a), 0.5) / polarisation(two_theta_of(a), 0.8); }, 2e-4)},
    {"Ratio", Kind::Xray, {}, {{"! Lambda1", 1, 3, "0.30000"}},
     both(pattern_changes(), column_is("Icalc", [](const Row& a) { return a["Icalc"]; }, 0.0))},
    {"Ratio_of_a_second_wavelength_equal_to_the_first", Kind::Neutron, {}, {{"! Lambda1", 1, 3, "0.30000"}},
     not_used("Ratio")},
    {"Lambda2_without_its_share", Kind::Neutron, {}, {{"! Lambda1", 1, 2, "0.954500"}}, not_used("Lambda2")},
    {"Lambda2_widths_of_its_own", Kind::Xray,
     {{"! Lambda1", 1, 3, "-0.50000"},
      {"!  Pref1", 2, Insert, "!Additional U,V,W parameters for Lambda2\n   0.010000  -0.010000   0.010000\n   0.0 0.0 0.0"}},
     {{"!Additional", 1, 3, "0.050000"}},
     both(pattern_changes(), column_is("Hw", [](const Row& a) { return a["Hw"]; }, 0.0))},
    {"Bkpos", Kind::Xray, {}, {{"! Lambda1", 1, 4, "50.000"}},
     background_changes_by([](double x) { return polynomial(x, Xray_Background, 50.0) - polynomial(x, Xray_Background); })},
    {"Wdt", Kind::Xray, {}, {{"! Lambda1", 1, 5, "4.0000"}}, pattern_changes()},
    {"Cthm", Kind::Xray, {}, {{"! Lambda1", 1, 6, "0.5000"}},
     ratio_is("Icalc", [](const Row& a) { return polarisation(two_theta_of(a), 0.5) / polarisation(two_theta_of(a), 0.8); }, 2e-4)},
    {"Cthm_of_neutrons", Kind::Neutron, {}, {{"! Lambda1", 1, 6, "0.8000"}}, not_used("Cthm")},
    {"muR", Kind::Xray, {}, {{"! Lambda1", 1, 7, "0.5000"}}, column_changes("CORR")},
    {"AsyLim", Kind::Xray, {{"!  Pref1", 1, 3, "0.05000"}}, {{"! Lambda1", 1, 8, "40.00"}}, pattern_changes(38.0, 52.0)},
    {"Rpolarz_of_a_synchrotron", Kind::Xray, {{"!Job", 1, 8, "3"}}, {{"! Lambda1", 1, 9, "0.5000"}},
     ratio_is("Icalc",
              [](const Row& a) {
                const double c = std::cos(two_theta_of(a) * Degree);
                return (1.5 + 0.5 * c * c) / (1.0 + c * c);
              },
              2e-4)},
    {"Rpolarz_of_a_monochromator_of_ideal_mosaic", Kind::Xray, {}, {{"! Lambda1", 1, 9, "0.5000"}}, not_used("Rpolarz")},
    {"second_muR", Kind::Xray, {{"! Lambda1", 1, 7, "0.5000"}}, {{"! Lambda1", 1, 10, "1.0000"}},
     both(pattern_changes(), column_is("CORR", [](const Row& a) { return a["CORR"]; }, 0.0))},
    {"Thmin", Kind::Xray, {}, {{"!     Thmin", 1, 1, "25.0000"}},
     [](const Runs& r) { EXPECT_NEAR(r.changed.points.front().x, 25.0, 1e-6); }},
    {"Step", Kind::Xray, {}, {{"!     Thmin", 1, 2, "0.040000"}},
     [](const Runs& r) { EXPECT_EQ(r.changed.points.size(), 1001u); }},
    {"Thmax", Kind::Xray, {}, {{"!     Thmin", 1, 3, "50.0000"}},
     [](const Runs& r) { EXPECT_NEAR(r.changed.points.back().x, 50.0, 1e-6); }},
    {"PSD_of_a_flat_plate", Kind::Xray, {{"!Job", 1, 8, "1"}, {"!     Thmin", 1, 4, "10.0"}}, {{"!     Thmin", 1, 4, "15.0"}},
     ratio_is("Icalc",
              [](const Row& a) {
                const double t = two_theta_of(a) * Degree;
                const auto f = [t](double w) { return 2.0 / (1.0 + std::sin(w * Degree) / std::sin(t - w * Degree)); };
                return f(15.0) / f(10.0);
              },
              2e-4)},
    {"PSD_of_Bragg_Brentano", Kind::Xray, {}, {{"!     Thmin", 1, 4, "10.0"}}, not_used("PSD")},
    {"Sent0", Kind::Xray, {}, {{"!     Thmin", 1, 5, "40.0"}},
     ratio_is("Icalc",
              [](const Row& a) { return two_theta_of(a) < 40.0 ? std::sin(theta_of(a)) / std::sin(20.0 * Degree) : 1.0; },
              2e-4)},
    {"Sent0_of_neutrons", Kind::Neutron, {}, {{"!     Thmin", 1, 5, "40.0"}}, not_used("Sent0")},
    // a resolution file of WAVE and CTHM lines gives the wavelengths, their ratio and Cthm
    {"Lambda1_that_the_resolution_file_gives", Kind::Xray, Wave_File_Scene, {{"! Lambda1", 1, 1, "1.541000"}},
     not_used_here("Lambda1"), false, {}, Wave_File},
    {"Ratio_that_the_resolution_file_gives", Kind::Xray, Wave_File_Scene, {{"! Lambda1", 1, 3, "0.40000"}},
     not_used_here("Ratio"), false, {}, Wave_File},
    {"Cthm_that_the_resolution_file_gives", Kind::Xray, Wave_File_Scene, {{"! Lambda1", 1, 6, "0.9000"}},
     not_used_here("Cthm"), false, {}, Wave_File},
    {"Cthm_of_the_resolution_file_for_neutrons", Kind::Neutron, Wave_File_Scene, {{"! Lambda1", 1, 6, "0.9000"}},
     both(not_used_here("Cthm"), listing_holds(" (CTHM of the resolution file) is not used: neutrons and electrons are not polarised")),
     false, {}, Wave_File},
    // the observed pattern (simulated from the scene) gives the points, 20 to 60 in steps of 0.02
    {"Thmin_of_a_data_file_of_its_own_range", Kind::Xray, {}, {{"!     Thmin", 1, 1, "30.0000"}}, not_used("Thmin"), true},
    {"Step_of_a_data_file_of_its_own_range", Kind::Xray, {}, {{"!     Thmin", 1, 2, "0.040000"}}, not_used("Step"), true},
    {"Thmax_of_a_data_file_of_its_own_range", Kind::Xray, {}, {{"!     Thmin", 1, 3, "50.0000"}}, not_used("Thmax"), true},
};

const std::vector<Change> Pattern_Changes{
    {"Zero", Kind::Xray, {}, {{"!  Zero", 1, 1, "0.10000"}}, ticks_at([](const Tick& t, double) { return t.x + 0.1; })},
    {"SyCos", Kind::Xray, {}, {{"!  Zero", 1, 3, "0.10000"}},
     ticks_at([](const Tick& t, double) { return t.x + 0.1 * std::cos(0.5 * t.x * Degree); })},
    {"SyCos_of_neutrons", Kind::Neutron, {}, {{"!  Zero", 1, 3, "0.10000"}},
     ticks_at([](const Tick& t, double) { return t.x + 0.1 * std::cos(t.x * Degree); })},
    {"SySin", Kind::Xray, {}, {{"!  Zero", 1, 5, "0.10000"}},
     ticks_at([](const Tick& t, double) { return t.x + 0.1 * std::sin(t.x * Degree); })},
    {"Lambda_refined", Kind::Xray, {{"!  Zero", 1, 8, "1.00"}}, {{"!  Zero", 1, 7, "1.550000"}},
     [](const Runs& r) {
       // both wavelengths become the refined one
       listing_holds(" => Refined Wavelength:  1.550000")(r);
       ticks_at([](const Tick&, double d) { return bragg(d, 1.55); })(r);
       for (const Tick& t : r.changed.ticks) EXPECT_EQ(t.wavelength, 1);
     }},
    {"Lambda_not_refined", Kind::Xray, {}, {{"!  Zero", 1, 7, "1.550000"}}, not_used("Lambda")},
    {"microabsorption_P0", Kind::Xray, {{"!  Zero", 1, 9, "1"}, {"!  Zero", 1, Insert, "  0.0000  0.00  0.0000  0.00  0.0000  0.00"}},
     {{"!  Zero", 2, 1, "0.5000"}}, column_changes("CORR")},
    {"microabsorption_Cp", Kind::Xray, {{"!  Zero", 1, 9, "1"}, {"!  Zero", 1, Insert, "  0.5000  0.00  0.0000  0.00  0.1000  0.00"}},
     {{"!  Zero", 2, 3, "0.5000"}}, column_changes("CORR")},
    {"microabsorption_Tau", Kind::Xray, {{"!  Zero", 1, 9, "1"}, {"!  Zero", 1, Insert, "  0.5000  0.00  0.5000  0.00  0.0000  0.00"}},
     {{"!  Zero", 2, 5, "0.5000"}}, column_changes("CORR")},
    {"additional_background_profile", Kind::Xray, {{"!  Zero", 1, 9, "2"}, {"!  Zero", 1, Insert, "   1      1.0000\n          0.00"}},
     {{"!  Zero", 2, 2, "3.0000"}}, background_rises_by(20.0)},
    {"additional_background_profile_refined", Kind::Xray,
     {{"!  Zero", 1, 9, "2"}, {"!  Zero", 1, Insert, "   1      3.0000\n          0.00"}},
     {{"!  Zero", 2, 2, "1.0000"}, {"!  Zero", 3, 1, "11.00"}, {"!NCY", 1, 1, "3"}}, refines_to("Bck_277_pat1", 3.0), true},
    {"microabsorption_in_transmission", Kind::Xray, {{"!Job", 1, 8, "2"}, {"!  Zero", 1, 9, "1"},
      {"!  Zero", 1, Insert, "  0.0000  0.00  0.0000  0.00  0.0000  0.00"}},
     {{"!  Zero", 2, 1, "0.5000"}}, not_used("P0")},
};

// Each coefficient of the background polynomial of each job.
std::vector<Change> background_changes() {
  std::vector<Change> rows;
  for (int j = 0; j < 6; ++j) {
    rows.push_back({"Bck_" + std::to_string(j), Kind::Xray, {}, {{"!   Background", 1, j + 1, "20.000"}},
                    background_changes_by([j](double x) {
                      std::vector<double> b(6, 0.0);
                      b[j] = 20.0 - Xray_Background[j];
                      return polynomial(x, b);
                    })});
    rows.push_back({"Bck_" + std::to_string(j) + "_of_energies", Kind::Edx, {}, {{"!   Background", 1, j + 1, "20.000"}},
                    background_changes_by([j](double x) {
                      std::vector<double> b(6, 0.0);
                      b[j] = 20.0 - Edx_Background[j];
                      return polynomial(x, b);
                    })});
  }
  return rows;
}

const std::vector<Change> Phase_Changes{
    {"Jbt_profile_matching_without_intensities", Kind::Xray, {}, {{"!Nat", 1, 4, "2"}},
     [](const Runs& r) {
       EXPECT_NE(r.changed.status, 0);
       EXPECT_NE(r.changed.screen.find("calculation of intensities without atoms for phase  1"), std::string::npos)
           << r.changed.screen;
     }},
    {"Furth_of_a_phase_without_rigid_bodies", Kind::Xray, {}, {{"!Nat", 1, 7, "1"}}, not_used("Furth")},
    {"ATZ", Kind::Xray, {}, {{"!Nat", 1, 8, "1000.0000"}}, listing_holds(" => The given value of ATZ is       1000.00")},
    {"Nvk_satellites", Kind::Xray, {}, {{"!Nat", 1, 9, "1"}, {"!  Pref1", 2, Insert, "  0.0 0.0 0.5\n  0.0 0.0 0.0"}},
     [](const Runs& r) { EXPECT_GT(r.changed.ticks.size(), r.base.ticks.size()); }},
    {"Contribution", Kind::Xray, {},
     {{"!Contributions", 1, 1, "0"}, {"!Irf", 1, Remove, ""}, {"! Pr1", 1, Remove, ""}, {"!-------> Profile", 0, Cut, ""}},
     [](const Runs& r) {
       EXPECT_NE(r.changed.status, 0);
       EXPECT_NE(r.changed.screen.find("NO REFLECTIONS FOUND"), std::string::npos) << r.changed.screen;
     }},
    {"Npr_of_the_phase", Kind::Xray, {}, {{"!Irf", 1, 2, "7"}}, column_changes("ETA")},
    {"Jtyp_of_another_radiation", Kind::Xray, {}, {{"!Irf", 1, 3, "1"}}, not_used("Jtyp")},
    {"Nsp_Ref_special_reflection_shifted", Kind::Xray, {},
     {{"!Irf", 1, 4, "1"}, {"!  Pref1", 2, Insert, "   0   1   1   0   0.0 0.0  0.0 0.0  0.10 0.0  0.0 0.0  0.0 0.0"}},
     [](const Runs& r) {
       ASSERT_EQ(r.changed.ticks.size(), r.base.ticks.size());
       for (std::size_t i = 0; i < r.base.ticks.size(); ++i) {
         const Tick& t = r.base.ticks[i];
         EXPECT_NEAR(r.changed.ticks[i].x, t.x + (t.h == 0 && t.k == 1 && t.l == 1 ? 0.1 : 0.0), 2e-4)
             << "(" << t.h << " " << t.k << " " << t.l << ")";
       }
     }},
    {"Ph_Shift_zero_of_the_phase", Kind::Xray, {},
     {{"!Irf", 1, 5, "1"}, {"!  Pref1", 2, Insert, "  0.10000  0.00000  0.00000\n  0.0 0.0 0.0"}},
     same_as({{"!  Zero", 1, 1, "0.10000"}})},
    {"Ph_Shift_displacement_of_the_phase", Kind::Xray, {},
     {{"!Irf", 1, 5, "1"}, {"!  Pref1", 2, Insert, "  0.00000  0.10000  0.00000\n  0.0 0.0 0.0"}},
     same_as({{"!  Zero", 1, 3, "0.10000"}})},
    {"Pr1_axis_of_orientation", Kind::Xray, March_Dollase, {{"! Pr1", 1, 1, "1.000"}, {"! Pr1", 1, 3, "0.000"}},
     column_is("CORR",
               [](const Row& a) {
                 const double h = a.h / 8.48, k = a.k / 5.398, l = a.l / 6.958, c2 = h * h / (h * h + k * k + l * l);
                 return std::pow(1.44 * c2 + (1.0 - c2) / 1.2, -1.5);
               },
               2e-6)},
    {"Brind", Kind::Xray, {}, {{"! Pr1", 1, 4, "0.500"}}, listing_holds("Brindley:  0.5000")},
    {"Rmua_of_a_profile_pattern", Kind::Xray, {}, {{"! Pr1", 1, 5, "0.500"}}, not_used("Rmua")},
};

const std::vector<Change> Atom_Changes{
    {"x_of_Pb", Kind::Xray, {}, {{"Pb ", 0, 3, "0.19000"}}, column_changes("StrFactor^2")},
    {"y_of_O3", Kind::Xray, {}, {{"O3 ", 0, 4, "0.03000"}}, column_changes("StrFactor^2")},
    {"z_of_S", Kind::Xray, {}, {{"S ", 0, 5, "0.69000"}}, column_changes("StrFactor^2")},
    {"Biso_of_every_atom", Kind::Xray, {},
     {{"Pb ", 0, 6, "1.29000"}, {"S ", 0, 6, "1.29000"}, {"O1 ", 0, 6, "1.29000"}, {"O2 ", 0, 6, "1.29000"},
      {"O3 ", 0, 6, "1.29000"}},
     same_as({{"!  Scale", 1, 3, "0.50000"}})},
    {"Occ_of_every_atom", Kind::Xray, {},
     {{"Pb ", 0, 7, "1.00000"}, {"S ", 0, 7, "1.00000"}, {"O1 ", 0, 7, "1.00000"}, {"O2 ", 0, 7, "1.00000"},
      {"O3 ", 0, 7, "2.00000"}},
     same_as({{"!  Scale", 1, 1, "0.0040"}})},
    {"N_t_of_a_nuclear_atom", Kind::Xray, {}, {{"Pb ", 0, 10, "1"}},
     both(not_used("N_t of atom Pb"), listing_holds("Chemical element: PB  Atomic Mass:   207.2100"))},
    {"Biso_of_Pb_for_neutrons", Kind::Neutron, {}, {{"Pb ", 0, 6, "1.50000"}}, column_changes("StrFactor^2")},
    {"In_Fin_operators_of_Pb", Kind::Xray, {}, {{"Pb ", 0, 8, "1"}, {"Pb ", 0, 9, "2"}}, column_changes("StrFactor^2")},
    {"N_t_anisotropic_Pb", Kind::Xray, {},
     {{"Pb ", 0, 10, "2"}, {"Pb ", 1, Insert, "  0.01000  0.00000  0.00000  0.00000  0.00000  0.00000\n  0.0 0.0 0.0 0.0 0.0 0.0"}},
     column_changes("StrFactor^2")},
    {"Biso_of_copper", Kind::Edx, {}, {{"Cu ", 0, 6, "1.00000"}},
     ratio_is("StrFactor^2", [](const Row& a) { return std::exp(-2.0 * 0.5 * s2_of(a)); }, 2e-5)},
    {"Occ_of_copper", Kind::Edx, {}, {{"Cu ", 0, 7, "0.04166"}},
     ratio_is("StrFactor^2", [](const Row&) { return 4.0; }, 2e-4)},
    {"x_of_copper", Kind::Edx, {}, {{"Cu ", 0, 3, "0.01000"}}, column_changes("StrFactor^2")},
};

const std::vector<Change> Profile_Changes{
    {"Scale", Kind::Xray, {}, {{"!  Scale", 1, 1, "0.0020"}}, ratio_is("Icalc", [](const Row&) { return 2.0; }, 2e-4)},
    {"Shape1", Kind::Xray, {}, {{"!  Scale", 1, 2, "0.30000"}}, column_is("ETA", [](const Row&) { return 0.3; }, 1e-6)},
    {"Shape1_of_Thompson_Cox_Hastings", Kind::Xray, Tch, {{"!  Scale", 1, 2, "0.30000"}}, not_used("Shape1")},
    {"Scale_of_neutrons", Kind::Neutron, {}, {{"!  Scale", 1, 1, "3.0000"}}, ratio_is("Icalc", [](const Row&) { return 3.0; }, 2e-4)},
    {"Bov_of_neutrons", Kind::Neutron, {}, {{"!  Scale", 1, 3, "0.50000"}},
     column_is("CORR", [](const Row& a) { return std::exp(-2.0 * 0.5 * s2_of(a)); }, 2e-6)},
    {"U_of_neutrons", Kind::Neutron, {}, {{"!       U", 1, 1, "0.030000"}},
     width_squared_grows([](const Row& a) { return 0.02 * tan_theta(a) * tan_theta(a); })},
    {"Bov", Kind::Xray, {}, {{"!  Scale", 1, 3, "0.50000"}},
     column_is("CORR", [](const Row& a) { return std::exp(-2.0 * 0.5 * s2_of(a)); }, 2e-6)},
    {"U", Kind::Xray, {}, {{"!       U", 1, 1, "0.030000"}},
     width_squared_grows([](const Row& a) { return 0.02 * tan_theta(a) * tan_theta(a); })},
    {"V", Kind::Xray, {}, {{"!       U", 1, 2, "-0.015000"}}, width_squared_grows([](const Row& a) { return -0.005 * tan_theta(a); })},
    {"W", Kind::Xray, {}, {{"!       U", 1, 3, "0.030000"}}, width_squared_grows([](const Row&) { return 0.02; })},
    {"X_of_pseudo_Voigt", Kind::Xray, {}, {{"!       U", 1, 4, "0.005000"}},
     column_is("ETA", [](const Row& a) { return 0.5 + 0.005 * two_theta_of(a); }, 2e-6)},
    {"Y_of_pseudo_Voigt", Kind::Xray, {}, {{"!       U", 1, 5, "0.010000"}}, not_used("Y")},
    {"GauSiz", Kind::Xray, {}, {{"!       U", 1, 6, "0.020000"}},
     width_squared_grows([](const Row& a) { return 0.02 / (cos_theta(a) * cos_theta(a)); })},
    {"LorSiz_without_a_size_model", Kind::Xray, Tch, {{"!       U", 1, 7, "0.020000"}}, not_used("LorSiz")},
    {"X_of_Thompson_Cox_Hastings", Kind::Xray, Tch, {{"!       U", 1, 4, "0.040000"}},
     column_is("Hw", [](const Row& a) { return tch(tch_gaussian(a), tch_lorentzian(a, 0.04)).first; }, 2e-6)},
    {"Y_of_Thompson_Cox_Hastings", Kind::Xray, Tch, {{"!       U", 1, 5, "0.030000"}},
     column_is("ETA", [](const Row& a) { return tch(tch_gaussian(a), tch_lorentzian(a, 0.02, 0.03)).second; }, 2e-6)},
    {"X_of_Pearson_VII", Kind::Xray, {{"!Irf", 1, 2, "6"}, {"!  Scale", 1, 2, "1.50000"}}, {{"!       U", 1, 4, "0.010000"}},
     column_is("ETA", [](const Row& a) { return 1.5 + 1.0 / two_theta_of(a); }, 2e-6)},
    {"Y_of_Pearson_VII", Kind::Xray, {{"!Irf", 1, 2, "6"}, {"!  Scale", 1, 2, "1.50000"}}, {{"!       U", 1, 5, "0.100000"}},
     column_is("ETA", [](const Row& a) { return 1.5 + 1000.0 / (two_theta_of(a) * two_theta_of(a)); }, 2e-6)},
    {"a", Kind::Xray, {}, {{"!     a", 1, 1, "8.500000"}}, ticks_of_cell(8.5, 5.398, 6.958)},
    {"b", Kind::Xray, {}, {{"!     a", 1, 2, "5.400000"}}, ticks_of_cell(8.48, 5.4, 6.958)},
    {"c", Kind::Xray, {}, {{"!     a", 1, 3, "6.950000"}}, ticks_of_cell(8.48, 5.398, 6.95)},
    {"alpha_of_an_orthorhombic_cell", Kind::Xray, {}, {{"!     a", 1, 4, "91.000000"}}, not_used("alpha")},
    {"b_of_a_cubic_cell", Kind::Edx, {}, {{"!     a", 1, 2, "3.700000"}}, not_used("b")},
    {"Pref1_of_the_exponential_model", Kind::Xray, {}, {{"!  Pref1", 1, 1, "0.20000"}}, column_changes("CORR")},
    {"Pref2_random_fraction", Kind::Xray, March_Dollase, {{"!  Pref1", 1, 2, "0.30000"}},
     column_is("CORR", [](const Row& a) { return 0.3 + 0.7 * march_dollase(a, 1.2); }, 2e-6)},
    {"Asy1", Kind::Xray, {}, {{"!  Pref1", 1, 3, "0.05000"}}, pattern_changes(-1e30, 52.0)},
    {"Asy2", Kind::Xray, {}, {{"!  Pref1", 1, 4, "0.05000"}}, pattern_changes(-1e30, 52.0)},
    {"Asy3", Kind::Xray, {}, {{"!  Pref1", 1, 5, "0.05000"}}, pattern_changes(-1e30, 52.0)},
    {"Asy4", Kind::Xray, {}, {{"!  Pref1", 1, 6, "0.05000"}}, pattern_changes(-1e30, 52.0)},
    {"Ur_of_the_split_pseudo_Voigt", Kind::Xray, Split_Pseudo_Voigt, {{"!  Right", 1, 1, "0.100000"}},
     // (the listing gives the right width to three decimals)
     column_is("HwR", [](const Row& a) { return std::sqrt(a["HwR"] * a["HwR"] + 0.09 * tan_theta(a) * tan_theta(a)); }, 1e-3)},
    {"Etar0_of_the_split_pseudo_Voigt", Kind::Xray, Split_Pseudo_Voigt, {{"!  Right", 1, 4, "0.300000"}},
     column_is("ETAR", [](const Row&) { return 0.3; }, 1e-3)},
    {"S_L_of_Thompson_Cox_Hastings", Kind::Xray, Tch, {{"!  Pref1", 1, 7, "0.02000"}}, pattern_changes(-1e30, 52.0)},
    {"D_L_of_Thompson_Cox_Hastings", Kind::Xray, Tch, {{"!  Pref1", 1, 7, "0.02000"}, {"!  Pref1", 1, 8, "0.02000"}},
     pattern_changes(-1e30, 52.0)},
};

const std::vector<Change> Microstructure_Changes{
    {"Str1_without_a_strain_model", Kind::Xray, {}, {{"!  Scale", 1, 4, "0.50000"}}, not_used("Str1")},
    {"Strain_along_a", Kind::Xray, {{"!  Scale", 1, 7, "2"}}, {{"!  Scale", 1, 4, "5.00000"}},
     width_squared_grows([](const Row& a) {
       const double m = 1.0 / (a["d-hkl"] * a["d-hkl"]), u = 2.0 * a.h * a.h / (8.48 * 8.48 * m);
       return 1.8203743e-4 * 25.0 * u * u * tan_theta(a) * tan_theta(a);
     })},
    {"Quartic_strain_S_400", Kind::Xray, {{"!Nat", 1, 6, "1"}, {"!  Scale", 1, 7, "3"},
      {"!  Pref1", 2, Insert, "  0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0"}},
     {{"!  Pref1", 3, 1, "0.50000"}},
     width_squared_grows([](const Row& a) {
       const double m = 1.0 / (a["d-hkl"] * a["d-hkl"]);
       return 1.8203743e-4 / (m * m) * 0.5 * std::pow(a.h, 4) * tan_theta(a) * tan_theta(a);
     })},
    {"Lorentzian_strain_share", Kind::Xray, Tch_Strain, {{"!  Lorentzian", 1, 1, "0.50000"}},
     column_is("Hw",
               [](const Row& a) {
                 const double t = tan_theta(a), S = strain_along_a(a, 5.0, 8.48, G_2theta), xi = 0.5;
                 const double g = std::sqrt((0.01 + (1 - xi) * (1 - xi) * S) * t * t - 0.01 * t + 0.01);
                 return tch(g, (xi * std::sqrt(S) + 0.02) * t + 0.01 / cos_theta(a)).first;
               },
               2e-6)},
    {"Size_of_h00_reflections", Kind::Xray, Tch, {{"!       U", 1, 8, "4"}, {"!       U", 1, 7, "0.050000"}},
     column_is("Hw",
               [](const Row& a) {
                 const bool broadened = a.h != 0 && a.k == 0 && a.l == 0;
                 const double size = broadened ? 0.05 * 0.036475625 * Lambda1 / cos_theta(a) : 0.0;
                 return tch(tch_gaussian(a), tch_lorentzian(a) + size).first;
               },
               2e-6)},
};

const std::vector<Change> Energy_Changes{
    {"Zero_of_energies", Kind::Edx, {}, {{"!    Zero", 1, 1, "0.100"}}, ticks_at([](const Tick& t, double) { return t.x + 0.1; })},
    {"StE2", Kind::Edx, {}, {{"!    Zero", 1, 5, "5.000"}}, ticks_at([](const Tick& t, double d) { return t.x + 5.0 / (d * d); })},
    {"StE1", Kind::Edx, {}, {{"!    Zero", 1, 3, "70.000"}}, ticks_at([](const Tick&, double d) { return 70.0 / d; })},
    // the listing's position column holds the energy, pseudo-Voigt (group C) and Thompson-Cox-Hastings (group A)
    {"StE1_in_the_listed_energies", Kind::Edx, {}, {{"!    Zero", 1, 3, "70.000"}},
     column_is("E(keV)", [](const Row& a) { return 70.0 / a["d-hkl"]; }, 6e-4)},
    {"StE1_in_the_listed_energies_of_Thompson_Cox_Hastings", Kind::Edx, Edx_Tch, {{"!    Zero", 1, 3, "70.000"}},
     column_is("E(keV)", [](const Row& a) { return 70.0 / a["d-hkl"]; }, 6e-4)},
    {"2ThetaBank", Kind::Edx, {}, {{"!    Zero", 1, 7, "12.000"}},
     both(ticks_at([](const Tick&, double d) { return dtt1_of_bank(12.0) / d; }),
          listing_holds(" => X-rays Energy Dispersive 2theta detector angle:     12.000"))},
    {"Bkpos_of_energies", Kind::Edx, {}, {{"!  Bkpos", 1, 1, "50.000"}},
     background_changes_by([](double x) { return polynomial(x, Edx_Background, 50.0) - polynomial(x, Edx_Background); })},
    {"Wdt_of_energies", Kind::Edx, {}, {{"!  Bkpos", 1, 2, "4.00"}}, pattern_changes()},
    {"Iabscor_of_energies", Kind::Edx, {}, {{"!  Bkpos", 1, 3, "1"}}, not_used("Iabscor")},
    {"Ilo_of_energies", Kind::Edx, {}, {{"!Job", 1, 8, "1"}}, not_used("Ilo")},
    {"PSD_of_energies", Kind::Edx, {}, {{"!     Thmin", 1, 4, "10.0"}}, not_used("PSD")},
    {"Sent0_of_energies", Kind::Edx, {}, {{"!     Thmin", 1, 5, "40.0"}}, not_used("Sent0")},
    {"Emin_of_a_data_file_of_its_own_range", Kind::Edx, {}, {{"!     Thmin", 1, 1, "25.0000"}}, not_used("Emin"), true},
    // StE1 on the zero line (that of the bank of 10 deg) gives the energies
    {"2ThetaBank_of_energies_of_a_given_StE1", Kind::Edx, {{"!    Zero", 1, 3, "71.128"}}, {{"!    Zero", 1, 7, "10.500"}},
     not_used_here("2ThetaBank")},
    {"Scale_of_energies", Kind::Edx, {}, {{"!  Scale", 1, 1, "0.020000"}}, ratio_is("Icalc", [](const Row&) { return 2.0; }, 2e-4)},
    {"Shape1_of_energies", Kind::Edx, {}, {{"!  Scale", 1, 2, "0.30000"}}, column_is("ETA", [](const Row&) { return 0.3; }, 1e-6)},
    {"Bov_of_energies", Kind::Edx, {}, {{"!  Scale", 1, 3, "0.50000"}},
     column_is("CORR", [](const Row& a) { return std::exp(-2.0 * 0.5 * s2_of(a)); }, 2e-6)},
    {"U_of_energies", Kind::Edx, {}, {{"!       U", 1, 1, "0.000020"}},
     width_squared_grows([](const Row& a) { return 1e-5 * energy_of(a) * energy_of(a); })},
    {"V_of_energies", Kind::Edx, {}, {{"!       U", 1, 2, "0.000100"}},
     width_squared_grows([](const Row& a) { return 1e-4 * energy_of(a); })},
    {"W_of_energies", Kind::Edx, {}, {{"!       U", 1, 3, "0.020000"}}, width_squared_grows([](const Row&) { return 0.01; })},
    {"X_of_energies", Kind::Edx, {}, {{"!       U", 1, 4, "0.005000"}},
     both(column_is("ETA", [](const Row& a) { return 0.5 + 0.005 * energy_of(a); }, 2e-6),
          listing_holds("    ETA = ETA0 + X*E (energy in keV)"))},
    {"Y_of_energies", Kind::Edx, {}, {{"!       U", 1, 5, "0.010000"}}, not_used("Y")},
    {"GauSiz_of_energies", Kind::Edx, {}, {{"!       U", 1, 6, "0.010000"}}, width_squared_grows([](const Row&) { return 0.01; })},
    {"LorSiz_of_energies", Kind::Edx, {}, {{"!       U", 1, 7, "0.010000"}}, not_used("LorSiz")},
    {"X_of_energies_of_Thompson_Cox_Hastings", Kind::Edx, Edx_Tch, {{"!       U", 1, 4, "0.010000"}},
     column_is("Hw", [](const Row& a) { return edx_tch_width(a, 0.01, 0.05); }, 2e-6)},
    {"Y_of_energies_of_Thompson_Cox_Hastings", Kind::Edx, Edx_Tch, {{"!       U", 1, 5, "0.100000"}},
     column_is("Hw", [](const Row& a) { return edx_tch_width(a, 0.005, 0.1); }, 2e-6)},
    {"S_L_of_energies", Kind::Edx, Edx_Tch, {{"!  Pref1", 1, 7, "0.02000"}}, not_used("S_L")},
    {"Size_of_h00_reflections_of_energies", Kind::Edx, Edx_Tch, {{"!       U", 1, 8, "4"}, {"!       U", 1, 7, "0.500000"}},
     column_is("Hw",
               [](const Row& a) {
                 const double size = a.h != 0 && a.k == 0 && a.l == 0 ? 0.5 * 0.00063661975 * dtt1_of_bank(10.0) : 0.0;
                 return edx_tch_width(a, 0.005, 0.05, size);
               },
               2e-6)},
    {"Strain_along_a_of_energies", Kind::Edx, {{"!  Scale", 1, 7, "2"}}, {{"!  Scale", 1, 4, "20.00000"}},
     width_squared_grows([](const Row& a) {
       return strain_along_a(a, 20.0, 3.615, 1e-8 * dtt1_of_bank(10.0)) * energy_of(a) * energy_of(a);
     })},
    {"additional_background_profile_of_energies", Kind::Edx,
     {{"!    Zero", 1, Whole, "     0.000    0.00     0.000    0.00     0.000    0.00    10.000    0.00   2"},
      {"!    Zero", 1, Insert, "   1      1.0000\n          0.00"}},
     {{"!    Zero", 2, 2, "3.0000"}}, background_rises_by(20.0)},
    {"microabsorption_of_energies", Kind::Edx, {{"!    Zero", 1, Whole, "     0.000    0.00     0.000    0.00     0.000    0.00    10.000    0.00   1"},
      {"!    Zero", 1, Insert, "  0.0000  0.00  0.0000  0.00  0.0000  0.00"}},
     {{"!    Zero", 2, 1, "0.5000"}}, not_used("P0")},
    {"a_of_energies", Kind::Edx, {}, {{"!     a", 1, 1, "3.700000"}},
     ticks_at([](const Tick& t, double) { return t.x * 3.615 / 3.7; })},
    {"Pref1_of_energies", Kind::Edx, {}, {{"!  Pref1", 1, 1, "0.20000"}}, column_changes("CORR")},
    {"Asy1_of_energies", Kind::Edx, {}, {{"!  Pref1", 1, 3, "0.05000"}}, not_used("Asy1")},
};

// The value lines of a block of lines of values and codewords that begins
// `first` lines below the anchor, each replaced by the given values in turn.
Edits value_line_edits(const std::string& anchor, int first, const std::vector<int>& counts, const std::vector<double>& values) {
  Edits edits;
  std::size_t v = 0;
  for (std::size_t line = 0; line < counts.size(); ++line) {
    std::ostringstream out;
    for (int i = 0; i < counts[line]; ++i, ++v) out << "  " << (v < values.size() ? values[v] : 0.0);
    edits.push_back({anchor, first + 2 * static_cast<int>(line), Whole, out.str()});
  }
  return edits;
}

Edits joined(Edits a, const Edits& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bool odd(int n) { return n % 2 != 0; }

// Size-Model m of the Thompson-Cox-Hastings scene, with the lines of the
// model after those of the preferred orientation.
Edits size_scene(int model, const std::string& lines = "") {
  Edits e = joined(Tch, {{"!       U", 1, 8, std::to_string(model)}});
  if (!lines.empty()) e.push_back({"!  Pref1", 2, Insert, lines});
  return e;
}

// Each size model: the classes of reflections that LorSiz broadens, the
// needle and the platelet along c, the conditions on h, k, l, the harmonics
// of each Laue class and the quadratic form, each against its formula; the
// further coefficients that a model or a profile does not take.
std::vector<Change> size_changes() {
  std::vector<Change> rows;
  const std::vector<std::pair<int, std::function<bool(int, int, int)>>> classes{
      {2, [](int h, int k, int l) { return h == 0 && k == 0 && l != 0; }},
      {3, [](int h, int k, int l) { return h == 0 && k != 0 && l == 0; }},
      {5, [](int h, int k, int l) { return h != 0 && k != 0 && l == 0; }},
      {6, [](int h, int k, int l) { return h != 0 && k == 0 && l != 0; }},
      {7, [](int h, int k, int l) { return h == 0 && k != 0 && l != 0; }},
      {9, [](int h, int k, int) { return odd(h) && odd(k); }},
      {10, [](int h, int k, int l) { return !odd(h + l) && k == 0; }},
      {11, [](int h, int k, int) { return h != k; }},
      {12, [](int h, int, int) { return odd(h); }},
      {13, [](int h, int k, int) { return !odd(h) && odd(k); }},
      {14, [](int h, int k, int l) { return (odd(h) || odd(k)) && odd(l); }},
      {-14, [](int h, int k, int l) { return !(!odd(h) && !odd(k) && !odd(l)) && !(odd(h) && odd(k) && odd(l)); }},
      {-11, [](int, int, int) { return true; }}};
  for (const auto& [model, broadened] : classes)
    rows.push_back({"LorSiz_of_the_size_model_" + std::string(model < 0 ? "minus_" : "") + std::to_string(std::abs(model)),
                    Kind::Xray, size_scene(model), {{"!       U", 1, 7, "0.050000"}},
                    size_term_is([b = broadened](const Row& a) { return b(a.h, a.k, a.l) ? 0.05 : 0.0; })});
  // the needle and the platelet along c: |cos phi| and |sin phi| of the angle to c
  const auto cos_c = [](const Row& a) { return std::abs(direction(a)[2]); };
  rows.push_back({"LorSiz_of_needles_along_c", Kind::Xray, size_scene(1, "  0.0 0.0 1.0"), {{"!       U", 1, 7, "0.050000"}},
                  size_term_is([=](const Row& a) { return 0.05 * cos_c(a); })});
  rows.push_back({"LorSiz_of_platelets_across_c", Kind::Xray, size_scene(-1, "  0.0 0.0 1.0"), {{"!       U", 1, 7, "0.050000"}},
                  size_term_is([=](const Row& a) { return 0.05 * std::sqrt(std::abs(1.0 - cos_c(a) * cos_c(a))); })});
  rows.push_back({"LorSiz_of_satellites_of_a_phase_without_propagation_vectors", Kind::Xray, size_scene(8),
                  {{"!       U", 1, 7, "0.050000"}}, not_used("LorSiz")});
  // conditions: h even; h > 0, k = 0, l > 0 with l odd; and one of no indices,
  // which takes the last condition out of those tried
  const std::string conditions =
      "   0   0   0  1.0 0.0 0.0  2.0 0.0  0.0 0.0\n   1   0   3  0.0 0.0 1.0  2.0 1.0  0.0 0.0\n"
      "   0   0   0  0.0 0.0 0.0  0.0 0.0  0.0 0.0";
  rows.push_back({"size_of_the_first_condition", Kind::Xray, size_scene(-3, conditions), {{"!  Pref1", 3, 9, "0.05"}},
                  size_term_is([](const Row& a) { return odd(a.h) ? 0.0 : 0.05; })});
  rows.push_back({"size_of_the_second_condition", Kind::Xray, size_scene(-3, conditions), {{"!  Pref1", 4, 9, "0.08"}},
                  size_term_is([](const Row& a) { return !odd(a.h) ? 0.0 : a.h > 0 && a.k == 0 && a.l > 0 && odd(a.l) ? 0.08 : 0.0; })});
  rows.push_back({"size_of_a_condition_not_tried", Kind::Xray, size_scene(-3, conditions), {{"!  Pref1", 5, 9, "0.20"}},
                  not_used("Size3")});
  // the harmonics of each Laue class: the first coefficient leads, the others are small
  const std::vector<double> c{0.5, 0.02, -0.02, 0.03, 0.01, -0.01, 0.02, 0.015, -0.015};
  for (const auto& [model, set] : Size_Harmonics) {
    const bool second = model == 15 || model == 16 || model == 21;
    const std::vector<int> counts = second ? std::vector<int>{6, 3} : std::vector<int>{6};
    rows.push_back({"harmonic_size_of_Size_Model_" + std::to_string(model), Kind::Xray,
                    size_scene(model, value_lines(counts, {})), value_line_edits("!  Pref1", 3, counts, c),
                    size_term_is([model = model, set = set, c](const Row& a) {
                      const std::array<double, 3> u = model == 19 || model == 20 ? hexagonal_direction(a) : direction(a);
                      return harmonic_sum(set, c, u, model == 15);
                    })});
  }
  // the quadratic form: (c1 h^2 + c2 k^2 + c3 l^2 + c4 2kl + c5 2hl + c6 2hk) / M
  const std::vector<double> q{0.5, 0.3, 0.2, 0.02, 0.03, 0.01};
  const auto quadratic = [q](const Row& a) {
    return (q[0] * a.h * a.h + q[1] * a.k * a.k + q[2] * a.l * a.l + 2 * q[3] * a.k * a.l + 2 * q[4] * a.h * a.l +
            2 * q[5] * a.h * a.k) / m_of(a);
  };
  rows.push_back({"quadratic_size_of_Size_Model_30", Kind::Xray, size_scene(30, value_lines({6}, {})),
                  value_line_edits("!  Pref1", 3, {6}, q), size_term_is(quadratic)});
  rows.push_back({"quadratic_size_of_Str_2", Kind::Xray, joined(size_scene(0, value_lines({6}, {})), {{"!Nat", 1, 6, "2"}}),
                  value_line_edits("!  Pref1", 3, {6}, q), size_term_is(quadratic)});
  rows.push_back({"quadratic_size_of_Str_3", Kind::Xray,
                  joined(size_scene(0, value_lines({6, 6, 6}, {})), {{"!Nat", 1, 6, "3"}}), value_line_edits("!  Pref1", 3, {6}, q),
                  size_term_is(quadratic)});
  rows.push_back({"generalised_size_of_Str_minus_1_without_a_size_model", Kind::Xray,
                  joined(size_scene(0, value_lines({6, 6}, {}) + "\n  0.0 0.0"), {{"!Nat", 1, 6, "-1"}, {"!  Scale", 1, 7, "3"}}),
                  {{"!  Pref1", 3, 2, "0.3"}}, not_used("Size2")});
  rows.push_back({"harmonic_size_of_a_pseudo_Voigt", Kind::Xray,
                  {{"!       U", 1, 8, "18"}, {"!  Pref1", 2, Insert, value_lines({6}, {})}}, {{"!  Pref1", 3, 2, "0.3"}},
                  not_used("Size2")});
  rows.push_back({"harmonic_size_beyond_the_set_of_its_class", Kind::Xray, size_scene(20, value_lines({6}, {})),
                  {{"!  Pref1", 3, 6, "0.3"}}, not_used("Size6")});
  // the size of every reflection (model -10) is a Lorentzian width LorSiz
  // 0.036476 lambda / cos(theta), as Y: the windows of the peaks, two widths
  // wide, take it as they take Y, and the neutron pattern of one wavelength
  // is that of Y raised by it (short of the last point, which the windows of
  // reflections beyond the range reach by the widths of the reflection list)
  rows.push_back({"LorSiz_of_every_reflection_widens_the_windows_as_Y", Kind::Neutron,
                  joined(size_scene(-10), {{"! Lambda1", 1, 5, "2.0000"}}), {{"!       U", 1, 7, "0.500000"}},
                  same_pattern_as({{"!       U", 1, 5, "0.044816"}}, 2e-6, 59.5)});
  return rows;
}

// Strain-Model m of the pseudo-Voigt job with the phenomenological strain
// (Str 0) and the lines of the model after those of the preferred orientation.
Edits strain_scene(int model, const Edits& more = {}, const std::string& lines = "") {
  Edits e = joined({{"!  Scale", 1, 7, std::to_string(model)}}, more);
  if (!lines.empty()) e.push_back({"!  Pref1", 2, Insert, lines});
  return e;
}

// The phenomenological strain of model m with the coefficients S (S[0] = S1)
// of a reflection, in degrees^2.
double phenomenological(int model, const std::vector<double>& S, const Row& a) {
  const double M = m_of(a), M2 = M * M, G = G_2theta;
  const double h = a.h, k = a.k, l = a.l, h2 = h * h, k2 = k * k, l2 = l * l;
  const double x2 = h2 / (Cell_A * Cell_A), y2 = k2 / (Cell_B * Cell_B), z2 = l2 / (Cell_C * Cell_C);
  const double c45 = std::cos(45.0 * Degree);
  switch (model) {
    case 1: return G * std::pow(S[0] * 2.0 * std::abs(h2 - k2) / (Cell_A * Cell_A * M), 2);
    case 3: return G * std::pow(S[0] * (h + k) * (h + k) / (2.0 * M * Cell_A * Cell_A * c45 * c45), 2);
    case 4: {
      const double v = (h + k) / (Cell_A * c45), w = (h - k) / (Cell_B * c45);
      return G * (S[0] * S[0] * std::pow(v, 4) + S[1] * S[1] * std::pow(w, 4)) / (16.0 * M2);
    }
    case 5: return 4.0 * G * (S[0] * S[0] * x2 * x2 + 2.0 * S[0] * S[1] * S[2] * x2 * y2 + S[1] * S[1] * y2 * y2) / M2;
    case 6:
      return 4.0 * G *
             (S[0] * S[0] * x2 * x2 + S[1] * S[1] * y2 * y2 + S[2] * S[2] * z2 * z2 - 2.0 * S[0] * S[1] * x2 * y2 +
              2.0 * S[0] * S[2] * x2 * z2) / M2;
    case 7: return G * std::pow(S[0] * z2 / M, 2);  // the axis c
    case 8: {
      const double p = h2 + h * k + k2;
      return G * (S[0] * S[0] * p * p + 2.0 * S[0] * S[1] * S[2] * p * l2 + S[1] * S[1] * l2 * l2) / M2;
    }
    case 9: {
      const double N = std::pow(h2 + k2 + l2, 2);
      return S[0] + S[1] * l2 * l2 / N + S[3] * h2 * k2 / N;
    }
    case 10:
      return G *
             (S[0] * S[0] * h2 * h2 + S[1] * S[1] * k2 * k2 + S[2] * S[2] * l2 * l2 + 2.0 * S[0] * S[1] * S[3] * h2 * k2 +
              2.0 * S[0] * S[2] * S[4] * h2 * l2 + 2.0 * S[1] * S[2] * S[5] * k2 * l2) / M2;
    default:
      return G *
             (S[0] * S[0] * h2 * h2 + S[1] * S[1] * k2 * k2 + S[2] * S[2] * l2 * l2 + S[3] * S[3] * h2 * k2 +
              2.0 * S[0] * S[1] * S[4] * h2 * k2 + 2.0 * S[0] * S[2] * S[5] * h2 * l2 + 2.0 * S[1] * S[2] * S[6] * k2 * l2 +
              2.0 * S[2] * S[3] * S[7] * h * k * l2) / M2;
  }
}

// A row of the phenomenological strain of model m: the coefficients of the
// scene and the one changed (S1 to S3 on the scale line, S4 to S8 on the line
// of the models above 8).
Change phenomenological_row(int model, const std::vector<double>& scene, int changed, double value) {
  std::vector<double> before = scene;
  before.resize(8, 0.0);
  std::vector<double> after = before;
  after[static_cast<std::size_t>(changed - 1)] = value;
  Edits more;
  for (int i = 1; i <= 3; ++i)
    if (before[static_cast<std::size_t>(i - 1)] != 0.0) more.push_back({"!  Scale", 1, 3 + i, std::to_string(before[static_cast<std::size_t>(i - 1)])});
  std::string lines = model == 7 ? "  0.0 0.0 1.0" : "";
  const int further = model == 7 ? 4 : 3;  // the line of S4 to S8
  if (model >= 9) lines = value_lines({5}, {before[3], before[4], before[5], before[6], before[7]});
  const Edit change = changed <= 3 ? Edit{"!  Scale", 1, 3 + changed, std::to_string(value)}
                                   : Edit{"!  Pref1", further, changed - 3, std::to_string(value)};
  return {"S" + std::to_string(changed) + "_of_the_strain_model_" + std::to_string(model), Kind::Xray,
          strain_scene(model, more, lines), {change},
          strain_grows([=](const Row& a) { return phenomenological(model, after, a) - phenomenological(model, before, a); })};
}

// Each strain model: the phenomenological ones, the quartic form and the
// harmonics of each Laue class, and the spread of the cell parameters, each
// against its formula; the coefficients that a model does not take.
std::vector<Change> strain_changes() {
  std::vector<Change> rows{
      phenomenological_row(1, {}, 1, 5.0),        phenomenological_row(3, {}, 1, 5.0),
      phenomenological_row(4, {5.0}, 2, 3.0),      phenomenological_row(5, {4.0, 3.0}, 3, 0.5),
      phenomenological_row(6, {4.0, 0.0, 3.0}, 2, 2.0), phenomenological_row(7, {}, 1, 5.0),
      phenomenological_row(8, {0.1, 0.0, 0.5}, 2, 0.2), phenomenological_row(9, {}, 1, 0.001),
      phenomenological_row(9, {}, 2, 0.002),       phenomenological_row(9, {}, 4, 0.003),
      phenomenological_row(10, {0.2, 0.15}, 4, 0.5), phenomenological_row(11, {0.0, 0.0, 0.2, 0.1}, 8, 0.5)};
  rows.push_back({"further_strain_coefficient_that_the_model_9_does_not_take", Kind::Xray,
                  strain_scene(9, {}, value_lines({5}, {})), {{"!  Pref1", 3, 2, "0.5"}}, not_used("Strain5")});
  // the quartic form of each Laue class: every coefficient its own value
  const std::map<int, std::vector<int>> quartic_lines{{1, {5, 5, 5}}, {2, {5, 4}}, {-2, {5, 4}}, {3, {6}}, {4, {4}},
                                                      {5, {4}},       {6, {4}},    {7, {4}},     {8, {3}}, {9, {3}},
                                                      {10, {3}},      {11, {3}},   {12, {3}},    {13, {5}}, {14, {5}}};
  for (const auto& [laue, counts] : quartic_lines) {
    std::vector<double> S;
    for (int i = 1; i <= 15; ++i) S.push_back(0.01 * i);
    const int taken = static_cast<int>(quartic_monomials(laue, 1, 1, 1).size());
    S.resize(static_cast<std::size_t>(taken));
    rows.push_back({"quartic_strain_of_the_Laue_class_" + std::string(laue < 0 ? "minus_" : "") + std::to_string(std::abs(laue)),
                    Kind::Xray, strain_scene(laue, {{"!Nat", 1, 6, "1"}}, value_lines(counts, {})),
                    value_line_edits("!  Pref1", 3, counts, S), strain_grows([=](const Row& a) {
                      const double M = m_of(a);
                      return G_2theta / (M * M) * dot(S, quartic_monomials(laue, a.h, a.k, a.l));
                    })});
  }
  rows.push_back({"quartic_strain_coefficient_beyond_those_of_the_cubic_class", Kind::Xray,
                  strain_scene(14, {{"!Nat", 1, 6, "1"}}, value_lines({5}, {})), {{"!  Pref1", 3, 3, "0.5"}}, not_used("Str3")});
  // the harmonics of each Laue class (Str 4): G (sum of c Y)^2
  const std::map<int, std::vector<int>> harmonic_lines{{1, {5, 5}}, {2, {5, 4}}, {-2, {5, 4}}, {3, {6}},     {4, {4, 4}},
                                                       {5, {4, 4}}, {6, {4, 4}}, {7, {4, 4}},  {8, {4, 4}},  {9, {4, 4}},
                                                       {10, {4, 4}}, {11, {4, 4}}, {12, {4, 4}}, {13, {5}}, {14, {5}}};
  const std::vector<double> c{10.0, 4.0, -3.0, 2.0, 3.0, -2.0, 2.0, 1.5, -1.5};
  for (const auto& [laue, counts] : harmonic_lines) {
    const std::vector<std::string>& set = Strain_Harmonics.at(laue);
    std::vector<double> taken(c.begin(), c.begin() + static_cast<long>(set.size()));
    rows.push_back({"harmonic_strain_of_the_Laue_class_" + std::string(laue < 0 ? "minus_" : "") + std::to_string(std::abs(laue)),
                    Kind::Xray, strain_scene(laue, {{"!Nat", 1, 6, "4"}}, value_lines(counts, {})),
                    value_line_edits("!  Pref1", 3, counts, taken), strain_grows([=](const Row& a) {
                      return G_2theta * std::pow(harmonic_sum(set, taken, direction(a), laue == 2), 2);
                    })});
  }
  rows.push_back({"harmonic_strain_coefficient_beyond_the_set_of_its_class", Kind::Xray,
                  strain_scene(14, {{"!Nat", 1, 6, "4"}}, value_lines({5}, {})), {{"!  Pref1", 3, 5, "3.0"}},
                  not_used("Strain5")});
  // the spread of the cell parameters (Str 1 of no Laue class): the spreads
  // on the scale line and the general lines, the correlation of a and b
  const Edits spread = strain_scene(0, {{"!Nat", 1, 6, "1"}}, value_lines({6, 6}, {}));
  const auto spread_row = [&](const std::string& name, const Edits& scene, const Edit& change, std::vector<double> before,
                              std::vector<double> after) {
    before.resize(10, 0.0), after.resize(10, 0.0);
    return Change{name, Kind::Xray, joined(spread, scene), {change},
                  strain_grows([=](const Row& a) { return cell_spread(a, after) - cell_spread(a, before); })};
  };
  rows.push_back(spread_row("spread_of_a", {}, {"!  Scale", 1, 4, "5.00000"}, {}, {5.0}));
  rows.push_back(spread_row("spread_of_b", {}, {"!  Scale", 1, 5, "5.00000"}, {}, {0.0, 5.0}));
  rows.push_back(spread_row("spread_of_c", {}, {"!  Scale", 1, 6, "5.00000"}, {}, {0.0, 0.0, 5.0}));
  rows.push_back(spread_row("spread_of_beta", {}, {"!  Pref1", 3, 1, "2.0"}, {}, {0.0, 0.0, 0.0, 2.0}));
  rows.push_back(spread_row("correlation_of_the_spreads_of_a_and_b", {{"!  Scale", 1, 4, "5.00000"}, {"!  Scale", 1, 5, "5.00000"}},
                            {"!  Pref1", 3, 2, "30.0"}, {5.0, 5.0}, {5.0, 5.0, 0.0, 0.0, 30.0}));
  rows.push_back({"general_strain_coefficient_of_no_spread", Kind::Xray, spread, {{"!  Pref1", 5, 2, "3.0"}}, not_used("Strain11")});
  rows.push_back({"spread_of_a_of_Str_minus_1", Kind::Xray,
                  strain_scene(3, {{"!Nat", 1, 6, "-1"}}, value_lines({6, 6}, {})), {{"!  Pref1", 5, 1, "5.0"}},
                  strain_grows([](const Row& a) { return cell_spread(a, {5.0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); })});
  rows.push_back({"spread_of_a_of_Str_2", Kind::Xray, strain_scene(0, {{"!Nat", 1, 6, "2"}}, value_lines({6}, {})),
                  {{"!  Scale", 1, 4, "5.00000"}},
                  strain_grows([](const Row& a) { return cell_spread(a, {5.0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); })});
  // the Lorentzian share of the strain in the mixing of profile 12: eta = Shape1 + X 2theta + xi H
  rows.push_back({"Lorentzian_strain_of_profile_12", Kind::Xray,
                  {{"!Irf", 1, 2, "12"}, {"!  Scale", 1, 7, "2"}, {"!  Scale", 1, 4, "5.00000"},
                   {"!  Pref1", 2, Insert, "  0.00000  0.00  0.00000  0.00\n  0.00000  0.00"}},
                  {{"!  Pref1", 4, 1, "0.30000"}}, column_is("ETA", [](const Row& a) { return 0.5 + 0.3 * a["Hw"]; }, 2e-6)});
  rows.push_back({"Lorentzian_strain_of_a_numerical_profile", Kind::Xray,
                  {{"!Irf", 1, 2, "8"}, {"!  Scale", 1, 7, "2"}, {"!  Scale", 1, 4, "5.00000"},
                   {"!  Pref1", 2, Insert, "  0.00000  0.00  0.00000  0.00\n  0.00000  0.00"}},
                  {{"!  Pref1", 4, 1, "0.30000"}}, not_used("LorStr"), false, {},
                  {{"global.shp", numerical_profile([](double l) { return 0.93943727 * std::exp(-2.7725887 * l * l); })}}});
  return rows;
}

// The five values of a special reflection (0 1 1), changed alone in the
// Thompson-Cox-Hastings scene, and in the pseudo-Voigt job, which takes the
// squared Gaussian width and the shift alone.
std::vector<Change> special_reflection_changes() {
  const std::string special = "   0   1   1   0   0.0 0.0  0.0 0.0  0.0 0.0  0.0 0.0  0.0 0.0";
  const Edits tch_scene = joined(Tch, {{"!Irf", 1, 4, "1"}, {"!  Pref1", 2, Insert, special}});
  const Edits pv_scene{{"!Irf", 1, 4, "1"}, {"!  Pref1", 2, Insert, special}};
  const auto of_011 = [](const Row& a) { return a.h == 0 && a.k == 1 && a.l == 1; };
  const auto width = [=](std::function<double(const Row&)> dg2, std::function<double(const Row&)> dl) {
    return column_is("Hw",
                     [=](const Row& a) {
                       const double g = tch_gaussian(a);
                       return of_011(a) ? tch(std::sqrt(g * g + dg2(a)), tch_lorentzian(a) + dl(a)).first
                                        : tch(g, tch_lorentzian(a)).first;
                     },
                     2e-6);
  };
  const auto none = [](const Row&) { return 0.0; };
  return {
      {"D_HG2_of_a_special_reflection", Kind::Xray, tch_scene, {{"!  Pref1", 3, 5, "0.01"}},
       width([](const Row&) { return 0.01; }, none)},
      {"D_HL_of_a_special_reflection", Kind::Xray, tch_scene, {{"!  Pref1", 3, 7, "0.05"}},
       width(none, [](const Row&) { return 0.05; })},
      {"Del_U_of_a_special_reflection", Kind::Xray, tch_scene, {{"!  Pref1", 3, 11, "0.10"}},
       width([](const Row& a) { return 0.1 * tan_theta(a) * tan_theta(a); }, none)},
      {"Del_Y_of_a_special_reflection", Kind::Xray, tch_scene, {{"!  Pref1", 3, 13, "0.02"}},
       width(none, [](const Row& a) { return 0.02 / cos_theta(a); })},
      {"D_HG2_of_a_special_reflection_of_a_pseudo_Voigt", Kind::Xray, pv_scene, {{"!  Pref1", 3, 5, "0.01"}},
       width_squared_grows([=](const Row& a) { return of_011(a) ? 0.01 : 0.0; })},
      {"D_HL_of_a_special_reflection_of_a_pseudo_Voigt", Kind::Xray, pv_scene, {{"!  Pref1", 3, 7, "0.05"}},
       not_used("D-HL of special reflection 1")},
      {"Del_U_of_a_special_reflection_of_a_pseudo_Voigt", Kind::Xray, pv_scene, {{"!  Pref1", 3, 11, "0.10"}},
       not_used("Del_U/sig1 of special reflection 1")},
      {"Del_Y_of_a_special_reflection_of_a_pseudo_Voigt", Kind::Xray, pv_scene, {{"!  Pref1", 3, 13, "0.02"}},
       not_used("Del_Y/gam2 of special reflection 1")},
  };
}

// The unit-width peak shapes of the profile functions 0 to 3.
double gaussian(double l) { return 0.93943727 * std::exp(-2.7725887 * l * l); }
double lorentzian(double l) { return 0.63661975 / (1.0 + 4.0 * l * l); }
double lorentzian_squared(double l) { return 0.81944966 / std::pow(1.0 + 1.6568543 * l * l, 2); }
double lorentzian_three_halves(double l) { return 0.76642096 / std::pow(1.0 + 2.3496041 * l * l, 1.5); }

// The profile functions other than 5, 6, 7 and 11 and the values of their
// shapes: the Gaussian and the three Lorentzian forms, each the same pattern
// as the numerical profile (8) that tabulates its unit-width shape (both cut
// at three widths); the width of the numerical profile; the side peaks of
// profile 4; the axial divergence of profile 12, the same as that of profile
// 7 of no Lorentzian width; the left and right terms of profile 11.
std::vector<Change> profile_function_changes() {
  const Edits numerical{{"!Irf", 1, 2, "8"}, {"!  Pref1", 2, Insert, "  0.00000  0.00  0.00000  0.00"}};
  const Edits three_widths{{"! Lambda1", 1, 5, "3.0000"}};
  const auto table = [](double (*shape)(double)) {
    return std::vector<std::pair<std::string, std::string>>{{"global.shp", numerical_profile(shape)}};
  };
  const Edits four = joined({{"!Irf", 1, 2, "4"}}, {{"!  Pref1", 2, Insert, "  0.00000  0.00  0.00000  0.00"}});
  const Edits twelve{{"!Irf", 1, 2, "12"}, {"!  Scale", 1, 2, "0.00000"}, {"!  Pref1", 2, Insert, "  0.00000  0.00  0.00000  0.00"}};
  return {
      {"Gaussian_profile_0", Kind::Xray, three_widths, {{"!Job", 1, 2, "0"}, {"!Irf", 1, 2, "0"}},
       same_pattern_as(joined({{"!Job", 1, 2, "0"}}, numerical), 3e-3), false, {}, table(gaussian)},
      {"Lorentzian_profile_1", Kind::Xray, three_widths, {{"!Irf", 1, 2, "1"}}, same_pattern_as(numerical, 3e-3), false, {},
       table(lorentzian)},
      {"Lorentzian_squared_profile_2", Kind::Xray, three_widths, {{"!Irf", 1, 2, "2"}}, same_pattern_as(numerical, 3e-3), false,
       {}, table(lorentzian_squared)},
      {"Lorentzian_of_power_three_halves_profile_3", Kind::Xray, three_widths, {{"!Irf", 1, 2, "3"}},
       same_pattern_as(numerical, 3e-3), false, {}, table(lorentzian_three_halves)},
      {"W_of_a_numerical_profile", Kind::Xray, numerical, {{"!       U", 1, 3, "0.030000"}},
       both(width_squared_grows([](const Row&) { return 0.02; }), pattern_changes()), false, {}, table(gaussian)},
      {"Shape1_of_a_numerical_profile", Kind::Xray, numerical, {{"!  Scale", 1, 2, "0.30000"}}, not_used_here("Shape1"), false,
       {}, table(gaussian)},
      {"X_of_a_numerical_profile", Kind::Xray, numerical, {{"!       U", 1, 4, "0.010000"}}, not_used("X"), false, {},
       table(gaussian)},
      {"Shp1_of_a_numerical_profile", Kind::Xray, numerical, {{"!  Pref1", 3, 1, "0.05000"}}, not_used("Shp1"), false, {},
       table(gaussian)},
      {"Shape1_of_profile_4", Kind::Xray, four, {{"!  Scale", 1, 2, "0.30000"}}, column_is("ETA", [](const Row&) { return 0.3; }, 1e-6)},
      {"Shp1_offset_of_the_side_peaks_of_profile_4", Kind::Xray, joined(four, {{"!       U", 1, 4, "0.100000"}}),
       {{"!  Pref1", 3, 1, "0.05000"}}, pattern_changes()},
      {"X_weight_of_the_side_peaks_of_profile_4", Kind::Xray, joined(four, {{"!  Pref1", 3, 1, "0.05000"}}),
       {{"!       U", 1, 4, "0.100000"}}, pattern_changes()},
      {"Y_weight_of_the_side_peaks_of_profile_4", Kind::Xray, joined(four, {{"!  Pref1", 3, 1, "0.05000"}}),
       {{"!       U", 1, 5, "0.100000"}}, pattern_changes()},
      {"Shp2_weight_of_the_side_peaks_of_profile_4", Kind::Xray, joined(four, {{"!  Pref1", 3, 1, "0.05000"}}),
       {{"!  Pref1", 3, 3, "0.50000"}}, pattern_changes()},
      {"X_of_profile_4_without_an_offset", Kind::Xray, four, {{"!       U", 1, 4, "0.100000"}}, not_used("X")},
      {"Shp1_of_profile_4_without_weights", Kind::Xray, four, {{"!  Pref1", 3, 1, "0.05000"}}, not_used("Shp1")},
      {"S_L_and_D_L_of_profile_12", Kind::Xray, twelve, {{"!  Pref1", 3, 1, "0.02000"}, {"!  Pref1", 3, 3, "0.02000"}},
       same_pattern_as({{"!Irf", 1, 2, "7"},
                         {"!  Scale", 1, 2, "0.00000"},
                         {"!  Pref1", 3, Remove, ""},
                         {"!  Pref1", 1, Whole, "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02000  0.02000"},
                         {"!  Pref1", 2, Whole, "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00"}},
                        2e-3)},
      {"X_of_profile_12", Kind::Xray, twelve, {{"!       U", 1, 4, "0.005000"}},
       column_is("ETA", [](const Row& a) { return 0.005 * two_theta_of(a); }, 2e-6)},
      {"Shp1_of_profile_11_below_90_degrees", Kind::Xray, Split_Pseudo_Voigt, {{"!  Pref1", 3, 1, "0.02000"}},
       column_is("HwL", [](const Row& a) { return std::sqrt(a["HwL"] * a["HwL"] + 0.02 / (tan_theta(a) * tan_theta(a))); }, 1e-3)},
      {"Shp2_of_profile_11_of_a_pattern_below_90_degrees", Kind::Xray, Split_Pseudo_Voigt, {{"!  Pref1", 3, 3, "0.02000"}},
       not_used("Shp2")},
  };
}

// The 2001 points of a background file: the scattering variable itself.
std::string background_file() {
  std::ostringstream out;
  out << "background file\n";
  for (int i = 0; i < 2001; ++i) out << " " << 20.0 + 0.02 * i << "\n";
  return out.str();
}

// Each background model other than the polynomial and the points: the stored
// profile of a file with its scale, offset and abscissa transform (Nba 1),
// the damped sines (Nba -1), the terms of the 12-coefficient polynomial, the
// cosine series and the Chebyshev polynomials, the cubic spline through
// points (Nba -6 and below), and the window of Fourier filtering.
std::vector<Change> background_model_changes() {
  const std::vector<std::pair<std::string, std::string>> file{{"obs.bac", background_file()}};
  const Edits stored{{"!Job", 1, 3, "1"},
                     {"!   Background", 1, Whole, "  1.0 0.0 0.0 0.0"},
                     {"!   Background", 2, Whole, "  0.0 0.0 0.0 0.0"}};
  const Edits debye{{"!Job", 1, 3, "-1"},
                    {"!   Background", 2, Insert,
                     "  0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0\n  2.5 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0"}};
  const auto q_of = [](double x) { return 4.0 * std::numbers::pi * std::sin(0.5 * x * Degree) / Lambda1; };
  const auto damped = [=](double a, double r) {
    return [=](double x) { return a * std::sin(q_of(x) * r) / (q_of(x) * r); };
  };
  const Edits twelve{{"!Job", 1, 3, "-3"}, {"!   Background", 2, Insert, "  0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0"}};
  const Edits cosines{{"!Job", 1, 3, "-4"}, {"!   Background", 2, Insert, "  0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0\n!"}};
  const Edits chebyshev{{"!Job", 1, 3, "-5"},
                        {"!   Background", 2, Insert, "  0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0\n!\n!"}};
  const std::vector<double> xs{20, 30, 40, 50, 60, 65}, ys{100, 150, 120, 180, 130, 140};
  const Edits spline{{"!Job", 1, 3, "-6"},
                     {"!     Thmin", 1, Insert,
                      "   20.0  100.0  0.0\n   30.0  150.0  0.0\n   40.0  120.0  0.0\n   50.0  180.0  0.0\n   60.0  130.0  0.0\n"
                      "   65.0  140.0  0.0"},
                     {"!   Background", 1, Remove, ""},
                     {"!   Background", 1, Remove, ""}};
  const Edits fourier{{"!Job", 1, 3, "-2"}, {"!   Background", 1, Whole, "  20.0"}, {"!   Background", 2, Remove, ""}};
  return {
      {"scale_of_a_background_file", Kind::Xray, stored, {{"!   Background", 1, 1, "2.0"}},
       background_changes_by([](double x) { return x; }), false, {}, file},
      {"offset_of_a_background_file", Kind::Xray, stored, {{"!   Background", 1, 2, "5.0"}}, background_rises_by(5.0), false,
       {}, file},
      {"abscissa_scale_of_a_background_file", Kind::Xray, stored, {{"!   Background", 1, 3, "0.1"}},
       background_changes_by([](double x) { return 0.1 * x; }), false, {}, file},
      {"abscissa_shift_of_a_background_file", Kind::Xray, stored, {{"!   Background", 1, 4, "3.0"}}, background_rises_by(3.0),
       false, {}, file},
      {"amplitude_of_a_damped_sine", Kind::Xray, debye, {{"!   Background", 3, 1, "50.0"}},
       background_changes_by(damped(50.0, 2.5)), false, {}, file},
      {"distance_of_a_damped_sine", Kind::Xray, joined(debye, {{"!   Background", 3, 1, "50.0"}}), {{"!   Background", 5, 1, "3.0"}},
       background_changes_by([=](double x) { return damped(50.0, 3.0)(x) - damped(50.0, 2.5)(x); })},
      {"amplitude_of_a_damped_sine_of_no_distance", Kind::Xray, joined(debye, {{"!   Background", 5, 1, "0.0"}}),
       {{"!   Background", 3, 1, "50.0"}}, background_rises_by(50.0)},
      {"inverse_term_of_the_12_coefficient_polynomial", Kind::Xray, twelve, {{"!   Background", 3, 4, "400.0"}},
       background_changes_by([](double x) { return 400.0 / x; })},
      {"sixth_power_of_the_12_coefficient_polynomial", Kind::Xray, twelve, {{"!   Background", 3, 1, "500.0"}},
       background_changes_by([](double x) { return 500.0 * std::pow(x / 40.0 - 1.0, 6); })},
      {"first_cosine_of_the_Fourier_series", Kind::Xray, cosines, {{"!   Background", 1, 2, "25.0"}},
       background_changes_by([](double x) { return 20.0 * std::cos(x * Degree); })},
      {"third_cosine_of_the_Fourier_series", Kind::Xray, cosines, {{"!   Background", 1, 4, "21.0"}},
       background_changes_by([](double x) { return 20.0 * std::cos(3.0 * x * Degree); })},
      {"second_Chebyshev_polynomial", Kind::Xray, chebyshev, {{"!   Background", 1, 3, "22.0"}},
       background_changes_by([](double x) {
         const double t = (x - 40.0) / 20.0;
         return 20.0 * (2.0 * t * t - 1.0);
       })},
      {"height_of_a_point_of_the_spline", Kind::Xray, spline, {{"!     Thmin", 4, 2, "160.0"}},
       background_changes_by([=](double x) {
         std::vector<double> unit(xs.size(), 0.0);
         unit[2] = 40.0;
         return natural_spline(xs, unit, x);
       })},
      {"height_of_a_point_of_the_spline_refined", Kind::Xray, joined(spline, {{"!     Thmin", 4, 3, "11.00"}}),
       {{"!NCY", 1, 1, "5"}}, refines_to("Bck_2_pat1", 120.0), true, {{"!     Thmin", 4, 2, "140.0"}}},
      {"window_of_Fourier_filtering_of_a_calculated_pattern", Kind::Xray, fourier, {{"!   Background", 1, 1, "40.0"}},
       not_used_here("Window"), false, {}, file},
      {"window_of_Fourier_filtering", Kind::Xray, fourier, {{"!   Background", 1, 1, "100.0"}, {"!NCY", 1, 1, "2"}},
       agreement_changes(), true, {}, file},
  };
}

const std::vector<Change> Profile_Function_Changes = profile_function_changes();
const std::vector<Change> Background_Model_Changes = background_model_changes();
// A file that the changed run writes holds the text more often than the
// same file of the base run (0 when the base run writes none).
Check file_holds_more(const std::string& name, const std::string& text) {
  return [=](const Runs& r) {
    const auto count = [&text](const std::string& content) {
      std::size_t n = 0;
      for (auto at = content.find(text); at != std::string::npos; at = content.find(text, at + 1)) ++n;
      return n;
    };
    ASSERT_NE(r.changed.files.find("changed" + name + " "), std::string::npos) << r.changed.files;
    const bool base = r.base.files.find("base" + name + " ") != std::string::npos;
    EXPECT_GT(count(Scratch("changed" + name)), base ? count(Scratch("base" + name)) : 0) << text;
  };
}

// The second control line of a phase (More 1), all its values 0.
const Edits More_Line{{"!Nat", 1, 10, "1"}, {"!Nat", 1, Insert, "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n   0   0   0   0   0   0   0"}};
// The bond-valence lines of a phase whose second line asks for distances
// (Jdi 3 or 4), without and with the valence sums of its ions.
const std::string Distance_Lines = "  3.2 20.0";
const std::string Valence_Lines = "  3.2 20.0 BVS\n  2 1 0.0\n  PB+2 S+6\n  O-2";

// The values of the second control line of a phase and the species of its
// atoms: the output files Jvi and Jdi ask for, the values a nuclear phase of
// a powder pattern does not use, and ions named without their charges, which
// give no distances or valence sums, as the listing and the screen say.
std::vector<Change> second_line_changes() {
  const auto jdi = [](const std::string& lines) { return joined(More_Line, {{"! Pr1", 1, Insert, lines}}); };
  Edits valences = jdi(Valence_Lines);
  for (const auto& [atom, species] : {std::pair{"Pb ", "1"}, std::pair{"S ", "2"}, std::pair{"O1 ", "3"}, std::pair{"O2 ", "3"},
                                       std::pair{"O3 ", "3"}})
    valences.push_back({atom, 0, 11, species});
  valences.push_back({"!Jvi", 1, 2, "3"});
  return {
      {"Jvi_of_a_structure_drawing_file", Kind::Xray, More_Line, {{"!Jvi", 1, 1, "1"}}, file_holds("1.sch", "ATOM Pb ")},
      {"Jvi_of_a_STRUPLO_file", Kind::Xray, More_Line, {{"!Jvi", 1, 1, "2"}}, file_holds("1.sch", "SPGR P n m a")},
      {"Jvi_of_no_output", Kind::Xray, More_Line, {{"!Jvi", 1, 1, "3"}}, not_used("Jvi")},
      {"Jvi_of_size_files_without_a_resolution_file", Kind::Xray, More_Line, {{"!Jvi", 1, 1, "5"}}, not_used("Jvi")},
      {"Jvi_of_clusters_of_a_crystal_phase", Kind::Xray, More_Line, {{"!Jvi", 1, 1, "11"}}, not_used("Jvi")},
      {"Jdi_of_an_atom_file", Kind::Xray, More_Line, {{"!Jvi", 1, 2, "1"}}, file_holds("1.atm", "Pb")},
      {"Jdi_of_a_multiple_cell", Kind::Xray, More_Line,
       {{"!Jvi", 1, 2, "2"}, {"O3 ", 1, Insert, "  1.0 0.0 0.0 0.0\n  0.0 1.0 0.0 0.0\n  0.0 0.0 2.0 0.0"}},
       listing_holds(" => Transformation Matrix for Multiple Cell coordinate calculations: ")},
      {"Jdi_of_distances_and_restraints", Kind::Xray, More_Line, {{"!Jvi", 1, 2, "3"}, {"! Pr1", 1, Insert, Distance_Lines}},
       both(file_holds("_1.dis", "( Pb   )-( O1   ): 2.61368"), files_hold("LATX_Restraints_1.tpcr"))},
      {"Jdi_of_distances_not_listed", Kind::Xray, More_Line, {{"!Jvi", 1, 2, "4"}, {"! Pr1", 1, Insert, Distance_Lines}},
       [](const Runs& r) {
         ASSERT_NE(r.changed.files.find("changed_1.dis "), std::string::npos) << r.changed.files;
         EXPECT_EQ(Scratch("changed_1.dis").find("( Pb   )-( O1   )"), std::string::npos);
       }},
      {"Spc_of_the_ion_of_an_atom", Kind::Xray, valences, {{"S ", 0, 11, "1"}}, file_holds_more("_1.dis", "Valence:    2.000")},
      {"Spc_of_an_atom_of_no_valence_sum", Kind::Xray, {}, {{"Pb ", 0, 11, "1"}}, not_used("Spc of atom Pb")},
      {"names_of_the_ions_without_their_charges", Kind::Xray, valences,
       {{"  PB+2", 0, Whole, "  PB S"}, {"  O-2", 0, Whole, "  O"}},
       [](const Runs& r) {
         const std::string line = " => Phase 1: distances and bond-valence sums not calculated (changed_1.dis): "
                                  "The Atom Pb has not charge\n";
         EXPECT_NE(r.changed.listing.find(line), std::string::npos) << r.changed.listing;
         EXPECT_NE(r.changed.screen.find(line), std::string::npos) << r.changed.screen;
         EXPECT_EQ(r.base.listing.find(" not calculated ("), std::string::npos);
         EXPECT_NE(Scratch("changed_1.dis").find(" => PROGRAM NEXDIST finished in error!"), std::string::npos);
       }},
      {"Hel_of_a_crystal_phase", Kind::Xray, More_Line, {{"!Jvi", 1, 3, "1"}}, not_used("Hel")},
      {"Sol_other_than_1", Kind::Xray, More_Line, {{"!Jvi", 1, 4, "2"}}, not_used("Sol")},
      {"Mom_of_a_crystal_phase", Kind::Xray, More_Line, {{"!Jvi", 1, 5, "2"}}, not_used("Mom")},
      {"Ter", Kind::Xray, More_Line, {{"!Jvi", 1, 6, "1"}}, not_used("Ter")},
      {"N_Domains_of_a_powder_pattern", Kind::Xray, More_Line, {{"!Jvi", 1, 7, "2"}}, not_used("N_Domains")},
  };
}

// The peak-shift lines of a phase (Sol 1) of model ModS, with the lines of
// the model after them.
Edits shift_scene(int model, const std::string& lines = "") {
  Edits e = joined(More_Line, {{"!Jvi", 1, 4, "1"}});
  e.push_back({"!  Pref1", 2, Insert, "  0.0 0.0 0.0 " + std::to_string(model) + "\n  0.0 0.0 0.0" + (lines.empty() ? "" : "\n" + lines)});
  return e;
}

// The factor U = 2 d^2 tan(theta) 10^-2 of the anisotropic shifts of a
// reflection of the calculated-profile file, at its own wavelength.
double shift_factor(const Tick& t, double d) {
  const double theta = std::asin((t.wavelength == 1 ? Lambda1 : Lambda2) / (2.0 * d));
  return 2.0 * d * d * std::tan(theta) * 1.0e-2;
}

// Each peak-shift model: along and across an axis, the conditions on h, k, l
// and the quadratic and quartic forms of each Laue class, against their
// formulas; the values no model takes.
std::vector<Change> shift_changes() {
  const auto cos_c = [](const Tick& t, double d) { return std::abs(t.l) / Cell_C * d; };
  const std::string conditions = "  1 0 0 2 0  0.0 0.0\n  0 1 0 2 1  0.0 0.0\n  0 0 0 0 0  0.0 0.0";
  // the shift of the conditions: h even and not 0, else, for h odd, k odd; h or k 0 stops the search
  const auto condition_shift = [](double first, double second) {
    return [=](const Tick& t, double d) {
      if (t.h == 0) return t.x;
      if (!odd(t.h)) return t.x + shift_factor(t, d) * first;
      if (t.k == 0) return t.x;
      return t.x + (odd(t.k) ? shift_factor(t, d) * second : 0.0);
    };
  };
  std::vector<Change> rows{
      {"Shift1_along_an_axis", Kind::Xray, shift_scene(1, "  0.0 0.0 1.0"), {{"!  Pref1", 3, 1, "0.1"}},
       ticks_at([=](const Tick& t, double d) { return t.x + 0.1 * cos_c(t, d); })},
      {"Shift1_across_an_axis", Kind::Xray, shift_scene(-1, "  0.0 0.0 1.0"), {{"!  Pref1", 3, 1, "0.1"}},
       ticks_at([=](const Tick& t, double d) { return t.x + 0.1 * std::sqrt(std::abs(1.0 - cos_c(t, d) * cos_c(t, d))); })},
      {"Shift_par_of_the_first_condition", Kind::Xray, shift_scene(-3, conditions), {{"!  Pref1", 5, 6, "0.5"}},
       ticks_at(condition_shift(0.5, 0.0))},
      {"Shift_par_of_the_second_condition", Kind::Xray, shift_scene(-3, conditions), {{"!  Pref1", 6, 6, "0.3"}},
       ticks_at(condition_shift(0.0, 0.3))},
      {"Shift_par_of_a_condition_not_tried", Kind::Xray, shift_scene(-3, conditions), {{"!  Pref1", 7, 6, "0.2"}},
       not_used("Shift-par of condition 3")},
      {"Shift1_without_a_shift_model", Kind::Xray, shift_scene(0), {{"!  Pref1", 3, 1, "0.1"}}, not_used("Shift1")},
      {"Shift1_of_the_shift_model_2", Kind::Xray, shift_scene(2), {{"!  Pref1", 3, 1, "0.1"}}, not_used("Shift1")},
      {"Shift2", Kind::Xray, shift_scene(1, "  0.0 0.0 1.0"), {{"!  Pref1", 3, 2, "0.1"}}, not_used("Shift2")},
      {"Shift3", Kind::Xray, shift_scene(1, "  0.0 0.0 1.0"), {{"!  Pref1", 3, 3, "0.1"}}, not_used("Shift3")},
  };
  // the forms of each Laue class: quadratic and quartic coefficients, each its own value
  const std::vector<std::tuple<int, std::vector<int>, std::vector<int>>> forms{
      {1, {6}, {5, 5, 5}}, {2, {4}, {5, 4}}, {-2, {4}, {5, 4}}, {3, {3}, {6}}, {4, {2}, {4}},  {5, {2}, {4}},
      {6, {2}, {4}},       {7, {2}, {4}},    {8, {2}, {3}},     {12, {2}, {3}}, {13, {1}, {2}}, {14, {1}, {2}}};
  for (const auto& [laue, quadratic, quartic] : forms) {
    const int model = laue == -2 ? -102 : 100 + laue;
    std::vector<double> d2{0.02, 0.015, 0.01, 0.005, 0.004, 0.003}, d4;
    for (int i = 1; i <= 15; ++i) d4.push_back(0.0005 * i);
    d2.resize(quadratic_monomials(laue, 1, 1, 1).size());
    d4.resize(quartic_monomials(laue, 1, 1, 1).size());
    std::vector<int> counts = quadratic;
    counts.insert(counts.end(), quartic.begin(), quartic.end());
    std::vector<double> values = d2;
    values.resize(static_cast<std::size_t>(quadratic[0]), 0.0);
    values.insert(values.end(), d4.begin(), d4.end());
    rows.push_back({"shift_form_of_ModS_" + std::string(model < 0 ? "minus_" : "") + std::to_string(std::abs(model)), Kind::Xray,
                    shift_scene(model, value_lines(counts, {})), value_line_edits("!  Pref1", 5, counts, values),
                    ticks_at([=](const Tick& t, double d) {
                      return t.x + shift_factor(t, d) * (dot(d2, quadratic_monomials(laue, t.h, t.k, t.l)) +
                                                         dot(d4, quartic_monomials(laue, t.h, t.k, t.l)));
                    })});
  }
  return rows;
}

// The direction cosine squared of a reflection to the axis a or c.
double cos2_to_a(const Row& a) {
  const double h = a.h / Cell_A;
  return h * h * (1.0 / m_of(a));
}

// The multi-axial preferred orientation (Nor 2 and 3): one axis as the
// single-axis model, the mean of the axes weighted by their fractions, the integration
// of the March-Dollase-Wright model, and the values these models replace.
std::vector<Change> orientation_changes() {
  const auto axes = [](int nor, const std::string& steps, const std::string& lines, int n) {
    return Edits{{"!Job", 1, 6, std::to_string(nor)}, {"!  Pref1", 2, Insert, "  " + std::to_string(n) + " " + steps + "\n" + lines}};
  };
  const std::string two = "  0.0 0.0 1.0  1.2 0.0  0.6 0.0\n  1.0 0.0 0.0  1.5 0.0  0.4 0.0";
  const std::string one = "  0.0 0.0 1.0  1.2 0.0  1.0 0.0";
  const auto md = [](double r, double c2) { return std::pow(r * r * c2 + (1.0 - c2) / r, -1.5); };
  return {
      {"one_axis_of_the_multi_axial_model", Kind::Xray, {}, axes(2, "0", one, 1), same_as({{"!Job", 1, 6, "1"}, {"!  Pref1", 1, 1, "1.20000"}})},
      {"MD_r_of_the_second_axis", Kind::Xray, axes(2, "0", two, 2), {{"!  Pref1", 5, 4, "1.8"}},
       both(column_is("CORR", [=](const Row& a) { return 0.6 * md(1.2, cos2_to_c(a)) + 0.4 * md(1.8, cos2_to_a(a)); }, 2e-6),
            listing_holds("  1.00  0.00  0.00      1.8000      0.0000      0.4000      0.0000"))},
      {"Fraction_of_the_first_axis", Kind::Xray, axes(2, "0", two, 2), {{"!  Pref1", 4, 6, "0.8"}},
       column_is("CORR", [=](const Row& a) { return (0.8 * md(1.2, cos2_to_c(a)) + 0.4 * md(1.5, cos2_to_a(a))) / 1.2; }, 2e-6)},
      {"Pref1_of_the_multi_axial_model", Kind::Xray, axes(2, "0", one, 1), {{"!  Pref1", 1, 1, "1.50000"}}, not_used("Pref1")},
      {"Pref2_of_the_multi_axial_model", Kind::Xray, axes(2, "0", one, 1), {{"!  Pref1", 1, 2, "0.30000"}}, not_used("Pref2")},
      {"Pr1_of_the_multi_axial_model", Kind::Xray, axes(2, "0", one, 1), {{"! Pr1", 1, 1, "1.000"}}, not_used("Pr1")},
      {"N_Int_steps_of_the_March_Dollase_model", Kind::Xray, axes(2, "0", one, 1), {{"!  Pref1", 3, 2, "7"}},
       not_used("N_Int_steps")},
      {"N_Int_steps_of_the_March_Dollase_Wright_model", Kind::Xray, axes(3, "10", one, 1), {{"!  Pref1", 3, 2, "30"}},
       column_changes("CORR")},
      {"N_Int_steps_0_of_the_March_Dollase_Wright_model_as_20", Kind::Xray, axes(3, "20", one, 1), {{"!  Pref1", 3, 2, "0"}},
       same_as_base()},
      {"MD_r_of_the_March_Dollase_Wright_model", Kind::Xray, axes(3, "20", one, 1), {{"!  Pref1", 4, 4, "1.5"}},
       column_changes("CORR")},
  };
}

// The operators without the centre of symmetry: the reflections that the
// glides of P n m a extinguish appear in the calculated-profile file.
Check acentric() {
  return [](const Runs& r) {
    EXPECT_GT(r.changed.ticks.size(), r.base.ticks.size());
    EXPECT_GT(largest_change(r.base, r.changed), 1.0);
  };
}

// The operators of P n m a given in the two explicit forms of Isy, and the
// intensity corrections of a correction file (Cor).
std::vector<Change> symmetry_and_correction_changes() {
  const std::string numeric =
      "  4  2  3  0\n  1 0 0 0.0  0 1 0 0.0  0 0 1 0.0\n -1 0 0 0.5  0 -1 0 0.0  0 0 1 0.5\n"
      " -1 0 0 0.0  0 1 0 0.5  0 0 -1 0.0\n  1 0 0 0.5  0 -1 0 0.5  0 0 -1 0.5";
  const std::string text = "  4  2  3  0\n SYMM x,y,z\n SYMM -x+1/2,-y,z+1/2\n SYMM -x,y+1/2,-z\n SYMM x+1/2,-y+1/2,-z+1/2";
  const std::string table = "correction table\n 10.0 1.0\n 70.0 2.2\n";
  return {
      {"Isy_numeric_operators", Kind::Xray, {}, {{"!Nat", 1, 5, "1"}, {"P n m a", 0, Insert, numeric}}, same_as_base()},
      {"Cen_of_numeric_operators", Kind::Xray, {{"!Nat", 1, 5, "1"}, {"P n m a", 0, Insert, numeric}}, {{"P n m a", 1, 2, "1"}},
       acentric()},
      {"Isy_operators_as_text", Kind::Xray, {}, {{"!Nat", 1, 5, "-1"}, {"P n m a", 0, Insert, text}}, same_as_base()},
      {"Cen_of_operators_as_text", Kind::Xray, {{"!Nat", 1, 5, "-1"}, {"P n m a", 0, Insert, text}},
       {{"P n m a", 1, 2, "1"}}, acentric()},
      {"Cor_table_of_intensity_corrections", Kind::Xray, {}, {{"!Job", 1, 12, "1"}},
       ratio_is("CORR", [](const Row& a) { return 1.0 + 0.02 * (two_theta_of(a) - 10.0); }, 2e-5), false, {},
       {{"cor.cor", table}}},
      {"Cor_function_of_intensity_corrections", Kind::Xray, {}, {{"!Job", 1, 12, "2"}},
       ratio_is("CORR", [](const Row& a) { return 0.5 + 0.02 * two_theta_of(a); }, 2e-5), false, {},
       {{"cor.cor", "correction function\n 1 1 2\n 0.5 0.02\n"}}},
      {"Cor_of_observed_intensities_of_a_calculated_pattern", Kind::Xray, {}, {{"!Job", 1, 12, "2"}}, not_used("Cor"), false, {},
       {{"cor.cor", "correction function\n 2 1 2\n 0.5 0.01 0.02 0.001\n"}}},
      {"Cor_of_observed_intensities", Kind::Xray, {}, {{"!Job", 1, 12, "2"}}, agreement_changes(), true, {},
       {{"cor.cor", "correction function\n 2 1 2\n 0.5 0.01 0.02 0.001\n"}}},
  };
}

const std::vector<Change> Second_Line_Changes = second_line_changes();
const std::vector<Change> Shift_Changes = shift_changes();
const std::vector<Change> Orientation_Changes = orientation_changes();
const std::vector<Change> Symmetry_And_Correction_Changes = symmetry_and_correction_changes();
// The number of times a text occurs in another.
std::size_t occurrences(const std::string& text, const std::string& in) {
  std::size_t n = 0;
  for (auto at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++n;
  return n;
}

// The changed run's text (listing or screen) holds the text fewer or more times than the base run's.
Check fewer_in(std::string Output::*what, const std::string& text) {
  return [=](const Runs& r) { EXPECT_LT(occurrences(text, r.changed.*what), occurrences(text, r.base.*what)) << text; };
}
Check more_in(std::string Output::*what, const std::string& text) {
  return [=](const Runs& r) { EXPECT_GT(occurrences(text, r.changed.*what), occurrences(text, r.base.*what)) << text; };
}

// A refined value of the changed run differs from that of the base run by
// more than the amount.
Check refined_moves(const std::string& name, double amount) {
  return [=](const Runs& r) {
    const double b = Refined(r.base.listing, name), c = Refined(r.changed.listing, name);
    ASSERT_LT(b, 1e29) << r.base.listing;
    ASSERT_LT(c, 1e29) << r.changed.listing;
    EXPECT_GT(std::abs(c - b), amount) << name << " " << b << " " << c;
  };
}

// The controls of the refinement, each changed alone in a refinement of the
// pattern that the scene simulates, from a start off the simulated model:
// the relaxation factors against the shift of one cycle, the convergence,
// the ordering of the reflections, the optimised cycles, the short
// listing, the limits, a linear restraint, distance and angle restraints,
// the correlation listings and the analysis; the automatic constraints and
// the controls that a calculated pattern does not take.
std::vector<Change> refinement_control_changes() {
  const Edits scale{{"!  Scale", 2, 1, "11.00"}};
  const Edits start_scale{{"!  Scale", 1, 1, "0.0012"}};
  const Edits scale_and_bov{{"!  Scale", 2, 1, "11.00"}, {"!  Scale", 2, 3, "21.00"}};
  const Edits x_of_o1{{"O1 ", 1, 1, "11.00"}}, start_o1{{"O1 ", 0, 3, "-0.09400"}};
  const Edits cell_a{{"!     a", 2, 1, "11.00000"}}, start_cell_a{{"!     a", 1, 1, "8.478000"}};
  const auto at_end = [](const std::string& lines) { return Edit{"!  Pref1", 2, Insert, lines}; };
  return {
      {"R_at_relaxation_of_an_atom_coordinate", Kind::Xray, {{"Pb ", 1, 1, "11.00"}}, {{"!NCY", 1, 3, "0.50"}},
       shift_scaled("X_Pb_ph1", 0.19, 0.5), true, {{"Pb ", 0, 3, "0.19000"}}},
      {"R_an_relaxation_of_an_anisotropic_displacement", Kind::Xray,
       {{"Pb ", 0, 10, "2"},
        {"Pb ", 1, Insert, "  0.00100  0.00000  0.00000  0.00000  0.00000  0.00000\n  11.0 0.0 0.0 0.0 0.0 0.0"}},
       {{"!NCY", 1, 4, "0.50"}}, shift_scaled("bet11_Pb_ph1", 0.003, 0.5), true, {{"Pb ", 2, 1, "0.00300"}}},
      {"R_pr_relaxation_of_the_scale", Kind::Xray, scale, {{"!NCY", 1, 5, "0.50"}},
       shift_scaled("Scale_ph1_pat1", 0.0012, 0.5), true, start_scale},
      {"R_gl_relaxation_of_the_zero", Kind::Xray, {{"!  Zero", 1, 2, "11.0"}}, {{"!NCY", 1, 6, "0.50"}},
       both(shift_scaled("Zero_pat1", 0.05, 0.5),
            listing_holds(" => for global parameters of the patterns (zero, displacement, wavelength, background): "
                          " 0.50")),
       true, {{"!  Zero", 1, 1, "0.05000"}}},
      // the cell is relaxed with the profile parameters, not with the pattern's global ones
      {"R_pr_relaxation_of_a_lattice_constant", Kind::Xray, cell_a, {{"!NCY", 1, 5, "0.50"}},
       both(shift_scaled("Cell_A_ph1_pat1", 8.478, 0.5),
            listing_holds(" => for halfwidth/strain/size parameters, lattice constants and propagation vectors: "
                          " 0.50")),
       true, start_cell_a},
      {"R_gl_of_a_lattice_constant", Kind::Xray, cell_a, {{"!NCY", 1, 6, "0.50"}},
       shift_scaled("Cell_A_ph1_pat1", 8.478, 1.0), true, start_cell_a},
      {"Eps_of_convergence", Kind::Xray, joined(scale, {{"!NCY", 1, 1, "10"}}), {{"!NCY", 1, 2, "5.00"}},
       listing_holds("Convergence reached at this CYCLE"), true, start_scale},
      {"Ias_ordering_the_reflections_in_every_cycle", Kind::Xray, joined(scale, {{"!NCY", 1, 1, "3"}}), {{"!Nph", 1, 3, "1"}},
       more_in(&Output::screen, "Ordering reflections contributing"), true, start_scale},
      {"Opt_optimised_cycles", Kind::Xray, joined(scale, {{"!NCY", 1, 1, "3"}}), {{"!Nph", 1, 6, "1"}},
       fewer_in(&Output::listing, "Bragg R-factor"), true, start_scale},
      {"Sho_short_listing", Kind::Xray, joined(scale, {{"!NCY", 1, 1, "3"}}), {{"!Mat", 1, 6, "1"}},
       fewer_in(&Output::listing, "=> CYCLE"), true, start_scale},
      {"Nre_limits_of_a_parameter", Kind::Xray, joined(scale, {{"!NCY", 1, 1, "3"}}),
       {{"!Nph", 1, 4, "1"}, at_end("!  Limits\n    1   0.0011   0.0013   0.0001   0  Scale")},
       [](const Runs& r) { EXPECT_NEAR(Refined(r.changed.listing, "Scale_ph1_pat1"), 0.0011, 1e-9) << r.changed.listing; }, true,
       start_scale},
      {"NLI_linear_restraint", Kind::Xray, joined(scale, {{"!NCY", 1, 1, "3"}}),
       {{"!Mat", 1, 3, "1"}, at_end("!  linear restraints\nLinres1   1  0.0011  0.000001\n  1.0 1")},
       [](const Runs& r) {
         EXPECT_LT(std::abs(Refined(r.changed.listing, "Scale_ph1_pat1") - 0.0011),
                   0.1 * std::abs(Refined(r.base.listing, "Scale_ph1_pat1") - 0.0011));
       },
       true, start_scale},
      {"Dis_distance_restraint", Kind::Xray, joined(x_of_o1, {{"!NCY", 1, 1, "3"}}),
       {{"!Nat", 1, 2, "1"}, at_end("!  Soft distance constraints\nPb   O1     1  0.0 0.0 0.0  3.50  0.01")},
       both(refined_moves("X_O1_ph1", 0.003), listing_holds("Distance between Pb   and O1   is   3.5000")), true, start_o1},
      {"Ang_angle_restraint", Kind::Xray, joined(x_of_o1, {{"!NCY", 1, 1, "3"}}),
       {{"!Nat", 1, 3, "1"}, at_end("!  Soft angle constraints\nO1   Pb   S      1   1  0.0 0.0 0.0  0.0 0.0 0.0  60.0  0.01")},
       refined_moves("X_O1_ph1", 1e-4), true, start_o1},
      {"Mat_correlation_listing", Kind::Xray, joined(scale_and_bov, {{"!NCY", 1, 1, "2"}}), {{"!Mat", 1, 1, "1"}},
       listing_holds(" -> Correlation of parameter: Scale_ph1_pat1"), true, start_scale},
      {"Mat_diagonal_of_the_normal_matrix", Kind::Xray, joined(scale_and_bov, {{"!NCY", 1, 1, "2"}}), {{"!Mat", 1, 1, "2"}},
       listing_holds(" => Diagonal of LSQ matrix before inversion at cycle:"), true, start_scale},
      {"Ana_analysis_of_the_refinement", Kind::Xray, joined(scale_and_bov, {{"!NCY", 1, 1, "2"}}), {{"!Ipr", 1, 11, "1"}},
       file_holds(".sum", "ANALYSIS OF THE REFINEMENT FOR PATTERN"), true, start_scale},
      {"Aut_automatic_constraints", Kind::Xray, {{"!Nph", 1, 7, "0"}, {"!Mat", 1, 5, "1"}}, {{"!Nph", 1, 7, "1"}},
       file_holds(".sym", "(Automatic Constraints)")},
      {"R_at_of_a_calculation", Kind::Xray, {}, {{"!NCY", 1, 3, "0.50"}}, not_used("R_at")},
      {"R_pr_of_a_calculation", Kind::Xray, {}, {{"!NCY", 1, 5, "0.50"}}, not_used("R_pr")},
      {"Eps_of_a_calculation", Kind::Xray, {}, {{"!NCY", 1, 2, "5.00"}}, not_used_here("Eps")},
      {"Ias_of_a_calculation", Kind::Xray, {}, {{"!Nph", 1, 3, "1"}}, not_used("Ias")},
      {"Opt_of_a_calculation", Kind::Xray, {}, {{"!Nph", 1, 6, "1"}}, not_used("Opt")},
      {"Sho_of_a_calculation", Kind::Xray, {}, {{"!Mat", 1, 6, "1"}}, not_used("Sho")},
      {"Mat_of_a_calculation", Kind::Xray, {}, {{"!Mat", 1, 1, "1"}}, not_used("Mat")},
      {"Ana_of_a_calculation", Kind::Xray, {}, {{"!Ipr", 1, 11, "1"}}, not_used("Ana")},
      {"Dis_of_a_calculation", Kind::Xray, {},
       {{"!Nat", 1, 2, "1"}, at_end("!  Soft distance constraints\nPb   O1     1  0.0 0.0 0.0  3.50  0.01")}, not_used("Dis")},
  };
}

// Each output flag: the file it asks for, or the listing it changes.
std::vector<Change> output_flag_changes() {
  const auto flag = [](int field, const std::string& value) { return Edits{{"!Ipr", 1, field, value}}; };
  const auto job = [](int field, const std::string& value) { return Edits{{"!Mat", 1, field, value}}; };
  return {
      {"Ipr_profile_listing", Kind::Xray, {}, flag(1, "1"), listing_holds("1 2THETA   YOBS    YCALC VARIANCE ")},
      {"Ipr_phase_contribution_file", Kind::Xray, {}, flag(1, "2"), files_hold("changed1.sub")},
      {"Ipr_profile_intensity_file", Kind::Xray, {}, flag(1, "-1"), files_hold("changed.spr")},
      {"Ppl_line_printer_plot", Kind::Xray, {}, flag(2, "1"), not_used("Ppl")},
      {"Ppl_background_file", Kind::Xray, {}, flag(2, "2"), file_holds(".bac", "Background of: obs")},
      {"Ppl_difference_file", Kind::Xray, {}, flag(2, "3"), file_holds(".bac", "Difference of: changed")},
      {"Ppl_difference_and_background_file", Kind::Xray, {}, flag(2, "4"), file_holds(".bac", "XYDATA")},
      {"Ioc_no_reflection_listing", Kind::Xray, {}, flag(3, "0"), [](const Runs& r) { EXPECT_TRUE(r.changed.rows.empty()); }},
      {"Ioc_reflections_of_the_second_wavelength", Kind::Xray, {}, flag(3, "2"), more_in(&Output::listing, "   2      ")},
      {"Ls1_reflection_list", Kind::Xray, {}, flag(4, "1"), listing_holds(" => Print reflection list")},
      {"Ls2_corrected_data", Kind::Xray, {}, flag(5, "1"), listing_holds(" Pattern from ")},
      {"Ls3_merged_list_of_one_phase", Kind::Xray, {}, flag(6, "1"), not_used("Ls3")},
      {"Prf_packed_profile_file", Kind::Xray, {}, flag(7, "1"),
       [](const Runs&) { EXPECT_EQ(Scratch("changed.prf").find('\t'), std::string::npos); }},
      {"Prf_wave_file", Kind::Xray, {}, flag(7, "2"), file_holds(".prf", "IGOR")},
      {"Prf_columns_with_phases", Kind::Xray, {}, flag(7, "-3"), file_holds(".prf", "\tBragg\t")},
      {"Prf_plot_files", Kind::Xray, {}, flag(7, "4"), both(files_hold("changed.pl1"), files_hold("changed.pl2"))},
      {"Prf_project_file", Kind::Xray, {}, flag(7, "7"), files_hold("changed.agr")},
      {"Hkl_reflections_and_intensities", Kind::Xray, {}, flag(9, "1"), file_holds(".hkl", "Intensity    S.Factor")},
      {"Hkl_reflections_and_widths", Kind::Xray, {}, flag(9, "2"), file_holds(".hkl", "sinT/lamb")},
      {"Hkl_structure_factors", Kind::Xray, {}, flag(9, "3"), file_holds(".hkl", "Freal       Fimag")},
      {"Hkl_squared_structure_factors", Kind::Xray, {}, flag(9, "5"), file_holds(".hkl", "Q(A-1)         F^2")},
      {"Fou_Fourier_file", Kind::Xray, {}, flag(10, "1"), file_holds(".fou", " Phase no.:   1 PbSO4")},
      {"Fou_structure_solution_file", Kind::Xray, {}, flag(10, "2"), files_hold("changed.ins")},
      {"Fou_Fourier_template", Kind::Xray, {}, flag(10, "3"), files_hold("changed.inp")},
      {"Fou_charge_flipping_files", Kind::Xray, {}, flag(10, "7"), files_hold("changed.spf")},
      {"Pcr_control_file_written_again", Kind::Xray, {}, job(2, "1"), file_holds(".pcr", "!  Data for PHASE number:   1  ==> Current R_Bragg")},
      {"Pcr_control_file_written_apart", Kind::Xray, {}, job(2, "2"), files_hold("changed.new")},
      {"Rpa_parameter_file", Kind::Xray, {}, job(4, "1"), files_hold("changed.rpa")},
      {"Rpa_parameter_and_save_files", Kind::Xray, {}, job(4, "2"), both(files_hold("changed.rpa"), files_hold("changed.sav"))},
      {"Rpa_CIF_files", Kind::Xray, {}, job(4, "-1"), both(files_hold("changed.cif"), files_hold("changed.vesta"))},
      {"Sym_symmetry_file", Kind::Xray, {}, job(5, "1"), file_holds(".sym", "Information on Atom")},
  };
}

const std::vector<Change> Refinement_Control_Changes = refinement_control_changes();
const std::vector<Change> Output_Flag_Changes = output_flag_changes();
const std::vector<Change> Size_Changes = size_changes();
const std::vector<Change> Strain_Changes = strain_changes();
const std::vector<Change> Special_Reflection_Changes = special_reflection_changes();

class ValueSweep : public ::testing::TestWithParam<Change> {};

TEST_P(ValueSweep, ReachesWhatItStandsFor) {
  const Change& c = GetParam();
  const std::string scene = edited(job_text(c.kind), c.scene);
  std::ofstream(suite_testing::scratch_file("obs.dat")) << (c.kind == Kind::Edx ? "20 0.04 60\n" : "20 0.02 60\n");
  // an additional background profile of 10 counts at every point, of the
  // calculated pattern and of the simulated one
  for (const char* name : {"obs_1.bac", "scene_1.bac"}) {
    std::ofstream profile(suite_testing::scratch_file(name));
    profile << "flat background profile\n";
    for (int i = 0; i < 2001; ++i) profile << " 10.0\n";
  }
  for (const auto& [name, content] : c.files) std::ofstream(suite_testing::scratch_file(name)) << content;
  Runs runs;
  // a refinement of the scene's own pattern, simulated with counting noise of a fixed seed
  const auto as_run = [&](const std::string& text) {
    if (!c.refined) return text;
    Edits refinement = c.start;
    refinement.push_back({"!Job", 1, 1, c.kind == Kind::Neutron ? "1" : "0"});
    refinement.push_back({"!File names", 1, 1, "scene.sim"});
    return edited(text, refinement);
  };
  if (c.refined) {
    const Output sim = run_job("scene", edited(scene, {{"!Nph", 1, 2, "1"}}), 0.0);
    ASSERT_EQ(sim.status, 0) << sim.screen;
    ASSERT_TRUE(Pin_Simulated_Noise("scene.sim", "scene.prf")) << "the points of scene.sim and scene.prf";
  }
  const double lambda = c.kind == Kind::Edx ? 0.0 : c.kind == Kind::Neutron ? 1.909 : Lambda1;
  runs.base = run_job("base", as_run(scene), lambda);
  ASSERT_EQ(runs.base.status, 0) << runs.base.screen;
  const std::string changed = as_run(edited(scene, c.change));
  runs.changed = run_job("changed", changed, lambda);
  runs.other = [&](const Edits& other) { return run_job("other", as_run(edited(scene, other)), lambda); };
  c.check(runs);
  // (a refinement that starts off its model moves on in a further run)
  if (runs.changed.status != 0 || !c.start.empty()) return;
  // the control file that the run writes (Pcr 1) reads again to the same pattern
  const Output written = run_job("written", edited(changed, {{"!Mat", 1, 2, "1"}}), lambda);
  ASSERT_EQ(written.status, 0) << written.screen;
  const Output again = run_job("again", Scratch("written.pcr"), lambda);
  ASSERT_EQ(again.status, 0) << again.screen << Scratch("written.pcr");
  double most = 0;
  for (const Point& p : written.points) most = std::max(most, p.ycalc);
  EXPECT_LE(largest_change(written, again), 0.1 + 1e-4 * most) << Scratch("written.pcr");
  ASSERT_EQ(again.ticks.size(), written.ticks.size());
  for (std::size_t i = 0; i < written.ticks.size(); ++i) EXPECT_NEAR(again.ticks[i].x, written.ticks[i].x, 2e-4);
}

std::string row_name(const ::testing::TestParamInfo<Change>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(JobLines, ValueSweep, ::testing::ValuesIn(Job_Line_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(InstrumentLines, ValueSweep, ::testing::ValuesIn(Instrument_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(PatternLines, ValueSweep, ::testing::ValuesIn(Pattern_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(Background, ValueSweep, ::testing::ValuesIn(background_changes()), row_name);
INSTANTIATE_TEST_SUITE_P(PhaseLines, ValueSweep, ::testing::ValuesIn(Phase_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(AtomLines, ValueSweep, ::testing::ValuesIn(Atom_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(ProfileLines, ValueSweep, ::testing::ValuesIn(Profile_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(MicrostructureLines, ValueSweep, ::testing::ValuesIn(Microstructure_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(EnergyDispersive, ValueSweep, ::testing::ValuesIn(Energy_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(ProfileFunctions, ValueSweep, ::testing::ValuesIn(Profile_Function_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(BackgroundModels, ValueSweep, ::testing::ValuesIn(Background_Model_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(SecondPhaseLine, ValueSweep, ::testing::ValuesIn(Second_Line_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(PeakShifts, ValueSweep, ::testing::ValuesIn(Shift_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(MultiAxialOrientation, ValueSweep, ::testing::ValuesIn(Orientation_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(SymmetryAndCorrections, ValueSweep, ::testing::ValuesIn(Symmetry_And_Correction_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(RefinementControls, ValueSweep, ::testing::ValuesIn(Refinement_Control_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(OutputFlags, ValueSweep, ::testing::ValuesIn(Output_Flag_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(SizeModels, ValueSweep, ::testing::ValuesIn(Size_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(StrainModels, ValueSweep, ::testing::ValuesIn(Strain_Changes), row_name);
INSTANTIATE_TEST_SUITE_P(SpecialReflections, ValueSweep, ::testing::ValuesIn(Special_Reflection_Changes), row_name);

}  // namespace
