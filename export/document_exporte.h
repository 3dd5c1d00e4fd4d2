#pragma once
// What every export of the menus and of the batch mode is given: the track, the
// tempo it plays at and the title the document goes by.
#include <stdexcept>
#include <string>

class Cpiste;

struct DocumentExporte {
  Cpiste& piste;  // not const: drawing it (PDF, printing) records where things lie
  int tempo;
  std::string titre;  // UTF-8
};

// The title of a document file: its name without folder and extension, or
// "Sans titre" for a document never saved.
std::string titre_document(const std::string& nom_fichier);

// An export that cannot be made at all (no SoundFont, a sound too long for its
// format); what() is the user's message, in French. Nothing has been written.
class ErreurExport : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
