#pragma once
// The writing of the files that the plotter's commands save: each is put in place whole by the run
// time's checked writer, so that a write that fails leaves an earlier file of that name as it was
// and nothing of itself.
#include <string>
#include <string_view>
#include <vector>

namespace lumq_checked_write {

// Puts the text in place as the whole file; empty when written, else the sentence that says which
// file and why: "The file NAME cannot be written: REASON" ("is a directory" when a folder stands
// in its place, else the system's reason).
std::string write_text(const std::string& path, std::string_view text);

// The sentence of write_text for a file that the run time could not write, from its message.
std::string failure(const std::string& path, const std::string& why);

// The same of lines, each ended by a line end.
std::string write_lines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace lumq_checked_write
