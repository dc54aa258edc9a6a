// Codewords in the editor's grids. Every refinable number of the model has a
// codeword c beside it: 0 fixed, otherwise sign(m) (10 n + |m|) with the
// parameter number n it follows and the multiplier m; numbers that carry the
// same parameter number refine together. A grid shows a refinable number as
// a value cell followed by a refine check box, the value's colour telling the
// codeword's state: "fixed" black with the box cleared, "refin" blue, "refco"
// red (its parameter number is shared), both ticked. A codeword of magnitude 1
// marks a number to refine that has no parameter number yet: it is what a
// tick on a number that had no codeword gives.
#ifndef CODEWORD_GRIDS_H
#define CODEWORD_GRIDS_H

#include <initializer_list>
#include <string>

namespace codeword_grids {

inline constexpr int Colour_Refco = 255;            // red
inline constexpr int Colour_Refin = 255 * 65536;    // blue
inline constexpr int Colour_Fixed = 0;              // black

// The Refine All and Fix All push buttons of the pages and dialogs with codeword grids.
inline constexpr int Refine_All = 1342, Fix_All = 1343;

// Scratch of the cell being handled, shared with the dialogs.
inline float Grid_Code = 0.0f;
inline float Grid_Value = 0.0f;
inline std::string Grid_State = "fixed";

// The codeword of parameter number n and multiplier m.
float Make_Codeword(int n, float m);
// Parameter number (the magnitude rounded, halves away from zero, divided by
// 10) and multiplier (the remainder of the codeword by 10, with its sign).
void Split_Codeword(float code, int& n, float& m);
// The number of other codewords of the model with the parameter number of
// code (the model's by their truncated tenth); -1 when code has none.
int Count_Shared_Codewords(float code);
// The codeword of the parameter a symbolic name names (Parse_Param_Name);
// nullptr when the name does not decode.
float* Codeword_Of_Name(const std::string& name);
// The name NAMPAR gives a parameter number, 20 characters; blank beyond it.
std::string Param_Name(int n);
// "fixed", "refin" or "refco".
std::string Codeword_State(float code);

// Writes a refinable number into the cell (grid, column, row) of the current
// dialog, coloured by its state, and sets the box in column + 1, as the
// program shows it (no tick of the user's).
void Put_Grid_Refinable(int grid, int column, int row, float value, const std::string& state, const std::string& format);
// Reads the refine box at (grid, column, row) into a codeword: cleared 0;
// ticked keeps it, or makes it 1 when it was 0. A box that the user ticked
// makes the model's code one to number (Take_User_Tick).
void Get_Grid_Refine_Check(int grid, int column, int row, float& code);

// The ticks of the user. A file that numbers its codes itself may give a code
// as a multiplier alone, which its run leaves fixed and which a save keeps as
// it is: its box shows ticked. A box that the user ticks (by a click or by
// Refine All) since the grid was filled asks for the refinement all the same,
// and the save numbers it.
// Notes the box at (grid, column, row) as the user left it.
void Note_User_Box(int grid, int column, int row);
// Whether the user ticked that box since its grid was filled.
bool User_Ticked(int grid, int column, int row);
// The model's code read from that box: when the user ticked it, a refinement
// to number (the mark of the file's own code is dropped).
void Take_User_Tick(int grid, int column, int row, const float& code);
// Answers the click on a refine box of a grid whose numbers take `group`
// columns each, the box last: recolours the value by the new state. Takes the
// grid and the cell from the editor's last message.
void On_Grid_Refine_Check(int group, const std::string& format);

// A refinable number and its codeword into the value cell (grid, column, row)
// and its box, coloured by the codeword's state.
void Put_Refinable(int grid, int column, int row, float value, float code, const std::string& format);
// The value cell into a model value and its box into the codeword; false,
// with both as they were, when the value cannot be read.
bool Get_Refinable(int grid, int column, int row, float& value, float& code);
// Refine All or Fix All: every value cell of the columns and rows that holds
// a number is written back in the state ("refin" or "fixed"); nothing is stored.
void Set_All(int grid, std::initializer_list<int> columns, int rows, const std::string& state, const std::string& format);
void Set_All(int grid, int first_column, int last_column, int step, int rows, const std::string& state,
             const std::string& format);

}  // namespace codeword_grids

#endif
