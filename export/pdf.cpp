#include "export/pdf.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "document/etat.h"
#include "editor/Outils.h"
#include "editor/canevas_qt.h"
#include "model/piste.h"
#include "platform/canevas.h"
#include "platform/fenetre.h"
#include "platform/fichier_texte.h"
#include "platform/texte.h"
#include "sound/LittleMidi.h"

namespace {
// Page pixels are 1/96 inch, the screen's: the drawing keeps its sizes on paper.
constexpr double PIXELS_PAR_POUCE = 96.0;
constexpr double MARGE_MM = 15.0;
constexpr int HAUTEUR_TETE = 60;
constexpr int HAUTEUR_PIED = 24;
// Drawing x that falls on the left margin: the measure numbers start at 47.
constexpr int GAUCHE_DESSIN = 44;
// A system reaches from its measure numbers (y − 12) to below its durations.
constexpr int DESSUS_SYSTEME = 14;
int hauteur_systeme(int cordes) { return ECART_CORDES * cordes + 30; }
// Below this the texts could no longer be read; a measure wider still runs off the page.
constexpr double ECHELLE_MIN = 0.4;

// While the pages are drawn the drawing wraps at the page's width, which it reads
// as the window's; everything else goes to the real window, if there is one.
class FenetrePage : public Fenetre {
 public:
  FenetrePage(int largeur) : largeur_(largeur), fenetre_(Form1) { Form1 = this; }
  ~FenetrePage() override { Form1 = fenetre_; }
  FenetrePage(const FenetrePage&) = delete;
  FenetrePage& operator=(const FenetrePage&) = delete;

  int largeur() const override { return largeur_; }
  void repeindre() override {}
  std::string titre() const override { return fenetre_ ? fenetre_->titre() : std::string(); }
  void set_titre(const std::string& t) override {
    if (fenetre_) fenetre_->set_titre(t);
  }
  void set_bouton_duree(BoutonDuree b) override {
    if (fenetre_) fenetre_->set_bouton_duree(b);
  }
  BoutonDuree bouton_duree() const override { return fenetre_ ? fenetre_->bouton_duree() : BoutonDuree::noire; }
  void set_pointe(bool e) override {
    if (fenetre_) fenetre_->set_pointe(e);
  }
  bool pointe() const override { return fenetre_ && fenetre_->pointe(); }
  void set_lecture_enfoncee(bool l) override {
    if (fenetre_) fenetre_->set_lecture_enfoncee(l);
  }
  bool stop_enfonce() const override { return !fenetre_ || fenetre_->stop_enfonce(); }
  void set_intervalle_timer(int ms) override {
    if (fenetre_) fenetre_->set_intervalle_timer(ms);
  }
  int intervalle_timer() const override { return fenetre_ ? fenetre_->intervalle_timer() : 0; }
  void set_position_tempo(int p) override {
    if (fenetre_) fenetre_->set_position_tempo(p);
  }
  int position_tempo() const override { return fenetre_ ? fenetre_->position_tempo() : tempo; }
  void montrer_barre_tempo(bool v) override {
    if (fenetre_) fenetre_->montrer_barre_tempo(v);
  }
  bool barre_tempo_visible() const override { return fenetre_ && fenetre_->barre_tempo_visible(); }
  std::optional<std::string> dialogue_ouvrir(const OptionsDialogue& o) override {
    return fenetre_ ? fenetre_->dialogue_ouvrir(o) : std::nullopt;
  }
  std::optional<std::string> dialogue_enregistrer(const OptionsDialogue& o) override {
    return fenetre_ ? fenetre_->dialogue_enregistrer(o) : std::nullopt;
  }
  void bip() override {
    if (fenetre_) fenetre_->bip();
  }

 private:
  int largeur_;
  Fenetre* fenetre_;
};

// Paper: every ink black, every background white, and only the band of systems
// of the page counts as visible, so that the drawing skips the rest. The texts of
// a measure are kept until the next line is drawn, then their white backgrounds
// go in one go and the texts after them: the same picture as text after text (the
// texts of a measure never overlap), with far fewer changes of the PDF's state.
class CanevasPapier : public Canevas {
 public:
  CanevasPapier(CanevasQt& c, QPainter& peintre, ZoneVisible zone) : c_(c), peintre_(peintre), zone_(zone) {
    initialiser_canevas(*this);
  }
  ~CanevasPapier() override { vider(); }
  CanevasPapier(const CanevasPapier&) = delete;
  CanevasPapier& operator=(const CanevasPapier&) = delete;

  void set_couleur_stylo(TColor c) override {
    stylo_ = c;
    c_.set_couleur_stylo(clBlack);
  }
  TColor couleur_stylo() const override { return stylo_; }
  void set_epaisseur_stylo(int w) override { c_.set_epaisseur_stylo(w); }
  int epaisseur_stylo() const override { return c_.epaisseur_stylo(); }
  void set_couleur_brosse(TColor c) override {
    brosse_ = c;
    c_.set_couleur_brosse(clWhite);
  }
  TColor couleur_brosse() const override { return brosse_; }
  void set_style_brosse(StyleBrosse s) override { style_ = s; }
  StyleBrosse style_brosse() const override { return style_; }
  void set_police(const std::string& nom) override { police_ = nom; }
  std::string police() const override { return police_; }
  void set_taille_police(int points) override { taille_ = points; }
  int taille_police() const override { return taille_; }
  void set_couleur_police(TColor c) override {
    encre_ = c;
    c_.set_couleur_police(clBlack);
  }
  TColor couleur_police() const override { return encre_; }
  void MoveTo(int x, int y) override {
    vider();
    c_.MoveTo(x, y);
  }
  void LineTo(int x, int y) override {
    vider();
    c_.LineTo(x, y);
  }
  void TextOut(int x, int y, const std::string& texte) override {
    if (texte.empty()) return;
    if (style_ == StyleBrosse::Plein) {
      const QFontMetrics& m = metriques(police_, taille_);
      fonds_.append(QRect(x, y, m.horizontalAdvance(QString::fromStdString(cp1252_vers_utf8(texte))), m.height()));
    }
    textes_.push_back({x, y, texte, police_, taille_});
  }
  ZoneVisible zone_visible() const override { return zone_; }

 private:
  struct Texte {
    int x, y;
    std::string texte, police;
    int taille;
  };

  const QFontMetrics& metriques(const std::string& police, int taille) {
    for (const auto& [p, t, m] : metriques_)
      if (t == taille && p == police) return *m;
    metriques_.emplace_back(police, taille, std::make_unique<QFontMetrics>(CanevasQt::police_qt(police, taille)));
    return *std::get<2>(metriques_.back());
  }

  void vider() {
    if (!fonds_.isEmpty()) {
      // The screen canvas keeps track of the painter's pen: give it back as it was.
      peintre_.save();
      peintre_.setPen(Qt::NoPen);
      peintre_.setBrush(Qt::white);
      peintre_.drawRects(fonds_);
      peintre_.restore();
      fonds_.clear();
    }
    c_.set_style_brosse(StyleBrosse::Transparent);
    for (const Texte& t : textes_) {
      c_.set_police(t.police);
      c_.set_taille_police(t.taille);
      c_.TextOut(t.x, t.y, t.texte);
    }
    textes_.clear();
  }

  CanevasQt& c_;
  QPainter& peintre_;
  ZoneVisible zone_;
  TColor stylo_ = clBlack, brosse_ = clBtnFace, encre_ = clBlack;
  StyleBrosse style_ = StyleBrosse::Plein;
  std::string police_;
  int taille_ = TAILLE_TEXTE;
  QList<QRect> fonds_;
  std::vector<Texte> textes_;
  std::vector<std::tuple<std::string, int, std::unique_ptr<QFontMetrics>>> metriques_;
};

// Paper shows no selection: the current note loses its mark while the pages are
// drawn (no green line, no yellow), and gets it back.
class SansSelection {
 public:
  SansSelection() : note_(note_courante), marquee_(note_ && note_->Get_Selection()) {
    if (marquee_) note_->Set_Selection(false);
  }
  ~SansSelection() {
    if (marquee_) note_->Set_Selection(true);
  }
  SansSelection(const SansSelection&) = delete;
  SansSelection& operator=(const SansSelection&) = delete;

 private:
  Cnote* note_;
  bool marquee_;
};

// The canvas of the drawing, put back whatever happens.
class CanevasCourant {
 public:
  explicit CanevasCourant(Canevas* c) : precedent_(canevas_courant) { canevas_courant = c; }
  ~CanevasCourant() { canevas_courant = precedent_; }
  CanevasCourant(const CanevasCourant&) = delete;
  CanevasCourant& operator=(const CanevasCourant&) = delete;

 private:
  Canevas* precedent_;
};

int largeur_mesure_la_plus_large(const Cpiste& piste) {
  int plus_large = 0;
  std::array<int, MAX_PAQUETS> unites{};
  for (int m = 1; m <= piste.Get_NbrMesure(); ++m) {
    const int somme = piste.Get_Mesure(m)->unitesPaquets(unites.data());
    plus_large = std::max(plus_large, DEBUT_MESURE + FIN_MESURE + PIXELS_PAR_UNITE * somme);
  }
  return plus_large;
}

QString q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QFont police_page(int pixels, bool gras = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(pixels);
  f.setBold(gras);
  return f;
}

void peindre_tete(QPainter& p, const DocumentExporte& d, double largeur) {
  p.setPen(Qt::black);
  p.setFont(police_page(20, true));
  p.drawText(QRectF(0, 0, largeur, 28), Qt::AlignHCenter | Qt::AlignVCenter, q(d.titre));
  p.setFont(police_page(13));
  p.drawText(QRectF(0, 32, largeur, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tempo = %1").arg(d.tempo));
  std::string famille, instrument;
  nom_instrument(static_cast<std::uint8_t>(d.piste.instrument & 0xFF), famille, instrument);
  p.drawText(QRectF(0, 32, largeur, 18), Qt::AlignRight | Qt::AlignVCenter, q(instrument));
  p.drawLine(QPointF(0, 53), QPointF(largeur, 53));
}

void peindre_pied(QPainter& p, double largeur, double hauteur, int page, int pages) {
  p.setPen(Qt::black);
  p.setFont(police_page(11));
  p.drawText(QRectF(0, hauteur - HAUTEUR_PIED, largeur, HAUTEUR_PIED), Qt::AlignHCenter | Qt::AlignBottom,
             QStringLiteral("Page %1 / %2").arg(page).arg(pages));
}
}  // namespace

QPageLayout mise_en_page_par_defaut() {
  const bool pouces = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
  return QPageLayout(QPageSize(pouces ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                     QMarginsF(MARGE_MM, MARGE_MM, MARGE_MM, MARGE_MM), QPageLayout::Millimeter);
}

PlanPages planifier_pages(Cpiste& piste, double largeur_imprimable, double hauteur_imprimable) {
  PlanPages plan;
  // The drawing seen on a page runs from GAUCHE_DESSIN over the printable width
  // (divided by the scale), and its right margin, the window's width − 50, ends 3
  // pixels short of the page's. A measure starting a system fits when 50 + its
  // width stays left of that margin: the widest one sets the scale.
  const double besoin = largeur_mesure_la_plus_large(piste) + 12.0;
  plan.echelle = besoin > largeur_imprimable ? std::max(ECHELLE_MIN, largeur_imprimable / besoin) : 1.0;
  plan.largeur_dessin = static_cast<int>(std::floor(largeur_imprimable / plan.echelle)) + GAUCHE_DESSIN + 50 - 3;

  // The drawing itself says where each measure falls: laid out without a canvas.
  {
    FenetrePage fenetre(plan.largeur_dessin);
    CanevasCourant sans_canevas(nullptr);
    piste.dessiner(X_SYSTEME, 0);
  }
  int derniere_y = 0;
  for (int m = 1; m <= piste.Get_NbrMesure(); ++m) derniere_y = std::max(derniere_y, piste.Get_Mesure(m)->Get_Y());
  plan.systemes = derniere_y / HAUTEUR_SYSTEME + 1;

  const double zone = (hauteur_imprimable - HAUTEUR_TETE - HAUTEUR_PIED) / plan.echelle;
  const int h = hauteur_systeme(piste.Get_NbrCorde());
  plan.systemes_par_page = std::max(1, static_cast<int>(std::floor((zone - h) / HAUTEUR_SYSTEME)) + 1);
  plan.pages = (plan.systemes + plan.systemes_par_page - 1) / plan.systemes_par_page;
  return plan;
}

int peindre_pages(QPagedPaintDevice& support, const DocumentExporte& d) {
  const double kx = support.logicalDpiX() / PIXELS_PAR_POUCE;
  const double ky = support.logicalDpiY() / PIXELS_PAR_POUCE;
  const double largeur = support.width() / kx;
  const double hauteur = support.height() / ky;
  const PlanPages plan = planifier_pages(d.piste, largeur, hauteur);
  const int cordes = d.piste.Get_NbrCorde();

  QPainter peintre;
  if (!peintre.begin(&support)) throw ErreurExport("L'impression n'a pas pu commencer.");
  {
    SansSelection sans_selection;
    FenetrePage fenetre(plan.largeur_dessin);
    for (int page = 1; page <= plan.pages; ++page) {
      if (page > 1 && !support.newPage()) throw ErreurExport("L'impression n'a pas pu passer à la page suivante.");
      peintre.resetTransform();
      peintre.setClipping(false);
      peintre.scale(kx, ky);
      peindre_tete(peintre, d, largeur);
      peindre_pied(peintre, largeur, hauteur, page, plan.pages);

      const int premier = (page - 1) * plan.systemes_par_page;
      const int nombre = std::min(plan.systemes_par_page, plan.systemes - premier);
      const int bande = (nombre - 1) * HAUTEUR_SYSTEME + hauteur_systeme(cordes);
      peintre.save();
      // Never an identity transform: the screen canvas then draws glyphs, not
      // ready-made pixels, and the PDF keeps its texts.
      peintre.translate(0, HAUTEUR_TETE);
      peintre.scale(plan.echelle, plan.echelle);
      peintre.translate(-GAUCHE_DESSIN, 0);
      peintre.setClipRect(QRect(0, 0, plan.largeur_dessin, bande));
      {
        CanevasQt ecran(peintre);
        CanevasPapier papier(ecran, peintre, ZoneVisible{0, 0, plan.largeur_dessin, bande});
        CanevasCourant courant(&papier);
        // The page's first system at the top of its band.
        d.piste.dessiner(X_SYSTEME, DESSUS_SYSTEME - premier * HAUTEUR_SYSTEME);
      }
      peintre.restore();
    }
  }
  peintre.end();
  // Clicks find notes by where the screen drew them last.
  repeindre_fenetre();
  return plan.pages;
}

std::string octets_pdf(const DocumentExporte& document) {
  QByteArray octets;
  {
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&tampon);
    pdf.setPageLayout(mise_en_page_par_defaut());
    pdf.setTitle(q(document.titre));
    pdf.setCreator(QStringLiteral("Corvane"));
    peindre_pages(pdf, document);
  }
  return octets.toStdString();
}

void ecrire_pdf(const DocumentExporte& document, const std::string& nom_fichier) {
  ecrire_fichier(nom_fichier, octets_pdf(document));
}
