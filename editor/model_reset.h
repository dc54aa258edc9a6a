// The control-file model inside the editor: the limits the editor gives it
// and its reset to defaults before anything new is put into it (New, Close,
// Open, the structure importers and the templates). The reset is the
// refinement program's own; the editor's model handles at most 7 patterns.
#ifndef MODEL_RESET_H
#define MODEL_RESET_H

namespace model_reset {

// The editor's build of the model: 7 pattern slots for the pattern-array
// routines, the short reflection codes, no data file asked for by the reader.
void Set_Editor_Limits();

// Returns every variable of the model to its default; the number of patterns
// is left to the caller.
void Reset_Control_Defaults();

}  // namespace model_reset

#endif
