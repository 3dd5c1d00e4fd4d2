// A thread's messages kept to itself while a capture lives (a reading done ahead).
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/message.h"
#include "support/enregistreur_messages.h"

namespace {

using Textes = std::vector<std::string>;

TEST(CaptureMessages, TakesTheMessagesOfItsThreadOnly) {
  EnregistreurMessages installe;
  installer_gestionnaire_detail(
      [&](const std::string& t, const std::string& d) { installe.messages.push_back(t + " / " + d); });
  Textes pris;
  // The two promises fix the order: "c" goes out while the capture lives, and "a" waits until that
  // is done, so the two threads never push to installe at once.
  std::promise<void> capture_prete, autre_fini;
  std::thread fil([&] {
    {
      CaptureMessages capture([&](const std::string& t) { pris.push_back(t); });
      capture_prete.set_value();
      autre_fini.get_future().wait();
      afficher_message("a");
      // The capture gets the text alone; had it reached the detail handler, installe would hold "b
      // / un détail".
      afficher_message("b", "un détail");  // with its detail handler installed, too
    }
    afficher_message("d");  // the capture is gone
  });
  capture_prete.get_future().wait();
  afficher_message("c");  // another thread meanwhile
  autre_fini.set_value();
  fil.join();
  EXPECT_EQ(pris, (Textes{"a", "b"}));
  EXPECT_EQ(installe.messages, (Textes{"c", "d"}));
  // The handler refers to the local installe, so it is replaced by an empty one before the test
  // ends.
  installer_gestionnaire_detail({});
}

TEST(CaptureMessages, NestedCapturesGiveBackTheOuterOne) {
  EnregistreurMessages installe;
  Textes dehors, dedans;
  {
    CaptureMessages exterieure([&](const std::string& t) { dehors.push_back(t); });
    afficher_message("1");
    {
      CaptureMessages interieure([&](const std::string& t) { dedans.push_back(t); });
      afficher_message("2");
    }
    // The end of the inner capture gives the thread back to the outer one, not to the installed
    // handler.
    afficher_message("3");
  }
  afficher_message("4");
  EXPECT_EQ(dehors, (Textes{"1", "3"}));
  EXPECT_EQ(dedans, (Textes{"2"}));
  EXPECT_EQ(installe.messages, (Textes{"4"}));
}

}  // namespace
