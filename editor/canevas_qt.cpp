#include "editor/canevas_qt.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "editor/Outils.h"
#include "platform/texte.h"

// A font of the drawing resolved once for the whole run, with the glyph runs of the
// texts already drawn in it: a repaint during playback then lays nothing out again.
struct CanevasQt::Police {
  struct Texte {
    // The text already painted on an opaque background, by colours: blitting it
    // is much cheaper than filling and drawing glyphs for every fret of a repaint.
    struct Rendu {
      TColor encre;
      TColor fond;
      QImage image;
    };
    QGlyphRun run;
    int largeur = 0;
    std::vector<Rendu> rendus;
  };

  Police(const std::string& n, int p) : nom(n), points(p), qfont(police_qt(n, p)), metriques(qfont) {
    brute = QRawFont::fromFont(qfont);
    ascent = metriques.ascent();
    hauteur = metriques.height();
    glyphes = nom == POLICE_GLYPHES;
  }

  Texte& texte(const std::string& octets) {
    auto it = textes.find(octets);
    if (it != textes.end()) return it->second;
    // Texts come from files too: keep the cache bounded.
    if (textes.size() > 4096) textes.clear();
    return textes.emplace(octets, mettre_en_forme(octets)).first->second;
  }

  Texte mettre_en_forme(const std::string& octets) const {
    const QString s = glyphes ? texte_glyphes(octets) : QString::fromStdString(cp1252_vers_utf8(octets));
    Texte t;
    const QList<quint32> indices = brute.glyphIndexesForString(s);
    const QList<QPointF> avances = brute.advancesForGlyphIndexes(indices);
    QList<QPointF> positions;
    positions.reserve(indices.size());
    double x = 0;
    for (qsizetype i = 0; i < indices.size(); ++i) {
      double avance = i < avances.size() ? avances[i].x() : 0.0;
      double decalage = 0;
      if (avance <= 0) {
        // The musical symbols come with no advance: place them by their ink.
        const QRectF encre = brute.boundingRect(indices[i]);
        decalage = -encre.left();
        avance = encre.width() + 1;
      }
      positions.append(QPointF(x + decalage, 0));
      x += avance;
    }
    t.run.setRawFont(brute);
    t.run.setGlyphIndexes(indices);
    t.run.setPositions(positions);
    t.largeur = static_cast<int>(std::ceil(x));
    return t;
  }

  std::string nom;
  int points;
  QFont qfont;
  QFontMetrics metriques;
  QRawFont brute;
  int ascent = 0;
  int hauteur = 0;
  bool glyphes = false;
  std::unordered_map<std::string, Texte> textes;
};

namespace {
// Kept for the whole run and never destroyed: fonts must not outlive the
// application object's font database at exit.
std::vector<std::unique_ptr<CanevasQt::Police>>& polices() {
  static auto* p = new std::vector<std::unique_ptr<CanevasQt::Police>>();
  return *p;
}
}  // namespace

QColor couleur_qt(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int CanevasQt::pixels_pour_points(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

QString CanevasQt::texte_glyphes(const std::string& texte) {
  QString s;
  for (unsigned char c : texte) {
    char32_t u = 0;
    switch (c) {
      case 'A':
        u = 0x1D13B;
        break;  // whole rest
      case 'B':
        u = 0x1D13C;
        break;  // half rest
      case 'P':
        u = 0x1D13D;
        break;  // quarter rest
      case 'Q':
        u = 0x1D13E;
        break;  // eighth rest
      case 'R':
        u = 0x1D13F;
        break;  // 16th rest
      case 'S':
        u = 0x1D140;
        break;  // 32nd rest
      case 'T':
        u = 0x1D141;
        break;  // 64th rest
      default:
        break;
    }
    if (u)
      s += QString::fromUcs4(&u, 1);
    else
      s += QString::fromStdString(cp1252_vers_utf8(std::string(1, static_cast<char>(c))));
  }
  return s;
}

QFont CanevasQt::police_qt(const std::string& nom, int points) {
  QFont f;
  if (nom == POLICE_GLYPHES)
    f.setFamilies({QStringLiteral("FreeSerif")});
  else
    f.setFamilies({QString::fromStdString(cp1252_vers_utf8(nom)), QStringLiteral("DejaVu Sans")});
  f.setPixelSize(std::max(1, pixels_pour_points(points)));
  f.setStyleStrategy(QFont::NoSubpixelAntialias);
  return f;
}

CanevasQt::CanevasQt(QPainter& painter) : painter_(painter), police_(POLICE_FENETRE) {
  QRect r;
  if (QPaintDevice* d = painter.device()) r = QRect(0, 0, d->width(), d->height());
  // In the drawing's coordinates when the painter scales them (a zoom).
  if (!painter.transform().isIdentity()) r = painter.transform().inverted().mapRect(QRectF(r)).toAlignedRect();
  if (painter.hasClipping()) r = r.intersected(painter.clipBoundingRect().toAlignedRect());
  zone_ = ZoneVisible{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  painter_.setRenderHint(QPainter::Antialiasing, false);
  // Ready-made texts are pixels of one scale: on a scaled screen draw the glyphs.
  const QPaintDevice* d = painter.device();
  blit_ = d && d->devicePixelRatioF() == 1.0 && painter.transform().isIdentity();
}

CanevasQt::~CanevasQt() = default;

void CanevasQt::set_couleur_stylo(TColor c) {
  if (c != couleur_stylo_) stylo_a_jour_ = false;
  couleur_stylo_ = c;
}

void CanevasQt::set_epaisseur_stylo(int w) {
  if (w != epaisseur_stylo_) stylo_a_jour_ = false;
  epaisseur_stylo_ = w;
}

void CanevasQt::set_police(const std::string& nom) {
  if (nom != police_) police_cache_ = nullptr;
  police_ = nom;
}

void CanevasQt::set_taille_police(int points) {
  if (points != taille_police_) police_cache_ = nullptr;
  taille_police_ = points;
}

CanevasQt::Police& CanevasQt::police_active() {
  if (police_cache_) return *police_cache_;
  for (auto& p : polices()) {
    if (p->points == taille_police_ && p->nom == police_) return *(police_cache_ = p.get());
  }
  polices().push_back(std::make_unique<Police>(police_, taille_police_));
  return *(police_cache_ = polices().back().get());
}

void CanevasQt::appliquer_stylo() {
  if (stylo_a_jour_) return;
  QPen pen(couleur_qt(couleur_stylo_));
  pen.setWidth(std::max(1, epaisseur_stylo_));
  pen.setCapStyle(Qt::FlatCap);
  painter_.setPen(pen);
  stylo_a_jour_ = true;
  stylo_texte_ = false;
}

void CanevasQt::MoveTo(int x, int y) {
  x_ = x;
  y_ = y;
}

void CanevasQt::LineTo(int x, int y) {
  appliquer_stylo();
  painter_.drawLine(x_, y_, x, y);
  x_ = x;
  y_ = y;
}

void CanevasQt::TextOut(int x, int y, const std::string& texte) {
  if (texte.empty()) return;
  Police& p = police_active();
  Police::Texte& t = p.texte(texte);
  const bool opaque = style_brosse_ == StyleBrosse::Plein;
  if (opaque && blit_ && t.largeur > 0 && p.hauteur > 0) {
    const QImage* image = nullptr;
    for (const auto& r : t.rendus)
      if (r.encre == couleur_police_ && r.fond == couleur_brosse_) image = &r.image;
    if (!image) {
      if (t.rendus.size() >= 8) t.rendus.clear();
      QImage img(t.largeur, p.hauteur, QImage::Format_RGB32);
      img.fill(couleur_qt(couleur_brosse_));
      QPainter peintre(&img);
      peintre.setPen(couleur_qt(couleur_police_));
      peintre.drawGlyphRun(QPointF(0, p.ascent), t.run);
      peintre.end();
      t.rendus.push_back({couleur_police_, couleur_brosse_, std::move(img)});
      image = &t.rendus.back().image;
    }
    painter_.drawImage(x, y, *image);
    return;
  }
  if (opaque) painter_.fillRect(x, y, t.largeur, p.hauteur, couleur_qt(couleur_brosse_));
  if (!stylo_texte_ || couleur_texte_ != couleur_police_) {
    painter_.setPen(couleur_qt(couleur_police_));
    couleur_texte_ = couleur_police_;
    stylo_texte_ = true;
    stylo_a_jour_ = false;
  }
  painter_.drawGlyphRun(QPointF(x, y + p.ascent), t.run);
}
