#include "document/historique.h"

#include <algorithm>
#include <array>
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

// Measures and packets copied field by field into a compact string of bytes (a full
// measure of 64 packets of 6 notes takes about 2 kB, one packet a few dozen bytes) and
// rebuilt from it, and the slots of tracks and measures moved without the selection
// side effects of the structural edits. Drawing positions and selected marks are not
// kept: the repaint after an undo records the first again, and the undo sets the
// second.
struct CopieModele {
  // A measure: its number of packets and its signature, then its packets.
  static void coder(const Cmesure& mesure, std::string& octets) {
    std::size_t borne = 10 + mesure.signature.size();
    for (int i = 0; i < mesure.NbrPaquet; ++i) borne += borne_paquet(*mesure.paquets[static_cast<std::size_t>(i)]);
    const std::size_t debut = octets.size();
    octets.resize(debut + borne);
    char* o = octets.data() + debut;
    o = ecrire_nombre(o, static_cast<std::uint32_t>(mesure.NbrPaquet));
    o = ecrire_texte(o, mesure.signature);
    for (int i = 0; i < mesure.NbrPaquet; ++i) o = ecrire_paquet(o, *mesure.paquets[static_cast<std::size_t>(i)]);
    octets.resize(static_cast<std::size_t>(o - octets.data()));
  }

  // Packets [debut, debut + nombre) of the measure (from 0).
  static void coder_paquets(const Cmesure& mesure, int debut, int nombre, std::string& octets) {
    std::size_t borne = 0;
    for (int i = debut; i < debut + nombre; ++i) borne += borne_paquet(*mesure.paquets[static_cast<std::size_t>(i)]);
    const std::size_t depart = octets.size();
    octets.resize(depart + borne);
    char* o = octets.data() + depart;
    for (int i = debut; i < debut + nombre; ++i) o = ecrire_paquet(o, *mesure.paquets[static_cast<std::size_t>(i)]);
    octets.resize(static_cast<std::size_t>(o - octets.data()));
  }

  // The packets of a coded measure, each as its own bytes; false when the bytes are no
  // measure.
  static bool decouper(std::string_view octets, std::string& signature, std::vector<std::string_view>& paquets) {
    std::uint32_t nombre = 0;
    if (!lire_nombre(octets, nombre) || nombre > MAX_PAQUETS || !lire_texte(octets, signature)) return false;
    paquets.clear();
    for (std::uint32_t i = 0; i < nombre; ++i) {
      std::string_view reste = octets;
      PaquetLu p;
      if (!lire_paquet(reste, p)) return false;
      paquets.push_back(octets.substr(0, octets.size() - reste.size()));
      octets = reste;
    }
    return octets.empty();
  }

  // Null when the bytes are no measure (never for bytes coder wrote).
  static std::unique_ptr<Cmesure> decoder(std::string_view& octets) {
    auto mesure = std::make_unique<Cmesure>();
    std::uint32_t nombre = 0;
    if (!lire_nombre(octets, nombre) || nombre > MAX_PAQUETS || !lire_texte(octets, mesure->signature)) {
      return nullptr;
    }
    for (std::uint32_t i = 0; i < nombre; ++i) {
      auto paquet = decoder_paquet(octets);
      if (!paquet) return nullptr;
      mesure->paquets[i] = std::move(paquet);
    }
    mesure->NbrPaquet = static_cast<std::int32_t>(nombre);
    return mesure;
  }

  static std::unique_ptr<CPaquet> decoder_paquet(std::string_view& octets) {
    PaquetLu lu;
    if (!lire_paquet(octets, lu)) return nullptr;
    auto paquet = std::make_unique<CPaquet>();
    paquet->duree.assign(lu.duree);
    std::string_view notes = lu.notes;
    for (std::uint32_t j = 0; j < lu.nombre; ++j) {
      NoteLue n;
      lire_note(notes, n);
      auto note = std::make_unique<Cnote>();
      note->corde = n.corde;
      note->hauteur = n.hauteur;
      note->texte.assign(n.texte);
      paquet->notes[j] = std::move(note);
    }
    paquet->NbrNote = static_cast<std::int32_t>(lu.nombre);
    return paquet;
  }

  // What the labels of the history look at in a coded packet.
  struct NoteLue {
    std::int32_t corde = 0;
    std::uint8_t hauteur = 0;
    std::string_view texte;
  };
  struct PaquetLu {
    std::string_view duree;
    std::uint32_t nombre = 0;
    std::string_view notes;  // the notes' bytes, for lire_note
  };
  static bool lire_paquet(std::string_view& octets, PaquetLu& p) {
    if (!lire_vue(octets, p.duree) || !lire_nombre(octets, p.nombre) || p.nombre > MAX_NOTES) return false;
    const std::string_view debut = octets;
    for (std::uint32_t j = 0; j < p.nombre; ++j) {
      NoteLue n;
      if (!lire_note(octets, n)) return false;
    }
    p.notes = debut.substr(0, debut.size() - octets.size());
    return true;
  }
  static bool lire_note(std::string_view& octets, NoteLue& n) {
    std::uint32_t c = 0;
    if (!lire_nombre(octets, c) || octets.empty()) return false;
    n.corde = static_cast<std::int32_t>((c >> 1) ^ (0u - (c & 1u)));  // zigzag
    n.hauteur = static_cast<std::uint8_t>(octets.front());
    octets.remove_prefix(1);
    return lire_vue(octets, n.texte);
  }

  static void lister(const Cpiste& piste, std::vector<const Cmesure*>& liste) {
    liste.resize(static_cast<std::size_t>(piste.NbrMesure));
    for (std::size_t i = 0; i < liste.size(); ++i) liste[i] = piste.mesures[i].get();
  }

  static const Cmesure& mesure(const Cpiste& piste, int i) { return *piste.mesures[static_cast<std::size_t>(i)]; }
  static Cmesure& mesure(Cpiste& piste, int i) { return *piste.mesures[static_cast<std::size_t>(i)]; }

  // Measures [debut, debut + nombre) (from 0) leave the track and are destroyed.
  static void retirer(Cpiste& piste, int debut, int nombre) { retirer(piste.mesures, piste.NbrMesure, debut, nombre); }

  // The measures go into the track from position debut (from 0) on; false when they
  // would not fit.
  static bool inserer(Cpiste& piste, int debut, std::vector<std::unique_ptr<Cmesure>>& nouvelles) {
    return inserer(piste.mesures, piste.NbrMesure, debut, nouvelles);
  }

  // The same for the packets of a measure.
  static void retirer(Cmesure& mesure, int debut, int nombre) {
    retirer(mesure.paquets, mesure.NbrPaquet, debut, nombre);
  }
  static bool inserer(Cmesure& mesure, int debut, std::vector<std::unique_ptr<CPaquet>>& nouveaux) {
    return inserer(mesure.paquets, mesure.NbrPaquet, debut, nouveaux);
  }
  static int nombre_paquets(const Cmesure& mesure) { return mesure.NbrPaquet; }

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
  template <class T, std::size_t N>
  static void retirer(std::array<std::unique_ptr<T>, N>& cases, std::int32_t& nombre_total, int debut, int nombre) {
    for (int i = debut; i + nombre < nombre_total; ++i) {
      cases[static_cast<std::size_t>(i)] = std::move(cases[static_cast<std::size_t>(i + nombre)]);
    }
    for (int i = nombre_total - nombre; i < nombre_total; ++i) cases[static_cast<std::size_t>(i)].reset();
    nombre_total -= nombre;
  }
  template <class T, std::size_t N>
  static bool inserer(std::array<std::unique_ptr<T>, N>& cases, std::int32_t& nombre_total, int debut,
                      std::vector<std::unique_ptr<T>>& nouveaux) {
    const int nombre = static_cast<int>(nouveaux.size());
    if (debut < 0 || debut > nombre_total || nombre_total + nombre > static_cast<int>(N)) return false;
    for (int i = nombre_total - 1; i >= debut; --i) {
      cases[static_cast<std::size_t>(i + nombre)] = std::move(cases[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < nombre; ++i) {
      cases[static_cast<std::size_t>(debut + i)] = std::move(nouveaux[static_cast<std::size_t>(i)]);
    }
    nombre_total += nombre;
    return true;
  }

  static std::size_t borne_paquet(const CPaquet& p) {
    std::size_t borne = 10 + p.duree.size();
    for (int j = 0; j < p.NbrNote; ++j) borne += 11 + p.notes[static_cast<std::size_t>(j)]->texte.size();
    return borne;
  }
  static char* ecrire_paquet(char* o, const CPaquet& p) {
    o = ecrire_texte(o, p.duree);
    o = ecrire_nombre(o, static_cast<std::uint32_t>(p.NbrNote));
    for (int j = 0; j < p.NbrNote; ++j) {
      const Cnote& n = *p.notes[static_cast<std::size_t>(j)];
      // zigzag: a string number from a file may be negative
      const auto c = static_cast<std::uint32_t>(n.corde);
      o = ecrire_nombre(o, (c << 1) ^ (n.corde < 0 ? 0xFFFFFFFFu : 0u));
      *o++ = static_cast<char>(n.hauteur);
      o = ecrire_texte(o, n.texte);
    }
    return o;
  }
  static char* ecrire_nombre(char* o, std::uint32_t v) {
    while (v >= 0x80) {
      *o++ = static_cast<char>((v & 0x7F) | 0x80);
      v >>= 7;
    }
    *o++ = static_cast<char>(v);
    return o;
  }
  static char* ecrire_texte(char* o, const std::string& t) {
    o = ecrire_nombre(o, static_cast<std::uint32_t>(t.size()));
    // Texts are a fret or two: a call to memmove each would cost more than the copy.
    for (char c : t) *o++ = c;
    return o;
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
  static bool lire_vue(std::string_view& i, std::string_view& t) {
    std::uint32_t taille = 0;
    if (!lire_nombre(i, taille) || taille > i.size()) return false;
    t = i.substr(0, taille);
    i.remove_prefix(taille);
    return true;
  }
  static bool lire_texte(std::string_view& i, std::string& t) {
    std::string_view v;
    if (!lire_vue(i, v)) return false;
    t.assign(v);
    return true;
  }
};

namespace {

using Horloge = std::chrono::steady_clock;

// Tempo changes closer together than this are one settled change of the track bar,
// and frets written into one note one entry (two digits typed in a row).
constexpr auto DELAI_FUSION = std::chrono::milliseconds(1500);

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
  // Most commands change one measure: then the range is of packets of measure debut,
  // [paquet, paquet + plage_avant) before, [paquet, paquet + plage_apres) after.
  int paquet = -1;
  int paquets_avant = 0;  // that measure's number of packets
  int paquets_apres = 0;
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
  bool fusion = false;  // the last step may take the next one in
  Horloge::time_point instant_fusion;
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

// Clears the mark of the note at a position of a track, if there is such a note.
void demarquer(const Cpiste& piste, const Position& s) {
  if (s.mesure < 1 || s.mesure > piste.Get_NbrMesure()) return;
  const Cmesure* m = piste.Get_Mesure(s.mesure);
  if (s.paquet < 1 || s.paquet > m->Get_NbrPaquet()) return;
  const CPaquet* p = m->Get_Paquet(s.paquet);
  if (s.note >= 1 && s.note <= p->Get_NbrNote()) p->Get_Note(s.note)->Set_Selection(false);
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

using NoteLue = CopieModele::NoteLue;
using PaquetLu = CopieModele::PaquetLu;

std::vector<NoteLue> notes_lues(const PaquetLu& p) {
  std::vector<NoteLue> notes(p.nombre);
  std::string_view reste = p.notes;
  for (NoteLue& n : notes) CopieModele::lire_note(reste, n);
  return notes;
}

bool a_du_texte(const PaquetLu& p) {
  for (const NoteLue& n : notes_lues(p)) {
    if (!n.texte.empty()) return true;
  }
  return false;
}

// The name of a change of packets inside one measure.
const char* nommer_paquets(const Etape& etape) {
  std::string_view avant(etape.avant);
  std::string_view apres(etape.apres);
  PaquetLu a, b;
  if (etape.plage_avant == 0 && etape.plage_apres == 1 && CopieModele::lire_paquet(apres, b)) {
    if (etape.paquet < etape.paquets_avant) return "l'insertion du paquet";
    return a_du_texte(b) ? "la duplication du paquet" : "l'ajout du paquet";
  }
  if (etape.plage_avant == 1 && etape.plage_apres == 0) return "la suppression du paquet";
  if (etape.plage_avant != 1 || etape.plage_apres != 1 || !CopieModele::lire_paquet(avant, a) ||
      !CopieModele::lire_paquet(apres, b)) {
    return "la modification de la mesure";
  }
  const bool duree = a.duree != b.duree;
  const std::vector<NoteLue> na = notes_lues(a);
  const std::vector<NoteLue> nb = notes_lues(b);
  if (na.size() != nb.size()) return "la modification du paquet";
  int changees = 0;
  bool tout_vide = true;
  const NoteLue* changee = nullptr;
  for (std::size_t n = 0; n < na.size(); ++n) {
    if (na[n].texte != nb[n].texte || na[n].corde != nb[n].corde) {
      ++changees;
      changee = &nb[n];
    }
    tout_vide = tout_vide && nb[n].texte.empty();
  }
  if (changees == 0) return duree ? "le changement de durée" : "la modification du paquet";
  if (duree) return "la modification du paquet";
  if (changees == 1) return changee->texte.empty() ? "l'effacement de la note" : "la saisie de la frette";
  return tout_vide ? "l'effacement du paquet" : "la modification du paquet";
}

const char* nommer(const Etape& etape) {
  if (etape.paquet >= 0) return nommer_paquets(etape);
  if (etape.plage_avant == 0 && etape.plage_apres == 1) {
    return etape.debut == etape.mesures_avant ? "l'ajout de la mesure" : "l'insertion de la mesure";
  }
  if (etape.plage_avant == 1 && etape.plage_apres == 0) return "la suppression de la mesure";
  if (etape.plage_avant == 0 && etape.plage_apres == 0) {
    if (etape.instrument_avant != etape.instrument_apres) return "le changement d'instrument";
    if (etape.tempo_avant != etape.tempo_apres) return "le changement de tempo";
  }
  return etape.plage_avant == 1 && etape.plage_apres == 1 ? "la modification de la mesure"
                                                          : "la modification de la piste";
}

// Within one measure changed in place: the packets that changed, from the measure's
// copies before and after. Where equal packets stand side by side (a rest inserted
// next to a rest), the selection tells which one is new or gone.
bool comparer_paquets(const std::string& avant, const std::string& apres, Etape& etape) {
  std::string signature_avant, signature_apres;
  std::vector<std::string_view> a, b;
  if (!CopieModele::decouper(avant, signature_avant, a) || !CopieModele::decouper(apres, signature_apres, b) ||
      signature_avant != signature_apres) {
    return false;
  }
  const int na = static_cast<int>(a.size());
  const int nb = static_cast<int>(b.size());
  int prefixe = 0;
  while (prefixe < na && prefixe < nb && a[prefixe] == b[prefixe]) ++prefixe;
  int suffixe = 0;
  while (suffixe < na - prefixe && suffixe < nb - prefixe && a[na - 1 - suffixe] == b[nb - 1 - suffixe]) ++suffixe;
  // Packets [q, q + k) of the longer one are the difference if the rest is the other.
  auto ecart = [](const std::vector<std::string_view>& longue, const std::vector<std::string_view>& courte, int q) {
    const int k = static_cast<int>(longue.size() - courte.size());
    if (q < 0 || q > static_cast<int>(courte.size())) return false;
    for (int i = 0; i < q; ++i) {
      if (longue[i] != courte[i]) return false;
    }
    for (int i = q; i < static_cast<int>(courte.size()); ++i) {
      if (longue[i + k] != courte[i]) return false;
    }
    return true;
  };
  const Position& s = nb > na ? etape.selection_apres : etape.selection_avant;
  if (na != nb && s.mesure == etape.debut + 1 && s.paquet > 0 && (prefixe + suffixe == std::min(na, nb))) {
    const int q = s.paquet - 1;
    if (nb > na ? ecart(b, a, q) : ecart(a, b, q)) {
      prefixe = q;
      suffixe = std::min(na, nb) - q;
    }
  }
  etape.paquet = prefixe;
  etape.paquets_avant = na;
  etape.paquets_apres = nb;
  etape.plage_avant = na - suffixe - prefixe;
  etape.plage_apres = nb - suffixe - prefixe;
  etape.avant.clear();
  etape.apres.clear();
  for (int i = prefixe; i < na - suffixe; ++i) etape.avant += a[i];
  for (int i = prefixe; i < nb - suffixe; ++i) etape.apres += b[i];
  return true;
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
  etape.selection_apres = position_selection();  // which of equal packets came or went
  etape.debut = debut;
  etape.plage_avant = fin0 - debut;
  etape.plage_apres = fin1 - debut;
  const bool une_en_place = etape.plage_avant == 1 && etape.plage_apres == 1 &&
                            avant[static_cast<std::size_t>(debut)] == apres[static_cast<std::size_t>(debut)];
  if (une_en_place && debut == j) {
    // What nearly every command does: the current measure changed in place, and both
    // its copies are at hand. Only its packets that changed are kept.
    if (!comparer_paquets(d.copie, e.tampon, etape)) {
      etape.paquet = -1;
      etape.avant = d.copie;
      etape.apres = e.tampon;
    }
  } else {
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
  }
  etape.avant.shrink_to_fit();
  etape.apres.shrink_to_fit();
  return true;
}

// Decodes `nombre` measures or packets from the bytes; false when they are not that.
template <class T, class Decoder>
bool decoder_plage(const std::string& octets, int nombre, std::vector<std::unique_ptr<T>>& elements, Decoder decoder) {
  std::string_view reste(octets);
  elements.clear();
  for (int i = 0; i < nombre; ++i) {
    auto x = decoder(reste);
    if (!x) return false;
    elements.push_back(std::move(x));
  }
  return reste.empty();
}

// Puts the part of the track that the step changed as it was before the step
// (annuler) or after it. Only if the track holds there what the step left (or found):
// false, and nothing changed, otherwise.
bool changer_plage(Cpiste& piste, const Etape& etape, bool annuler) {
  Etat& e = etat();
  const std::string& presentes = annuler ? etape.apres : etape.avant;
  const std::string& voulues = annuler ? etape.avant : etape.apres;
  const int nbr_presentes = annuler ? etape.plage_apres : etape.plage_avant;
  const int nbr_voulues = annuler ? etape.plage_avant : etape.plage_apres;
  if (piste.Get_NbrMesure() != (annuler ? etape.mesures_apres : etape.mesures_avant)) return false;
  e.tampon.clear();
  if (etape.paquet >= 0) {
    if (etape.debut < 0 || etape.debut >= piste.Get_NbrMesure()) return false;
    Cmesure& mesure = CopieModele::mesure(piste, etape.debut);
    const int n = CopieModele::nombre_paquets(mesure);
    if (n != (annuler ? etape.paquets_apres : etape.paquets_avant) || etape.paquet + nbr_presentes > n) return false;
    CopieModele::coder_paquets(mesure, etape.paquet, nbr_presentes, e.tampon);
    if (e.tampon != presentes) return false;
    std::vector<std::unique_ptr<CPaquet>> paquets;
    if (!decoder_plage(voulues, nbr_voulues, paquets, CopieModele::decoder_paquet)) return false;
    if (n - nbr_presentes + nbr_voulues > MAX_PAQUETS) return false;
    CopieModele::retirer(mesure, etape.paquet, nbr_presentes);
    return CopieModele::inserer(mesure, etape.paquet, paquets);
  }
  if (etape.debut < 0 || etape.debut + nbr_presentes > piste.Get_NbrMesure()) return false;
  for (int i = etape.debut; i < etape.debut + nbr_presentes; ++i) {
    CopieModele::coder(CopieModele::mesure(piste, i), e.tampon);
  }
  if (e.tampon != presentes) return false;
  std::vector<std::unique_ptr<Cmesure>> mesures;
  if (!decoder_plage(voulues, nbr_voulues, mesures, CopieModele::decoder)) return false;
  if (piste.Get_NbrMesure() - nbr_presentes + nbr_voulues > MAX_MESURES) return false;
  CopieModele::retirer(piste, etape.debut, nbr_presentes);
  return CopieModele::inserer(piste, etape.debut, mesures);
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

// A fret written into one note and nothing else.
bool saisie(const Etape& etape) {
  return etape.paquet >= 0 && etape.plage_avant == 1 && etape.plage_apres == 1 && etape.libelle &&
         std::string_view(etape.libelle) == "la saisie de la frette";
}

bool meme_position(const Position& a, const Position& b) {
  return a.mesure == b.mesure && a.paquet == b.paquet && a.note == b.note;
}

// The next step only carries on the last one: the tempo moved again, or the same note
// got another fret without the selection moving in between.
bool se_suivent(const Etape& derniere, const Etape& suivante) {
  if (derniere.tempo_seul() && suivante.tempo_seul()) return true;
  return saisie(derniere) && saisie(suivante) && derniere.debut == suivante.debut &&
         derniere.paquet == suivante.paquet && meme_position(derniere.selection_apres, suivante.selection_avant) &&
         meme_position(suivante.selection_avant, suivante.selection_apres);
}

void enregistrer_etape(Etape&& etape, const Debut& d) {
  Etat& e = etat();
  couper_les_retablissements();
  const Horloge::time_point maintenant = Horloge::now();
  if (e.fusion && e.curseur > 0 && maintenant - e.instant_fusion < DELAI_FUSION && se_suivent(e.etapes.back(), etape) &&
      std::none_of(e.propres.begin(), e.propres.end(), [&](const PointPropre& p) { return p.position == e.curseur; })) {
    // The track bar still moving, a fret of two digits: one change.
    Etape& derniere = e.etapes.back();
    derniere.tempo_apres = etape.tempo_apres;
    derniere.apres = std::move(etape.apres);
    derniere.selection_apres = etape.selection_apres;
    e.instant_fusion = maintenant;
    e.octets -= derniere.octets;
    derniere.octets = octets_etape(derniere);
    e.octets += derniere.octets;
    if (derniere.tempo_avant == derniere.tempo_apres && derniere.avant == derniere.apres) {
      // Back where it started: no change at all.
      e.octets -= derniere.octets;
      e.etapes.pop_back();
      --e.curseur;
      e.fusion = false;
    }
    notifier(false);
    return;
  }
  e.fusion = etape.tempo_seul() || saisie(etape);
  e.instant_fusion = maintenant;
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
  d.selection = Position{};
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
  if (piste_courante == d.piste && d.courante >= 0) {
    // The selection's position, from the search just made.
    d.selection.mesure = d.courante + 1;
    if (paquet_courant) d.selection.paquet = mesure_courante->Consulte_indice_paquet_selectionne(paquet_courant);
    if (d.selection.paquet && note_courante) {
      d.selection.note = paquet_courant->Consulte_indice_note_selectionne(note_courante);
    }
  } else {
    d.selection = position_selection();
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
  etape.selection_avant = d.selection;
  if (!comparer(d, *piste, etape)) {
    vider_en_gardant(true);
    return;
  }
  etape.selection_apres = position_selection();
  etape.tempo_avant = d.tempo;
  etape.tempo_apres = tempo;
  etape.document_avant = historique_document();
  etape.document_apres = d.remplacement ? d.document_nouveau : etape.document_avant;
  etape.libelle = d.libelle;
  const bool mesures = etape.plage_avant != 0 || etape.plage_apres != 0;
  if (piste_1 != piste) {
    // The document was replaced: keep the previous track as it was at the start (the
    // last measure's removal changes it before giving way to a new document).
    if (mesures && !changer_plage(*piste, etape, true)) {
      vider_en_gardant(true);
      return;
    }
    demarquer(*piste, d.selection);  // it keeps no selection while it is not the document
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
    etape.paquet = -1;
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
  e.fusion = false;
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
  } else {
    if (piste_1->Get_NbrMesure() != (annuler ? etape.mesures_apres : etape.mesures_avant)) return false;
    if (note_courante) note_courante->Set_Selection(false);
    // The selection may lie in a measure or a packet about to go.
    mesure_courante = nullptr;
    paquet_courant = nullptr;
    note_courante = nullptr;
    if (!changer_plage(*piste_1, etape, annuler)) {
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
  e.fusion = false;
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
  e.fusion = false;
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
