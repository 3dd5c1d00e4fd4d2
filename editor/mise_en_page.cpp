#include "editor/mise_en_page.h"

#include <algorithm>
#include <unordered_map>

#include "document/etat.h"
#include "editor/Outils.h"

namespace {

// Whether objet is measure m itself, one of its packets or one of their notes.
bool contient(const Cmesure& m, const void* objet) {
  if (objet == &m) return true;
  for (int p = 1; p <= m.Get_NbrPaquet(); ++p) {
    const CPaquet* paquet = m.Get_Paquet(p);
    if (objet == paquet) return true;
    for (int n = 1; n <= paquet->Get_NbrNote(); ++n)
      if (objet == paquet->Get_Note(n)) return true;
  }
  return false;
}

}  // namespace

void MiseEnPage::oublier() {
  piste_ = nullptr;
  mesures_.clear();
}

void MiseEnPage::synchroniser(const Cpiste& piste) {
  const JournalModifications& journal = journal_modifications;
  if (&piste != piste_ || piste.Get_NbrCorde() != cordes_) {
    piste_ = &piste;
    cordes_ = piste.Get_NbrCorde();
    mesures_.clear();
  }

  // The measures in their order: an entry follows its measure when measures are
  // inserted or removed before it.
  const int nombre = piste.Get_NbrMesure();
  bool memes = static_cast<int>(mesures_.size()) == nombre;
  for (int i = 0; memes && i < nombre; ++i)
    memes = mesures_[static_cast<std::size_t>(i)].mesure == piste.Get_Mesure(i + 1);
  if (!memes) {
    std::unordered_map<const Cmesure*, MesureEnPage> anciennes;
    anciennes.reserve(mesures_.size());
    for (const MesureEnPage& m : mesures_) anciennes.emplace(m.mesure, m);
    mesures_.assign(static_cast<std::size_t>(nombre), MesureEnPage{});
    for (int i = 0; i < nombre; ++i) {
      const Cmesure* m = piste.Get_Mesure(i + 1);
      auto it = anciennes.find(m);
      if (it != anciennes.end()) mesures_[static_cast<std::size_t>(i)] = it->second;
      mesures_[static_cast<std::size_t>(i)].mesure = m;
    }
  }

  // The changes since the last look: most are made at the selection, in the current
  // measure; any other object is looked for in the whole track.
  MesureEnPage* courante = nullptr;
  for (MesureEnPage& m : mesures_)
    if (m.mesure == mesure_courante) courante = &m;
  std::vector<const void*> ailleurs;
  const bool suivi = journal.depuis(version_, [&](const void* objet) {
    if (objet == &piste) return;  // the order of its measures is checked above
    if (courante && contient(*courante->mesure, objet)) {
      invalider(*courante);
    } else {
      ailleurs.push_back(objet);
    }
  });
  version_ = journal.version();
  if (!suivi) {
    for (MesureEnPage& m : mesures_) invalider(m);
    return;
  }
  if (ailleurs.empty()) return;
  std::sort(ailleurs.begin(), ailleurs.end(), std::less<const void*>());
  ailleurs.erase(std::unique(ailleurs.begin(), ailleurs.end()), ailleurs.end());
  auto noted = [&](const void* o) {
    return std::binary_search(ailleurs.begin(), ailleurs.end(), o, std::less<const void*>());
  };
  for (MesureEnPage& e : mesures_) {
    const Cmesure& m = *e.mesure;
    bool touchee = noted(&m);
    for (int p = 1; !touchee && p <= m.Get_NbrPaquet(); ++p) {
      const CPaquet* paquet = m.Get_Paquet(p);
      touchee = noted(paquet);
      for (int n = 1; !touchee && n <= paquet->Get_NbrNote(); ++n) touchee = noted(paquet->Get_Note(n));
    }
    if (touchee) invalider(e);
  }
}

MesureEnPage& MiseEnPage::mesure(int i) {
  MesureEnPage& e = mesures_[static_cast<std::size_t>(i)];
  if (e.a_jour) return e;
  const Cmesure& m = *e.mesure;
  e.largeur = DEBUT_MESURE + FIN_MESURE + PIXELS_PAR_UNITE * m.unitesPaquets(e.unites.data());
  // The rows a packet's texts start at (Algorithm of the packet): its code below the
  // last string, then its glyph at the top when it holds no fret, else each note on
  // its own string's row.
  std::int64_t haut = 0;
  std::int64_t bas = static_cast<std::int64_t>(ECART_CORDES) * cordes_;
  for (int p = 1; p <= m.Get_NbrPaquet(); ++p) {
    const CPaquet* paquet = m.Get_Paquet(p);
    if (paquet->estVide()) continue;
    for (int n = 1; n <= paquet->Get_NbrNote(); ++n) {
      const std::int64_t rang =
          static_cast<std::int64_t>(ECART_CORDES) * (static_cast<std::int64_t>(paquet->Get_Note(n)->Get_Corde()) - 1);
      haut = std::min(haut, rang);
      bas = std::max(bas, rang);
    }
  }
  e.haut = haut;
  e.bas = bas;
  e.a_jour = true;
  return e;
}

namespace {
MiseEnPage& cache() {
  static MiseEnPage* c = new MiseEnPage;  // the tracks it refers to outlive no static
  return *c;
}
}  // namespace

MiseEnPage& mise_en_page(const Cpiste& piste) {
  cache().synchroniser(piste);
  return cache();
}

MiseEnPage* mise_en_page_suivie(const Cpiste& piste) { return cache().suit(piste) ? &mise_en_page(piste) : nullptr; }

bool y_systeme_de(const Cpiste& piste, const Cmesure* cible, int x0, int y0, int& y) {
  MiseEnPage& mp = mise_en_page(piste);
  const int marge = marge_droite();
  int x = x0;
  y = y0;
  for (int i = 0; i < piste.Get_NbrMesure(); ++i) {
    const MesureEnPage& e = mp.mesure(i);
    if (!(x + e.largeur < marge)) {
      x = X_SYSTEME;
      y += HAUTEUR_SYSTEME;
    }
    if (e.mesure == cible) return true;
    x += e.largeur;
  }
  return false;
}
