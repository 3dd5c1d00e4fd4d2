/*
 * Writes a track as a plain text or an XHTML tablature. Both menu commands share one path: take
 * the current track, ask for a file name, then call the chosen writer with the product's address.
 * Each writer puts its own frame and legend around a common tablature routine, and a small style
 * record carries what differs inside it. Accented literals are converted from UTF-8 before they
 * are written. The menu path shows an ErreurES to the user, while a direct caller of a writer
 * receives it.
 */
#include "export/exports.h"

#include <QSettings>
#include <QString>
#include <algorithm>
#include <optional>

#include "document/commandes.h"
#include "document/etat.h"
#include "model/piste.h"
#include "platform/erreurs.h"
#include "platform/fenetre.h"
#include "platform/fichier_texte.h"
#include "platform/message.h"
#include "platform/texte.h"
#include "sound/LittleMidi.h"

namespace {
// Reserved for examples (RFC 2606): never someone's real site.
constexpr const char* ADRESSE_DEFAUT = "https://www.example.org/corvane";

constexpr const char* NOM_PROPOSE = "groupe - titre";

// Leaves the text unchanged; it exists so that the ASCII style can fill the same function pointer
// as the XHTML one.
std::string tel_quel(const std::string& texte) { return texte; }

// A text taken from the document (or a setting) in the page: a file may bring any
// word as a note's text or a code, and none of it may become markup. The editor's
// own texts (digits, "X", the codes) hold none of these characters.
std::string echapper_xhtml(const std::string& texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  // Each input byte is looked at once, so the "&" of an inserted entity is not escaped again:
  // "a<b" gives "a&lt;b". Bytes of accented letters match no case and pass through as they are.
  for (char c : texte) {
    switch (c) {
      case '&':
        sortie += "&amp;";
        break;
      case '<':
        sortie += "&lt;";
        break;
      case '>':
        sortie += "&gt;";
        break;
      case '"':
        sortie += "&quot;";
        break;
      default:
        sortie += c;
    }
  }
  return sortie;
}

// What differs between the two exports in the tablature itself.
struct Style {
  int mesures_par_systeme;
  const char* fin_ligne;                     // closes every tablature line
  const char* espace;                        // a space of the durations line
  std::string (*texte)(const std::string&);  // a text of the document as written
};

constexpr Style STYLE_ASCII{3, "", " ", tel_quel};
constexpr Style STYLE_XHTML{4, "<br />", "&nbsp;", echapper_xhtml};

std::string nom_de_l_instrument(const Cpiste& piste) {
  std::string famille;
  std::string instrument;
  // Only the low byte of the instrument is used as its number; the family name is filled in too
  // but not needed here.
  nom_instrument(static_cast<std::uint8_t>(piste.instrument & 0xFF), famille, instrument);
  return instrument;
}

// A packet read from a file may hold fewer notes than the track has strings: its
// missing strings are written as empty cells, so the lines stay aligned and no
// message is shown for each of them.
std::string cellule_note(const CPaquet& paquet, int corde, const Style& style) {
  if (corde > paquet.Get_NbrNote()) return "--";
  const Cnote* note = paquet.Get_Note(corde);
  if (!note || note->Get_Texte().empty()) return "--";
  // The leading dash separates neighbouring notes and makes a one-character text as wide as the
  // empty cell "--".
  return "-" + style.texte(note->Get_Texte());
}

// Writes the track system by system: one line per string, then the line of durations, then three
// blank lines. A measure with two packets, 5 then 7 on a string, gives "|--5-7--|"; with the codes
// N and C the durations line is "   N C    ", which puts each code under its note.
void ecrire_tablature(FichierTexteEcriture& f, const Cpiste& piste, const Style& style) {
  const std::string espace = style.espace;
  const std::string trois_espaces = espace + espace + espace;
  const int nbr_mesures = piste.Get_NbrMesure();
  const int nbr_cordes = piste.Get_NbrCorde();
  std::string ligne;
  for (int premiere = 1; premiere <= nbr_mesures; premiere += style.mesures_par_systeme) {
    // The last system may be shorter: 7 measures at 3 per system give 1-3, 4-6 and 7 alone.
    const int derniere = std::min(premiere + style.mesures_par_systeme - 1, nbr_mesures);
    std::string durees;  // the durations line, ended below with the system
    for (int corde = 1; corde <= nbr_cordes; ++corde) {
      ligne = "|-";
      for (int m = premiere; m <= derniere; ++m) {
        const Cmesure* mesure = piste.Get_Mesure(m);
        for (int p = 1; p <= mesure->Get_NbrPaquet(); ++p) ligne += cellule_note(*mesure->Get_Paquet(p), corde, style);
        // Closes the measure with three characters, matched by the three spaces added after each
        // measure in the durations line.
        ligne += "--|";
      }
      ligne += style.fin_ligne;
      f.ecrire_ligne(ligne);
      // The durations belong to the whole system, so they are built once, with the last string.
      if (corde == nbr_cordes) {
        // Covers the opening "|-" and the leading dash of the first cell, so the first code falls
        // under the first note's text.
        durees = trois_espaces;
        for (int m = premiere; m <= derniere; ++m) {
          const Cmesure* mesure = piste.Get_Mesure(m);
          for (int p = 1; p <= mesure->Get_NbrPaquet(); ++p) {
            const std::string& code = mesure->Get_Paquet(p)->Get_Duree();
            durees += style.texte(code);
            // A one-character code needs a space to fill the two columns of a cell; a
            // two-character code fills them already.
            if (code.size() != 2) durees += espace;
          }
          durees += trois_espaces;
        }
      }
    }
    f.ecrire_ligne(durees + style.fin_ligne);
    // In XHTML these lines hold a line break tag, since empty lines in the source would not show
    // on the page.
    for (int k = 0; k < 3; ++k) f.ecrire_ligne(style.fin_ligne);
  }
}

// Literals of this file are UTF-8; the exports are Windows-1252.
std::string octets(const std::string& utf8) { return utf8_vers_cp1252(utf8); }

const std::string REGLE = "      ------------------------------------------------------------------------------";
const std::string TITRE_ASCII = "                              TABLATURE créée sous Corvane";

void ecrire_cadre_ascii(FichierTexteEcriture& f, const std::string& adresse) {
  f.ecrire_ligne(REGLE);
  f.ecrire_ligne(octets(TITRE_ASCII));
  // The address is joined while still UTF-8, then the whole line is converted once.
  f.ecrire_ligne(octets(std::string(26, ' ') + "--->   " + adresse + "    <---"));
  f.ecrire_ligne(REGLE);
}

void ecrire_cadre_xhtml(FichierTexteEcriture& f, const std::string& adresse) {
  f.ecrire_ligne(" <hr width=\"80%\">");
  f.ecrire_ligne(" <center>");
  f.ecrire_ligne(octets("   TABLATURE créée sous Corvane<br />"));
  // Escaped once for both uses below. The quote matters for the first, where a raw one would end
  // the href attribute early.
  const std::string a = echapper_xhtml(adresse);
  f.ecrire_ligne(octets("   --->   <a href=\"" + a + "\" target=\"_blank\">" + a + "</a>    <---<br />"));
  f.ecrire_ligne(" </center>");
  f.ecrire_ligne(" <hr width=\"80%\"><br />");
}

// Returns no name when there is no main window; otherwise the dialog's answer is passed on as it
// is.
std::optional<std::string> demander_fichier(const char* filtre, const char* extension) {
  if (!Form1) return std::nullopt;
  OptionsDialogue o;
  o.filtre = filtre;
  o.extension_defaut = extension;
  o.dossier_initial = dossier_initial_dialogue();
  o.nom_propose = NOM_PROPOSE;
  o.confirmer_ecrasement = true;
  return Form1->dialogue_enregistrer(o);
}

// The common path of the menu commands; the writer is passed as a function pointer, so both must
// keep the same signature.
void exporter(const char* filtre, const char* extension,
              void (*ecrire)(const Cpiste&, const std::string&, const std::string&)) {
  if (!piste_courante) return;
  auto nom = demander_fichier(filtre, extension);
  // Without a name the command ends silently and no file is opened.
  if (!nom) return;
  // Keeps the track alive even if a message box lets something replace it.
  std::shared_ptr<Cpiste> piste = piste_courante;
  try {
    ecrire(*piste, *nom, adresse_produit());
  } catch (const ErreurES& e) {
    // Only file errors are reported here; other exceptions go on to the caller.
    afficher_erreur(e);
  }
}
}  // namespace

// The setting is read again at each call, so a changed address is used from the next export on;
// the default serves when none is stored.
std::string adresse_produit() {
  QSettings reglages(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
  return reglages.value(QStringLiteral("export/adresse"), QString::fromUtf8(ADRESSE_DEFAUT)).toString().toStdString();
}

// Writes the frame, a heading to be filled in by hand, the tablature, the legend, and the frame
// once more.
void ecrire_ascii(const Cpiste& piste, const std::string& nom_fichier, const std::string& adresse) {
  FichierTexteEcriture f(nom_fichier);
  ecrire_cadre_ascii(f, adresse);
  f.ecrire_ligne("");
  f.ecrire_ligne("Groupe - Titre");
  f.ecrire_ligne("");
  f.ecrire_ligne("Instrument : " + nom_de_l_instrument(piste));
  f.ecrire_ligne("");
  ecrire_tablature(f, piste, STYLE_ASCII);
  for (int k = 0; k < 3; ++k) f.ecrire_ligne("");
  for (const char* l :
       {"      --- Légende ---", "    - Les durées : ", "    R = Ronde", "    B = Blanche", "    N = Noire",
        "    C = Croche", "    2 = Double Croche", "    3 = Triple Croche", "    4 = Quadruple Croche"})
    f.ecrire_ligne(octets(l));
  f.ecrire_ligne("");
  f.ecrire_ligne("");
  ecrire_cadre_ascii(f, adresse);
  // Reached only when no line above has thrown, so an export that fails midway is not validated.
  f.valider();
}

void ecrire_xhtml(const Cpiste& piste, const std::string& nom_fichier, const std::string& adresse) {
  FichierTexteEcriture f(nom_fichier);
  f.ecrire_ligne(
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
  f.ecrire_ligne("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"fr\">");
  // The body is set in "tt", a fixed-width font, without which the strings and the durations would
  // not line up.
  for (const char* l : {"<head>", " <Title>", "  Tablature Corvane", " </Title>", "</head>", "<body>", "<tt>"})
    f.ecrire_ligne(l);
  ecrire_cadre_xhtml(f, adresse);
  for (const char* l : {"<br />", "<br />", " <center>", "Groupe - Titre<br />", " </center>", "<br />"})
    f.ecrire_ligne(l);
  // The name goes through the same escaping as the document's texts, since it lands directly in
  // the markup.
  f.ecrire_ligne("Instrument : " + echapper_xhtml(nom_de_l_instrument(piste)) + "<br />");
  f.ecrire_ligne("<br />");
  ecrire_tablature(f, piste, STYLE_XHTML);
  for (const char* l : {"<br />",
                        "<center>",
                        " <table width=\"200\" border=\"0\">",
                        "  <tr>",
                        "   <td style=\"text-align: left;\">",
                        "    <fieldset>",
                        "     <legend><i>Légende</i></legend>",
                        "      - <u>Les durées</u> : <br />",
                        "     R = Ronde<br />",
                        "     B = Blanche<br />",
                        "     N = Noire<br />",
                        "     C = Croche<br />",
                        "     2 = Double Croche<br />",
                        "     3 = Triple Croche<br />",
                        "     4 = Quadruple Croche<br />",
                        "    </fieldset>",
                        "   </td>",
                        "  </tr>",
                        " </table>",
                        "</center>",
                        "<br />",
                        "<br />"})
    f.ecrire_ligne(octets(l));
  ecrire_cadre_xhtml(f, adresse);
  // Closes the elements in the reverse order of their opening, as XHTML requires.
  f.ecrire_ligne("</tt>");
  f.ecrire_ligne("</body>");
  f.ecrire_ligne("</html>");
  f.valider();
}

void exporter_ascii() { exporter("Fichiers texte (*.txt)|*.txt", "txt", ecrire_ascii); }

void exporter_xhtml() { exporter("Fichiers HTML|*.html", "html", ecrire_xhtml); }
