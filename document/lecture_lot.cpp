/*
 * Loads a document for a batch command and turns failures into text on erreurs and a null track or
 * an exit status. verifier_lot calls lire_pour_lot, then looks for the first bad measure. The
 * loading goes through the global piste_1, so it replaces the editing state.
 */
#include "document/lecture_lot.h"

#include <ostream>

#include "document/commandes.h"
#include "document/etat.h"
#include "document/lecture.h"
#include "model/piste.h"
#include "platform/erreurs.h"
#include "platform/message.h"

namespace {

// Messages of the reading go to standard error.
class MessagesVersErreurs {
 public:
  // The destructor puts the old handler back on early returns and exceptions too. erreurs is held
  // by reference and must outlive this object.
  explicit MessagesVersErreurs(std::ostream& erreurs) {
    ancien_ = installer_gestionnaire_message([&erreurs](const std::string& t) { erreurs << t << '\n'; });
  }
  ~MessagesVersErreurs() { installer_gestionnaire_message(std::move(ancien_)); }
  MessagesVersErreurs(const MessagesVersErreurs&) = delete;
  MessagesVersErreurs& operator=(const MessagesVersErreurs&) = delete;

 private:
  GestionnaireMessage ancien_;
};

// Measures are numbered from 1, which leaves 0 to mean that none is wrong; a track without
// measures also gives 0.
int premiere_mesure_incorrecte(const Cpiste& piste) {
  for (int n = 1; n <= piste.Get_NbrMesure(); ++n) {
    if (!piste.Get_Mesure(n)->estCorrecte()) return n;
  }
  return 0;
}

}  // namespace

std::shared_ptr<Cpiste> lire_pour_lot(const std::string& entree, std::ostream& erreurs) {
  MessagesVersErreurs messages(erreurs);
  // As at start-up: the reading starts from a new document's state (tempo 120).
  nouveau_document();
  // Holding the old track keeps its address in use, so the comparison below detects a reading that
  // left piste_1 alone.
  const std::shared_ptr<Cpiste> avant = piste_1;
  bool complet = false;
  try {
    complet = lire_document(entree);
  } catch (const ErreurES& e) {
    erreurs << entree << " : " << e.what() << '\n';
    return nullptr;
  } catch (const ErreurConversion& e) {
    erreurs << entree << " : " << e.what() << '\n';
    return nullptr;
  }
  if (!complet || piste_1 == avant) {
    erreurs << entree << " : document illisible, rien n'a été fait.\n";
    return nullptr;
  }
  return piste_1;
}

int verifier_lot(const std::string& entree, std::ostream& sortie, std::ostream& erreurs) {
  auto piste = lire_pour_lot(entree, erreurs);
  if (!piste) return LOT_LECTURE;
  int n = premiere_mesure_incorrecte(*piste);
  if (n == 0) {
    sortie << "Vérification validée\n";
    return LOT_REUSSI;
  }
  sortie << "La Mesure " << n << " n'est pas correcte.\n";
  return LOT_MESURE_INCORRECTE;
}
