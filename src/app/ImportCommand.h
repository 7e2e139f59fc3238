#pragma once

// `nookwell import --user NAME FILE…`: calendars, address books, password
// lists and diary folders of other programs into the user's rows, each
// kind told by the file's content. All files or nothing: a file that
// cannot be read or understood exits 1 with nothing imported. The report
// goes to standard output.
namespace nw {

bool isImportCommand(int argc, char* argv[]);
int runImportCommand(int argc, char* argv[]);

} // namespace nw
