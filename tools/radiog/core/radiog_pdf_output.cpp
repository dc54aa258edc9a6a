// The output files of a run: the pair list, the calculated G(r) in the
// plotters' XYDATA layout and the observed-calculated file.
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "radiog_pdf.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace radiog_pdf {

namespace {

namespace lsu = latx_string_utilities;

std::string xys_file_name(140, ' ');  // the name derived when write_xydata_gr is given none
std::string xys_title(140, ' ');      // the title quoted by the TITLE line

// A file opened for writing on a free unit; the run ends when it cannot be.
int open_output(const std::string& name) {
  // The unit number comes from get_logunit before the open, so the caller gets back the unit it
  // writes to and has to close itself.
  int unit = 0;
  lsu::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  std::string message;
  // A failed open does not come back to the caller: radiog_abort ends the process, so the writers
  // below use the unit without testing it.
  if (runtime_units::open(unit, name, options, &message) != runtime_iostat::iostat_ok)
    radiog_abort(" Error opening the file: " + name + " " + lsu::trim(message));
  return unit;
}

// A line built at fixed columns: each field written from its column, later
// fields overwriting earlier ones where they meet.
struct Column_Line {
  std::string text;
  // Columns count from 1. A gap before the field is filled with blanks and the line grows only as
  // far as the field needs: put(3) with 12 characters on an empty line gives 14 characters, the
  // first two blank.
  void put(int column, std::string_view field) {
    const std::size_t at = static_cast<std::size_t>(column - 1);
    if (text.size() < at + field.size()) text.resize(at + field.size(), ' ');
    text.replace(at, field.size(), field);
  }
};

}  // namespace

// The table of (p, q) and the histogram are read with the same kind index k, so both must number
// their pair kinds alike. A given file name takes precedence over the pairs_file of the phase.
void write_pairs_list(int p, int q, const Pair_Histogram_Type& histogram, std::optional<std::string_view> file) {
  const Pair_Table_Type& table = pair_tables(p, q);
  const PDF_Phase& phase = phases(q);
  const int unit = open_output(lsu::trim(file ? *file : std::string_view(phase.pairs_file)));
  const auto line = [unit](std::string_view text) { runtime_units::write_line(unit, text); };
  const int n = histogram.nkinds;
  line("# List of generated pairs for given compound of formula: " + lsu::trim(phase.chem_form));
  line(runtime_format::format_line("(A,I5)", "# Number of different kind of pairs: ", n));
  line("# Number of distances for each kind: ");
  // The counts of all kinds are written ahead of the first distance block, in the order the blocks
  // follow.
  for (int k = 1; k <= n; ++k)
    line(runtime_format::format_line("(I8,6X,A)", histogram.kinds(k).ndist, lsu::trim(table.label(k))));
  for (int k = 1; k <= n; ++k) {
    const Pair_Kind_Histogram& h = histogram.kinds(k);
    line("# Label      bi          bj           amp");
    Column_Line kind_line;
    kind_line.put(3, lsu::fit_width(table.label(k), 20));
    // The label occupies columns 3 to 22 and the numbers start at column 11, so only its first 8
    // characters remain visible. The order of the two put calls decides which one wins.
    kind_line.put(11, runtime_format::format_line("(F12.6,F12.6,1X,F12.6)", table.bi_bj(k, 1), table.bi_bj(k, 2),
                                                  table.amp(k)));
    line(kind_line.text);
    line("#   Num   Rij         fwhm        mult");
    for (int j = 1; j <= h.ndist; ++j)
      line(runtime_format::format_line("(I6,2F12.6,1X,I5)", j, h.rij(j), h.fwhm(j), h.mult(j)));
  }
  runtime_units::close(unit);
}

// A null pattern leaves without opening or writing anything.
void write_xydata_gr(const PDF_Pattern* pattern, std::optional<std::string_view> file) {
  if (!pattern) return;
  std::string name;
  if (file) {
    name = lsu::trim(*file);
  } else {
    const std::string source = lsu::trim(pattern->pdf_file);
    const std::size_t dot = source.rfind('.');
    // The extension is replaced, not extended: "ni.gr" becomes "ni_gr.dat", and "ni" without a dot
    // also becomes "ni_gr.dat".
    name = (dot == std::string::npos ? source : source.substr(0, dot)) + "_gr.dat";
    xys_file_name = lsu::fit_width(name, 140);
  }
  // The title is cut or padded to 140 characters here and trimmed again when the TITLE line is
  // built, so the kept copy has a fixed width.
  xys_title = lsu::fit_width(lsu::trim(pattern->title), 140);
  const int unit = open_output(name);
  const auto line = [unit](std::string_view text) { runtime_units::write_line(unit, text); };
  line("XYDATA");
  line("TITLE Calculated PDF(r) for '" + lsu::trim(xys_title) + "'");
  line("# R           Gcalc(R)");
  line(runtime_format::format_line("(A,I6)", "NPOINTS: ", pattern->npoints));
  line("Legend_X    Distance");
  line("Legend_Y      G(R)");
  for (int i = 1; i <= pattern->npoints; ++i) {
    Column_Line data;
    data.put(3, runtime_format::format_line("(F12.5)", pattern->r(i)));
    // The distance fills columns 3 to 14 and this field starts at 13, so the last two decimals of
    // r are overwritten: 1.5 is written as 1.50000 and stays as 1.500.
    data.put(13, runtime_format::format_line("(F13.7)", pattern->gcalc(i)));
    line(data.text);
  }
  runtime_units::close(unit);
}

void write_pdf_prf(const PDF_Pattern& pattern, std::string_view file) {
  std::string name = lsu::trim(file);
  // The extension is added only if ".prf" occurs nowhere in the name: "ni" becomes "ni.prf", while
  // "ni.prf" stays as it is.
  if (name.find(".prf") == std::string::npos) name += ".prf";
  const int unit = open_output(name);
  const auto line = [unit](std::string_view text) { runtime_units::write_line(unit, text); };
  line("Title: Observed-Calculated PDF(r) for " + lsu::trim(pattern.pdf_file));
  line("# R           Gobs(R)       Sigma(Gobs)    Gcalc(R)");
  for (int i = 1; i <= nphases; ++i)
    line("Pairs file for phase '" + lsu::trim(phases(i).title) + "' : " + lsu::trim(phases(i).pairs_file));
  line(runtime_format::format_line("(A,I6)", "NPOINTS: ", pattern.npoints));
  line("Legend_X    Distance(Angstroms)");
  line("Legend_Y      G(R)");
  for (int i = 1; i <= pattern.npoints; ++i) {
    Column_Line data;
    data.put(3, runtime_format::format_line("(F10.5)", pattern.r(i)));
    // This field starts on column 12, the last one of the distance, so r keeps four of its five
    // decimals.
    data.put(12, runtime_format::format_line("(3F12.6)", pattern.gobs(i), pattern.sigma(i), pattern.gcalc(i)));
    line(data.text);
  }
  runtime_units::close(unit);
}

}  // namespace radiog_pdf
