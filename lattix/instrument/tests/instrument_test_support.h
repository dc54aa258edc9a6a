// Helpers shared by the instrument tests: scratch files, a writer of numor
// files in the block format, and an encoder of compressed (".Z") files.
#ifndef INSTRUMENT_TEST_SUPPORT_H
#define INSTRUMENT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "latx_instrument_data.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "suite_testing.h"

namespace instrument_test {

namespace lid = latx_instrument_data;
using runtime_format::format_line;
using runtime_format::format_records;

// Writes the bytes as a file of the scratch directory (sub-folders made); its path.
inline std::string write_file(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = suite_testing::scratch_path() / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path.string();
}

// The lines of a text file, without their line ends.
inline std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string trimmed(const std::string& text) { return latx_string_utilities::trim(text); }
inline std::string message() { return trimmed(lid::Err_Instrm_Mess); }

// A numor file in the block format: each call appends one block.
class numor_writer {
 public:
  // R block: the numor, header value 3 and text lines.
  numor_writer& r(int numor, const std::vector<std::string>& texts = {}, int value_3 = 0) {
    return block('R', {numor, static_cast<int>(texts.size()), value_3}, texts);
  }
  // A block: a character value written over 80-column lines, after label lines.
  numor_writer& a(const std::string& value, const std::vector<std::string>& labels = {}) {
    block('A', {static_cast<int>(value.size()), static_cast<int>(labels.size())}, labels);
    for (std::size_t k = 0; k < value.size(); k += 80) line(value.substr(k, 80));
    return *this;
  }
  // S block: header values 1 to 4 and 6, and text lines.
  numor_writer& s(int v1, const std::vector<std::string>& texts = {}) {
    return block('S', {v1, 0, 0, 0, static_cast<int>(texts.size()), 0}, texts);
  }
  // F block: reals five a line in E16.8.
  numor_writer& f(const std::vector<float>& values, const std::vector<std::string>& texts = {}) {
    block('F', {static_cast<int>(values.size()), static_cast<int>(texts.size())}, texts);
    if (!values.empty())
      for (const std::string& l : format_records("(5e16.8)", values)) line(l);
    return *this;
  }
  // I block: integers ten a line in I8.
  numor_writer& i(const std::vector<int>& values, const std::vector<std::string>& texts = {}) {
    block('I', {static_cast<int>(values.size()), static_cast<int>(texts.size())}, texts);
    if (!values.empty())
      for (const std::string& l : format_records("(10i8)", values)) line(l);
    return *this;
  }
  // J block: integers eight a line in I10.
  numor_writer& j(const std::vector<int>& values) {
    block('J', {static_cast<int>(values.size()), 0}, {});
    if (!values.empty())
      for (const std::string& l : format_records("(8i10)", values)) line(l);
    return *this;
  }
  // V block: text lines only.
  numor_writer& v(const std::vector<std::string>& texts) {
    line(std::string(80, 'V'));
    for (const std::string& t : texts) line(t);
    return *this;
  }
  numor_writer& line(const std::string& text) {
    lines_.push_back(text);
    return *this;
  }
  const std::vector<std::string>& lines() const { return lines_; }
  std::string text() const {
    std::string all;
    for (const std::string& l : lines_) all += l + "\n";
    return all;
  }
  std::string write(const std::string& name) const { return write_file(name, text()); }

 private:
  numor_writer& block(char kind, std::vector<int> header, const std::vector<std::string>& texts) {
    header.resize(10, 0);
    line(std::string(80, kind));
    line(format_line("(10i8)", header));
    for (const std::string& t : texts) line(t);
    return *this;
  }
  std::vector<std::string> lines_;
};

// The lines as 80-character numor lines, as the readers hold them.
inline std::vector<std::string> numor_lines(const numor_writer& w) {
  std::vector<std::string> lines;
  for (const std::string& l : w.lines()) lines.push_back(latx_string_utilities::fit_width(l, 80));
  return lines;
}

// The header blocks of a single-crystal numor: R, A (instrument and header),
// A (title and scan type), I (sizes), F (header reals).
inline numor_writer sxtal_header(const std::string& instrument, int numor, int n_angles, int n_frames, int n_pixels,
                                 const std::string& scan_type, int detector = 2) {
  numor_writer w;
  w.r(numor);
  w.a(latx_string_utilities::fit_width(instrument, 4) + "exp_name  " + "31-Jan-24 10:00:00");
  w.a(latx_string_utilities::fit_width("crystal title", 72) + latx_string_utilities::fit_width(scan_type, 8));
  std::vector<int> ints(31, 0);
  ints[1] = detector;
  ints[3] = 3;            // principal angle
  ints[4] = n_angles;
  ints[6] = n_frames;
  ints[8] = 1;            // calculated-angle type
  ints[23] = n_pixels;
  for (int k = 0; k < 7; ++k) ints[static_cast<std::size_t>(24 + k)] = 10 + k;
  w.i(ints);
  std::vector<float> reals(50, 0.0f);
  for (int k = 0; k < 50; ++k) reals[static_cast<std::size_t>(k)] = static_cast<float>(k + 1) * 0.5f;
  reals[17] = 1.25f;  // wavelength
  w.f(reals);
  return w;
}

// A compressed (".Z") file of the bytes: LZW codes of 9 bits, the largest code
// width declared 9, so the dictionary stops growing when its codes are used up.
inline std::string compress_z(const std::string& bytes) {
  std::map<std::string, int> dictionary;
  for (int c = 0; c < 256; ++c) dictionary[std::string(1, static_cast<char>(c))] = c;
  int next = 257;
  std::vector<int> codes;
  std::string w;
  for (const char c : bytes) {
    const std::string wc = w + c;
    if (dictionary.count(wc)) {
      w = wc;
      continue;
    }
    codes.push_back(dictionary[w]);
    if (next < 512) dictionary[wc] = next++;
    w = std::string(1, c);
  }
  if (!w.empty()) codes.push_back(dictionary[w]);
  std::string out{'\x1f', '\x9d', static_cast<char>(0x80 | 9)};
  std::uint32_t bits = 0;
  int n_bits = 0;
  for (const int code : codes) {
    bits |= static_cast<std::uint32_t>(code) << n_bits;
    n_bits += 9;
    for (; n_bits >= 8; n_bits -= 8, bits >>= 8) out += static_cast<char>(bits & 0xff);
  }
  if (n_bits > 0) out += static_cast<char>(bits & 0xff);
  return out;
}

}  // namespace instrument_test

#endif
