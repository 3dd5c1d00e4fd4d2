#pragma once
// Undo and redo. Every command runs inside one CommandeHistorique (the window's
// general error handler and its key filter open it): when the command has changed
// the document, the history keeps one step, made of the measures it touched as they
// were before and after (a copy of a measure costs microseconds and a few kilobytes),
// or, when the command replaced the whole document, the previous track itself. The
// selection is kept as positions (measure, packet, note), never as pointers.
//
// A command that replaces the document (New, Open, Close, an import) calls
// historique_document_remplace before it does so; that names the step and tells
// whether the new document stands for a saved file.
#include <cstddef>
#include <functional>
#include <string>

// One command, from its start to its end. Only the outermost counts: a timer tick
// inside a message box or the tempo bar's change inside New belong to the command
// that is running. Does nothing while the history is not active.
class CommandeHistorique {
 public:
  CommandeHistorique();
  ~CommandeHistorique();
  CommandeHistorique(const CommandeHistorique&) = delete;
  CommandeHistorique& operator=(const CommandeHistorique&) = delete;
};

// The command in progress is about to replace the whole document. libelle names its
// step ("l'ouverture du document"); the first name given in a command wins. The new
// document counts as saved (a file just opened, an empty new document) unless
// non_enregistre says it holds work that no file holds (a recovered copy, an import).
// Returns the number the new document will have (historique_document()).
int historique_document_remplace(const char* libelle, bool non_enregistre = false);

// The document has just been written to nom_fichier: this point of the history is the
// saved state, and the earlier saved points of the same document no longer are.
void historique_enregistre();

// Recording starts when the window installs the history; until then (batch mode,
// tests of other features) nothing is kept. Activating starts an empty history whose
// base is the current document, counted as saved.
void historique_activer(bool actif);
bool historique_actif();
// Forgets every step; the current document becomes the base, saved or not as it was.
void historique_vider();

bool historique_peut_annuler();
bool historique_peut_retablir();
// What the next undo or redo would take back or do again ("la saisie de la frette");
// empty when there is nothing.
std::string historique_libelle_annuler();
std::string historique_libelle_retablir();

// Put the document, the tempo, the file name (for replaced documents) and the
// selection back as they were before the last step, or after the next one. No repaint
// (the tempo bar's own change repaints when the tempo moves); false when there was
// nothing to do, or when the document no longer matches the history (changed by code
// that bypassed it), which then forgets every step rather than damage the document.
bool historique_annuler();
bool historique_retablir();

// The document holds changes that are not in the file it was last saved to or opened
// from (a new, untouched document holds none).
bool historique_modifie();
// Which document is current: the number changes when a command replaces the document
// (and comes back when that is undone), so that each document keeps its own recovery
// copy.
int historique_document();
// A command is running (its changes are not complete yet).
bool historique_commande_en_cours();

// Called after every change of the history (a step, an undo, a redo, a save), and
// before a command replaces the document (avant_remplacement true), while the
// document about to go is still current.
// Installs the observer and returns the previous one.
using ObservateurHistorique = std::function<void(bool avant_remplacement)>;
ObservateurHistorique historique_observer(ObservateurHistorique observateur);

// Accounting, for the benchmarks and tests.
std::size_t historique_nombre_etapes();
std::size_t historique_position();  // steps applied (the others can be redone)
std::size_t historique_octets();    // memory held by the steps, estimated
inline constexpr std::size_t HISTORIQUE_ETAPES_MAX = 10000;
inline constexpr std::size_t HISTORIQUE_OCTETS_MAX = std::size_t{256} << 20;
