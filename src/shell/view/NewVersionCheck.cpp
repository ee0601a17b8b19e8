/*
 * Fetches the version page, shows a window when the decision asks for one, and on request
 * downloads, verifies and opens the installer. Control runs through Qt signals on the event loop:
 * page, prompt, signature, installer, one step starting the next. The signature is fetched before
 * the installer, and the installer is opened only after it verifies against the configured key.
 * The steps share the reply pointers, the partial file and a few flags, so a step clears its own
 * reply before going on. Once the signature request has started, a failed or cancelled download
 * ends in endDownload, which quits the program if the update was mandatory.
 */
#include "shell/view/NewVersionCheck.h"

#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <ctime>

#include "platform/log/Log.h"
#include "platform/time/LocalTime.h"
#include "settings/Preferences.h"
#include "shell/InstallerFile.h"
#include "shell/view/UpdateWindows.h"

namespace tarnwick {

namespace {

constexpr const char* kLogTag = "version check";
// 1 << 20 is 1,048,576 bytes, one MiB; exactly that size is still accepted.
constexpr qint64 kPageLimit = 1 << 20;
constexpr qint64 kSignatureLimit = 4096;

QString q(const std::string& s) { return QString::fromStdString(s); }

// Stops a reply without hearing from it again.
void dropReply(QPointer<QNetworkReply>& reply, QObject* listener) {
  // Does nothing for a null pointer, so callers need not know which requests are running.
  if (!reply) return;
  // Disconnect comes before abort because abort() emits finished at once; the listener would
  // otherwise handle a reply that is being given up, perhaps from within its own destructor.
  reply->disconnect(listener);
  reply->abort();
  reply->deleteLater();
  reply.clear();
}

}  // namespace

bool UpdateHost::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

void UpdateHost::showMessage(const QString& title, const QString& text) {
  // Blocks until the user answers, while a nested event loop keeps running. Plain text is set
  // because the texts can contain a version or an address, which Qt might otherwise show as
  // markup.
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, dialogParent());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// Preferences and host are kept by reference and must outlive this object. The network manager is
// its own and owns the replies it makes.
NewVersionCheck::NewVersionCheck(Options options, Preferences& prefs, UpdateHost& host,
                                 QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      prefs_(prefs),
      host_(host),
      network_(std::make_unique<QNetworkAccessManager>()) {}

// Running requests are silenced first, so that nothing writes to the partial file while it is
// removed.
NewVersionCheck::~NewVersionCheck() {
  dropReply(page_reply_, this);
  dropReply(signature_reply_, this);
  dropReply(installer_reply_, this);
  removePartialFile();
}

NewVersionWindow* NewVersionCheck::promptWindow() const { return prompt_.get(); }
DownloadingWindow* NewVersionCheck::downloadingWindow() const { return downloading_.get(); }

int NewVersionCheck::today() const {
  if (options_.today) return options_.today();
  // tm_yday counts from 0, so 1 January gives 1 and 1 February gives 31 + 1 = 32, matching the
  // range 1-366 used by the schedule.
  return localFields(std::time(nullptr)).tm_yday + 1;
}

// Starts an https request, or returns nullptr for an address it refuses; callers must test for
// that, since no signal follows a refusal.
QNetworkReply* NewVersionCheck::get(const QUrl& url, int timeoutMs) {
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
    logMessage(kLogTag, "refused, not an https address: " + url.toString().toStdString());
    return nullptr;
  }
  QNetworkRequest request(url);
  // Under this policy Qt waits at a redirect until redirectAllowed is emitted, which the handler
  // below does after its test.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::UserVerifiedRedirectPolicy);
  // Counts time without any transfer, not the total, so a long download goes on as long as bytes
  // keep arriving.
  request.setTransferTimeout(timeoutMs);
  request.setHeader(QNetworkRequest::UserAgentHeader,
                    QString("Tarnwick/%1").arg(q(options_.runningVersion)));
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  // A list in the options replaces the system's certificate authorities; an empty one keeps them.
  if (!options_.caCertificates.isEmpty()) ssl.setCaCertificates(options_.caCertificates);
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  ssl.setProtocol(QSsl::TlsV1_2OrLater);
  request.setSslConfiguration(ssl);

  QNetworkReply* reply = network_->get(request);
  const QString host = url.host();
  // Redirects stay on https and on the same host.
  connect(reply, &QNetworkReply::redirected, reply, [reply, host](const QUrl& to) {
    if (to.scheme() == QLatin1String("https") && to.host() == host) {
      emit reply->redirectAllowed();
    } else {
      logMessage(kLogTag, "redirect refused: " + to.toString().toStdString());
      reply->abort();
    }
  });
  return reply;
}

// Records the outcome. It runs as soon as a prompt is on screen, not when the user has answered
// it.
void NewVersionCheck::checkFinished(VersionPrompt shown) {
  shown_prompt_ = shown;
  check_done_ = true;
}

// Can be called again at any time: the old result is reset and a page request still running is
// dropped, so its late answer cannot be taken for the new one.
void NewVersionCheck::checkForNewVersion() {
  mandatory_update_ = false;
  check_done_ = false;
  shown_prompt_ = VersionPrompt::None;
  page_.clear();
  dropReply(page_reply_, this);
  page_reply_ = get(QUrl(q(options_.settings.pageUrl)), options_.pageTimeoutMs);
  if (!page_reply_) {
    // Answered like any other check: later, from the event loop.
    QMetaObject::invokeMethod(
        this, [this] { checkFinished(VersionPrompt::None); }, Qt::QueuedConnection);
    return;
  }
  collect(page_reply_, page_, kPageLimit, &NewVersionCheck::pageFinished);
}

// The buffer is captured by reference and must outlive the reply, which is why callers pass
// members. Going over the limit aborts the reply, and that leads to the finished handler with an
// error set.
void NewVersionCheck::collect(QNetworkReply* reply, QByteArray& into, qint64 limit,
                              void (NewVersionCheck::*finished)(QNetworkReply*)) {
  // A short answer is kept in memory; one longer than the limit is cut off.
  connect(reply, &QNetworkReply::readyRead, this, [reply, &into, limit] {
    into += reply->readAll();
    if (into.size() > limit) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, finished] { (this->*finished)(reply); });
}

void NewVersionCheck::pageFinished(QNetworkReply* reply) {
  reply->deleteLater();
  page_reply_.clear();
  if (reply->error() != QNetworkReply::NoError) {
    // No network, no host, a refused certificate or redirect: nothing shown.
    logMessage(kLogTag, reply->errorString().toStdString());
    checkFinished(VersionPrompt::None);
    return;
  }
  // Bytes may still be waiting when finished arrives; because they can push the page past the
  // limit, the size is tested once more below.
  page_ += reply->readAll();
  const std::optional<VersionPage> page =
      page_.size() <= kPageLimit
          ? parseVersionPage(std::string_view(page_.constData(), static_cast<size_t>(page_.size())))
          : std::nullopt;
  // The parsed result holds its own string, so the page can be let go here.
  page_.clear();
  if (!page) {
    checkFinished(VersionPrompt::None);
    return;
  }
  VersionCheckState state;
  state.runningVersion = options_.runningVersion;
  state.interval = prefs_.version_check_interval;
  state.lastShownDay = prefs_.version_check_doy;
  state.today = today();
  state.mandatoryRebuild = host_.mandatoryRebuild();
  state.host = options_.settings.host;
  const VersionDecision decision = decideVersionPrompt(*page, state);
  // Tests the version rather than the prompt: if a decision names a version without a window, the
  // version and its rebuild request are still recorded.
  if (!decision.version.empty()) {
    new_version_string_ = decision.version;
    if (decision.requiresRebuild && !host_.mandatoryRebuild()) host_.setMandatoryRebuild();
  }
  // Remembered beyond the prompt: the download steps read it to choose between quitting and going
  // on.
  mandatory_update_ = decision.prompt == VersionPrompt::Mandatory;
  // The prompt is shown with show(), not exec(), so this returns at once and the check is finished
  // while the window is still open.
  if (decision.prompt != VersionPrompt::None) showPrompt(decision);
  checkFinished(decision.prompt);
}

void NewVersionCheck::showPrompt(const VersionDecision& decision) {
  const auto kind = decision.prompt == VersionPrompt::Mandatory
                        ? NewVersionWindow::Kind::Mandatory
                        : NewVersionWindow::Kind::NewVersion;
  prompt_ = std::make_unique<NewVersionWindow>(kind, q(decision.text), host_.dialogParent());
  prompt_->setWindowModality(Qt::ApplicationModal);
  NewVersionWindow* window = prompt_.get();
  // The window is hidden, not destroyed, because it is still sending this signal and promptDone()
  // reads its kind.
  connect(window, &NewVersionWindow::downloadClicked, this, [this, window] {
    download_running_ = true;
    window->hide();
    promptDone();
    downloadNewVersion();
  });
  connect(window, &NewVersionWindow::learnMoreClicked, this, [this] {
    // Only the compiled-in site, whatever the page said.
    host_.openUrl(QUrl(q(options_.settings.learnMoreUrl)));
  });
  connect(window, &NewVersionWindow::cancelClicked, this, [this, window] {
    // A mandatory update cannot be declined: Cancel quits the program, and no day is recorded.
    if (window->kind() == NewVersionWindow::Kind::Mandatory) {
      window->hide();
      host_.quitForUpdate();
      return;
    }
    download_running_ = false;
    window->hide();
    promptDone();
  });
  window->show();
  window->raise();
  window->activateWindow();
}

void NewVersionCheck::promptDone() {
  // The new-version window counts as shown today; the mandatory window comes
  // back at every launch.
  if (prompt_ && prompt_->kind() == NewVersionWindow::Kind::NewVersion) {
    // With the daily interval, a window answered on day 32 stores 32 and is not due again on that
    // day. It is stored on the answer, so a window left open when the program ends does not count.
    prefs_.version_check_doy = today();
    host_.writePreferences();
  }
}

// Begins with the signature, which is small. The single null test below covers three cases: an
// unusable key, no download folder, and an address refused by get().
void NewVersionCheck::downloadNewVersion() {
  const UpdateSettings& s = options_.settings;
  signature_.clear();
  if (isUsablePublicKey(s.publicKeyHex) && !options_.downloadFolder.isEmpty())
    signature_reply_ = get(QUrl(q(s.signatureUrl)), options_.pageTimeoutMs);
  if (!signature_reply_) {
    // Without the maker's key, a signature or a folder nothing is fetched.
    host_.showMessage("Download failed", q(contactText(s.supportAddress)));
    if (mandatory_update_) {
      host_.quitForUpdate();
      return;
    }
    download_running_ = false;
    emit downloadFinished(false);
    return;
  }
  collect(signature_reply_, signature_, kSignatureLimit, &NewVersionCheck::signatureFinished);
}

void NewVersionCheck::signatureFinished(QNetworkReply* reply) {
  reply->deleteLater();
  signature_reply_.clear();
  signature_ += reply->readAll();
  const QString url = reply->url().toString();
  // The length must match exactly: a 64-byte signature sent as 128 hex digits is refused, and so
  // is an error page.
  if (reply->error() != QNetworkReply::NoError ||
      signature_.size() != static_cast<qint64>(kSignatureBytes)) {
    logMessage(kLogTag, "no usable signature: " + reply->errorString().toStdString());
    downloadFailed(url);
    return;
  }

  const std::string partial = createDownloadFile(options_.downloadFolder.toStdString());
  auto file = std::make_unique<QFile>(q(partial));
  if (partial.empty() || !file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    // The file was created but could not be opened, so it is removed here; download_file_ is not
    // set yet and removePartialFile() would not find it.
    if (!partial.empty()) QFile::remove(q(partial));
    logMessage(kLogTag, "cannot write in " + options_.downloadFolder.toStdString());
    host_.showMessage("Download failed", q(contactText(options_.settings.supportAddress)));
    endDownload();
    return;
  }
  // Set only once the file is open, so a non-null download_file_ means a partial file that can be
  // written and must be cleaned up.
  download_file_ = std::move(file);
  download_bytes_received_ = 0;
  // -1 stands for an unknown length.
  download_expected_ = -1;
  installer_reply_ = get(QUrl(q(options_.settings.installerUrl)), options_.downloadTimeoutMs);
  if (!installer_reply_) {
    downloadFailed(q(options_.settings.installerUrl));
    return;
  }
  QNetworkReply* installer = installer_reply_;
  connect(installer, &QNetworkReply::metaDataChanged, this, [this, installer] {
    const int status = installer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The signal can come for a redirect as well: a 302 is passed over and the 200 after it opens
    // the window. An error status opens none, so downloadFailed() can end the download by itself.
    if (downloading_shown_ || status < 200 || status > 299) return;
    // The first response: the downloading window replaces the others.
    downloading_shown_ = true;
    download_bytes_received_ = 0;
    const QVariant length = installer->header(QNetworkRequest::ContentLengthHeader);
    download_expected_ = length.isValid() ? length.toLongLong() : -1;
    host_.hideWindowsForDownload();
    // Created once and reused by later downloads; connecting again each time would run
    // canceldownload() several times for one click.
    if (!downloading_) {
      downloading_ = std::make_unique<DownloadingWindow>(host_.dialogParent());
      connect(downloading_.get(), &DownloadingWindow::cancelClicked, this,
              &NewVersionCheck::canceldownload);
    }
    downloading_->setTitleText(q(downloadingTitle(new_version_string_)));
    downloading_->setAmountText(q(downloadAmountText(0, download_expected_)));
    downloading_->setProgress(0);
    downloading_->show();
    downloading_->raise();
    downloading_->activateWindow();
  });
  connect(installer, &QNetworkReply::readyRead, this, &NewVersionCheck::installerReadyRead);
  connect(installer, &QNetworkReply::finished, this, &NewVersionCheck::installerFinished);
}

void NewVersionCheck::installerReadyRead() {
  if (!installer_reply_ || !download_file_) return;
  const QByteArray data = installer_reply_->readAll();
  // The limit is tested before writing, so the file on disk does not grow past kMaxInstallerBytes.
  // A short write counts as a failure too.
  if (download_bytes_received_ + data.size() > kMaxInstallerBytes ||
      download_file_->write(data) != data.size()) {
    logMessage(kLogTag, "installer too large or not writable");
    // Aborting a running transfer leads to installerFinished(), which reports the error; nothing
    // more may be done with this data here.
    installer_reply_->abort();
    return;
  }
  download_bytes_received_ += data.size();
  if (!downloading_) return;
  downloading_->setAmountText(q(downloadAmountText(download_bytes_received_, download_expected_)));
  // Keeps out a zero or unknown length, for which the bar stays at 0 and the amount text alone
  // moves. With 5,000,000 of 20,000,000 bytes the bar gets 25.
  if (download_expected_ > 0)
    downloading_->setProgress(static_cast<float>(download_bytes_received_) /
                              static_cast<float>(download_expected_) * 100.0f);
}

void NewVersionCheck::installerFinished() {
  QNetworkReply* reply = installer_reply_;
  if (!reply) return;
  // Takes the last bytes. This must come before the pointer is cleared, since installerReadyRead()
  // reads through it.
  installerReadyRead();
  reply->deleteLater();
  installer_reply_.clear();
  if (reply->error() != QNetworkReply::NoError) {
    logMessage(kLogTag, "installer: " + reply->errorString().toStdString());
    downloadFailed(reply->url().toString());
    return;
  }
  const QString tempPath = download_file_->fileName();
  // Closing flushes what QFile still buffers; the verification is given a path and must find the
  // whole installer there.
  download_file_->close();
  const SignatureStatus status = verifyInstallerSignature(
      tempPath.toStdString(),
      std::string_view(signature_.constData(), static_cast<size_t>(signature_.size())),
      options_.settings.publicKeyHex);
  if (status != SignatureStatus::Verified) {
    // Nothing unverified stays on disk or is opened.
    logMessage(kLogTag, "installer signature does not verify; deleted");
    removePartialFile();
    host_.showMessage("Download not verified",
                      q(unverifiedDownloadText(new_version_string_) + "\n" +
                        contactText(options_.settings.supportAddress)));
    endDownload();
    return;
  }
  const std::string installed =
      publishInstaller(tempPath.toStdString(), options_.downloadFolder.toStdString(),
                       installerFileName(options_.settings.installerUrl));
  if (installed.empty()) {
    removePartialFile();
    host_.showMessage("Download failed", q(contactText(options_.settings.supportAddress)));
    endDownload();
    return;
  }
  // Forgetting the file keeps a later removePartialFile(), such as the one in the destructor, from
  // deleting at that path.
  download_file_.reset();
  download_running_ = false;
  if (downloading_) downloading_->hide();
  // The installer is opened before the program is asked to quit, and listeners hear of the success
  // in between.
  host_.openUrl(QUrl::fromLocalFile(q(installed)));
  emit downloadFinished(true);
  host_.quitForUpdate();
}

void NewVersionCheck::downloadFailed(const QString& failingUrl) {
  host_.showMessage(QString("Download failed for %1").arg(failingUrl),
                    q(contactText(options_.settings.supportAddress)));
  // With the downloading window up the user ends it with Cancel; before it
  // came up there is nothing to wait for.
  if (!downloading_shown_) {
    // If the signature step failed there is no partial file yet, and this does nothing.
    removePartialFile();
    endDownload();
  }
}

// Also ends a download that had already failed with the window up: the replies are null by then,
// so just the file and the state are cleaned up.
void NewVersionCheck::canceldownload() {
  dropReply(signature_reply_, this);
  dropReply(installer_reply_, this);
  removePartialFile();
  endDownload();
}

void NewVersionCheck::endDownload() {
  download_running_ = false;
  if (downloading_) downloading_->hide();
  // Read before the flag is cleared; it tells whether hideWindowsForDownload() was called and has
  // to be undone.
  const bool windowsWereHidden = downloading_shown_;
  downloading_shown_ = false;
  emit downloadFinished(false);
  if (mandatory_update_) {
    host_.quitForUpdate();
    return;
  }
  if (windowsWereHidden) host_.restoreWindowsAfterCancel();
  host_.writePreferences();
}

void NewVersionCheck::removePartialFile() {
  if (!download_file_) return;
  // The path is copied first because reset() destroys the object that knows it, and the file is
  // closed first because Windows does not delete an open file.
  const QString path = download_file_->fileName();
  download_file_->close();
  download_file_.reset();
  QFile::remove(path);
}

}  // namespace tarnwick
