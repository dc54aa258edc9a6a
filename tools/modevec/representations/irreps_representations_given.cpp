// The operators of G_k and the matrices of its irreps as the input gives them,
// and their listing at the KVEC line.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "irreps_little_group.h"
#include "irreps_records.h"
#include "irreps_representations.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"

namespace irreps_representations {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
namespace rec = irreps_records;

namespace {

// The largest matrix element (and phase) that the irreps may give.
constexpr float Max_Matrix_Value = 1000.0f;

// The text from column col of a line (empty past its end).
std::string from_column(const std::string& line, std::size_t col) {
  return col - 1 < line.size() ? line.substr(col - 1) : std::string();
}

// The header numbers of a block: operators, irreps and the signed dimensions.
// Counts beyond the limits are given back without their dimensions, which are
// not read, for the caller to refuse.
bool read_header(const std::string& line, int& n_oper, int& n_irreps, std::vector<int>& dims) {
  const std::string rest = from_column(line, 14);
  n_oper = n_irreps = 0;
  dims.clear();
  if (runtime_format::read_list(rest, n_oper, n_irreps) != runtime_iostat::iostat_ok || n_irreps < 0) return false;
  if (n_irreps > rec::Max_Irreps || n_oper < 1 || n_oper > rec::Max_Oper) return true;
  std::vector<int> all(static_cast<std::size_t>(2 + n_irreps), 0);
  if (runtime_format::read_list(rest, all) != runtime_iostat::iostat_ok) return false;
  dims.assign(all.begin() + 2, all.end());
  return true;
}

// Reads the d x d values of a matrix line from column 10, row after row; false,
// with the reason in message, when they cannot be read, when the label runs
// into the values, or when the line holds more values than the matrix: its
// dimension is then not the one the header gives. A note may follow the
// values: a word that begins as no number does ("! identity").
bool read_matrix_line(const std::string& line, int d, std::vector<float>& values, std::string& message) {
  if (rec::runs_into_column(line, 10)) {
    message = "the label runs into column 10, where the values begin";
    return false;
  }
  const std::string text = from_column(line, 10);
  runtime_format::list_reader reader(text, nullptr);
  if (!runtime_format::get_item(reader, values) || reader.iostat != runtime_iostat::iostat_ok) {
    message = reader.iostat != runtime_iostat::iostat_ok ? reader.message : "the line holds fewer than " +
              std::to_string(d * d) + " values";
    return false;
  }
  std::string after;
  if (!runtime_format::get_item(reader, after) || reader.value_null || !lsu::begins_as_number(after)) return true;
  message = "the line holds more than the " + std::to_string(d * d) + " values of a matrix of dimension " +
            std::to_string(d);
  return false;
}

// The signed dimensions of the block as read, for the echo of its lines.
std::vector<int> Block_Dims;

void fail(const std::string& message) {
  rec::write_both(message);
  rec::stop_program();
}

}  // namespace

void Read_Irreps_Block(const std::vector<std::string>& lines, int header) {
  const std::string& head = lines[static_cast<std::size_t>(header - 1)];
  // A block that cannot be read is named by its header line, whose numbers shape it.
  const auto block_fail = [&](const std::string& message) {
    rec::write_both(rec::input_error(header, "the block of " + lsu::trim(head) + " cannot be read:"));
    fail(message);
  };
  int n_oper = 0, n_irreps = 0;
  std::vector<int> dims;
  if (!read_header(head, n_oper, n_irreps, dims)) {
    block_fail(" => Error reading the numbers of operators, irreps and dimensions in: " + lsu::trim(head));
    return;
  }
  bool fits = n_oper >= 1 && n_oper <= rec::Max_Oper && n_irreps <= rec::Max_Irreps;
  for (int d : dims) fits = fits && d != 0 && std::abs(d) <= rec::Max_Irrep_Dim;
  if (!fits) {
    block_fail(" => At most 48 operators, 24 irreps and dimensions up to 48 can be given: " + lsu::trim(head));
    return;
  }
  Block_Dims = dims;
  rec::N_Oper = n_oper;
  rec::N_Irreps = n_irreps;

  std::size_t next = static_cast<std::size_t>(header);
  const auto take_line = [&](std::string& line) {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  };
  for (int o = 1; o <= n_oper; ++o) {
    rec::Oper_Name(o) = runtime_format::format_line("(a,i2,a)", "SYMM_K(", o, ")");
    std::string line;
    if (!take_line(line)) {
      block_fail(runtime_format::format_line(
          "(a,i0)", " => Error reading the LITTLE_GROUP/FULL_GROUP_IR block: the input ends before operator ", o));
      return;
    }
    const bool cut = rec::runs_into_column(line, 10);
    if (cut)
      rec::write_both(rec::input_error(static_cast<int>(next), "the label runs into column 10, where the operator begins"));
    const std::string op_text = lsu::fit_width(lsu::adjustl(from_column(line, 10)), 20);
    lcs::mat3<int> rot{};
    lcs::vec3<float> tr{};
    if (!cut) lcs::read_xsym(op_text, 1, rot, &tr);
    if (cut || lcs::err_symm) {
      block_fail(" => Error reading the operator in: " + lsu::trim(line));
      return;
    }
    rec::Oper_Rot(o) = rot;
    rec::Oper_Trans(o) = tr;
    for (int r = 1; r <= n_irreps; ++r) {
      const int d = std::abs(dims[static_cast<std::size_t>(r - 1)]);
      for (int part = 1; part <= (dims[static_cast<std::size_t>(r - 1)] < 0 ? 2 : 1); ++part) {
        std::vector<float> values(static_cast<std::size_t>(d * d), 0.0f);
        std::string message;
        if (!take_line(line) || !read_matrix_line(line, d, values, message)) {
          if (!message.empty())
            rec::write_both(rec::input_error(static_cast<int>(next), "the matrix of irrep " + std::to_string(r) +
                                                                         " for operator " + std::to_string(o) + ": " +
                                                                         message));
          block_fail(" => Error reading " + lsu::trim(line));
          return;
        }
        // A matrix element, or its phase in turns, beyond the bound of the
        // suite's matrix readers makes characters and multiplicities that no
        // representation of a finite group has, or none a float holds.
        for (const float v : values)
          if (!(std::fabs(v) <= Max_Matrix_Value)) {
            rec::write_both(rec::input_error(static_cast<int>(next), "the matrix of irrep " + std::to_string(r) +
                                                                         " for operator " + std::to_string(o) + ": " +
                                                                         (part == 1 ? "the value " : "the phase ") +
                                                                         lsu::trim(runtime_format::free_form(v)) +
                                                                         " is beyond +-1000"));
            block_fail(" => Error reading " + lsu::trim(line));
            return;
          }
        for (int i = 1; i <= d; ++i)
          for (int j = 1; j <= d; ++j) {
            const float v = values[static_cast<std::size_t>((i - 1) * d + (j - 1))];
            if (part == 1) {
              rec::Irrep_Mod(i, j, r, o) = v;
              rec::Irrep_Phase(i, j, r, o) = 0.0f;
            } else {
              rec::Irrep_Phase(i, j, r, o) = v;
            }
          }
      }
    }
  }
  for (int r = 1; r <= n_irreps; ++r) rec::Irrep_Dim(r) = std::abs(dims[static_cast<std::size_t>(r - 1)]);
}

void Given_Group_Irreps(int unit, const latx_math_3d::vec3<float>& kvec, std::string_view label,
                        std::string_view symbol, const std::vector<std::string>& lines, int nlines) {
  namespace lg = irreps_little_group;
  int spg_number = 0, n_gen = 0, failed = 0;
  // Without an SPGR symbol the group comes from the generators of the GEN line.
  const bool from_generators = lsu::is_blank(symbol) && rec::Gen_Known;
  lg::space_group_generators(unit, from_generators ? std::string_view(rec::Gen_List) : symbol, spg_number, n_gen,
                             lg::Gen_Ops, failed, from_generators);
  if (failed == 1) {
    if (lcs::err_symm) rec::write_both(lsu::trim(lcs::err_symm_mess));
    fail(" => The space group " + lsu::trim(from_generators ? std::string_view(rec::Gen_List) : symbol) +
         " cannot be set!");
    return;
  }

  rec::write_to_unit(unit, "");
  rec::write_to_unit(unit, "  --------------------------------------------------");
  rec::write_to_unit(unit, rec::Full_Group_IR ? "  LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"
                                              : "  LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS");
  rec::write_to_unit(unit, "  --------------------------------------------------");
  rec::write_to_unit(unit, "");
  rec::write_to_unit(unit, runtime_format::format_line("(a,3f9.5,a)", " => The conventional k-vector is: (", kvec[0],
                                                       kvec[1], kvec[2], " )  with label: ") +
                               lsu::trim(label));
  rec::write_to_unit(unit, " ");

  int header = 0;
  for (int i = 1; i <= nlines && i <= static_cast<int>(lines.size()) && header == 0; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i - 1)];
    if (line.starts_with("LITTLE_GROUP") || line.starts_with("FULL_GROUP_IR")) header = i;
  }
  if (header == 0) return;
  int n_oper = 0, n_irreps = 0;
  std::vector<int> dims;
  if (!read_header(lines[static_cast<std::size_t>(header - 1)], n_oper, n_irreps, dims)) dims = Block_Dims;
  int per_operator = 1;
  for (int d : dims) per_operator += d < 0 ? 2 : 1;
  const int last = static_cast<int>(std::min<long long>(nlines, header + static_cast<long long>(n_oper) * per_operator));
  for (int i = header; i <= last && i <= static_cast<int>(lines.size()); ++i)
    rec::write_to_unit(unit, lsu::trim(lines[static_cast<std::size_t>(i - 1)]));
}

}  // namespace irreps_representations
