// The items of a record as a list-directed read of texts sees them, shared by
// the readers of the file-import module.
#ifndef IO_LIST_ITEMS_H
#define IO_LIST_ITEMS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc_io {

// Items separated by blanks, commas or tabs; a text between two of the quote
// characters is one item, without its quotes. With `slash_ends`, a slash ends
// the list where it stands apart or ends a word; a slash glued to a number
// with more after it ("1/0") is part of the number's item, as the run time's
// list-directed reader takes it. Without, a slash is an ordinary character.
std::vector<std::string> list_items(std::string_view line, std::string_view quotes = "'\"", bool slash_ends = true);
// A CIF value of one line without its delimiters: in single or double quotes
// (closed by the quote that a blank or the line end follows) or in triple
// quotes; a bare value is the whole trimmed text.
std::string unquoted_CIF_text(std::string_view value);

// Where a record's number list fails to read whole: the word and its field
// (the record's keyword field 1); nothing when the list reads. Up to n
// values are taken from the text (its items split at the quotes given), each
// read whole ("1.2.3", "1/0" and the non-finite values are no numbers); a
// word that is no number begins a note after the values unless it stands
// where one of the `needed` first values is. A word that is empty: the
// record ends before that field.
struct List_Fault {
  std::string word;
  int field = 0;
};
std::optional<List_Fault> number_list_fault(const std::string& text, int n, int needed, bool integer_first = false,
                                            std::string_view quotes = "\"");

}  // namespace calc_io

#endif
