// What a run writes: the listing from its second banner on, the lines of the
// groups, the rejection file, the reflection file for the refinement program
// in its four forms (with the domain averaging of propagation-vector runs)
// and the summary.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "corrinta_reduction.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace corrinta_reduction {

namespace lsu = latx_string_utilities;
namespace lru = latx_reflections_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;

// Both results are 22 characters long, so a record or listing line has the same length whether or
// not the group is marked.
std::string dubious_text(const Independent_Reflection_Type& r) {
  return r.dubious ? " <- Dubious reflection" : std::string(22, ' ');
}

namespace {

std::string code() { return lsu::trim(settings.output_code); }

// The descriptor Fw.d of a column of the reflection file, written with the
// letter given: w wide, or as wide as writes each value whole after a blank.
std::string column_edit(char letter, int w, int d, std::span<const float> values) {
  // Sixty columns hold any finite float with the 4 or 6 decimals used here: the largest has 39
  // digits before the point. The measured length is therefore that of the number itself, not of an
  // overflowed field.
  const std::string format = "(F60." + std::to_string(d) + ")";
  for (const float v : values)
    w = std::max(w, static_cast<int>(lsu::trim(lsu::adjustl(rf::format_line(format, v))).size()) + 1);
  return letter + std::to_string(w) + "." + std::to_string(d);
}

void reflex(std::string_view text) { ru::write_line(Reflex_Unit, text); }

// The asymmetric-unit index written for the reflection h. The regions hold
// one reflection of a set of equivalents and their Friedel mates together, so
// the representative may be -(h R); without Friedel's law, in an acentric
// group, it then stands for the mates of h, and its negative h R is written,
// which keeps h and -h apart as the merge kept them.
vec3<int> asu_index(const vec3<int>& h) {
  const vec3<int> r = lru::get_hequiv_asu(h, space_group);
  if (lru::hkl_equivi(h, r, space_group, settings.friedel)) return r;
  return {-r[0], -r[1], -r[2]};
}

// The lines that describe the layout of the reflection file, by data type.
void write_format_description() {
  const char* const items_one_line = " For reading the items: Numor, h k l Int Sigma theta omega chi phi";
  switch (settings.hkl_type) {
    case 0:
      listing(" Format of the reflections file =>  ShelX-like format h k l intens sigma (3i4,2f8.2)");
      break;
    case 1: listing(" Format of the reflections file =>  FREE format:  h k l intens sigma "); break;
    case 2:
      listing(" Data from KORB4 (two lines per reflection) *.fsq           ");
      listing(" Format of the reflections file =>  (i6,3f7.3,2f10.2,3f8.2) ");
      listing(" For reading the items: Numor, h k l Int Sigma gamma nu phi");
      break;
    case 3:
      listing(" Data in Quarvel *.int format           ");
      listing(" Format of the reflections read in the file ");
      listing(" For reading the items:  h k l Int Sigma angles(1:4)");
      break;
    case 4:
      listing(" Data from KORB4 (1 line per reflection) *.col (hkl-integer)      ");
      listing(" Format of the reflections file =>  (i6,3i4,2f10.2,4f8.2) ");
      listing(items_one_line);
      break;
    case 5:
      listing(" Data from KORB4 (1 line per reflection) *.col (hkl-real)");
      listing(" Format of the reflections file =>  (i6,3f6.2,f8.0,f4.0,4f8.2) ");
      listing(items_one_line);
      break;
    case 6:
      listing(" Data from KORB4 (1 line per reflection) *.col (hkl-real) 2M5-Kelmark");
      listing(" Format of the reflections file =>  (i4,3f6.2,2f10.2,4f8.2) ");
      listing(items_one_line);
      break;
    case 7:
      listing(" Data from SXD in format adequate for Quarvel");
      listing(" Format of the reflections file => " + lsu::trim(sxd_format));
      listing(settings.kvec_given ? " For reading:  h k l ivk Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar "
                                  : " For reading:  h k l Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar ");
      break;
    case 8:
      listing(" Data from J7 file (1 line per reflection) *.qmzres (hkl-real) J7-Vestrand");
      listing(" (Warning: if the orientation of the crytal is not in a  ");
      listing("  symmetry direction, use 'P 1' as space group)");
      listing(" Format of the Flipping Ratio reflections file =>  (i8,6f8.3,2f10.2) ");
      listing(" For reading the items: Numor, h k l omega gamma nu R Sigma(R) ");
      break;
    case 9:
      listing(" Data from Modified KORB4 (1 line per reflection) *.col (hkl-real)");
      listing(" Format of the reflections file =>  (i6,3f10.4,2f10.2,4f8.2) ");
      listing(items_one_line);
      break;
    // A type without a case prints no description and also skips the closing blank line.
    default: return;
  }
  listing("");
}

// The run-time format of data type 7: the file's format with a text field added at its end.
std::string sxd_record_format() {
  std::string f = lsu::trim(sxd_format);
  if (!f.empty()) f.pop_back();
  return (f + ",a)").substr(0, 50);
}

// Data type 7 writes its records by the file's own format, which the header
// copied into the reflection file gives: a run stops before its records when
// a mean intensity or sigma (with the domain averages' factor) is too wide for
// its field there, as a SCALE may make it.
void check_sxd_columns() {
  // The number of arms is the largest factor average_domains can apply, since its F is the star
  // count or half of it. With four arms a mean of 250 is tested as 1000, even if the factor used
  // later is 2. The lower bound of 1 keeps an empty star from turning the tested values into
  // zeros.
  const float factor = settings.kvec_given && settings.k_domains ? float(std::max(group_k.star_count, 1)) : 1.0f;
  for (int i = 1; i <= independent_count; ++i) {
    const Independent_Reflection_Type& g = independent_reflection_table(i);
    const Raw_Reflection_Type& first = raw_reflection_table(g.Ini);
    const vec3<int> h = rounded(first.hkl);
    const std::string record =
        settings.kvec_given
            ? rf::format_line(sxd_record_format(), g.hkl, g.ivk, g.intensity * factor, g.sigma * factor, first.code,
                              first.lambda, first.sxd_two_theta, first.absorption, first.tbar, std::string())
            : rf::format_line(sxd_record_format(), h, g.intensity, g.sigma, first.code, first.lambda,
                              first.sxd_two_theta, first.absorption, first.tbar, std::string());
    // By the Fortran rule a number too wide for its field is shown as asterisks, so a record
    // without one fits its columns.
    if (record.find('*') == std::string::npos) continue;
    stop_message(" => The intensity " + lsu::trim(rf::free_form(g.intensity * factor)) + " or sigma " +
                 lsu::trim(rf::free_form(g.sigma * factor)) + " of the reflection " + lsu::trim(rf::list_directed(h)) +
                 scale_note() + " does not fit the columns of the format " + lsu::trim(sxd_format) +
                 " of the SXD file " + lsu::trim(settings.input_file) + ": the run stops");
    stop_run();
  }
}

// The header lines of the reflection file written here (none for data type 7).
void write_header(std::string_view format, std::string_view flags) {
  if (settings.hkl_type == 7) return;
  reflex(settings.title);
  reflex(format);
  reflex(rf::format_line_widened("(f9.5,a)", settings.wavelength, flags));
}

// A vector line; a component that its field shows as zero is written without a sign.
void write_vector_line(int j, const vec3<float>& k) {
  vec3<float> shown = k;
  // The limit is half a unit of the fourth decimal: -0.00003 would come out as -0.0000 and is set
  // to zero first, while -0.0001 is kept. The work is done on a copy, so the stored arm is
  // unchanged.
  for (float& c : shown)
    if (std::abs(c) < 0.00005f) c = 0.0f;
  reflex(rf::format_line("(i4,3f10.4)", j, shown));
}

// A propagation-vector record with its integer part, arm, intensity and sigma and the angles of Ini.
void write_k_record(const vec3<int>& H, int ivk, float intensity, float sigma, const Raw_Reflection_Type& first,
                    const std::string& tail) {
  if (settings.hkl_type == 7) {
    reflex(rf::format_line(sxd_record_format(), H, ivk, intensity, sigma, first.code, first.lambda,
                           first.sxd_two_theta, first.absorption, first.tbar, tail));
  } else {
    reflex(rf::format_line("(3i4,i5,2" + intensity_edit + ",i5,4f8.2,a)", H, ivk, intensity, sigma, 1, first.two_theta,
                           first.angle1,
                           first.angle2, first.angle3, tail));
  }
}

// Writes amplitudes instead of intensities: F is the square root of the mean, and its sigma
// follows from the derivative as sigma / (2 F). An intensity of 400 with sigma 8 gives F = 20 and
// 0.2. Two passes are needed, because the column width depends on all the values and must be known
// before the first record.
void write_powder_form() {
  reflex(settings.title);
  reflex("Intensities to be read from Quarvel JBT=-3, IRF=2");
  std::vector<float> values;
  for (int i = 1; i <= independent_count; ++i) {
    const Independent_Reflection_Type& g = independent_reflection_table(i);
    const float F = std::sqrt(g.intensity);
    values.insert(values.end(), {F, 0.5f * g.sigma / F});
  }
  const std::string format = "(3i4,i6,2" + column_edit('f', 14, 4, values) + ")";
  for (int i = 1; i <= independent_count; ++i) {
    const Independent_Reflection_Type& g = independent_reflection_table(i);
    const vec3<int> h = asu_index(rounded(raw_reflection_table(g.Ini).hkl));
    // The values lie in pairs, so group 3 finds its F at position 4 and its sigma at position 5.
    // The multiplicity is taken for the index that is written and follows the same Friedel
    // setting.
    reflex(rf::format_line(format, h, lru::hkl_multi(h, space_group, settings.friedel), values[2 * (i - 1)],
                           values[2 * (i - 1) + 1]));
  }
}

// The header comes first in both cases. With domain averaging the vector count, the vector lines
// and the records are then left to average_domains; otherwise each arm is listed with its number,
// which is what the ivk of a record refers to.
void write_propagation_vector_form() {
  write_header("(3i4,i5,2" + intensity_edit + ",i5,4f8.2)", settings.hkl_type == 8 ? "   2   0" : "   0   0");
  if (settings.k_domains) return average_domains();
  reflex(rf::format_line("(i6,a)", group_k.star_count, "  ! Number of Propagation vectors (star_k)"));
  for (int j = 1; j <= group_k.star_count; ++j) write_vector_line(j, latx_math_3d::column(group_k.star_arms, j));
  for (int i = 1; i <= independent_count; ++i) {
    const Independent_Reflection_Type& g = independent_reflection_table(i);
    write_k_record(g.hkl, g.ivk, g.intensity, g.sigma, raw_reflection_table(g.Ini), dubious_text(g));
  }
}

// The notice goes to the listing and the screen, not into the reflection file, where the records
// must follow the header directly.
void write_twin_form() {
  write_header(settings.hkl_type == 8 ? "(3i4,2" + ratio_edit + ",i5,f8.5,3f8.2,a)"
                                      : "(3i4,2" + intensity_edit + ",i5,4f8.2)",
               "   0   1");
  const char* const text = " => Indices have been transformed according to TWIN commands ";
  listing("");
  listing(text);
  screen("");
  screen(text);
  twin_form_written = true;
  write_twin_records();
}

// The flipping-ratio record: q = 1 - Qz^2 / |Q|^2 of the normal-beam
// scattering vector; a reflection without one (gamma = nu = 0) is rejected.
void write_flipping_ratio(const Independent_Reflection_Type& g, const vec3<int>& h, const Raw_Reflection_Type& first) {
  const vec3<float> Q = normal_beam_vector(settings.wavelength, first.angle3, first.angle1, first.angle2);
  const float q2 = latx_math_3d::dot_product(Q, Q);
  // The test must come before the division by q2 below. A rejected group gets no record but stays
  // counted in independent_count; write_summary reports the number of such groups separately.
  if (std::sqrt(q2) < 1.0e-5f) {
    ++zero_vector_count;
    ru::write_line(Reject_Unit, rf::format_line_widened("(3i4,2f12.3,4f8.2,i12,a)", h, g.intensity, g.sigma, first.two_theta,
                                                first.angle1, first.angle2, first.angle3, first.numor,
                                                "  rejected: gamma = nu = 0 gives no scattering vector"));
    return;
  }
  // The constant 1 and the three zeros fill the columns that the header's format announces around
  // q.
  reflex(rf::format_line("(3i4,2" + ratio_edit + ",i5,f8.5,3f8.2,a)", h, g.intensity, g.sigma, 1, 1.0f - Q[2] * Q[2] / q2, 0.0f,
                         0.0f, 0.0f, dubious_text(g)));
}

// Types 7 and 8 write the rounded index of the first measurement of the group, while the other
// types bring it into the asymmetric unit. Type 8 has a header of four lines, with a line of
// column titles before the wavelength; type 7 gets none here.
void write_plain_form() {
  if (settings.hkl_type == 8) {
    reflex(settings.title);
    reflex("(3i4,2" + ratio_edit + ",i5,f8.5,3f8.2,a)");
    reflex("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat  Ext  read_strf");
    reflex(rf::format_line_widened("(f9.5,a)", settings.wavelength,
                                   "    2       0      0.9400    0.9400    0      0       0"));
  } else {
    write_header("(3i4,2" + intensity_edit + ",i5,4f8.2)", "   0   0");
  }
  for (int i = 1; i <= independent_count; ++i) {
    const Independent_Reflection_Type& g = independent_reflection_table(i);
    const Raw_Reflection_Type& first = raw_reflection_table(g.Ini);
    const vec3<int> h = rounded(first.hkl);
    if (settings.hkl_type == 7) {
      reflex(rf::format_line(sxd_record_format(), h, g.intensity, g.sigma, first.code, first.lambda,
                             first.sxd_two_theta, first.absorption, first.tbar, dubious_text(g)));
    } else if (settings.hkl_type == 8) {
      write_flipping_ratio(g, h, first);
    } else {
      reflex(rf::format_line("(3i4,2" + intensity_edit + ",i5,4f8.2,a)", asu_index(h),
                             g.intensity, g.sigma, 1,
                             first.two_theta, first.angle1, first.angle2, first.angle3, dubious_text(g)));
    }
  }
}

// The summary lines, to the listing or the screen.
void summary_lines(void (*put)(std::string_view)) {
  put("");
  put(rf::format_line("(a,i10)", " => Number of reflections read               : ", reflection_count));
  put(rf::format_line("(a,i10)", " => Number of valid independent   reflections: ", independent_count));
  put(rf::format_line("(a,i10)", " => Number of obs. with equival.  reflections: ", statistics.with_equivalents));
  put(rf::format_line("(a,i10)", " => Number of rejected (absences) reflections: ", absent_count));
  put(rf::format_line_widened("(a,f10.2)", " => R-internal for equivalent reflections (%): ", statistics.r_internal));
  put(rf::format_line_widened("(a,f10.2)", " => R-weighted for equivalent reflections (%): ", statistics.r_weighted));
  // Without a kept group there is nothing to average, so words take the place of the two numbers.
  if (independent_count > 0) {
    put(rf::format_line_widened("(a,f10.2)", " => Average Intensity of reflections         : ", statistics.average_intensity));
    put(rf::format_line_widened("(a,f10.2)", " => Average sigma for equivalent reflections : ", statistics.average_sigma));
  } else {
    put(" => Average Intensity of reflections         :  no reflections kept");
    put(" => Average sigma for equivalent reflections :  no reflections kept");
  }
}

}  // namespace

// Needs the reflections to have been read, since it prints their number. The three file names
// differ only in the ending: an output code "abc" gives abc.out, abc.int and abc.rej.
void write_listing_head() {
  for (const char* line : Banner) listing(line);
  listing(control_file_given ? " Control file: " + control_file_name : " Control file: interactive");
  listing(" Input   file: " + lsu::trim(settings.input_file));
  listing(" Output  file: " + code() + ".out");
  listing(" Reflex  file: " + code() + ".int");
  listing(" Reject  file: " + code() + ".rej");
  listing("");
  listing("");
  write_format_description();
  listing(rf::format_line("(a,i6)", " => Number of reflections read: ", reflection_count));
}

// Propagation-vector runs show the measured indices with four decimals, since they need not be
// whole, and after the sigma the integer part and arm number that classify_by_star returns through
// its arguments. Other runs show the rounded indices alone.
void write_reflection_line(int position) {
  const Raw_Reflection_Type& r = raw_reflection_table(position);
  if (settings.kvec_given) {
    int ivk = 0;
    vec3<int> H{};
    classify_by_star(r.hkl, ivk, H);
    listing(rf::format_line_widened("(i8,3f8.4,a,2f12.3,a,3i4,i5,i12,f10.4)", position, r.hkl, std::string(18, ' '),
                            r.intensity, r.sigma, "   ", H, ivk, r.numor, r.two_theta));
  } else {
    listing(rf::format_line_widened("(i8,3i4,a,2f12.3,i12,f10.4)", position, rounded(r.hkl), std::string(18, ' '), r.intensity,
                            r.sigma, r.numor, r.two_theta));
  }
}

// The index shown is that of the group's first measurement, as measured, and not the
// representative that asu_index would give. A reader can thus find it again among the lines of
// write_reflection_line.
void write_group_summary(int i) {
  const Independent_Reflection_Type& g = independent_reflection_table(i);
  const vec3<float>& h = raw_reflection_table(g.Ini).hkl;
  if (settings.kvec_given)
    listing(rf::format_line_widened("(a,3f8.4,3i7,2f12.3,a)", "   =>", h, g.NEqv, g.Ini, g.Fin, g.intensity, g.sigma,
                            dubious_text(g)));
  else
    listing(rf::format_line_widened("(a,3i4,i4,2i7,2f12.3,a)", "   =>   ", rounded(h), g.NEqv, g.Ini, g.Fin, g.intensity,
                            g.sigma, dubious_text(g)));
  listing("");
}

// The columns are those of the rejects of write_flipping_ratio, so both kinds line up in the file;
// only the latter end with a reason in words.
void write_absence(int position) {
  const Raw_Reflection_Type& r = raw_reflection_table(position);
  ru::write_line(Reject_Unit, rf::format_line_widened("(3i4,2f12.3,4f8.2,i12)", rounded(r.hkl), r.intensity, r.sigma,
                                              r.two_theta, r.angle1, r.angle2, r.angle3, r.numor));
}

// Merges groups that differ only in the arm they belong to, and scales the mean to F arms. F is
// the whole star when -k is equivalent to k, otherwise half of it, as k and -k are then kept
// apart. Arms that were not measured are made up for by the scaling: with F = 3 and two groups of
// 100 and 110, the result is 210 * 3 / 2 = 315.
void average_domains() {
  const vec3<float> k1 = latx_math_3d::column(group_k.star_arms, 1);
  int F = group_k.star_count;
  if (group_k.minus_k_equivalent) {
    reflex(rf::format_line("(i6,a)", 1, "  ! Number of Propagation vectors (Domain averaged for all k in the star)"));
    write_vector_line(1, k1);
  } else {
    F = group_k.star_count / 2;
    if (settings.hkl_type != 7) {
      reflex(rf::format_line("(i6,a)", 2, "  ! Number of Propagation vectors (Domain averaged: only k,-k)"));
      write_vector_line(1, k1);
      write_vector_line(2, {-k1[0], -k1[1], -k1[2]});
    }
  }
  const int N = independent_count;
  for (int i = 1; i <= N; ++i) {
    int& ivk = independent_reflection_table(i).ivk;
    // With six arms and F = 3, arms 1 to 3 become 1, arms 4 to 6 become 2 and 0 stays 0. This
    // relies on the star listing the k arms in its first half and the -k arms in the second. The
    // table itself is changed, so the pass must run once only: a second one would turn the 2 into
    // 1.
    ivk = ivk > F ? 2 : (ivk >= 1 ? 1 : 0);
  }
  // The array group_of is reused to mark groups already averaged, so its former contents are lost
  // from here on.
  latx::barray1<int>& done = group_of;
  done.fill(0);
  int records = 0;
  for (int Q = 1; Q <= N; ++Q) {
    if (done(Q) != 0) continue;
    const Independent_Reflection_Type& q = independent_reflection_table(Q);
    const float two_theta = raw_reflection_table(q.Ini).two_theta;
    float intensity_sum = q.intensity, sigma_sum = q.sigma, spread = 0.0f;
    int count = 1;
    for (int i = Q + 1; i <= N; ++i) {
      const Independent_Reflection_Type& r = independent_reflection_table(i);
      // Leaving the loop here is right only if the groups are in order of two-theta, since a later
      // match would be missed otherwise. The distance is measured from the first group Q, not from
      // the previous one, so the window of 0.4 does not drift along the list.
      if (std::abs(two_theta - raw_reflection_table(r.Ini).two_theta) > 0.4f) break;
      if (r.hkl != q.hkl || r.ivk != q.ivk) continue;
      done(i) = 1;
      ++count;
      intensity_sum += r.intensity;
      sigma_sum += r.sigma;
      // Deviations are taken from the first group of the set, not from the mean, so a set of one
      // has a spread of zero.
      spread += std::abs(q.intensity - r.intensity);
    }
    done(Q) = 1;
    ++records;
    const float intensity = intensity_sum * float(F) / float(count);
    const float sigma = sigma_sum * float(F) / float(count);
    // F and count cancel, leaving 100 * spread / intensity_sum. For 100, 110 and 90 the spread is
    // 10 + 10 = 20 and the sum 300, which gives 6.67 percent.
    const float relative_spread = 100.0f * (spread * float(F) / float(count)) / intensity;
    const Raw_Reflection_Type& first = raw_reflection_table(q.Ini);
    // Type 7 keeps to the columns of its own format plus the mark; the other types also carry the
    // spread and the number of groups averaged. The mark is that of the first group only.
    if (settings.hkl_type == 7)
      write_k_record(q.hkl, q.ivk, intensity, sigma, first, dubious_text(q));
    else
      write_k_record(q.hkl, q.ivk, intensity, sigma, first,
                     std::string(5, ' ') + rf::format_line_widened("(f8.2,i5,a)", relative_spread, count, dubious_text(q)));
  }
  screen(rf::format_line("(a,i6)", " => Number of domain-averaged reflections    : ", records));
}

// The order of the tests decides when several settings are on: powder wins over propagation
// vectors, and these over twins.
void write_reflection_file() {
  // The columns of the intensities and sigmas: the means and sigmas of the
  // groups, and the domain averages that take them up to the number of arms.
  std::vector<float> values;
  const float factor = settings.kvec_given && settings.k_domains ? float(std::max(group_k.star_count, 1)) : 1.0f;
  for (int i = 1; i <= independent_count; ++i) {
    const Independent_Reflection_Type& g = independent_reflection_table(i);
    values.insert(values.end(), {g.intensity * factor, g.sigma * factor});
  }
  // Both edits must be set before any writer runs, because headers and records build their formats
  // from them and have to agree. They start from the same values, but six decimals need more room:
  // 12345.500000 widens the ratio column to f13.6 and leaves the intensity column at F14.4.
  intensity_edit = column_edit('F', 14, 4, values);
  ratio_edit = column_edit('f', 10, 6, values);
  // Done before the first record, so that a run with a value too wide stops without writing part
  // of them.
  if (settings.hkl_type == 7) check_sxd_columns();
  if (settings.powder)
    write_powder_form();
  else if (settings.kvec_given)
    write_propagation_vector_form();
  else if (settings.twin)
    write_twin_form();
  else
    write_plain_form();
}

// Call it after write_reflection_file, which is where flipping ratios without a scattering vector
// are counted. That line appears only when there are some, and the two domain lines only in twin
// runs.
void write_summary() {
  summary_lines(listing);
  summary_lines(screen);
  if (zero_vector_count > 0) {
    const std::string line = rf::format_line(
        "(a,i10)", " => Flipping ratios rejected without scattering vector (gamma = nu = 0): ", zero_vector_count);
    listing(line);
    screen(line);
  }
  if (!settings.twin) return;
  // With no rejected reflection the average is given as zero instead of dividing by zero.
  const float average = twin_rejected_count >= 1 ? twin_rejected_sum / float(twin_rejected_count) : 0.0f;
  const std::string count_line =
      rf::format_line("(a,i10)", " => Number of domain rejected reflections    : ", twin_rejected_count);
  const std::string average_line =
      rf::format_line_widened("(a,f10.2)", " => Average intensity of domain rejected ref.: ", average);
  listing(count_line);
  screen(count_line);
  listing(average_line);
  screen(average_line);
}

}  // namespace corrinta_reduction
