// Format texts: the parser, the cache of parsed formats and the cursor that
// walks a parsed format for the writers and readers.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime_format.h"

namespace runtime_format {

void init_err_format() {
  err_format = false;
  err_format_mess.clear();
}

namespace {

constexpr int max_count = 1000000;  // widths, counts and repeats above this are refused

// Reads a format text left to right, blanks skipped outside literals.
struct parser {
  std::string_view original;  // the text as given, for messages
  std::string_view text;      // the part that is parsed
  std::size_t at = 0;
  parsed_format out;
  int depth = 0;

  char peek() {
    char c;
    for (;; ++at) {
      if (at >= text.size()) return '\0';
      c = text[at];
      if (c != ' ' && c != '\t') break;
    }
    // Letters of formats are ASCII whatever the locale.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }

  // Digits are 0 to 9 in every locale.
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  bool fail(const std::string& what) {
    if (out.iostat == runtime_iostat::iostat_ok) {
      out.iostat = runtime_iostat::iostat_bad_format;
      const auto column = at + 1 + static_cast<std::size_t>(text.data() - original.data());
      out.message = "Format error: " + what + " at position " + std::to_string(column) + " in format '" +
                    std::string(original) + "'";
    }
    return false;
  }

  // An unsigned number, or -1 when no digit is next.
  int number() {
    if (!digit(peek())) return -1;
    long long v = 0;
    while (digit(peek())) {
      v = v * 10 + (text[at++] - '0');
      if (v > max_count) v = max_count + 1;
    }
    return v > max_count ? -2 : static_cast<int>(v);
  }

  bool keyword(std::string_view word) {
    const std::size_t save = at;
    for (char c : word) {
      if (peek() != c) {
        at = save;
        return false;
      }
      ++at;
    }
    return true;
  }

  void add(edit kind, int repeat = 1) {
    edit_descriptor& ed = out.edits.emplace_back();
    ed.kind = kind;
    ed.repeat = repeat;
  }

  // A quoted text, taken up to each quote at once; a doubled quote stands for one.
  bool literal() {
    const char quote = text[at++];
    std::string s;
    for (;;) {
      const auto close = text.find(quote, at);
      if (close == std::string_view::npos) {
        at = text.size();
        return fail("unterminated text");
      }
      s.append(text, at, close - at);
      at = close + 1;
      if (at < text.size() && text[at] == quote) {
        s += quote;
        ++at;
        continue;
      }
      break;
    }
    add(edit::literal);
    out.edits.back().text = std::move(s);
    return true;
  }

  // w, .d and Ee of a data edit; `need_w`/`need_d` tell what the letter requires.
  bool field(edit kind, int repeat, bool need_w, bool need_d, bool allow_e) {
    add(kind, repeat);
    edit_descriptor& ed = out.edits.back();
    ed.w = number();
    if (ed.w == -2) return fail("number too large");
    if (ed.w < 0 && need_w) return fail("field width expected");
    if (peek() == '.') {
      ++at;
      ed.d = number();
      if (ed.d < 0) return fail("digits expected after '.'");
    } else if (need_d) {
      return fail("'.' and digits expected");
    }
    if (allow_e && ed.d >= 0 && peek() == 'E') {
      ++at;
      ed.e = number();
      if (ed.e <= 0) return fail("exponent digits expected");
    }
    return true;
  }

  bool data_edit(int repeat) {
    const char c = peek();
    ++at;
    switch (c) {
      case 'I': return field(edit::I, repeat, true, false, false);
      case 'F': return field(edit::F, repeat, true, true, false);
      case 'D': return field(edit::D, repeat, true, true, false);
      case 'G': return field(edit::G, repeat, true, false, true);
      case 'L': return field(edit::L, repeat, true, false, false);
      case 'A': return field(edit::A, repeat, false, false, false);
      case 'E':
        if (peek() == 'S') return ++at, field(edit::ES, repeat, true, true, true);
        if (peek() == 'N') return ++at, field(edit::EN, repeat, true, true, true);
        return field(edit::E, repeat, true, true, true);
      default:
        --at;
        return fail(std::string("unknown edit descriptor '") + c + "'");
    }
  }

  bool position(edit kind) {
    add(kind);
    const int n = number();
    if (n < 0 || (kind == edit::T && n == 0)) return fail("position expected");
    out.edits.back().n = n;
    return true;
  }

  // One item of a list: a descriptor, a literal or a group, with its repeat count.
  bool item() {
    const char c = peek();
    if (c == '\'' || c == '"') return literal();
    if (c == '/') return ++at, add(edit::slash), true;
    if (c == ':') return ++at, add(edit::colon), true;
    if (c == '+' || c == '-') {
      const bool minus = c == '-';
      ++at;
      const int k = number();
      if (k < 0 || peek() != 'P') return fail("scale factor expected");
      ++at;
      add(edit::scale);
      out.edits.back().n = minus ? -k : k;
      return true;
    }
    const int count = number();
    if (count == -2) return fail("number too large");
    const char next = peek();
    if (count >= 0) {
      if (next == 'P') return ++at, add(edit::scale), out.edits.back().n = count, true;
      if (next == 'X') return ++at, add(edit::X), out.edits.back().n = count, true;
      if (count == 0) return fail("repeat count of zero");
      if (next == '/') return ++at, add(edit::slash, count), true;
      if (next == '(') return group(count);
      return data_edit(count);
    }
    if (next == '(') return group(1);
    // Only T, X, S and B begin a positioning or mode edit.
    if (next != 'T' && next != 'X' && next != 'S' && next != 'B') {
      if (next == '\0') return fail("edit descriptor expected");
      return data_edit(1);
    }
    if (keyword("TL")) return position(edit::TL);
    if (keyword("TR")) return position(edit::TR);
    if (keyword("T")) return position(edit::T);
    if (keyword("X")) return add(edit::X), out.edits.back().n = 1, true;
    if (keyword("SP")) return add(edit::sign_plus), true;
    if (keyword("SS")) return add(edit::sign_suppress), true;
    if (keyword("S")) return add(edit::sign_default), true;
    if (keyword("BN")) return add(edit::blank_null), true;
    if (keyword("BZ")) return add(edit::blank_zero), true;
    if (next == '\0') return fail("edit descriptor expected");
    return data_edit(1);
  }

  // Items up to the closing parenthesis (or the end of the text at the top).
  bool list(bool top) {
    bool need_item = false;
    for (;;) {
      const char c = peek();
      if (c == '\0') return top ? (!need_item || fail("edit descriptor expected")) : fail("missing ')'");
      if (c == ')') return top ? fail("unbalanced ')'") : (need_item ? fail("edit descriptor expected") : true);
      if (c == ',') {
        if (need_item || out.edits.empty() || out.edits.back().kind == edit::group_open) {
          return fail("edit descriptor expected");
        }
        ++at;
        need_item = true;
        continue;
      }
      if (!item()) return false;
      need_item = false;
    }
  }

  bool group(int repeat) {
    ++at;
    if (++depth > format_cursor::max_depth) return fail("groups nested too deeply");
    const int open = static_cast<int>(out.edits.size());
    add(edit::group_open, repeat);
    if (!list(false)) return false;
    ++at;
    --depth;
    const int close = static_cast<int>(out.edits.size());
    add(edit::group_close);
    out.edits[open].partner = close;
    out.edits[close].partner = open;
    if (depth == 0) out.reversion = open;
    return true;
  }
};

// The text without blanks at either end, and without the outer parentheses
// when they enclose the whole of it.
std::string_view inner_text(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return text.substr(text.size());
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return text;
  // Only quotes and parentheses matter; a quoted text is passed over at once.
  static constexpr auto special = [] {
    std::array<bool, 256> marks{};
    for (const unsigned char c : {'\'', '"', '(', ')'}) marks[c] = true;
    return marks;
  }();
  int level = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!special[static_cast<unsigned char>(c)]) continue;
    if (c == '\'' || c == '"') {
      i = text.find(c, i + 1);
      if (i == std::string_view::npos) break;
    } else if (c == '(') {
      ++level;
    } else if (--level == 0 && i + 1 < text.size()) {
      return text;
    }
  }
  return text.substr(1, text.size() - 2);
}

}  // namespace

parsed_format parse_format(std::string_view text) {
  parser p;
  p.original = text;
  p.text = inner_text(text);
  // A descriptor between commas, as most formats are written.
  p.out.edits.reserve(static_cast<std::size_t>(std::count(p.text.begin(), p.text.end(), ',')) + 1);
  if (!p.list(true)) p.out.edits.clear();
  return std::move(p.out);
}

const parsed_format& cached_format(std::string_view text) {
  // Programs write with a bounded set of format texts, so the cache keeps
  // every one it meets, for the life of the program, and its entries never
  // move: a reference handed out stays good while another thread adds to the
  // table. Formats built at run time (one per input line, say) could grow it
  // without end, so past a generous size a text not yet kept is parsed into
  // the calling thread's own spare entry instead, good until that thread's
  // next call. Looked up by the text itself, without making a string of it,
  // and hashed once: the entry keeps its text's hash.
  struct kept_text {
    std::string text;
    std::size_t hash;
  };
  struct hashed_text {
    std::string_view text;
    std::size_t hash;
  };
  struct text_hash {
    using is_transparent = void;
    std::size_t operator()(const kept_text& k) const { return k.hash; }
    std::size_t operator()(const hashed_text& k) const { return k.hash; }
  };
  struct text_equal {
    using is_transparent = void;
    bool operator()(const kept_text& a, const kept_text& b) const { return a.text == b.text; }
    bool operator()(const hashed_text& a, const kept_text& b) const { return a.text == b.text; }
    bool operator()(const kept_text& a, const hashed_text& b) const { return a.text == b.text; }
  };
  using table = std::unordered_map<kept_text, parsed_format, text_hash, text_equal>;
  static table cache;
  static std::shared_mutex cache_guard;
  // Most calls pass a format text that stays where it is (a literal), so a
  // small table by the text's address, which each thread keeps for itself,
  // finds its entry before any hashing of the text or locking; the entry's
  // own text is compared, so that a text met again at an address where
  // another one was is still found right.
  struct recent {
    const char* data = nullptr;
    const table::value_type* entry = nullptr;
  };
  thread_local std::array<recent, 64> by_address{};
  recent& slot = by_address[(reinterpret_cast<std::uintptr_t>(text.data()) >> 3 ^ text.size()) % by_address.size()];
  if (slot.data == text.data() && slot.entry != nullptr && slot.entry->first.text == text) return slot.entry->second;
  const hashed_text key{text, std::hash<std::string_view>{}(text)};
  {
    std::shared_lock lock(cache_guard);
    if (auto found = cache.find(key); found != cache.end()) {
      slot = {text.data(), &*found};
      return found->second;
    }
  }
  parsed_format parsed = parse_format(text);
  std::unique_lock lock(cache_guard);
  auto found = cache.find(key);
  if (found == cache.end()) {
    if (cache.size() >= 4096) {
      thread_local parsed_format spare;
      spare = std::move(parsed);
      return spare;
    }
    found = cache.emplace(kept_text{std::string(text), key.hash}, std::move(parsed)).first;
  }
  slot = {text.data(), &*found};
  return found->second;
}

std::string describe(const edit_descriptor& ed) {
  static constexpr std::array<const char*, 9> letters = {"I", "F", "E", "D", "ES", "EN", "G", "L", "A"};
  const auto index = static_cast<std::size_t>(ed.kind);
  if (index >= letters.size()) return "edit";
  std::string s = letters[index];
  if (ed.w >= 0) s += std::to_string(ed.w);
  if (ed.d >= 0) s += "." + std::to_string(ed.d);
  if (ed.e >= 0) s += "E" + std::to_string(ed.e);
  return s;
}

const edit_descriptor* format_cursor::next() {
  const auto& edits = fmt->edits;
  if (repeat_left > 0) {
    --repeat_left;
    return &edits[pc - 1];
  }
  while (pc < static_cast<int>(edits.size())) {
    const edit_descriptor& ed = edits[pc++];
    switch (ed.kind) {
      case edit::group_open:
        groups[depth++] = {pc - 1, ed.repeat - 1};
        break;
      case edit::group_close:
        if (groups[depth - 1].left > 0) {
          --groups[depth - 1].left;
          pc = groups[depth - 1].open + 1;
        } else {
          --depth;
        }
        break;
      case edit::scale: scale = ed.n; break;
      case edit::sign_plus: sign_plus = true; break;
      case edit::sign_suppress:
      case edit::sign_default: sign_plus = false; break;
      case edit::blank_null: blank_zero = false; break;
      case edit::blank_zero: blank_zero = true; break;
      default:
        repeat_left = ed.kind == edit::literal || ed.kind == edit::colon ? 0 : ed.repeat - 1;
        return &ed;
    }
  }
  return nullptr;
}

void format_cursor::revert() {
  pc = fmt->reversion;
  depth = 0;
  repeat_left = 0;
}

}  // namespace runtime_format
