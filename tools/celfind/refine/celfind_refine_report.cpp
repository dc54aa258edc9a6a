// Report of a refined solution in the listing, the condensed results and on
// the screen, and the text that ends a run at 100 solutions.
#include <array>
#include <cmath>
#include <string>

#include "celfind_console.h"
#include "celfind_refine_internal.h"
#include "celfind_shared.h"
#include "runtime_format.h"

namespace celfind_refine::detail {

using namespace celfind_shared;
using runtime_format::format_line;
using runtime_format::format_records;

namespace {

// Indexed by SYSTEM_CODE - 1, like system_name below, so both tables must keep the same order.
const char* const system_heading[] = {" C U B I C    S Y S T E M ",
                                      "T E T R A G O N A L   S Y S T E M  ",
                                      "H E X A G O N A L    S Y S T E M ",
                                      "O R T H O R H O M B I C    S Y S T E M ",
                                      "M O N O C L I N I C    S Y S T E M ",
                                      "T R I C L I N I C    S Y S T E M "};
// Padded to eight characters for the A8 fields; the condensed results depend on this fixed width.
const char* const system_name[] = {"Cubic   ", "Tetrag. ", "Hexag.  ", "Orthorh.", "Monocl. ", "Tricl.  "};

// One format may give several records, and these go to the listing together.
void listing(const std::string& fmt, const auto&... items) { write_listing(format_records(fmt, items...)); }

// The figures-of-merit line "k.- F(n) = f( mean, ncalc)".
std::string f_line(int number, int n, float f, float mean, int ncalc) {
  return format_line("(17X,I1,A,I3,A,F7.1,A,F7.4,A,I5,A)", number, ".- F(", n, ") =", f, "(", mean, ",", ncalc, ")");
}

}  // namespace

// Only reports the rejected cell, in full in the listing and in one line on the screen; it changes
// no stored solution.
void report_out_of_limits(int SYSTEM_CODE, const std::array<float, 6>& c, const merit_figures& fom) {
  const float V = cell_volume(SYSTEM_CODE, c);
  write_listing("");
  listing("(4X,A,I3,A,F9.2,A)", "CELL VOLUME OUT OF LIMITS: the cell refined from the first", N_SEARCH,
          " lines has a volume of", V, " A**3,");
  listing("(4X,A,F9.2,A,F9.2,A)", "outside VOLMIN =", job_settings.VOLMIN, " and VOLMAX =", job_settings.VOLMAX,
          " A**3: it is not kept as a solution");
  listing("(4X,A8,3F9.4,3F9.3,A,I3,A,F7.1)", system_name[SYSTEM_CODE - 1], c[0], c[1], c[2], c[3], c[4], c[5],
          "   M(", N_SEARCH, ") =", fom.M);
  write_listing("");
  celfind_console::write_screen_line(format_line("(2X,A,F9.2,A,I3,A,F7.1,A)", "=====>  A CELL OF", V, " A**3 (M(",
                                                 N_SEARCH, ") =", fom.M,
                                                 ") IS OUTSIDE THE VOLUME LIMITS: NOT KEPT, SEE THE LISTING"));
}

// Writes the cell part of a report and ends with the column titles of the line table, so
// report_lines has to follow directly. c holds a, b, c, alpha, beta, gamma at fixed places
// whatever the system. first_pass adds the system heading and prepares the condensed line; refined
// adds the standard deviations.
void report_cell(int SYSTEM_CODE, bool first_pass, bool refined, float z2, const std::array<float, 6>& c) {
  const float V = cell_volume(SYSTEM_CODE, c);
  if (first_pass) {
    write_listing("");
    write_listing(std::string(20, ' ') + system_heading[SYSTEM_CODE - 1]);
  }
  switch (SYSTEM_CODE) {
    case 1:
      listing("(6X,A,4X,A,F9.5,4X,A,F9.2)", "DIRECT PARAMETERS :", "A=", c[0], "VOLUME=", V);
      break;
    case 2:
    case 3:
      // Only a and c are printed, as b equals a in both systems; c is still taken from the third
      // place.
      listing("(6X,A,4X,A,F9.5,2X,A,F9.5,4X,A,F9.2)", "DIRECT PARAMETERS :", "A=", c[0], "C=", c[2], "VOLUME=", V);
      break;
    case 4:
      listing("(2X,A,4X,A,F9.5,2X,A,F9.5,2X,A,F9.5,3X,A,F8.2)", "DIRECT PARAMETERS :", "A=", c[0], "B=", c[1], "C=",
              c[2], "VOLUME=", V);
      break;
    case 5:
      // The two formats differ in the volume field alone: F7.2 has room up to 9999.99, F8.2 up to
      // 99999.99.
      listing(first_pass ? "(1X,A,1X,A,F7.4,A,F7.4,A,F7.4,1X,A,F7.3,1X,A,F7.2)"
                         : "(1X,A,1X,A,F7.4,A,F7.4,A,F7.4,1X,A,F7.3,1X,A,F8.2)",
              "DIRECT PARAMETERS :", "A=", c[0], " B=", c[1], " C=", c[2], "BETA=", c[4], "VOLUME=", V);
      break;
    default:
      if (!first_pass) write_listing("");
      write_listing(" DIRECT PARAMETERS AND THEIR STANDARD DEVIATIONS :");
      listing(first_pass ? "(1X,A,F7.4,A,F7.4,A,F7.4,2X,A,F7.3,1X,A,F7.3,A,F7.3,1X,A,F7.2)"
                         : "(1X,A,F7.4,A,F7.4,A,F7.4,2X,A,F7.3,1X,A,F7.3,A,F7.3,1X,A,F8.2)",
              "A=", c[0], " B=", c[1], " C=", c[2], "ALP=", c[3], "BET=", c[4], " GAM=", c[5], "VOL=", V);
      break;
  }
  if (first_pass) {
    const int s = SYSTEM_CODE - 1;
    // Kept in shared state and not written here. The columns are fixed: six fields of 8 and 4
    // blanks put the system name at offset 52, and this part is 84 characters long.
    condensed_first_part = format_line("(3F8.4,3F8.3,4X,A8,F11.2,5X,F8.4)", c[0], c[1], c[2], c[3], c[4], c[5],
                                        system_name[s], V, z2);
  }
  if (refined) {
    // PAR_SIGMA is packed by free parameter, unlike c: the second entry belongs to c in a
    // tetragonal cell, and the fourth to beta in a monoclinic one.
    switch (SYSTEM_CODE) {
      case 1: listing("(6X,A,5X,F8.5)", "STANDARD DEVIATIONS :", PAR_SIGMA(1)); break;
      case 2: listing("(6X,A,5X,F8.5,5X,F8.5)", "STANDARD DEVIATIONS :", PAR_SIGMA(1), PAR_SIGMA(2)); break;
      case 3: listing("(6X,A,7X,F8.5,7X,F8.5)", "STANDARD DEVIATIONS :", PAR_SIGMA(1), PAR_SIGMA(2)); break;
      case 4:
        listing("(2X,A,5X,3(F8.5,2X))", "STANDARD DEVIATIONS :", PAR_SIGMA(1), PAR_SIGMA(2), PAR_SIGMA(3));
        break;
      case 5:
        listing("(1X,A,2X,F7.4,4X,F7.4,4X,F7.4,7X,F7.3)", "STANDARD DEVIATIONS:", PAR_SIGMA(1), PAR_SIGMA(2),
                PAR_SIGMA(3), PAR_SIGMA(4));
        break;
      default:
        listing("(4X,F7.4,4X,F7.4,4X,F7.4,7X,F6.3,6X,F6.3,6X,F6.3)", PAR_SIGMA(1), PAR_SIGMA(2), PAR_SIGMA(3),
                PAR_SIGMA(4), PAR_SIGMA(5), PAR_SIGMA(6));
        break;
    }
    if (ZERO_REFINE == 1) {
      // The indent follows that of the direct parameters above: 6 for codes 1 to 3, 2 for code 4
      // and 1 for the last two.
      const int indent = SYSTEM_CODE <= 3 ? 6 : SYSTEM_CODE == 4 ? 2 : 1;
      write_listing(std::string(static_cast<std::size_t>(indent), ' ') + "REFINED ZERO-POINT SHIFT :" +
                    format_line("(F7.4)", z2) + " deg. 2-theta");
    }
  }
  if (SYSTEM_CODE >= 5) {
    float ra = 0, rb = 0, rc = 0, ral = 0, rbe = 0, rga = 0, rv = 0;
    // REDUCED_CELL brings a single oblique angle to beta, which is why the monoclinic line below
    // prints that angle alone.
    REDUCED_CELL(c[0], c[1], c[2], c[3], c[4], c[5], ra, rb, rc, ral, rbe, rga, rv);
    write_listing("");
    if (SYSTEM_CODE == 5) {
      listing("(1X,A,1X,A,F7.4,A,F7.4,A,F7.4,1X,A,F7.3,1X,A,F7.2)", "REDUCED CELL :", "A=", ra, " B=", rb, " C=", rc,
              "BETA=", rbe, "VOLUME=", rv);
    } else {
      write_listing(" REDUCED CELL :");
      listing("(1X,A,F7.4,A,F7.4,A,F7.4,2X,A,F7.3,1X,A,F7.3,A,F7.3,1X,A,F7.2)", "A=", ra, " B=", rb, " C=", rc,
              "ALP=", ral, "BET=", rbe, " GAM=", rga, "VOL=", rv);
    }
  }
  if (DENSITY_MODE != 1) {
    write_listing("");
    listing("(6X,A,7X,A,I3)", "NUMBER OF MOLECULES IN THE UNIT CELL :  ", "Z=", Z_MOLECULES);
  }
  write_listing("");
  listing("(4X,A,3X,A,3X,A,4X,A,5X,A,4X,A,1X,A,2X,A,2X,A)", "H", "K", "L", "DOBS", "DCAL", "DOBS-DCAL", "2TH.OBS",
          "2TH.CAL", "DIF.2TH.");
  write_listing("");
}

namespace {

// The triple shown for line i: its single candidate, or its nearest reflection.
bool shown_triple(int i, int lines, std::array<int, 3>& t) {
  // Callers ask for i - 1 and i + 1 without checking, so positions before the first and after the
  // last line are answered here.
  if (i < 1 || i > lines) return false;
  if (NCAND(i, 8) == 1) {
    t = {HCAND(i, 1, 8), KCAND(i, 1, 8), LCAND(i, 1, 8)};
    return true;
  }
  if (NCAND(i, 8) == 0) {
    t = {NEAREST_HKL(1, i), NEAREST_HKL(2, i), NEAREST_HKL(3, i)};
    return true;
  }
  // With two or more candidates no single triple is shown, so the line cannot match a neighbour.
  return false;
}

}  // namespace

// Prints one row per candidate of an indexed line, and one row with the nearest reflection in
// parentheses for a line without candidates.
void report_lines(int SYSTEM_CODE, float z2, int lines) {
  const reciprocal_metric m = metric_of(SYSTEM_CODE);
  for (int s = 1; s <= lines; ++s) {
    int i = s;
    if (!(s == 1 || N_SEARCH == N_LINES || s > N_SEARCH))
      i = s < N_SEARCH - N_LINES + 2 ? N_SEARCH - s + 2 : s + N_LINES - N_SEARCH;
    // HALF_WAVE is half the wavelength, so by Bragg's law this is 1/d, and the next line turns it
    // back into d.
    const float so = std::sin(0.5f * TTH_OBS(i) * DEG_TO_RAD) / HALF_WAVE;
    const float d_from_q = 1.0f / std::sqrt(so * so);
    if (NCAND(i, 8) == 0) {
      const std::array<int, 3> own{NEAREST_HKL(1, i), NEAREST_HKL(2, i), NEAREST_HKL(3, i)};
      std::array<int, 3> next{}, previous{};
      // An unindexed line is starred when the line stored just before or after it shows the same
      // reflection.
      const bool starred = (shown_triple(i + 1, lines, next) && next == own) ||
                           (shown_triple(i - 1, lines, previous) && previous == own);
      const std::string stars(16, '*');
      if (starred)
        listing("(A,I3,2I4,A,F9.5,2X,A,F10.3,9X,F8.3,A)", "*(", own[0], own[1], own[2], ")", D_OBS(i), stars,
                TTH_OBS(i), NEAREST_DIFF(i), "*");
      else
        listing("(1X,A,I3,2I4,A,F9.5,2X,A,F10.3,9X,F8.3)", "(", own[0], own[1], own[2], ")", D_OBS(i), stars,
                TTH_OBS(i), NEAREST_DIFF(i));
      continue;
    }
    // Later candidates leave the observed columns blank but keep the calculated ones aligned: 11
    // blanks and F8.5 fill the same 19 columns as F10.5 and F9.5 in the first row.
    for (int c = 1; c <= NCAND(i, 8); ++c) {
      const int h = HCAND(i, c, 8), k = KCAND(i, c, 8), l = LCAND(i, c, 8);
      const float qc = q_of(m, h, k, l);
      // q is 1/d squared, so sqrt(qc) * HALF_WAVE is the sine of theta. The zero shift is taken
      // off the calculated angle because TTH_OBS is printed uncorrected: z2 = -0.03 raises the
      // calculated angle by 0.03.
      const float tthc = 2.0f * std::asin(std::sqrt(qc) * HALF_WAVE) * RAD_TO_DEG - z2;
      // d is taken back from the shifted angle, so that DOBS-DCAL compares two values on the same
      // scale.
      const float dc = HALF_WAVE / std::sin(0.5f * tthc * DEG_TO_RAD);
      const float dtth = TTH_OBS(i) - tthc;
      // With a single candidate the second slot is free, and its h may hold the mark
      // MARK_SAME_AS_NEXT; such a row gets a star at both ends. The count is tested first, since
      // otherwise the slot holds a real index.
      if (c == 1 && NCAND(i, 8) == 1 && HCAND(i, 2, 8) == MARK_SAME_AS_NEXT)
        listing("(1X,A,I3,2I4,F10.5,F9.5,F10.5,F9.3,F9.3,F8.3,A)", "*", h, k, l, D_OBS(i), dc, d_from_q - dc,
                TTH_OBS(i), tthc, dtth, " *");
      else if (c == 1)
        listing("(2X,I3,2I4,F10.5,F9.5,F10.5,F9.3,F9.3,F8.3)", h, k, l, D_OBS(i), dc, d_from_q - dc, TTH_OBS(i),
                tthc, dtth);
      else
        listing("(2X,I3,2I4,11X,F8.5,F10.5,5X,5X,F8.3,F8.3)", h, k, l, dc, d_from_q - dc, tthc, dtth);
    }
  }
}

// Closes a report after the line table. fom.has_20 chooses between three figures, two of them for
// the first 20 lines, and two figures for the indexed lines alone.
void report_counts_and_merits(const merit_figures& fom, bool first_pass, int lines) {
  write_listing("");
  write_listing("          * NUMBER OF LINES");
  listing("(15X,A,I5)", ".- LINES INPUT      =", lines);
  listing("(15X,A,I5)", ".- LINES INDEXED    =", fom.N_IND);
  listing("(15X,A,I5)", ".- LINES CALCULATED =", N_CALC_LINES);
  // The signed mean shows a systematic offset, which the absolute means below cannot.
  if (!first_pass) {
    listing("(10X,A,F7.4)", "* AVERAGE 2-Theta DIFFERENCE FOR INDEXED LINES =", fom.mean_signed);
    write_listing("");
  }
  write_listing("          * MEAN ABSOLUTE DISCREPANCIES");
  listing("(46X,A,E11.4)", "<Q> =", fom.mean_q);
  listing("(33X,A,E11.4)", "<DELTA(2-THETA)> =", fom.mean_tth);
  listing("(15X,A,E11.4)", "MAX. ERROR ACCEPTED (DEG. 2-THETA) =", TTH_TOL);
  // The three figures of an all-lines pass follow the discrepancies directly.
  if (!fom.has_20) {
    write_listing("");
    write_listing("");
  }
  write_listing("          * FIGURES OF MERIT");
  if (fom.has_20) {
    listing("(17X,A,I3,A,F7.1)", "1.- M(", 20, ") =", fom.M20);
    write_listing(f_line(2, 20, fom.F20, fom.mean_tth20, fom.N20));
    write_listing(f_line(3, fom.N_IND, fom.F, fom.mean_tth, N_CALC_LINES));
  } else {
    listing("(17X,A,I3,A,F7.1)", "1.- M(", fom.N_IND, ") =", fom.M);
    write_listing(f_line(2, fom.N_IND, fom.F, fom.mean_tth, N_CALC_LINES));
  }
  write_listing("");
}

// Closing text of a run stopped by too many solutions. Both trailer positions are noted here, so
// this has to run before WRITE_ORDERED_LISTING.
void report_run_end() {
  const float elapsed = static_cast<float>(clock_seconds() - START_TIME);
  const std::string time_line =
      format_line("(2X,A,F10.3,A)", "--- T O T A L   CALCULATION TIME : ", elapsed, " SEC");
  write_listing(time_line);
  celfind_console::write_screen_line("");
  celfind_console::write_screen_line(time_line);
  // The ordered listing copies the closing text from three characters after
  // the noted position: past the two empty lines, from the warning itself.
  TRAILER_FIRST = listing_position() - 1;
  // The leading slash of the format gives an empty first record, which the trailer position counts
  // on.
  const std::vector<std::string> warning = format_records(
      "(/,10X,A,/,6X,A,I2,A,F5.2,A,I3,/,29X,A,/,29X,A)", "W A R N I N G   :",
      "THE NUMBER OF SOLUTIONS FOUND,WITH M(", N_SEARCH, ") .GT.", FOM_MIN, ", IS GREATER THAN ", max_solutions,
      "THE CALCULATION HAS BEEN STOPPED.", "PLEASE, CHECK YOUR INPUT DATA!");
  for (const std::string& line : warning) {
    MSG_LINE = line;
    celfind_console::write_screen_line(MSG_LINE);
  }
  // The copy starts two characters after the position reached before this line. Those two are the
  // ends of this empty line and of the empty first record, so a line added or dropped here would
  // shift the start of the copied text.
  write_listing("");
  write_listing(warning);
  write_listing("");
  write_references();
  // listing_position() is the next free character, so one less is the last one written.
  TRAILER_LAST = listing_position() - 1;
}

}  // namespace celfind_refine::detail

namespace celfind_refine {

// Used by report_run_end and by indexing_main; each notes TRAILER_LAST right after the call, which
// brings the references into the ordered listing.
void write_references() {
  using celfind_shared::write_listing;
  write_listing("");
  write_listing("        CELFIND04 : USEFUL REFERENCES");
  write_listing("        --------");
  write_listing("          * Indexing by successive dichotomy of the cell parameters, one crystal system at a time.");
  write_listing("          * Figure of merit M(N): de Wolff, J. Appl. Cryst. 1 (1968) 108.");
  write_listing("          * Figure of merit F(N): Smith and Snyder, J. Appl. Cryst. 12 (1979) 60.");
}

}  // namespace celfind_refine
