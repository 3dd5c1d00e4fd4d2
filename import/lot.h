#pragma once
// The import for batch mode (-o OUT IN): no window, the losses on standard error.
#include <iosfwd>
#include <memory>
#include <string>

#include "model/piste.h"

// Imports the file (track numero counted from 1, 0 for the first guitar track),
// sets the editing state's tempo from it, and writes one line a kind of what was
// lost to erreurs, each naming the file. Null, with the reason on erreurs, when the
// file cannot be imported.
std::shared_ptr<Cpiste> importer_pour_lot(const std::string& entree, int numero, std::ostream& erreurs);
