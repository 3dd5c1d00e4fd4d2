/*
 * Produces the help as one Markdown text and shows it in a window with a search field. texte_aide
 * gathers four sources (the embedded getting-started text, the two key tables and the live menu
 * bar), keeps the entries that match the filter and writes a section only when something is left
 * in it. The filter is folded once by plier, and garde folds each candidate the same way before
 * comparing. FenetreAide calls texte_aide again at each change of the search field, and
 * montrer_aide does so each time the help is shown.
 */
#include "editor/aide.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <map>

#include "editor/entrees.h"

namespace {

using M = Modif;

// The key handler's map, as the user reads it. Keys that are menu shortcuts (Insert,
// Delete, Ctrl+T, F8, ...) are the menus' and listed with them.
const std::vector<LigneTouche> TOUCHES = {
    {"Pavé 0 à 9", "écrit la frette 0 à 9 dans la note courante", VK_NUMPAD0, VK_NUMPAD0 + 9, M::sans, M::sans,
     M::indifferent},
    {"Ctrl + pavé 0 à 9", "écrit la frette 10 à 19", VK_NUMPAD0, VK_NUMPAD0 + 9, M::avec, M::sans, M::indifferent},
    {"Alt + pavé 0 à 9", "écrit la frette 20 à 29", VK_NUMPAD0, VK_NUMPAD0 + 9, M::indifferent, M::avec,
     M::indifferent},
    {"X", "note étouffée (X)", VK_X, VK_X, M::indifferent, M::indifferent, M::indifferent},
    {"Haut", "corde du dessus (plus aiguë)", VK_UP, VK_UP, M::indifferent, M::indifferent, M::indifferent},
    {"Bas", "corde du dessous (plus grave)", VK_DOWN, VK_DOWN, M::indifferent, M::indifferent, M::indifferent},
    {"Droite", "paquet suivant ; au bout d'une mesure incomplète ou du morceau, en ajoute un", VK_RIGHT, VK_RIGHT,
     M::sans, M::indifferent, M::indifferent},
    {"Gauche", "paquet précédent", VK_LEFT, VK_LEFT, M::sans, M::indifferent, M::indifferent},
    {"Début", "premier paquet de la mesure", VK_HOME, VK_HOME, M::sans, M::indifferent, M::indifferent},
    {"Fin", "dernier paquet de la mesure", VK_END, VK_END, M::sans, M::indifferent, M::indifferent},
    {"Ctrl + Droite", "mesure suivante", VK_RIGHT, VK_RIGHT, M::avec, M::indifferent, M::indifferent},
    {"Ctrl + Gauche", "mesure précédente", VK_LEFT, VK_LEFT, M::avec, M::indifferent, M::indifferent},
    {"Ctrl + Début", "première mesure", VK_HOME, VK_HOME, M::avec, M::indifferent, M::indifferent},
    {"Ctrl + Fin", "dernière mesure", VK_END, VK_END, M::avec, M::indifferent, M::indifferent},
    {"Pavé +", "allonge la durée du paquet", VK_ADD, VK_ADD, M::indifferent, M::indifferent, M::indifferent},
    {"Pavé −", "raccourcit la durée du paquet", VK_SUBTRACT, VK_SUBTRACT, M::indifferent, M::indifferent,
     M::indifferent},
    {"Pavé *", "met ou enlève le point (durée pointée)", VK_MULTIPLY, VK_MULTIPLY, M::indifferent, M::indifferent,
     M::indifferent},
    {"Pavé .", "met ou enlève le point", VK_DECIMAL, VK_DECIMAL, M::indifferent, M::indifferent, M::indifferent},
    {"Maj + point", "met ou enlève le point", VK_OEM_PERIOD, VK_OEM_PERIOD, M::indifferent, M::indifferent, M::avec},
    {"R", "vide le paquet : il devient un silence", VK_R, VK_R, M::indifferent, M::indifferent, M::indifferent},
    {"C", "recopie le paquet à la fin de la mesure", VK_C, VK_C, M::indifferent, M::indifferent, M::indifferent},
    {"Maj + Inser", "insère un paquet avant le paquet courant", VK_INSERT, VK_INSERT, M::sans, M::indifferent,
     M::indifferent},
    {"Ctrl + Maj + Inser", "insère une mesure avant la mesure courante", VK_INSERT, VK_INSERT, M::avec, M::indifferent,
     M::indifferent},
    {"Espace", "joue depuis le paquet courant, ou arrête", VK_SPACE, VK_SPACE, M::indifferent, M::indifferent,
     M::indifferent},
    {"Échap", "bip", VK_ESCAPE, VK_ESCAPE, M::indifferent, M::indifferent, M::indifferent},
};

// These rows have no key codes or modifiers, only text, so they are kept apart from TOUCHES and
// get their own section.
const std::vector<LigneTexte> TOUCHES_CLAVIER_PRINCIPAL = {
    {"0 à 9 (rangée des chiffres)", "écrit la frette 0 à 9, comme le pavé ; Ctrl et Alt donnent 10 à 29"},
    {"1 ou 2 puis un chiffre, vite", "une frette à deux chiffres jusqu'à 29 (« 1 » puis « 2 » : 12)"},
};

// A text without case or accents, for the search.
QString plier(const QString& texte) {
  // Form D splits an accented letter into its base and a combining mark, and dropping the marks
  // leaves the base: "Échap" becomes "echap".
  QString sans_accents;
  for (const QChar c : texte.normalized(QString::NormalizationForm_D))
    if (c.category() != QChar::Mark_NonSpacing) sans_accents += c;
  return sans_accents.toCaseFolded();
}

// The filter must already have gone through plier, since only the text is folded here; an unfolded
// "É" would match nothing. An empty filter keeps everything.
bool garde(const QString& texte, const QString& filtre) { return filtre.isEmpty() || plier(texte).contains(filtre); }

// Markdown table cells: the characters a table or emphasis would take.
QString cellule(QString texte) {
  // The backslash goes first: done after the others, it would double the ones they have just
  // added.
  texte.replace('\\', "\\\\");
  for (const char c : {'|', '*', '_', '`', '['}) texte.replace(QChar(c), QString("\\") + c);
  return texte;
}

// Shortcuts that the window holds for a menu item (property "raccourci_de": the
// item's object name), shown with the item.
using Supplements = std::map<QString, QStringList>;

// Walks one menu depth first and appends a line for each visible leaf, with the path grown at each
// level, as in "Fichier > Exporter > ASCII". Separators and hidden items are skipped, and a hidden
// submenu takes its whole content with it.
void menu(const QMenu& m, const QString& chemin, const Supplements& supplements, std::vector<LigneMenu>& lignes) {
  for (const QAction* a : m.actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    QString legende = a->text();
    // A single & marks the mnemonic letter and && stands for a real one. The real ones are parked
    // as \x01 while the marks are removed, so "&Accords && gammes" gives "Accords & gammes".
    legende.replace("&&", "\x01").remove('&').replace("\x01", "&");
    const QString ici = chemin + " > " + legende.trimmed();
    // This submenu is summed up in one line instead of being walked, which would flood the list
    // with instruments.
    if (a->menu() && a->menu()->objectName() == "Instrument1") {
      lignes.push_back({ici + " > …", "les 128 instruments General MIDI, par famille"});
    } else if (a->menu()) {
      menu(*a->menu(), ici, supplements, lignes);
    } else {
      QStringList raccourcis;
      for (const QKeySequence& r : a->shortcuts()) raccourcis << r.toString(QKeySequence::NativeText);
      // Shortcuts held by the window come after the item's own. An item without an object name
      // cannot be referred to, so it gets none.
      if (auto s = supplements.find(a->objectName()); s != supplements.end() && !a->objectName().isEmpty())
        raccourcis << s->second;
      lignes.push_back({ici + (a->isCheckable() ? " (case à cocher)" : ""), raccourcis.join(", ")});
    }
  }
}

// The getting-started text cut into its paragraphs and list items.
QStringList blocs(const QString& texte) {
  // A block ends at a blank line or where a numbered item begins, so the search can keep one step
  // of a list without its neighbours. Lines inside a block keep their line breaks.
  QStringList resultat;
  QString bloc;
  for (const QString& ligne : texte.split('\n')) {
    // An item is a line that starts with a digit and holds ". " somewhere, such as "2. Choisir une
    // corde".
    const bool item = !ligne.isEmpty() && ligne[0].isDigit() && ligne.contains(". ");
    if ((ligne.trimmed().isEmpty() || item) && !bloc.trimmed().isEmpty()) {
      resultat << bloc;
      bloc.clear();
    }
    if (!ligne.trimmed().isEmpty()) bloc += ligne + "\n";
  }
  // The last block has no blank line or item after it to close it.
  if (!bloc.trimmed().isEmpty()) resultat << bloc;
  return resultat;
}

// A top-level window that is still a child of the main window: Qt deletes it with its parent, and
// montrer_aide can find it by the object name set here. The constructor leaves the text empty, so
// remplir must be called before the window is shown.
class FenetreAide : public QWidget {
 public:
  FenetreAide(QWidget* parent, QMenuBar* barre) : QWidget(parent, Qt::Window), barre_(barre) {
    setObjectName("FenetreAide");
    setWindowTitle("Aide Corvane");
    resize(640, 560);
    auto* pile = new QVBoxLayout(this);
    recherche_ = new QLineEdit(this);
    recherche_->setObjectName("RechercheAide");
    recherche_->setPlaceholderText("Rechercher une touche, un menu, un mot…");
    recherche_->setClearButtonEnabled(true);
    texte_ = new QTextBrowser(this);
    texte_->setObjectName("TexteAide");
    pile->addWidget(recherche_);
    pile->addWidget(texte_);
    connect(recherche_, &QLineEdit::textChanged, this, [this] { remplir(); });
    // Closing only hides the widget, as it does not ask to be deleted on close; the search text is
    // still there the next time.
    auto* fermer = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(fermer, &QShortcut::activated, this, &QWidget::close);
  }

  // The menus may have changed since the last time: the text is made afresh.
  void remplir() {
    if (barre_) texte_->setMarkdown(texte_aide(*barre_, recherche_->text()));
  }

 private:
  // Becomes null if the menu bar is destroyed, and remplir then leaves the text as it is.
  QPointer<QMenuBar> barre_;
  QLineEdit* recherche_;
  QTextBrowser* texte_;
};

}  // namespace

const std::vector<LigneTouche>& touches_aide() { return TOUCHES; }
const std::vector<LigneTexte>& touches_clavier_principal_aide() { return TOUCHES_CLAVIER_PRINCIPAL; }

std::vector<LigneMenu> menus_aide(const QMenuBar& barre) {
  // First pass: shortcuts of window actions whose "raccourci_de" names a menu item, grouped under
  // that name. They must be complete before the menus are walked, since menu() looks them up item
  // by item. A bar without a parent simply has none.
  Supplements supplements;
  if (const QWidget* fenetre = barre.parentWidget())
    for (const QAction* a : fenetre->actions()) {
      const QString de = a->property("raccourci_de").toString();
      if (de.isEmpty()) continue;
      for (const QKeySequence& r : a->shortcuts()) supplements[de] << r.toString(QKeySequence::NativeText);
    }
  std::vector<LigneMenu> lignes;
  // Top-level entries that are hidden or open no menu are left out.
  for (const QAction* a : barre.actions())
    if (a->menu() && a->isVisible()) {
      QString titre = a->text();
      menu(*a->menu(), titre.remove('&'), supplements, lignes);
    }
  return lignes;
}

QString premiers_pas() {
  // The linker may drop a resource's registration from a static library when nothing refers to it;
  // this call makes the reference, and without it the open below could fail.
  Q_INIT_RESOURCE(aide);  // the text lives in a static library
  QFile fichier(":/aide/premiers_pas.md");
  if (!fichier.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(fichier.readAll());
}

QString texte_aide(const QMenuBar& barre, const QString& filtre_brut) {
  // Outer spaces are dropped, so a search made only of spaces shows the whole help.
  const QString filtre = plier(filtre_brut.trimmed());
  QString md = "# Aide Corvane\n\n";

  QString pas;
  for (const QString& b : blocs(premiers_pas()))
    if (garde(b, filtre)) pas += b + "\n";
  if (!pas.isEmpty()) md += "## Premiers pas\n\n" + pas + "\n";

  QString touches;
  for (const LigneTouche& t : TOUCHES) {
    const QString touche = QString::fromUtf8(t.touches), action = QString::fromUtf8(t.action);
    // The search sees the key and its action joined by a space, before escaping: escaped text
    // would put backslashes in the way of a match.
    if (garde(touche + " " + action, filtre)) touches += "| " + cellule(touche) + " | " + cellule(action) + " |\n";
  }
  if (!touches.isEmpty()) md += "## Touches\n\n| Touche | Action |\n|---|---|\n" + touches + "\n";

  QString principal;
  for (const LigneTexte& t : TOUCHES_CLAVIER_PRINCIPAL) {
    const QString touche = QString::fromUtf8(t.touches), action = QString::fromUtf8(t.action);
    // The added words let a search for "clavier principal" find these rows, although they do not
    // contain them.
    if (garde(touche + " " + action + " clavier principal", filtre))
      principal += "| " + cellule(touche) + " | " + cellule(action) + " |\n";
  }
  if (!principal.isEmpty())
    md += "### Avec Outils > Réglage > Saisie au clavier principal\n\n| Touche | Action |\n|---|---|\n" + principal +
          "\n";

  QString menus;
  for (const LigneMenu& l : menus_aide(barre))
    if (garde(l.chemin + " " + l.raccourci, filtre))
      menus += "| " + cellule(l.chemin) + " | " + cellule(l.raccourci) + " |\n";
  if (!menus.isEmpty()) md += "## Menus\n\n| Commande | Raccourci |\n|---|---|\n" + menus + "\n";

  // The message quotes the search as typed, not folded, and escaped so that a * or _ in it shows
  // as itself.
  if (pas.isEmpty() && touches.isEmpty() && principal.isEmpty() && menus.isEmpty())
    md += "Rien ne correspond à « " + cellule(filtre_brut.trimmed()) + " ».\n";
  return md;
}

QWidget* montrer_aide(QWidget* parent, QMenuBar* barre) {
  // One help window per main window, kept when closed.
  auto* fenetre = static_cast<FenetreAide*>(parent->findChild<QWidget*>("FenetreAide", Qt::FindDirectChildrenOnly));
  // The cast above relies on the name "FenetreAide" belonging to this class alone among the
  // parent's direct children. barre matters only at creation: a window found again keeps the bar
  // it was given first.
  if (!fenetre) fenetre = new FenetreAide(parent, barre);
  // Refilled before it is shown, so a reopened window lists the menus as they are now.
  fenetre->remplir();
  fenetre->show();
  fenetre->raise();
  fenetre->activateWindow();
  return fenetre;
}
