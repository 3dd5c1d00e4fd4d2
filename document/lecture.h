#pragma once
// The document reader.
#include <memory>
#include <string>

#include "model/piste.h"

// Reads the file into a new track in piste_1 and sets the tempo, the timer interval
// and the tempo track bar; leaves the selection alone. Messages go through
// afficher_message; ErreurConversion and ErreurES propagate to the caller.
// The result is false when the file was refused or the reading stopped before the
// end of the document (a truncated file, a count above a capacity); true when every
// section was read, even if values were missing from some lines.
bool lire_document(const std::string& nom_fichier);

// The same reading into tempo_lu and piste instead of the editing state: neither the
// window, nor the tempo, nor piste_1 are touched (tempo_lu starts as the tempo that
// a missing value keeps). Its messages still go through afficher_message.
bool lire_document_hors_etat(const std::string& nom_fichier, int& tempo_lu, std::shared_ptr<Cpiste>& piste);

void extraire_mot(std::string& ligne, std::string& mot);
void lire_entier_et_mot(std::string& ligne, int& i, std::string& w);
void lire_deux_entiers(std::string& ligne, int& a, int& b);
void lire_trois_entiers(std::string& ligne, int& a, int& b, int& c);
