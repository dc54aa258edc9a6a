// The main program of Radiog.
#include "radiog_run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "latx_string_utilities.h"
#include "radiog_pdf.h"
#include "radiog_pdf_internal.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace radiog_run {

namespace {

namespace lsu = latx_string_utilities;
namespace rp = radiog_pdf;
using rp::detail::console;

void write_banner(int unit) {
  const std::string stars = "    " + std::string(70, '*');
  for (const std::string& line :
       {std::string(), std::string(), std::string(22, ' ') + "------ PROGRAM: RADIOG ------",
        std::string(22, ' ') + "---- Version 0.4 June 2014----", stars,
        std::string("    *          Calculation of PDF patterns from *.CFL files              *"), stars,
        std::string("    (Program written by the Quarvel suite developers, 2014)"), std::string()})
    runtime_units::write_line(unit, line);
}

// The reader's message as a console line beginning " => ".
std::string reader_message() {
  // Any "=>" the reader already put in front is taken off first, so the arrow shows once: "=> bad
  // cell" and "bad cell" both come back as " => bad cell".
  std::string text = lsu::trim(lsu::adjustl(latx_structure_files::err_strfiles_mess));
  if (text.starts_with("=>")) text = lsu::trim(lsu::adjustl(text.substr(2)));
  return " => " + text;
}

}  // namespace

int Radiog_Main() {
  // Taken before anything else, because the CPU time reported at the end is the difference from
  // this value.
  const double start = runtime_system::cpu_time();
  write_banner(6);

  std::string code;
  if (runtime_system::command_argument_count() == 0) {
    runtime_units::write_no_advance(6, " => Code of the file xx.cfl (give xx): ");
    runtime_units::read_line(5, code);
    // A typed code is held to 140 characters, the width its file names are fitted to further down.
    code = code.substr(0, std::min<std::size_t>(code.size(), 140));
    if (lsu::is_blank(code)) rp::radiog_abort("No input file provided!");
    code = lsu::trim(code);
  } else {
    code = runtime_system::get_command_argument(1);
    // An argument may carry its extension, since everything from the last dot on is dropped:
    // "ni.cfl" gives "ni". A typed code is not cut this way.
    if (const std::size_t dot = code.rfind('.'); dot != std::string::npos) code.resize(dot);
  }
  const std::string cfl_file = lsu::trim(code) + ".cfl";
  // The directory test comes first so that a directory named like the job file gets its own
  // message and never reaches the size test.
  if (runtime_system::directory_exists(cfl_file)) rp::radiog_abort(" File: " + cfl_file + " is a directory!");
  if (!runtime_system::file_exists(cfl_file)) rp::radiog_abort(" File: " + cfl_file + " doesn't exist!");
  // If the size cannot be obtained, the run goes on and leaves the verdict to the reader.
  if (std::error_code error; std::filesystem::file_size(cfl_file, error) == 0 && !error)
    rp::radiog_abort(" File: " + cfl_file + " is empty!");
  // Output names end before the first "_new", while the input is still read under the full code:
  // "ni_new2" reads ni_new2.cfl and writes ni_pdf.out.
  const std::size_t cut = code.find("_new");
  const std::string job_code = lsu::trim(cut == std::string::npos ? code : code.substr(0, cut));

  runtime_units::open_options options;
  // Results of an earlier run under the same job code are overwritten.
  options.status = "replace";
  options.action = "write";
  std::string message;
  if (runtime_units::open(rp::lun, job_code + "_pdf.out", options, &message) != runtime_iostat::iostat_ok)
    rp::radiog_abort(" Error opening the file: " + job_code + "_pdf.out " + lsu::trim(message));
  write_banner(rp::lun);

  console(" => Reading the input file ...");
  if (!rp::read_pdf_job(code, "CFL")) {
    // The reader's own message must be shown before the abort, which ends the program.
    if (latx_structure_files::err_strfiles) console(reader_message());
    rp::radiog_abort(" Error reading the file: " + cfl_file);
  }
  console(" => Initializing and allocating resources...");
  rp::set_pair_weights();

  rp::PDF_Pattern& pattern = rp::patterns(1);
  if (pattern.radiation == 0) console(" => Calculations of PDF for X-rays");
  if (pattern.radiation == 1) console(" => Calculations of PDF for Neutrons");
  // Unset or very small settings fall back to defaults here, before the grid is built from them.
  // The floor on dr also keeps the division for n away from zero.
  if (pattern.rmax < 1.01f) pattern.rmax = 20.0f;
  pattern.rmin = std::max(0.1f, pattern.rmin);
  if (pattern.dr < 0.005f) pattern.dr = 0.01f;
  // The number of steps is rounded, then one is added for the first point. With rmin 0.1, rmax 20
  // and dr 0.01 this is 1990 + 1.02, cut to 1991 points; the extra 0.02 keeps the cast from losing
  // a point to float rounding.
  const int n = static_cast<int>(static_cast<float>(std::lround((pattern.rmax - pattern.rmin) / pattern.dr)) + 1.02f);
  rp::allocate_pdf_pattern(pattern, n);
  pattern.npoints = n;
  // Each r comes from its index rather than from the previous r, so rounding errors do not add up
  // along the grid.
  for (int i = 1; i <= n; ++i) pattern.r(i) = pattern.rmin + static_cast<float>(i - 1) * pattern.dr;

  pattern.pdf_file = lsu::fit_width(job_code, 140);
  rp::PDF_Phase& phase = rp::phases(1);
  phase.write_pairs = true;
  phase.pairs_file = lsu::fit_width(job_code + "_pairs.lst", 140);

  // An empty text means the search is accepted. The question is put after the grid is final and
  // before the costly sum starts.
  if (const std::string refusal = rp::pair_search_refusal(1, pattern); !refusal.empty()) rp::radiog_abort(refusal);
  rp::compute_pdf(1, 1, pattern);
  for (int i = 1; i <= n; ++i) {
    // The first value that is not finite ends the run, before the pair list, .xys and .prf files
    // are written.
    if (!std::isfinite(pattern.gcalc(i)))
      rp::radiog_abort(runtime_format::format_line("(A,F10.4,A)", "G(r) is not a finite number at r =", pattern.r(i),
                                                   ": check the structure and the settings of " + cfl_file));
    // The job brings no measured curve, so the calculated one also stands as the observed one and
    // their difference is zero at each point.
    pattern.gobs(i) = pattern.gcalc(i);
  }

  console(" => Writing Files: " + lsu::trim(phase.pairs_file) + ", " + job_code + ".xys, " + job_code + ".prf");
  rp::write_pairs_list(1, 1, rp::Pairs_PDF, lsu::trim(phase.pairs_file));
  rp::write_xydata_gr(&pattern, job_code + ".xys");
  rp::write_pdf_prf(pattern, job_code);

  const float dt = static_cast<float>(runtime_system::cpu_time() - start);
  float factor = 1.0f;
  // Eight blanks give the unit text its width before cpu_time_units receives it together with the
  // factor that scales dt.
  std::string unit(8, ' ');
  rp::cpu_time_units(dt, factor, unit);
  console(runtime_format::format_line("(A,F10.4,A)", " => CPU-time used for everything: ", dt * factor, unit));
  rp::wait_for_enter();
  return 0;
}

}  // namespace radiog_run
