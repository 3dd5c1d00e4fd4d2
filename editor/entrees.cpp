// The window's input handlers: keys (FormKeyDown), mouse press (FormMouseDown),
// wheel and spin button, the playback timer's tick and the tempo command.
#include "editor/entrees.h"

#include <string>

#include "document/commandes.h"
#include "document/etat.h"
#include "editor/commandes_edition.h"
#include "editor/mise_en_page.h"
#include "editor/navigation.h"
#include "model/piste.h"
#include "platform/fenetre.h"
#include "sound/lecture.h"

namespace {

// Hit box of a note around the top-left corner of its text (bounds included).
constexpr int BOITE_GAUCHE = 4;
constexpr int BOITE_DROITE = 10;
constexpr int BOITE_HAUTEUR = 12;

constexpr int HAUT_TABLATURE = 100;  // decalage_vertical when scrolled to the top
constexpr int HAUTEUR_SYSTEME = 110;

void ecrire_frette(const std::string& texte) {
  if (note_courante) note_courante->Set_Texte(texte);
}

void changer_duree(std::string (CPaquet::*pas)() const) {
  if (paquet_courant) paquet_courant->Set_Duree((paquet_courant->*pas)());
}

bool touche_navigation(int code) { return code == VK_END || code == VK_HOME || (code >= VK_LEFT && code <= VK_DOWN); }

void espace() {
  // The Stop button tells whether we play; without a window, the flag does.
  const bool arrete = Form1 ? Form1->stop_enfonce() : !en_lecture;
  if (arrete) {
    lancer_lecture();
    en_lecture = true;
  } else {
    arreter_lecture();
  }
}

void naviguer(int code, bool ctrl) {
  switch (code) {
    case VK_END:
      ctrl ? derniere_mesure() : dernier_paquet();
      break;
    case VK_HOME:
      ctrl ? premiere_mesure() : premier_paquet();
      break;
    case VK_LEFT:
      ctrl ? mesure_precedente() : paquet_precedent();
      break;
    case VK_UP:
      corde_precedente();
      break;
    case VK_RIGHT:
      ctrl ? mesure_suivante() : paquet_suivant();
      break;
    case VK_DOWN:
      corde_suivante();
      break;
    default:
      break;
  }
}

void montrer_selection() {
  repeindre_fenetre();
  if (paquet_courant) affiche_duree(paquet_courant->Get_Duree());
}

}  // namespace

void touche_enfoncee(int code, Modificateurs mods) {
  if (Form1) {
    if (mods.shift) Form1->set_titre(Form1->titre() + " Shift");
    if (mods.ctrl) Form1->set_titre(Form1->titre() + " Control");
  }

  if (touche_navigation(code)) {
    // The tempo track bar has the focus and takes these keys itself.
    if (reglage_tempo) return;
    naviguer(code, mods.ctrl);
  } else if (code >= VK_NUMPAD0 && code <= VK_NUMPAD0 + 9) {
    const std::string chiffre(1, static_cast<char>('0' + code - VK_NUMPAD0));
    if (mods.alt)
      ecrire_frette("2" + chiffre);
    else if (mods.ctrl)
      ecrire_frette("1" + chiffre);
    else
      ecrire_frette(chiffre);
  } else {
    switch (code) {
      case VK_ESCAPE:
        if (Form1) Form1->bip();
        break;
      case VK_SPACE:
        espace();
        break;
      case VK_INSERT:
        mods.ctrl ? commande_inserer_mesure() : commande_inserer_paquet();
        break;
      case VK_C:
        dupliquer_paquet();
        break;
      case VK_R:
        if (paquet_courant) paquet_courant->effacerNotes();
        break;
      case VK_X:
        ecrire_frette("X");
        break;
      case VK_MULTIPLY:
      case VK_DECIMAL:
        changer_duree(&CPaquet::basculerPointee);
        break;
      case VK_ADD:
        changer_duree(&CPaquet::augmenterDuree);
        break;
      case VK_SUBTRACT:
        changer_duree(&CPaquet::diminuerDuree);
        break;
      case VK_OEM_PERIOD:
        if (mods.shift) changer_duree(&CPaquet::basculerPointee);
        break;
      default:
        break;
    }
  }

  montrer_selection();
}

void souris_enfoncee(int x, int y) {
  reglage_tempo = false;
  if (Form1) Form1->montrer_barre_tempo(false);

  if (piste_courante) {
    positions_a_jour(*piste_courante);  // those of the notes drawn out of sight
    // The scan goes on after a match: the last note in track order wins.
    Cmesure* mesure_trouvee = nullptr;
    CPaquet* paquet_trouve = nullptr;
    Cnote* note_trouvee = nullptr;
    const Cpiste& piste = *piste_courante;
    for (int m = 1; m <= piste.Get_NbrMesure(); ++m) {
      Cmesure* mesure = piste.Get_Mesure(m);
      for (int p = 1; p <= mesure->Get_NbrPaquet(); ++p) {
        CPaquet* paquet = mesure->Get_Paquet(p);
        for (int n = 1; n <= paquet->Get_NbrNote(); ++n) {
          Cnote* note = paquet->Get_Note(n);
          // Worked out wide: a recorded position may lie anywhere an int reaches.
          const long long nx = note->Get_X();
          const long long ny = note->Get_Y();
          if (nx - BOITE_GAUCHE <= x && x <= nx + BOITE_DROITE && ny <= y && y <= ny + BOITE_HAUTEUR) {
            mesure_trouvee = mesure;
            paquet_trouve = paquet;
            note_trouvee = note;
          }
        }
      }
    }
    if (note_trouvee) {
      if (note_courante) note_courante->Set_Selection(false);
      mesure_courante = mesure_trouvee;
      paquet_courant = paquet_trouve;
      note_courante = note_trouvee;
      note_courante->Set_Selection(true);
    }
  }

  if (paquet_courant) affiche_duree(paquet_courant->Get_Duree());
  repeindre_fenetre();
}

void molette_haut() {
  if (decalage_vertical < HAUT_TABLATURE) decalage_vertical += HAUTEUR_SYSTEME;
  repeindre_fenetre();
}

void molette_bas() {
  if (!piste_courante || piste_courante->Get_NbrMesure() < 1) return;
  const Cmesure* derniere = piste_courante->Get_Mesure(piste_courante->Get_NbrMesure());
  if (derniere->Get_Y() > HAUT_TABLATURE) {
    decalage_vertical -= HAUTEUR_SYSTEME;
    repeindre_fenetre();
  }
}

void pas_minuterie() {
  if (!en_lecture) {
    // Runs at every tick while stopped: the strings stay silent, the Stop button down.
    arreter_lecture();
    compteur_lecture = 0;
    return;
  }
  const double valeur = paquet_courant ? paquet_courant->valeurDuree() : 0.0;
  if (compteur_lecture >= valeur) {
    paquet_suivant();
    if (en_lecture) lancer_lecture();
    compteur_lecture = 1;
    repeindre_fenetre();
  } else {
    ++compteur_lecture;
  }
}

void reglage_tempo_montrer() {
  reglage_tempo = true;
  if (Form1) Form1->montrer_barre_tempo(true);
}
