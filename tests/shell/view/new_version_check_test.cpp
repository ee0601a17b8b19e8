// The new-version check against a real HTTPS server on this machine whose
// self-signed certificate only the test trusts: a newer version, the same
// version, malformed pages, a verified and a wrongly signed installer, an
// unreachable host, a redirect to plain HTTP and an untrusted certificate.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "common/QtTestApp.h"
#include "common/TestSigner.h"
#include "common/TestSupport.h"
#include "common/WaitFor.h"
#include "platform/log/Log.h"
#include "settings/Preferences.h"
#include "shell/view/NewVersionCheck.h"
#include "shell/view/UpdateWindows.h"
#include "shell/view/support/HttpsTestServer.h"
#include "shell/view/support/Png.h"

namespace tarnwick {
namespace {

using testing::HttpsTestServer;

// The limit of a wait on an event, for Qt's waits.
const int kEventLimitMs =
    static_cast<int>(std::chrono::milliseconds(testing::kEventLimit).count());

// Runs the complete check and download against a local HTTPS server and records what the program
// would do to its windows, preferences and browser. The fixture sets up the server, a signed
// installer and the preferences; a test then serves a version page, runs a check and clicks the
// buttons of the window that appears. The host here stands in for the program: it counts calls and
// keeps addresses and messages, and opens or quits nothing. Host and preferences outlive a single
// check, so a second run acts like a later launch, and tests that need a fresh start reset them.
class RecordingHost : public UpdateHost {
 public:
  void hideWindowsForDownload() override { ++hidden; }
  void restoreWindowsAfterCancel() override { ++restored; }
  // Reads back the flag that setMandatoryRebuild sets, so a rebuild demanded by one check is still
  // known to the next one until the host is reset.
  bool mandatoryRebuild() const override { return rebuild; }
  void setMandatoryRebuild() override { rebuild = true; }
  void writePreferences() override { ++writes; }
  void quitForUpdate() override { ++quits; }
  bool openUrl(const QUrl& url) override {
    opened.push_back(url);
    return true;
  }
  void showMessage(const QString& title, const QString& text) override {
    // Title and text are joined with a bar, so that one string comparison covers both and a test
    // can match the start and the end of a message.
    messages.push_back(title + "|" + text);
  }
  int hidden = 0, restored = 0, writes = 0, quits = 0;
  bool rebuild = false;
  std::vector<QUrl> opened;
  std::vector<QString> messages;
};

// The content goes into the tag as it is, without escaping. That lets a case put markup or an
// incomplete value into an otherwise proper page.
QByteArray versionPage(const char* content) {
  return QByteArray("<!DOCTYPE html><html><head><title>Tarnwick</title>\n<meta name=\"qvversion\" "
                    "content=\"") +
         content + "\">\n</head><body>Tarnwick for Linux</body></html>";
}

// Signatures as QByteArray, as the test server sends them.
struct Signer : testing::TestSigner {
  // Passes the length explicitly, so the data is signed in full whatever bytes it holds; a zero
  // byte does not end it.
  QByteArray sign(const QByteArray& data) const {
    return QByteArray::fromStdString(
        TestSigner::sign(std::string_view(data.constData(), static_cast<size_t>(data.size()))));
  }
};

// Holds what a check needs from outside: server, preferences, host, signing key and download
// folder. A test changes these or the options and then calls runCheck, followed by download if the
// window is to be answered with Download.
class NewVersionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::qtTestApp();
    // Discards log lines for the length of a test, as many cases here fail on purpose. TearDown
    // takes this sink off again.
    setLogSink([](std::string_view, std::string_view) {});
    QString why;
    auto certificate = testing::testCertificate(&why);
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a valid
    // certificate and a server.
    ASSERT_TRUE(certificate) << why.toStdString();
    certificate_ = *certificate;
    server_ = std::make_unique<HttpsTestServer>(certificate_);
    prefs_.version_check_interval = 1;
    // Day 0 with the daily interval means that the window is due on the fixture's day 100.
    prefs_.version_check_doy = 0;
    // The installer is 300000 bytes and a tail of 13, 300013 in all. That is large enough to be
    // stopped halfway, and the distinct tail would expose a file cut short.
    installer_ = QByteArray(300000, 'i') + "installer end";
    server_->serve("/tarnwick.dmg", {200, installer_});
    // The signature covers exactly the bytes served above. A test that changes one of the two
    // without the other gets a download that does not verify.
    server_->serve("/tarnwick.dmg.sig", {200, maker_.sign(installer_)});
  }
  void TearDown() override {
    // The check goes first, while the server it may still be talking to exists.
    check_.reset();
    server_.reset();
    setLogSink(nullptr);
  }

  // Builds a fresh set of options, so a test can change its copy without touching later runs. The
  // addresses come from the running server, which is why this can be called only after SetUp has
  // made it.
  NewVersionCheck::Options options() {
    NewVersionCheck::Options o;
    o.settings.host = "www.tarnwick.example";
    o.settings.pageUrl = server_->url("/index.html").toString().toStdString();
    o.settings.installerUrl = server_->url("/tarnwick.dmg").toString().toStdString();
    o.settings.signatureUrl = server_->url("/tarnwick.dmg.sig").toString().toStdString();
    o.settings.learnMoreUrl = "https://www.tarnwick.example/";
    o.settings.publicKeyHex = maker_.publicHex();
    o.settings.supportAddress = "support@tarnwick.example";
    o.runningVersion = "1.9";
    // The self-signed certificate is its own authority, so handing it over here is what makes the
    // connection to the test server acceptable.
    o.caCertificates = {certificate_.certificate};
    o.downloadFolder = QString::fromStdString(downloads_.str());
    // Reads the day when asked and not when the options are built, so a test moves to the next day
    // by changing today_.
    o.today = [this] { return today_; };
    o.pageTimeoutMs = 5000;
    o.downloadTimeoutMs = 10000;
    return o;
  }

  // Runs one check; returns what it showed.
  VersionPrompt runCheck(NewVersionCheck::Options o) {
    // Replaces the check of an earlier run, while prefs_ and host_ carry on as they would across
    // launches. Window pointers therefore have to be fetched again after each run.
    check_ = std::make_unique<NewVersionCheck>(std::move(o), prefs_, host_);
    check_->checkForNewVersion();
    // The launch goes on at once: nothing has been answered yet.
    EXPECT_FALSE(check_->checkDone());
    // Runs the event loop while waiting, without which the network replies could not be handled.
    if (!QTest::qWaitFor([this] { return check_->checkDone(); }, kEventLimitMs)) {
      // None is also the right answer for a silent check, so a timeout has to be reported as a
      // failure or such tests would pass by mistake.
      ADD_FAILURE() << "the check did not finish";
      return VersionPrompt::None;
    }
    return check_->shownPrompt();
  }
  VersionPrompt runCheck() { return runCheck(options()); }

  // Clicks Download on the shown window and waits for the download's end.
  bool download() {
    // The spy is in place before the click, so an end reported during the click itself is not
    // missed.
    QSignalSpy done(check_.get(), &NewVersionCheck::downloadFinished);
    QTest::mouseClick(check_->promptWindow()->downloadButton(), Qt::LeftButton);
    // Waits only if nothing has been reported yet; after an immediate end, the wait would be for a
    // second signal and run into the limit.
    if (done.isEmpty() && !done.wait(kEventLimitMs)) {
      ADD_FAILURE() << "the download did not end";
      return false;
    }
    // The first argument of the first signal: true when the download succeeded.
    return done.at(0).at(0).toBool();
  }

  // Hidden files are listed too, so a partial file whose name begins with a dot would not go
  // unnoticed.
  QStringList downloadFolderEntries() const {
    return QDir(QString::fromStdString(downloads_.str()))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  // Used on both ends: the server presents it and the options trust it.
  testing::TestCertificate certificate_;
  std::unique_ptr<HttpsTestServer> server_;
  Preferences prefs_;
  RecordingHost host_;
  // The key pair that counts as genuine. Its public half goes into the options, its private half
  // signs the installer; a second Signer has another key and so acts as a stranger.
  Signer maker_;
  QByteArray installer_;
  testing::ScratchDir downloads_;
  int today_ = 100;
  std::unique_ptr<NewVersionCheck> check_;
};

TEST_F(NewVersionCheckTest, ANewerVersionIsAnnouncedOnceADay) {
  server_->serve("/index.html", {200, versionPage("1.10,mandatory=no,rebuild=no")});
  ASSERT_EQ(runCheck(), VersionPrompt::NewVersion);
  NewVersionWindow* window = check_->promptWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->kind(), NewVersionWindow::Kind::NewVersion);
  EXPECT_EQ(window->text().toStdString(),
            "Tarnwick 1.10 is now available!\nPlease click Download to get it now, \nor click "
            "Learn More to go to www.tarnwick.example.");
  // The version is also available from the check itself, without the surrounding text of the
  // window.
  EXPECT_EQ(check_->newVersionString(), "1.10");
  EXPECT_FALSE(host_.rebuild);
  testing::savePng(window->grab(), "new_version_window");

  QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  // After Cancel the day of the showing is stored and the preferences are written once. This is
  // what keeps the next run on day 100 quiet.
  EXPECT_EQ(prefs_.version_check_doy, 100);
  EXPECT_EQ(host_.writes, 1);
  EXPECT_EQ(host_.quits, 0);

  // Later the same day: nothing. The next day: again.
  EXPECT_EQ(runCheck(), VersionPrompt::None);
  EXPECT_FALSE(check_->promptWindow());
  // The stored day is 100, so with the daily interval day 101 is due again.
  today_ = 101;
  EXPECT_EQ(runCheck(), VersionPrompt::NewVersion);
  // Three runs made three requests: the schedule holds back the window, not the question to the
  // server. A mandatory update could not be noticed on the same day otherwise.
  EXPECT_EQ(server_->requests("/index.html"), 3);
}

TEST_F(NewVersionCheckTest, SameOlderAndMalformedPagesAreSilent) {
  // Several cases carry a version or flags that would bring up a window if one rule were missing:
  // the error page offers a mandatory 9.0, and the long page has its tag behind 2 MiB of spaces (2
  // << 20 = 2097152 bytes).
  struct Case {
    const char* name;
    HttpsTestServer::Response response;
  } cases[] = {
      {"the same version", {200, versionPage("1.9,mandatory=yes,rebuild=yes")}},
      {"the same version written longer", {200, versionPage("1.9.0,mandatory=yes,rebuild=no")}},
      {"an older version", {200, versionPage("1.8.12,mandatory=no,rebuild=no")}},
      {"no version tag", {200, "<html><body>We moved.</body></html>"}},
      {"no comma after the version", {200, versionPage("2.0")}},
      {"markup for a version", {200, versionPage("<script>alert(1)</script>,mandatory=yes")}},
      {"binary noise", {200, QByteArray("\x00\xff\xfeqvversion\x01", 14)}},
      {"an error page", {404, versionPage("9.0,mandatory=yes,rebuild=yes")}},
      {"far too long a page", {200, QByteArray(2 << 20, ' ') + versionPage("9.0,")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->serve("/index.html", c.response);
    EXPECT_EQ(runCheck(), VersionPrompt::None);
    EXPECT_FALSE(check_->promptWindow());
    // The first two cases ask for a rebuild or an update of the version already running; such
    // flags count for a newer version only.
    EXPECT_FALSE(host_.rebuild);
  }
  // The host is not reset between the cases, so these totals cover the whole table. The day stays
  // 0, which also means that no case was quiet merely because the window had been shown already.
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_EQ(host_.writes, 0);
  EXPECT_EQ(prefs_.version_check_doy, 0);
}

TEST_F(NewVersionCheckTest, AMandatoryUpdateAtEveryLaunch) {
  prefs_.version_check_doy = 100;  // the new-version window was shown today
  server_->serve("/index.html", {200, versionPage("2.0,mandatory=yes,rebuild=yes")});
  ASSERT_EQ(runCheck(), VersionPrompt::Mandatory);
  EXPECT_TRUE(check_->mandatoryUpdate());
  // The demand for a rebuild is passed on as soon as the window is up, before the user has
  // answered it.
  EXPECT_TRUE(host_.rebuild);
  NewVersionWindow* window = check_->promptWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->kind(), NewVersionWindow::Kind::Mandatory);
  // The same button that puts off an ordinary update ends the program here, so its label has to
  // say so.
  EXPECT_EQ(window->cancelButton()->text(), "Quit");
  testing::savePng(window->grab(), "mandatory_window");

  // Learn More opens the compiled-in site and leaves the window up.
  QTest::mouseClick(window->learnMoreButton(), Qt::LeftButton);
  ASSERT_EQ(host_.opened.size(), 1u);
  EXPECT_EQ(host_.opened[0], QUrl("https://www.tarnwick.example/"));
  EXPECT_TRUE(window->isVisible());
  // Quit ends the program and leaves the day alone.
  QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
  EXPECT_EQ(host_.quits, 1);
  EXPECT_EQ(prefs_.version_check_doy, 100);
}

TEST_F(NewVersionCheckTest, AVerifiedInstallerIsOpened) {
  for (bool knownLength : {true, false}) {
    SCOPED_TRACE(knownLength ? "with a length" : "without a length");
    // Both rounds use the same folder and file name. Without emptying it, the file of the first
    // round could satisfy the checks of the second.
    QDir(QString::fromStdString(downloads_.str())).removeRecursively();
    QDir().mkpath(QString::fromStdString(downloads_.str()));
    // Assigning a new value resets the counters but keeps the object in place, which matters
    // because the check of the previous round was given this same host.
    host_ = RecordingHost();
    prefs_.version_check_doy = 0;
    HttpsTestServer::Response installer{200, installer_};
    // Without a length the client cannot know the total in advance, which leads to the other form
    // of the amount and a bar that stays at 0.
    installer.omitLength = !knownLength;
    server_->serve("/tarnwick.dmg", installer);
    server_->serve("/index.html", {200, versionPage("1.10,mandatory=no,rebuild=no")});
    ASSERT_EQ(runCheck(), VersionPrompt::NewVersion);
    EXPECT_TRUE(download());

    const QString expected = QString::fromStdString(downloads_.str()) + "/tarnwick.dmg";
    ASSERT_EQ(host_.opened.size(), 1u);
    // The opened address is that of the local file, not that of the server: what is opened is the
    // copy that was verified.
    EXPECT_EQ(host_.opened[0], QUrl::fromLocalFile(expected));
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), installer_);
    EXPECT_EQ(downloadFolderEntries(), QStringList{"tarnwick.dmg"});  // no partial file left
    // Opening the installer ends the program, so there is one quit and one hiding of the windows.
    EXPECT_EQ(host_.quits, 1);
    EXPECT_EQ(host_.hidden, 1);
    EXPECT_TRUE(host_.messages.empty());

    DownloadingWindow* progress = check_->downloadingWindow();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->titleText(), "Downloading Tarnwick 1.10");
    if (knownLength) {
      // 300013 bytes round to 0.3M for both the received amount and the total, and the bar is
      // full.
      EXPECT_EQ(progress->amountText(), "0.3M of 0.3M bytes");
      EXPECT_EQ(progress->progress(), 100);
    } else {
      EXPECT_EQ(progress->amountText(), QString("%1 bytes received").arg(installer_.size()));
      EXPECT_EQ(progress->progress(), 0);
    }
  }
}

TEST_F(NewVersionCheckTest, AWronglySignedInstallerIsDeletedAndTheUserTold) {
  Signer stranger;
  // Covers both ways in which signature and installer can disagree: the right bytes under a
  // foreign key, and one byte added to bytes that the right key has signed.
  struct Case {
    const char* name;
    QByteArray signature;
    QByteArray installer;
  } cases[] = {
      {"signed with another key", stranger.sign(installer_), installer_},
      {"changed after signing", maker_.sign(installer_), installer_ + "!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = RecordingHost();
    prefs_.version_check_doy = 0;
    server_->serve("/tarnwick.dmg.sig", {200, c.signature});
    server_->serve("/tarnwick.dmg", {200, c.installer});
    server_->serve("/index.html", {200, versionPage("1.10,mandatory=no,rebuild=no")});
    ASSERT_EQ(runCheck(), VersionPrompt::NewVersion);
    EXPECT_FALSE(download());
    // Nothing may be opened and nothing may stay in the folder, so the user cannot start the
    // rejected file by hand later.
    EXPECT_TRUE(host_.opened.empty());
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_TRUE(host_.messages[0].startsWith("Download not verified|The download of Tarnwick 1.10"));
    EXPECT_TRUE(host_.messages[0].endsWith("Please contact support@tarnwick.example"));
    // An ordinary update that fails leaves the program running, so its windows are restored
    // instead of a quit.
    EXPECT_EQ(host_.quits, 0);
    EXPECT_EQ(host_.restored, 1);  // the windows come back
    EXPECT_FALSE(check_->downloadRunning());
  }
}

TEST_F(NewVersionCheckTest, DownloadFailuresAndCancel) {
  server_->serve("/index.html", {200, versionPage("1.10,mandatory=no,rebuild=no")});

  // No signature on the server: nothing is downloaded.
  server_->serve("/tarnwick.dmg.sig", {404, "gone"});
  ASSERT_EQ(runCheck(), VersionPrompt::NewVersion);
  EXPECT_FALSE(download());
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], "Download failed for " + server_->url("/tarnwick.dmg.sig").toString() +
                                   "|Please contact support@tarnwick.example");
  // The signature is fetched before the installer. When it is absent, the download ends there and
  // the large file is not even asked for.
  EXPECT_EQ(server_->requests("/tarnwick.dmg"), 0);

  // Cancel while the installer arrives: the partial file goes.
  server_->serve("/tarnwick.dmg.sig", {200, maker_.sign(installer_)});
  HttpsTestServer::Response stalled{200, installer_};
  // The server stops after 100000 of 300013 bytes, about a third. The bar has then moved and a
  // partial file exists, but the download cannot finish before Cancel is clicked.
  stalled.stallAfter = 100000;
  server_->serve("/tarnwick.dmg", stalled);
  host_ = RecordingHost();
  // Makes the window due again, whatever day the first part of the test has left behind.
  prefs_.version_check_doy = 0;
  ASSERT_EQ(runCheck(), VersionPrompt::NewVersion);
  QTest::mouseClick(check_->promptWindow()->downloadButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The window is tested for null first, as it need not exist yet in the first rounds of the
        // wait. Requiring a file in the folder makes sure that Cancel has something to remove.
        return check_->downloadingWindow() && check_->downloadingWindow()->isVisible() &&
               check_->downloadingWindow()->progress() > 0 && !downloadFolderEntries().isEmpty();
      },
      kEventLimitMs))
      << (check_->downloadingWindow() ? "window" : "no window") << " "
      << (check_->downloadingWindow() ? check_->downloadingWindow()->progress() : -1) << " "
      << downloadFolderEntries().join(",").toStdString() << " "
      << server_->requests("/tarnwick.dmg");
  testing::savePng(check_->downloadingWindow()->grab(), "downloading_window");
  QSignalSpy done(check_.get(), &NewVersionCheck::downloadFinished);
  QTest::mouseClick(check_->downloadingWindow()->cancelButton(), Qt::LeftButton);
  // There is no wait between the click and this line, so Cancel has to end the download and report
  // it within the click. A cancel that finishes later through the event loop would fail here.
  ASSERT_EQ(done.count(), 1);
  EXPECT_FALSE(done.at(0).at(0).toBool());
  EXPECT_TRUE(downloadFolderEntries().isEmpty());
  EXPECT_FALSE(check_->downloadingWindow()->isVisible());
  EXPECT_EQ(host_.hidden, 1);
  // Hiding and restoring come in a pair: a cancelled download must not leave the user without
  // windows. Cancelling is the user's own choice, so no message appears.
  EXPECT_EQ(host_.restored, 1);
  EXPECT_TRUE(host_.opened.empty());
  EXPECT_TRUE(host_.messages.empty());

  // A mandatory update whose maker key setting is no key: no download, the
  // program ends.
  auto o = options();
  // This text is not a hexadecimal key, so no signature could be checked against it and the click
  // on Download leads straight to a message.
  o.settings.publicKeyHex = "not a key";
  server_->serve("/index.html", {200, versionPage("2.0,mandatory=yes,rebuild=no")});
  host_ = RecordingHost();
  ASSERT_EQ(runCheck(o), VersionPrompt::Mandatory);
  QTest::mouseClick(check_->promptWindow()->downloadButton(), Qt::LeftButton);
  EXPECT_EQ(host_.messages.size(), 1u);
  // A mandatory update that cannot be fetched ends the program, unlike the ordinary one above,
  // which brings the windows back.
  EXPECT_EQ(host_.quits, 1);
}

TEST_F(NewVersionCheckTest, UnreachableHostIsSilent) {
  QTcpServer closed;
  // Port 0 lets the system pick a free port.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  // The number has to be read while the server listens, since Qt gives 0 once it is closed.
  const quint16 port = closed.serverPort();
  closed.close();  // nothing listens there any more
  auto o = options();
  o.settings.pageUrl = QString("https://127.0.0.1:%1/index.html").arg(port).toStdString();
  EXPECT_EQ(runCheck(o), VersionPrompt::None);
  EXPECT_FALSE(check_->promptWindow());
  // Being offline is an ordinary state at launch, so a failed page request, unlike a failed
  // download, tells the user nothing.
  EXPECT_TRUE(host_.messages.empty());
}

// Takes three redirects through the same check: to plain HTTP, to another host name and to another
// path on the same host. Just the last one may be followed.
TEST_F(NewVersionCheckTest, RedirectsStayOnHttpsAndTheSameHost) {
  HttpsTestServer::Response toPlain{302, "moved"};
  toPlain.location = server_->plainUrl("/index.html").toEncoded();
  server_->serve("/index.html", toPlain);
  EXPECT_EQ(runCheck(), VersionPrompt::None);
  // The request counter alone would not show this: the plain address must not even be connected
  // to.
  EXPECT_EQ(server_->plainConnections(), 0);

  HttpsTestServer::Response toOtherHost{302, "moved"};
  // The name localhost leads to this same server and port, and a newer version waits there. So if
  // the redirect were followed, a window would appear and the request would be counted.
  toOtherHost.location =
      QString("https://localhost:%1/real.html").arg(server_->port()).toUtf8();
  server_->serve("/index.html", toOtherHost);
  server_->serve("/real.html", {200, versionPage("1.10,mandatory=no,rebuild=no")});
  EXPECT_EQ(runCheck(), VersionPrompt::None);
  EXPECT_EQ(server_->requests("/real.html"), 0);

  HttpsTestServer::Response sameHost{301, "moved"};
  // A location without scheme and host is resolved against the page's own address, so it stays on
  // https and on the same host.
  sameHost.location = "/real.html";
  server_->serve("/index.html", sameHost);
  EXPECT_EQ(runCheck(), VersionPrompt::NewVersion);
  EXPECT_EQ(server_->requests("/real.html"), 1);

  // A page address that is not https is never asked.
  auto o = options();
  o.settings.pageUrl = server_->plainUrl("/index.html").toString().toStdString();
  EXPECT_EQ(runCheck(o), VersionPrompt::None);
  // The count is still 0 after the plain address was used as the page itself, so the scheme is
  // checked before any connection is made and not just on redirects.
  EXPECT_EQ(server_->plainConnections(), 0);
}

TEST_F(NewVersionCheckTest, ACertificateTheProgramDoesNotTrustIsRefused) {
  server_->serve("/index.html", {200, versionPage("1.10,mandatory=no,rebuild=no")});
  auto o = options();
  o.caCertificates.clear();  // the system's certificates only
  // The page offers the same newer version that is announced in the first test, so the certificate
  // is the one thing that keeps the window away.
  EXPECT_EQ(runCheck(o), VersionPrompt::None);
  EXPECT_FALSE(check_->promptWindow());
}

}  // namespace
}  // namespace tarnwick
