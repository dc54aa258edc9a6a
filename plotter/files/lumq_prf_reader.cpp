// The result-file reader: the common steps, the dispatch on the first two
// lines, what the branches share, and the packed refinement layout.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "lumq_prf_reader.h"
#include "lumq_prf_reader_internal.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace lumq_prf_reader {

namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace lmg = latx_math_general;

// The angle functions take degrees and are given half of x, so x = 0 yields glb1 + glb8 and x =
// 180 yields glb1 + glb9. Callers subtract the result from x.
float Prf_Shift(float x, float glb1, float glb8, float glb9) {
  return glb1 + glb8 * lmg::cosd_sp(x / 2.0f) + glb9 * lmg::sind_sp(x / 2.0f);
}

// The test is on the pointer and not on the value behind it: a pointer to false also selects glb1
// alone.
float Prf_Shift_Opt(float x, float glb1, float glb8, float glb9, const bool* zero_only) {
  return zero_only ? glb1 : Prf_Shift(x, glb1, glb8, glb9);
}

namespace detail {

// Each call replaces line, so a branch must take what it needs from it before reading on.
bool Prf_File::next_line() { return runtime_units::read_line(unit, line) == 0; }

// The returned function goes through next_line, so reads over several lines and single-line reads
// share one position in the file. It captures this and must not outlive the Prf_File.
rf::record_source Prf_File::records() {
  return [this](std::string& record) {
    if (!next_line()) return false;
    record = line;
    return true;
  };
}

// Everything below the phase field stays under 2^27, so the division, which truncates toward zero,
// leaves the phase alone. A code of phase 3 gives q = 3; one of phase 10 was stored negated with q
// = -2 and gives 8 + 2 = 10.
int code_phase(int code) {
  const int q = code / (1 << 27);
  return q >= 0 ? q : 8 - q;
}

// Works on the magnitude, since phases above 8 are stored negated, and widens first so that the
// most negative int also has one. For 159481982 the remainders are 129, 128 and 126, which give h
// k l = 1 0 -2, with lambda 1; the modulo 8 drops the phase.
Reflection_Indices code_indices(int code) {
  const long long m = std::llabs(static_cast<long long>(code));
  return {static_cast<int>(((m / 65536) % 256) - 128), static_cast<int>(((m / 256) % 256) - 128),
          static_cast<int>((m % 256) - 128), static_cast<int>((m / (1 << 24)) % 8)};
}

// Inverse of code_phase and code_indices for phases 1 to 16. The fields stay apart only while h, k
// and l lie in -128..127 and lambda in 0..7; beyond that one field carries into the next.
int reflection_code(int phase, const Reflection_Indices& r) {
  const int q = phase <= 8 ? phase : phase - 8;
  const int code = q * (1 << 27) + r.lambda * (1 << 24) + (r.h + 128) * 65536 + (r.k + 128) * 256 + (r.l + 128);
  return phase <= 8 ? code : -code;
}

// ref_phase and ref_kvec of reflection r, and kvec when the file has vectors, must be filled
// before this is called. The vector index picks the form: 0 gives the plain one, whether or not
// the file declares vectors.
std::string reflection_label(const Profile_Refl_Type& refl, int r, const Reflection_Indices& hkl, int nvk_total,
                             std::string_view vector_gap) {
  const int phase = refl.ref_phase(r);
  const int kindex = refl.ref_kvec(r);
  const std::string head = rf::format_line("(A,3I3,A,I2)", " (", hkl.h, hkl.k, hkl.l, ") ph:", phase);
  std::string label;
  if (kindex == 0) {
    label = head + rf::format_line("(A,I2)", "  Lambda: ", hkl.lambda);
  } else if (nvk_total != 0) {
    std::array<float, 3> k{};
    if (kindex <= refl.kvec.extent(2) && phase >= 1 && phase <= refl.kvec.extent(3))
      for (int c = 1; c <= 3; ++c) k[c - 1] = refl.kvec(c, kindex, phase);
    label = head + rf::format_line("(A,3F7.4,A,I2)", ", nvk[", k, std::string(vector_gap), hkl.lambda);
  } else {
    static const std::string contributions = "  Nuc.      Mag.  Nuc.+Mag.";
    // The table is cut in slots of nine characters: index 1 takes characters 9 to 17 (Mag.) and
    // index 2 takes 18 to 26 (Nuc.+Mag.). Other indices leave nothing after the arrow.
    const std::string entry =
        kindex >= 0 && kindex <= 2 ? lsu::trim(contributions.substr(9 * static_cast<std::size_t>(kindex), 9)) : "";
    label = head + " -> " + entry;
  }
  return lsu::fit_width(label, 80);
}

bool allocate_points(Prf_File& f, int npts, std::string& message, const char* npts_message) {
  if (npts < 1) {
    message = npts_message;
    return false;
  }
  // A point takes at least one byte of text, so a larger count cannot be real and is refused
  // before memory is asked for. A size of 0, set when the inquiry failed, refuses every count.
  if (static_cast<std::uintmax_t>(npts) > f.bytes) {
    message = "ERROR: npts larger than the file can hold";
    return false;
  }
  Diffraction_Pattern& p = f.pat;
  p.npts = npts;
  for (latx::barray1<float>* a : {&p.x, &p.y, &p.ycalc, &p.bgr}) a->allocate(latx::bounds{1, npts});
  p.has_x = p.has_y = p.has_ycalc = p.has_bgr = true;
  return true;
}

// Needs r.nphases already set and within 0..Max_Phases, as it indexes the counts and sizes the
// arrays by it.
bool allocate_reflections(Prf_File& f, const Phase_Counts& counts, std::string& message) {
  Profile_Refl_Type& r = f.refl;
  // Summed in 64 bits, so that sixteen large counts cannot overflow before the comparison with the
  // file size.
  long long total = 0;
  int most_vectors = 0;
  for (int j = 0; j < r.nphases; ++j) {
    if (counts.nrefl[j] < 0 || counts.nvk[j] < 0) {
      message = "ERROR: negative number of reflections or propagation vectors";
      return false;
    }
    total += counts.nrefl[j];
  }
  // kvec is rectangular, so the phase with the most vectors sets its middle extent: counts 0, 2, 1
  // give 3 x 2 x 3. nkvec_phase tells how many of them each phase really has.
  for (const int v : counts.nvk) most_vectors = std::max(most_vectors, v);
  if (static_cast<std::uintmax_t>(total) > f.bytes) {
    message = "ERROR: more reflections than the file can hold";
    return false;
  }
  r.nref = static_cast<int>(total);
  r.nkvec_phase.allocate(latx::bounds{1, r.nphases});
  for (int j = 1; j <= r.nphases; ++j) r.nkvec_phase(j) = counts.nvk[j - 1];
  r.kvec.allocate(latx::bounds{1, 3}, latx::bounds{1, most_vectors}, latx::bounds{1, r.nphases});
  // Without reflections these arrays stay unallocated, so callers must test nref or loop from 1 to
  // nref before touching them.
  if (r.nref >= 1) {
    const latx::bounds b{1, r.nref};
    r.ref_code.allocate(b);
    r.ref_kvec.allocate(b);
    r.ref_phase.allocate(b);
    r.ref_pos.allocate(b);
    r.ref_label.allocate(b);
  }
  return true;
}

// The points and the excluded limits must both be zero-point corrected by now, because they are
// compared directly. With intensities 10, 500 and 40 and the 500 in an excluded region, the
// maximum is 40 and the minimum 10.
void set_intensity_limits(Diffraction_Pattern& pat, const Profile_Refl_Type& refl) {
  const auto excluded = [&](float x) {
    for (int k = 1; k <= refl.nexcl; ++k)
      if (refl.excl_low(k) <= x && x <= refl.excl_high(k)) return true;
    return false;
  };
  float top = 0.0f;
  float bottom = std::numeric_limits<float>::max();
  for (int i = 1; i <= pat.npts; ++i) {
    if (!excluded(pat.x(i))) top = std::max({top, pat.y(i), pat.ycalc(i)});
    bottom = std::min({bottom, pat.y(i), pat.ycalc(i)});
  }
  pat.ymax = top;
  pat.ymin = bottom;
}

}  // namespace detail

namespace {

using detail::Prf_File;

// Reads the phase counts line(s) of the packed layout.
bool read_packed_counts(Prf_File& f, detail::Phase_Counts& counts, std::string& message) {
  const int n = f.refl.nphases;
  // From nine phases on the counts take two lines: the first holds eight phases, the second the
  // other n - 8. For ten phases the second format becomes (2i5,2i5,i5).
  if (n >= 9) {
    if (!f.next_line() || rf::read_formatted(f.line, "(8I5,8I3)", std::span<int>(counts.nrefl.data(), 8),
                                             std::span<int>(counts.nvk.data(), 8)) != 0) {
      message = "ERROR: reading nphases > 8 (Part 1)";
      return false;
    }
    const std::string k = std::to_string(n - 8);
    // Takes the last field of the second line. This layout gets its number of excluded regions
    // from a line of its own, further down.
    int discarded = 0;
    if (!f.next_line() ||
        rf::read_formatted(f.line, "(" + k + "i5," + k + "i5,i5)", std::span<int>(counts.nrefl.data() + 8, n - 8),
                           std::span<int>(counts.nvk.data() + 8, n - 8), discarded) != 0) {
      message = "ERROR: reading nphases > 8 (Part 2)";
      return false;
    }
    return true;
  }
  // Only n values of each kind are asked for, so the entries of absent phases keep their zeros.
  if (!f.next_line() || rf::read_formatted(f.line, "(8I5,8I3)", std::span<int>(counts.nrefl.data(), n),
                                           std::span<int>(counts.nvk.data(), n)) != 0) {
    message = "ERROR: reading nphases <= 8";
    return false;
  }
  return true;
}

// Reads the first npts values of an array, with layout (format), over as many lines as it takes.
bool read_values(Prf_File& f, const char* format, latx::barray1<float>& a, int n) {
  return rf::read_formatted(f.records(), format, std::span<float>(a.data(), static_cast<std::size_t>(n))) == 0;
}

// The blocks are read strictly in file order, since nothing marks where one starts: a wrong count
// in an early line shifts all that follows. Labels and abscissae are computed once everything is
// read.
bool read_packed_layout(Prf_File& f, std::string& message) {
  Diffraction_Pattern& p = f.pat;
  Profile_Refl_Type& r = f.refl;
  float thmax = 0, thmin = 0, step = 0;
  int ivers = 0;
  if (!f.next_line() || rf::read_formatted(f.line, "(2F8.3,F8.5,I8)", thmax, thmin, step, ivers) != 0) {
    message = "ERROR: thmax,thmin,ste,ivers";
    return false;
  }
  int npts = 0;
  float lambda1 = 0, lambda2 = 0, glb1 = 0, glb8 = 0, glb9 = 0;
  if (!f.next_line() ||
      rf::read_formatted(f.line, "(I3,I7,5F10.5)", r.nphases, npts, lambda1, lambda2, glb1, glb8, glb9) != 0) {
    message = "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9";
    return false;
  }
  p.conv(1) = lambda1;
  p.conv(2) = lambda2;
  // Must come before the counts are read: they go into arrays of Max_Phases entries through spans
  // sized by nphases.
  if (r.nphases < 0 || r.nphases > Max_Phases) {
    message = "ERROR: number of phases outside 0..16";
    return false;
  }
  if (!detail::allocate_points(f, npts, message, "ERROR: npts <= 0")) return false;
  detail::Phase_Counts counts;
  if (!read_packed_counts(f, counts, message)) return false;
  if (!detail::allocate_reflections(f, counts, message)) return false;
  // Decides both whether the vector blocks are present in the file and which label form the
  // reflections with a vector index get.
  int nvk_total = 0;
  for (int j = 0; j < r.nphases; ++j) nvk_total += counts.nvk[j];
  // Eight values stand on a line, so 20 points take three lines, and the calculated values then
  // begin on a new one.
  if (!read_values(f, "(8(F7.0,1X))", p.y, p.npts)) {
    message = "ERROR: reading Yobs values";
    return false;
  }
  if (!read_values(f, "(8(F7.0,1X))", p.ycalc, p.npts)) {
    message = "ERROR: reading Ycalc values";
    return false;
  }
  if (r.nref >= 1) {
    if (rf::read_formatted(f.records(), "(8I10)", std::span<int>(r.ref_code.data(), r.ref_code.size())) != 0) {
      message = "ERROR: loading reflection codes";
      return false;
    }
    // The packed layout has no phase column; the phase comes out of the code, and the labels below
    // need it.
    for (int k = 1; k <= r.nref; ++k) r.ref_phase(k) = detail::code_phase(r.ref_code(k));
    if (!read_values(f, "(10F8.3)", r.ref_pos, r.nref)) {
      message = "ERROR: loading angular positions of reflections";
      return false;
    }
  }
  if (!f.next_line() || rf::read_formatted(f.line, "(I8)", r.nexcl) != 0) {
    message = "ERROR: reading number of excluded regions";
    return false;
  }
  // Tested before the loop, which writes one entry per announced region.
  if (r.nexcl > lumq_profiles::Max_Excluded) {
    message = "ERROR: more than 100 excluded regions";
    return false;
  }
  if (r.nexcl < 0) r.nexcl = 0;
  for (int k = 1; k <= r.nexcl; ++k) {
    if (!f.next_line() || rf::read_formatted(f.line, "(2F8.2)", r.excl_low(k), r.excl_high(k)) != 0) {
      message = "ERROR: reading excluded regions";
      return false;
    }
    // The shift is evaluated at the limit as read, then subtracted. With glb1 = 0.1 and the other
    // two 0, a limit of 20.00 becomes 19.90.
    r.excl_low(k) -= Prf_Shift(r.excl_low(k), glb1, glb8, glb9);
    r.excl_high(k) -= Prf_Shift(r.excl_high(k), glb1, glb8, glb9);
  }
  if (nvk_total != 0) {
    for (int j = 1; j <= r.nphases; ++j)
      for (int v = 1; v <= r.nkvec_phase(j); ++v)
        if (!f.next_line() || rf::read_formatted(f.line, "(3F10.5)", r.kvec(1, v, j), r.kvec(2, v, j), r.kvec(3, v, j)) != 0) {
          message = "ERROR: reading propagation vectors";
          return false;
        }
    // One vector index per reflection, 24 to a line, after the vectors of the last phase. The
    // block is read only if some phase has vectors.
    if (r.nref >= 1 &&
        rf::read_formatted(f.records(), "(24I3)", std::span<int>(r.ref_kvec.data(), r.ref_kvec.size())) != 0) {
      message = "ERROR: reading indices of propagation vectors";
      return false;
    }
  }
  for (int k = 1; k <= r.nref; ++k)
    r.ref_label(k) = detail::reflection_label(r, k, detail::code_indices(r.ref_code(k)), nvk_total, "]    Lambda: ");
  for (int i = 1; i <= p.npts; ++i) {
    // Computed from the index and not by adding steps up, so rounding errors do not pile up: thmin
    // 10 and step 0.02 give 11.00 at i = 51, before the shift.
    const float x = thmin + static_cast<float>(i - 1) * step;
    p.x(i) = x - Prf_Shift(x, glb1, glb8, glb9);
  }
  // the range of the points held, corrected as they are (line 3 gives the range measured)
  p.xmin = p.x(1);
  p.xmax = p.x(p.npts);
  detail::set_intensity_limits(p, r);
  // The layout carries no flag for the kind of data. An angle 2theta cannot exceed 180 degrees, so
  // a first abscissa above that means time of flight.
  lsu::assign_text(p.scat_var, p.x(1) > 180.0f ? "TOF" : "2theta");
  return true;
}

// The size of a file in bytes; 0 when it cannot be inquired.
std::uintmax_t file_bytes(const std::string& path) {
  // The error_code form reports failure without throwing, but returns the largest value; it is
  // turned into 0 so that the size checks refuse counts instead of accepting them all.
  std::error_code error;
  const std::uintmax_t n = std::filesystem::file_size(runtime_system::native_path(path), error);
  return error ? 0 : n;
}

// The title of line 1 and the temperature after "TEMP:".
void read_title(Prf_File& f) {
  std::string line = lsu::adjustl(f.line);
  if (line.compare(0, 6, "Title:") == 0) line = line.substr(6);
  lsu::assign_text(f.pat.title, line);
  // Searched in the whole line, and the title keeps this text too. A value that cannot be read
  // counts as 0.
  const std::size_t temp = f.line.find("TEMP:");
  if (temp == std::string::npos) return;
  float t = 0.0f;
  if (rf::read_list(f.line.substr(temp + 5), t) != 0) t = 0.0f;
  f.pat.t_sample = t;
}

// The branch of line 2 (and of the file name); false with the message on failure.
bool read_branch(Prf_File& f, std::string& message) {
  const std::size_t dot = f.path.rfind('.');
  // the line fit names its file .PMF: the extension is taken in either case
  if (dot != std::string::npos && lsu::l_case(lsu::trim(f.path.substr(dot))) == ".pmf") f.line = "pmft";
  // Padded so that short lines compare too. Leading blanks must stay, as one of the markers begins
  // with one.
  const std::string head = lsu::fit_width(f.line, 4);
  if (head == "pmft") return detail::read_line_fit_file(f, message);
  if (head == "3111") return read_packed_layout(f, message);
  if (head == " Sin") return detail::read_single_crystal_list(f, message);
  if (head == "# R ") return detail::read_pair_distribution_file(f, message);
  // Anything unrecognised ends here; that reader refuses a line with an unexpected number of
  // columns.
  return detail::read_column_layouts(f, message);
}

}  // namespace

void Read_Prf_Pmf_File(const std::string& FileName, Diffraction_Pattern& Pat, Profile_Refl_Type& Refl, bool& Err,
                       std::string& ErrMess) {
  Pat = Diffraction_Pattern{};
  Refl = Profile_Refl_Type{};
  // Set first so that each early return reports failure; only the last statement clears it. The
  // records are already emptied by then, so a failed call does not keep their former content.
  Err = true;
  lumq_profiles::Clear_Profile(Pat);
  lumq_profiles::Clear_Profile_Refl(Refl);
  const std::string path = lsu::trim(FileName);
  if (!runtime_system::file_exists(path)) {
    ErrMess = "ERROR 00: File not found";
    return;
  }
  int unit = 0;
  lsu::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, path, {.status = "old", .action = "read"}) != 0) {
    ErrMess = "Error open file";
    return;
  }
  // A file named without its folder (as on the command line) is named with it.
  std::string directory, name;
  lumq_profiles::Split_Source_Path(path, directory, name);
  Refl.source_dir = directory;
  lsu::assign_text(Refl.source_name, name);
  lsu::assign_text(Refl.kind, "PRF");
  // Pat and Refl are held by reference, so the branches write straight into the caller's records,
  // and a failed read can leave them partly filled.
  Prf_File f{unit, path, file_bytes(path), Pat, Refl, {}};
  std::string message;
  bool read = false;
  if (!f.next_line()) {
    message = "ERROR: Reading line 1";
  } else if (f.line.compare(0, 4, "IGOR") == 0) {
    read = detail::read_igor_waves(f, message);
  } else {
    f.line = lsu::fit_width(f.line, 256);
    read_title(f);
    if (!f.next_line())
      message = "ERROR: Reading line 2";
    else
      read = read_branch(f, message);
  }
  // The one place that closes the unit, passed on success and failure alike; a return added
  // between the opening and here would leave it open.
  runtime_units::close(unit);
  if (!read) {
    ErrMess = message;
    return;
  }
  Err = false;
}

}  // namespace lumq_prf_reader
