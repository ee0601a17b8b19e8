#pragma once

// The windows of the new-version check: the new-version window (Download,
// Learn More, Cancel), the mandatory-update window (Download, Learn More,
// Quit) and the downloading window with its progress and Cancel. They show
// text only as plain text and decide nothing: NewVersionCheck drives them.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarnwick {

class NewVersionWindow : public QDialog {
  Q_OBJECT
 public:
  enum class Kind { NewVersion, Mandatory };
  NewVersionWindow(Kind kind, const QString& text, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  QString text() const;

  QPushButton* downloadButton() const { return download_; }
  QPushButton* learnMoreButton() const { return learnMore_; }
  QPushButton* cancelButton() const { return cancel_; }

 signals:
  void downloadClicked();
  void learnMoreClicked();
  void cancelClicked();

 protected:
  void reject() override;  // Escape and the close box act as Cancel

 private:
  Kind kind_;
  QLabel* text_ = nullptr;
  QPushButton* download_ = nullptr;
  QPushButton* learnMore_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

class DownloadingWindow : public QDialog {
  Q_OBJECT
 public:
  explicit DownloadingWindow(QWidget* parent = nullptr);

  void setTitleText(const QString& text);
  void setAmountText(const QString& text);
  void setProgress(double percent);  // 0-100

  QString titleText() const;
  QString amountText() const;
  int progress() const;
  QPushButton* cancelButton() const { return cancel_; }

 signals:
  void cancelClicked();

 protected:
  void reject() override;

 private:
  QLabel* title_ = nullptr;
  QLabel* amount_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tarnwick
