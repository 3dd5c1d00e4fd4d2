#pragma once
// Errors that leave a command and reach the application's general error handler,
// which shows what() (UTF-8) through afficher_message.
#include <stdexcept>
#include <string>

// A text that is not a correct integer: "'%s' n'est pas une valeur entière correcte".
class ErreurConversion : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file could not be opened, read or written; what() is the platform's text. The
// file's name (bytes, as given) goes with it, so that the message can name the file
// beside that text rather than inside it.
class ErreurES : public std::runtime_error {
 public:
  explicit ErreurES(const std::string& texte, std::string fichier = {})
      : std::runtime_error(texte), fichier_(std::move(fichier)) {}
  const std::string& fichier() const { return fichier_; }

 private:
  std::string fichier_;
};

// A file read past the size its reader accepts: no document is that large, so the
// reader refuses it as it refuses any file that is not a document.
class ErreurFichierTropGrand : public ErreurES {
 public:
  using ErreurES::ErreurES;
};
