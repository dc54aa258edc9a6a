// The table of constants and the reader of the irreps data file.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "latx_string_utilities.h"
#include "pir_data.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace pir_data {

namespace {

constexpr double sp(double x) { return static_cast<double>(static_cast<float>(x)); }

}  // namespace

void pir_data_stop(const std::string& message) {
  std::cout << message << std::endl;
  if (pir_stop_notice) pir_stop_notice(message);
  std::exit(1);
}

const std::array<double, 17> pir_constant_table = {
    0.0,  1.0,  -1.0, 0.5,  -0.5, 0.25, -0.25,
    sp(std::sqrt(3.0) / 2.0), sp(-std::sqrt(3.0) / 2.0), sp(std::sqrt(2.0) / 2.0), sp(-std::sqrt(2.0) / 2.0),
    sp(std::sqrt(3.0) / 4.0), sp(-std::sqrt(3.0) / 4.0), sp((1.0 + std::sqrt(3.0)) / 4.0),
    sp(-(1.0 + std::sqrt(3.0)) / 4.0), sp((std::sqrt(3.0) - 1.0) / 4.0), sp(-(std::sqrt(3.0) - 1.0) / 4.0)};

void pir_data_constant(int mode, std::int8_t& code, double& x) {
  if (mode == 1) {
    x = pir_constant_table[static_cast<std::size_t>(code - 1)];
    return;
  }
  for (int i = 1; i <= 17; ++i)
    if (std::abs(x - pir_constant_table[static_cast<std::size_t>(i - 1)]) < 1e-4) {
      code = static_cast<std::int8_t>(i);
      return;
    }
  pir_data_stop("Error in pir_data_constant: value of x not found.");
}

namespace {

// The data file as it is read: its records and the number of the last one taken.
struct Data_File {
  std::string path;
  runtime_format::record_source next;
  int line = 0;
};

// Why a block is refused: what is wrong, at the lines first to last of the file.
struct Fault {
  int first = 0, last = 0;
  std::string what;
};

std::string where(const Fault& f) {
  return f.first >= f.last ? "line " + std::to_string(f.last)
                           : "lines " + std::to_string(f.first) + "-" + std::to_string(f.last);
}

// Reads the n values of a group (named `group` in a fault), on a new line; a group of none takes
// one line. False, with the fault, when the file ends before them, one does not read, or a null
// or a slash leaves one without its value; `lines` holds the group's lines when it is read.
template <class T>
bool read_group(Data_File& f, const std::string& group, int n, std::vector<T>& values, Fault& lines,
                Fault& fault) {
  lines.first = f.line + 1;
  values.assign(static_cast<std::size_t>(n), T{});
  int taken = 0, status = runtime_iostat::iostat_ok;
  std::string message;
  if (n == 0) {
    std::string skipped;
    if (!f.next(skipped)) status = runtime_iostat::iostat_end;
  } else {
    status = runtime_format::read_list_counted(f.next, &message, taken, values);
  }
  lines.last = f.line;
  const std::string value = "value " + std::to_string(taken + 1) + " of " + std::to_string(n) + " of " + group;
  if (status == runtime_iostat::iostat_end)
    fault = {f.line, f.line, "the file ends after " + std::to_string(taken) + " of the " + std::to_string(n) +
                                 " values of " + group};
  else if (status != runtime_iostat::iostat_ok)
    fault = {f.line, f.line, value + " does not read (" + latx_string_utilities::trim(message) + ")"};
  else if (taken < n)
    fault = {lines.first, f.line, value + " is left without one (a null value or a slash)"};
  else
    return true;
  return false;
}

// The codes of a group lie in the signed 8-bit range; false, with the fault, when one does not.
bool codes_in_range(const std::vector<int>& codes, const std::string& group, const Fault& lines, Fault& fault) {
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i] < -128 || codes[i] > 127) {
      fault = {lines.first, lines.last, "code " + std::to_string(i + 1) + " of " + group + ", " +
                                            std::to_string(codes[i]) + ", is not within -128..127"};
      return false;
    }
  return true;
}

// One block of the file, stored in the tables only when the whole of it has been read.
struct Block {
  int ir = 0, aux = 0, dim = 0, type = 0, star = 0, nk = 0, nops = 0;
  std::string symbol, label;
  std::vector<int> kvec, ops, ktrans;  // 16 codes per k-vector and per operator, 4 per translation
  std::vector<std::int8_t> matrices;   // dim x dim codes per operator
  bool fixed = true;
};

// The header of the next block; false at the end of the file before it (the normal end, the
// fault left without text) or with the fault when it cannot be read or breaks the tables' bounds.
// pool_k, pool_op and pool_mat are the codes already held.
bool read_header(Data_File& f, Block& b, Fault& fault, int pool_k, int pool_op, int pool_mat) {
  const int first = f.line + 1;
  int taken = 0;
  std::string message;
  const int status = runtime_format::read_list_counted(f.next, &message, taken, b.ir, b.aux, b.symbol, b.label,
                                                       b.dim, b.type, b.star, b.nk, b.nops);
  if (status == runtime_iostat::iostat_end && taken == 0) return false;
  fault = {first, f.line, {}};
  const std::string value = "value " + std::to_string(taken + 1) + " of 9 of the header of a block";
  const std::string irrep = " of irrep " + std::to_string(b.ir);
  if (status == runtime_iostat::iostat_end)
    fault.what = "the file ends after " + std::to_string(taken) + " of the 9 values of the header of a block";
  else if (status != runtime_iostat::iostat_ok)
    fault.what = value + " does not read (" + latx_string_utilities::trim(message) + ")";
  else if (taken < 9)
    fault.what = value + " is left without one (a null value or a slash)";
  else if (b.ir < 1 || b.ir > pir_max_irreps)
    fault.what = "the irrep number of a header, " + std::to_string(b.ir) + ", is not within 1..10294";
  else if (b.dim < 0 || b.dim > pir_max_dim)
    fault.what = "the dimension" + irrep + ", " + std::to_string(b.dim) + ", is not within 0..48";
  else if (b.dim == 0 && b.nops > 0)
    // A block of no operators stands for an irrep that the table does not hold (as the table's
    // dump writes it); operators have matrices of one row at least.
    fault.what = "the dimension" + irrep + " is 0, and its " + std::to_string(b.nops) + " operators have no matrices";
  else if (b.nops < 0 || b.nops > pir_max_ops)
    fault.what = "the number of operators" + irrep + ", " + std::to_string(b.nops) + ", is not within 0..48";
  else if (b.nk < 0)
    fault.what = "the number of k-vectors" + irrep + ", " + std::to_string(b.nk) + ", is below 0";
  else if (pool_k + 16 * b.nk > pir_kvec_pool || pool_op + 16 * b.nops > pir_op_pool ||
           pool_mat + b.dim * b.dim * b.nops > pir_mat_pool)
    fault.what = "the codes" + irrep + " run beyond the tables";
  return fault.what.empty();
}

// Reads the block whose header is the next group; false at the end of the file before it (the
// normal end) or, with the fault, when it cannot be read whole or breaks the tables' rules.
bool read_block(Data_File& f, Block& b, Fault& fault, int pool_k, int pool_op, int pool_mat) {
  if (!read_header(f, b, fault, pool_k, pool_op, pool_mat)) return false;
  const std::string irrep = " of irrep " + std::to_string(b.ir);
  Fault lines;
  const std::string k_group = "the k-vector group" + irrep;
  if (!read_group(f, k_group, 16 * b.nk, b.kvec, lines, fault) || !codes_in_range(b.kvec, k_group, lines, fault))
    return false;
  for (int k = 0; k < b.nk; ++k)
    if (b.kvec[static_cast<std::size_t>(16 * k + 3)] == 0) {
      fault = {lines.first, lines.last, "the fixed part of k-vector " + std::to_string(k + 1) + irrep +
                                            " has the denominator 0"};
      return false;
    }
  if (b.nk > 0)
    for (int p : {5, 6, 7, 9, 10, 11, 13, 14, 15}) b.fixed = b.fixed && b.kvec[static_cast<std::size_t>(p - 1)] == 0;

  std::vector<int> codes;
  std::vector<double> matrix;
  for (int op = 1; op <= b.nops; ++op) {
    const std::string of_op = " of operator " + std::to_string(op) + " of " + std::to_string(b.nops) + irrep;
    if (!read_group(f, "the operator group" + of_op, 16, codes, lines, fault) ||
        !codes_in_range(codes, "the operator group" + of_op, lines, fault))
      return false;
    if (codes[15] == 0) {
      fault = {lines.first, lines.last, "the denominator" + of_op + ", its last code, is 0"};
      return false;
    }
    b.ops.insert(b.ops.end(), codes.begin(), codes.end());
    if (!b.fixed) {
      if (!read_group(f, "the translation" + of_op, 4, codes, lines, fault)) return false;
      if (codes[3] == 0) {
        fault = {lines.first, lines.last, "the denominator of the translation" + of_op + " is 0"};
        return false;
      }
      b.ktrans.insert(b.ktrans.end(), codes.begin(), codes.end());
    }
    if (!read_group(f, "the matrix group" + of_op, b.dim * b.dim, matrix, lines, fault)) return false;
    for (double& x : matrix) {
      std::int8_t code = 0;
      pir_data_constant(2, code, x);
      b.matrices.push_back(code);
    }
  }
  return true;
}

// Reads the blocks of the file into the tables until the end of the file, or until a block that
// cannot be read or breaks the tables' rules, which is refused: nothing of it is stored, the
// error state says where it stands, and the blocks before it stay.
void read_blocks(Data_File& f) {
  namespace lsu = latx_string_utilities;
  int kpos = 0, opos = 0, mpos = 0;
  for (;;) {
    Block b;
    Fault fault;
    if (!read_block(f, b, fault, kpos, opos, mpos)) {
      if (!fault.what.empty()) {
        err_pir_data = true;
        err_pir_data_mess = "The irreps data file " + f.path + ", " + where(fault) + ": " + fault.what +
                            "; this block and those after it are not loaded";
      }
      return;
    }
    const int ir = b.ir;
    pir_aux_number(ir) = b.aux;
    pir_sg_symbol(ir) = lsu::fit_width(b.symbol, 10);
    pir_ir_label(ir) = lsu::fit_width(b.label, 8);
    pir_ir_dim(ir) = b.dim;
    pir_irtype(ir) = b.type;
    pir_star_size(ir) = b.star;
    pir_nkvec(ir) = b.nk;
    pir_nops(ir) = b.nops;
    pir_kvec_ptr(ir) = kpos + 1;
    for (std::size_t i = 0; i < b.kvec.size(); ++i)
      pir_kvec_codes(kpos + 1 + static_cast<int>(i)) = static_cast<std::int8_t>(b.kvec[i]);
    pir_k_fixed(ir) = b.fixed;
    kpos += 16 * b.nk;
    for (int op = 1; op <= b.nops; ++op) {
      const std::size_t o = static_cast<std::size_t>(op - 1);
      pir_op_ptr(op, ir) = opos + 1;
      for (std::size_t i = 0; i < 16; ++i)
        pir_op_codes(opos + 1 + static_cast<int>(i)) = static_cast<std::int8_t>(b.ops[16 * o + i]);
      opos += 16;
      if (!b.fixed)
        for (int i = 1; i <= 4; ++i) pir_op_ktrans(i, op, ir) = b.ktrans[4 * o + static_cast<std::size_t>(i - 1)];
      pir_mat_ptr(op, ir) = mpos + 1;
      const std::size_t n = static_cast<std::size_t>(b.dim * b.dim);
      for (std::size_t i = 0; i < n; ++i) pir_mat_codes(mpos + 1 + static_cast<int>(i)) = b.matrices[n * o + i];
      mpos += b.dim * b.dim;
    }
  }
}

}  // namespace

void pir_data_read(std::optional<std::string_view> datadir) {
  namespace ru = runtime_units;
  const std::string path =
      (datadir ? latx_string_utilities::trim(*datadir) : std::string()) + "PIR_data.txt";
  for (int ir = 1; ir <= pir_max_irreps; ++ir) {
    pir_aux_number(ir) = pir_ir_dim(ir) = pir_nkvec(ir) = pir_nops(ir) = pir_kvec_ptr(ir) = 0;
    pir_sg_symbol(ir) = std::string(10, ' ');
    pir_ir_label(ir) = std::string(8, ' ');
    pir_k_fixed(ir) = true;
  }
  pir_kvec_codes.fill(0);
  pir_op_codes.fill(0);
  pir_mat_codes.fill(0);

  err_pir_data = false;
  err_pir_data_mess.clear();

  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  if (unit < 0 || ru::open(unit, path, {.status = "old", .action = "read"}) != runtime_iostat::iostat_ok) return;
  Data_File file{path, {}, 0};
  file.next = [unit, &file](std::string& record) {
    if (ru::read_line(unit, record) != runtime_iostat::iostat_ok) return false;
    ++file.line;
    return true;
  };
  std::string heading;
  if (file.next(heading) && file.next(heading) && file.next(heading)) read_blocks(file);
  ru::close(unit);
}

}  // namespace pir_data
