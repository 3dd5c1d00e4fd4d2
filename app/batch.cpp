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
#include "editor/version.h"
#include "export/audio.h"
#include "export/document_exporte.h"
#include "export/exports.h"
#include "export/midi.h"
#include "export/musicxml.h"
#include "export/pdf.h"
#include "model/piste.h"
#include "platform/erreurs.h"
#include "platform/message.h"
#include "sound/sorties.h"

namespace {

enum class Action { editeur, aide, version, lister_ports, convertir, verifier };

// How an input becomes a track, and a track an output.
using Lecteur = std::shared_ptr<Cpiste> (*)(const std::string& entree, std::ostream& erreurs);
using Ecrivain = void (*)(const DocumentExporte& document, const std::string& sortie);

// One conversion of the batch mode, reached by its option or, with -o, by the
// extensions of its output and input. An importer is one more row: its input
// extensions, its reader, and the document writer.
struct Conversion {
  const char* option;                // the option that names it
  const char* aide;                  // its line in the help text
  std::vector<std::string> entrees;  // input extensions (lower case); empty: any document
  Lecteur lire;
  std::vector<std::string> sorties;  // output extensions (lower case) that -o takes for it
  Ecrivain ecrire;
  bool graphique;  // draws with fonts: needs Qt's GUI part (offscreen)
};

std::shared_ptr<Cpiste> lire(const std::string& entree, std::ostream& erreurs);

void ascii(const DocumentExporte& d, const std::string& sortie) { ecrire_ascii(d.piste, sortie, adresse_produit()); }
void xhtml(const DocumentExporte& d, const std::string& sortie) { ecrire_xhtml(d.piste, sortie, adresse_produit()); }
void wav(const DocumentExporte& d, const std::string& sortie) { ecrire_wav(d, sortie); }

const std::vector<Conversion>& conversions() {
  static const std::vector<Conversion> table = {
      {"--export-ascii", "en tablature ASCII", {}, lire, {".txt"}, ascii, false},
      {"--export-xhtml", "en page XHTML", {}, lire, {".html"}, xhtml, false},
      {"--export-midi", "en fichier MIDI", {}, lire, {".mid"}, ecrire_midi, false},
      {"--export-musicxml", "en partition MusicXML", {}, lire, {".musicxml", ".xml"}, ecrire_musicxml, false},
      {"--export-pdf", "en PDF à imprimer", {}, lire, {".pdf"}, ecrire_pdf, true},
      {"--export-wav", "en son WAV (synthétiseur intégré)", {}, lire, {".wav"}, wav, false},
  };
  return table;
}

const Conversion* conversion_par_option(const std::string& option) {
  for (const Conversion& c : conversions())
    if (option == c.option) return &c;
  return nullptr;
}

std::string extension(const std::string& nom) {
  std::string e = std::filesystem::path(nom).extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}

// The row for these files: one that names the input's extension first, else one
// that reads any document.
const Conversion* conversion_par_extensions(const std::string& entree, const std::string& sortie) {
  const std::string de = extension(entree), vers = extension(sortie);
  auto contient = [](const std::vector<std::string>& v, const std::string& e) {
    return std::find(v.begin(), v.end(), e) != v.end();
  };
  for (const Conversion& c : conversions())
    if (contient(c.entrees, de) && contient(c.sorties, vers)) return &c;
  for (const Conversion& c : conversions())
    if (c.entrees.empty() && contient(c.sorties, vers)) return &c;
  return nullptr;
}

std::string extensions_connues() {
  std::string liste;
  for (const Conversion& c : conversions())
    for (const std::string& e : c.sorties) liste += (liste.empty() ? "" : ", ") + e;
  return liste;
}

struct LigneDeCommande {
  Action action = Action::editeur;
  const Conversion* conversion = nullptr;
  std::string entree;
  std::string sortie;
  std::string port;
  std::vector<std::string> documents;
  std::string erreur;         // not empty: wrong arguments, answered with the usage text
  std::string erreur_courte;  // not empty: a one-line answer (an unknown output format)
};

bool est_option(const std::string& a) { return (a.size() >= 2 && a.compare(0, 2, "--") == 0) || a == "-o"; }

LigneDeCommande analyser(const std::vector<std::string>& args) {
  LigneDeCommande l;
  auto choisir = [&l](Action a, const std::string& option) {
    if (l.action != Action::editeur && l.erreur.empty()) l.erreur = "une seule commande à la fois (" + option + ")";
    l.action = a;
  };
  // A value that looks like an option is taken as missing: "--check --help" is a slip.
  auto valeur = [&](std::size_t& i, const std::string& option) -> std::optional<std::string> {
    if (i + 1 >= args.size() || est_option(args[i + 1])) {
      if (l.erreur.empty()) l.erreur = "valeur manquante après " + option;
      return std::nullopt;
    }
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
      if (*v == "list") {
        choisir(Action::lister_ports, a);
      } else {
        l.port = *v;
      }
    } else if (const Conversion* c = conversion_par_option(a)) {
      choisir(Action::convertir, a);
      l.conversion = c;
      auto in = valeur(i, a);
      if (!in) continue;
      auto out = valeur(i, a);
      if (!out) continue;
      l.entree = *in;
      l.sortie = *out;
    } else if (a == "-o" || a == "--output") {
      // As notation programs take it: the output first, its format from its name.
      choisir(Action::convertir, a);
      auto out = valeur(i, a);
      if (!out) continue;
      auto in = valeur(i, a);
      if (!in) continue;
      l.entree = *in;
      l.sortie = *out;
      l.conversion = conversion_par_extensions(*in, *out);
      if (!l.conversion && l.erreur_courte.empty())
        l.erreur_courte =
            "format de sortie inconnu pour " + *out + " (extensions connues : " + extensions_connues() + ")";
    } else if (a == "--check") {
      choisir(Action::verifier, a);
      auto in = valeur(i, a);
      if (in) l.entree = *in;
    } else if (est_option(a)) {
      if (l.erreur.empty()) l.erreur = "option inconnue " + a;
    } else {
      l.documents.push_back(a);
    }
  }
  if (l.erreur.empty() && l.action != Action::editeur && !l.documents.empty())
    l.erreur = "argument en trop " + l.documents.front();
  return l;
}

// Messages of the reading go to standard error.
class MessagesVersErreurs {
 public:
  explicit MessagesVersErreurs(std::ostream& erreurs) {
    ancien_ = installer_gestionnaire_message([this, &erreurs](const std::string& t) { erreurs << t << '\n'; });
  }
  ~MessagesVersErreurs() { installer_gestionnaire_message(std::move(ancien_)); }
  MessagesVersErreurs(const MessagesVersErreurs&) = delete;
  MessagesVersErreurs& operator=(const MessagesVersErreurs&) = delete;

 private:
  GestionnaireMessage ancien_;
};

// The track of the document, or nothing when it could not be read to its end: a
// batch run never writes a conversion of half a document. Values missing from a
// line are only reported, as the editor does.
std::shared_ptr<Cpiste> lire(const std::string& entree, std::ostream& erreurs) {
  MessagesVersErreurs messages(erreurs);
  // As at start-up: the reading starts from a new document's state (tempo 120).
  nouveau_document();
  const std::shared_ptr<Cpiste> avant = piste_1;
  bool complet = false;
  try {
    complet = lire_document(entree);
  } catch (const ErreurES& e) {
    erreurs << entree << " : " << e.what() << '\n';
    return nullptr;
  } catch (const ErreurConversion& e) {
    erreurs << entree << " : " << e.what() << '\n';
    return nullptr;
  }
  if (!complet || piste_1 == avant) {
    erreurs << entree << " : document illisible, rien n'a été fait.\n";
    return nullptr;
  }
  return piste_1;
}

int premiere_mesure_incorrecte(const Cpiste& piste) {
  for (int n = 1; n <= piste.Get_NbrMesure(); ++n) {
    if (!piste.Get_Mesure(n)->estCorrecte()) return n;
  }
  return 0;
}

int exporter(const LigneDeCommande& l, std::ostream& erreurs) {
  std::error_code ec;
  // A slip in the order of the arguments must not replace the document by its export.
  if (std::filesystem::equivalent(l.entree, l.sortie, ec)) {
    erreurs << l.sortie << " : la sortie serait le document lu lui-même, rien n'a été écrit.\n";
    return LOT_ARGUMENTS;
  }
  const Conversion& c = *l.conversion;
  auto piste = c.lire(l.entree, erreurs);
  if (!piste) return LOT_LECTURE;
  // Fonts and the PDF painter need Qt's GUI part, without a display.
  static int argc = 3;
  static char nom[] = "corvane", option[] = "-platform", plateforme[] = "offscreen";
  static char* argv[] = {nom, option, plateforme, nullptr};
  std::optional<QGuiApplication> application;
  if (c.graphique && !QCoreApplication::instance()) {
    // Qt's own notices (no runtime folder, ...) are no concern of a batch run.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& texte) {
      if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << texte.toStdString() << '\n';
    });
    application.emplace(argc, argv);
  }
  try {
    c.ecrire(DocumentExporte{*piste, tempo, titre_document(l.entree)}, l.sortie);
  } catch (const ErreurES& e) {
    erreurs << l.sortie << " : " << e.what() << '\n';
    return LOT_ECRITURE;
  } catch (const ErreurExport& e) {
    erreurs << l.sortie << " : " << e.what() << '\n';
    return LOT_ECRITURE;
  }
  return LOT_REUSSI;
}

int verifier(const LigneDeCommande& l, std::ostream& sortie, std::ostream& erreurs) {
  auto piste = lire(l.entree, erreurs);
  if (!piste) return LOT_LECTURE;
  int n = premiere_mesure_incorrecte(*piste);
  if (n == 0) {
    sortie << "Vérification validée\n";
    return LOT_REUSSI;
  }
  sortie << "La Mesure " << n << " n'est pas correcte.\n";
  return LOT_MESURE_INCORRECTE;
}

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
    option.resize(std::max<std::size_t>(option.size() + 1, 34), ' ');
    return "  " + option + texte + "\n";
  };
  std::string t =
      "Usage : corvane [--midi-port NOM] [DOCUMENT.cvn]\n"
      "        corvane --export-FORMAT ENTREE.cvn SORTIE\n"
      "        corvane -o SORTIE ENTREE.cvn\n"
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
  for (const Conversion& c : conversions()) {
    t += ligne(std::string(c.option) + " ENTREE SORTIE",
               std::string("écrit le document ENTREE ") + c.aide + " dans SORTIE");
    std::string extensions;
    for (const std::string& e : c.sorties) extensions += (extensions.empty() ? "" : " ou ") + e;
    formats += (formats.empty() ? "" : ", ") + extensions;
  }
  t += ligne("-o, --output SORTIE ENTREE", "la même conversion, au format que donne l'extension de SORTIE :");
  t += ligne("", formats);
  t += ligne("--check ENTREE", "vérifie la durée des mesures du document ENTREE");
  t += "\n"
       "Les conversions et --check n'ouvrent pas de fenêtre.\n"
       "Code de sortie : 0 réussite, 1 mesure incorrecte (--check) ou ports illisibles,\n"
       "2 arguments incorrects ou format inconnu, 3 document illisible, 4 écriture impossible.\n";
  return t;
}

bool est_mode_lot(const std::vector<std::string>& arguments) {
  LigneDeCommande l = analyser(arguments);
  return l.action != Action::editeur || !l.erreur.empty() || !l.erreur_courte.empty();
}

int executer_mode_lot(const std::vector<std::string>& arguments) {
  return executer_mode_lot(arguments, std::cout, std::cerr);
}

namespace {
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
  if (!l.erreur.empty()) {
    erreurs << "corvane : " << l.erreur << "\n\n" << texte_aide();
    return LOT_ARGUMENTS;
  }
  if (!l.erreur_courte.empty()) {
    erreurs << "corvane : " << l.erreur_courte << '\n';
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
    case Action::editeur:
      break;
  }
  erreurs << texte_aide();
  return LOT_ARGUMENTS;
}
}  // namespace

std::vector<std::string> documents_ligne_de_commande(const std::vector<std::string>& arguments) {
  return analyser(arguments).documents;
}

std::string port_midi_ligne_de_commande(const std::vector<std::string>& arguments) { return analyser(arguments).port; }
