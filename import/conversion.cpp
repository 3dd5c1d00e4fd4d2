/*
 * Converts one track of a parsed score into a Cpiste. Each source measure becomes a list of
 * events, one for each beat, with exact fractional durations and a text for each string; tied
 * events are merged, then durations are matched to the fixed set of duration codes. The
 * Convertisseur and convertir add to one shared Comptes whenever something is dropped or altered,
 * and that tally is turned into sentences only after the last measure. Exact fractions are kept
 * until the rounding step, so that tuplets add up without drift.
 */
#include "import/conversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "model/duree.h"

namespace importation {

// ---- Fraction ----

namespace {
// Refuses the file when a 64-bit product or sum overflows, since a wrapped value would pass for a
// real duration.
void verifier(bool depasse) {
  if (depasse) throw ErreurImport("durées trop fines pour être comptées");
}
std::int64_t mul(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  verifier(__builtin_mul_overflow(a, b, &r));
  return r;
}
std::int64_t add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  verifier(__builtin_add_overflow(a, b, &r));
  return r;
}
}  // namespace

// Keeps each fraction in lowest terms with a positive denominator, so equal values have equal
// parts and the sign is in num alone. For example 6/4 becomes 3/2, and zero becomes 0/1.
Fraction Fraction::de(std::int64_t n, std::int64_t d) {
  if (d <= 0) throw ErreurImport("durée sans dénominateur");
  const std::int64_t g = std::gcd(n < 0 ? -n : n, d);
  Fraction f;
  f.num = g ? n / g : 0;
  f.den = g ? d / g : 1;
  return f;
}

// Dividing by the common divisor before multiplying keeps the numbers small and delays overflow.
// For 1/6 + 1/4 the divisor is 2, giving (1*2 + 1*3) / (3*4) = 5/12.
Fraction Fraction::operator+(const Fraction& b) const {
  const std::int64_t g = std::gcd(den, b.den);
  return de(add(mul(num, b.den / g), mul(b.num, den / g)), mul(den / g, b.den));
}

Fraction Fraction::operator-(const Fraction& b) const { return *this + Fraction::de(-b.num, b.den); }

// The sign of the difference is enough because denominators are positive.
bool Fraction::operator<(const Fraction& b) const { return (*this - b).num < 0; }

// ---- codes ----

namespace {

// Durations in sixty-fourths of a whole note: 16 is a quarter, 24 a dotted quarter, 64 a whole
// note. The same index selects the text in CODES_DUREE, so both tables must keep the same order
// and length.
constexpr std::array<double, 14> VALEURS = {1, 1.5, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96};
// Must equal the last entry of VALEURS: arrondir emits that entry and subtracts this amount.
constexpr double PLUS_LONGUE = 96;

// The position (0-based) of the code holding exactly this value, if any.
std::optional<std::size_t> code_exact(const Fraction& f) {
  for (std::size_t i = 0; i < VALEURS.size(); ++i) {
    // Doubling makes 1.5 a whole number, so the comparison is between exact fractions: 1.5 becomes
    // 3/2.
    if (Fraction::de(static_cast<std::int64_t>(VALEURS[i] * 2), 2) == f) return i;
  }
  return std::nullopt;
}

// Values below the table give the first code and values above it the last. On ties, 1.75 goes to 2
// rather than 1.5, and 2.5 stays at 2 rather than 3.
std::size_t indice_le_plus_proche(double v) {
  std::size_t meilleur = 0;
  for (std::size_t i = 1; i < VALEURS.size(); ++i) {
    const double ecart = std::fabs(VALEURS[i] - v);
    const double ecart_meilleur = std::fabs(VALEURS[meilleur] - v);
    // plain codes stand at even indices here: on a tie the plain one wins
    if (ecart < ecart_meilleur || (ecart == ecart_meilleur && i % 2 == 0 && meilleur % 2 == 1)) meilleur = i;
  }
  return meilleur;
}

}  // namespace

std::string code_le_plus_proche(double valeur) { return std::string(CODES_DUREE[indice_le_plus_proche(valeur)]); }

// ---- tracks ----

namespace {

bool a_des_notes(const PisteSource& piste) {
  for (const MesureSource& m : piste.mesures)
    for (const TempsSource& t : m.temps)
      if (!t.notes.empty()) return true;
  return false;
}

// Zero strings stands for a staff without tablature, worth importing only if it holds notes to
// place. A track with strings is accepted even when silent.
bool importable(const PisteSource& piste) {
  if (piste.percussion) return false;
  if (piste.cordes >= 1 && piste.cordes <= MAX_NOTES) return true;
  return piste.cordes == 0 && a_des_notes(piste);
}

}  // namespace

std::vector<int> pistes_importables(const PartitionSource& p) {
  std::vector<int> r;
  for (std::size_t i = 0; i < p.pistes.size(); ++i)
    if (importable(p.pistes[i])) r.push_back(static_cast<int>(i));
  return r;
}

// Prefers the first track with strings, whose positions are already written, over an earlier staff
// whose notes would need placing. Gives -1 when nothing can be imported.
int piste_par_defaut(const PartitionSource& p) {
  const std::vector<int> possibles = pistes_importables(p);
  for (int i : possibles)
    if (p.pistes[static_cast<std::size_t>(i)].cordes > 0) return i;
  return possibles.empty() ? -1 : possibles.front();
}

std::string legende_piste(const PartitionSource& p, int indice) {
  // The index counts from 0 and the caption from 1; at() throws on an index outside the score.
  const PisteSource& piste = p.pistes.at(static_cast<std::size_t>(indice));
  std::string l = std::to_string(indice + 1) + " - " + (piste.nom.empty() ? "Piste sans nom" : piste.nom);
  if (piste.cordes > 0)
    l += " (" + std::to_string(piste.cordes) + " corde" + (piste.cordes > 1 ? "s)" : ")");
  else
    l += " (portée sans tablature)";
  return l;
}

namespace {

// One packet to be: its exact duration and the text of each string.
struct Evenement {
  Fraction duree;
  // Set when the source beat belongs to a tuplet; it decides which loss is counted if the duration
  // is rounded.
  bool nolet = false;
  bool a_notes = false;
  bool tout_lie = false;  // every note continues one of the packet before
  int liees = 0;
  std::array<std::string, MAX_NOTES> textes;
};

// Converts the measures of one track. It holds references to the source and the tally, so both
// must outlive it. A staff without strings gets six.
class Convertisseur {
 public:
  Convertisseur(const PisteSource& source, Comptes& pertes)
      : source_(source), pertes_(pertes), cordes_(source.cordes > 0 ? source.cordes : 6) {}

  int cordes() const { return cordes_; }

  void mesure(const MesureSource& m, Cmesure& cible) {
    if (m.numerateur != 4 || m.denominateur != 4) pertes_.ajouter(Perte::signatures);
    std::vector<Evenement> evenements;
    for (const TempsSource& t : m.temps) evenements.push_back(evenement(t));
    if (evenements.empty()) {
      // A measure with nothing in it still takes its time: one rest.
      Evenement silence;
      // In sixty-fourths: 3/4 gives 64 * 3 / 4 = 48. The lower bounds of 1 prevent a zero length
      // or a zero denominator.
      silence.duree = Fraction::de(std::int64_t{64} * std::max(1, m.numerateur), std::max(1, m.denominateur));
      evenements.push_back(silence);
    }
    // Merging comes before rounding, because two tied durations may add up to an exact code.
    fusionner_liaisons(evenements);
    arrondir(evenements, cible);
  }

 private:
  // The fret, on Corvane's standard tuning, that sounds as the source note.
  std::string frette(const NoteSource& n) {
    // Called once evenement has checked that the string number lies between 1 and cordes_, so the
    // subtractions below stay valid as indices.
    if (n.morte) return "X";
    int f = n.frette + source_.capo;
    if (n.corde <= 6) {
      if (static_cast<std::size_t>(n.corde) <= source_.accordage.size()) {
        // Goes through the sounding pitch. Fret 3 with a capo at 2 is 5 from the nut; on a string
        // tuned a semitone below standard, the same pitch is fret 4. A string without a tuning
        // entry keeps its fret plus capo.
        const int hauteur = source_.accordage[static_cast<std::size_t>(n.corde - 1)] + f;
        f = hauteur - ACCORDAGE_STANDARD[static_cast<std::size_t>(n.corde - 1)];
      }
      if (f != n.frette + source_.capo) pertes_.ajouter(Perte::accordage);
    } else {
      pertes_.ajouter(Perte::cordes_graves);
    }
    if (f < 0 || f > 29) {
      pertes_.ajouter(Perte::hors_cases);
      f = std::clamp(f, 0, 29);
    }
    return std::to_string(f);
  }

  // Notes known by their pitch only, on the strings left free: highest pitch on the
  // highest free string, frets as low and as close together as they can be; a
  // note out of reach on the string nearest to it.
  void placer(std::vector<int> hauteurs, Evenement& e) {
    std::vector<int> libres;
    // Pitches are known for strings 1 to 6 only, so a seventh or later string is not used for
    // placing.
    for (int c = 1; c <= std::min(6, cordes_); ++c)
      if (e.textes[static_cast<std::size_t>(c - 1)].empty()) libres.push_back(c);
    std::sort(hauteurs.begin(), hauteurs.end(), std::greater<>());
    if (hauteurs.size() > libres.size()) {
      pertes_.ajouter(Perte::notes_trop, static_cast<int>(hauteurs.size() - libres.size()));
      // The pitches are sorted downwards, so the lowest ones are dropped.
      hauteurs.resize(libres.size());
    }
    const std::size_t k = hauteurs.size();
    if (k == 0) return;
    pertes_.ajouter(Perte::positions, static_cast<int>(k));
    // Strings taken in increasing order for decreasing pitches: C(6, k) choices.
    std::vector<bool> choix(libres.size(), false);
    // prev_permutation visits every choice only when it starts from the greatest arrangement, with
    // all the true values first.
    std::fill(choix.begin(), choix.begin() + static_cast<std::ptrdiff_t>(k), true);
    std::array<int, 3> meilleur_cout = {std::numeric_limits<int>::max(), 0, 0};
    std::vector<int> meilleur;
    do {
      std::vector<int> cordes;
      for (std::size_t i = 0; i < libres.size(); ++i)
        if (choix[i]) cordes.push_back(libres[i]);
      int hors = 0, max_f = 0, somme = 0;
      for (std::size_t i = 0; i < k; ++i) {
        const int f = hauteurs[i] - ACCORDAGE_STANDARD[static_cast<std::size_t>(cordes[i] - 1)];
        // out of reach: how far, so that a note below the low E goes to string 6
        hors += f < 0 ? -f : f > 29 ? f - 29 : 0;
        max_f = std::max(max_f, std::clamp(f, 0, 29));
        somme += std::clamp(f, 0, 29);
      }
      // Compared from left to right: distance out of reach, then highest fret, then sum of frets.
      // A pitch 3 semitones below the low E costs 3 on string 6 and 8 on string 5, so string 6
      // wins. On a full tie the first choice found stays.
      const std::array<int, 3> cout = {hors, max_f, somme};
      if (cout < meilleur_cout) {
        meilleur_cout = cout;
        meilleur = cordes;
      }
    } while (std::prev_permutation(choix.begin(), choix.end()));
    for (std::size_t i = 0; i < k; ++i) {
      int f = hauteurs[i] - ACCORDAGE_STANDARD[static_cast<std::size_t>(meilleur[i] - 1)];
      if (f < 0 || f > 29) pertes_.ajouter(Perte::hors_cases);
      e.textes[static_cast<std::size_t>(meilleur[i] - 1)] = std::to_string(std::clamp(f, 0, 29));
    }
  }

  Evenement evenement(const TempsSource& t) {
    Evenement e;
    e.duree = t.duree;
    e.nolet = t.nolet;
    std::vector<int> hauteurs;
    // Starts false for a beat without notes, so a rest is not mistaken for a continuation.
    bool tout_lie = !t.notes.empty();
    for (const NoteSource& n : t.notes) {
      if (n.corde == 0) {
        if (n.morte) {
          // a dead note without a string: on the lowest free string
          hauteurs.push_back(-1);
        } else {
          hauteurs.push_back(n.hauteur);
        }
        tout_lie = tout_lie && n.liee;
        if (n.liee) ++e.liees;
        continue;
      }
      // The first note on a string keeps it; a second one there, or a string the track does not
      // have, is counted as lost and has no say in tout_lie.
      if (n.corde < 1 || n.corde > cordes_ || !e.textes[static_cast<std::size_t>(n.corde - 1)].empty()) {
        pertes_.ajouter(Perte::notes_trop);
        continue;
      }
      e.textes[static_cast<std::size_t>(n.corde - 1)] = frette(n);
      tout_lie = tout_lie && n.liee;
      if (n.liee) ++e.liees;
    }
    std::vector<int> placees;
    int mortes = 0;
    for (int h : hauteurs) {
      if (h < 0)
        ++mortes;
      else
        placees.push_back(h);
    }
    // Only now, when all notes with a written string have taken theirs, are the others placed;
    // dead notes come last and use what is still free.
    placer(placees, e);
    for (int c = std::min(6, cordes_); c >= 1 && mortes > 0; --c) {
      if (e.textes[static_cast<std::size_t>(c - 1)].empty()) {
        e.textes[static_cast<std::size_t>(c - 1)] = "X";
        --mortes;
      }
    }
    if (mortes > 0) pertes_.ajouter(Perte::notes_trop, mortes);
    for (const std::string& texte : e.textes) e.a_notes = e.a_notes || !texte.empty();
    // A beat whose notes were all dropped is no continuation, even if they were tied.
    e.tout_lie = tout_lie && e.a_notes;
    return e;
  }

  // A packet of tied notes only joins the one before when their sum is a code.
  void fusionner_liaisons(std::vector<Evenement>& evenements) {
    std::vector<Evenement> gardes;
    for (Evenement& e : evenements) {
      // Counts ties whether they merge or not; the summary's sentence covers both outcomes.
      pertes_.ajouter(Perte::liaisons, e.liees);
      if (e.tout_lie && !gardes.empty() && gardes.back().a_notes) {
        const Fraction somme = gardes.back().duree + e.duree;
        if (code_exact(somme)) {
          gardes.back().duree = somme;
          gardes.back().nolet = gardes.back().nolet || e.nolet;
          continue;
        }
      }
      gardes.push_back(std::move(e));
    }
    evenements = std::move(gardes);
  }

  // A null event writes a rest: each string still gets an entry, with empty text. Once the measure
  // is full, the packet is counted as lost instead.
  void ajouter_paquet(Cmesure& cible, std::size_t code, const Evenement* e) {
    if (cible.Get_NbrPaquet() >= MAX_PAQUETS) {
      pertes_.ajouter(Perte::paquets_trop);
      return;
    }
    CPaquet* p = cible.ajouterPaquet(std::string(CODES_DUREE[code]));
    for (int c = 1; c <= cordes_; ++c) p->ajouterNote(c, e ? e->textes[static_cast<std::size_t>(c - 1)] : "");
  }

  // Codes for the exact durations: see convertir.
  void arrondir(const std::vector<Evenement>& evenements, Cmesure& cible) {
    Fraction source;     // where the source has got to
    double atteint = 0;  // where the packets have got to
    for (const Evenement& e : evenements) {
      const Fraction fin = source + e.duree;
      source = fin;
      // An exact duration is written as it is, even after a rounding gap; the gap is carried to
      // the next rounded event.
      if (auto exact = code_exact(e.duree)) {
        ajouter_paquet(cible, *exact, &e);
        atteint += VALEURS[*exact];
        continue;
      }
      pertes_.ajouter(e.nolet ? Perte::nolets : Perte::durees);
      double reste = fin.valeur() - atteint;
      const Evenement* notes = &e;
      // Splits what exceeds the longest code: 200 gives 96, 96 and 8. Only the first packet
      // carries the notes; the rest are silent, so nothing is struck again.
      while (reste > PLUS_LONGUE + 0.5) {
        ajouter_paquet(cible, VALEURS.size() - 1, notes);
        notes = nullptr;
        reste -= PLUS_LONGUE;
        atteint += PLUS_LONGUE;
      }
      // When earlier packets have run ahead, the remainder can be zero or negative; the shortest
      // code is then used, so the event still gets a packet.
      const std::size_t code = indice_le_plus_proche(reste);
      ajouter_paquet(cible, code, notes);
      atteint += VALEURS[code];
    }
  }

  const PisteSource& source_;
  Comptes& pertes_;
  int cordes_;
};

std::string pluriel(int n, const char* singulier, const char* pluriel) {
  return std::to_string(n) + " " + (n > 1 ? pluriel : singulier);
}

// The order of the calls is the order of the lines in the summary. Each text is built only if its
// count is above zero, while the tempo and capo lines depend on the values themselves.
std::vector<std::string> textes_pertes(const Comptes& c, const PisteSource& piste, int tempo_source, int tempo) {
  std::vector<std::string> l;
  auto si = [&](Perte p, auto texte) {
    if (c[p] > 0) l.push_back(texte(c[p]));
  };
  si(Perte::autres_pistes, [](int n) { return pluriel(n, "autre piste non importée", "autres pistes non importées"); });
  si(Perte::voix, [](int n) {
    return pluriel(n, "note d'une autre voix ou portée perdue", "notes d'autres voix ou portées perdues");
  });
  si(Perte::mesures_trop,
     [](int n) { return pluriel(n, "mesure au-delà de 1000 perdue", "mesures au-delà de 1000 perdues"); });
  si(Perte::paquets_trop, [](int n) {
    return pluriel(n, "paquet au-delà de 64 dans une mesure perdu", "paquets au-delà de 64 dans une mesure perdus");
  });
  si(Perte::notes_trop,
     [](int n) { return pluriel(n, "note sans corde libre perdue", "notes sans corde libre perdues"); });
  si(Perte::signatures, [](int n) {
    return pluriel(n, "mesure dans une autre signature que 4/4", "mesures dans une autre signature que 4/4") +
           " : contenu gardé, la mesure se montre incomplète ou dépassée";
  });
  si(Perte::nolets, [](int n) {
    return pluriel(n, "durée de nolet arrondie", "durées de nolets arrondies") + " au code le plus proche";
  });
  si(Perte::durees, [](int n) {
    return pluriel(n, "durée sans code exact arrondie", "durées sans code exact arrondies") +
           " (ou partagées au-delà d'une ronde pointée)";
  });
  si(Perte::liaisons, [](int n) {
    return pluriel(n, "note liée", "notes liées") +
           " : fusionnées avec le paquet d'avant quand la somme est un code, rejouées sinon";
  });
  si(Perte::effets, [](int n) {
    return pluriel(n, "effet perdu", "effets perdus") +
           " (bends, glissés, hammer-on, harmoniques, notes d'agrément, nuances...)";
  });
  si(Perte::textes, [](int n) {
    return pluriel(n, "parole ou texte perdu", "paroles ou textes perdus") + " (titres, accords nommés, repères)";
  });
  si(Perte::reprises, [](int n) {
    return pluriel(n, "signe de reprise ignoré", "signes de reprise ignorés") +
           " : les mesures sont gardées une fois, dans l'ordre écrit";
  });
  si(Perte::tempos, [&](int n) {
    return pluriel(n, "changement de tempo ignoré", "changements de tempo ignorés") + " : tempo " +
           std::to_string(tempo) + " gardé";
  });
  if (tempo_source != tempo)
    l.push_back("tempo " + std::to_string(tempo_source) + " ramené à " + std::to_string(tempo));
  if (piste.capo > 0)
    l.push_back("capodastre en case " + std::to_string(piste.capo) +
                " retiré : les cases sont comptées depuis le sillet, à la même hauteur");
  si(Perte::capo_ecrit, [](int) { return std::string("capodastre indiqué ignoré : cases gardées telles qu'écrites"); });
  si(Perte::accordage, [](int n) {
    return "accordage différent de l'accordage standard : " + pluriel(n, "note convertie", "notes converties") +
           " à la même hauteur";
  });
  si(Perte::hors_cases, [](int n) {
    return pluriel(n, "note hors des cases 0 à 29", "notes hors des cases 0 à 29") +
           " : ramenées à la case jouable la plus proche";
  });
  si(Perte::cordes_graves, [](int n) {
    return pluriel(n, "note sur les cordes 7 à 12", "notes sur les cordes 7 à 12") +
           " : cases gardées, sans hauteur dans Corvane";
  });
  si(Perte::positions, [](int n) {
    return pluriel(n, "note sans corde ni case placée", "notes sans corde ni case placées") + " d'après sa hauteur";
  });
  si(Perte::instrument,
     [](int) { return std::string("aucun instrument indiqué : 27 - Electric guitar (clean) gardé"); });
  return l;
}

}  // namespace

ResultatImport convertir(const PartitionSource& p, int indice) {
  const std::vector<int> possibles = pistes_importables(p);
  // The same test as the one that lists the tracks, so what was offered can be converted; the two
  // messages tell a missing track from an unsuitable one.
  if (std::find(possibles.begin(), possibles.end(), indice) == possibles.end()) {
    if (indice < 0 || static_cast<std::size_t>(indice) >= p.pistes.size())
      throw ErreurImport("pas de piste " + std::to_string(indice + 1) + " dans ce fichier (" +
                         std::to_string(p.pistes.size()) + " en tout)");
    throw ErreurImport("la piste " + std::to_string(indice + 1) +
                       " n'est pas une piste de guitare (percussions, ou plus de 12 cordes)");
  }
  const PisteSource& source = p.pistes[static_cast<std::size_t>(indice)];
  // A copy, since the score is const; it starts with the losses the reader noted for this track,
  // and those of the whole score are added next.
  Comptes pertes = source.pertes;
  for (int k = 0; k < NOMBRE_PERTES; ++k)
    pertes.n[static_cast<std::size_t>(k)] += p.pertes.n[static_cast<std::size_t>(k)];
  pertes.ajouter(Perte::autres_pistes, static_cast<int>(p.pistes.size()) - 1);

  Convertisseur c(source, pertes);
  auto piste = std::make_shared<Cpiste>(c.cordes());
  if (source.programme >= 0 && source.programme <= 127) {
    piste->instrument = source.programme;
  } else {
    pertes.ajouter(Perte::instrument);
  }
  for (const MesureSource& m : source.mesures) {
    // Goes on through the remaining measures rather than stopping, so that the summary gives the
    // full number lost.
    if (piste->Get_NbrMesure() >= MAX_MESURES) {
      pertes.ajouter(Perte::mesures_trop);
      continue;
    }
    c.mesure(m, *piste->ajouterMesure());
  }
  // Reached by a track with strings but no measures, which importable lets through.
  if (piste->Get_NbrMesure() == 0) throw ErreurImport("la piste " + std::to_string(indice + 1) + " n'a aucune mesure");

  ResultatImport r;
  r.tempo = std::clamp(p.tempo, 1, 400);
  r.piste = std::move(piste);
  r.indice_piste = indice;
  r.nom_piste = source.nom;
  // Needs the final tally and the clamped tempo: a source tempo of 500 becomes 400, and the
  // difference adds a line.
  r.pertes = textes_pertes(pertes, source, p.tempo, r.tempo);
  return r;
}

}  // namespace importation
