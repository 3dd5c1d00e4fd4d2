// The standard dialogs speak French, whatever the system's language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "editor/langue.h"

namespace {

// Collects the texts of the dialog's buttons and labels. The "&" that marks a keyboard mnemonic is
// removed, so "&Annuler" compares equal to "Annuler".
QStringList textes(const QWidget& w) {
  QStringList t;
  for (const auto* b : w.findChildren<QPushButton*>()) t << b->text().remove('&');
  for (const auto* l : w.findChildren<QLabel*>()) t << l->text().remove('&');
  return t;
}

TEST(Langue, LesDialoguesDeFichierSontEnFrancais) {
  // Comes before the dialogs are built, since their widgets take their texts at construction.
  // Fatal, because without the translations the checks below would say nothing useful.
  ASSERT_TRUE(installer_traductions_qt(*QCoreApplication::instance()))
      << "Qt's French translations (qt6-translations-l10n) are not installed";
  // The dialog the window shows: Qt's own widgets, not a desktop portal.
  QFileDialog ouvrir(nullptr, "Ouvrir");
  ouvrir.setOption(QFileDialog::DontUseNativeDialog);
  ouvrir.setAcceptMode(QFileDialog::AcceptOpen);
  const QStringList o = textes(ouvrir);
  EXPECT_TRUE(o.contains("Annuler")) << o.join(" | ").toStdString();
  // The window title "Ouvrir" cannot satisfy this, as only buttons and labels are collected.
  EXPECT_TRUE(o.contains("Ouvrir")) << o.join(" | ").toStdString();
  EXPECT_FALSE(o.contains("Cancel")) << o.join(" | ").toStdString();

  QFileDialog enregistrer(nullptr, "Enregistrer sous");
  enregistrer.setOption(QFileDialog::DontUseNativeDialog);
  // The accept mode decides the accept button's text, so saving needs a dialog of its own.
  enregistrer.setAcceptMode(QFileDialog::AcceptSave);
  const QStringList e = textes(enregistrer);
  EXPECT_TRUE(e.contains("Enregistrer")) << e.join(" | ").toStdString();
  EXPECT_FALSE(e.contains("Save")) << e.join(" | ").toStdString();
}

}  // namespace
