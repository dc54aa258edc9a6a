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
// Each row of the tables is one value: the job it is changed in, the lines
// that set the scene for it (in both runs), the change, and what must
// follow. The jobs are calculations (no cycle); a few rows refine a pattern
// that the program simulated from the scene.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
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
// ("Hw", "ETA/M" or "ETA", "2theta/TOF" or "2theta", "Icalc", "StrFactor^2",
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
};

std::ostream& operator<<(std::ostream& out, const Change& c) { return out << c.name; }

// The reflections of the listing of both runs, row by row (the same
// reflections in the same order).
template <class F>
void each_row(const Runs& r, F&& f) {
  ASSERT_EQ(r.changed.rows.size(), r.base.rows.size()) << r.changed.listing;
  ASSERT_FALSE(r.base.rows.empty()) << r.base.listing;
  for (std::size_t i = 0; i < r.base.rows.size(); ++i) {
    const Row &a = r.base.rows[i], &b = r.changed.rows[i];
    ASSERT_EQ(std::tie(a.h, a.k, a.l), std::tie(b.h, b.k, b.l));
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

// The value takes no part: the pattern, its reflections and their listed
// values stay as they were, and the listing says it is not used, naming it.
Check not_used(const std::string& text) {
  return [=](const Runs& r) {
    EXPECT_EQ(largest_change(r.base, r.changed), 0.0);
    ASSERT_EQ(r.changed.rows.size(), r.base.rows.size());
    for (std::size_t i = 0; i < r.base.rows.size(); ++i) EXPECT_EQ(r.changed.rows[i].columns, r.base.rows[i].columns);
    const std::string line = Last_Line(r.changed.listing, " => " + text + " ");
    EXPECT_NE(line.find(") is not used: "), std::string::npos) << "no line of \"" << text << "\" that says it is not used\n"
                                                              << r.changed.listing;
    EXPECT_EQ(Last_Line(r.base.listing, " => " + text + " ").find(") is not used: "), std::string::npos)
        << "said of the base run";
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
     column_is("ETA", [](const Row& a) { return 0.5 + 0.005 * energy_of(a); }, 2e-6)},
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
  Runs runs;
  // a refinement of the scene's own pattern, simulated with counting noise
  const auto as_run = [&](const std::string& text) {
    if (!c.refined) return text;
    return edited(text, {{"!Job", 1, 1, c.kind == Kind::Neutron ? "1" : "0"}, {"!File names", 1, 1, "scene.sim"}});
  };
  if (c.refined) {
    const Output sim = run_job("scene", edited(scene, {{"!Nph", 1, 2, "1"}}), 0.0);
    ASSERT_EQ(sim.status, 0) << sim.screen;
  }
  const double lambda = c.kind == Kind::Edx ? 0.0 : c.kind == Kind::Neutron ? 1.909 : Lambda1;
  runs.base = run_job("base", as_run(scene), lambda);
  ASSERT_EQ(runs.base.status, 0) << runs.base.screen;
  const std::string changed = as_run(edited(scene, c.change));
  runs.changed = run_job("changed", changed, lambda);
  runs.other = [&](const Edits& other) { return run_job("other", as_run(edited(scene, other)), lambda); };
  c.check(runs);
  if (runs.changed.status != 0) return;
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

}  // namespace
