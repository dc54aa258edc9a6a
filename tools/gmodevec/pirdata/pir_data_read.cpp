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

bool is_code(int v) { return v >= -128 && v <= 127; }

// Reads one group of n integers, each a code; a group of none takes one line.
bool read_codes(const runtime_format::record_source& source, int n, std::vector<int>& values) {
  values.assign(static_cast<std::size_t>(n), 0);
  if (n == 0) {
    std::string skipped;
    return source(skipped);
  }
  if (runtime_format::read_list(source, values) != runtime_iostat::iostat_ok) return false;
  for (int v : values)
    if (!is_code(v)) return false;
  return true;
}

// Reads the blocks of the file into the tables until the end, a header that
// cannot be read or a block that breaks the reader's bounds.
void read_blocks(const runtime_format::record_source& source) {
  namespace lsu = latx_string_utilities;
  int kpos = 0, opos = 0, mpos = 0;
  std::vector<int> codes;
  std::vector<double> matrix;
  for (;;) {
    int ir = 0, aux = 0, dim = 0, type = 0, star = 0, nk = 0, nops = 0;
    std::string symbol, label;
    if (runtime_format::read_list(source, ir, aux, symbol, label, dim, type, star, nk, nops) !=
        runtime_iostat::iostat_ok)
      return;
    if (ir < 1 || ir > pir_max_irreps || dim < 0 || dim > pir_max_dim || nops < 0 || nops > pir_max_ops ||
        nk < 0 || kpos + 16 * nk > pir_kvec_pool || opos + 16 * nops > pir_op_pool ||
        mpos + dim * dim * nops > pir_mat_pool)
      return;
    pir_aux_number(ir) = aux;
    pir_sg_symbol(ir) = lsu::fit_width(symbol, 10);
    pir_ir_label(ir) = lsu::fit_width(label, 8);
    pir_ir_dim(ir) = dim;
    pir_irtype(ir) = type;
    pir_star_size(ir) = star;
    pir_nkvec(ir) = nk;
    pir_nops(ir) = nops;

    pir_kvec_ptr(ir) = kpos + 1;
    if (!read_codes(source, 16 * nk, codes)) return;
    for (int i = 0; i < 16 * nk; ++i) pir_kvec_codes(kpos + 1 + i) = static_cast<std::int8_t>(codes[i]);
    bool fixed = true;
    if (nk > 0)
      for (int p : {5, 6, 7, 9, 10, 11, 13, 14, 15}) fixed = fixed && pir_kvec_codes(kpos + p) == 0;
    pir_k_fixed(ir) = fixed;
    kpos += 16 * nk;

    for (int op = 1; op <= nops; ++op) {
      pir_op_ptr(op, ir) = opos + 1;
      if (!read_codes(source, 16, codes)) return;
      for (int i = 0; i < 16; ++i) pir_op_codes(opos + 1 + i) = static_cast<std::int8_t>(codes[i]);
      opos += 16;
      if (!fixed) {
        std::vector<int> e(4);
        if (runtime_format::read_list(source, e) != runtime_iostat::iostat_ok) return;
        for (int i = 1; i <= 4; ++i) pir_op_ktrans(i, op, ir) = e[static_cast<std::size_t>(i - 1)];
      }
      pir_mat_ptr(op, ir) = mpos + 1;
      matrix.assign(static_cast<std::size_t>(dim * dim), 0.0);
      if (runtime_format::read_list(source, matrix) != runtime_iostat::iostat_ok) return;
      for (int i = 0; i < dim * dim; ++i) {
        std::int8_t code = 0;
        pir_data_constant(2, code, matrix[static_cast<std::size_t>(i)]);
        pir_mat_codes(mpos + 1 + i) = code;
      }
      mpos += dim * dim;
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

  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  if (unit < 0 || ru::open(unit, path, {.status = "old", .action = "read"}) != runtime_iostat::iostat_ok) return;
  const runtime_format::record_source source = [unit](std::string& record) {
    return ru::read_line(unit, record) == runtime_iostat::iostat_ok;
  };
  std::string heading;
  if (source(heading) && source(heading) && source(heading)) read_blocks(source);
  ru::close(unit);
}

}  // namespace pir_data
