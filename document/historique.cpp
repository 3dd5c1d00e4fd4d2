#include "document/historique.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "document/commandes.h"
#include "document/etat.h"
#include "model/piste.h"
#include "platform/fenetre.h"

// Measures copied field by field into a compact string of bytes (a full measure of
// 64 packets of 6 notes takes about 2 kB) and rebuilt from it, and the track's
// measure slots moved without the selection side effects of the structural edits.
// Drawing positions and selected marks are not kept: the repaint after an undo
// records the first again, and the undo sets the second.
struct CopieModele {
  static void coder(const Cmesure& mesure, std::string& octets) {
    ecrire_nombre(octets, static_cast<std::uint32_t>(mesure.NbrPaquet));
    ecrire_texte(octets, mesure.signature);
    for (int i = 0; i < mesure.NbrPaquet; ++i) {
      const CPaquet& p = *mesure.paquets[static_cast<std::size_t>(i)];
      ecrire_texte(octets, p.duree);
      ecrire_nombre(octets, static_cast<std::uint32_t>(p.NbrNote));
      for (int j = 0; j < p.NbrNote; ++j) {
        const Cnote& n = *p.notes[static_cast<std::size_t>(j)];
        // zigzag: a string number from a file may be negative
        const auto c = static_cast<std::uint32_t>(n.corde);
        ecrire_nombre(octets, (c << 1) ^ (n.corde < 0 ? 0xFFFFFFFFu : 0u));
        octets.push_back(static_cast<char>(n.hauteur));
        ecrire_texte(octets, n.texte);
      }
    }
  }

  // Null when the bytes are no measure (never for bytes coder wrote).
  static std::unique_ptr<Cmesure> decoder(std::string_view& octets) {
    auto mesure = std::make_unique<Cmesure>();
    std::uint32_t nbr_paquets = 0;
    if (!lire_nombre(octets, nbr_paquets) || nbr_paquets > MAX_PAQUETS) return nullptr;
    if (!lire_texte(octets, mesure->signature)) return nullptr;
    for (std::uint32_t i = 0; i < nbr_paquets; ++i) {
      auto paquet = std::make_unique<CPaquet>();
      std::uint32_t nbr_notes = 0;
      if (!lire_texte(octets, paquet->duree) || !lire_nombre(octets, nbr_notes) || nbr_notes > MAX_NOTES) {
        return nullptr;
      }
      for (std::uint32_t j = 0; j < nbr_notes; ++j) {
        auto note = std::make_unique<Cnote>();
        std::uint32_t c = 0;
        if (!lire_nombre(octets, c) || octets.empty()) return nullptr;
        note->corde = static_cast<std::int32_t>((c >> 1) ^ (0u - (c & 1u)));
        note->hauteur = static_cast<std::uint8_t>(octets.front());
        octets.remove_prefix(1);
        if (!lire_texte(octets, note->texte)) return nullptr;
        paquet->notes[j] = std::move(note);
      }
      paquet->NbrNote = static_cast<std::int32_t>(nbr_notes);
      mesure->paquets[i] = std::move(paquet);
    }
    mesure->NbrPaquet = static_cast<std::int32_t>(nbr_paquets);
    return mesure;
  }

  static void lister(const Cpiste& piste, std::vector<const Cmesure*>& liste) {
    liste.resize(static_cast<std::size_t>(piste.NbrMesure));
    for (std::size_t i = 0; i < liste.size(); ++i) liste[i] = piste.mesures[i].get();
  }

  static const Cmesure& mesure(const Cpiste& piste, int i) { return *piste.mesures[static_cast<std::size_t>(i)]; }

  // Measures [debut, debut + nombre) (from 0) leave the track and are destroyed.
  static void retirer(Cpiste& piste, int debut, int nombre) {
    for (int i = debut; i + nombre < piste.NbrMesure; ++i) {
      piste.mesures[static_cast<std::size_t>(i)] = std::move(piste.mesures[static_cast<std::size_t>(i + nombre)]);
    }
    for (int i = piste.NbrMesure - nombre; i < piste.NbrMesure; ++i) piste.mesures[static_cast<std::size_t>(i)].reset();
    piste.NbrMesure -= nombre;
  }

  // The measures go into the track from position debut (from 0) on; false when they
  // would not fit.
  static bool inserer(Cpiste& piste, int debut, std::vector<std::unique_ptr<Cmesure>>& nouvelles) {
    const int nombre = static_cast<int>(nouvelles.size());
    if (debut < 0 || debut > piste.NbrMesure || piste.NbrMesure + nombre > MAX_MESURES) return false;
    for (int i = piste.NbrMesure - 1; i >= debut; --i) {
      piste.mesures[static_cast<std::size_t>(i + nombre)] = std::move(piste.mesures[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < nombre; ++i) {
      piste.mesures[static_cast<std::size_t>(debut + i)] = std::move(nouvelles[static_cast<std::size_t>(i)]);
    }
    piste.NbrMesure += nombre;
    return true;
  }

  static void effacer_marques(Cpiste& piste) {
    for (int m = 0; m < piste.NbrMesure; ++m) {
      const Cmesure& mesure = *piste.mesures[static_cast<std::size_t>(m)];
      for (int p = 0; p < mesure.NbrPaquet; ++p) {
        const CPaquet& paquet = *mesure.paquets[static_cast<std::size_t>(p)];
        for (int n = 0; n < paquet.NbrNote; ++n) paquet.notes[static_cast<std::size_t>(n)]->selectionnee = false;
      }
    }
  }

  // Bytes a track holds, roughly (memory accounting of whole-document steps).
  static std::size_t octets(const Cpiste& piste) {
    std::size_t total = sizeof(Cpiste);
    for (int m = 0; m < piste.NbrMesure; ++m) {
      const Cmesure& mesure = *piste.mesures[static_cast<std::size_t>(m)];
      total += sizeof(Cmesure);
      for (int p = 0; p < mesure.NbrPaquet; ++p) {
        total += sizeof(CPaquet) +
                 static_cast<std::size_t>(mesure.paquets[static_cast<std::size_t>(p)]->NbrNote) * sizeof(Cnote);
      }
    }
    return total;
  }

 private:
  static void ecrire_nombre(std::string& o, std::uint32_t v) {
    while (v >= 0x80) {
      o.push_back(static_cast<char>((v & 0x7F) | 0x80));
      v >>= 7;
    }
    o.push_back(static_cast<char>(v));
  }
  static void ecrire_texte(std::string& o, const std::string& t) {
    ecrire_nombre(o, static_cast<std::uint32_t>(t.size()));
    o.append(t);
  }
  static bool lire_nombre(std::string_view& i, std::uint32_t& v) {
    v = 0;
    for (int decalage = 0; decalage < 35; decalage += 7) {
      if (i.empty()) return false;
      const auto octet = static_cast<unsigned char>(i.front());
      i.remove_prefix(1);
      v |= static_cast<std::uint32_t>(octet & 0x7F) << decalage;
      if (!(octet & 0x80)) return true;
    }
    return false;
  }
  static bool lire_texte(std::string_view& i, std::string& t) {
    std::uint32_t taille = 0;
    if (!lire_nombre(i, taille) || taille > i.size()) return false;
    t.assign(i.substr(0, taille));
    i.remove_prefix(taille);
    return true;
  }
};

namespace {

using Horloge = std::chrono::steady_clock;

// Tempo changes closer together than this are one settled change of the track bar.
constexpr auto DELAI_FUSION_TEMPO = std::chrono::milliseconds(1500);

struct Position {
  int mesure = 0;  // from 1, 0 when not found
  int paquet = 0;
  int note = 0;
};

struct Etape {
  const char* libelle = nullptr;
  // Measures [debut, debut + plage_avant) of the track before the command became
  // [debut, debut + plage_apres) after it (from 0), coded back to back.
  int debut = 0;
  int plage_avant = 0;
  int plage_apres = 0;
  std::string avant;
  std::string apres;
  int mesures_avant = 0;  // the track's number of measures, to check it still matches
  int mesures_apres = 0;
  // A replaced document: both tracks themselves.
  std::shared_ptr<Cpiste> piste_avant;
  std::shared_ptr<Cpiste> piste_apres;
  std::string nom_avant;
  std::string nom_apres;
  int tempo_avant = 0;
  int tempo_apres = 0;
  std::int32_t instrument_avant = 0;
  std::int32_t instrument_apres = 0;
  Position selection_avant;
  Position selection_apres;
  int document_avant = 0;
  int document_apres = 0;
  std::size_t octets = 0;

  bool remplacement() const { return piste_avant != nullptr; }
  bool tempo_seul() const {
    return !remplacement() && plage_avant == 0 && plage_apres == 0 && instrument_avant == instrument_apres &&
           tempo_avant != tempo_apres;
  }
};

// A point of the history where the document is as a file holds it (or is an
// untouched new document).
struct PointPropre {
  std::size_t position = 0;
  bool nouveau = false;
  std::string fichier;
  unsigned version = 0;  // saves of that file by this program when the point was made
};

// What the outermost command found at its start.
struct Debut {
  std::shared_ptr<Cpiste> piste;
  std::vector<const Cmesure*> mesures;
  int courante = -1;  // mesure_courante among them
  std::string copie;  // mesure_courante, coded
  int tempo = 0;
  std::int32_t instrument = 0;
  std::string nom;
  Position selection;
  const char* libelle = nullptr;
  bool remplacement = false;
  bool non_enregistre = false;
  int document_nouveau = 0;
  bool ignorer = false;  // an undo or redo: nothing to record
};

struct Etat {
  bool actif = false;
  int profondeur = 0;
  Debut debut;
  std::deque<Etape> etapes;
  std::size_t curseur = 0;  // steps applied
  std::vector<PointPropre> propres;
  std::map<std::string, unsigned> versions;  // saves of each file by this program
  int document_base = 1;
  int dernier_document = 1;
  std::size_t octets = 0;
  bool fusion_tempo = false;
  Horloge::time_point instant_tempo;
  ObservateurHistorique observateur;
  // kept from command to command for their capacity
  std::vector<const Cmesure*> liste;
  std::string tampon;
};

Etat& etat() {
  // Never destroyed: the tracks it holds use the model's cell reserves, which outlive
  // every static.
  static Etat* e = new Etat;
  return *e;
}

void notifier(bool avant_remplacement) {
  Etat& e = etat();
  if (e.observateur) e.observateur(avant_remplacement);
}

Position position_selection() {
  Position s;
  if (!piste_courante || !mesure_courante) return s;
  s.mesure = piste_courante->Consulte_indice_mesure_selectionne(mesure_courante);
  if (s.mesure && paquet_courant) s.paquet = mesure_courante->Consulte_indice_paquet_selectionne(paquet_courant);
  if (s.paquet && note_courante) s.note = paquet_courant->Consulte_indice_note_selectionne(note_courante);
  return s;
}

// The note nearest to a kept position: the positions were valid when kept, so this
// is that note unless the history lost its way.
bool placer(const Position& s) {
  piste_courante = piste_1;
  mesure_courante = nullptr;
  paquet_courant = nullptr;
  note_courante = nullptr;
  const Cpiste& piste = *piste_1;
  const int n = piste.Get_NbrMesure();
  if (n == 0) return false;
  const int depart = std::clamp(s.mesure, 1, n);
  for (int ecart = 0; ecart < 2 * n; ++ecart) {
    const int m = ecart % 2 == 0 ? depart + ecart / 2 : depart - (ecart + 1) / 2;
    if (m < 1 || m > n) continue;
    Cmesure* mesure = piste.Get_Mesure(m);
    const int np = mesure->Get_NbrPaquet();
    if (np == 0) continue;
    const int p0 = std::clamp(s.paquet, 1, np);
    for (int ep = 0; ep < 2 * np; ++ep) {
      const int p = ep % 2 == 0 ? p0 + ep / 2 : p0 - (ep + 1) / 2;
      if (p < 1 || p > np) continue;
      CPaquet* paquet = mesure->Get_Paquet(p);
      if (paquet->Get_NbrNote() == 0) continue;
      mesure_courante = mesure;
      paquet_courant = paquet;
      note_courante = paquet->Get_Note(std::clamp(s.note, 1, paquet->Get_NbrNote()));
      note_courante->Set_Selection(true);
      return true;
    }
  }
  return false;
}

void remettre_tempo(int t) {
  if (tempo == t) return;
  tempo = t;
  appliquer_intervalle_timer();
  // The bar's change event repaints, with the selection already in place.
  if (Form1) Form1->set_position_tempo(t);
}

bool est_valide(const PointPropre& p) {
  Etat& e = etat();
  if (p.nouveau) return true;
  auto v = e.versions.find(p.fichier);
  return p.fichier == nom_fichier && (v == e.versions.end() ? 0u : v->second) == p.version;
}

PointPropre point_courant(std::size_t position) {
  Etat& e = etat();
  PointPropre p;
  p.position = position;
  p.fichier = nom_fichier;
  auto v = e.versions.find(nom_fichier);
  p.version = v == e.versions.end() ? 0u : v->second;
  return p;
}

std::size_t octets_etape(const Etape& etape) {
  std::size_t total = sizeof(Etape) + etape.avant.capacity() + etape.apres.capacity() + etape.nom_avant.capacity() +
                      etape.nom_apres.capacity();
  if (etape.piste_avant) total += CopieModele::octets(*etape.piste_avant);
  return total;
}

void oublier_la_plus_ancienne() {
  Etat& e = etat();
  Etape& premiere = e.etapes.front();
  e.document_base = premiere.document_apres;
  e.octets -= premiere.octets;
  e.etapes.pop_front();
  --e.curseur;
  std::vector<PointPropre> restants;
  for (PointPropre& p : e.propres) {
    if (p.position == 0) continue;
    --p.position;
    restants.push_back(std::move(p));
  }
  e.propres = std::move(restants);
}

void couper_les_retablissements() {
  Etat& e = etat();
  while (e.etapes.size() > e.curseur) {
    e.octets -= e.etapes.back().octets;
    e.etapes.pop_back();
  }
  std::erase_if(e.propres, [&](const PointPropre& p) { return p.position > e.curseur; });
}

// ---- what a command changed ----

bool meme_paquet(const CPaquet& a, const CPaquet& b) {
  if (a.Get_Duree() != b.Get_Duree() || a.Get_NbrNote() != b.Get_NbrNote()) return false;
  for (int n = 1; n <= a.Get_NbrNote(); ++n) {
    const Cnote& x = *a.Get_Note(n);
    const Cnote& y = *b.Get_Note(n);
    if (x.Get_Texte() != y.Get_Texte() || x.Get_Corde() != y.Get_Corde()) return false;
  }
  return true;
}

bool a_du_texte(const CPaquet& p) { return !p.estVide(); }

// The name of a change inside one measure, from the measure before and after it.
const char* nommer_mesure(const Cmesure& avant, const Cmesure& apres) {
  const int na = avant.Get_NbrPaquet();
  const int nb = apres.Get_NbrPaquet();
  if (nb == na + 1) {
    int i = 1;
    while (i <= na && meme_paquet(*avant.Get_Paquet(i), *apres.Get_Paquet(i))) ++i;
    if (i <= na) return "l'insertion du paquet";
    return a_du_texte(*apres.Get_Paquet(nb)) ? "la duplication du paquet" : "l'ajout du paquet";
  }
  if (nb == na - 1) return "la suppression du paquet";
  if (nb != na) return "la modification de la mesure";
  int differents = 0;
  int i_diff = 0;
  for (int i = 1; i <= na; ++i) {
    if (!meme_paquet(*avant.Get_Paquet(i), *apres.Get_Paquet(i))) {
      ++differents;
      i_diff = i;
    }
  }
  if (differents != 1) return "la modification de la mesure";
  const CPaquet& a = *avant.Get_Paquet(i_diff);
  const CPaquet& b = *apres.Get_Paquet(i_diff);
  const bool duree = a.Get_Duree() != b.Get_Duree();
  int notes = 0;
  const Cnote* changee = nullptr;
  if (a.Get_NbrNote() != b.Get_NbrNote()) return "la modification du paquet";
  for (int n = 1; n <= a.Get_NbrNote(); ++n) {
    const Cnote& x = *a.Get_Note(n);
    const Cnote& y = *b.Get_Note(n);
    if (x.Get_Texte() != y.Get_Texte() || x.Get_Corde() != y.Get_Corde()) {
      ++notes;
      changee = &y;
    }
  }
  if (notes == 0) return duree ? "le changement de durée" : "la modification du paquet";
  if (duree) return "la modification du paquet";
  if (notes == 1) return changee->Get_Texte().empty() ? "l'effacement de la note" : "la saisie de la frette";
  return b.estVide() ? "l'effacement du paquet" : "la modification du paquet";
}

const char* nommer(const Etape& etape) {
  if (etape.plage_avant == 0 && etape.plage_apres == 1) {
    return etape.debut == etape.mesures_avant ? "l'ajout de la mesure" : "l'insertion de la mesure";
  }
  if (etape.plage_avant == 1 && etape.plage_apres == 0) return "la suppression de la mesure";
  if (etape.plage_avant == 1 && etape.plage_apres == 1) {
    std::string_view a(etape.avant);
    std::string_view b(etape.apres);
    auto avant = CopieModele::decoder(a);
    auto apres = CopieModele::decoder(b);
    if (avant && apres) return nommer_mesure(*avant, *apres);
  }
  if (etape.plage_avant == 0 && etape.plage_apres == 0) {
    if (etape.instrument_avant != etape.instrument_apres) return "le changement d'instrument";
    if (etape.tempo_avant != etape.tempo_apres) return "le changement de tempo";
  }
  return "la modification de la piste";
}

// The measures of the track that the command changed: [debut, fin_avant) of the
// track at the start became [debut, fin_apres). A measure removed is found by its
// pointer, a measure changed in place only if it was the current one (no command
// changes another), whose copy the start kept. False when a measure left the track
// that the start did not copy (no command does that).
bool comparer(Debut& d, const Cpiste& piste, Etape& etape) {
  Etat& e = etat();
  std::vector<const Cmesure*>& apres = e.liste;
  CopieModele::lister(piste, apres);
  const std::vector<const Cmesure*>& avant = d.mesures;
  const int n0 = static_cast<int>(avant.size());
  const int n1 = static_cast<int>(apres.size());
  int prefixe = 0;
  while (prefixe < n0 && prefixe < n1 && avant[prefixe] == apres[prefixe]) ++prefixe;
  int suffixe = 0;
  while (suffixe < n0 - prefixe && suffixe < n1 - prefixe && avant[n0 - 1 - suffixe] == apres[n1 - 1 - suffixe]) {
    ++suffixe;
  }
  bool change = !(n0 == n1 && prefixe == n0);
  int debut = prefixe;
  int fin0 = n0 - suffixe;
  int fin1 = n1 - suffixe;
  const int j = d.courante;
  if (j >= 0 && !(change && j >= debut && j < fin0)) {
    // The current measure is still there: at j, or moved by what changed before it.
    const int j1 = change && j >= fin0 ? j + (n1 - n0) : j;
    e.tampon.clear();
    CopieModele::coder(*apres[static_cast<std::size_t>(j1)], e.tampon);
    if (e.tampon != d.copie) {
      if (!change) {
        debut = j;
        fin0 = j + 1;
        fin1 = j + 1;
        change = true;
      } else if (j < debut) {
        debut = j;
      } else {
        fin0 = j + 1;
        fin1 = j1 + 1;
      }
    }
  }
  etape.mesures_avant = n0;
  etape.mesures_apres = n1;
  if (!change) return true;
  etape.debut = debut;
  etape.plage_avant = fin0 - debut;
  etape.plage_apres = fin1 - debut;
  for (int i = debut; i < fin0; ++i) {
    if (i == j) {
      etape.avant += d.copie;
      continue;
    }
    // Unchanged measures that the range takes in are still in the track, where the
    // prefix or the suffix has them.
    const Cmesure* m = avant[static_cast<std::size_t>(i)];
    const bool present = (i < prefixe && apres[static_cast<std::size_t>(i)] == m) ||
                         (i >= n0 - suffixe && apres[static_cast<std::size_t>(i + n1 - n0)] == m);
    if (!present) return false;
    CopieModele::coder(*m, etape.avant);
  }
  for (int i = debut; i < fin1; ++i) CopieModele::coder(*apres[static_cast<std::size_t>(i)], etape.apres);
  return true;
}

// Decodes `nombre` measures from the bytes; false when they are not that.
bool decoder_plage(const std::string& octets, int nombre, std::vector<std::unique_ptr<Cmesure>>& mesures) {
  std::string_view reste(octets);
  mesures.clear();
  for (int i = 0; i < nombre; ++i) {
    auto m = CopieModele::decoder(reste);
    if (!m) return false;
    mesures.push_back(std::move(m));
  }
  return reste.empty();
}

// Puts the measures `voulues` in place of the range that now holds `presentes`
// (which must be what the track holds there).
bool remplacer_plage(Cpiste& piste, int debut, const std::string& presentes, int nbr_presentes,
                     const std::string& voulues, int nbr_voulues) {
  Etat& e = etat();
  if (debut < 0 || debut + nbr_presentes > piste.Get_NbrMesure()) return false;
  e.tampon.clear();
  for (int i = debut; i < debut + nbr_presentes; ++i) CopieModele::coder(CopieModele::mesure(piste, i), e.tampon);
  if (e.tampon != presentes) return false;
  std::vector<std::unique_ptr<Cmesure>> mesures;
  if (!decoder_plage(voulues, nbr_voulues, mesures)) return false;
  if (piste.Get_NbrMesure() - nbr_presentes + nbr_voulues > MAX_MESURES) return false;
  CopieModele::retirer(piste, debut, nbr_presentes);
  return CopieModele::inserer(piste, debut, mesures);
}

bool meme_document(const Cpiste& a, const Cpiste& b) {
  if (a.Get_NbrCorde() != b.Get_NbrCorde() || a.Get_NbrMesure() != b.Get_NbrMesure() || a.instrument != b.instrument) {
    return false;
  }
  std::string x, y;
  for (int i = 0; i < a.Get_NbrMesure(); ++i) {
    x.clear();
    y.clear();
    CopieModele::coder(CopieModele::mesure(a, i), x);
    CopieModele::coder(CopieModele::mesure(b, i), y);
    if (x != y) return false;
  }
  return true;
}

// piste_1 is a new document as New makes it (whatever its tempo).
bool document_vierge() {
  if (!piste_1 || piste_1->Get_NbrMesure() != 1) return false;
  const Cmesure& m = CopieModele::mesure(*piste_1, 0);
  return m.Get_NbrPaquet() == 1 && m.Get_Paquet(1)->estVide();
}

void enregistrer_etape(Etape&& etape, const Debut& d) {
  Etat& e = etat();
  couper_les_retablissements();
  const Horloge::time_point maintenant = Horloge::now();
  if (etape.tempo_seul() && e.fusion_tempo && e.curseur > 0 && e.etapes.back().tempo_seul() &&
      maintenant - e.instant_tempo < DELAI_FUSION_TEMPO &&
      std::none_of(e.propres.begin(), e.propres.end(), [&](const PointPropre& p) { return p.position == e.curseur; })) {
    // The track bar is still moving: one settled change.
    Etape& derniere = e.etapes.back();
    derniere.tempo_apres = etape.tempo_apres;
    derniere.selection_apres = etape.selection_apres;
    e.instant_tempo = maintenant;
    if (derniere.tempo_avant == derniere.tempo_apres) {
      // Back where it started: no change at all.
      e.octets -= derniere.octets;
      e.etapes.pop_back();
      --e.curseur;
      e.fusion_tempo = false;
    }
    notifier(false);
    return;
  }
  e.fusion_tempo = etape.tempo_seul();
  e.instant_tempo = maintenant;
  etape.octets = octets_etape(etape);
  e.octets += etape.octets;
  e.etapes.push_back(std::move(etape));
  ++e.curseur;
  if (d.remplacement && !d.non_enregistre) {
    // An opened document is its file; a new one holds nothing to lose, whatever file
    // a later Save writes it to.
    PointPropre p = point_courant(e.curseur);
    p.nouveau = document_vierge();
    e.propres.push_back(std::move(p));
  }
  while (e.etapes.size() > HISTORIQUE_ETAPES_MAX || (e.octets > HISTORIQUE_OCTETS_MAX && e.etapes.size() > 1)) {
    oublier_la_plus_ancienne();
  }
  notifier(false);
}

void commencer() {
  Etat& e = etat();
  Debut& d = e.debut;
  d.piste = piste_1;
  d.libelle = nullptr;
  d.remplacement = false;
  d.non_enregistre = false;
  d.ignorer = false;
  d.courante = -1;
  d.copie.clear();
  d.tempo = tempo;
  d.nom = nom_fichier;
  d.selection = position_selection();
  if (!d.piste) {
    d.mesures.clear();
    return;
  }
  d.instrument = d.piste->instrument;
  CopieModele::lister(*d.piste, d.mesures);
  if (mesure_courante) {
    auto it = std::find(d.mesures.begin(), d.mesures.end(), mesure_courante);
    if (it != d.mesures.end()) {
      d.courante = static_cast<int>(it - d.mesures.begin());
      CopieModele::coder(*mesure_courante, d.copie);
    }
  }
}

void vider_en_gardant(bool modifie);

void terminer() {
  Etat& e = etat();
  Debut& d = e.debut;
  std::shared_ptr<Cpiste> piste = std::move(d.piste);
  if (d.ignorer) return;
  if (!piste) {
    // The program's first document: the base of the history.
    if (piste_1) vider_en_gardant(false);
    return;
  }
  Etape etape;
  if (!comparer(d, *piste, etape)) {
    vider_en_gardant(true);
    return;
  }
  etape.tempo_avant = d.tempo;
  etape.tempo_apres = tempo;
  etape.selection_avant = d.selection;
  etape.selection_apres = position_selection();
  etape.document_avant = historique_document();
  etape.document_apres = d.remplacement ? d.document_nouveau : etape.document_avant;
  etape.libelle = d.libelle;
  const bool mesures = etape.plage_avant != 0 || etape.plage_apres != 0;
  if (piste_1 != piste) {
    // The document was replaced: keep the previous track as it was at the start (the
    // last measure's removal changes it before giving way to a new document).
    if (mesures &&
        !remplacer_plage(*piste, etape.debut, etape.apres, etape.plage_apres, etape.avant, etape.plage_avant)) {
      vider_en_gardant(true);
      return;
    }
    CopieModele::effacer_marques(*piste);
    if (piste_1 && tempo == d.tempo && nom_fichier == d.nom && meme_document(*piste, *piste_1)) {
      // Nothing changed but the track object: the steps on either side that name the
      // track now name the new one.
      for (std::size_t i = e.curseur; i-- > 0;) {
        if (!e.etapes[i].remplacement()) continue;
        if (e.etapes[i].piste_apres == piste) e.etapes[i].piste_apres = piste_1;
        break;
      }
      for (std::size_t i = e.curseur; i < e.etapes.size(); ++i) {
        if (!e.etapes[i].remplacement()) continue;
        if (e.etapes[i].piste_avant == piste) e.etapes[i].piste_avant = piste_1;
        break;
      }
      return;
    }
    if (!etape.libelle) etape.libelle = mesures ? nommer(etape) : "le remplacement du document";
    etape.avant.clear();
    etape.apres.clear();
    etape.avant.shrink_to_fit();
    etape.apres.shrink_to_fit();
    etape.plage_avant = etape.plage_apres = 0;
    etape.piste_avant = std::move(piste);
    etape.piste_apres = piste_1;
    etape.nom_avant = d.nom;
    etape.nom_apres = nom_fichier;
    enregistrer_etape(std::move(etape), d);
    return;
  }
  etape.instrument_avant = d.instrument;
  etape.instrument_apres = piste->instrument;
  if (!mesures && etape.instrument_avant == etape.instrument_apres && etape.tempo_avant == etape.tempo_apres) return;
  if (!etape.libelle) etape.libelle = nommer(etape);
  enregistrer_etape(std::move(etape), d);
}

void vider_en_gardant(bool modifie) {
  Etat& e = etat();
  e.etapes.clear();
  e.curseur = 0;
  e.octets = 0;
  e.fusion_tempo = false;
  e.propres.clear();
  if (!modifie) {
    PointPropre p = point_courant(0);
    p.nouveau = nom_fichier.empty() && document_vierge();
    e.propres.push_back(std::move(p));
  }
  notifier(false);
}

// Undo (annuler) or redo one step.
bool appliquer(const Etape& etape, bool annuler) {
  if (!piste_1) return false;
  if (etape.remplacement()) {
    const std::shared_ptr<Cpiste>& present = annuler ? etape.piste_apres : etape.piste_avant;
    if (piste_1 != present) return false;
    if (note_courante) note_courante->Set_Selection(false);
    piste_1 = annuler ? etape.piste_avant : etape.piste_apres;
    CopieModele::effacer_marques(*piste_1);
  } else {
    if (piste_1->Get_NbrMesure() != (annuler ? etape.mesures_apres : etape.mesures_avant)) return false;
    if (note_courante) note_courante->Set_Selection(false);
    // The selection may lie in a measure about to go.
    mesure_courante = nullptr;
    paquet_courant = nullptr;
    note_courante = nullptr;
    const bool fait =
        annuler
            ? remplacer_plage(*piste_1, etape.debut, etape.apres, etape.plage_apres, etape.avant, etape.plage_avant)
            : remplacer_plage(*piste_1, etape.debut, etape.avant, etape.plage_avant, etape.apres, etape.plage_apres);
    if (!fait) {
      placer(annuler ? etape.selection_apres : etape.selection_avant);
      return false;
    }
    piste_1->instrument = annuler ? etape.instrument_avant : etape.instrument_apres;
  }
  if (!placer(annuler ? etape.selection_avant : etape.selection_apres)) reinitialiser_selection();
  if (etape.remplacement()) nom_fichier = annuler ? etape.nom_avant : etape.nom_apres;
  remettre_tempo(annuler ? etape.tempo_avant : etape.tempo_apres);
  return true;
}

bool defaire_ou_refaire(bool annuler) {
  Etat& e = etat();
  if (!e.actif || (e.profondeur > 0 && e.debut.ignorer)) return false;
  if (annuler ? e.curseur == 0 : e.curseur >= e.etapes.size()) return false;
  // Whatever runs meanwhile (the tempo bar's change) is part of this, not a step.
  CommandeHistorique commande;
  e.debut.ignorer = true;
  const Etape& etape = e.etapes[annuler ? e.curseur - 1 : e.curseur];
  if (etape.document_avant != etape.document_apres) notifier(true);
  if (!appliquer(etape, annuler)) {
    // The document was changed behind the history's back: it no longer fits the
    // steps, which are forgotten; the document stays as it is.
    vider_en_gardant(true);
    return false;
  }
  annuler ? --e.curseur : ++e.curseur;
  e.fusion_tempo = false;
  notifier(false);
  return true;
}

}  // namespace

CommandeHistorique::CommandeHistorique() {
  Etat& e = etat();
  if (!e.actif) return;
  if (e.profondeur++ > 0) return;
  try {
    commencer();
  } catch (...) {
    e.debut.piste.reset();
    e.debut.ignorer = true;
  }
}

CommandeHistorique::~CommandeHistorique() {
  Etat& e = etat();
  if (!e.actif || e.profondeur == 0) return;
  if (--e.profondeur > 0) return;
  try {
    terminer();
  } catch (...) {
    // Out of memory while copying: better no history than a wrong one.
    e.debut.piste.reset();
    vider_en_gardant(true);
  }
}

int historique_document_remplace(const char* libelle, bool non_enregistre) {
  Etat& e = etat();
  if (!e.actif || e.profondeur == 0 || e.debut.ignorer) return historique_document();
  Debut& d = e.debut;
  if (!d.remplacement) {
    d.remplacement = true;
    d.non_enregistre = non_enregistre;
    if (!d.libelle) d.libelle = libelle;
    d.document_nouveau = ++e.dernier_document;
    notifier(true);
  }
  return d.document_nouveau;
}

void historique_enregistre() {
  Etat& e = etat();
  if (!e.actif) return;
  ++e.versions[nom_fichier];
  std::erase_if(e.propres, [](const PointPropre& p) { return !est_valide(p); });
  e.propres.push_back(point_courant(e.curseur));
  e.fusion_tempo = false;
  notifier(false);
}

void historique_activer(bool actif) {
  Etat& e = etat();
  e.actif = actif;
  e.profondeur = 0;
  e.debut = Debut{};
  e.versions.clear();
  vider_en_gardant(false);
}

bool historique_actif() { return etat().actif; }

void historique_vider() { vider_en_gardant(historique_modifie()); }

bool historique_peut_annuler() {
  Etat& e = etat();
  return e.actif && e.curseur > 0;
}

bool historique_peut_retablir() {
  Etat& e = etat();
  return e.actif && e.curseur < e.etapes.size();
}

std::string historique_libelle_annuler() {
  Etat& e = etat();
  return historique_peut_annuler() ? e.etapes[e.curseur - 1].libelle : "";
}

std::string historique_libelle_retablir() {
  Etat& e = etat();
  return historique_peut_retablir() ? e.etapes[e.curseur].libelle : "";
}

bool historique_annuler() { return defaire_ou_refaire(true); }
bool historique_retablir() { return defaire_ou_refaire(false); }

bool historique_modifie() {
  Etat& e = etat();
  if (!e.actif) return false;
  return std::none_of(e.propres.begin(), e.propres.end(),
                      [&](const PointPropre& p) { return p.position == e.curseur && est_valide(p); });
}

int historique_document() {
  Etat& e = etat();
  return e.curseur == 0 ? e.document_base : e.etapes[e.curseur - 1].document_apres;
}

bool historique_commande_en_cours() { return etat().profondeur > 0; }

ObservateurHistorique historique_observer(ObservateurHistorique observateur) {
  return std::exchange(etat().observateur, std::move(observateur));
}

std::size_t historique_nombre_etapes() { return etat().etapes.size(); }
std::size_t historique_position() { return etat().curseur; }
std::size_t historique_octets() { return etat().octets; }
