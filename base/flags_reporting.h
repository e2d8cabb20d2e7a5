// Help output of the flag system: the help flags, the plain-text usage
// listing, the XML listing, the version text and the flag dump file.
//
// This module defines the flags
//   help, helpfull, helpshort (bool): the usage listing of all flags, or of
//       the program's own main files only;
//   helpon, helpmatch (string): the listing of the modules named by the value
//       ("/" + value + "."), or whose path contains the value;
//   helppackage (bool): the listing of the package of the program's main file;
//   helpxml (bool): the XML listing of all flags;
//   version (bool): the version text built from the build settings;
//   flag_dump_file (string): the path to which every flag is written, in the
//       line form of flag files, with its help as comments.
// They act only through HandleCommandLineHelpFlags, which the command-line
// parse calls once it is done. Listings go to standard output, warnings to
// standard error, without further locking; flags whose help is
// kStrippedFlagHelp are never listed. Everything here runs on the host's
// parsing thread.
//
// Usage entries keep their lines below 80 columns where the words allow;
// continuation lines are indented by six blanks.
#ifndef BASE_FLAGS_REPORTING_H_
#define BASE_FLAGS_REPORTING_H_

#include <string>

#include "base/flags.h"

namespace base {

// The usage entry of one flag:
//   "    -<name> (<help>) type: <type> default: <default>\n"
// wrapped below column 80, with the default of a string flag between double
// quotes.
std::string DescribeOneFlag(const CommandLineFlagInfo& flag);

// Writes to standard output the line "<basename of argv0>: <usage text>",
// then the entries of all flags grouped under "Flags from <file>:" headers.
void ShowUsageWithFlags(const char* argv0);

// As ShowUsageWithFlags, listing only the flags of files whose path contains
// `restrict` (or, when it begins with '/', begins with it without the '/').
// A null or empty `restrict` lists everything; a restriction that matches no
// listed flag ends the output with "No modules matched: use -help".
void ShowUsageWithFlagsRestrict(const char* argv0, const char* restrict);

// The version text: one line "<key>: <value>" per build setting in key
// order, the ": " aligned one blank after the longest key, then the line
// "Debug build (NDEBUG not #defined)".
std::string GetVersionInfo();

// Acts on the first help flag that is set, in the order helpshort,
// help/helpfull, helpon, helpmatch, helppackage, helpxml, version,
// flag_dump_file, and then ends the process through
// base::commandlineflags_exitfunc with status 0. Returns without output when
// none is set, and after the one action when the exit hook returns.
//
// The flag dump requires the build setting "target" (a fatal check
// otherwise; the library never sets it) and a writable path (a fatal check
// "can not write flag dump file: <path>" otherwise); it clears
// flag_dump_file first, so the dump records it empty and a later call does
// not dump again.
void HandleCommandLineHelpFlags();

}  // namespace base

#endif  // BASE_FLAGS_REPORTING_H_
