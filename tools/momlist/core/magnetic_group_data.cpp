// Reading the text data base of the magnetic space groups, and the binary
// cache of its tables.
//
// The text file is read entry by entry, list-directed: an entry starts on a
// new line, takes its values in order (over further lines when a line runs
// out) and ignores the rest of its last line. Counts beyond the limits of the
// tables are refused, so nothing is stored outside them.

#include "magnetic_group_data.h"

#include <vector>

#include "latx_string_utilities.h"
#include "runtime_io.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace magnetic_group_data {

namespace {

namespace strings = latx_string_utilities;

// The text data base and the cache have a unit number each. Reader and Cache hold no file of their
// own and go through these two numbers, so the unit has to be open before their first call.
constexpr int data_unit = 31;
constexpr int cache_unit = 32;

// A reading failure: the message is kept and the reading stops.
struct Reader {
  // Empty as long as nothing has failed; read_magnetic_tables hands it to the caller as the
  // message.
  std::string failure;

  // Keeps the first message and ignores later ones, so the cause nearest to the bad entry is
  // reported. It returns false in every case, which lets a caller stop with "return in.fail(...)".
  bool fail(std::string text) {
    if (failure.empty()) failure = std::move(text);
    return false;
  }

  // Reads one list-directed entry straight into the caller's variables. After false some of them
  // may already have been changed, so the caller must give up the group and not use them.
  template <class... Items>
  bool entry(std::string_view what, Items&&... items) {
    std::string iomsg;
    const int status = runtime_io::read_list(data_unit, &iomsg, items...);
    if (status == runtime_iostat::iostat_ok) return true;
    // A negative status means that the file ended, a positive one that the values could not be
    // read.
    return fail(status < 0 ? "Unexpected end of the data base " + database_path + " reading " + std::string(what)
                           : "Error in the data base " + database_path + " reading " + std::string(what));
  }

  // An entry of count values; an empty one still takes a line.
  bool list(std::string_view what, std::vector<int>& values, int count, int width) {
    // Sets the length that the entry has to fill: 8 operators of 6 values make one entry of 48
    // integers. The count must have passed count() before, since a negative one would turn into a
    // huge size here. Values left from the previous list are overwritten.
    values.assign(static_cast<std::size_t>(count) * width, 0);
    if (count > 0) return entry(what, values);
    // With a count of zero there is nothing to store, but the line is consumed all the same;
    // otherwise the next entry would start one line too early.
    std::string skipped;
    if (runtime_units::read_line(data_unit, skipped) == runtime_iostat::iostat_ok) return true;
    return fail("Unexpected end of the data base " + database_path + " reading " + std::string(what));
  }

  // Reads a count and accepts 0 to limit, both included: 96 operators pass, 97 stop the reading.
  // The value is stored before it is tested, so n must not be used after false.
  bool count(std::string_view what, int& n, int limit) {
    if (!entry(what, n)) return false;
    if (n >= 0 && n <= limit) return true;
    return fail("Error in the data base " + database_path + ": " + std::string(what) + " " + std::to_string(n) +
                " is beyond the limit " + std::to_string(limit));
  }
};

template <class T>
latx::barray1<T> numbered(int n) {
  return latx::barray1<T>(n);
}

// Spreads a flat list of six integers per operator over four parallel arrays: rotation number,
// three shift numerators, their common denominator and the time reversal sign. The list must hold
// 6 n values.
void unpack_operators(const std::vector<int>& v, int n, latx::barray1<int>& rotation, latx::barray1<vec3<int>>& shift,
                      latx::barray1<int>& denom, latx::barray1<int>& reversal) {
  // The arrays get the length of this group and not the limit, so an index above n lies outside
  // them.
  rotation = numbered<int>(n);
  shift = numbered<vec3<int>>(n);
  denom = numbered<int>(n);
  reversal = numbered<int>(n);
  for (int k = 1; k <= n; ++k) {
    // Operators count from 1 and the list from 0: operator 2 starts at v[6], with its shift in
    // v[7] to v[9], the denominator in v[10] and the reversal in v[11].
    const int* o = &v[static_cast<std::size_t>(k - 1) * 6];
    rotation(k) = o[0];
    shift(k) = {o[1], o[2], o[3]};
    denom(k) = o[4];
    reversal(k) = o[5];
  }
}

// The same for translations, with four integers each: translation 3 takes its numerators from v[8]
// to v[10] and its denominator from v[11].
void unpack_translations(const std::vector<int>& v, int n, latx::barray1<vec3<int>>& translation,
                         latx::barray1<int>& denom) {
  translation = numbered<vec3<int>>(n);
  denom = numbered<int>(n);
  for (int k = 1; k <= n; ++k) {
    const int* t = &v[static_cast<std::size_t>(k - 1) * 4];
    translation(k) = {t[0], t[1], t[2]};
    denom(k) = t[3];
  }
}

// Entries of one description: operator count, operators, translation count,
// translations, site count, and per site its header and positions.
bool read_description(Reader& in, Magnetic_Group_Record& g, bool og) {
  // One buffer serves both lists; list() resizes and clears it each time.
  std::vector<int> values;
  // Both descriptions store into this one field, and for type 4 the OG pass comes last. Later
  // loops use the count for the BNS arrays as well, which relies on the two descriptions having
  // equally many operators.
  if (!in.count("the operator count", g.operator_count, max_operators)) return false;
  if (!in.list("the operators", values, g.operator_count, 6)) return false;
  if (og)
    unpack_operators(values, g.operator_count, g.og_operator_rotation, g.og_operator_shift, g.og_operator_shift_denom,
                     g.og_operator_reversal);
  else
    unpack_operators(values, g.operator_count, g.bns_operator_rotation, g.bns_operator_shift,
                     g.bns_operator_shift_denom, g.bns_operator_reversal);

  // A reference to the field of the description being read, so that count() fills the record
  // directly.
  int& n_translations = og ? g.og_translation_count : g.bns_translation_count;
  if (!in.count("the lattice translation count", n_translations, max_translations)) return false;
  if (!in.list("the lattice translations", values, n_translations, 4)) return false;
  if (og)
    unpack_translations(values, n_translations, g.og_translation, g.og_translation_denom);
  else
    unpack_translations(values, n_translations, g.bns_translation, g.bns_translation_denom);

  if (!in.count("the Wyckoff site count", g.site_count, max_sites)) return false;
  g.site_orbit_size = numbered<int>(g.site_count);
  g.site_multiplicity = numbered<int>(g.site_count);
  g.site_letter = latx::barray1<char>(g.site_count);
  // The positions are collected in local tables and moved into the record once the whole
  // description has been read. They have max_positions rows for every site; rows beyond the orbit
  // size of a site carry no data.
  latx::barray2<vec3<int>> shift(max_positions, g.site_count);
  latx::barray2<int> denom(max_positions, g.site_count);
  latx::barray2<mat3<int>> xyz(max_positions, g.site_count), moment(max_positions, g.site_count);
  for (int s = 1; s <= g.site_count; ++s) {
    std::string letter(1, ' ');
    if (!in.entry("a Wyckoff site", g.site_orbit_size(s), g.site_multiplicity(s), letter)) return false;
    // This test has to come before the loop below, which uses the orbit size as a row index into
    // tables of max_positions rows.
    if (g.site_orbit_size(s) < 0 || g.site_orbit_size(s) > max_positions)
      return in.fail("Error in the data base " + database_path + ": a Wyckoff site of " +
                     std::to_string(g.site_orbit_size(s)) + " positions");
    g.site_letter(s) = letter[0];
    for (int p = 1; p <= g.site_orbit_size(s); ++p)
      if (!in.entry("a Wyckoff position", shift(p, s), denom(p, s), xyz(p, s).e, moment(p, s).e)) return false;
  }
  if (og) {
    g.og_site_shift = std::move(shift);
    g.og_site_shift_denom = std::move(denom);
    g.og_site_xyz = std::move(xyz);
    g.og_site_moment = std::move(moment);
  } else {
    g.bns_site_shift = std::move(shift);
    g.bns_site_shift_denom = std::move(denom);
    g.bns_site_xyz = std::move(xyz);
    g.bns_site_moment = std::move(moment);
  }
  return true;
}

// Reads one group in the fixed order of the data base: numbers and symbols, type, transformation
// (type 4), BNS description, OG description (type 4). The reset comes first, so that nothing of an
// earlier load survives in fields that this type does not fill.
bool read_group(Reader& in, Magnetic_Group_Record& g) {
  g = Magnetic_Group_Record{};
  if (!in.entry("the numbers and symbols of a group", g.bns_number_parts, g.bns_number_text, g.bns_symbol,
                g.og_number_parts, g.og_number_text, g.og_symbol))
    return false;
  if (!in.entry("the group type", g.group_type)) return false;
  if (g.group_type == 4 &&
      !in.entry("the OG-BNS transformation", g.og_to_bns_matrix.e, g.og_to_bns_shift, g.og_to_bns_shift_denom))
    return false;
  if (!read_description(in, g, false)) return false;
  // Types 1 to 3 end here successfully without touching the file; reading on would swallow the
  // entries of the next group.
  return g.group_type != 4 || read_description(in, g, true);
}

// Fills entries 1 to n of tables that must already have that size. Each entry carries its own
// number, which must equal its place, because the groups refer to point operators by number: a
// third entry numbered 4 stops the reading with numbering_message.
bool read_point_operators(Reader& in, int n, latx::barray1<std::string>& label, latx::barray1<std::string>& text,
                          latx::barray1<mat3<int>>& matrix, const char* numbering_message) {
  for (int i = 1; i <= n; ++i) {
    int number = 0;
    label(i) = std::string(8, ' ');
    text(i) = std::string(10, ' ');
    if (!in.entry("the point operators", number, label(i), text(i), matrix(i).e)) return false;
    if (number != i) return in.fail(numbering_message);
  }
  return true;
}

// ---------------------------------------------------------------- the cache

struct Cache {
  // Once false it stays false, and put and get then do nothing. A sequence of calls can therefore
  // run unchecked and be judged at the end, but a value must not serve as a size or an index
  // before ok has been tested.
  bool ok = true;

  template <class... Items>
  void put(const Items&... items) {
    if (ok) ok = runtime_units::write_items(cache_unit, items...) == runtime_iostat::iostat_ok;
  }
  template <class... Items>
  void get(Items&&... items) {
    if (ok) ok = runtime_units::read_items(cache_unit, items...) == runtime_iostat::iostat_ok;
  }
};

// A count read back from the cache, checked against its limit.
void get_count(Cache& c, int& n, int limit) {
  // The range is tested only after a successful read, as n means nothing after a failed one. A bad
  // count clears ok and so ends the whole reading.
  c.get(n);
  if (c.ok && (n < 0 || n > limit)) c.ok = false;
}

void put_operators(Cache& c, int n, const latx::barray1<int>& rotation, const latx::barray1<vec3<int>>& shift,
                   const latx::barray1<int>& denom, const latx::barray1<int>& reversal) {
  // The count goes first, because get_operators needs it to size its arrays before the operators
  // arrive.
  c.put(n);
  for (int k = 1; k <= n; ++k) c.put(rotation(k), shift(k), denom(k), reversal(k));
}

void get_operators(Cache& c, int& n, latx::barray1<int>& rotation, latx::barray1<vec3<int>>& shift,
                   latx::barray1<int>& denom, latx::barray1<int>& reversal) {
  get_count(c, n, max_operators);
  // Leaving here keeps a count that was refused from being used as an array size.
  if (!c.ok) return;
  rotation = numbered<int>(n);
  shift = numbered<vec3<int>>(n);
  denom = numbered<int>(n);
  reversal = numbered<int>(n);
  for (int k = 1; k <= n; ++k) c.get(rotation(k), shift(k), denom(k), reversal(k));
}

void put_translations(Cache& c, int n, const latx::barray1<vec3<int>>& t, const latx::barray1<int>& denom) {
  c.put(n);
  for (int k = 1; k <= n; ++k) c.put(t(k), denom(k));
}

void get_translations(Cache& c, int& n, latx::barray1<vec3<int>>& t, latx::barray1<int>& denom) {
  get_count(c, n, max_translations);
  if (!c.ok) return;
  t = numbered<vec3<int>>(n);
  denom = numbered<int>(n);
  for (int k = 1; k <= n; ++k) c.get(t(k), denom(k));
}

// Writes the count, then for each site its header followed by its positions. Only the positions in
// use go out: a site with 4 positions writes 4, not max_positions of them.
void put_sites(Cache& c, const Magnetic_Group_Record& g, const latx::barray2<vec3<int>>& shift,
               const latx::barray2<int>& denom, const latx::barray2<mat3<int>>& xyz,
               const latx::barray2<mat3<int>>& moment) {
  c.put(g.site_count);
  for (int s = 1; s <= g.site_count; ++s) {
    c.put(g.site_orbit_size(s), g.site_multiplicity(s), g.site_letter(s));
    for (int p = 1; p <= g.site_orbit_size(s); ++p) c.put(shift(p, s), denom(p, s), xyz(p, s).e, moment(p, s).e);
  }
}

void get_sites(Cache& c, Magnetic_Group_Record& g, latx::barray2<vec3<int>>& shift, latx::barray2<int>& denom,
               latx::barray2<mat3<int>>& xyz, latx::barray2<mat3<int>>& moment) {
  get_count(c, g.site_count, max_sites);
  if (!c.ok) return;
  g.site_orbit_size = numbered<int>(g.site_count);
  g.site_multiplicity = numbered<int>(g.site_count);
  g.site_letter = latx::barray1<char>(g.site_count);
  shift = latx::barray2<vec3<int>>(max_positions, g.site_count);
  denom = latx::barray2<int>(max_positions, g.site_count);
  xyz = latx::barray2<mat3<int>>(max_positions, g.site_count);
  moment = latx::barray2<mat3<int>>(max_positions, g.site_count);
  // The loop also stops on a failure, since the orbit size of a site that was not read cannot
  // bound the inner loop.
  for (int s = 1; s <= g.site_count && c.ok; ++s) {
    c.get(g.site_orbit_size(s), g.site_multiplicity(s), g.site_letter(s));
    if (c.ok && (g.site_orbit_size(s) < 0 || g.site_orbit_size(s) > max_positions)) c.ok = false;
    for (int p = 1; c.ok && p <= g.site_orbit_size(s); ++p) c.get(shift(p, s), denom(p, s), xyz(p, s).e, moment(p, s).e);
  }
}

template <class Text>
void put_point_operators(Cache& c, int n, const latx::barray1<Text>& label, const latx::barray1<Text>& text,
                         const latx::barray1<mat3<int>>& matrix) {
  // The texts are brought to 8 and 10 characters, the lengths that get_point_operators prepares
  // before reading. The two sides have to change together.
  for (int i = 1; i <= n; ++i)
    c.put(i, strings::fit_width(label(i), 8), strings::fit_width(text(i), 10), matrix(i).e);
}

void get_point_operators(Cache& c, int n, latx::barray1<std::string>& label, latx::barray1<std::string>& text,
                         latx::barray1<mat3<int>>& matrix) {
  for (int i = 1; i <= n && c.ok; ++i) {
    int number = 0;
    label(i) = std::string(8, ' ');
    text(i) = std::string(10, ' ');
    c.get(number, label(i), text(i), matrix(i).e);
  }
}

}  // namespace

// Fills the point operators and then the groups from the text file. The length of message on entry
// is an input: it sets the width of the answer. After a failure the groups read so far stay in the
// tables, so they may be used only when ok is true.
void read_magnetic_tables(std::string_view path, bool& ok, std::string& message) {
  // The message blank-padded to the caller's width; a longer one is kept whole (the
  // path of the data base among it).
  const std::size_t width = message.size();
  const auto give = [&](std::string text) {
    message = text.size() < width ? strings::fit_width(text, width) : text;
  };
  // Stays false until the last entry has been read, so the early return below already reports a
  // failure.
  ok = false;
  give("");
  // Set before the file is opened, because the messages of the opening and of Reader name this
  // path.
  database_path = std::string(path);
  if (runtime_units::open(data_unit, path, {.status = "old", .action = "read"}) != runtime_iostat::iostat_ok) {
    give("     Error opening the data base: " + database_path);
    return;
  }
  Reader in;
  // The nonhexagonal operators must come first, as in the file. The && here and the test in the
  // loop below stop at the first failure, with the file closed in either case.
  bool read = read_point_operators(in, n_nonhex_operators, nonhex_rotation_label, nonhex_rotation_text,
                                   nonhex_rotation_matrix, "Error in numbering of nonhexagonal point operators") &&
              read_point_operators(in, n_hex_operators, hex_rotation_label, hex_rotation_text, hex_rotation_matrix,
                                   "Error in numbering of hexagonal point operators");
  for (int g = 1; read && g <= n_magnetic_groups; ++g) read = read_group(in, magnetic_groups(g));
  runtime_units::close(data_unit);
  ok = read;
  if (!read) give(in.failure);
}

void load_magnetic_tables(bool& ok, std::string& message) {
  const std::size_t width = message.size();
  ok = false;
  message = std::string(width, ' ');
  // The suite's folder: QUARVEL, or else the suite's data folder (the install's, or the build tree's).
  std::string root = strings::trim(runtime_system::get_environment_variable("QUARVEL").value_or(""));
  // A variable that is unset, empty or blank counts as missing, and the suite's data folder takes
  // its place.
  if (root.empty()) root = runtime_system::suite_data_directory();
  if (root.empty()) {
    runtime_units::write_line(6, " => The QUARVEL environment variable is not defined!");
    runtime_units::write_line(6, "    This is needed for localizing the data base: magnetic_data.txt");
    runtime_units::write_line(6, "    that should be within the %QUARVEL%/Docs directory");
    const std::string text = "The environment variable QUARVEL, pointing to the directory where the Quarvel Suite "
                             "is installed, needs to be defined";
    message = width > 0 ? strings::fit_width(text, width) : text;
    return;
  }
  // The root is not empty here, so back() is valid. A root "/opt/q" gets a slash and gives
  // "/opt/q/Docs/magnetic_data.txt"; "/opt/q/" is used as it stands.
  const bool separator = root.back() == '/' || root.back() == '\\';
  read_magnetic_tables(root + (separator ? "" : "/") + "Docs/magnetic_data.txt", ok, message);
}

// Writes the tables as a plain sequence of values without tags. read_magnetic_cache has to take
// them in exactly this order and with the same types and text lengths, so a change here needs the
// matching change there.
bool write_magnetic_cache() {
  if (runtime_units::open(cache_unit, "magnetic_data.bin", {.status = "replace", .access = "stream"}) !=
      runtime_iostat::iostat_ok)
    return false;
  Cache c;
  put_point_operators(c, n_nonhex_operators, nonhex_rotation_label, nonhex_rotation_text, nonhex_rotation_matrix);
  put_point_operators(c, n_hex_operators, hex_rotation_label, hex_rotation_text, hex_rotation_matrix);
  for (int n = 1; n <= n_magnetic_groups; ++n) {
    const Magnetic_Group_Record& g = magnetic_groups(n);
    // The widths 12 and 14 are those of the blank texts in a fresh Magnetic_Group_Record, into
    // which the cache is read back.
    c.put(g.bns_number_parts, strings::fit_width(g.bns_number_text, 12), strings::fit_width(g.bns_symbol, 14),
          g.og_number_parts, strings::fit_width(g.og_number_text, 12), strings::fit_width(g.og_symbol, 14),
          g.group_type);
    if (g.group_type == 4) c.put(g.og_to_bns_matrix.e, g.og_to_bns_shift, g.og_to_bns_shift_denom);
    put_operators(c, g.operator_count, g.bns_operator_rotation, g.bns_operator_shift, g.bns_operator_shift_denom,
                  g.bns_operator_reversal);
    put_translations(c, g.bns_translation_count, g.bns_translation, g.bns_translation_denom);
    put_sites(c, g, g.bns_site_shift, g.bns_site_shift_denom, g.bns_site_xyz, g.bns_site_moment);
    // The OG part repeats the operator count and the site table, as in the text data base, so that
    // the same helpers serve both descriptions.
    if (g.group_type == 4) {
      put_operators(c, g.operator_count, g.og_operator_rotation, g.og_operator_shift, g.og_operator_shift_denom,
                    g.og_operator_reversal);
      put_translations(c, g.og_translation_count, g.og_translation, g.og_translation_denom);
      put_sites(c, g, g.og_site_shift, g.og_site_shift_denom, g.og_site_xyz, g.og_site_moment);
    }
  }
  // The file is closed first, whatever the state of c; a failure while closing makes the result
  // false too.
  return runtime_units::close(cache_unit) == runtime_iostat::iostat_ok && c.ok;
}

// The counterpart of write_magnetic_cache. It overwrites the tables as it goes, so after false
// they hold a mixture and must be loaded again before use.
bool read_magnetic_cache() {
  if (runtime_units::open(cache_unit, "magnetic_data.bin", {.status = "old", .access = "stream", .action = "read"}) !=
      runtime_iostat::iostat_ok)
    return false;
  Cache c;
  get_point_operators(c, n_nonhex_operators, nonhex_rotation_label, nonhex_rotation_text, nonhex_rotation_matrix);
  get_point_operators(c, n_hex_operators, hex_rotation_label, hex_rotation_text, hex_rotation_matrix);
  for (int n = 1; n <= n_magnetic_groups && c.ok; ++n) {
    Magnetic_Group_Record& g = magnetic_groups(n);
    // Besides clearing old data, the reset gives the four texts the lengths at which they were
    // written.
    g = Magnetic_Group_Record{};
    c.get(g.bns_number_parts, g.bns_number_text, g.bns_symbol, g.og_number_parts, g.og_number_text, g.og_symbol,
          g.group_type);
    if (g.group_type == 4) c.get(g.og_to_bns_matrix.e, g.og_to_bns_shift, g.og_to_bns_shift_denom);
    get_operators(c, g.operator_count, g.bns_operator_rotation, g.bns_operator_shift, g.bns_operator_shift_denom,
                  g.bns_operator_reversal);
    get_translations(c, g.bns_translation_count, g.bns_translation, g.bns_translation_denom);
    get_sites(c, g, g.bns_site_shift, g.bns_site_shift_denom, g.bns_site_xyz, g.bns_site_moment);
    // The type decides whether an OG part follows; it is consulted only while the reading is still
    // sound.
    if (c.ok && g.group_type == 4) {
      get_operators(c, g.operator_count, g.og_operator_rotation, g.og_operator_shift, g.og_operator_shift_denom,
                    g.og_operator_reversal);
      get_translations(c, g.og_translation_count, g.og_translation, g.og_translation_denom);
      get_sites(c, g, g.og_site_shift, g.og_site_shift_denom, g.og_site_xyz, g.og_site_moment);
    }
  }
  runtime_units::close(cache_unit);
  return c.ok;
}

}  // namespace magnetic_group_data
