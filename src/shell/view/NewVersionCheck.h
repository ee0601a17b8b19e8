#pragma once

// The new-version check over the network. At launch it asks the maker's home
// page for the newest version without holding the launch up; when a newer
// one is there it shows the mandatory-update window or, once a day or once
// a week, the new-version window. Download fetches the installer and its
// detached signature, and the installer is opened only when the signature
// verifies against the maker's public key; otherwise the file is deleted and
// the user told. Everything goes over HTTPS with the peer verified; a
// redirect to another scheme or host is refused; an unreachable host, a
// malformed page or a version that is not newer end the check silently.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>

#include "shell/VersionCheck.h"

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QWidget;

namespace tarnwick {

struct Preferences;
class NewVersionWindow;
class DownloadingWindow;

// What the check needs of the rest of the program.
class UpdateHost {
 public:
  virtual ~UpdateHost() = default;
  virtual QWidget* dialogParent() { return nullptr; }
  // While the installer downloads, the main window and the panels are put
  // away; a cancelled download brings them back.
  virtual void hideWindowsForDownload() {}
  virtual void restoreWindowsAfterCancel() {}
  // The page asks for a database rebuild (unless one is already required).
  virtual bool mandatoryRebuild() const { return false; }
  virtual void setMandatoryRebuild() {}
  virtual void writePreferences() {}
  // The orderly quit with exit status 0: a mandatory update refused, or the
  // verified installer opened.
  virtual void quitForUpdate() {}
  // Opens a web address or a file with the desktop's handler.
  virtual bool openUrl(const QUrl& url);
  // A message box, plain text.
  virtual void showMessage(const QString& title, const QString& text);
};

class NewVersionCheck : public QObject {
  Q_OBJECT
 public:
  struct Options {
    UpdateSettings settings;
    std::string runningVersion;
    // The certificates the check trusts; empty: the system's.
    QList<QSslCertificate> caCertificates;
    // The folder the installer goes to (see installerFolder()).
    QString downloadFolder;
    // Today's day of the year, 1-366; the local date when not set.
    std::function<int()> today;
    int pageTimeoutMs = 15000;
    int downloadTimeoutMs = 180000;
  };

  NewVersionCheck(Options options, Preferences& prefs, UpdateHost& host, QObject* parent = nullptr);
  ~NewVersionCheck() override;

  // Starts the check and returns at once.
  void checkForNewVersion();

  // The window shown, if any (tests drive them).
  NewVersionWindow* promptWindow() const;
  DownloadingWindow* downloadingWindow() const;
  bool downloadRunning() const { return download_running_; }
  bool mandatoryUpdate() const { return mandatory_update_; }
  // The last check was answered (or ended without an answer), and what it
  // showed.
  bool checkDone() const { return check_done_; }
  VersionPrompt shownPrompt() const { return shown_prompt_; }
  const std::string& newVersionString() const { return new_version_string_; }

 signals:
  // The download ended: opened (verified), or not.
  void downloadFinished(bool opened);

 private:
  void checkFinished(VersionPrompt shown);
  QNetworkReply* get(const QUrl& url, int timeoutMs);
  void collect(QNetworkReply* reply, QByteArray& into, qint64 limit,
               void (NewVersionCheck::*finished)(QNetworkReply*));
  void pageFinished(QNetworkReply* reply);
  void showPrompt(const VersionDecision& decision);
  void promptDone();
  void downloadNewVersion();
  void signatureFinished(QNetworkReply* reply);
  void installerReadyRead();
  void installerFinished();
  void canceldownload();
  void downloadFailed(const QString& failingUrl);
  void endDownload();
  void removePartialFile();
  int today() const;

  Options options_;
  Preferences& prefs_;
  UpdateHost& host_;
  std::unique_ptr<QNetworkAccessManager> network_;
  QPointer<QNetworkReply> page_reply_;
  QPointer<QNetworkReply> signature_reply_;
  QPointer<QNetworkReply> installer_reply_;
  std::unique_ptr<NewVersionWindow> prompt_;
  std::unique_ptr<DownloadingWindow> downloading_;
  std::unique_ptr<QFile> download_file_;
  QByteArray page_;
  QByteArray signature_;

  std::string new_version_string_;
  bool mandatory_update_ = false;
  bool check_done_ = false;
  VersionPrompt shown_prompt_ = VersionPrompt::None;
  bool download_running_ = false;
  bool downloading_shown_ = false;
  qint64 download_bytes_received_ = 0;
  qint64 download_expected_ = -1;
};

}  // namespace tarnwick
