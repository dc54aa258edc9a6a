// Space-group symmetry of the library: the space-group record and the
// operator record, the module's current lattice, the texts of operators
// ("x,-y,z+1/2"), operator algebra and tests, lattice centring, and the
// classification of operator lists (crystal system, lattice, centre of
// symmetry, Laue-class and point-group numbers).
//
// An operator maps a fractional position x to Rot_Mat x + Transl; element
// (i, j) of Rot_Mat is the coefficient of coordinate j (x, y, z) in output
// component i. Translations are single-precision fractions of the cell edges.
// Output texts follow the rule of latx_string_utilities: those of a stated
// width (a family letter, a lattice symbol of 2, an element symbol of 14)
// come back at that width, the others as long as they need, without trailing
// blanks, whatever the caller's string held; the record fields keep the
// widths of their types. Texts read are compared ignoring trailing blanks.
//
// Module state: routines that can fail set err_symm/err_symm_mess and return;
// callers test err_symm afterwards. Only the routines that say so clear the
// state on entry; the others leave an earlier failure standing. The current
// lattice (Latt_Letter, Latt_Code, Num_Latt_Pts, Latt_Vectors) is set by
// latsym and read by lattice_trans and equiv_symop. The module is called from
// one thread at a time.
#ifndef LATX_CRYSTALLOGRAPHIC_SYMMETRY_H
#define LATX_CRYSTALLOGRAPHIC_SYMMETRY_H

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"

namespace latx_crystallographic_symmetry {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

// n texts, numbered 1..n, each of width blanks.
inline latx::barray1<std::string> blank_texts(int n, int width) {
  latx::barray1<std::string> texts(n);
  texts.fill(std::string(width, ' '));
  return texts;
}

// One symmetry operator: x -> Rot_Mat x + Transl.
struct Sym_Oper_Type {
  mat3<int> Rot_Mat{};     // integer rotation, row i column j
  vec3<float> Transl{};    // translation in fractions of the cell edges
};

// The 48 position texts of an orbit, numbered 1..48, each 40 characters
// wide and blank until written. A record holds 26 x 48 of them and most
// orbits stay empty, so the texts are made only at the first writable access
// (a non-const element or iterator); until then reads give the blank text.
class Orbit_Coords {
 public:
  static constexpr int count = 48;
  static constexpr int width = 40;

  std::string& operator()(int k) {
    make();
    return texts_[index(k)];
  }
  const std::string& operator()(int k) const { return texts_.empty() ? blanks()[index(k)] : texts_[index(k)]; }

  bool allocated() const { return true; }
  std::size_t size() const { return count; }
  int lbound(int) const { return 1; }
  int ubound(int) const { return count; }
  int extent(int) const { return count; }

  std::string* begin() {
    make();
    return texts_.data();
  }
  std::string* end() { return begin() + count; }
  const std::string* begin() const { return texts_.empty() ? blanks().data() : texts_.data(); }
  const std::string* end() const { return begin() + count; }

  friend bool operator==(const Orbit_Coords& a, const Orbit_Coords& b) {
    for (int k = 1; k <= count; ++k)
      if (a(k) != b(k)) return false;
    return true;
  }

 private:
  std::vector<std::string> texts_;  // empty, or all 48 texts

  static const std::array<std::string, count>& blanks();
  static std::size_t index(int k);
  void make() {
    if (texts_.empty()) texts_.assign(blanks().begin(), blanks().end());
  }
};

// One special Wyckoff orbit of a space group.
struct Wyckoff_Orbit_Type {
  int Orbit_Mult = 0;                                        // Num_Latt x Num_Coords
  std::string Site_Text = std::string(8, ' ');               // left empty by the construction
  int Num_Coords = 0;                                        // representative positions, 0 to 48
  std::string Orig_Coord = std::string(40, ' ');             // left empty by the construction
  Orbit_Coords Coords;                                       // positions 1..48 ("x,1/4,z")
};

// The special Wyckoff orbits of a space group.
struct Wyckoff_Sites_Type {
  int Num_Orbits = 0;                                                         // orbits filled, 0 to 26
  latx::barray1<Wyckoff_Orbit_Type> Orbit = latx::barray1<Wyckoff_Orbit_Type>(26);  // orbits 1..26
};

// The space-group record; the defaults are the state of an unconstructed record.
struct Space_Group_Type {
  int SG_Num = 0;                                     // 1 to 230, 0 when not a table group
  std::string HM_Symb = std::string(20, ' ');         // Hermann-Mauguin symbol
  std::string Hall_Symb = std::string(16, ' ');       // Hall symbol
  std::string GenHall_Symb = std::string(90, ' ');    // generalised symbol from user generators
  std::string Cryst_Sys = std::string(12, ' ');       // "Triclinic" ... "Cubic"
  std::string Laue_Symb = std::string(5, ' ');        // Laue class ("2/m", "m-3m")
  std::string PG_Symb = std::string(5, ' ');          // point group ("-42m")
  std::string Setting_Choice = std::string(5, ' ');   // setting choice, "Fixed" for a fixed list
  std::string Setting_Info = std::string(90, ' ');    // how the group was obtained
  bool Hexa_Axes = false;                             // rotations written on hexagonal axes
  std::string Latt_Symb = std::string(1, ' ');        // lattice letter P, A, B, C, I, R, F or Z
  std::string Bravais_Symb = std::string(2, ' ');     // family letter and lattice letter ("cF")
  int Num_Latt = 0;                                   // lattice points per cell
  latx::barray2<float> Latt_trans;                    // 3 x Num_Latt, column 1 the null vector
  std::string Centring_Text = std::string(51, ' ');   // "  I: { 000; 1/2 1/2 1/2 }+"
  std::string Centre_Info = std::string(80, ' ');     // "Acentric", "Centric (-1 at origin)", ...
  int Centre_Kind = 0;                                // 0 centric off origin, 1 acentric, 2 centric at origin
  vec3<float> Centre_Pos{};                           // inversion centre when Centre_Kind is 0
  int Num_Red_Ops = 0;                                // operators of the reduced set
  int Multiplicity = 0;                               // entries of SymOp and SymopSymb
  int Num_Gener = 0;                                  // generators, -1 and centrings not counted
  latx::barray1<Sym_Oper_Type> SymOp;                 // operators 1..Multiplicity
  latx::barray1<std::string> SymopSymb;               // their texts, 50 characters each
  Wyckoff_Sites_Type Wyckoff_Sites;                   // special orbits
  latx_math_3d::matrix<float, 3, 2> Asym_Unit{};      // column 1 lower, column 2 upper limits
};

// A set of centring vectors, one per column of LTr.
struct Lattice_Centring_Type {
  int Num_Vect = 0;         // vectors held
  int Vect_Set = 0;         // 0 after allocation
  latx::barray2<float> LTr; // 3 (or 4) x Num_Vect
};

// ---------------------------------------------------------------- module state

inline bool err_symm = false;                   // last failing routine set it
inline std::string err_symm_mess(150, ' ');     // its message, blank-padded to 150
inline std::string Latt_Letter(1, ' ');         // letter of the current lattice
inline int Latt_Code = 0;                       // 1 to 8 for P, A, B, C, I, R, F, Z
inline int Num_Latt_Pts = 0;                    // lattice points of the current lattice
inline latx::barray2<float> Latt_Vectors(3, 4); // column j is lattice vector j, column 1 null
inline bool Hexa_Flag = false;                  // Hexa_Axes of the last record built

// Clears the error flag and blanks the message.
void init_err_symm();
// Raises the error flag with a message, blank-padded or cut to 150 characters.
void set_err_symm(std::string_view message);

// ------------------------------------------------------------ operator texts

// Reads the operator text Symb_Text from position Start_Pos (from 1) into a
// rotation and, when Tr_Out is given, a translation; with Det_Test a singular
// rotation is an error. Clears the error state first.
void read_xsym(std::string_view Symb_Text, int Start_Pos, mat3<int>& Rot_Out,
               vec3<float>* Tr_Out = nullptr, bool Det_Test = true);
// Writes the text of the operator (Rot_R, Tr_R) with integer or fractional
// coefficients ("-x+1/2,y,2x/3") into Op_Text.
void get_symsymbr(const mat3<float>& Rot_R, const vec3<float>& Tr_R, std::string& Op_Text);
// Valid is true when Gen_Text has an integer rotation of determinant +-1;
// Order_Text receives the kind of that rotation ("2 or 21  [undet. loc.]").
// Clears the error state first.
void check_generator(std::string_view Gen_Text, bool& Valid, std::string* Order_Text = nullptr);

// ---------------------------------------------------- operator algebra and tests

// Rot_Mat x + Transl.
vec3<float> applyso(const Sym_Oper_Type& Op, const vec3<float>& x);
// Equal rotations and translations equal within 2.0e-4 per component.
bool equal_symop(const Sym_Oper_Type& Op1, const Sym_Oper_Type& Op2);
// Equal rotations and translations that differ by a translation of the lattice named.
bool equiv_symop(const Sym_Oper_Type& Op1, const Sym_Oper_Type& Op2, std::string_view Lattice);
// True when Op equals (as equal_symop) none of the first n operators of List.
bool is_new_op(const Sym_Oper_Type& Op, int n, std::span<const Sym_Oper_Type> List);
// The product Op1 Op2, its translation not reduced.
Sym_Oper_Type product_symop(const Sym_Oper_Type& Op1, const Sym_Oper_Type& Op2);
// The product Op1 Op2, its translation reduced into [0, 1) unless reduce is false.
Sym_Oper_Type sym_prod(const Sym_Oper_Type& Op1, const Sym_Oper_Type& Op2, bool reduce = true);
// Same multiplicity, and every operator text of Spg1 is one of Spg2.
bool spgr_equal(const Space_Group_Type& Spg1, const Space_Group_Type& Spg2);
// True when a rotation after the first of the n has a first or second column
// whose absolute values add up to more than 1.
bool is_hexa(int n, std::span<const mat3<int>> Rotations);
// The text is one of "1" to "6".
bool is_axis(std::string_view Text);
// The text occurs in "0123456789".
bool is_digit(std::string_view Text);
// The text is one of "A", "B", "C", "D", "M", "N".
bool is_plane(std::string_view Text);
// The text is one of "x", "X", "y", "Y", "z", "Z".
bool is_xyz(std::string_view Text);

// ------------------------------------------------------------- lattice centring

// Sets the current lattice from the first letter of Latt_Symb that is neither
// "-" nor blank; Z (or X) takes its n centring vectors, columns 1..n of
// Vectors. Clears the error state first.
void latsym(std::string_view Latt_Symb, std::optional<int> n = std::nullopt,
            const latx::barray2<float>* Vectors = nullptr);
// True when v is a translation of the lattice named by Letter (Z: the current lattice).
bool lattice_trans(const vec3<float>& v, std::string_view Letter);
// The lattice letter of the n centring vectors, columns 1..n of Vectors (null
// vector not included), written into Letter.
void get_lattice_type(int n, const latx::barray2<float>& Vectors, std::string& Letter);
// (Re)allocates L.LTr with 3 rows (4 when four) and n columns of zeros.
void allocate_lattice_centring(Lattice_Centring_Type& L, int n, bool four = false);

// ------------------------------------------------------------ SHELX cards

// The SHELX lattice number of a group: the number of its centring letter (P 1,
// I 2, R 3, F 4, A 5, B 6, C 7; 1 for a centring SHELX has no number for, an
// R group on rhombohedral axes among them), positive only when the inversion
// centre is at the origin, the one place where SHELX puts the centre that a
// positive number adds.
int shelx_lattice_number(const Space_Group_Type& g);
// The SYMM texts of a group for that lattice number: every operator but the
// identity that SHELX does not make itself from the LATT card, that is up to
// the centring translations of the number and, with a positive number, up to
// the inversion at the origin.
std::vector<std::string> shelx_symm_operators(const Space_Group_Type& g);

// --------------------------------------------- classification of operator lists

// Crystal system number (1 triclinic to 7 cubic) and family letter (a, m, o,
// t, h, c: Family, 1 character) of the reduced set of n rotations.
void get_crystal_system_r_op(int n, std::span<const mat3<int>> Rotations, int& Crys_Sys,
                             std::string& Family);
// The same for n operator texts, their rotations read with read_xsym.
void get_crystal_system_r_st(int n, std::span<const std::string> Op_Texts, int& Crys_Sys,
                             std::string& Family);
// Crystal system, centre kind (as Centre_Kind), lattice code (1 to 8, 0 when
// the letter came from Lattice), lattice symbol ("mC", 2 characters) and
// lattice letter (1 character) of a complete list of n operators; sets the
// current lattice with latsym.
void get_so_from_fix(int& Crys_Sys, int& Centre_Kind, int& Latt_Num, int n,
                     std::span<const mat3<int>> Rotations, std::span<const vec3<float>> Translations,
                     std::string& Latt_Sym, vec3<float>& Centre_Pos, std::string& Letter,
                     std::optional<std::string_view> Lattice = std::nullopt);
// Number 1 to 14 of a Laue-class symbol ("4/mmm"), 0 when unknown.
int get_laue_num(std::string_view Laue_Class);
// Number 1 to 39 of a point-group symbol ("-42m"), 0 when unknown.
int get_pointgroup_num(std::string_view Point_Group);
// Checks a Hermann-Mauguin symbol split into directions: element (d, k) is
// the k-th character (1 to 4) of direction d (1 to 3). Clears the error
// state first and sets it at the first rule broken.
void check_symbol_hm(const latx::barray2<char>& Symbol);

// ------------------------- symbol interpreters, operator codes and geometric symbols
//
// The interpreters return the reduced operator list of a group (the identity
// first; no inversion partners, no centring translations) in spans of
// rotations and translations, element k - 1 holding operator k, with these
// codes: system_number 1 triclinic to 7 cubic (0 when stopped early);
// centre_code 0 centric off the origin, 1 acentric, 2 centric at the origin;
// lattice_number 1 to 8 for P, A, B, C, I, R, F, Z; lattice_symbol the
// family letter and the lattice letter ("mC", 2 characters). They leave the
// lattice of the group as the current lattice (latsym). Rotation kinds (axes_rotation): 1,
// 2, 3, 4, 6 proper rotations, -1 inversion, -2 mirror, -3, -4, -6
// rotoinversions, 0 no crystallographic rotation.

// Laue-class symbols, numbered 1..16 as the settings table stores them.
extern const latx::barray1<std::string> Laue_Class_Table;
// Point-group symbols, numbered 1..41 as the settings table stores them.
extern const latx::barray1<std::string> Point_Group_Table;
// The 36 standard proper rotations: 1..24 of m-3m, 25..36 of 6/mmm (hexagonal axes).
extern const latx::barray1<mat3<int>> Standard_Rotation_Table;

// Reduced operators of the Hall symbol (first 16 characters); the spans hold
// at least 24 operators. generator_count receives the matrix symbols read.
// Clears the error state first.
void get_so_from_hall(int& system_number, int& centre_code, int& lattice_number, int& operator_count,
                      std::span<mat3<int>> rotations, std::span<vec3<float>> translations,
                      std::string& lattice_symbol, vec3<float>& centre_coordinates, int& generator_count,
                      std::string_view hall_symbol);
// Reduced operators of the Hermann-Mauguin symbol (20 characters, any case;
// "P 21/c", "F d -3 m"): centric groups with -1 at the origin, R lattices on
// hexagonal axes; the spans hold at least 24 operators. Clears the error
// state first.
void get_so_from_hms(int& system_number, int& centre_code, int& lattice_number, int& operator_count,
                     std::span<mat3<int>> rotations, std::span<vec3<float>> translations,
                     std::string& lattice_symbol, std::string_view symbol);
// The symbol of the settings table for a Hermann-Mauguin symbol written with
// the double glide plane e of the current tables, in any case and spacing,
// its setting suffix kept ("C m c e" is "C M C A", "C c c e:1" "C C C A:1");
// any other text comes back as it is.
std::string Table_HM_Symbol(std::string_view symbol);
// The Hermann-Mauguin symbol of a record as files name the setting: for an
// origin-choice-2 setting of the table (found by the Hall symbol), the table's
// symbol of the setting followed by ":2" (the table writes choice 2 without
// suffix, choice 1 with ":1"); any other symbol comes back trimmed.
std::string HM_Symbol_With_Choice(const Space_Group_Type& SpG);
// Brings the first n translations into [0, 1); centre_code, when given,
// becomes 2 - centric (centric 1 acentric, 0 centrosymmetric).
void mod_trans(int n, int centric, std::span<vec3<float>> translations, int* centre_code = nullptr);
// Reduced operators of the group of the first operator_count generators of
// the spans (replaced by the list; the group is built in as many entries
// as they hold, up to 192, its operators modulo whole cells): pure
// translations make the lattice, inversions the centre of symmetry, and
// generator_count receives the other generators kept. lattice_letter
// receives the lattice letter; centring_count and centring_vectors (3 x
// count), when both are given, the centring vectors without the null one.
void get_so_from_gener(int& system_number, int& centre_code, int& lattice_number, int& operator_count,
                       std::span<mat3<int>> rotations, std::span<vec3<float>> translations,
                       std::string& lattice_symbol, vec3<float>& centre_coordinates, int& generator_count,
                       std::string& lattice_letter, int* centring_count = nullptr,
                       latx::barray2<float>* centring_vectors = nullptr);

// Completes the Count centring vectors, columns 1..Count of Vectors: null and
// repeated vectors dropped, closure modulo the lattice added (up to the
// columns Vectors holds); Lattice_Symbol receives P, A, B, C, I, R, F or Z.
void get_centring_vectors(int& Count, latx::barray2<float>& Vectors, std::string& Lattice_Symbol);
// Generalised symbol of the group of the first Count generator texts (the
// first text may be a lattice symbol such as "-C"): the lattice part, the
// compact symbol of each other generator, "-1" with an inversion centre off
// the origin ("-C 2", "P 2 -1(1/4,1/4,1/4)").
void get_gensymb_from_gener(std::span<const std::string> Generators, int Count, std::string& Symbol);

// Writes Laue class number 1..16 into Laue_Text; clears the error state first.
void get_laue_str(int Laue_Number, std::string& Laue_Text);
// Writes point group number 1..41 into Point_Group_Text; clears the error state first.
void get_pointgroup_str(int Point_Group_Number, std::string& Point_Group_Text);
// The rotation kind of an integer matrix, from its trace and determinant.
int axes_rotation(const mat3<int>& Rotation);
// Index j of the entry First..Last of Standard_Rotation_Table equal to
// Rotation, -j when equal to its negative, 0 with an error when neither.
void searchop(const mat3<int>& Rotation, int First, int Last, int& Index);
// Laue class and point group of a record from its Num_Red_Ops operators and
// Centre_Kind (blank texts when no class fits); clears the error state first.
void get_laue_pg(const Space_Group_Type& Space_Group, std::string& Laue_Text, std::string& Point_Group_Text);

// Writes the text of the operator ("x,-y,z+1/2"), coefficients as integers and
// translations as fractions, into Text.
void get_symsymbi(const mat3<int>& Rotation, const vec3<float>& Translation, std::string& Text);
// Text of the operator of Text_1 applied after that of Text_2, its translation
// reduced into [0, 1) unless Reduce_To_Cell is false.
void sym_prod_st(std::string_view Text_1, std::string_view Text_2, std::string& Product_Text,
                 std::optional<bool> Reduce_To_Cell = std::nullopt);
// Text of a setting transformation: "(0,0,0; a,b,c)", or "(a,b,c; 0,0,0)"
// when Basis_First is given (its value is not read).
void get_trasfm_symbol(const mat3<int>& Matrix, const vec3<float>& Origin, std::string& Text,
                       const bool* Basis_First = nullptr);
// Text of a translation, "( 1/2,0, 1/4)", a blank standing for each plus sign.
void get_transl_symbol(const vec3<float>& Translation, std::string& Text);
// Reads the moment rotation ("-u,-v,w", after an optional "MSYM"/"DSYM") and
// the time-inversion sign after the last comma; with Check_Determinant a
// singular rotation is an error. Clears the error state first.
void read_msymm(std::string_view Text, mat3<int>& Rotation, int& Time_Inversion,
                std::optional<bool> Check_Determinant = std::nullopt);
// Code "_n" or "_n.klm" (k, l, m the whole-cell translation plus 5) of operator
// Operator_Number; blank for the identity without translation and for n <= 0.
void write_symtrans_code(int Operator_Number, const vec3<float>& Lattice_Translation, std::string& Code);
// Reads a code of write_symtrans_code; a blank code gives operator 1, no translation.
void read_symtrans_code(std::string_view Code, int& Operator_Number, vec3<float>& Lattice_Translation);
// Conventional lattice letter (F, R, I, C, B, A or P) implied by the n centring
// vectors, columns 1..n of Centring_Vectors, matched exactly in twelfths.
void max_conv_lattice_type(int n, const latx::barray2<float>& Centring_Vectors, std::string& Lattice_Letter);

// Geometric symbol of the operator ("2 (0,0,1/2) 0,0,z", "m x,y,0",
// "-4+ 0,0,z; 0,0,0"; empty for no crystallographic rotation) written into
// Element_Symbol. Clears the error state and never sets it.
void symmetry_symbol_str(const mat3<int>& Rotation, const vec3<float>& Translation, std::string& Element_Symbol);
// The geometric symbol of an operator record.
void symmetry_symbol_op(const Sym_Oper_Type& Operator, std::string& Element_Symbol);
// The geometric symbol of an operator text; a text that does not read is not reported.
void symmetry_symbol_xyz(std::string_view Text, std::string& Element_Symbol);
// Text of a point, line or plane: coordinate i is Particular_Solution(i),
// plus Coefficients(i) times the free parameter Free_Parameters(i) (1 to 3,
// written x, y, z) when that is not 0 ("x,-x,1/4").
void get_string_resolv(const vec3<float>& Particular_Solution, const vec3<float>& Coefficients,
                       const vec3<int>& Free_Parameters, std::string& Locus_Text);

// ------------- space-group construction, orbits, operator symbols and subgroups

// The record's centring text of a lattice index 1..8 (P, A, B, C, I, R, F, Z);
// blank for any other index.
std::string_view centring_text(int lattice);

// Builds Spacegroup from SG_Text (first 20 characters): a Hermann-Mauguin
// symbol (":2" and ":H" may name origin choice 2 and hexagonal axes), a Hall
// symbol or a number, or, with Gen_List and N_Gen, from generators
// (Build_Mode "GEN") or a complete operator list ("FIX"; the first character
// of SG_Text may name the lattice). Build_Mode (first three characters, any
// case) may force "HMS", "ITC" (International Tables generators) or "HAL";
// with Use_Hall a group found by its Hermann-Mauguin symbol is generated from
// the table's Hall symbol. The number, symbols, setting, asymmetric unit and
// Wyckoff orbits are those of the settings-table row whose group is the group
// built (the same operators modulo whole cells), whatever the text; a group
// of no row keeps them unset. Operators that form no group, and a symbol that
// cannot be read, are failures. Fills the settings and Wyckoff tables when
// absent and leaves the current lattice and Hexa_Flag describing the group.
// Clears the error state first; on failure err_symm is set.
void Set_SpaceGroup(std::string_view SG_Text, Space_Group_Type& Spacegroup,
                    std::optional<std::span<const std::string>> Gen_List = std::nullopt,
                    std::optional<int> N_Gen = std::nullopt, std::optional<std::string_view> Build_Mode = std::nullopt,
                    const bool* Use_Hall = nullptr);
// One operator of a list that defines a group: rotation, translation and text
// ("x,y+1/2,-z").
struct Listed_Operator {
  mat3<int> rotation{};
  vec3<float> translation{};
  std::string text;
};
// Builds group from the operators a control file lists for a phase: with cen
// 2 each operator and its inversion partner, with the copies by the centring
// of the symbol's first letter (P when it names none), taken as they are
// ("FIX"); the record is then that of the group the symbol names, or else of
// the group the operators generate, when that group holds the same operators,
// without a generalised symbol (the operators are no generators).
// With generators the operators, the inversion (cen 2) and the centring
// translations generate the group. Leaves the current lattice describing the
// operators' group; on failure err_symm is set.
void Set_Listed_SpaceGroup(std::string_view symbol, std::span<const Listed_Operator> ops, int cen, bool generators,
                           Space_Group_Type& group);
// Composes the Hall symbol of SpG from its Num_Red_Ops operators (with its
// inversion and the centring of Latt_Symb) into Hall (the text composed) and
// Hall_Symb. When a settings-table row holds the group, SpG takes the number,
// symbols, Hall symbol, setting choice and asymmetric unit of that row;
// otherwise HM_Symb becomes "Unknown" and Hall_Symb the composed text when it
// builds the group, else blank. Sets the error state when more than four
// generators are needed.
void get_hallsymb_from_gener(Space_Group_Type& SpG, std::string* Hall = nullptr);
// The NSG translationengleiche subgroups of SpG (at most the size of SubG)
// generated by the centring with one or two of its operators, with and
// without the inversion; Point(k, E) tells that operator k of SpG is in
// subgroup E (filled unless SubG ran out of room; reallocated when too small).
void get_t_subgroups(const Space_Group_Type& SpG, latx::barray1<Space_Group_Type>& SubG, int& NSG,
                     latx::barray2<bool>* Point = nullptr);

// Orbits: the image of x under operator k is applyso(SymOp(k), x) reduced
// into [0, 1); position 1 of an orbit is x itself, not reduced. Orbit outputs
// are 3 x n matrices, one column per position, operator and suborbit numbers
// count from 1; an output with fewer than Multiplicity columns or entries is
// reallocated to 1..Multiplicity. Arguments that act by their presence alone
// are pointers whose value is not read.

// The site of a position: its site group and its orbit, the one made from
// the other, so that the orbit has Multiplicity / (order of the site group)
// positions whatever the position.
struct Site_Symmetry_Type {
  std::vector<int> ops;                   // the operators of the site group, the identity first
  std::vector<vec3<float>> translations;  // per operator, the whole-cell translation back onto x
  std::vector<vec3<float>> orbit;         // the positions of the conventional cell, x first
  std::vector<int> generators;            // per position, the operator that gives it
};
// The site of x: the operators that take x within tolerance of itself in each
// coordinate (modulo whole cells), closed under their products, and one orbit
// position for each coset of that group, in the order of the operators (all
// empty for an empty record).
Site_Symmetry_Type get_site_symmetry(const vec3<float>& x, const Space_Group_Type& SpG, float tolerance);
// Number of positions per conventional cell equivalent to x: the orbit of
// get_site_symmetry at the tolerance 0.001.
int get_multip_pos(const vec3<float>& x, const Space_Group_Type& SpG);
// Occupancy factor of the site x: get_multip_pos / Multiplicity (0 for an empty record).
float get_occ_site(const vec3<float>& x, const Space_Group_Type& SpG);
// The mult positions of the orbit of x in the conventional cell, or in the
// primitive cell when primitive is given; ptr(k) is the operator that gave
// position k; with centred every coordinate of 0.5 or more is lowered by 1.
void get_orbit(const vec3<float>& x, const Space_Group_Type& SpG, int& mult, latx::barray2<float>& orb,
               latx::barray1<int>* ptr = nullptr, const bool* primitive = nullptr,
               const bool* centred = nullptr);
// The order operators leaving x in place, ptr(k) with whole-cell translation
// atr(:, k) (each component -1, 0 or 1), the identity first.
void get_stabilizer(const vec3<float>& x, const Space_Group_Type& SpG, int& order, latx::barray1<int>& ptr,
                    latx::barray2<float>& atr);
// The orbit of x (primitive cell, or conventional cell when conventional is
// given) and ind(k), the suborbit of position k under the subgroup whose
// operator numbers sub lists (ended by a 0), suborbits numbered from 1.
void get_suborbits(const vec3<float>& x, const Space_Group_Type& SpG, const latx::barray1<int>& sub, int& mult,
                   latx::barray2<float>& orb, latx::barray1<int>& ind, const bool* conventional = nullptr);

// Operator symbols: the rotation tables are those of m-3m (48 operations) and
// of 6/mmm on hexagonal axes (24); Hexa_Flag, left by the last Set_SpaceGroup,
// chooses between them.

// Symbol of the symmetry element of a rotation ("  2 ( x, x, 0)", 14
// characters, blank when not tabulated); clears the error state first, sets it
// when the rotation is not tabulated.
void get_symel(const mat3<int>& Rotation, std::string& Text);
// The element symbol followed by " -> " and its Kovalev code ("  2 ( x, x, 0) -> h16").
void get_symkov(const mat3<int>& Rotation, std::string& Text);
// The action of a rotation on a moment ("(-Mx,-My, Mz)      ", 19 characters),
// searched in both tables whatever Hexa_Flag says.
void decodmatmag(const mat3<int>& Rotation, std::string& Text);
// Seitz symbol in braces of table entry n with translation t ("{-x,-y, z|  0   0  1/2}").
void get_seitz(int n, const vec3<float>& t, std::string& Text);
// Seitz symbol in parentheses of table entry n ("(2z|0,0,1/2)"), primed when
// Time_Reversal is -1.
void get_seitz_symbol(int n, int Time_Reversal, const vec3<float>& t, std::string& Text);
// Magnetic operator text "(x,-y,z+1/2;-u,v,-w)" of the rotation R, translation t
// and moment rotation M, or "x,-y,z+1/2 -mx,my,-mz +1" when Moment_Form is given;
// Time_Reversal receives +1 when M is det(R) R, else -1.
void get_shubnikov_operator_symbol(const mat3<int>& R, const mat3<int>& M, const vec3<float>& t, std::string& Text,
                                   const bool* Moment_Form = nullptr, int* Time_Reversal = nullptr);

// ------------- reports, binary record, setting changes, multiplication table
// ------------- and symmetry relations of displacement parameters
//
// Reports go to a numbered output unit, 6 (the console) when omitted; text
// values are printed without their trailing blanks. A setting transformation
// is a real matrix, a new origin p and a two-character code: with code "IT"
// (or "it") the columns of the matrix are the new basis vectors on the old
// ones, otherwise the rows are; a point moves as x' = P^-1 (x - p).

// One operator of a group in a non-conventional setting: x -> Rot_Mat x + Transl.
struct NS_Sym_Oper_Type {
  mat3<float> Rot_Mat{};   // real rotation, row i column j
  vec3<float> Transl{};    // translation in fractions of the cell edges
};

// A space group in an arbitrary setting, with real rotations; the fields mean
// what those of Space_Group_Type of the same name mean.
struct NS_Space_Group_Type {
  int SG_Num = 0;                                     // number of the source group
  std::string HM_Symb = std::string(20, ' ');         // "From:" and the source symbol
  std::string Hall_Symb = std::string(16, ' ');       // "From:" and the source Hall symbol
  std::string GenHall_Symb = std::string(90, ' ');    // generalised symbol of the new operators
  std::string Cryst_Sys = std::string(12, ' ');
  std::string Laue_Symb = std::string(5, ' ');
  std::string PG_Symb = std::string(5, ' ');
  std::string Setting_Choice = std::string(5, ' ');
  std::string Setting_Info = std::string(90, ' ');    // the transformation and its determinant
  std::string Latt_Symb = std::string(1, ' ');        // P, A, B, C, I, R, F or Z
  std::string Bravais_Symb = std::string(2, ' ');
  int Num_Latt = 0;
  latx::barray2<float> Latt_trans;                    // 3 x Num_Latt, column 1 the null vector
  std::string Centring_Text = std::string(51, ' ');
  std::string Centre_Info = std::string(80, ' ');     // "Centric, -1 at (1/4,1/4,1/4)" or "Acentric"
  int Centre_Kind = 0;
  vec3<float> Centre_Pos{};
  int Num_Red_Ops = 0;
  int Multiplicity = 0;
  int Num_Gener = 0;
  latx::barray1<NS_Sym_Oper_Type> SymOp;              // operators 1..Multiplicity
  latx::barray1<std::string> SymopSymb;               // their texts, 50 characters each
};

// The names of one operation of a holohedry.
struct Operator_Name_Type {
  std::string Element_Symbol;   // "  2 ( 0, 0, z)", 14 characters
  std::string H_Symbol;         // Kovalev label " h4", 3 characters
  std::string Coordinate_Form;  // "(-x,-y, z)", 10 (cubic) or 14 (hexagonal) characters
};

// A fraction of a Seitz symbol and its 3-character name.
struct Seitz_Fraction_Type {
  float Value = 0.0f;
  std::string Name;             // "1/2", " 0 ", "2  "
};

// A constant table of rows numbered from 1, made on its first reading (by
// the routine rows, once, whatever the thread) rather than when the program
// starts.
template <class Row>
struct built_table {
  const latx::barray1<Row>& (*rows)();

  const Row& operator()(int n) const { return rows()(n); }
  int extent(int dim) const { return rows().extent(dim); }
  auto begin() const { return rows().begin(); }
  auto end() const { return rows().end(); }
};

// The 48 operations of m-3m: row n <= 24 is Standard_Rotation_Table entry n,
// row n > 24 minus entry n - 24.
extern const built_table<Operator_Name_Type> Cubic_Operator_Names;
// The 24 operations of 6/mmm on hexagonal axes: row n <= 12 is entry 24 + n,
// row n > 12 minus entry n + 12.
extern const built_table<Operator_Name_Type> Hexagonal_Operator_Names;
// Action on a magnetic moment ("(-Mx,-My, Mz)", 19 characters): rows 1..48
// of the cubic rows, 49..72 of the hexagonal rows 1..24.
extern const built_table<std::string> Moment_Forms;
// The 16 fractions 0, 1/2, 1/3, 2/3, 1/4, 3/4, 1/6, 5/6, 1/8, 3/8, 5/8, 7/8, 1, 2, 3, 4.
extern const built_table<Seitz_Fraction_Type> Seitz_Fractions;

// Prints the record as labelled lines; when Full is given (whatever its
// value) also the centring vectors, every operator with its geometric symbol
// and the Wyckoff table.
void write_spacegroup(const Space_Group_Type& SpaceGroup, std::optional<int> Iunit = std::nullopt,
                      const bool* Full = nullptr);
// Prints the special Wyckoff positions under the title of Symbol, by
// descending number of positions when Sorted is true.
void write_wyckoff(const Wyckoff_Sites_Type& Wyckoff, std::string_view Symbol,
                   std::optional<int> Iunit = std::nullopt, bool Sorted = false);
// The coordinate texts of the orbit of Position ("x,1/4,z") modulo the
// centring translations, Position itself first, in Orbit[0..Count-1].
void wyckoff_orbit(const Space_Group_Type& SpaceGroup, std::string_view Position, int& Count,
                   std::span<std::string> Orbit);
// Prints one operator with its element symbol, Kovalev label, text and Seitz
// symbol, and with Moment_Line its action on a moment and Moment_Phase.
// Clears the error state first; sets it when the rotation is not tabulated.
void write_sym(int Unit, int Index, const mat3<int>& Rotation, const vec3<float>& Translation,
               float Moment_Phase, bool Moment_Line);

// Writes the record as raw little-endian bytes at the position of a stream unit.
void write_bin_spacegroup(const Space_Group_Type& SpaceGroup, int Lun);
// Reads a record written by write_bin_spacegroup; ok is false when a read
// failed, the record then holding what was read before.
void read_bin_spacegroup(Space_Group_Type& SpaceGroup, int Lun, bool& ok);

// Text of a setting transformation, "a'=a, b'=b, c'=c  -> Origin: (0,0,0)".
void get_setting_info(const mat3<float>& Transform_Matrix, const vec3<float>& Origin_Shift,
                      std::string& Setting_Text, std::optional<std::string_view> Setting_Code = std::nullopt);
// The group of Space_Group in the setting of the transformation, with real
// rotations and the centring the new cell has. Clears the error state first.
void Setting_Change_NonConv(const mat3<float>& Transform_Matrix, const vec3<float>& Origin_Shift,
                            const Space_Group_Type& Space_Group, NS_Space_Group_Type& New_Group,
                            std::optional<std::string_view> Setting_Code = std::nullopt);
// The group of Space_Group rebuilt from generators in the setting of the
// transformation, every operator kept; Forced_Lattice, when given, is the
// new lattice letter. A basis in which a rotation is not integral, or whose
// lattice the letter does not describe, leaves New_Group empty with the
// error state set.
void similar_transf_sg(const mat3<float>& Transform_Matrix, const vec3<float>& Origin_Shift,
                       const Space_Group_Type& Space_Group, Space_Group_Type& New_Group,
                       std::optional<std::string_view> Setting_Code = std::nullopt,
                       std::optional<std::string_view> Forced_Lattice = std::nullopt);
// The change of setting x' = P x + p that carries the group of From onto that
// of To (two settings of one space group, each built with every operator):
// the simplest basis change of entries -1, 0 and 1 (or its inverse), the
// identity first, with the origin shift nearest to the origin, or, where
// none serves, two such changes through another tabulated setting of To's
// number; false, P and p untouched, when there is none (groups of two
// types). The error state is not touched.
bool Setting_Change_Between(const Space_Group_Type& From, const Space_Group_Type& To, mat3<double>& P, vec3<double>& p);
// Copies a record of Setting_Change_NonConv whose rotations are integers.
// Clears the error state first.
void copy_ns_spg_to_spg(const NS_Space_Group_Type& NS_Group, Space_Group_Type& Space_Group);
// Rewrites the operators from the tabulated setting From_Code into To_Code
// ("IT", "ML", "KO", "BC", "ZA"), in exact arithmetic also through a text
// that changes the cell; Table_Text receives the last table transformation
// read and Second_Inverse_Text the text of the inverse of the target
// transformation, both of 35 characters (the inverse longer when its
// fractional coefficients need it). Clears the error state first.
void setting_change_conv(std::string_view From_Code, std::string_view To_Code, Space_Group_Type& Space_Group,
                         std::string& Table_Text, std::string& Second_Inverse_Text);
// The inverse of the operator (Rotation, Translation). Clears the error state first.
void inverse_symm(const mat3<int>& Rotation, const vec3<float>& Translation, mat3<int>& Inverse_Rotation,
                  vec3<float>& Inverse_Translation);

// Table(j, i) = k when operator k is operator j applied after operator i,
// up to a lattice translation; with Full every operator takes part.
void set_spg_mult_table(const Space_Group_Type& Space_Group, latx::barray2<int>& Table,
                        std::optional<bool> Full = std::nullopt);

// Relations that a rotation imposes on the displacement components B11, B22,
// B33, B12, B13, B23 (element k - 1 for component k), those of every tensor
// with R^T B R = B: code k with multiplier 1 free, with multiplier 0 zero,
// code j with multiplier m equal to m times the free component j. The beta
// of an atom goes to R beta R^T under the operator's rotation R, and meets
// the relations of its transpose. Clears the error state first; sets it,
// with the codes of relations it cannot write left -1, when one component
// combines two free ones.
void sym_b_relations_op(const mat3<int>& Rotation, std::array<int, 6>& Relation_Codes,
                        std::array<float, 6>& Relation_Multipliers);
// The same for the rotation of an operator text.
void sym_b_relations_st(std::string_view Text, std::array<int, 6>& Relation_Codes,
                        std::array<float, 6>& Relation_Multipliers);

}  // namespace latx_crystallographic_symmetry

#endif
