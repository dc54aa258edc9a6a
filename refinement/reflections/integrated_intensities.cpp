// Integrated intensities of a phase: the reader of its file, the reflections
// of the single-crystal simulation, the observation sums and the cluster file
// of a profile-matching phase.
#include "integrated_intensities.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>
#include <utility>

#include "control_model.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "reflection_lists.h"
#include "reflections_internal.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace integrated_intensities {

namespace {

namespace cm = control_model;
namespace ri = reflections_internal;
namespace rl = reflection_lists;
namespace lru = latx_reflections_utilities;
namespace lsu = latx_string_utilities;
namespace wa = work_arrays;
using latx_math_3d::vec3;

constexpr int Reflection_Unit = 15;  // unit of file code 6
constexpr int Cluster_Unit = 26;     // unit of file code 22
constexpr int Listing_Unit = 7;
constexpr int Max_Code = 24;  // scale factors Sc1..Sc24
constexpr int Max_Extra = 8;  // extra reals of a reflection line

// The integrated reflections of the phases before phase k in pattern p.
int stored_before(int k, int p) {
  int n = 0;
  for (int j = 1; j < k; ++j) n += cm::Phase_Patterns(j, p).Nref_Int;
  return n;
}

// The reflections of the pattern's profile list, which the integrated blocks must stay above.
int profile_list_length(int p) {
  int n = 0;
  for (int j = 1; j <= run_dimensions::NPHT; ++j) n += std::as_const(cm::Phase_Patterns)(j, p).Nref;
  return n;
}

// Index of the j-th reflection (from 1) of the block of phase k in pattern p.
int block_index(int k, int p, int j) { return run_dimensions::MaxREFLX - stored_before(k, p) - j + 1; }

// Stops the run with " Too many reflections " unless reflection j of the block fits.
void check_room(int k, int p, int j) {
  if (block_index(k, p, j) > profile_list_length(p) && block_index(k, p, j) >= 1) return;
  run_messages::Stop_With_Reasons(
      {runtime_format::format_line("(a,i8)", " => Integrated reflections of the phase:", j),
       runtime_format::format_line("(a,i8)", " => Reflections that fit in the arrays:", j - 1),
       runtime_format::format_line("(a,i0,a)", " => The reflections of a pattern are limited by MaxREFLX = ",
                                   run_dimensions::MaxREFLX, ": raise it in the file quarvel.dim"),
       " => (working folder, or the folder named by QUARVEL), one line as:  MaxREFLX  = 130000 ! comment"},
      " Too many reflections ");
}

// 1 - z^2 / |v|^2 of v = UB H: the squared sine of the angle between the
// scattering vector and the vertical (polarisation) axis.
float q2_of(const mat3<float>& ub, const vec3<double>& H) {
  double v[3] = {0.0, 0.0, 0.0};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) v[i - 1] += ub(i, j) * H[static_cast<std::size_t>(j - 1)];
  const double n2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  return n2 > 0.0 ? static_cast<float>(1.0 - v[2] * v[2] / n2) : 0.0f;
}

// ------------------------------------------------------------ the file

// A word of a line with the column after it.
struct Word {
  std::string text;
  std::size_t end = 0;
};

std::vector<Word> words_of(const std::string& line) {
  std::vector<Word> words;
  std::string w;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const char c = i < line.size() ? line[i] : ' ';
    if (c == ' ' || c == ',' || c == '\t') {
      if (!w.empty()) words.push_back({w, i});
      w.clear();
    } else {
      w += c;
    }
  }
  return words;
}

bool number_of(const std::string& word, double& x) {
  return runtime_format::read_list(word, x) == runtime_iostat::iostat_ok && std::isfinite(x);
}

// The leading numbers of a line, at most max_count.
std::vector<double> numbers_of(const std::string& line, std::size_t max_count = 32) {
  std::vector<double> values;
  for (const Word& w : words_of(line)) {
    double x = 0.0;
    if (values.size() >= max_count || !number_of(w.text, x)) break;
    values.push_back(x);
  }
  return values;
}

// The file being read: its lines by number, for the messages.
struct Int_File {
  std::string name;
  int line_number = 0;
  std::deque<std::string> ahead;  // lines read ahead, to be read again
  bool next(std::string& line) {
    if (!ahead.empty()) {
      line = std::move(ahead.front());
      ahead.pop_front();
    } else if (runtime_units::read_line(Reflection_Unit, line) != runtime_iostat::iostat_ok) {
      return false;
    }
    ++line_number;
    return true;
  }
  // Gives back the lines just read, in their order, for the next reads.
  void read_again(const std::vector<std::string>& lines) {
    ahead.insert(ahead.begin(), lines.begin(), lines.end());
    line_number -= static_cast<int>(lines.size());
  }
  // The next line that is neither blank nor a comment.
  bool next_data(std::string& line) {
    while (next(line)) {
      const std::string t = lsu::adjustl(line);
      if (!lsu::is_blank(t) && t[0] != '!' && t[0] != '#') return true;
    }
    return false;
  }
  [[noreturn]] void fail(const std::string& what, const std::string& line) {
    runtime_units::close(Reflection_Unit);
    run_messages::Stop_With_Reasons(
        {" => Error reading the file: " + name,
         runtime_format::format_line("(a,i0,a,a)", " => Line ", line_number, ": ", lsu::trim(line))},
        what);
  }
};

// A line that begins with "!" (after blanks).
bool comment(const std::string& line) { return lsu::adjustl(line).starts_with('!'); }

// What the header tells of the reflection lines.
struct Header {
  float lambda = 0.0f;
  int itypdata = 0, ipow = 0;
  bool ub_given = false;
  mat3<float> ub{};
  int nuc_sf = 0;
  std::string format;
};

// One reflection line.
struct Line_Values {
  vec3<int> h{};
  int ivk = 0, code = 0;
  float fobs = 0.0f, sigma = 0.0f;
  std::array<float, Max_Extra> extra{};
  int n_extra = 0;
  std::string rest;
};

Header read_header(Int_File& f, int k) {
  Header h;
  std::string line;
  if (!f.next(line)) f.fail(" End of file in the header of the integrated intensities ", line);
  if (!f.next(line)) f.fail(" End of file in the header of the integrated intensities ", line);
  // Comment lines between the title and a format line (the phase and its cell
  // that a reflection file of the run puts there) are passed over; a comment
  // line that no format line follows stands where the format line stands.
  if (comment(line)) {
    std::vector<std::string> after;
    std::string more;
    while (f.next(more)) {
      after.push_back(more);
      if (!comment(more)) break;
    }
    if (!after.empty() && !comment(after.back()) && lsu::adjustl(after.back()).starts_with('(')) {
      line = after.back();
    } else {
      f.read_again(after);
    }
  }
  // a line of numbers where the format line stands: the file (a SHELX file as
  // it is) has no header, and its first reflections would be taken for one
  if (const std::vector<double> v = numbers_of(line); !v.empty() && v.size() == words_of(line).size())
    f.fail(" No header in the file: a title, a format line and the line Lambda Itypdata iPow come first ", line);
  h.format = lsu::trim(lsu::adjustl(line));
  if (!f.next_data(line)) f.fail(" End of file in the header of the integrated intensities ", line);
  const std::vector<double> v = numbers_of(line);
  if (v.size() < 3) f.fail(" Wrong header line: Lambda Itypdata iPow ... expected ", line);
  h.lambda = static_cast<float>(v[0]);
  h.itypdata = static_cast<int>(v[1]);
  h.ipow = static_cast<int>(v[2]);
  if (v.size() >= 6) {
    cm::Sxtal.Polarp = static_cast<float>(v[3]);
    cm::Sxtal.Polarm = static_cast<float>(v[4]);
    h.ub_given = static_cast<int>(v[5]) != 0;
    if (h.itypdata == 2 && v.size() >= 7) h.nuc_sf = static_cast<int>(v.back());
  }
  if (h.ub_given)
    for (int i = 1; i <= 3; ++i) {
      if (!f.next_data(line)) f.fail(" End of file in the UB matrix ", line);
      const std::vector<double> row = numbers_of(line);
      if (row.size() < 3) f.fail(" Wrong line of the UB matrix ", line);
      for (int j = 1; j <= 3; ++j) h.ub(i, j) = static_cast<float>(row[static_cast<std::size_t>(j - 1)]);
    }
  if (cm::Phases(k).Nvk > 0) {
    // The count stands alone on its line and each vector line holds its
    // number and three components: a file without these lines would have its
    // first reflections taken for them.
    if (!f.next_data(line)) f.fail(" End of file in the propagation vectors ", line);
    const std::vector<double> n = numbers_of(line);
    if (n.size() != 1 || n[0] < 0.0 || n[0] != std::trunc(n[0]) || n[0] > run_dimensions::Max_Kvectors)
      f.fail(" Wrong number of propagation vectors ", line);
    for (int i = 1; i <= static_cast<int>(n[0]); ++i)
      if (!f.next_data(line) || numbers_of(line).size() != 4) f.fail(" Wrong propagation-vector line ", line);
  }
  return h;
}

// Reads a reflection line free-format, or by the file's format line when
// that fails; false when neither reads it.
bool read_line_values(const std::string& line, const Header& hd, int ints, Line_Values& r) {
  const std::vector<Word> words = words_of(line);
  std::vector<double> v;
  std::size_t used_end = 0;
  for (const Word& w : words) {
    double x = 0.0;
    if (v.size() >= static_cast<std::size_t>(ints + 3 + Max_Extra) || !number_of(w.text, x)) break;
    v.push_back(x);
    used_end = w.end;
  }
  const auto integral = [](double x) { return x == std::trunc(x) && std::abs(x) < 1.0e6; };
  bool free_ok = static_cast<int>(v.size()) >= ints + 3;
  for (int i = 0; free_ok && i < ints; ++i) free_ok = integral(v[static_cast<std::size_t>(i)]);
  if (free_ok) free_ok = integral(v[static_cast<std::size_t>(ints + 2)]);
  if (free_ok) {
    r.h = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
    r.ivk = ints == 4 ? static_cast<int>(v[3]) : 0;
    r.fobs = static_cast<float>(v[static_cast<std::size_t>(ints)]);
    r.sigma = static_cast<float>(v[static_cast<std::size_t>(ints + 1)]);
    r.code = static_cast<int>(v[static_cast<std::size_t>(ints + 2)]);
    r.n_extra = static_cast<int>(v.size()) - ints - 3;
    for (int i = 0; i < r.n_extra; ++i)
      r.extra[static_cast<std::size_t>(i)] = static_cast<float>(v[static_cast<std::size_t>(ints + 3 + i)]);
    r.rest = used_end < line.size() ? lsu::adjustl(line.substr(used_end)) : std::string();
    return true;
  }
  if (hd.format.empty() || hd.format[0] != '(') return false;
  std::span<float> extra(r.extra.data(), static_cast<std::size_t>(Max_Extra));
  int stat = ints == 4 ? runtime_format::read_formatted(line, hd.format, r.h[0], r.h[1], r.h[2], r.ivk, r.fobs, r.sigma,
                                                        r.code, extra)
                       : runtime_format::read_formatted(line, hd.format, r.h[0], r.h[1], r.h[2], r.fobs, r.sigma,
                                                        r.code, extra);
  // a format with fewer extra fields than the span ends the record early: what it read stands
  if (stat != runtime_iostat::iostat_ok && stat != runtime_iostat::iostat_eor && stat != runtime_iostat::iostat_end)
    return false;
  if (!std::isfinite(r.fobs) || !std::isfinite(r.sigma)) return false;
  r.n_extra = Max_Extra;
  return true;
}

// Stores reflection line r as reflection j of the block of phase k in pattern p.
void store_line(int p, int k, int j, const Header& hd, const ri::Metric& m, Line_Values& r) {
  const cm::Phase_Type& ph = cm::Phases(k);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, p);
  const int i = block_index(k, p, j);
  const vec3<double> H = ri::Scattering_Vector(k, r.h, r.ivk);
  auto extra = [&](int n, float absent) { return n < r.n_extra ? r.extra[static_cast<std::size_t>(n)] : absent; };
  float fobs = r.fobs, sigma = r.sigma;
  if (hd.itypdata == 1) {  // F and sigma(F) given
    sigma = 2.0f * std::abs(fobs) * sigma;
    fobs = fobs * fobs;
  }
  if (sigma < 1.0e-8f) sigma = hd.itypdata == 2 ? 0.01f : std::sqrt(std::max(std::abs(fobs), 1.0f));
  wa::IREFS(i, p) = rl::Pack_Reflection(k, 1, r.h);
  wa::IHKL(i, p) = rl::Integrated_Reflection_Kind(k, r.h, r.ivk);
  wa::FOBS(i, p) = fobs;
  wa::SIGM(i, p) = sigma;
  wa::FF(i, p) = 0.0f;
  wa::CORR(i, p) = 1.0f;
  wa::GAM(i, p) = 0.0f;
  wa::IWW(i, p) = 0;
  wa::ASFA(i, p) = 0.0f;
  wa::BSFA(i, p) = 0.0f;
  for (int s = 1; s <= 6; ++s) wa::REFS(i, s, p) = 0.0f;
  wa::REFS(i, 4, p) = static_cast<float>(0.5 * std::sqrt(std::max(0.0, m.inverse_d2(H))));
  const bool cluster = std::abs(hd.ipow) >= 2;
  wa::ICOD(i, p) = cluster ? 1 : (r.code >= 0 && r.code <= Max_Code ? r.code : 0);
  wa::MLT(i, p) = cluster ? std::max(1, r.code) : 1;
  if (cluster) {
    wa::REFS(i, 1, p) = extra(0, 1.0f);
  } else if (hd.itypdata == 2) {
    wa::GAM(i, p) = hd.ub_given ? q2_of(hd.ub, H) : extra(0, 0.0f);
    for (int s = 1; s <= 3; ++s) wa::REFS(i, s, p) = extra(s, 0.0f);
    if (hd.nuc_sf != 0) {
      wa::REFS(i, 5, p) = extra(4, 0.0f);
      wa::REFS(i, 6, p) = extra(5, 0.0f);
    }
  } else if (kp.Jtyp == -1) {
    wa::REFS(i, 5, p) = extra(0, hd.lambda);
    wa::REFS(i, 6, p) = extra(2, 0.0f);
    wa::REFS(i, 1, p) = extra(3, 0.0f);
  } else if (kp.Irf == -4) {
    wa::ASFA(i, p) = extra(0, 0.0f);
    wa::BSFA(i, p) = extra(1, 0.0f);
  } else {
    const int half = static_cast<int>(extra(0, 0.0f));
    const vec3<int> h2{2 * r.h[0], 2 * r.h[1], 2 * r.h[2]};
    if (half != 0 && r.ivk == 0 && !lru::hkl_absenti(h2, ph.Space_Group)) wa::IWW(i, p) = half;
  }
  wa::Set_Sx_Info(i, p, r.rest);
}

// Stops the run when the code column (after sigma) excludes every
// reflection of the file, so that no observation remains: code 0 excludes a
// reflection, unless its lambda/2 companion is fitted; 1 to 24 number its
// scale factor.
void refuse_without_observations(int p, int k, const std::string& name) {
  for (int j = 1; j <= cm::Phase_Patterns(k, p).Nref_Int; ++j) {
    const int i = block_index(k, p, j);
    if (wa::ICOD(i, p) != 0 || wa::IWW(i, p) != 0) return;
  }
  run_messages::Stop_With_Reasons(
      {" => Every reflection of the file " + name + " has the code 0 in its code column",
       " => (the integer after sigma; in a SHELX file the batch number): 0 excludes a reflection, 1 to 24 number its "
       "scale factor"},
      " No observation remains: every reflection is excluded by its code ");
}

// Warns once when the code column of the file numbers scale factors beyond
// the first that the job keeps fixed, as the batch column of a SHELX file
// does: their reflections are then compared with fixed (often zero) scale
// factors; and when codes outside 0 to 24 exclude reflections.
// counts[c] is the number of reflections read with code c.
void warn_fixed_scale_codes(int p, int k, const std::string& name, const std::map<int, int>& counts) {
  static constexpr std::array<int, Max_Code + 1> slot = {0,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                         26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, p);
  if (kp.Itypdata == 2 || std::abs(kp.ipow) >= 2 || cm::Phases(k).N_Domains != 0) return;
  std::string found, fixed, refined, beyond;
  for (const auto& [code, n] : counts) {
    const std::string number = runtime_format::format_line("(1x,i0)", code);
    found += number;
    if (code > Max_Code || code < 0) beyond += number;
    else if (code >= 2 && kp.Prof_Code(slot[static_cast<std::size_t>(code)]) == 0.0f) fixed += number;
  }
  for (int c = 1; c <= Max_Code; ++c)
    if (kp.Prof_Code(slot[static_cast<std::size_t>(c)]) != 0.0f)
      refined += runtime_format::format_line("(a,i0)", " Sc", c);
  if (fixed.empty() && beyond.empty()) return;
  run_messages::Put_Message(" => WARNING: the code column of the file " + name + " (the integer after sigma;");
  run_messages::Put_Message(" =>    in a SHELX file the batch number) numbers the scale factor of each reflection");
  run_messages::Put_Message(" =>    Codes found:" + found);
  run_messages::Put_Message(" =>    Scale factors refined:" + (refined.empty() ? std::string(" none") : refined));
  if (!fixed.empty())
    run_messages::Put_Message(" =>    The reflections of the codes" + fixed + " are scaled by fixed scale factors");
  if (!beyond.empty())
    run_messages::Put_Message(" =>    The codes" + beyond + " lie outside 0 to 24: their reflections are excluded");
  run_messages::Put_Message(" =>    Give every reflection the code 1 for one scale factor, or refine one per code");
}

// The mosaic extinction models (2, 3) take the mean path length of each
// reflection, which only a flipping-ratio file gives: on other data they
// leave the reflections uncorrected, and the listing says so.
void mosaic_without_path_lengths(int p, int k, const std::string& name) {
  const int model = cm::Phases(k).Ext_Model;
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, p);
  if ((model != 2 && model != 3) || kp.Itypdata == 2 || std::abs(kp.ipow) >= 2) return;
  if (!runtime_units::unit_opened(Listing_Unit)) return;
  runtime_units::write_line(Listing_Unit, runtime_format::format_line("(a,i0)", " => Extinction model ", model) +
                                              " needs the path length of each reflection, which the file " + name +
                                              " does not give: its reflections are not corrected (y = 1)");
}

}  // namespace

void Read_Int_File(int Ipat, int Iph) {
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  kp.Nref_Int = 0;
  const int before = run_files::Run_Error_Flag;
  run_files::Run_Error_Flag = 0;
  run_files::Open_File_By_Code(6, Ipat, Iph);
  if (run_files::Run_Error_Flag != 0) run_messages::Stop_Warning(lsu::trim(run_files::Run_Error_Text), 1);
  run_files::Run_Error_Flag = before;
  Int_File f;
  f.name = lsu::trim(run_files::Opened_File_Name);
  const Header hd = read_header(f, Iph);
  kp.Lambda_Sx = hd.lambda;
  kp.Itypdata = hd.itypdata;
  kp.ipow = hd.ipow;
  cm::Phases(Iph).UB_Given = hd.ub_given;
  if (hd.ub_given) cm::Phases(Iph).UB_mat = hd.ub;
  if (hd.itypdata == 2) cm::Job_Options.Nuc_Sf_Given = hd.nuc_sf;
  const ri::Metric m = ri::Phase_Metric(Iph, Ipat);
  const int ints = cm::Phases(Iph).Nvk > 0 ? 4 : 3;
  int n = 0;
  std::map<int, int> codes;  // reflections by the code read
  std::string line;
  while (f.next_data(line)) {
    Line_Values r;
    if (!read_line_values(line, hd, ints, r))
      f.fail(" Error reading a reflection of the integrated intensities ", line);
    if (r.h == vec3<int>{0, 0, 0} && r.ivk == 0) break;
    if (std::abs(r.h[0]) > 127 || std::abs(r.h[1]) > 127 || std::abs(r.h[2]) > 127 || r.ivk < 0 ||
        r.ivk > std::max(0, cm::Phases(Iph).Nvk))
      f.fail(" Wrong indices or propagation vector of a reflection ", line);
    check_room(Iph, Ipat, n + 1);
    ++codes[r.code];
    store_line(Ipat, Iph, ++n, hd, m, r);
  }
  runtime_units::close(Reflection_Unit);
  if (n == 0) run_messages::Stop_Warning(" Zero reflections!! ", 1);
  kp.Nref_Int = n;
  Observation_Sums(Ipat, Iph);
  refuse_without_observations(Ipat, Iph, f.name);
  warn_fixed_scale_codes(Ipat, Iph, f.name, codes);
  mosaic_without_path_lengths(Ipat, Iph, f.name);
}

void Generate_Sxtal_Reflections(int MaxREFLX, int Iph, const mat3<float>* UB) {
  (void)MaxREFLX;  // the blocks hang from the top of the arrays, run_dimensions::MaxREFLX
  constexpr int p = 1;
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, p);
  const cm::Phase_Type& ph = cm::Phases(Iph);
  kp.Nref_Int = kp.Nref_Gen = 0;
  const ri::Metric m = ri::Phase_Metric(Iph, p);
  latx_crystal_metrics::Cell_Type cell;
  if (!ri::Cell_Of_Metric(m, cell))
    run_messages::Stop_Warning(" Wrong cell parameters: no reflection can be generated ", 1);
  const double smin = std::min(cm::Patterns(p).Thmin, cm::Patterns(p).Thmax);
  double smax = std::max(cm::Patterns(p).Thmin, cm::Patterns(p).Thmax);
  // one wavelength (not time of flight) reaches sin(theta)/lambda up to 1/lambda
  if (kp.Lambda_Sx > 0.0f && kp.Jtyp != -1 && kp.ipow != -2) {
    const double reach = 1.0 / kp.Lambda_Sx;
    const auto number = [](double x, const char* format) {
      return lsu::trim(lsu::adjustl(runtime_format::format_line(format, x)));
    };
    const std::string range = " => The range of sin(theta)/lambda, " + number(smin, "(f16.4)") + " to " +
                              number(smax, "(f16.4)") + ", of the range line";
    const std::string wavelength = "1/Lambda = " + number(reach, "(f16.6)") + ", the most that the wavelength " +
                                   number(kp.Lambda_Sx, "(f16.4)") + " A reaches";
    if (smin > reach)
      run_messages::Stop_Warning(range + " lies beyond " + wavelength + ": no reflection can be simulated", 1);
    if (smax > reach) {
      run_messages::Put_Message(range + " ends at " + wavelength);
      smax = reach;
    }
  }
  const int nvk = std::clamp(ph.Nvk, 0, run_dimensions::Max_Kvectors);
  // every allowed reflection of the lattice, and for the satellites the
  // shell widened by the longest propagation vector, h = 0 included
  double kmax = 0.0;
  for (int v = 1; v <= nvk; ++v)
    kmax = std::max(kmax, 0.5 * std::sqrt(std::max(0.0, m.inverse_d2(ri::Scattering_Vector(Iph, {0, 0, 0}, v)))));
  const double outer = smax + kmax;
  int capacity = std::max(64, 2 * lru::get_maxnumref(static_cast<float>(outer), cell.volume) + 64);
  latx::barray1<lru::Reflect_Type> list(capacity);
  int num = 0;
  lru::hkl_gen_sxtal_reflection(cell, ph.Space_Group, 0.0f, static_cast<float>(outer), num, list);
  struct Entry {
    vec3<int> h;
    int v;
  };
  std::vector<Entry> chosen;
  auto s_of = [&](const vec3<int>& h, int v) {
    return 0.5 * std::sqrt(std::max(0.0, m.inverse_d2(ri::Scattering_Vector(Iph, h, v))));
  };
  if (nvk == 0 || kp.Irf != -1)
    for (int i = 1; i <= num; ++i)
      if (s_of(list(i).h, 0) >= smin && s_of(list(i).h, 0) <= smax) chosen.push_back({list(i).h, 0});
  for (int v = 1; v <= nvk; ++v)
    for (int i = 0; i <= num; ++i) {
      const vec3<int> h = i == 0 ? vec3<int>{0, 0, 0} : list(i).h;
      const double s = s_of(h, v);
      if (s > 0.0 && s >= smin && s <= smax) chosen.push_back({h, v});
    }
  for (std::size_t j = 1; j <= chosen.size(); ++j) {
    const int jj = static_cast<int>(j);
    check_room(Iph, p, jj);
    const int i = block_index(Iph, p, jj);
    const Entry& e = chosen[j - 1];
    const vec3<double> H = ri::Scattering_Vector(Iph, e.h, e.v);
    wa::IREFS(i, p) = rl::Pack_Reflection(Iph, 1, e.h);
    wa::IHKL(i, p) = rl::Integrated_Reflection_Kind(Iph, e.h, e.v);
    wa::ICOD(i, p) = 1;
    wa::MLT(i, p) = 1;
    wa::IWW(i, p) = 0;
    for (int s = 1; s <= 6; ++s) wa::REFS(i, s, p) = 0.0f;
    wa::REFS(i, 4, p) = static_cast<float>(s_of(e.h, e.v));
    wa::REFS(i, 5, p) = kp.Lambda_Sx;
    wa::FOBS(i, p) = 0.0f;
    wa::SIGM(i, p) = 1.0f;
    wa::FF(i, p) = 0.0f;
    wa::CORR(i, p) = 1.0f;
    wa::ASFA(i, p) = wa::BSFA(i, p) = 0.0f;
    wa::GAM(i, p) = UB ? q2_of(*UB, H) : 0.0f;
    wa::Set_Sx_Info(i, p, "");
  }
  kp.Nref_Int = kp.Nref_Gen = static_cast<int>(chosen.size());
}

void Observation_Sums(int Ipat, int Iph) {
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const bool flipping = kp.Itypdata == 2;
  double sum_f2 = 0, sum_f = 0, sum_f2w = 0, sum_flip = 0, sum_flipw = 0, variance = 0;
  double f2[2] = {0, 0}, f[2] = {0, 0}, f2w[2] = {0, 0};  // fundamentals, satellites
  int nobs = 0;
  for (int j = 1; j <= kp.Nref_Int; ++j) {
    const int i = block_index(Iph, Ipat, j);
    const double fo = wa::FOBS(i, Ipat), sg = wa::SIGM(i, Ipat);
    if (wa::ICOD(i, Ipat) == 0) continue;
    if (flipping ? std::abs(fo - 1.0) < kp.RMub * sg : fo < kp.RMub * sg) continue;
    const double a = flipping ? std::abs(fo - 1.0) : fo, b = flipping ? a : std::sqrt(std::max(0.0, fo));
    const double w = sg > 0.0 ? 1.0 / (sg * sg) : 0.0;
    const int kind = wa::IHKL(i, Ipat) == 0 ? 0 : 1;
    ++nobs;
    sum_f2 += a;
    sum_f += b;
    sum_f2w += w * a * a;
    f2[kind] += a;
    f[kind] += b;
    f2w[kind] += w * a * a;
    variance += sg * sg;
    if (flipping) {
      sum_flip += fo;
      sum_flipw += w * fo * fo;
    }
  }
  kp.Nobserv = nobs;
  kp.SumF2 = static_cast<float>(sum_f2);
  kp.SumF = static_cast<float>(sum_f);
  kp.SumF2w = static_cast<float>(sum_f2w);
  kp.SumF2_Fund = static_cast<float>(f2[0]);
  kp.SumF_Fund = static_cast<float>(f[0]);
  kp.SumF2w_Fund = static_cast<float>(f2w[0]);
  kp.SumF2_Sat = static_cast<float>(f2[1]);
  kp.SumF_Sat = static_cast<float>(f[1]);
  kp.SumF2w_Sat = static_cast<float>(f2w[1]);
  kp.SumFlip = static_cast<float>(sum_flip);
  kp.SumFlipw = static_cast<float>(sum_flipw);
  kp.MeanVariance = nobs > 0 ? static_cast<float>(variance / nobs) : 0.0f;
  if (!runtime_units::unit_opened(Listing_Unit)) return;
  runtime_units::write_line(Listing_Unit, runtime_format::format_line("(a,g14.6,a,g14.6,a,g14.6)", " -> SumF:", kp.SumF,
                                                                      " SumF2:", kp.SumF2, " SumF2w:", kp.SumF2w));
  runtime_units::write_line(Listing_Unit,
                            runtime_format::format_line("(a,i8)", " -> Nobserv (I>n*sigma): ", kp.Nobserv));
}

void Write_Clusters_File(int count, int Iph, int Ipat) {
  const int n = std::clamp(count, 0, run_dimensions::MaxREFLX);
  if (n < 1) return;
  const int before = run_files::Run_Error_Flag;
  run_files::Run_Error_Flag = 0;
  run_files::Open_File_By_Code(22, Ipat, Iph);
  if (run_files::Run_Error_Flag != 0) {
    run_messages::Put_Message(lsu::trim(run_files::Run_Error_Text));
    run_files::Run_Error_Flag = before;
    return;
  }
  run_files::Run_Error_Flag = before;
  const cm::Phase_Type& ph = cm::Phases(Iph);
  const bool with_k = ph.Nvk > 0;
  const std::string fmt = with_k ? "(4i4,2f14.4,i5,f10.4)" : "(3i4,2f14.4,i5,f10.4)";
  const auto put = [](const std::string& text) { runtime_units::write_line(Cluster_Unit, text); };
  put(" Clusters of overlapped reflections of phase: " + lsu::trim(ph.Phase_Name));
  put(fmt);
  put("!  Lambda  Itypdata  iPow ");
  const float lambda = cm::Patterns(Ipat).Uni == 0 ? cm::Patterns(Ipat).Lambda(1) : 0.0f;
  put(runtime_format::format_line("(f10.5,2i5)", lambda, 0, 2));
  if (with_k) {
    put(runtime_format::format_line("(i4)", ph.Nvk));
    for (int v = 1; v <= ph.Nvk; ++v)
      put(runtime_format::format_line("(i4,3f10.5)", v, ph.PVK(v, 1), ph.PVK(v, 2), ph.PVK(v, 3)));
  }
  put("!   h   k   l        Fobs         Sigma  Mult   jLP");
  // a reflection joins the cluster of the one before it when their peaks lie
  // closer than the mean of their full widths
  auto reflection = [&](int c) {
    return std::clamp(static_cast<int>(std::lround(wa::FHASEN(c, Ipat))), 1, run_dimensions::MaxREFLX);
  };
  double sum = 0.0, var = 0.0;
  for (int c = 1; c <= n; ++c) {
    const int r = reflection(c);
    sum += wa::FOBS(c, Ipat);
    var += static_cast<double>(wa::SIGM(c, Ipat)) * wa::SIGM(c, Ipat);
    bool closes = c == n;
    if (!closes) {
      const int s = reflection(c + 1);
      const double gap = std::abs(wa::REFS(s, 2, Ipat) - wa::REFS(r, 2, Ipat));
      closes = gap >= 0.5 * (wa::REFS(s, 1, Ipat) + wa::REFS(r, 1, Ipat));
    }
    const float fobs = closes ? static_cast<float>(sum) : -1.0f;
    const float sigma = closes ? static_cast<float>(std::sqrt(var)) : 1.0f;
    const vec3<int> h = rl::Reflection_Indices(wa::IREFS(r, Ipat));
    put(with_k
            ? runtime_format::format_line(fmt, h[0], h[1], h[2], wa::IHKL(r, Ipat), fobs, sigma, wa::MLT(r, Ipat), 1.0f)
            : runtime_format::format_line(fmt, h[0], h[1], h[2], fobs, sigma, wa::MLT(r, Ipat), 1.0f));
    if (closes) sum = var = 0.0;
  }
  runtime_units::close(Cluster_Unit);
}

}  // namespace integrated_intensities
