/*
 * Reads the file, picks a track and converts it, turning an import error at either stage into a
 * message and a null result.
 */
#include "import/lot.h"

#include <ostream>

#include "document/etat.h"
#include "import/importation.h"
#include "platform/erreurs.h"

using namespace importation;

std::shared_ptr<Cpiste> importer_pour_lot(const std::string& entree, int numero, std::ostream& erreurs) {
  PartitionSource p;
  try {
    p = lire_fichier(entree);
  } catch (const ErreurImport& e) {
    erreurs << e.what() << '\n';
    return nullptr;
  } catch (const ErreurES& e) {
    erreurs << e.what() << '\n';
    return nullptr;
  }
  // A numero of 3 gives index 2, while piste_par_defaut answers below 0 when no track suits.
  const int indice = numero > 0 ? numero - 1 : piste_par_defaut(p);
  if (indice < 0) {
    erreurs << entree << " : aucune piste de guitare à importer\n";
    return nullptr;
  }
  try {
    ResultatImport r = convertir(p, indice);
    for (const std::string& l : r.pertes) erreurs << entree << " : " << l << '\n';
    // Skipped when convertir throws, so a failed conversion does not assign the tempo.
    tempo = r.tempo;
    return r.piste;
  } catch (const ErreurImport& e) {
    erreurs << entree << " : " << e.what() << '\n';
    return nullptr;
  }
}
