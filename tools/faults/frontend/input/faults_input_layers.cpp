// The LAYER sections (fundamental layers with their symmetry and atoms, and
// layer types equal to earlier ones), the STACKING section (explicit or
// recursive stacking) and the TRANSITIONS section (probabilities, stacking
// vectors and uncertainty factors of every pair of layer types).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "faults_input.h"
#include "faults_input_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace faults_input {

namespace lsu = latx_string_utilities;
using detail::contains;
using detail::fail;
using detail::read_codes;
using detail::read_values;
using detail::report;

// Reads a plain number or a fraction such as "1/3" or "-1/4". On failure value keeps what it held
// and the error is raised through the error state of the string utilities, so a caller must clear
// that state before the call and test it afterwards.
void READ_REAL_OR_FRACTION(std::string_view word, float& value) {
  const std::string text = lsu::trim(lsu::adjustl(word));
  const std::size_t slash = text.find('/');
  float number = 0.0f;
  if (slash == std::string::npos) {
    if (text.empty() || !read_values(text, number)) {
      lsu::set_err_string(" Error reading a real number! ");
      return;
    }
    value = number;
    return;
  }
  const std::string numerator = text.substr(0, slash), denominator = text.substr(slash + 1);
  float num = 0.0f, den = 0.0f;
  if (numerator.empty() || !read_values(numerator, num)) {
    lsu::set_err_string(" Error reading the numerator of a fraction! -> " + numerator);
    return;
  }
  // A zero denominator is refused like an unreadable one, ahead of the division.
  if (denominator.empty() || !read_values(denominator, den) || den == 0.0f) {
    lsu::set_err_string(" Error reading the denominator of a fraction! -> " + lsu::trim(denominator));
    return;
  }
  value = num / den;
}

// ---------------------------------------------------------------- LAYER

namespace {

// Reads word w of an atom or transition line by the fraction rule; false (with the
// message of the string utilities on standard output, after the heading) on failure.
bool fraction_word(const std::string& word, float& value, const char* heading, bool& ok) {
  // Clearing the state first makes the test below speak of this word alone and not of an earlier
  // failure.
  lsu::init_err_string();
  READ_REAL_OR_FRACTION(word, value);
  if (!lsu::err_string) return true;
  // The heading is optional; atom lines pass none and print only the message itself.
  if (heading) detail::say(heading);
  report(ok, lsu::trim(lsu::err_string_mess));
  return false;
}

}  // namespace

// Counts two things side by side: k is the number of the LAYER line, f the number of the latest
// layer with atoms of its own. Symmetry and atoms are stored under f, and layer_fund maps each k
// to its f. nlayers must already be known from READ_STRUCTURAL.
void READ_LAYERS(bool& ok) {
  ok = true;
  Struct_Input_Type& r = STRUCT_INPUT;
  const int n = r.nlayers;
  r.layer_is_fund.allocate(latx::bounds{1, n});
  r.layer_equiv.allocate(latx::bounds{1, n});
  // Indexed from 1 like the layers, hence the extra element.
  int atom_count[max_layers + 1] = {};
  int k = 0, f = 0, total_atoms = 0;
  bool symmetry_given = false, atoms_given = false;
  // The scan begins on hdr_layer itself, because that line is the first LAYER line and has to be
  // counted.
  for (int i = hdr_layer; i < hdr_stacking; ++i) {
    if (detail::is_comment(detail::prepared(flts_lines(i)))) continue;
    const detail::at_line reading(i);
    const detail::keyword_line kl = detail::split(flts_lines(i));
    if (kl.keyword == "LAYER") {
      // Tested before k is used as an index, since the arrays above hold n entries.
      if (++k > n) return fail(ok, "ERROR with the number of layer types.");
      if (!contains(kl.value, "=")) {
        r.layer_fund(k) = ++f;
        r.layer_is_fund(k) = true;
      } else {
        int first = 0, equal = 0;
        std::string sign;
        // The value is read as number, word, number, so "3 = 1" makes layer 3 equal to layer 1.
        if (!read_values(kl.value, first, sign, equal)) return fail(ok, "ERROR reading layer equivalencies");
        r.layer_is_fund(k) = false;
        r.layer_equiv(k) = equal;
        // The layer referred to must come earlier, both by the number written and by the count of
        // lines, because its layer_fund entry is needed a few lines below.
        if (equal < 1 || equal > first - 1 || equal >= k) {
          report(ok, runtime_format::list_directed("Layer", first, " cannot be equal to layer", equal, "."));
          return;
        }
        // Copying the resolved number makes chains work: with layer 2 equal to 1 and layer 3 equal
        // to 2, all three point to fundamental layer 1.
        r.layer_fund(k) = r.layer_fund(equal);
      }
      r.n_fund_layers = f;
      n_layer_lines = k;
    } else if (kl.keyword == "LSYM") {
      if (f == 0) return fail(ok, "ERROR: error reading layer symmetry");
      if (kl.value.starts_with("CENTROSYMMETRIC"))
        r.layer_symm(f) = 1;
      else if (kl.value.starts_with("NONE"))
        r.layer_symm(f) = 0;
      else
        return fail(ok, "ERROR: error reading layer symmetry");
      symmetry_given = true;
    } else if (kl.keyword == "ATOM") {
      if (f == 0) return fail(ok, "ERROR: layer symmetry or layer atomic parameters missing!");
      ++total_atoms;
      // Tested before the counter goes up, so the atom index stays within max_atoms.
      if (atom_count[f] == max_atoms) return fail(ok, "ERROR reading atomic parameters. More than 200 atoms in a layer");
      const int a = ++atom_count[f];
      std::vector<std::string> words(30, std::string(20, ' '));
      int n_words = 0;
      lsu::getword(kl.value, words, n_words);
      n_words = std::min(n_words, 30);
      // The seven words are name, number, the three coordinates, the isotropic factor and the
      // occupation. Further words are ignored.
      if (n_words < 7) {
        report(ok, runtime_format::format_line("(3A,I3)", " => ERROR reading atomic parameters. Parameter missing in atom ",
                                               lsu::trim(words[1]), " from layer ", f));
        return;
      }
      for (int c = 1; c <= 3; ++c) {
        if (!fraction_word(words[1 + c], r.a_pos(c, a, f), nullptr, ok)) return;
        // atom_val mirrors the atom for the refinement: rows 1 to 3 hold the coordinates, 4 the
        // isotropic factor and 5 the occupation. The codes read below use the same rows.
        atom_val(c, a, f) = r.a_pos(c, a, f);
      }
      r.a_name(a, f) = lsu::fit_width(words[0], 4);
      if (!read_values(words[1], r.a_number(a, f)))
        return fail(ok, "ERROR reading atomic parameters. The atom number is not a number");
      // Unlike the coordinates and the occupation, this value cannot be a fraction. Its result is
      // tested only after the occupation checks, so on a line with both errors the occupation is
      // reported.
      const bool biso_read = read_values(lsu::trim(words[5]), r.a_biso(a, f));
      atom_val(4, a, f) = r.a_biso(a, f);
      lsu::init_err_string();
      READ_REAL_OR_FRACTION(words[6], r.a_occ(a, f));
      if (lsu::err_string)
        return fail(ok, "ERROR reading atomic parameters. Occupation:" + lsu::trim(lsu::err_string_mess));
      atom_val(5, a, f) = r.a_occ(a, f);
      if (r.a_occ(a, f) < 0.0f || r.a_occ(a, f) > 1.0f)
        return fail(ok, "ERROR reading atomic parameters. Occupation must be between 0 and 1");
      if (!biso_read) return fail(ok, "ERROR reading atomic parameters");
      // The vertical extent of the layer: its highest and lowest atom, and the origin.
      r.layer_zmax(f) = std::max(r.layer_zmax(f), r.a_pos(3, a, f));
      r.layer_zmin(f) = std::min(r.layer_zmin(f), r.a_pos(3, a, f));
      // Each ATOM line needs its codes line directly below. read_codes moves i onto it, so the
      // loop does not see it as a keyword.
      if (!read_codes(i, atom_code(1, a, f), atom_code(2, a, f), atom_code(3, a, f), atom_code(4, a, f),
                      atom_code(5, a, f)))
        return fail(ok, "ERROR reading atomic parameters refinement codes");
      // Beyond the 99th atom the codes line is still read, but its five codes must be zero; 0.001
      // is the margin for the float comparison.
      if (a > 99)
        for (int q = 1; q <= 5; ++q)
          if (std::abs(atom_code(q, a, f)) > 0.001f)
            return fail(ok, "ERROR: the atoms of a layer beyond the 99th cannot be refined");
      r.n_fund_layers = f;
      r.layer_natoms(f) = a;
      atoms_given = true;
    }
  }
  // Too many LAYER lines were refused inside the loop, so this catches too few.
  if (n != n_layer_lines) return fail(ok, "ERROR with the number of layer types.");
  for (int l = 1; l <= r.n_fund_layers; ++l)
    if (r.layer_symm(l) == 1) {
      // In a centrosymmetric layer an atom at z implies one at -z, so the extent is made
      // symmetric: 0.3 and -0.5 become 0.5 and -0.5. This has to wait until all atoms are read,
      // and zmax has to be settled before zmin is taken from it.
      r.layer_zmax(l) = std::max(r.layer_zmax(l), -r.layer_zmin(l));
      r.layer_zmin(l) = -r.layer_zmax(l);
    }
  r.max_layer_atoms = 0;
  for (int l = 1; l <= max_layers; ++l) r.max_layer_atoms = std::max(r.max_layer_atoms, r.layer_natoms(l));
  if (!(symmetry_given && atoms_given)) fail(ok, "ERROR: layer symmetry or layer atomic parameters missing!");
}

// ---------------------------------------------------------------- STACKING

namespace {

// The line of parameters after a stacking keyword at line i: the next line, or the
// one after it when the next one is blank or a comment.
int parameter_line(int i) {
  if (i + 1 <= n_flts_lines && detail::is_comment(detail::prepared(flts_lines(i + 1)))) return i + 2;
  return i + 1;
}

}  // namespace

// Handles EXPLICIT, as a written sequence, random or semirandom, and RECURSIVE, infinite or with a
// number of layers. The parameters stand on a line below the keyword, and completed is set only
// when everything a form needs has been read.
void READ_STACKING(bool& ok) {
  ok = true;
  Struct_Input_Type& r = STRUCT_INPUT;
  r.seq_random = r.seq_semirandom = r.seq_specific = false;
  bool completed = false;
  for (int i = hdr_stacking + 1; i < hdr_transitions; ++i) {
    if (detail::is_comment(detail::prepared(flts_lines(i)))) continue;
    const detail::at_line reading(i);
    const detail::keyword_line k = detail::split(flts_lines(i));
    if (k.keyword == "EXPLICIT") {
      r.explicit_stacking = true;
      r.num_layers = 0.0f;
      i = parameter_line(i);
      const std::string parameters = detail::prepared(detail::raw_line(i));
      if (contains(parameters, "SPECIFIC")) {
        r.seq_specific = true;
        r.inf_thick = false;
        int count = 0;
        // The sequence may spread over many lines and takes all that is left up to the TRANSITIONS
        // header. The outer loop ends with it, so no other keyword can follow in this section.
        for (++i; i < hdr_transitions; ++i) {
          const std::string line = detail::raw_line(i);
          if (lsu::is_blank(line) || detail::is_comment(detail::prepared(line))) continue;
          // The layer numbers of a sequence line, separated by blanks or
          // commas as free format has it, end at a note ("! three layers"),
          // a word that begins as no number does; a word that begins as a
          // number but does not read whole is no layer number.
          const detail::at_line reading_sequence(i);
          std::vector<float> reals(max_sequence);
          std::vector<int> ints(max_sequence);
          int numbers = 0;
          std::string words = lsu::trim(line);
          // Commas become blanks so that getnum and the word search below see the same words.
          std::replace(words.begin(), words.end(), ',', ' ');
          lsu::getnum(words, reals, ints, numbers);
          if (lsu::err_string) {
            std::string rest = words, word;
            // Steps word by word to the one that stopped getnum, which is why it runs numbers + 1
            // times. For "1 2 ! end" numbers is 2, and the third pass leaves "!" in word.
            for (int m = 0; m <= numbers; ++m) {
              rest = lsu::adjustl(rest);
              word.assign(rest.size(), ' ');
              int length = 0;
              lsu::cutst(rest, nullptr, &word, &length);
              word.resize(static_cast<std::size_t>(length));
            }
            // A word like "2x" begins as a number and is refused, while "!" only ends the line and
            // the numbers before it are kept.
            if (lsu::begins_as_number(word))
              return fail(ok, "ERROR reading the explicit sequence: " + word + " is not a layer number: " +
                                  lsu::trim(lsu::adjustl(line)));
          }
          // count runs over all sequence lines, so the sum is tested before anything of this line
          // is stored.
          if (count + numbers > max_sequence) return fail(ok, "ERROR :  The explicit sequence holds more than 5000 layers");
          // The line is read a second time as integers, so that 1.5 is refused instead of being
          // rounded. Only the first numbers items are taken, which leaves a note at the end
          // unread.
          runtime_format::list_reader reader(words, nullptr);
          for (int m = 0; m < numbers; ++m) {
            int layer = 0;
            if (!runtime_format::get_item(reader, layer) || reader.iostat != runtime_iostat::iostat_ok)
              return fail(ok, "ERROR reading the explicit sequence: a layer number is not an integer: " +
                                  lsu::trim(lsu::adjustl(line)));
            r.layer_seq(++count) = layer;
          }
        }
        r.num_layers = static_cast<float>(count);
        completed = true;
      } else if (contains(parameters, "SEMIRANDOM") || contains(parameters, "RANDOM")) {
        // SEMIRANDOM contains RANDOM, so the longer word decides which of the two is meant.
        const bool semi = contains(parameters, "SEMIRANDOM");
        (semi ? r.seq_semirandom : r.seq_random) = true;
        std::string word;
        float layers = 0.0f;
        // The result of the read is not used: layers starts at 0, and a missing number leaves that
        // 0 for the test below.
        read_values(parameters, word, layers);
        r.num_layers = layers;
        if (r.num_layers == 0.0f) return fail(ok, "ERROR :  Number of layers is missing");
        if (detail::nint_layers(r.num_layers) > max_sequence || r.num_layers < 0.0f)
          return fail(ok, "ERROR :  The number of layers of an explicit sequence must lie between 1 and 5000");
        r.inf_thick = false;
        random_seq = true;
        glb_val(17) = r.num_layers;
        // The number of layers of a random sequence cannot be refined, so its code is set to 0 and
        // no codes line is read. RECURSIVE reads one for the same slot 17.
        glb_code(17) = 0.0f;
        if (!semi) {
          completed = true;
          continue;
        }
        r.n_seq = 0;
        // Only looks ahead; i moves once it is known what the line holds.
        const std::string next = detail::prepared(detail::raw_line(i + 1));
        if (detail::is_comment(next)) {
          ++i;
          continue;
        }
        if (!next.starts_with("SEQ")) {
          report(ok, " => ERROR : Layer explicit sequences missing");
          return;
        }
        ++i;
        std::string keyword;
        int first = 0, last = 0, a = 0, b = 0;
        // The numbers start at 0, so a SEQ line that lacks its range fails the test below.
        read_values(next, keyword, first, last, a, b);
        if (first < 1 || last > max_sequence || last < first)
          return fail(ok, "ERROR :  The SEQ stretch must lie within the layers 1 to 5000");
        ++r.n_seq;
        r.seq_first = first;
        r.seq_last = last;
        r.seq_layer_a = a;
        r.seq_layer_b = b;
        // The two loops fill the stretch in alternation: layers 1 to 5 with a = 1 and b = 2 give 1
        // 2 1 2 1. first always gets a, and a stretch of one layer gets no b.
        for (int p = first; p <= last; p += 2) r.layer_seq(p) = a;
        for (int p = first + 1; p <= last; p += 2) r.layer_seq(p) = b;
        completed = true;
      } else {
        return fail(ok, "ERROR reading explicit layer sequence");
      }
    } else if (k.keyword == "RECURSIVE") {
      r.recursive = true;
      i = parameter_line(i);
      const std::string parameters = detail::prepared(detail::raw_line(i));
      // An infinite crystal has no codes line, and slot 17 is left as it is.
      if (parameters.starts_with("INFINITE")) {
        r.inf_thick = true;
      } else {
        // A finite crystal has at least one layer: fewer, or a number that
        // cannot be read, would leave an all-zero pattern.
        if (!read_values(parameters, r.num_layers) || !(r.num_layers >= 1.0f)) {
          // Moves the error position from the keyword to the line that holds the value, before
          // fail copies it.
          const detail::at_line value_line(i);
          return fail(ok, "ERROR: a RECURSIVE stacking takes INFINITE or a number of layers of at least 1, not " +
                              lsu::trim(parameters));
        }
        glb_val(17) = r.num_layers;
        // From 1023 layers on the crystal is treated as infinitely thick, though num_layers and
        // slot 17 keep the number given: 2000 counts as infinite, 1000 does not.
        r.inf_thick = r.num_layers >= 1023.0f;
        if (!read_codes(i, glb_code(17)))
          return fail(ok, "ERROR reading the refinement codes of the number of layers in the crystal");
      }
      completed = true;
    }
  }
  if (!completed) fail(ok, "ERROR: layer stacking parameters missing!");
}

// ---------------------------------------------------------------- TRANSITIONS

void READ_TRANSITIONS(bool& ok) {
  ok = true;
  Struct_Input_Type& r = STRUCT_INPUT;
  // The number of LAYER lines counted by READ_LAYERS sets the size of the table, so that section
  // must have been read before.
  const int n = n_layer_lines;
  int transitions = 0, from = 0, to = 0;
  for (int i = hdr_transitions + 1; i < hdr_calculation; ++i) {
    if (detail::is_comment(detail::prepared(flts_lines(i)))) continue;
    const detail::at_line reading(i);
    const detail::keyword_line k = detail::split(flts_lines(i));
    if (k.keyword == "LT") {
      if (++transitions > n * n) return fail(ok, "ERROR: more LT instructions than pairs of layer types");
      // The pair follows from the position of the LT line alone, with the target running fastest.
      // With three layer types the fifth line gives 4 / 3 + 1 = 2 and 4 % 3 + 1 = 2, from 2 to 2,
      // and the sixth from 2 to 3. Leaving out or swapping a line shifts the pairs.
      from = (transitions - 1) / n + 1;
      to = (transitions - 1) % n + 1;
      // The words start as blanks, and one that stays blank is refused as a number, so a short
      // line fails below without a count of its words.
      std::vector<std::string> words(30, std::string(20, ' '));
      int n_words = 0;
      lsu::getword(k.value, words, n_words);
      // The probability is the first word on the line and the vector the next three, though the
      // vector is read first. In trans_val row 1 is the probability, 2 to 4 the vector and 5 to 10
      // the FW values. The target layer is indexed before the source.
      for (int c = 1; c <= 3; ++c) {
        if (!fraction_word(words[c], r.l_r(c, to, from), " => ERROR reading transition vectors coordinates", ok))
          return;
        trans_val(1 + c, to, from) = r.l_r(c, to, from);
      }
      if (!fraction_word(words[0], r.l_alpha(to, from), " => ERROR reading layer probabilities", ok)) return;
      trans_val(1, to, from) = r.l_alpha(to, from);
      if (r.l_alpha(to, from) < 0.0f || r.l_alpha(to, from) > 1.0f) {
        report(ok, runtime_format::format_line("(A,I3,A,I3,A)", " => ERROR: The stacking probability from LAYER ", from,
                                               " to LAYER ", to, " lies outside 0 to 1"));
        return;
      }
      // Read into a copy and stored only when the whole line is good, so a failure leaves the
      // codes of this pair as they were.
      float codes[4] = {trans_code(1, to, from), trans_code(2, to, from), trans_code(3, to, from),
                        trans_code(4, to, from)};
      if (!read_codes(i, codes[0], codes[1], codes[2], codes[3]))
        return fail(ok, "ERROR reading the refinement codes of the LT instruction");
      for (int q = 1; q <= 4; ++q) trans_code(q, to, from) = codes[q - 1];
    } else if (k.keyword == "FW") {
      // An FW line belongs to the pair of the latest LT line, and before the first one from and to
      // are still 0, which is no valid index.
      if (transitions == 0) return fail(ok, "ERROR: an FW instruction stands before the first LT instruction");
      if (!read_values(k.value, r.r_b11(to, from), r.r_b22(to, from), r.r_b33(to, from), r.r_b12(to, from),
                       r.r_b31(to, from), r.r_b23(to, from)))
        return fail(ok, "ERROR reading the six values of the FW instruction");
      // The order is that of the input line, with 31 ahead of 23. Rows 5 to 10 of the values and
      // of the codes both follow it.
      const float values[6] = {r.r_b11(to, from), r.r_b22(to, from), r.r_b33(to, from),
                               r.r_b12(to, from), r.r_b31(to, from), r.r_b23(to, from)};
      for (int q = 5; q <= 10; ++q) trans_val(q, to, from) = values[q - 5];
      if (!read_codes(i, trans_code(5, to, from), trans_code(6, to, from), trans_code(7, to, from),
                      trans_code(8, to, from), trans_code(9, to, from), trans_code(10, to, from)))
        return fail(ok, "ERROR reading fats waller parameters");
    }
  }
  // The sum runs over the targets j for a fixed source i. Three times 0.333 gives 0.999, off by
  // 0.001 and refused, while three times 1/3 passes the margin of 0.0001.
  for (int i = 1; i <= r.nlayers; ++i) {
    float s = 0.0f;
    for (int j = 1; j <= r.nlayers; ++j) s += r.l_alpha(j, i);
    if (std::abs(s - 1.0f) > 0.0001f) {
      detail::say(runtime_format::format_line("(A,I3,A)", " => Stacking probabilities from LAYER ", i, " do not sum  1."));
      detail::say(runtime_format::format_line("(A,F10.5)", " => The sum is ", s));
      // There is no return here, so one run lists every layer whose sum is off. The messages go to
      // standard output and only ok tells the caller.
      ok = false;
    }
  }
}

}  // namespace faults_input
