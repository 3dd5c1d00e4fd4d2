#pragma once
// The help window ("Aide > Aide Corvane", F1): the getting-started text, every key
// of the key handler and every item of the menu bar with its shortcut. The keys come
// from one table that a test holds against the key handler itself, the menus from
// the window's menu bar as it is when the help is shown, so neither can go stale.
#include <QString>
#include <vector>

class QMenuBar;
class QWidget;

enum class Modif { indifferent, sans, avec };

// One row of the key list: the key codes of touche_enfoncee it stands for and the
// modifiers they need.
struct LigneTouche {
  const char* touches;  // as the user reads them
  const char* action;
  int code_premier;
  int code_dernier;
  Modif ctrl;
  Modif alt;
  Modif shift;
};
const std::vector<LigneTouche>& touches_aide();

struct LigneTexte {
  const char* touches;
  const char* action;
};
// The keys that "Saisie au clavier principal" adds.
const std::vector<LigneTexte>& touches_clavier_principal_aide();

struct LigneMenu {
  QString chemin;     // "Fichier > Exporter > ASCII"
  QString raccourci;  // as the shortcut reads, empty when none
};
// Every item of the menu bar now, in menu order.
std::vector<LigneMenu> menus_aide(const QMenuBar& barre);

// The getting-started text (Markdown), as the program embeds it.
QString premiers_pas();

// The whole help as Markdown, keeping only the rows and paragraphs that hold filtre
// (case and accents aside); everything when it is empty.
QString texte_aide(const QMenuBar& barre, const QString& filtre = {});

// Shows the help window of parent, made on first use; it does not block the editor.
QWidget* montrer_aide(QWidget* parent, QMenuBar* barre);
