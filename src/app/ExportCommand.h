#pragma once

// `nookwell export …`: the user's writing as a book, without a window, for
// a nightly copy from cron. Exit 0 and nothing on standard output when
// written; one line on standard error and 1 otherwise, 2 for a wrong
// password.
namespace nw {

// True when the command line asks for the export command.
bool isExportCommand(int argc, char* argv[]);
int runExportCommand(int argc, char* argv[]);

} // namespace nw
