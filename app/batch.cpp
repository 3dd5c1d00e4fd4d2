/*
 * Turns the program's arguments into one batch command, runs it without a window and returns the
 * process status. One parser fills a command record, and each public function parses its arguments
 * afresh, so nothing parsed is kept between calls. A run stops on a recorded argument error or
 * else goes by the action: help, version, port list, check, or a conversion that loads a track and
 * hands it to a writer. Writers come from a single table, which also feeds option lookup, output
 * extensions and help text. Loading must precede writing, because the tempo passes through shared
 * document state and not through the parameters.
 */
#include "app/batch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>

#include "document/commandes.h"
#include "document/etat.h"
#include "document/lecture.h"
#include "document/lecture_lot.h"
#include "editor/version.h"
#include "export/audio.h"
#include "export/document_exporte.h"
#include "export/exports.h"
#include "export/midi.h"
#include "export/musicxml.h"
#include "export/pdf.h"
#include "import/importation.h"
#include "import/lot.h"
#include "model/piste.h"
#include "platform/erreurs.h"
#include "platform/message.h"
#include "sound/sorties.h"

namespace {

// editeur also means that no command has been chosen yet: the parser starts from it and treats a
// second choice as an error.
enum class Action { editeur, aide, version, lister_ports, convertir, verifier, sortie };

// How a track becomes a file: reached by its option (--export-...) or, with -o, by
// the output's extension.
using Ecrivain = void (*)(const DocumentExporte& document, const std::string& sortie);
struct Ecriture {
  const char* option;                // the option that names it; null: -o only
  const char* aide;                  // what the help text says it writes
  std::vector<std::string> sorties;  // output extensions (lower case) that -o takes for it
  Ecrivain ecrire;
  bool graphique;  // draws with fonts: needs Qt's GUI part (offscreen)
};

// Besides writing, this function's address marks the document format: accepte compares a row's
// writer with it to find what an imported file may become.
void document(const DocumentExporte& d, const std::string& sortie) { d.piste.enregistrer(sortie); }
void ascii(const DocumentExporte& d, const std::string& sortie) { ecrire_ascii(d.piste, sortie, adresse_produit()); }
void xhtml(const DocumentExporte& d, const std::string& sortie) { ecrire_xhtml(d.piste, sortie, adresse_produit()); }
void wav(const DocumentExporte& d, const std::string& sortie) { ecrire_wav(d, sortie); }

// The table is built on the first call and lives until the program ends, so the lookups can hand
// out plain pointers to its rows. Row order is the order of the formats in the help and in the
// list of known extensions.
const std::vector<Ecriture>& ecritures() {
  static const std::vector<Ecriture> table = {
      {nullptr, "en document", {".cvn"}, document, false},
      {"--export-ascii", "en tablature ASCII", {".txt"}, ascii, false},
      {"--export-xhtml", "en page XHTML", {".html"}, xhtml, false},
      {"--export-midi", "en fichier MIDI", {".mid"}, ecrire_midi, false},
      {"--export-musicxml", "en partition MusicXML", {".musicxml", ".xml"}, ecrire_musicxml, false},
      {"--export-pdf", "en PDF à imprimer", {".pdf"}, ecrire_pdf, true},
      {"--export-wav", "en son WAV (synthétiseur intégré)", {".wav"}, wav, false},
  };
  return table;
}

// What -o writes, by the kind of its input: a document becomes any of the formats
// above; a file of another program is imported into a document (.cvn) only.
enum class Entree { document, importee };
Entree genre_entree(const std::string& entree) {
  return importation::est_importable(entree) ? Entree::importee : Entree::document;
}
// An imported file passes only for the row whose writer is document, so a new format added to the
// table stays closed to imports without further work.
bool accepte(const Ecriture& e, Entree genre) { return genre == Entree::document || e.ecrire == document; }

// Rows with a null option are skipped before the comparison, since comparing a std::string with a
// null pointer is undefined.
const Ecriture* ecriture_par_option(const std::string& option) {
  for (const Ecriture& e : ecritures())
    if (e.option && option == e.option) return &e;
  return nullptr;
}

// The result keeps its dot, as the table does: "Air.PDF" gives ".pdf", and a name without an
// extension gives an empty string, which matches no row. The unsigned char parameter matters
// because std::tolower must not receive a negative value, which bytes of a UTF-8 name could
// otherwise be.
std::string extension(const std::string& nom) {
  std::string e = std::filesystem::path(nom).extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}

// Null means that this kind of input cannot be written under that extension: "a.mid" finds the
// MIDI row for a document but nothing for an imported file.
const Ecriture* ecriture_par_extension(const std::string& sortie, Entree genre) {
  const std::string e = extension(sortie);
  for (const Ecriture& w : ecritures())
    if (accepte(w, genre) && std::find(w.sorties.begin(), w.sorties.end(), e) != w.sorties.end()) return &w;
  return nullptr;
}

std::string extensions_connues(Entree genre) {
  std::string liste;
  for (const Ecriture& w : ecritures())
    if (accepte(w, genre))
      for (const std::string& e : w.sorties) liste += (liste.empty() ? "" : ", ") + e;
  return liste;
}

// entree and sortie are filled by the commands that use files. When erreur is set the other fields
// may be partly filled, so it has to be tested before they are used.
struct LigneDeCommande {
  Action action = Action::editeur;
  // Set together with Action::convertir, so it is not null when that action comes out of the
  // parser without an error.
  const Ecriture* ecriture = nullptr;  // --export-...
  std::string entree;
  std::string sortie;
  std::string port;
  std::vector<std::string> documents;
  int piste = 0;       // --track, counted from 1; 0 when not given
  std::string erreur;  // not empty: wrong arguments
};

bool est_option(const std::string& a) { return a.size() >= 2 && a.compare(0, 2, "--") == 0; }

// Reads the arguments once from left to right, then checks how they combine. It goes on after an
// error but keeps the first message, so the user sees the earliest slip and not its consequences.
LigneDeCommande analyser(const std::vector<std::string>& args) {
  LigneDeCommande l;
  // Repeating the same command is refused as well: "--help --help" finds the action already
  // changed. The action is replaced even then, which does no harm because erreur takes precedence.
  auto choisir = [&l](Action a, const std::string& option) {
    if (l.action != Action::editeur && l.erreur.empty()) l.erreur = "une seule commande à la fois (" + option + ")";
    l.action = a;
  };
  // A value that looks like an option is taken as missing: "--check --help" is a slip.
  auto valeur = [&](std::size_t& i, const std::string& option) -> std::optional<std::string> {
    // Only two dashes count as an option here, so a file name such as "-x" can be a value. When
    // the value is missing the index stays put, and the loop then reads the following option in
    // its own right.
    if (i + 1 >= args.size() || est_option(args[i + 1])) {
      if (l.erreur.empty()) l.erreur = "valeur manquante après " + option;
      return std::nullopt;
    }
    // Advances the caller's index, so the loop does not meet the value again as a document.
    return args[++i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help") {
      choisir(Action::aide, a);
    } else if (a == "--version") {
      choisir(Action::version, a);
    } else if (a == "--midi-port") {
      auto v = valeur(i, a);
      if (!v) continue;
      // The word "list" is reserved for the listing. Another name leaves the action at editeur, so
      // the editor still opens and plays on that port; if the option is repeated, the last name
      // stays.
      if (*v == "list") {
        choisir(Action::lister_ports, a);
      } else {
        l.port = *v;
      }
    } else if (const Ecriture* e = ecriture_par_option(a)) {
      choisir(Action::convertir, a);
      l.ecriture = e;
      // The order of these two calls is the order on the command line, input first, because each
      // one consumes an argument.
      auto in = valeur(i, a);
      if (!in) continue;
      auto out = valeur(i, a);
      if (!out) continue;
      l.entree = *in;
      l.sortie = *out;
    } else if (a == "-o" || a == "--output") {
      // as notation programs do: -o OUT, and the input anywhere among the arguments
      choisir(Action::sortie, a);
      auto out = valeur(i, a);
      if (out) l.sortie = *out;
    } else if (a == "--track") {
      auto v = valeur(i, a);
      if (!v) continue;
      l.piste = std::all_of(v->begin(), v->end(), [](unsigned char c) { return std::isdigit(c); }) && v->size() < 6
                    ? std::stoi(*v)
                    : 0;
      // Zero stands both for "not given" and for a refused number, so "0", "2x" or a number of six
      // digits or more ends here. After this, without an error, a positive value means that the
      // option was given.
      if (l.piste < 1 && l.erreur.empty()) l.erreur = "numéro de piste incorrect après --track : " + *v;
    } else if (a == "--check") {
      choisir(Action::verifier, a);
      auto in = valeur(i, a);
      if (in) l.entree = *in;
    } else if (est_option(a)) {
      if (l.erreur.empty()) l.erreur = "option inconnue " + a;
    } else {
      // Words with a single dash, other than -o, arrive here too and count as documents.
      l.documents.push_back(a);
    }
  }
  // The input of -o can stand before or after it, so it is picked from the leftover words once all
  // are read. A single one becomes entree and the list is emptied, or the next check would call it
  // surplus. With "-o s.pdf a.cvn b.cvn" the list stays and b.cvn is reported.
  if (l.erreur.empty() && l.action == Action::sortie) {
    if (l.documents.empty()) l.erreur = "fichier à convertir manquant après -o " + l.sortie;
    if (l.documents.size() == 1) l.entree = l.documents.front();
    if (l.documents.size() <= 1) l.documents.clear();
  }
  if (l.erreur.empty() && l.action != Action::editeur && !l.documents.empty())
    l.erreur = "argument en trop " + l.documents.back();
  if (l.erreur.empty() && l.piste > 0 && l.action != Action::sortie) l.erreur = "--track ne sert qu'avec -o";
  return l;
}

// Writes the track with the writer; fonts and the PDF painter need Qt's GUI part,
// which runs without a display.
int ecrire(const Ecriture& e, std::shared_ptr<Cpiste> piste, const std::string& entree, const std::string& sortie,
           std::ostream& erreurs) {
  // QGuiApplication keeps referring to argc and argv for as long as it lives, hence static
  // storage; the arrays are writable because argv is not const. The count of 3 leaves out the
  // closing null.
  static int argc = 3;
  static char nom[] = "corvane", option[] = "-platform", plateforme[] = "offscreen";
  static char* argv[] = {nom, option, plateforme, nullptr};
  std::optional<QGuiApplication> application;
  // Qt allows one application object per process, so an existing one is used as it is. A new one
  // lasts until this function returns, thus through the whole writing; formats that draw no text
  // with fonts start none.
  if (e.graphique && !QCoreApplication::instance()) {
    // Qt's own notices (no runtime folder, ...) are no concern of a batch run.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& texte) {
      if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << texte.toStdString() << '\n';
    });
    application.emplace(argc, argv);
  }
  try {
    e.ecrire(DocumentExporte{*piste, tempo, titre_document(entree)}, sortie);
  } catch (const ErreurES& erreur) {
    // Both kinds of writer error end in the same status, with the output's name before the
    // message. A lack of memory that escapes the writer is left to executer_mode_lot.
    erreurs << sortie << " : " << erreur.what() << '\n';
    return LOT_ECRITURE;
  } catch (const ErreurExport& erreur) {
    erreurs << sortie << " : " << erreur.what() << '\n';
    return LOT_ECRITURE;
  }
  return LOT_REUSSI;
}

// --export-... IN OUT: a document written in that format.
int exporter(const LigneDeCommande& l, std::ostream& erreurs) {
  // With an error code, equivalent returns false instead of throwing when the output does not
  // exist yet, which is the usual case. It compares the files and not the spelling: "a.cvn" and
  // "./a.cvn" are the same.
  std::error_code ec;
  // A slip in the order of the arguments must not replace the document by its export.
  if (std::filesystem::equivalent(l.entree, l.sortie, ec)) {
    erreurs << l.sortie << " : la sortie serait le document lu lui-même, rien n'a été écrit.\n";
    return LOT_ARGUMENTS;
  }
  auto piste = lire_pour_lot(l.entree, erreurs);
  if (!piste) return LOT_LECTURE;
  return ecrire(*l.ecriture, piste, l.entree, l.sortie, erreurs);
}

// -o OUT IN: the format written is chosen by OUT's extension; IN is a document, or
// a file of another program that is imported.
int convertir_vers(const LigneDeCommande& l, std::ostream& erreurs) {
  // The format is settled before the input is read, so an unknown extension costs no reading and
  // leaves the output untouched.
  const Entree genre = genre_entree(l.entree);
  const Ecriture* e = ecriture_par_extension(l.sortie, genre);
  if (!e) {
    erreurs << "corvane : format de sortie inconnu pour " << l.sortie
            << " (extensions connues : " << extensions_connues(genre) << ")\n";
    return LOT_ARGUMENTS;
  }
  std::error_code ec;
  if (std::filesystem::equivalent(l.entree, l.sortie, ec)) {
    erreurs << l.sortie << " : la sortie serait le fichier lu lui-même, rien n'a été écrit.\n";
    return LOT_ARGUMENTS;
  }
  std::shared_ptr<Cpiste> piste;
  if (genre == Entree::importee) {
    nouveau_document();
    // l.piste goes through as parsed, so 0 tells the import that no track was asked for.
    piste = importer_pour_lot(l.entree, l.piste, erreurs);
  } else if (l.piste > 1) {
    // A document accepts --track 1, the same as leaving it out; only 2 and above arrive here.
    erreurs << l.entree << " : un document n'a qu'une piste\n";
    return LOT_LECTURE;
  } else {
    piste = lire_pour_lot(l.entree, erreurs);
  }
  if (!piste) return LOT_LECTURE;
  return ecrire(*e, piste, l.entree, l.sortie, erreurs);
}

int verifier(const LigneDeCommande& l, std::ostream& sortie, std::ostream& erreurs) {
  return verifier_lot(l.entree, sortie, erreurs);
}

// Names already found are printed even when an error follows. An empty list without an error is a
// success, and its notice goes to the error stream so that the output holds nothing but port
// names.
int lister_ports(std::ostream& sortie, std::ostream& erreurs) {
  std::string erreur;
  auto noms = lister_ports_midi(erreur);
  for (const auto& n : noms) sortie << n << '\n';
  if (!erreur.empty()) {
    erreurs << erreur << '\n';
    return LOT_MESURE_INCORRECTE;
  }
  if (noms.empty()) erreurs << "Aucun port MIDI disponible.\n";
  return LOT_REUSSI;
}
}  // namespace

std::string texte_aide() {
  // Options in a column wide enough for the longest.
  auto ligne = [](std::string option, const std::string& texte) {
    // Pads to 34 characters, or by one space if the option is longer: "--help" gets 28 spaces. An
    // empty option gives a continuation line aligned with the texts above.
    option.resize(std::max<std::size_t>(option.size() + 1, 34), ' ');
    return "  " + option + texte + "\n";
  };
  std::string t =
      "Usage : corvane [--midi-port NOM] [DOCUMENT.cvn]\n"
      "        corvane --export-FORMAT ENTREE.cvn SORTIE\n"
      "        corvane -o SORTIE [--track N] ENTREE\n"
      "        corvane --check ENTREE.cvn\n"
      "\n"
      "Sans commande, ouvre l'éditeur, avec le document s'il est le seul argument.\n"
      "\n"
      "Options :\n";
  t += ligne("--help", "affiche cette aide");
  t += ligne("--version", "affiche la version");
  t += ligne("--midi-port NOM", "joue sur le port MIDI ALSA NOM au lieu du synthétiseur intégré");
  t += ligne("--midi-port list", "affiche les ports MIDI ALSA disponibles");
  std::string formats;
  for (const Ecriture& e : ecritures()) {
    // The document row has no option, so it gets no line of its own but still adds ".cvn" to the
    // formats listed under -o.
    if (e.option)
      t += ligne(std::string(e.option) + " ENTREE SORTIE",
                 std::string("écrit le document ENTREE ") + e.aide + " dans SORTIE");
    std::string extensions;
    for (const std::string& x : e.sorties) extensions += (extensions.empty() ? "" : " ou ") + x;
    formats += (formats.empty() ? "" : ", ") + extensions;
  }
  t += ligne("-o, --output SORTIE ENTREE", "écrit ENTREE dans SORTIE, au format que donne l'extension de SORTIE :");
  t += ligne("", formats + " ;");
  t += ligne("", "ENTREE est un document, ou un fichier MusicXML (.musicxml .xml .mxl) ou");
  t += ligne("", "Guitar Pro (.gp3 .gp4 .gp5) importé, qui s'écrit alors en document (.cvn)");
  t += ligne("--track N", "avec -o : la piste N du fichier importé (1 pour la première)");
  t += ligne("--check ENTREE", "vérifie la durée des mesures du document ENTREE");
  t += "\n"
       "Les conversions, -o et --check n'ouvrent pas de fenêtre.\n"
       "Code de sortie : 0 réussite, 1 mesure incorrecte (--check) ou ports illisibles,\n"
       "2 arguments incorrects ou format inconnu, 3 document illisible, 4 écriture impossible.\n";
  return t;
}

// An argument error counts as batch, so it is answered in the terminal and no window opens. Two
// documents without a command are no error here: that is left to the editor.
bool est_mode_lot(const std::vector<std::string>& arguments) {
  LigneDeCommande l = analyser(arguments);
  return l.action != Action::editeur || !l.erreur.empty();
}

int executer_mode_lot(const std::vector<std::string>& arguments) {
  return executer_mode_lot(arguments, std::cout, std::cerr);
}

namespace {
// Declared ahead because the overload below calls it; the later unnamed namespace is the same one,
// so this is the function defined there.
int executer(const std::vector<std::string>& arguments, std::ostream& sortie, std::ostream& erreurs);
}

int executer_mode_lot(const std::vector<std::string>& arguments, std::ostream& sortie, std::ostream& erreurs) {
  // The reading and the writers turn a lack of memory into their own errors; this
  // is for whatever else runs short: a message and a status, never an abort.
  try {
    return executer(arguments, sortie, erreurs);
  } catch (const std::bad_alloc&) {
    erreurs << "corvane : Mémoire insuffisante\n";
    return LOT_LECTURE;
  }
}

namespace {
int executer(const std::vector<std::string>& arguments, std::ostream& sortie, std::ostream& erreurs) {
  LigneDeCommande l = analyser(arguments);
  // Tested before the action, which may come from a faulty line. The usage text goes to the error
  // stream here, but to the output when --help asks for it.
  if (!l.erreur.empty()) {
    erreurs << "corvane : " << l.erreur << "\n\n" << texte_aide();
    return LOT_ARGUMENTS;
  }
  switch (l.action) {
    case Action::aide:
      sortie << texte_aide();
      return LOT_REUSSI;
    case Action::version:
      sortie << ligne_version() << '\n';
      return LOT_REUSSI;
    case Action::lister_ports:
      return lister_ports(sortie, erreurs);
    case Action::convertir:
      return exporter(l, erreurs);
    case Action::verifier:
      return verifier(l, sortie, erreurs);
    case Action::sortie:
      return convertir_vers(l, erreurs);
    // Reached when the caller did not ask est_mode_lot first, for instance with no arguments at
    // all: the usage text and the status for wrong arguments are the answer.
    case Action::editeur:
      break;
  }
  erreurs << texte_aide();
  return LOT_ARGUMENTS;
}
}  // namespace

// Parsing errors are not reported here, so est_mode_lot has to be consulted first. After a valid
// -o the list is empty, its input having moved to entree.
std::vector<std::string> documents_ligne_de_commande(const std::vector<std::string>& arguments) {
  return analyser(arguments).documents;
}

std::string port_midi_ligne_de_commande(const std::vector<std::string>& arguments) { return analyser(arguments).port; }
