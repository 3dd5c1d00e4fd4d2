#pragma once
// Batch mode: conversions and checks from the command line, with no display.
#include <iosfwd>
#include <string>
#include <vector>

#include "document/lecture_lot.h"  // the exit statuses of a batch run

// True when the arguments (without the program name) ask for a batch run: one of
// --help, --version, --midi-port list, --export-ascii, --export-xhtml, --check, or
// arguments that are wrong (an unknown option, a missing value), which the batch
// run answers with the usage text. Needs no application object.
bool est_mode_lot(const std::vector<std::string>& arguments);
// Runs it; the result is the process exit status. Results go to standard output,
// messages (those of the reading too) to standard error.
int executer_mode_lot(const std::vector<std::string>& arguments);
int executer_mode_lot(const std::vector<std::string>& arguments, std::ostream& sortie, std::ostream& erreurs);

// Every option of the program, for --help and for the usage text (UTF-8).
std::string texte_aide();

// For the editor start-up, when est_mode_lot is false: the document arguments (those
// that are not options or option values; the editor opens one only when there is
// exactly one) and the name given to --midi-port (empty when none).
std::vector<std::string> documents_ligne_de_commande(const std::vector<std::string>& arguments);
std::string port_midi_ligne_de_commande(const std::vector<std::string>& arguments);
