// Writing: the fields of the data edit descriptors, the record writer that
// lays them out by a format, and the list-directed writer.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime_format.h"
#include "runtime_format_fields.h"

namespace runtime_format {

namespace {

constexpr int max_digits = 800;  // beyond this a double's decimal expansion is all zeros

void stars(std::string& out, int w) { out.assign(w > 0 ? static_cast<std::size_t>(w) : 1, '*'); }

// `text` right-justified in w columns; w = 0 keeps the text as it is.
void justify(std::string& out, std::string_view text, int w) {
  if (w <= 0) {
    out.assign(text);
  } else if (static_cast<int>(text.size()) > w) {
    stars(out, w);
  } else {
    out.assign(static_cast<std::size_t>(w) - text.size(), ' ');
    out.append(text);
  }
}

const char* sign_text(double x, bool plus) { return std::signbit(x) ? "-" : plus ? "+" : ""; }

// Infinity or NaN in w columns: "Infinity" where it fits, else "Inf".
void special_field(std::string& out, double x, int w, bool plus) {
  if (std::isnan(x)) {
    if (w > 0 && w < 3) return stars(out, w);
    return justify(out, "NaN", w);
  }
  std::string sign = sign_text(x, plus);
  if (w == 0) return justify(out, sign + "Inf", 0);
  if (w >= static_cast<int>(sign.size()) + 8) return justify(out, sign + "Infinity", w);
  if (w >= static_cast<int>(sign.size()) + 3) return justify(out, sign + "Inf", w);
  if (w == 3 && sign == "+") return justify(out, "Inf", w);
  stars(out, w);
}

// The digits of ax > 0 rounded to sig significant digits (nearest, ties to even):
// ax is about 0.d1d2... x 10^e10; returns e10. Zero gives zeros and 0.
int significant(double ax, int sig, std::string& digits) {
  if (ax == 0.0) {
    digits.assign(static_cast<std::size_t>(sig), '0');
    return 0;
  }
  const int asked = std::min(sig, max_digits);
  char buffer[max_digits + 16];
  const int n = static_cast<int>(
      std::to_chars(buffer, buffer + sizeof buffer, ax, std::chars_format::scientific, asked - 1).ptr - buffer);
  digits.clear();
  int i = 0;
  for (; i < n && buffer[i] != 'e'; ++i)
    if (buffer[i] != '.') digits += buffer[i];
  digits.resize(static_cast<std::size_t>(sig), '0');
  int exponent = 0;
  std::from_chars(buffer + i + 1 + (buffer[i + 1] == '+'), buffer + n, exponent);
  return exponent + 1;
}

// Whether the significant digits 0.d1d2... exceed one half, a tie counting as
// not (ties go to the even neighbour, here 0). 25 digits of a double decide: a
// double that is not exactly a tie differs from it in the first 17.
bool above_half(const std::string& digits) {
  if (digits[0] != '5') return digits[0] > '5';
  return digits.find_first_not_of('0', 1) != std::string::npos;
}

// ax x 10^k rounded to d decimals: the integer digits without leading zeros
// (empty for a value below 1) and the d decimal digits.
void fixed_digits(double ax, int k, int d, std::string& int_part, std::string& frac) {
  const int p = d + k;  // decimals of ax that survive the rounding
  std::string all;      // digits of ax, with the point after `point` of them
  int point = 0;
  if (p >= 0) {
    const int kept = std::min(p, max_digits + 330);
    // 309 integer digits, the point and the decimals hold every double
    all.resize(static_cast<std::size_t>(kept) + 312);
    const char* end = std::to_chars(all.data(), all.data() + all.size(), ax, std::chars_format::fixed, kept).ptr;
    all.resize(static_cast<std::size_t>(end - all.data()));
    const int n = static_cast<int>(all.size());
    const auto dot = all.find('.');
    point = dot == std::string::npos ? n : static_cast<int>(dot);
    if (dot != std::string::npos) all.erase(dot, 1);
    all.append(static_cast<std::size_t>(p - kept), '0');
  } else {
    // Rounding to a multiple of 10^-p, which is sig = e10 + p significant digits.
    std::string probe;
    const int e10 = significant(ax, 25, probe);
    const int sig = e10 + p;
    if (sig >= 1) {
      const int e = significant(ax, sig, all);
      all.append(static_cast<std::size_t>(e - sig), '0');
      point = static_cast<int>(all.size());
    } else if (sig == 0 && above_half(probe)) {
      // ax lies in [0.1, 1) x 10^-p and rounds up to one unit 10^-p.
      all = "1" + std::string(static_cast<std::size_t>(-p), '0');
      point = 1 - p;
    } else {
      all = "0";
      point = 1;
    }
  }
  point += k;
  if (point < 0) {
    all.insert(0, static_cast<std::size_t>(-point), '0');
    point = 0;
  }
  if (point > static_cast<int>(all.size())) all.append(static_cast<std::size_t>(point) - all.size(), '0');
  const auto lead = std::min(all.find_first_not_of('0'), static_cast<std::size_t>(point));
  int_part.assign(all, lead, static_cast<std::size_t>(point) - lead);
  frac.assign(all, static_cast<std::size_t>(point), static_cast<std::size_t>(d));
}

// 10^0 to 10^19, the powers of ten of 64 bits.
constexpr auto powers_of_ten = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// The same powers in double, all exact.
constexpr auto decimal_powers = [] {
  std::array<double, 20> p{};
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<double>(powers_of_ten[i]);
  return p;
}();

// The largest m whose m 10^d fits in 64 bits, for d = 0 to 19.
constexpr auto largest_multiplicand = [] {
  std::array<std::uint64_t, 20> l{};
  for (std::size_t i = 0; i < l.size(); ++i) l[i] = ~std::uint64_t{0} / powers_of_ten[i];
  return l;
}();

// ax x 10^d (finite ax >= 0, 0 <= d <= 19) rounded to an integer from the
// exact binary value of ax (nearest, ties to even), in integer arithmetic:
// ax = m 2^e with m below 2^53, so m 10^d is below 2^117. False when the
// result does not fit in 64 bits.
[[gnu::noinline]] bool exact_scaled_integer(double ax, int d, std::uint64_t& q) {
  const auto bits = std::bit_cast<std::uint64_t>(ax);
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;  // a subnormal: m 2^-1074
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  if (m == 0) {
    q = 0;
    return true;
  }
  // Without its trailing zero bits m is short for most values (a float's at
  // most 24 bits), so that m 10^d and its rounding mostly fit in 64 bits.
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  if (e < 0 && e > -64 && m <= largest_multiplicand[static_cast<std::size_t>(d)]) {
    const std::uint64_t n = m * powers_of_ten[static_cast<std::size_t>(d)];
    const int s = -e;
    std::uint64_t r = n >> s;
    const std::uint64_t rest = n & ((std::uint64_t{1} << s) - 1);
    const std::uint64_t half = std::uint64_t{1} << (s - 1);
    if (rest > half || (rest == half && (r & 1) != 0)) ++r;
    q = r;
    return true;
  }
  if (e >= 0 && e < 64 && m <= largest_multiplicand[static_cast<std::size_t>(d)]) {
    const std::uint64_t n = m * powers_of_ten[static_cast<std::size_t>(d)];
    if (e > 0 && (n >> (64 - e)) != 0) return false;
    q = n << e;
    return true;
  }
  using u128 = unsigned __int128;
  const u128 n = static_cast<u128>(m) * powers_of_ten[static_cast<std::size_t>(d)];
  u128 r = 0;
  if (m == 0) {
    r = 0;
  } else if (e >= 0) {
    if (e > 11) return false;  // m >= 2^52, so m 2^e >= 2^64
    r = n << e;
  } else if (-e >= 118) {
    r = 0;  // below one half
  } else {
    const int s = -e;
    r = n >> s;
    const u128 rest = n - (r << s);
    const u128 half = static_cast<u128>(1) << (s - 1);
    if (rest > half || (rest == half && (r & 1) != 0)) ++r;
  }
  if ((r >> 64) != 0) return false;
  q = static_cast<std::uint64_t>(r);
  return true;
}

// The same, mostly in one multiplication. Below 2^52 every half unit is a
// double, and rounding the product to double never carries it across one:
// the product's fraction then rounds as the exact value's does, except when
// it is one half exactly, which the exact route settles.
// y (a non-negative product below 2^52) rounded to units in q; false, with q
// untouched, when its fraction is one half exactly.
template <class U>
[[gnu::always_inline]] inline bool rounded_units(double y, U& q) {
  const auto t = static_cast<U>(y);
  const double f = y - static_cast<double>(t);  // exact
  if (f == 0.5) return false;
  q = t + (f > 0.5 ? 1 : 0);
  return true;
}

[[gnu::always_inline]] inline bool scaled_integer(double ax, int d, std::uint64_t& q) {
  if (const double y = ax * decimal_powers[static_cast<std::size_t>(d)]; y < 0x1p52 && rounded_units(y, q)) return true;
  return exact_scaled_integer(ax, d, q);
}

// "00" to "99", the decimal digits of 0 to 99.
constexpr auto digit_pairs_table = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();
constexpr const char* digit_pairs = digit_pairs_table.data();

// The usual Fw.d field (no scale factor, finite x, d <= 19, x 10^d below
// 2^64) laid out from the rounded integer, before justification, right to
// left so that it ends at `end`: its first character, or nullptr when the
// value takes the general route. At most fixed_text_size characters.
constexpr std::size_t fixed_text_size = 48;  // sign, 20 integer digits, the point and 19 decimals
// The d decimals of q, the point and the integer digits of q (none for a
// zero), written right to left two digits at a time so that they end at t.
template <class U>
[[gnu::always_inline]] inline char* point_digits(char* t, U q, int d) {
  for (; d >= 2; d -= 2, q /= 100) std::memcpy(t -= 2, digit_pairs + 2 * (q % 100), 2);
  if (d == 1) {
    *--t = static_cast<char>('0' + q % 10);
    q /= 10;
  }
  *--t = '.';
  for (; q >= 100; q /= 100) std::memcpy(t -= 2, digit_pairs + 2 * (q % 100), 2);
  if (q >= 10)
    std::memcpy(t -= 2, digit_pairs + 2 * q, 2);
  else if (q != 0)
    *--t = static_cast<char>('0' + q);
  return t;
}

// Before the digits at t: the zero before the point where the field has room
// for it (always in F.0; in F0.d only with keep_zero), then the sign.
[[gnu::always_inline]] inline char* zero_and_sign(char* t, int w, int d, bool negative, bool plus, bool keep_zero) {
  const int sign_length = negative || plus ? 1 : 0;
  if (*t == '.' && (d == 0 || (w == 0 ? keep_zero : sign_length + 1 + d < w))) *--t = '0';
  if (negative)
    *--t = '-';
  else if (plus)
    *--t = '+';
  return t;
}

[[gnu::always_inline]] inline char* fixed_text(char* end, double x, int w, int d, bool plus, bool keep_zero) {
  std::uint64_t q = 0;
  if (d < 0 || d > 19 || !std::isfinite(x) || !scaled_integer(std::fabs(x), d, q)) return nullptr;
  // Most fields hold below 2^32 units, whose digits 32-bit arithmetic gives;
  // for the usual decimals with the count of decimal pairs unrolled.
  char* t = nullptr;
  if (q > 0xffffffffu) {
    t = point_digits(end, q, d);
  } else {
    const auto q32 = static_cast<std::uint32_t>(q);
    switch (d) {
      case 0: t = point_digits(end, q32, 0); break;
      case 1: t = point_digits(end, q32, 1); break;
      case 2: t = point_digits(end, q32, 2); break;
      case 3: t = point_digits(end, q32, 3); break;
      case 4: t = point_digits(end, q32, 4); break;
      case 5: t = point_digits(end, q32, 5); break;
      case 6: t = point_digits(end, q32, 6); break;
      default: t = point_digits(end, q32, d); break;
    }
  }
  return zero_and_sign(t, w, d, std::signbit(x), plus, keep_zero);
}

// The units of the usual field (up to six decimals, below 2^32 units; NaN
// and the infinities fail the bound): |x| 10^d rounded, halves to the exact
// route. False for other values.
[[gnu::always_inline]] inline bool short_units(double x, int d, std::uint32_t& q) {
  const double y = std::fabs(x) * decimal_powers[static_cast<std::size_t>(d)];
  return y < 0x1p32 - 1 && rounded_units(y, q);
}

// The usual field of 8 to 16 columns with D decimals from its units q, laid
// out in a few registers as its w characters at `out`: its at most 12
// characters in 16 blanks, copied in two pieces of 8.
template <int D>
[[gnu::always_inline]] inline void short_text(char* out, std::uint32_t q, bool negative, int w) {
  char text[16];
  std::memcpy(text, "                ", 16);
  char* const end = text + sizeof text;
  const char* const start = zero_and_sign(point_digits(end, q, D), w, D, negative, false, false);
  if (end - start > w) {
    std::fill_n(out, w, '*');
    return;
  }
  std::memcpy(out, end - w, 8);
  std::memcpy(out + w - 8, end - 8, 8);
}

// The usual field, of 8 to 16 columns, up to six decimals and below 2^32
// units, as its w characters at `out`. False, and nothing written, for other
// fields.
[[gnu::always_inline]] inline bool short_fixed(char* out, double x, int w, int d) {
  if (w < 8 || w > 16 || static_cast<unsigned>(d) > 6u) return false;
  std::uint32_t q = 0;
  if (!short_units(x, d, q)) return false;
  const bool negative = std::signbit(x);
  switch (d) {
    case 0: short_text<0>(out, q, negative, w); break;
    case 1: short_text<1>(out, q, negative, w); break;
    case 2: short_text<2>(out, q, negative, w); break;
    case 3: short_text<3>(out, q, negative, w); break;
    case 4: short_text<4>(out, q, negative, w); break;
    case 5: short_text<5>(out, q, negative, w); break;
    default: short_text<6>(out, q, negative, w); break;
  }
  return true;
}

// Fw.d with scale factor k. F0.d drops the zero before the point (except in
// F0.0); `keep_zero` keeps it, as G0 does.
void f_field(std::string& out, std::string& digits, double x, int w, int d, int k, bool plus,
             bool keep_zero = false) {
  if (k == 0) {
    char text[fixed_text_size];
    char* const end = text + sizeof text;
    if (const char* start = fixed_text(end, x, w, d, plus, keep_zero))
      return justify(out, std::string_view(start, static_cast<std::size_t>(end - start)), w);
  }
  if (!std::isfinite(x)) return special_field(out, x, w, plus);
  std::string int_part;
  fixed_digits(std::fabs(x), k, d, int_part, digits);
  std::string text = sign_text(x, plus);
  const int bare = static_cast<int>(text.size() + int_part.size()) + 1 + d;
  if (!int_part.empty())
    text += int_part;
  else if (d == 0 || (w == 0 ? keep_zero : bare < w))
    text += '0';
  text += '.';
  text += digits;
  justify(out, text, w);
}

// The exponent part: e > 0 digits, e = 0 as few as needed, e < 0 the default
// (two digits after the letter, or three in place of the letter).
bool exponent_text(std::string& text, int exponent, int e, char letter) {
  char number[16];
  const auto [end, ec] = std::to_chars(number, number + sizeof number, std::abs(exponent));
  const int n = static_cast<int>(end - number);
  const char sign = exponent < 0 ? '-' : '+';
  if (e > 0 || e == 0) {
    if (e > 0 && n > e) return false;
    text += letter;
    text += sign;
    text.append(static_cast<std::size_t>(std::max(e - n, 0)), '0');
  } else if (n <= 2) {
    text += letter;
    text += sign;
    text.append(static_cast<std::size_t>(2 - n), '0');
  } else if (n == 3) {
    text += sign;
  } else {
    return false;
  }
  text.append(number, end);
  return true;
}

// Ew.dEe, Dw.d (with scale factor k), ESw.dEe and ENw.dEe.
bool e_field(std::string& out, std::string& digits, double x, edit kind, int w, int d, int e, int k,
             bool plus) {
  if (!std::isfinite(x)) return special_field(out, x, w, plus), true;
  const double ax = std::fabs(x);
  if (w == 0 && e < 0) e = 0;
  std::string mantissa;
  int exponent = 0;
  bool optional_zero = false;
  if (kind == edit::ES) {
    const int e10 = significant(ax, d + 1, digits);
    exponent = ax == 0.0 ? 0 : e10 - 1;
    mantissa = digits.substr(0, 1) + "." + digits.substr(1);
  } else if (kind == edit::EN) {
    const int e10 = significant(ax, 25, digits);
    const auto before_point = [](int e) { return ((e - 1) % 3 + 3) % 3 + 1; };
    int before = ax == 0.0 ? 1 : before_point(e10);
    const int rounded = significant(ax, d + before, digits);
    if (ax != 0.0 && rounded != e10) {  // rounded up to the next power of ten
      before = before_point(rounded);
      digits.assign(static_cast<std::size_t>(d + before), '0');
      digits[0] = '1';
    }
    exponent = ax == 0.0 ? 0 : (ax != 0.0 && rounded != e10 ? rounded : e10) - before;
    mantissa = digits.substr(0, static_cast<std::size_t>(before)) + "." + digits.substr(before);
  } else {
    if (k <= -d || k >= d + 2) return stars(out, w), false;
    const int e10 = significant(ax, k <= 0 ? d + k : d + 1, digits);
    exponent = ax == 0.0 ? 0 : e10 - k;
    if (k <= 0) {
      mantissa = "." + std::string(static_cast<std::size_t>(-k), '0') + digits;
      optional_zero = true;
    } else {
      mantissa = digits.substr(0, static_cast<std::size_t>(k)) + "." + digits.substr(k);
    }
  }
  std::string text = sign_text(x, plus);
  const std::size_t sign_length = text.size();
  text += mantissa;
  if (!exponent_text(text, exponent, e, kind == edit::D ? 'D' : 'E')) return stars(out, w), true;
  if (optional_zero && (w == 0 || static_cast<int>(text.size()) < w)) text.insert(sign_length, "0");
  justify(out, text, w);
  return true;
}

// 10^n formed by repeated multiplication or division in T.
template <class T>
T power_of_ten(int n) {
  T p = 1;
  for (int i = 0; i < n; ++i) p *= T(10);
  for (int i = 0; i > n; --i) p /= T(10);
  return p;
}

// The digits before the point with which Gw.d writes ax > 0 in F form: the
// first s from 0 to d whose limit 10^s - 0.5 x 10^(s-d) lies above ax; -1 below
// 0.1 - 0.05 x 10^-d and d + 1 from 10^d - 0.5 on (both E form). The limits
// are formed in the precision T of the item, so that a value within rounding
// of a limit falls on the side the Fortran run time puts it.
template <class T>
int g_integer_digits(T ax, int d) {
  const T r = 0.5;
  const T shift = power_of_ten<T>(-d);
  if (ax < T(0.1) - T(0.1) * r * shift) return -1;
  for (int s = 0; s < d; ++s)
    if (ax < power_of_ten<T>(s) * (T(1) - r * shift)) return s;
  return ax < power_of_ten<T>(d) - r ? d : d + 1;
}

// Gw.dEe of a real: F form with trailing blanks for moderate magnitudes, else
// E form. Without d (G0, Gw) the digits are those a float or double needs.
bool g_field(std::string& out, std::string& digits, double x, int w, int d, int e, int k, bool plus,
             bool single) {
  if (!std::isfinite(x)) return special_field(out, x, w, plus), true;
  const bool d_given = d >= 1;
  if (d < 0) d = single ? 9 : 17;
  const double ax = std::fabs(x);
  int e10 = 0;
  if (ax != 0.0 && d_given)
    e10 = single ? g_integer_digits(static_cast<float>(ax), d) : g_integer_digits(ax, d);
  else
    e10 = significant(ax, std::max(d, 1), digits);
  if (ax != 0.0 && (e10 < 0 || e10 > d)) return e_field(out, digits, x, edit::E, w, d, w == 0 ? 0 : e, k, plus);
  const int blanks = w == 0 ? 0 : (e < 0 ? 4 : e + 2);
  const int decimals = ax == 0.0 ? d - 1 : d - e10;
  if (w > 0 && w - blanks <= 0) return stars(out, w), true;
  f_field(out, digits, x, w == 0 ? 0 : w - blanks, std::max(decimals, 0), 0, plus, true);
  if (out.front() == '*') return stars(out, w), true;
  out.append(static_cast<std::size_t>(blanks), ' ');
  return true;
}

// Iw.m.
void i_field(std::string& out, bool negative, std::uint64_t magnitude, int w, int m, bool plus) {
  char number[24];
  const auto [end, ec] = std::to_chars(number, number + sizeof number, magnitude);
  std::string text = negative ? "-" : plus ? "+" : "";
  const int n = static_cast<int>(end - number);
  if (m == 0 && magnitude == 0) return justify(out, "", w);
  if (m > n) text.append(static_cast<std::size_t>(m - n), '0');
  text.append(number, end);
  justify(out, text, w);
}

// Aw (w < 0: the whole text).
void a_field(std::string& out, std::string_view s, int w) {
  if (w < 0 || w == static_cast<int>(s.size())) {
    out.assign(s);
  } else if (w < static_cast<int>(s.size())) {
    out.assign(s.substr(0, static_cast<std::size_t>(w)));
  } else {
    justify(out, s, w);
  }
}

}  // namespace

// ------------------------------------------------------------ record writer

record_writer::record_writer(const parsed_format& fmt, bool join_records) : join(join_records) {
  cursor.fmt = &fmt;
}

void record_writer::restart(const parsed_format& fmt, bool join_records) {
  fit_wide = false;
  cursor = format_cursor{};
  cursor.fmt = &fmt;
  join = join_records;
  sink = nullptr;
  sink_context = nullptr;
  sink_status = runtime_iostat::iostat_ok;
  records.clear();
  joined.clear();
  record.clear();
  pos = 0;
  data_seen = false;
  failed = false;
}

namespace {

// The thread's writer, and whether a write is using it. Once it is destroyed
// at the thread's end (a write from a later destructor), writes have their own.
thread_local bool kept_gone = false;
struct kept_writer {
  parsed_format none;
  record_writer writer{none};
  bool busy = false;
  kept_writer() = default;
  kept_writer(const kept_writer&) = delete;
  kept_writer& operator=(const kept_writer&) = delete;
  ~kept_writer() { kept_gone = true; }
};
thread_local kept_writer kept;

}  // namespace

writer_lease::writer_lease(const parsed_format& fmt, bool join_records) {
  if (!kept_gone && !kept.busy) {
    kept.busy = true;
    writer_ = &kept.writer;
    writer_->restart(fmt, join_records);
  } else {
    writer_ = new record_writer(fmt, join_records);
    own_ = true;
  }
}

writer_lease::~writer_lease() {
  if (own_)
    delete writer_;
  else
    kept.busy = false;
}

const edit_descriptor* record_writer::next_data() {
  if (failed) return nullptr;
  for (;;) {
    const edit_descriptor* ed = cursor.next();
    if (ed == nullptr) {
      if (!data_seen) {
        failed = true;
        if (!err_format) {
          err_format = true;
          err_format_mess = "Format error: no data edit descriptor for the items in format";
        }
        return nullptr;
      }
      new_record();
      cursor.revert();
      data_seen = false;
      continue;
    }
    switch (ed->kind) {
      case edit::literal: place(ed->text); break;
      case edit::X:
      case edit::TR: pos += ed->n; break;
      case edit::T: pos = ed->n - 1; break;
      case edit::TL: pos = std::max(0, pos - ed->n); break;
      case edit::slash: new_record(); break;
      case edit::colon: break;
      default: data_seen = true; return ed;
    }
  }
}

void record_writer::finish() {
  while (!failed) {
    const edit_descriptor* ed = cursor.next();
    if (ed == nullptr || ed->kind <= edit::A || ed->kind == edit::colon) break;
    switch (ed->kind) {
      case edit::literal: place(ed->text); break;
      case edit::X:
      case edit::TR: pos += ed->n; break;
      case edit::T: pos = ed->n - 1; break;
      case edit::TL: pos = std::max(0, pos - ed->n); break;
      default: new_record(); break;
    }
  }
  end_record();
}

void record_writer::end_record() {
  if (sink) {
    if (sink_status == runtime_iostat::iostat_ok) sink_status = sink(sink_context, record);
  } else if (join) {
    joined += record;
  } else {
    records.push_back(std::move(record));
  }
}

void record_writer::new_record() {
  end_record();
  if (join && !sink) joined += '\n';
  record.clear();
  pos = 0;
}

void record_writer::place(std::string_view text) {
  const auto at = static_cast<std::size_t>(pos);
  pos += static_cast<int>(text.size());
  if (at == record.size()) {
    record.append(text);
    return;
  }
  if (at > record.size()) record.resize(at, ' ');
  record.replace(at, std::min(text.size(), record.size() - at), text);
}

void record_writer::mismatch(const edit_descriptor& ed, const char* item) {
  stars(field, ed.w);
  place(field);
  if (err_format) return;
  err_format = true;
  err_format_mess = std::string("Format error: ") + item + " item on edit descriptor " + describe(ed);
}

namespace {

// A field's text laid out right to left at the end of a buffer that is blank
// before it, so that the blanks before the text, and those of a gap left by
// positioning, need not be written one by one.
struct blank_buffer {
  static constexpr std::size_t size = 64;
  char chars[size];
  blank_buffer() { std::memset(chars, ' ', size); }
  char* end() { return chars + size; }
};

// Appends a field of w > 0 columns at pos, at or beyond the end of the record
// (blanks up to pos): the text from start to the end of the buffer
// right-justified, or asterisks when it does not fit.
void append_field(std::string& record, int& pos, blank_buffer& buffer, const char* start, int w) {
  const auto width = static_cast<std::size_t>(w);
  const auto n = static_cast<std::size_t>(buffer.end() - start);
  const auto gap = static_cast<std::size_t>(pos) - record.size();
  if (n <= width && gap + width <= blank_buffer::size) {
    record.append(buffer.end() - (gap + width), gap + width);
  } else {
    record.append(gap, ' ');
    if (n > width)
      record.append(width, '*');
    else
      record.append(width - n, ' ').append(start, n);
  }
  pos += w;
}

// The digits of q ending at t, right to left two at a time: the first one.
char* integer_digits(char* t, std::uint64_t q) {
  for (; q >= 100; q /= 100) std::memcpy(t -= 2, digit_pairs + 2 * (q % 100), 2);
  if (q >= 10)
    std::memcpy(t -= 2, digit_pairs + 2 * q, 2);
  else
    *--t = static_cast<char>('0' + q);
  return t;
}

}  // namespace

void record_writer::put_integer(bool negative, std::uint64_t magnitude) {
  const edit_descriptor* ed = next_data();
  if (ed == nullptr) return;
  if (ed->kind != edit::I && ed->kind != edit::G) return mismatch(*ed, "An integer");
  if (fit_wide) {
    i_field(field, negative, magnitude, ed->w, ed->kind == edit::I ? ed->d : -1, cursor.sign_plus);
    if (ed->w > 0 && field.find('*') != std::string::npos) {
      // the digits whole after a blank, in a wider field
      i_field(field, negative, magnitude, 0, -1, false);
      field.insert(0, 1, ' ');
    }
    return place(field);
  }
  if (ed->kind == edit::I && ed->w > 0 && ed->d < 0 && static_cast<std::size_t>(pos) >= record.size()) {
    // Iw at or beyond the end of the record: the digits go straight into it.
    blank_buffer buffer;
    char* start = integer_digits(buffer.end(), magnitude);
    if (negative)
      *--start = '-';
    else if (cursor.sign_plus)
      *--start = '+';
    return append_field(record, pos, buffer, start, ed->w);
  }
  i_field(field, negative, magnitude, ed->w, ed->kind == edit::I ? ed->d : -1, cursor.sign_plus);
  place(field);
}

namespace {

// The characters of x with d decimals, without blanks.
std::string bare_fixed(std::string& digits, double x, int d) {
  std::string text;
  f_field(text, digits, x, 0, d, 0, false, true);
  return text;
}

// x in exponent form in at most `room` characters with the most digits of
// its mantissa ("1.234E9", "-5.6E-7"), which an F field reads; empty when
// none fits.
std::string exponent_form(std::string& digits, double x, int room) {
  const int e = static_cast<int>(std::floor(std::log10(std::fabs(x))));
  for (int d = std::max(room, 0); d >= 0; --d) {
    int power = e;
    std::string mantissa = bare_fixed(digits, x / std::pow(10.0, power), d);
    // rounding may carry the mantissa to 10
    if (std::fabs(std::strtod(mantissa.c_str(), nullptr)) >= 10.0)
      mantissa = bare_fixed(digits, x / std::pow(10.0, ++power), d);
    std::string text = mantissa + "E" + std::to_string(power);
    if (static_cast<int>(text.size()) <= room) return text;
  }
  return {};
}

// Fw.d of a finite x that it would give as asterisks, laid out to fit: fewer
// decimals after a blank, then the exponent form after a blank, then either
// without the blank; past those the exponent form in ten characters after a
// blank, in a field wider than w.
void fitted_field(std::string& out, std::string& digits, double x, int w, int d) {
  const auto in_field = [&](const std::string& text) {
    out.assign(static_cast<std::size_t>(w) - text.size(), ' ');
    out += text;
  };
  for (int k = d - 1; k >= 0; --k)
    if (const std::string text = bare_fixed(digits, x, k); static_cast<int>(text.size()) <= w - 1) return in_field(text);
  if (x != 0.0) {
    if (const std::string text = exponent_form(digits, x, w - 1); !text.empty()) return in_field(text);
    if (const std::string text = exponent_form(digits, x, w); !text.empty()) return in_field(text);
  }
  if (const std::string text = bare_fixed(digits, x, 0); static_cast<int>(text.size()) <= w) return in_field(text);
  out = " " + exponent_form(digits, x, 10);
}

}  // namespace

void record_writer::put_real(double x, bool single) {
  const edit_descriptor* ed = next_data();
  if (ed == nullptr) return;
  if (fit_wide && ed->kind == edit::F && std::isfinite(x) && ed->w > 0 && ed->d >= 0) {
    f_field(field, digits, x, ed->w, ed->d, cursor.scale, cursor.sign_plus);
    if (field.find('*') != std::string::npos) fitted_field(field, digits, x, ed->w, ed->d);
    return place(field);
  }
  if (ed->kind == edit::F && cursor.scale == 0 && ed->w > 0 && static_cast<std::size_t>(pos) >= record.size()) {
    // Fw.d at or beyond the end of the record: the usual field goes straight into it.
    if (char text[16]; !cursor.sign_plus && short_fixed(text, x, ed->w, ed->d)) {
      if (const auto gap = static_cast<std::size_t>(pos) - record.size(); gap > 0) record.append(gap, ' ');
      record.append(text, static_cast<std::size_t>(ed->w));
      pos += ed->w;
      return;
    }
    blank_buffer buffer;
    static_assert(blank_buffer::size >= fixed_text_size);
    if (const char* start = fixed_text(buffer.end(), x, ed->w, ed->d, cursor.sign_plus, false))
      return append_field(record, pos, buffer, start, ed->w);
  }
  bool ok = true;
  switch (ed->kind) {
    case edit::F: f_field(field, digits, x, ed->w, ed->d, cursor.scale, cursor.sign_plus); break;
    case edit::E:
    case edit::D:
    case edit::ES:
    case edit::EN:
      ok = e_field(field, digits, x, ed->kind, ed->w, ed->d, ed->e, cursor.scale, cursor.sign_plus);
      break;
    case edit::G: ok = g_field(field, digits, x, ed->w, ed->d, ed->e, cursor.scale, cursor.sign_plus, single); break;
    default: return mismatch(*ed, "A real");
  }
  place(field);
  if (!ok && !err_format) {
    err_format = true;
    err_format_mess = "Format error: scale factor out of range for edit descriptor " + describe(*ed);
  }
}

void record_writer::put_logical(bool b) {
  const edit_descriptor* ed = next_data();
  if (ed == nullptr) return;
  if (ed->kind != edit::L && ed->kind != edit::G) return mismatch(*ed, "A logical");
  justify(field, b ? "T" : "F", ed->w == 0 ? 1 : ed->w);
  place(field);
}

void record_writer::put_text(std::string_view s) {
  const edit_descriptor* ed = next_data();
  if (ed == nullptr) return;
  if (ed->kind != edit::A && ed->kind != edit::G) return mismatch(*ed, "A text");
  a_field(field, s, ed->w == 0 ? -1 : ed->w);
  place(field);
}

namespace {

// put_fixed's route for the fields that its short one leaves.
[[gnu::noinline]] char* put_fixed_general(char* out, double x, int w, int d) {
  char text[fixed_text_size];
  char* const end = text + sizeof text;
  // Blanks first over the last 16 characters, in two stores: the text goes
  // over them from the end, and the blanks left before it are the field's.
  std::memcpy(end - 16, "                ", 16);
  const char* start = fixed_text(end, x, w, d, false, false);
  if (start == nullptr) {
    thread_local std::string field, digits;
    f_field(field, digits, x, w, d, 0, false);
    return std::copy(field.begin(), field.end(), out);
  }
  const auto n = static_cast<std::size_t>(end - start);
  const auto width = static_cast<std::size_t>(w);
  if (n > width) return std::fill_n(out, width, '*');
  if (width > sizeof text) {
    std::fill_n(out, width - n, ' ');
    return std::copy_n(start, n, out + (width - n));
  }
  // The field is copied whole: of the usual widths, 8 to 16, in two pieces
  // of 8 that may overlap.
  char* const field = end - width;
  if (width >= 8 && width <= 16) {
    std::memcpy(out, field, 8);
    std::memcpy(out + width - 8, end - 8, 8);
  } else {
    for (char* b = field; b < start && b < end - 16; ++b) *b = ' ';
    std::memcpy(out, field, width);
  }
  return out + width;
}

}  // namespace

char* put_fixed(char* out, double x, int w, int d) {
  if (short_fixed(out, x, w, d)) return out + w;
  return put_fixed_general(out, x, w, d);
}

namespace {

template <int D>
char* fixed_fields_of(char* out, const float* values, int n, int w, char before) {
  for (int k = 0; k < n; ++k) {
    *out++ = before;
    const double x = values[k];
    if (std::uint32_t q = 0; short_units(x, D, q)) {
      short_text<D>(out, q, std::signbit(x), w);
      out += w;
    } else {
      out = put_fixed_general(out, x, w, D);
    }
  }
  return out;
}

}  // namespace

char* put_fixed_fields(char* out, const float* values, int n, int w, int d, char before) {
  if (w >= 8 && w <= 16) {
    switch (d) {
      case 0: return fixed_fields_of<0>(out, values, n, w, before);
      case 1: return fixed_fields_of<1>(out, values, n, w, before);
      case 2: return fixed_fields_of<2>(out, values, n, w, before);
      case 3: return fixed_fields_of<3>(out, values, n, w, before);
      case 4: return fixed_fields_of<4>(out, values, n, w, before);
      case 5: return fixed_fields_of<5>(out, values, n, w, before);
      case 6: return fixed_fields_of<6>(out, values, n, w, before);
      default: break;
    }
  }
  for (int k = 0; k < n; ++k) {
    *out++ = before;
    out = put_fixed(out, values[k], w, d);
  }
  return out;
}

namespace {

struct Short_Decimal {
  double value;
  int decimals;
};

// Whether y is at most ulps floats away from x.
bool floats_apart(float x, float y, int ulps) {
  float low = x, high = x;
  for (int k = 0; k < ulps; ++k) {
    low = std::nextafter(low, -HUGE_VALF);
    high = std::nextafter(high, HUGE_VALF);
  }
  return low <= y && y <= high;
}

// The decimal of fewest significant digits that reads as a float at most
// ulps floats away from x: x rounded to p digits, for p up to the 9 that
// tell every float apart, the closest decimal of p digits being the one that
// comes nearest.
Short_Decimal shortest_of(float x, int ulps) {
  if (!std::isfinite(x)) return {x, 0};
  char text[64];
  for (int p = 1;; ++p) {
    char* end = std::to_chars(text, text + sizeof text - 1, x, std::chars_format::scientific, p - 1).ptr;
    *end = '\0';
    float y = 0.0f;
    std::from_chars(text, end, y);
    if (p < 9 && !floats_apart(x, y, ulps)) continue;
    double value = 0.0;
    std::from_chars(text, end, value);
    const int exponent = std::atoi(std::strchr(text, 'e') + 1);
    return {value, std::max(0, p - 1 - exponent)};
  }
}

}  // namespace

double shortest_decimal(float x, int ulps) { return shortest_of(x, ulps).value; }

int shortest_decimals(float x, int ulps) { return shortest_of(x, ulps).decimals; }

void append_fixed(std::string& out, double x, int w, int d) {
  char text[64];
  if (w > 0 && w <= static_cast<int>(sizeof text)) {
    out.append(text, static_cast<std::size_t>(put_fixed(text, x, w, d) - text));
    return;
  }
  char digits[fixed_text_size];
  char* const end = digits + sizeof digits;
  if (const char* start = fixed_text(end, x, w, d, false, false); start != nullptr && w <= 0) {
    out.append(start, static_cast<std::size_t>(end - start));
    return;
  }
  thread_local std::string field, scratch;
  f_field(field, scratch, x, w, d, 0, false);
  out += field;
}

namespace {

// The digits of the value, its sign before them, ending at the end of the
// buffer's blanks: their first character.
[[gnu::always_inline]] inline char* signed_digits(blank_buffer& buffer, long long value) {
  const bool negative = value < 0;
  const auto magnitude = negative ? 0 - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char* start = integer_digits(buffer.end(), magnitude);
  if (negative) *--start = '-';
  return start;
}

}  // namespace

void append_integer(std::string& out, long long value, int w) {
  blank_buffer buffer;
  const char* const start = signed_digits(buffer, value);
  const auto n = static_cast<std::size_t>(buffer.end() - start);
  if (w <= 0) return out.append(start, n), void();
  const auto width = static_cast<std::size_t>(w);
  if (n > width)
    out.append(width, '*');
  else if (width <= blank_buffer::size)
    out.append(buffer.end() - width, width);
  else
    out.append(width - n, ' ').append(start, n);
}

char* put_integer(char* out, long long value, int w) {
  blank_buffer buffer;
  const char* const start = signed_digits(buffer, value);
  const auto n = static_cast<std::size_t>(buffer.end() - start);
  const auto width = static_cast<std::size_t>(w);
  if (n > width) return std::fill_n(out, width, '*');
  if (width <= blank_buffer::size) return std::copy_n(buffer.end() - width, width, out);
  return std::copy_n(start, n, std::fill_n(out, width - n, ' '));
}

// -------------------------------------------------------------- list-directed

void list_writer::put_integer(bool negative, std::uint64_t magnitude, bool wide) {
  i_field(field, negative, magnitude, wide ? 20 : 11, -1, false);
  record += ' ';
  record += field;
  after_text = false;
}

void list_writer::put_real(double x, bool single) {
  const int d = single ? 7 : 15;
  const int fixed_width = single ? 11 : 20;
  const int exponent_width = single ? 15 : 24;
  record += ' ';
  after_text = false;
  const double ax = std::fabs(x);
  if (!std::isfinite(x)) {
    special_field(field, x, exponent_width, false);
  } else {
    const int e10 = significant(ax, d, digits);
    if (ax == 0.0 || (e10 >= 0 && e10 <= d)) {
      f_field(field, digits, x, fixed_width, ax == 0.0 ? d - 1 : d - e10, 0, false);
      field.append(4, ' ');
    } else {
      std::string text = sign_text(x, false);
      text += digits.substr(0, 1) + "." + digits.substr(1);
      exponent_text(text, e10 - 1, std::abs(e10 - 1) > 99 ? 3 : 2, 'E');
      justify(field, text, exponent_width);
    }
  }
  record += field;
}

void list_writer::put_complex(double re, double im, bool single) {
  list_writer part;
  part.put_real(re, single);
  part.record += ',';
  part.put_real(im, single);
  record += " (";
  for (char c : part.record)
    if (c != ' ') record += c;
  record += ')';
  after_text = false;
}

void list_writer::put_logical(bool b) {
  record += b ? " T" : " F";
  after_text = false;
}

void list_writer::put_text(std::string_view s) {
  if (!after_text) record += ' ';
  record += s;
  after_text = true;
}

}  // namespace runtime_format
