#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppDelegateDatabase.h"
#include "app/LaunchQt.h"
#include "app/PlatformChoice.h"
#include "app/QtPrefStore.h"
#include "app/QtImportService.h"
#include "app/WickController.h"
#include "import/Rebuild.h"
#include "platform/mem/FreedMemory.h"
#include "platform/qt/QuitOnSignals.h"
#include "platform/text/CForms.h"
#include "tarnwick_version.h"

int main(int argc, char** argv) {
  // The program runs for hours: what a long import frees goes back.
  tarnwick::mapLargeBlocksApart();
  // Started by a relaunch: the predecessor still closes its stores; open
  // them only once it has gone.
  if (pid_t predecessor = tarnwick::relaunchPredecessorPid(argc, argv))
    tarnwick::waitForProcessExit(predecessor, 30000);
  // Taken before Qt removes the arguments it understands: the successor
  // gets them all.
  std::vector<std::string> arguments = tarnwick::relaunchArguments(argc, argv);
  // The HUD needs the X11 platform: taken wherever an X display answers
  // (XWayland in a Wayland session), unless the player named one.
  const tarnwick::PlatformChoice platform =
      tarnwick::choosePlatform(tarnwick::processPlatformInputs(argc, argv));
  tarnwick::rememberPlatformChoice(platform);
  tarnwick::QtArguments qtArguments(argc, argv, platform);
  QApplication app(qtArguments.argc(), qtArguments.argv());
  // The toolkit has just set the C library's locale from the desktop's
  // language: numbers, dates and sorting go back to one form, so that the
  // hands are read and stored as the headless import does. The bankroll's
  // amounts follow the user's separators through QLocale::system().
  tarnwick::useCFormsForNumbersAndDates();
  QApplication::setApplicationName("Tarnwick");
  QApplication::setOrganizationName("Tarnwick");
  QApplication::setQuitOnLastWindowClosed(false);

  tarnwick::WickControllerServices services;
  services.relaunchExecutable = "/proc/self/exe";
  services.relaunchArguments = std::move(arguments);
  services.env = tarnwick::PathEnvironment::fromProcess();
  // The demonstration sessions may be elsewhere than the built-in resources.
  if (const char* resources = std::getenv("TARNWICK_RESOURCE_DIR"); resources && *resources)
    services.env.resourceDir = resources;
  auto prefs = std::make_unique<tarnwick::QtPrefStore>();
  // Told once per run, when the event loop runs, without holding it up.
  prefs->onSaveFailed = [file = prefs->fileName()](const std::string& why) {
    const QString text = tarnwick::settingsNotSavedText(file, why);
    QTimer::singleShot(0, [text] {
      auto* box = new QMessageBox(QMessageBox::Warning, "Tarnwick", text);
      box->setTextFormat(Qt::PlainText);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->setModal(false);
      box->show();
    });
  };
  services.prefs = std::move(prefs);
  services.makeDatabase = [](const std::string& dataFolder) {
    return std::make_unique<tarnwick::AppDelegateDatabase>(dataFolder);
  };
  services.makeImportService = [](tarnwick::WickController& c) {
    return std::make_unique<tarnwick::QtImportService>(c);
  };
  services.rebuild = std::make_unique<tarnwick::QtRebuildDialog>();
  services.checkForNewVersion = true;
  services.launchKeys = std::make_unique<tarnwick::QtLaunchKeys>();
  const QLocale locale = QLocale::system();
  services.locale = tarnwick::LocaleValues::from(
      locale.currencySymbol(QLocale::CurrencyIsoCode).toStdString(),
      QLocale::territoryToCode(locale.territory()).toStdString(),
      locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString(),
      locale.name().toStdString());
  services.dbVersion = TARNWICK_DB_VERSION;
  services.ffVersion = TARNWICK_FF_VERSION;
  services.exitApplication = [](int code) { QCoreApplication::exit(code); };
  services.reportFatal = [](const QString& text) {
    QMessageBox box(QMessageBox::Critical, "Tarnwick", text);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  };

  tarnwick::WickController controller(std::move(services));

  // A termination signal ends the event loop; the orderly quit below then
  // stops and joins the threads, so the program is never cut off mid-write.
  tarnwick::quitOnTerminationSignals(app);
  QTimer::singleShot(0, &controller, &tarnwick::WickController::applicationDidFinishLaunching);
  const int status = QApplication::exec();
  controller.quit();
  return status;
}
