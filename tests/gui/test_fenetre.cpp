// The window as the user first sees it, its status texts and lights, and its controls.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "document/commandes.h"
#include "fenetre_essai.h"

namespace {

TEST_F(FenetreReelle, AtStartCaptionStatusLightsAndButtons) {
  // Built by hand instead of through ouvrir(), because the bare caption can only be seen before
  // the first paint; painting adds the tempo to it.
  fenetre = std::make_unique<TForm1Essai>();
  EXPECT_EQ(fenetre->titre(), "Corvane");  // before the first paint
  fenetre->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
  fenetre->repeindre();

  EXPECT_EQ(fenetre->titre(), "Corvane tempo = 120");
  // The new document's measure holds less than its signature asks for, hence this text and the
  // orange light. Exactly one of the three lights is shown at a time.
  EXPECT_EQ(panneau(0), "Mesure incorrecte");
  EXPECT_EQ(panneau(1), " 27 - Guitar - Electric guitar (clean)");
  EXPECT_EQ(panneau(2), "Edition");
  EXPECT_EQ(panneau(3), "Tempo = 120");
  EXPECT_EQ(panneau(4), "Artiste - Morceau");
  EXPECT_TRUE(fenetre->Image_feu_orange->isVisible());
  EXPECT_FALSE(fenetre->Image_feu_rouge->isVisible());
  EXPECT_FALSE(fenetre->Image_feu_vert->isVisible());

  EXPECT_TRUE(fenetre->noire->isChecked());
  // With the quarter note pressed, no other duration may be. The dot and Play are in the list too,
  // since they must start released.
  for (QToolButton* b : {fenetre->quadruple_croche, fenetre->triple_croche, fenetre->double_croche, fenetre->croche,
                         fenetre->blanche, fenetre->ronde, fenetre->pointe_, fenetre->SpeedButtonon})
    EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
  EXPECT_TRUE(fenetre->SpeedButtonoff->isChecked());
  EXPECT_FALSE(fenetre->TrackBartempo->isVisible());
  EXPECT_EQ(fenetre->TrackBartempo->value(), 120);
  EXPECT_TRUE(fenetre->Timer->isActive());
  // A sixteenth of a beat at tempo 120: 60000 / 120 / 16 = 31.25, rounded to 31.
  EXPECT_EQ(fenetre->Timer->interval(), 31);
  // Qt timers are coarse by default and may drift by about 5 percent, which would be heard in the
  // rhythm.
  EXPECT_EQ(fenetre->Timer->timerType(), Qt::PreciseTimer);
  EXPECT_EQ(decalage_vertical, 100);
  EXPECT_EQ(nom_fichier, "");
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(FenetreReelle, ComponentsAtTheirDesignedPlaces) {
  ouvrir();
  EXPECT_EQ(fenetre->size(), QSize(872, 566));
  EXPECT_EQ(fenetre->largeur(), 872);
  EXPECT_EQ(fenetre->Panel1->geometry(), QRect(0, 0, fenetre->zone->width(), 89));
  // One button: its object name, its place relative to Panel1, and its tooltip, empty when it has
  // none.
  struct Cas {
    const char* nom;
    QRect rect;
    const char* bulle;
  };
  const Cas cas[] = {
      {"quadruple_croche", {8, 48, 25, 25}, "Quadruple Croche (+/-)"},
      {"triple_croche", {40, 48, 25, 25}, "Triple Croche (+/-)"},
      {"double_croche", {72, 48, 25, 25}, "Double Croche (+/-)"},
      {"croche", {104, 48, 25, 25}, "Croche (+/-)"},
      {"noire", {136, 48, 25, 25}, "Noire (+/-)"},
      {"blanche", {168, 48, 25, 25}, "Blanche (+/-)"},
      {"ronde", {200, 48, 25, 25}, "Ronde (+/-)"},
      {"pointe", {240, 48, 25, 25}, "Pointée (.)"},
      {"SpeedButton13", {8, 0, 25, 25}, "Nouveau (Ctrl+N)"},
      {"SpeedButton14", {40, 0, 25, 25}, "Ouvrir (Ctrl+O)"},
      {"SpeedButton15", {72, 0, 25, 25}, "Enregistrer (Ctrl+S)"},
      {"ajout_mesure", {288, 8, 113, 25}, ""},
      {"ajout_paquet", {408, 8, 113, 25}, ""},
      {"afiche_manche", {544, 8, 113, 25}, ""},
      {"SpeedButtonon", {376, 48, 25, 25}, "Lecture (Espace)"},
      {"SpeedButtonoff", {408, 48, 25, 25}, "Stop (Espace)"},
  };
  for (const Cas& c : cas) {
    // Looked up by object name among the children of Panel1, so a renamed button or one moved to
    // another parent fails here before its geometry is read.
    auto* b = fenetre->Panel1->findChild<QToolButton*>(c.nom);
    ASSERT_NE(b, nullptr) << c.nom;
    EXPECT_EQ(b->geometry(), c.rect) << c.nom;
    EXPECT_EQ(b->toolTip().toStdString(), c.bulle) << c.nom;
    // A button may show a text or a picture, but not neither. A null pixmap means that the icon
    // did not load.
    EXPECT_TRUE(b->text() != "" || !b->icon().pixmap(16, 16).isNull()) << c.nom << " shows nothing";
  }
  // These must have a picture: the check above would also accept a text, and the two spin arrows
  // are not in the table.
  for (QToolButton* b : {fenetre->quadruple_croche, fenetre->noire, fenetre->ronde, fenetre->SpeedButtonon,
                         fenetre->SpinButton1Haut, fenetre->SpinButton1Bas})
    EXPECT_FALSE(b->icon().pixmap(16, 16).isNull()) << b->objectName().toStdString();
  EXPECT_EQ(fenetre->pointe_->text(), ".");
  EXPECT_EQ(fenetre->ajout_mesure->text(), "Ajouter Mesure");
  EXPECT_EQ(fenetre->ajout_paquet->text(), "Ajouter Paquet");
  EXPECT_EQ(fenetre->afiche_manche->text(), "Manche");
  EXPECT_EQ(fenetre->TrackBartempo->geometry(), QRect(112, 4, 150, 29));
  EXPECT_EQ(fenetre->TrackBartempo->minimum(), 1);
  EXPECT_EQ(fenetre->TrackBartempo->maximum(), 400);
  EXPECT_EQ(fenetre->TrackBartempo->pageStep(), 10);
  EXPECT_EQ(fenetre->TrackBartempo->tickInterval(), 10);

  // The spin button fills the right edge between the panel and the shown light.
  const QRect spin = fenetre->SpinButton1->geometry();
  // QRect::right() and bottom() give the last pixel inside, not the edge after it, hence the - 1
  // and + 1 here. The panel covers rows 0 to 88, so the spin button starts at 89, and the row
  // after its last one is the light's first.
  EXPECT_EQ(spin.width(), 17);
  EXPECT_EQ(spin.right(), fenetre->zone->width() - 1);
  EXPECT_EQ(spin.top(), 89);
  EXPECT_EQ(spin.bottom() + 1, fenetre->Image_feu_orange->geometry().top());
  EXPECT_EQ(fenetre->Image_feu_orange->geometry().bottom() + 1, fenetre->zone->height());
  EXPECT_EQ(fenetre->Image_feu_orange->height(), 16);
  EXPECT_EQ(fenetre->Image_feu_orange->pixmap().size(), QSize(15, 15));
  EXPECT_EQ(fenetre->Image_feu_orange->toolTip(), "Mesure incorrecte");
  EXPECT_EQ(fenetre->Image_feu_rouge->toolTip().toStdString(), "Mesure dépassée");
  EXPECT_EQ(fenetre->Image_feu_vert->toolTip(), "Mesure correcte");

  // Lower bounds only, because a panel grows when its text needs more room.
  const int largeurs[] = {100, 200, 50, 70, 100};
  for (int i = 0; i < 5; ++i) EXPECT_GE(fenetre->StatusBar1[i]->width(), largeurs[i]) << i;
}

TEST_F(FenetreReelle, CorrectAndExceededMeasuresShowTheirTextAndLight) {
  ouvrir();
  // A duration for the only packet, then the text and the one light it must give. The light is a
  // pointer to member, so it can be applied to the window of this test.
  struct Cas {
    const char* duree;
    const char* texte;
    QLabel* TForm1::*feu;
  };
  // R fills the measure exactly. The dot adds half of that again, so R. is one and a half measures
  // and too long, while B is half a measure and too short.
  const Cas cas[] = {{"R", "Mesure correcte", &TForm1::Image_feu_vert},
                     {"R.", "Mesure dépassée", &TForm1::Image_feu_rouge},
                     {"B", "Mesure incorrecte", &TForm1::Image_feu_orange}};
  for (const Cas& c : cas) {
    // This changes the model only; the text and the light are worked out again by the repaint that
    // follows.
    paquet_courant->Set_Duree(c.duree);
    fenetre->repeindre();
    EXPECT_EQ(panneau(0), c.texte) << c.duree;
    for (QLabel* feu : {fenetre->Image_feu_orange, fenetre->Image_feu_rouge, fenetre->Image_feu_vert})
      EXPECT_EQ(feu->isVisible(), feu == (*fenetre).*c.feu) << c.duree << " " << feu->objectName().toStdString();
    // the lights take turns at the bottom, under the spin button
    QLabel* montre = (*fenetre).*c.feu;
    // The spin button must end just above whichever light is shown, so hiding one light and
    // showing another may not leave a gap.
    EXPECT_EQ(montre->geometry().bottom() + 1, fenetre->zone->height());
    EXPECT_EQ(fenetre->SpinButton1->geometry().bottom() + 1, montre->geometry().top());
  }
}

TEST_F(FenetreReelle, StatusFollowsPlayingAndTempo) {
  ouvrir();
  // Set directly, without starting playback. The status panel does not follow the variable by
  // itself: it changes at the next repaint, which the tempo change brings.
  en_lecture = true;
  fenetre->set_position_tempo(200);  // the track bar's change repaints
  EXPECT_EQ(tempo, 200);
  // 60000 / 200 / 16 = 18.75, rounded up to 19. At 400 below, 9.375 is rounded down to 9.
  EXPECT_EQ(fenetre->intervalle_timer(), 19);
  EXPECT_EQ(panneau(2), "Lecture");
  EXPECT_EQ(panneau(3), "Tempo = 200");
  EXPECT_EQ(fenetre->titre(), "Corvane tempo = 200");
  // Values outside the bar's range of 1 to 400 go to the nearer end: 0 becomes 1 and 5000 becomes
  // 400.
  fenetre->set_position_tempo(0);  // brought into range
  EXPECT_EQ(tempo, 1);
  fenetre->set_position_tempo(5000);
  EXPECT_EQ(tempo, 400);
  EXPECT_EQ(fenetre->intervalle_timer(), 9);
}

TEST_F(FenetreReelle, DurationButtonsFollowAfficheDuree) {
  ouvrir();
  // The letter chooses one duration button and releases the others; the dot is a separate button
  // set from the same text.
  affiche_duree("B.");
  EXPECT_TRUE(fenetre->blanche->isChecked());
  EXPECT_FALSE(fenetre->noire->isChecked());
  EXPECT_TRUE(fenetre->pointe_->isChecked());
  EXPECT_EQ(fenetre->bouton_duree(), BoutonDuree::blanche);
  // An empty or unknown text must change nothing, neither the duration nor the dot, so B and its
  // dot are still there after both calls.
  affiche_duree("");  // any other text leaves them
  affiche_duree("Z");
  EXPECT_TRUE(fenetre->blanche->isChecked());
  EXPECT_TRUE(fenetre->pointe_->isChecked());
  // A known duration without a dot also releases the dot button, unlike the unknown texts above.
  affiche_duree("4");
  EXPECT_EQ(fenetre->bouton_duree(), BoutonDuree::quadruple_croche);
  EXPECT_FALSE(fenetre->pointe());
  // Play and Stop work as a pair: setting one always releases the other, and the two checks after
  // each call look at both.
  fenetre->set_lecture_enfoncee(true);
  EXPECT_TRUE(fenetre->SpeedButtonon->isChecked());
  EXPECT_FALSE(fenetre->stop_enfonce());
  fenetre->set_lecture_enfoncee(false);
  EXPECT_TRUE(fenetre->stop_enfonce());
  EXPECT_FALSE(fenetre->SpeedButtonon->isChecked());
}

TEST_F(FenetreReelle, TempoTrackBarShowsAndHides) {
  ouvrir();
  fenetre->montrer_barre_tempo(true);
  EXPECT_TRUE(fenetre->barre_tempo_visible());
  // isVisible() is true only when every parent is shown as well, so the window has to be open
  // before this can hold.
  EXPECT_TRUE(fenetre->TrackBartempo->isVisible());
  fenetre->montrer_barre_tempo(false);
  EXPECT_FALSE(fenetre->barre_tempo_visible());
}

// Menus: captions in order ("-" a separator, ">" a submenu), shortcuts, pictures.
std::string contenu(const QMenu* m) {
  std::string t;
  for (const QAction* a : m->actions()) {
    // Skipped before the "|" is written, so an added action leaves no trace in the text compared
    // below.
    if (a->property(AJOUT_HORS_MENUS_CONCUS).toBool()) continue;  // beyond the designed menus
    if (!t.empty()) t += "|";
    if (a->isSeparator()) {
      t += "-";
      continue;
    }
    t += a->text().toStdString();
    // The marks follow the caption in a fixed order: ">" for a submenu, the shortcut in brackets,
    // "*" for a picture. So "Exporter >*" is the caption "Exporter " with its trailing space, a
    // submenu and a picture.
    if (a->menu()) t += ">";
    if (!a->shortcut().isEmpty()) t += "[" + a->shortcut().toString().toStdString() + "]";
    if (!a->icon().pixmap(16, 16).isNull()) t += "*";
  }
  return t;
}

TEST_F(FenetreReelle, MenusHaveTheirCaptionsShortcutsAndPictures) {
  ouvrir();
  std::vector<std::string> barre;
  for (const QAction* a : fenetre->menuBar()->actions()) barre.push_back(a->text().toStdString());
  EXPECT_EQ(barre,
            (std::vector<std::string>{"Fichier", "Piste", "Mesure", "Paquet", "Affichage", "Son", "Outils", "Aide"}));
  auto menu = [&](const char* nom) {
    auto* m = fenetre->findChild<QMenu*>(nom);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda must return a
    // string. The test on m below then avoids reading a missing menu.
    EXPECT_NE(m, nullptr) << nom;
    return m ? contenu(m) : std::string();
  };
  EXPECT_EQ(menu("Fichier1"),
            "Nouveau[Ctrl+N]*|Ouvrir[Ctrl+O]*|Enregistrer[Ctrl+S]*|Enregistrer sous ...|-|Exporter >*|-|Fermer|"
            "Quitter*");
  EXPECT_EQ(menu("Exporter1"), "Midi|ASCII|XHTML");
  EXPECT_EQ(menu("Piste1"), "Instrument>");
  EXPECT_EQ(menu("Mesure1"), "Première|Précédente|Suivante|Dernière|-|Ajouter|Insérer[Ctrl+Ins]|Supprimer[Ctrl+Del]");
  EXPECT_EQ(menu("Paquet1"), "Premier|Précédent|Suivant|Dernier|-|Ajouter|Insérer[Ins]|Supprimer[Del]|-|Duree>");
  EXPECT_EQ(menu("Duree1"), "Augmenter la durée (+)|Diminuer la durée (-)");
  EXPECT_EQ(menu("Affichage1"), "Piste 1|Piste 2|Piste 3");
  EXPECT_EQ(menu("Son1"), "Lecture*|Stop*|Métronome*");
  EXPECT_EQ(menu("Outils1"), "Réglage>|Vérifier la durée des mesures[F8]");
  EXPECT_EQ(menu("Rglage1"), "Tempo[Ctrl+T]*");
  EXPECT_EQ(menu("Aide1"), "Aide Corvane|A Propos ...");
  EXPECT_EQ(menu("PopupMenu1"), "Inserer une Mesure|Insérer un Paquet");
}

TEST_F(FenetreReelle, ViewMenuTracksTwoAndThreeDoNotExist) {
  ouvrir();
  // Track 1 exists, so its command gives no message. Checking this first shows that the two
  // messages below come from the other two commands.
  action("Piste1_menu")->trigger();
  EXPECT_TRUE(messages.messages.empty());
  action("Piste2_menu")->trigger();
  action("Piste3_menu")->trigger();
  EXPECT_EQ(messages.messages, (std::vector<std::string>{"Piste inexistante", "Piste inexistante"}));
  EXPECT_EQ(fenetre->titre(), "Corvane tempo = 120");  // repainted first
}

TEST_F(FenetreReelle, RightClickOnTheDrawingOpensThePopupMenu) {
  ouvrir();
  QTest::mouseClick(fenetre->zone, Qt::RightButton, {}, QPoint(300, 300));
  // The menu must open without waiting for a choice: if the click only returned once the menu was
  // closed, this check could not see it open.
  EXPECT_TRUE(fenetre->PopupMenu1->isVisible());
  fenetre->PopupMenu1->close();
  // a click on the tool panel is not a click on the drawing
  QTest::mouseClick(fenetre->Panel1, Qt::RightButton, {}, QPoint(700, 60));
  // The point (700, 60) is on the panel but right of its buttons, the last of which ends at 544 +
  // 113 = 657. The first menu was closed beforehand, so it cannot be mistaken for a new one.
  EXPECT_FALSE(fenetre->PopupMenu1->isVisible());
}

TEST_F(FenetreReelle, ActivationOpensMidiAndSendsTheInstrumentClosingAtDestruction) {
  ouvrir();
  // Drops whatever opening the window sent, so the 16 messages counted below all come from
  // FormActivate.
  sortie->messages.clear();
  fenetre->FormActivate();
  EXPECT_TRUE(midi_ouvert);
  ASSERT_EQ(sortie->messages.size(), 16u);
  // A MIDI program change for each channel: the low byte is 0xC0 plus the channel, the next byte
  // the instrument. For channel 0 and instrument 27 this is 0xC0 + 0x1B00 = 0x1BC0.
  for (std::uint32_t c = 0; c < 16; ++c) EXPECT_EQ(sortie->messages[c], 0xC0u + c + 27u * 256u);
  // Destroying the window closes MIDI. The test's output object outlives the window, so its count
  // of closings can still be read.
  fenetre.reset();
  EXPECT_FALSE(midi_ouvert);
  EXPECT_GE(sortie->nbr_fermetures, 1);
}

}  // namespace

namespace {
// Panels are at least as wide as designed and never cut their text.
TEST_F(FenetreReelle, StatusTextsFitTheirPanels) {
  ouvrir();
  fenetre->set_position_tempo(400);
  action("N87Lead81")->trigger();     // one of the longest names
  QCoreApplication::processEvents();  // the status bar's layout follows its texts
  for (QLabel* l : fenetre->StatusBar1) {
    // Measured with the label's own font and compared with contentsRect(), which leaves out the
    // frame and margins: a text can be narrower than the label and still be cut.
    const int largeur_texte = l->fontMetrics().horizontalAdvance(l->text());
    EXPECT_LE(largeur_texte, l->contentsRect().width()) << l->text().toStdString();
  }
}
}  // namespace

namespace {
// Sends one vertical wheel movement. Qt counts in eighths of a degree and a usual notch is 15
// degrees, so a delta of 120 is one notch and 60 is half.
void molette(QWidget* cible, int delta) {
  QWheelEvent e(QPointF(10, 10), cible->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(cible, &e);
}

// One step per notch; Qt brings the wheel of the children up to the window (a sent
// event is not carried up, so it goes to the window here).
TEST_F(FenetreReelle, WheelScrollsOneSystemPerNotch) {
  ouvrir();
  // One system is 110 high: a notch up takes -120 to -10, and the next whole notch takes -10 to
  // 100.
  decalage_vertical = -120;
  molette(fenetre.get(), 120);
  EXPECT_EQ(decalage_vertical, -10);
  molette(fenetre.get(), 60);  // half a notch: nothing yet
  EXPECT_EQ(decalage_vertical, -10);
  // The first half notch was kept, not lost: 60 + 60 makes 120, and only now does the drawing
  // move.
  molette(fenetre.get(), 60);
  EXPECT_EQ(decalage_vertical, 100);
  decalage_vertical = 210;
  fenetre->repeindre();
  molette(fenetre.get(), -120);
  EXPECT_EQ(decalage_vertical, 100);
  // A further step would give 100 - 110 = -10; the scrolling stops at 100 instead.
  molette(fenetre.get(), -120);  // the last measure is at the top already
  EXPECT_EQ(decalage_vertical, 100);
}
}  // namespace

// Removing the only measure makes a new document, whose tempo bar change repaints
// while the removed measure is already gone.
TEST_F(FenetreReelle, DeletingTheOnlyMeasureAtAnotherTempoGivesANewDocument) {
  for (const char* commande : {"Supprimer2", "Supprimer1"}) {
    // Names the command in any failure, since both passes run the same checks.
    SCOPED_TRACE(commande);
    ouvrir();
    // A slider signals only a real change of value. Starting from 200, the return to 120 is one,
    // and so causes the repaint during the removal; at 120 already, nothing would be tested.
    fenetre->TrackBartempo->setValue(200);
    ASSERT_EQ(tempo, 200);
    action(commande)->trigger();
    EXPECT_EQ(tempo, 120);
    // ASSERT, because Get_Mesure(1) reports an error when there is no first measure.
    ASSERT_EQ(piste_1->Get_NbrMesure(), 1);
    EXPECT_EQ(mesure_courante, piste_1->Get_Mesure(1));
    // The selected note must belong to the new document: a pointer still leading into the removed
    // measure would be read here.
    EXPECT_TRUE(note_courante->Get_Selection());
    EXPECT_EQ(fenetre->StatusBar1[3]->text().toStdString(), "Tempo = 120");
  }
}
