// Start-up to the drawn window, as a user meets it: the `corvane` command (the light
// program, which hands the window to the full one) is started on a virtual X server
// of its own (Xvfb) with the largest document (1000 measures of 64 packets of six
// notes), and the clock stops when the window's first paint has reached the server:
// the first drawing into the window (XDamage) once its caption reads "Corvane tempo
// = ", which the paint handler sets before it draws the track. The same without a
// document, and MuseScore 3 started empty when it is installed (mscore3), as the
// yardstick of the same run: its clock stops at the first drawing into its main
// window.
//
// With CORVANE_BUREAU=1 in the environment, openbox manages the windows (the window
// then becomes active at start, which opens the sound output). CORVANE_COMPARER
// adds other builds of the program to the same run (see main).
//
// BM_fenetre builds the window in this process on the offscreen platform instead,
// up to the end of its first paint: the program's own work without the process
// start, the libraries' loading and the X server (for callgrind).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/etat.h"
#include "editor/main.h"
#include "model/piste.h"
#include "platform/message.h"

// Xlib's macros (Bool, Status, None...) after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

extern char** environ;

namespace {

using Horloge = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A folder of the run, removed at the end: the documents, the programs' homes.
struct Dossier {
  Dossier() {
    char modele[] = "/tmp/corvane-demarrage-XXXXXX";
    chemin = ::mkdtemp(modele);
  }
  ~Dossier() {
    std::error_code e;
    fs::remove_all(chemin, e);
  }
  std::string chemin;
};

Dossier& dossier() {
  static Dossier d;
  return d;
}

// The largest document, written as the editor writes it.
const std::string& plus_grand_document() {
  static const std::string nom = [] {
    const std::string n = dossier().chemin + "/plus_grand.cvn";
    auto p = std::make_shared<Cpiste>(6);
    for (int m = 0; m < MAX_MESURES; ++m) {
      Cmesure* mesure = p->ajouterMesure();
      for (int q = 0; q < MAX_PAQUETS; ++q) {
        CPaquet* paquet = mesure->ajouterPaquet("C.");
        for (int s = 1; s <= 6; ++s) paquet->ajouterNote(s, std::to_string((m + q + s) % 30));
      }
    }
    tempo = 120;
    p->enregistrer(n);
    return n;
  }();
  return nom;
}

pid_t lancer(const std::vector<std::string>& arguments, const std::vector<std::string>& environnement) {
  std::vector<char*> argv, envp;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : environnement) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // their output is not ours to show
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int e = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return e == 0 ? pid : -1;
}

void arreter(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

bool executable(const std::string& nom) {
  if (nom.find('/') != std::string::npos) return ::access(nom.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string reste = path ? path : "";
  while (!reste.empty()) {
    const auto deux_points = reste.find(':');
    const std::string d = reste.substr(0, deux_points);
    if (!d.empty() && ::access((d + "/" + nom).c_str(), X_OK) == 0) return true;
    if (deux_points == std::string::npos) break;
    reste.erase(0, deux_points + 1);
  }
  return false;
}

// A fresh Xvfb (and openbox with CORVANE_BUREAU=1) for the whole run.
class ServeurX {
 public:
  static ServeurX& instance() {
    static ServeurX s;
    return s;
  }
  bool pret() const { return !affichage_.empty(); }
  const std::string& affichage() const { return affichage_; }
  const std::string& erreur() const { return erreur_; }

  ~ServeurX() {
    arreter(openbox_);
    arreter(xvfb_);
  }

 private:
  ServeurX() {
    if (!executable("Xvfb")) {
      erreur_ = "Xvfb is not installed";
      return;
    }
    int tube[2];
    if (::pipe(tube) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, tube[1], 7);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb", "-displayfd", "7", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
    posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(tube[1]);
    std::string numero;
    char c;
    pollfd p{tube[0], POLLIN, 0};
    while (::poll(&p, 1, 10000) > 0 && ::read(tube[0], &c, 1) == 1 && c != '\n') numero += c;
    ::close(tube[0]);
    if (numero.empty()) {
      erreur_ = "Xvfb did not start";
      return;
    }
    affichage_ = ":" + numero;
    if (const char* b = std::getenv("CORVANE_BUREAU"); b && std::string(b) == "1") {
      if (!executable("openbox")) {
        erreur_ = "openbox is not installed";
        affichage_.clear();
        return;
      }
      openbox_ = lancer({"openbox", "--sm-disable"}, {"DISPLAY=" + affichage_, "HOME=" + dossier().chemin});
      ::usleep(500000);  // it takes the screen before the first program starts
    }
  }

  pid_t xvfb_ = -1;
  pid_t openbox_ = -1;
  std::string affichage_;
  std::string erreur_;
};

// Watches the X server for the first drawing into a window of a process.
class Observateur {
 public:
  explicit Observateur(const std::string& affichage) : d_(XOpenDisplay(affichage.c_str())) {
    int erreur = 0;
    if (!d_ || !XDamageQueryExtension(d_, &base_damage_, &erreur)) return;
    nom_net_ = XInternAtom(d_, "_NET_WM_NAME", False);
    utf8_ = XInternAtom(d_, "UTF8_STRING", False);
    pid_net_ = XInternAtom(d_, "_NET_WM_PID", False);
    XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
    XSync(d_, False);
    pret_ = true;
  }
  ~Observateur() {
    if (d_) XCloseDisplay(d_);
  }
  bool pret() const { return pret_; }

  // Waits for the first drawing into a window of pid whose caption satisfies
  // titre_voulu; the moment it reached the server, or nothing after the limit.
  std::optional<Horloge::time_point> premiere_peinture(pid_t pid,
                                                       const std::function<bool(const std::string&)>& titre_voulu,
                                                       std::chrono::seconds limite = std::chrono::seconds(20)) {
    const auto fin = Horloge::now() + limite;
    const int fd = ConnectionNumber(d_);
    while (Horloge::now() < fin) {
      while (XPending(d_)) {
        XEvent e;
        XNextEvent(d_, &e);
        if (e.type == CreateNotify) {
          // Each new window is watched for drawing; the damage goes with the window.
          const Window w = e.xcreatewindow.window;
          XSelectInput(d_, w, StructureNotifyMask);
          XDamageCreate(d_, w, XDamageReportNonEmpty);
        } else if (e.type == base_damage_ + XDamageNotify) {
          const auto* dn = reinterpret_cast<XDamageNotifyEvent*>(&e);
          const auto maintenant = Horloge::now();
          XDamageSubtract(d_, dn->damage, None, None);
          const pid_t de = pid_de(dn->drawable);
          const std::string titre = titre_de(dn->drawable);
          if (journal_)
            std::fprintf(stderr, "%8.1f ms  window 0x%lx  pid %d  %dx%d  \"%s\"\n",
                         std::chrono::duration<double, std::milli>(maintenant - (fin - limite)).count(), dn->drawable,
                         de, dn->geometry.width, dn->geometry.height, titre.c_str());
          if (de == pid && titre_voulu(titre)) return maintenant;
        }
      }
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 20);
    }
    return std::nullopt;
  }

  // Leaves the events of the windows of ended programs.
  void vider() {
    XSync(d_, False);
    while (XPending(d_)) {
      XEvent e;
      XNextEvent(d_, &e);
    }
  }

 private:
  std::string titre_de(Window w) {
    Atom type;
    int format;
    unsigned long n, reste;
    unsigned char* valeur = nullptr;
    std::string t;
    if (XGetWindowProperty(d_, w, nom_net_, 0, 1024, False, utf8_, &type, &format, &n, &reste, &valeur) == Success &&
        valeur) {
      t.assign(reinterpret_cast<char*>(valeur), n);
      XFree(valeur);
    }
    return t;
  }

  pid_t pid_de(Window w) {
    Atom type;
    int format;
    unsigned long n, reste;
    unsigned char* valeur = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(d_, w, pid_net_, 0, 1, False, XA_CARDINAL, &type, &format, &n, &reste, &valeur) == Success &&
        valeur) {
      if (n == 1) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(valeur));
      XFree(valeur);
    }
    return pid;
  }

  Display* d_;
  // CORVANE_DEMARRAGE_JOURNAL=1: every drawing seen, with its window and caption
  const bool journal_ = std::getenv("CORVANE_DEMARRAGE_JOURNAL") != nullptr;
  int base_damage_ = 0;
  bool pret_ = false;
  Atom nom_net_ = None, utf8_ = None, pid_net_ = None;
};

// A home of its own for each program (settings, locks, runtime folder), the same
// for every start of a run, as a user's.
std::vector<std::string> environnement(const std::string& nom) {
  const std::string maison = dossier().chemin + "/" + nom;
  fs::create_directories(maison + "/run");
  ::chmod((maison + "/run").c_str(), 0700);
  std::vector<std::string> e = {"DISPLAY=" + ServeurX::instance().affichage(),
                                "HOME=" + maison,
                                "XDG_CONFIG_HOME=" + maison + "/.config",
                                "XDG_DATA_HOME=" + maison + "/.local/share",
                                "XDG_STATE_HOME=" + maison + "/.local/state",
                                "XDG_CACHE_HOME=" + maison + "/.cache",
                                "XDG_RUNTIME_DIR=" + maison + "/run",
                                "TMPDIR=" + maison,
                                "QT_QPA_PLATFORM=xcb"};
  for (const char* garde : {"PATH", "LANG", "LC_ALL"})
    if (const char* v = std::getenv(garde)) e.push_back(std::string(garde) + "=" + v);
  return e;
}

// preparer runs before each start, untimed.
void demarrage(
    benchmark::State& state, const std::vector<std::string>& arguments, const std::string& nom,
    const std::function<bool(const std::string&)>& titre_voulu, const std::function<void()>& preparer = [] {}) {
  ServeurX& x = ServeurX::instance();
  if (!x.pret()) {
    state.SkipWithError(x.erreur().c_str());
    return;
  }
  if (!executable(arguments.front())) {
    state.SkipWithError((arguments.front() + " is not installed").c_str());
    return;
  }
  Observateur o(x.affichage());
  if (!o.pret()) {
    state.SkipWithError("no XDamage on the X server");
    return;
  }
  const auto env = environnement(nom);
  // a first start, not timed: settings written, files in the page cache
  {
    preparer();
    const pid_t pid = lancer(arguments, env);
    o.premiere_peinture(pid, titre_voulu, std::chrono::seconds(60));
    arreter(pid);
    o.vider();
  }
  double rss = 0;
  for (auto _ : state) {
    state.PauseTiming();
    preparer();
    state.ResumeTiming();
    const auto debut = Horloge::now();
    const pid_t pid = lancer(arguments, env);
    const auto fin = o.premiere_peinture(pid, titre_voulu);
    if (!fin) {
      arreter(pid);
      state.SkipWithError("no window drawn within the limit");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(*fin - debut).count());
    // memory in use at the first paint
    std::ifstream statut("/proc/" + std::to_string(pid) + "/status");
    for (std::string ligne; std::getline(statut, ligne);)
      if (ligne.rfind("VmRSS:", 0) == 0) rss = std::atof(ligne.c_str() + 6) / 1024.0;
    arreter(pid);
    o.vider();
  }
  state.counters["rss_mo"] = rss;
}

bool titre_corvane(const std::string& t) { return t.rfind("Corvane tempo = ", 0) == 0; }

// state.range(0): 0 without a document, 1 with the largest one.
void BM_premiere_peinture(benchmark::State& state, const std::string& programme) {
  std::vector<std::string> arguments = {programme};
  if (state.range(0) > 0) arguments.push_back(plus_grand_document());
  demarrage(state, arguments, "corvane", titre_corvane);
}

void BM_musescore(benchmark::State& state) {
  // Its first start opens a wizard instead of the main window: a user's start is
  // one after it, and the clock stops at the main window ("MuseScore 3: Untitled"),
  // not at the splash screen ("MuseScore Startup").
  const std::string reglages = dossier().chemin + "/musescore/.config/MuseScore";
  fs::create_directories(reglages);
  std::ofstream(reglages + "/MuseScore3.ini") << "[application]\nstartup\\firstStart=false\n";
  // Stopped by a signal, it would ask at the next start whether to restore the session.
  const std::string session = dossier().chemin + "/musescore/.local/share/MuseScore/MuseScore3/session";
  demarrage(
      state, {"mscore3"}, "musescore", [](const std::string& t) { return t.rfind("MuseScore 3", 0) == 0; },
      [session] { std::remove(session.c_str()); });
}

// In this process, offscreen: the window made with the document and shown, until
// its first paint is over.
void BM_fenetre(benchmark::State& state) {
  static int argc = 1;
  static char nom[] = "bench_premiere_peinture";
  static char* argv[] = {nom, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
  installer_gestionnaire_message([](const std::string& t) { std::fprintf(stderr, "%s\n", t.c_str()); });
  std::vector<std::string> documents;
  if (state.range(0) > 0) documents.push_back(plus_grand_document());
  for (auto _ : state) {
    {
      TForm1 fenetre(documents);
      fenetre.show();
      while (fenetre.titre() == "Corvane") QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      state.PauseTiming();
    }
    reinitialiser_etat();  // the track's release is not part of the start
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_musescore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_fenetre)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The program of this build, and those named in CORVANE_COMPARER (paths separated
// by ':', another build's corvane for instance), so that they are timed in the same
// run (--benchmark_enable_random_interleaving=true mixes their repetitions).
int main(int argc, char** argv) {
  std::vector<std::string> programmes = {CORVANE_PROGRAMME};
  if (const char* autres = std::getenv("CORVANE_COMPARER")) {
    std::string reste = autres;
    for (std::size_t i; !reste.empty(); reste.erase(0, i == std::string::npos ? reste.size() : i + 1)) {
      i = reste.find(':');
      if (i != 0) programmes.push_back(reste.substr(0, i));
    }
  }
  for (const std::string& p : programmes)
    benchmark::RegisterBenchmark(("BM_premiere_peinture:" + p).c_str(), BM_premiere_peinture, p)
        ->Arg(0)
        ->Arg(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
