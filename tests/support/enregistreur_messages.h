#pragma once
// Replaces the message box for the life of the object and keeps the texts shown.
#include <string>
#include <vector>

#include "platform/message.h"

class EnregistreurMessages {
 public:
  EnregistreurMessages() {
    ancien_ = installer_gestionnaire_message([this](const std::string& t) { messages.push_back(t); });
  }
  ~EnregistreurMessages() { installer_gestionnaire_message(std::move(ancien_)); }
  EnregistreurMessages(const EnregistreurMessages&) = delete;
  EnregistreurMessages& operator=(const EnregistreurMessages&) = delete;

  void vider() { messages.clear(); }

  std::vector<std::string> messages;

 private:
  GestionnaireMessage ancien_;
};
