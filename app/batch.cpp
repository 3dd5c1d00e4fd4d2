#include "app/batch.h"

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
#include "export/exports.h"
#include "import/importation.h"
#include "import/lot.h"
#include "model/piste.h"
#include "platform/erreurs.h"
#include "platform/message.h"
#include "sound/sorties.h"

namespace {

enum class Action { editeur, aide, version, lister_ports, export_ascii, export_xhtml, verifier, sortie };

struct LigneDeCommande {
  Action action = Action::editeur;
  std::string entree;
  std::string sortie;
  std::string port;
  std::vector<std::string> documents;
  int piste = 0;       // --track, counted from 1; 0 when not given
  std::string erreur;  // not empty: wrong arguments
};

bool est_option(const std::string& a) { return a.size() >= 2 && a.compare(0, 2, "--") == 0; }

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
    } else if (a == "--export-ascii" || a == "--export-xhtml") {
      choisir(a == "--export-ascii" ? Action::export_ascii : Action::export_xhtml, a);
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
      if (l.piste < 1 && l.erreur.empty()) l.erreur = "numéro de piste incorrect après --track : " + *v;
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
  auto piste = lire(l.entree, erreurs);
  if (!piste) return LOT_LECTURE;
  try {
    if (l.action == Action::export_ascii) {
      ecrire_ascii(*piste, l.sortie, adresse_produit());
    } else {
      ecrire_xhtml(*piste, l.sortie, adresse_produit());
    }
  } catch (const ErreurES& e) {
    erreurs << l.sortie << " : " << e.what() << '\n';
    return LOT_ECRITURE;
  }
  return LOT_REUSSI;
}

// -o OUT IN: the format written is chosen by OUT's extension; IN is a document, or
// a file of another program that is imported.
void ecrire_document(const Cpiste& piste, const std::string& nom) { piste.enregistrer(nom); }
struct FormatSortie {
  const char* extension;
  void (*ecrire)(const Cpiste&, const std::string&);
};
constexpr FormatSortie FORMATS_SORTIE[] = {{".cvn", ecrire_document}};

int convertir_vers(const LigneDeCommande& l, std::ostream& erreurs) {
  std::string extension = std::filesystem::path(l.sortie).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const FormatSortie* format = nullptr;
  for (const FormatSortie& f : FORMATS_SORTIE)
    if (extension == f.extension) format = &f;
  if (!format) {
    erreurs << "corvane : format de sortie inconnu pour " << l.sortie << " (extensions connues :";
    for (const FormatSortie& f : FORMATS_SORTIE) erreurs << ' ' << f.extension;
    erreurs << ")\n";
    return LOT_ARGUMENTS;
  }
  std::error_code ec;
  if (std::filesystem::equivalent(l.entree, l.sortie, ec)) {
    erreurs << l.sortie << " : la sortie serait le fichier lu lui-même, rien n'a été écrit.\n";
    return LOT_ARGUMENTS;
  }
  std::shared_ptr<Cpiste> piste;
  if (importation::est_importable(l.entree)) {
    nouveau_document();
    piste = importer_pour_lot(l.entree, l.piste, erreurs);
  } else if (l.piste > 1) {
    erreurs << l.entree << " : un document n'a qu'une piste\n";
    return LOT_LECTURE;
  } else {
    piste = lire(l.entree, erreurs);
  }
  if (!piste) return LOT_LECTURE;
  try {
    format->ecrire(*piste, l.sortie);
  } catch (const ErreurES& e) {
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
  return "Usage : corvane [--midi-port NOM] [DOCUMENT.cvn]\n"
         "        corvane --export-ascii ENTREE.cvn SORTIE.txt\n"
         "        corvane --export-xhtml ENTREE.cvn SORTIE.html\n"
         "        corvane --check ENTREE.cvn\n"
         "        corvane -o SORTIE.cvn [--track N] ENTREE\n"
         "\n"
         "Sans commande, ouvre l'éditeur, avec le document s'il est le seul argument.\n"
         "\n"
         "Options :\n"
         "  --help                         affiche cette aide\n"
         "  --version                      affiche la version\n"
         "  --midi-port NOM                joue sur le port MIDI ALSA NOM au lieu du synthétiseur intégré\n"
         "  --midi-port list               affiche les ports MIDI ALSA disponibles\n"
         "  --export-ascii ENTREE SORTIE   écrit le document ENTREE en tablature ASCII dans SORTIE\n"
         "  --export-xhtml ENTREE SORTIE   écrit le document ENTREE en page XHTML dans SORTIE\n"
         "  --check ENTREE                 vérifie la durée des mesures du document ENTREE\n"
         "  -o, --output SORTIE ENTREE     écrit ENTREE (document, MusicXML .musicxml .xml .mxl ou\n"
         "                                 Guitar Pro .gp3 .gp4 .gp5) dans SORTIE, au format de son extension (.cvn)\n"
         "  --track N                      avec -o : la piste N du fichier importé (1 pour la première)\n"
         "\n"
         "Les commandes --export-ascii, --export-xhtml, --check et -o n'ouvrent pas de fenêtre.\n"
         "Code de sortie : 0 réussite, 1 mesure incorrecte (--check) ou ports illisibles,\n"
         "2 arguments incorrects, 3 document illisible, 4 écriture impossible.\n";
}

bool est_mode_lot(const std::vector<std::string>& arguments) {
  LigneDeCommande l = analyser(arguments);
  return l.action != Action::editeur || !l.erreur.empty();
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
  switch (l.action) {
    case Action::aide:
      sortie << texte_aide();
      return LOT_REUSSI;
    case Action::version:
      sortie << ligne_version() << '\n';
      return LOT_REUSSI;
    case Action::lister_ports:
      return lister_ports(sortie, erreurs);
    case Action::export_ascii:
    case Action::export_xhtml:
      return exporter(l, erreurs);
    case Action::verifier:
      return verifier(l, sortie, erreurs);
    case Action::sortie:
      return convertir_vers(l, erreurs);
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
