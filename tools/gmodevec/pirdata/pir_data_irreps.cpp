// The FULL_GROUP_IR block of the .smb input of Modevec: the irreps of the
// user's space group at the user's propagation vector.
#include <cmath>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_kvector_groups.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "pir_data.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace pir_data {

namespace {

namespace lsu = latx_string_utilities;
namespace lcs = latx_crystallographic_symmetry;
using runtime_format::format_line;

// The search in pir_data_irreps_block ends quietly once this many irreps are chosen.
constexpr int max_selected = 24;

// The symbol typed by the user in the notation of pir_sg_symbols: the words
// without blanks, a screw axis "21" as "2_1", each word cut at 6 characters.
std::string file_notation(std::string_view spg) {
  // "P 21 21 21" becomes "P2_12_12_1", which just fills the 10 characters kept at the end.
  const std::string text = lsu::trim(spg);
  std::vector<int> blanks(text.size() + 1);
  int nblank = 0;
  lsu::get_separator_pos(text, ' ', blanks, nblank);
  std::string joined;
  int start = 1;
  for (int i = 0; i <= nblank; ++i) {
    // The blank positions count from 1; one past the text closes the last word as if a blank stood
    // there.
    const int end = i < nblank ? blanks[static_cast<std::size_t>(i)] : static_cast<int>(text.size()) + 1;
    std::string part = lsu::fit_width(text.substr(static_cast<std::size_t>(start - 1),
                                                  static_cast<std::size_t>(end - start)), 6);
    const int length = static_cast<int>(lsu::trim(part).size());
    // Only the first pair of neighbouring digits 1 to 6 in a word is split, so "63/m" gives
    // "6_3/m" while "-3" stays whole.
    for (int p = 1; p <= length - 1; ++p)
      if (part[p - 1] >= '1' && part[p - 1] <= '6' && part[p] >= '1' && part[p] <= '6') {
        part = lsu::fit_width(part.substr(0, static_cast<std::size_t>(p)) + "_" + part.substr(static_cast<std::size_t>(p)), 6);
        break;
      }
    joined += lsu::trim(part);
    start = end + 1;
  }
  return lsu::trim(lsu::pack_string(lsu::fit_width(joined, 30)).substr(0, 10));
}

}  // namespace

// Accepts a number or a symbol. A nonzero number is returned without a range check, so the caller
// has to test for 1..230; an unknown symbol gives 0.
int pir_data_sg_number(std::string_view spg) {
  int number = 0;
  if (runtime_format::read_list(spg, number) != runtime_iostat::iostat_ok) number = 0;
  if (number != 0) return number;
  const std::string symbol = file_notation(spg);
  for (int n = 1; n <= 230; ++n)
    if (pir_sg_symbols[static_cast<std::size_t>(n - 1)] == symbol) return n;
  return 0;
}

namespace {

// The first k-vector of irrep ir at alpha, beta, gamma = k; a denominator 0 counts as 1.
std::array<double, 3> first_kvector(int ir, const std::array<double, 3>& k) {
  // A k-vector takes 16 codes in four groups of three numerators and a denominator: the constant
  // part, then the coefficients of alpha, beta and gamma. A second group of 1 0 0 2 adds alpha/2
  // to the first component.
  const int p = pir_kvec_ptr(ir);
  const auto group = [p](int g, int i) {
    const int d = pir_kvec_codes(p + 4 * (g - 1) + 3);
    return static_cast<double>(pir_kvec_codes(p + 4 * (g - 1) + (i - 1))) / (d == 0 ? 1 : d);
  };
  std::array<double, 3> k1{};
  for (int i = 1; i <= 3; ++i)
    k1[static_cast<std::size_t>(i - 1)] =
        group(1, i) + k[0] * group(2, i) + k[1] * group(3, i) + k[2] * group(4, i);
  return k1;
}

// The matrix line of one irrep: integers in 3 columns when all are integers, else f10.5.
std::string matrix_line(int m, const std::vector<float>& d, int dim) {
  latx::barray2<float> a(dim, dim);
  for (int r = 1; r <= dim; ++r)
    for (int c = 1; c <= dim; ++c) a(r, c) = d[static_cast<std::size_t>((r - 1) + dim * (c - 1))];
  // One format serves the whole matrix, so a single fractional element puts every element in
  // f10.5. The elements follow row by row, though d is held by columns.
  const bool integers = latx_math_general::zbelongm(a);
  std::string line = "IRREPR#" + std::to_string(m) + "  ";
  for (int r = 1; r <= dim; ++r)
    for (int c = 1; c <= dim; ++c)
      line += integers ? format_line("(i3)", static_cast<int>(std::lround(a(r, c)))) : format_line("(f10.5)", a(r, c));
  return line;
}

}  // namespace

std::vector<std::string> pir_data_irreps_block(std::optional<std::string_view> datadir, std::string_view spg,
                                               const std::array<float, 3>& kvec, bool& pir_loaded,
                                               bool& irreps_ok) {
  // The tables are read at the first call only. The flag is set whatever the outcome of the read,
  // so the error state is tested separately below.
  if (!pir_loaded) {
    pir_data_read(datadir);
    pir_loaded = true;
  }
  // Every early return below leaves this false together with an empty block; it turns true only
  // when all lines are built.
  irreps_ok = false;
  // A file whose loading stopped at a block it refused may lack irreps of any group.
  if (err_pir_data || lsu::is_blank(spg)) return {};
  const int number = pir_data_sg_number(spg);
  lcs::Space_Group_Type group;
  lcs::Set_SpaceGroup(lsu::trim(spg), group);
  if (number < 1 || number > 230 || lcs::err_symm) return {};

  const auto [first, last] = pir_sg_ir_range(number);
  latx_kvector_groups::Group_K_Type gk;
  latx_kvector_groups::Build_Group_Of_K(kvec, group, gk);
  const std::array<double, 3> k = {kvec[0], kvec[1], kvec[2]};
  const double tolerance = static_cast<double>(0.001f);
  // The first irrep of the group fixes the number of operators for the whole block; an irrep with
  // more has only its first n written.
  const int n = pir_nops(first);
  std::vector<int> selected;
  std::vector<std::array<double, 3>> k1s;
  for (int ir = first; ir <= last && static_cast<int>(selected.size()) < max_selected; ++ir) {
    // The star size is compared as well as the k-vector, because an irrep with free parameters can
    // reach a special point where the true star is smaller.
    if (pir_nkvec(ir) < 1 || pir_star_size(ir) != gk.star_count) continue;
    // The user's vector serves as the parameters. At k = (0.3, 0, 0) an irrep on (alpha, 0, 0)
    // reproduces it and is kept; at (0.3, 0.2, 0) it is off by 0.2 and is passed over.
    const std::array<double, 3> k1 = first_kvector(ir, k);
    if (std::abs(k1[0] - k[0]) + std::abs(k1[1] - k[1]) + std::abs(k1[2] - k[2]) > tolerance) continue;
    // Every irrep of the block must give a matrix for each of the n operators.
    if (pir_nops(ir) < n) return {};
    selected.push_back(ir);
    k1s.push_back(k1);
  }
  if (selected.empty() || n < 1) return {};

  std::vector<std::string> symbols;
  std::vector<std::vector<std::vector<float>>> matrices(selected.size());  // (m, op)
  std::vector<double> d(pir_max_dim * pir_max_dim);
  Op_Matrix op;
  for (std::size_t m = 0; m < selected.size(); ++m) {
    const int ir = selected[m];
    const int dim = pir_ir_dim(ir);
    // The symbols are refilled for each irrep and those of the last one are printed, so the
    // matrices match their SG_SYMM lines on condition that the selected irreps list their
    // operators in the same order.
    symbols.assign(static_cast<std::size_t>(pir_nops(ir)), std::string());
    for (int o = 1; o <= pir_nops(ir); ++o) {
      pir_data_unpack_operatormatrix(ir, o, op);
      lcs::mat3<int> rot{};
      lcs::vec3<float> tr{};
      for (int r = 1; r <= 3; ++r) {
        // The rotation is stored multiplied by the common denominator. With op(4,4) = 2, an
        // element -2 stands for -1, and a translation numerator 1 stands for 0.5, which is why
        // only the translation is divided as a float.
        for (int c = 1; c <= 3; ++c) rot(r, c) = op(r, c) / op(4, 4);
        tr[static_cast<std::size_t>(r - 1)] = static_cast<float>(op(r, 4)) / static_cast<float>(op(4, 4));
      }
      lcs::get_symsymbi(rot, tr, symbols[static_cast<std::size_t>(o - 1)]);
      // Passing dim as the leading dimension packs the matrix into the first dim * dim elements of
      // d, the layout that the copy below and matrix_line expect.
      pir_data_get_irmatrix(ir, k1s[m], op, d.data(), dim);
      matrices[m].emplace_back(d.begin(), d.begin() + dim * dim);
    }
  }

  std::vector<std::string> lines;
  lines.push_back("! Put the number of operators, irreps and dimensions of each irrep   " + lsu::trim(spg));
  std::string head = "FULL_GROUP_IR " + format_line("(2i4)", n, static_cast<int>(selected.size()));
  for (int ir : selected) head += format_line("(i3)", pir_ir_dim(ir));
  lines.push_back(head);
  // Each operator is followed by its matrix in every selected irrep, in the order of the
  // dimensions in the heading line.
  for (int o = 1; o <= n; ++o) {
    lines.push_back("SG_SYMM: " + lsu::trim(symbols[static_cast<std::size_t>(o - 1)]));
    for (std::size_t m = 0; m < selected.size(); ++m)
      lines.push_back(matrix_line(static_cast<int>(m) + 1, matrices[m][static_cast<std::size_t>(o - 1)],
                                  pir_ir_dim(selected[m])));
  }
  irreps_ok = true;
  return lines;
}

// When the block is empty nothing is written, and irreps_ok tells the caller so.
void pir_data_write_irreps(int unit, std::optional<std::string_view> datadir, std::string_view spg,
                           const std::array<float, 3>& kvec, bool& pir_loaded, bool& irreps_ok) {
  for (const std::string& line : pir_data_irreps_block(datadir, spg, kvec, pir_loaded, irreps_ok))
    runtime_units::write_line(unit, line);
}

}  // namespace pir_data
