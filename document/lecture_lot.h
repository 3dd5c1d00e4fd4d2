#pragma once
// The part of batch mode that needs nothing but the model and the reader: reading a
// document for a batch command, and --check. The light program (app/lanceur/) runs
// it without loading the desktop's libraries; the full program runs the same code.
#include <iosfwd>
#include <memory>
#include <string>

class Cpiste;

// Exit statuses of a batch run.
inline constexpr int LOT_REUSSI = 0;
inline constexpr int LOT_MESURE_INCORRECTE = 1;  // --check found a measure; also a failed port listing
inline constexpr int LOT_ARGUMENTS = 2;          // wrong arguments: the usage text is printed
inline constexpr int LOT_LECTURE = 3;            // the document could not be read (whole)
inline constexpr int LOT_ECRITURE = 4;           // the output could not be written

// The track of the document, or nothing when it could not be read to its end: a
// batch run never writes a conversion of half a document. Values missing from a
// line are only reported, as the editor does. Messages go to erreurs.
std::shared_ptr<Cpiste> lire_pour_lot(const std::string& entree, std::ostream& erreurs);

// --check IN: "Vérification validée" (status 0) or the first measure that does not
// fill its 4/4 (status 1); a document that cannot be read whole gives status 3.
int verifier_lot(const std::string& entree, std::ostream& sortie, std::ostream& erreurs);
