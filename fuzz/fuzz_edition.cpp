// A session of the editor on arbitrary bytes: the input opens as a document, then
// a sequence of edits, keys, clicks, scrolls and timer ticks decoded from its end
// runs on it, each ended by a repaint on a canvas that checks what it is given;
// the track is exported, saved, read back, and must come back whole and equal.
//
// Input: the document's bytes, then 3 bytes per action, then one byte, the number
// of actions (as many as the input holds).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "document/commandes.h"
#include "document/commandes_fichier.h"
#include "document/etat.h"
#include "document/lecture.h"
#include "editor/Outils.h"
#include "editor/commandes_edition.h"
#include "editor/entrees.h"
#include "editor/navigation.h"
#include "export/exports.h"
#include "platform/canevas.h"
#include "platform/fenetre.h"
#include "platform/fichier_texte.h"
#include "platform/message.h"
#include "sound/LittleMidi.h"
#include "sound/instruments.h"
#include "sound/lecture.h"
#include "sound/pratique.h"
#include "sound/sortie_enregistreur.h"
#include "tests/support/canevas_enregistreur.h"
#include "tests/support/fenetre_test.h"
#include "tests/support/relecture.h"

namespace {

[[noreturn]] void defaut(const char* quoi) {
  std::fprintf(stderr, "fuzz_edition: %s\n", quoi);
  std::abort();
}

// The window's canvas: its state kept as the tests' canvas keeps it, every text
// drawn checked rather than stored (a session repaints thousands of times).
class CanevasVerifie : public CanevasEnregistreur {
 public:
  CanevasVerifie() { canevas_courant = nullptr; }  // only while the window paints
  void LineTo(int, int) override {}
  void TextOut(int x, int y, const std::string& texte) override {
    // what a repaint draws lies in sight, give or take a text's size or a system's
    // height (a measure number above a system whose lines are in sight), and no
    // note or code read from a file is long enough to stall it
    if (x < zone.gauche - 100 || x > zone.droite || y < zone.haut - 200 || y > zone.bas) defaut("text out of sight");
    if (texte.size() > 16) defaut("text too long");
  }
};

// The main window as the core sees it; its repaint draws as the paint handler does,
// and every dialog is cancelled (the files of a session are the harness's own).
class FenetreFuzz : public FenetreTest {
 public:
  FenetreFuzz() { canevas.zone = {0, 0, 872, 700}; }
  void repeindre() override {
    if (++repeints > 4000) return;  // a session's worth; the layout is the same each time
    if (!piste_courante || !mesure_courante) return;
    mesure_courante->estCorrecte();  // the status bar reads the current measure
    canevas_courant = &canevas;
    initialiser_canevas(canevas);
    if (piste_1) piste_1->dessiner(50, decalage_vertical);
    canevas_courant = nullptr;
  }

  CanevasVerifie canevas;
};

struct Session {
  FenetreFuzz fenetre;
  SortieEnregistreur* sortie = nullptr;
  std::string dossier;
  int entree = -1;  // an in-memory file holding the input's document
  std::size_t messages = 0;
};

Session& session() {
  static Session* s = [] {
    auto* n = new Session;
    installer_gestionnaire_message([n](const std::string&) { ++n->messages; });
    n->sortie = &installer_sortie_enregistreur();
    midi_ouvrir();
    n->entree = ::memfd_create("fuzz_edition", MFD_CLOEXEC);
    const char* tmp = std::getenv("TMPDIR");
    std::string modele = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_edition-XXXXXX";
    if (n->entree < 0 || !::mkdtemp(modele.data())) defaut("no room for the session's files");
    n->dossier = modele;
    return n;
  }();
  return *s;
}

// The selection refers to objects of the current track, each inside the one before.
void verifier_selection() {
  if (!piste_courante || !mesure_courante || !paquet_courant || !note_courante) defaut("selection missing");
  if (piste_courante->Consulte_indice_mesure_selectionne(mesure_courante) == 0) defaut("measure outside the track");
  if (mesure_courante->Consulte_indice_paquet_selectionne(paquet_courant) == 0) defaut("packet outside the measure");
  if (paquet_courant->Consulte_indice_note_selectionne(note_courante) == 0) defaut("note outside the packet");
}

constexpr int TOUCHES[] = {VK_LEFT,   VK_RIGHT, VK_UP,     VK_DOWN,       VK_HOME,     VK_END,      VK_NUMPAD0,
                           VK_X,      VK_C,     VK_R,      VK_ADD,        VK_SUBTRACT, VK_MULTIPLY, VK_DECIMAL,
                           VK_INSERT, VK_SPACE, VK_ESCAPE, VK_OEM_PERIOD, VK_0,        VK_DELETE};

void (*const NAVIGATION[])() = {premier_paquet,  dernier_paquet,    paquet_precedent, paquet_suivant,   premiere_mesure,
                                derniere_mesure, mesure_precedente, mesure_suivante,  corde_precedente, corde_suivante};

void action(std::uint8_t op, std::uint8_t a, std::uint8_t b) {
  Session& s = session();
  switch (op % 8) {
    case 0:
    case 1: {  // a key, with its modifiers
      int code = TOUCHES[a % std::size(TOUCHES)];
      if (code == VK_NUMPAD0) code += b % 10;
      touche_enfoncee(code, Modificateurs{(b & 0x10) != 0, (b & 0x20) != 0, (b & 0x40) != 0});
      break;
    }
    case 2:  // a click in the window, now and then far outside it
      if (a == 255 && b == 255)
        souris_enfoncee(INT32_MAX, INT32_MIN);
      else
        souris_enfoncee(a * 4 - 20, b * 4 - 20);
      break;
    case 3:  // ticks of the playback timer, as the window's timer runs them
      for (int i = 0; i <= a % 64; ++i) pas_pratique();
      break;
    case 4:  // an edit command
      switch (a % 16) {
        case 0:
          commande_ajouter_mesure();
          break;
        case 1:
          commande_ajouter_paquet();
          break;
        case 2:
          commande_inserer_mesure();
          break;
        case 3:
          commande_inserer_paquet();
          break;
        case 4:
          commande_supprimer_mesure();
          break;
        case 5:
          commande_supprimer();
          break;
        case 6:
          commande_augmenter_duree();
          break;
        case 7:
          commande_diminuer_duree();
          break;
        case 8:
          commande_pointe();
          break;
        case 9:
          commande_duree(std::string(1, "4321CNBR"[b % 8]));
          break;
        case 10:
          verifier_mesures();
          break;
        case 11:
          commande_lecture();
          break;
        case 12:
          commande_stop();
          break;
        case 13:
          commande_navigation(NAVIGATION[b % std::size(NAVIGATION)]);
          break;
        case 14:
          choisir_instrument(b % 128);
          break;
        default:
          reglage_tempo_montrer();
          break;
      }
      break;
    case 5:  // scrolling, the tempo bar, the window's width
      switch (a % 4) {
        case 0:
          molette_haut();
          break;
        case 1:
          molette_bas();
          break;
        case 2:
          s.fenetre.set_position_tempo(b * 2);
          break;
        default:
          s.fenetre.largeur_ = 100 + b * 8;
          repeindre_fenetre();
      }
      break;
    case 6:  // New or Close, rarely; else the practice aids around playback
      if (a == 0)
        b % 2 ? commande_nouveau() : commande_fermer();
      else
        aides_pratique = AidesPratique{(b & 1) != 0, (b & 2) != 0, (b & 4) != 0};
      break;
    default:  // Save and open again, as a user checks his file
      if (a % 4 == 0) {
        nom_fichier = s.dossier + "/session.cvn";
        commande_enregistrer();
        ouvrir_document(nom_fichier);
      }
  }
  s.sortie->messages.clear();
}

// Everything in the page that is markup is the export's own.
void verifier_page(const std::string& page) {
  for (std::size_t i = page.find_first_of("<&"); i != std::string::npos; i = page.find_first_of("<&", i + 1)) {
    const std::string_view reste(page.data() + i, page.size() - i);
    if (reste[0] == '&') {
      if (!reste.starts_with("&nbsp;") && !reste.starts_with("&amp;") && !reste.starts_with("&lt;") &&
          !reste.starts_with("&gt;") && !reste.starts_with("&quot;"))
        defaut("a raw & in the page");
    } else if (reste.starts_with("<script") || reste.starts_with("<i>N") || reste.starts_with("<a ")) {
      // the address line holds the export's only link
      if (!reste.starts_with("<a href=\"https://example.org/fuzz\" target=\"_blank\">"))
        defaut("markup from the document");
    }
  }
}

std::string contenu(const std::string& nom) {
  FichierTexteLecture f(nom);
  std::string s;
  while (!f.fin()) s.append(f.lire_ligne_vue()).append("\n");
  return s;
}

// As the window's general error handler: the error's message, and the program goes on.
template <typename F>
void proteger(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    afficher_erreur(e);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  Session& s = session();
  std::size_t nbr_actions = taille > 0 ? donnees[taille - 1] : 0;
  if (nbr_actions * 3 + 1 > taille) nbr_actions = taille > 0 ? (taille - 1) / 3 : 0;
  const std::size_t taille_document = taille > 0 ? taille - 1 - 3 * nbr_actions : 0;
  const std::uint8_t* actions = donnees + taille_document;

  if (::ftruncate(s.entree, 0) != 0) defaut("ftruncate");
  for (std::size_t fait = 0; fait < taille_document;) {
    const ssize_t n = ::pwrite(s.entree, donnees + fait, taille_document - fait, static_cast<off_t>(fait));
    if (n <= 0) defaut("pwrite");
    fait += static_cast<std::size_t>(n);
  }

  // The window's start-up on the document named on the command line.
  reinitialiser_etat();
  aides_pratique = AidesPratique{};
  reinitialiser_pratique();
  s.fenetre.repeints = 0;
  s.fenetre.dialogues_montres.clear();
  s.fenetre.largeur_ = 872;
  s.fenetre.set_position_tempo(120);
  proteger([&] { demarrer({"/proc/self/fd/" + std::to_string(s.entree)}); });
  verifier_selection();
  for (std::size_t i = 0; i < nbr_actions; ++i) {
    proteger([&] { action(actions[3 * i], actions[3 * i + 1], actions[3 * i + 2]); });
    verifier_selection();
  }
  arreter_lecture();

  ecrire_ascii(*piste_courante, s.dossier + "/t.txt", "https://example.org/fuzz");
  ecrire_xhtml(*piste_courante, s.dossier + "/t.html", "https://example.org/fuzz");
  verifier_page(contenu(s.dossier + "/t.html"));

  // What Save writes, the reader reads back whole and equal.
  const std::size_t codes_vides = a_code_vide(*piste_1) ? 1 : 0;
  s.messages = 0;
  Relecture r = enregistrer_et_relire(s.dossier + "/relu.cvn");
  if (!r.complete) defaut(("the saved document does not read back whole: " + r.erreur).c_str());
  if (r.relu != r.ecrit) {
    std::fprintf(stderr, "saved:\n%s\nread back:\n%s\n", r.ecrit.c_str(), r.relu.c_str());
    defaut("the saved document reads back other");
  }
  if (r.tempo_relu != r.tempo_ecrit) defaut("the tempo reads back other");
  // the reader's one message for each packet saved without a code, nothing else
  if (codes_vides == 0 && s.messages != 0) defaut("messages reading back a saved document");

  reinitialiser_etat();
  return 0;
}
