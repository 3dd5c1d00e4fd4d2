#include "editor/langue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installer_traductions_qt(QCoreApplication& application) {
  auto* traduction = new QTranslator(&application);
  // qtbase_fr also pulls in the translations it depends on, if any.
  if (!traduction->load("qtbase_fr", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete traduction;
    return false;
  }
  return QCoreApplication::installTranslator(traduction);
}
