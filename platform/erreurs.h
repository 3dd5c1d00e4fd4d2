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

// A file could not be opened, read or written; what() is the platform's text.
class ErreurES : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
