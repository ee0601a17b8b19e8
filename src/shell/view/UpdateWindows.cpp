/*
 * Builds the two dialogs of the update check and turns clicks into signals. Neither dialog closes
 * itself: buttons, Escape and the close box just emit, and the window stays up until its owner
 * hides or destroys it. Labels and buttons are children of their dialog, so Qt deletes them with
 * it. The object names set here let a widget be found by name.
 */
#include "shell/view/UpdateWindows.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace tarnwick {

namespace {

// Plain text format keeps any markup in the text from being interpreted, so tags appear as typed.
// The parent owns the label.
QLabel* plainLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// The fixed width, 48 + 8 = 56 pixels, keeps the icon column from growing when the dialog is
// widened.
QLabel* iconLabel(QWidget* parent) {
  auto* icon = new QLabel(parent);
  const int size = 48;
  icon->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size));
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  icon->setFixedWidth(size + 8);
  return icon;
}

}  // namespace

// Both kinds share one layout; the kind picks the object names, the title and whether the refusing
// button reads Quit or Cancel. That button emits cancelClicked in either case, so the receiver has
// to look at the kind.
NewVersionWindow::NewVersionWindow(Kind kind, const QString& text, QWidget* parent)
    : QDialog(parent), kind_(kind) {
  setObjectName(kind == Kind::Mandatory ? "mandatory_window" : "new_version_window");
  setWindowTitle(kind == Kind::Mandatory ? "Tarnwick Update Required" : "Tarnwick Update");
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setSpacing(16);
  auto* row = new QHBoxLayout;
  row->setSpacing(14);
  row->addWidget(iconLabel(this));
  text_ = plainLabel(this, kind == Kind::Mandatory ? "mandatory_text" : "new_version_text");
  text_->setText(text);
  text_->setMinimumWidth(340);
  row->addWidget(text_, 1);
  layout->addLayout(row);

  auto* buttons = new QHBoxLayout;
  learnMore_ = new QPushButton("Learn More", this);
  learnMore_->setObjectName(kind == Kind::Mandatory ? "mandatory_learn_more"
                                                    : "new_version_learn_more");
  // In a dialog an auto-default button becomes the default when it gets the focus. Switching that
  // off here and on the cancel button keeps Enter on Download.
  learnMore_->setAutoDefault(false);
  cancel_ = new QPushButton(kind == Kind::Mandatory ? "Quit" : "Cancel", this);
  cancel_->setObjectName(kind == Kind::Mandatory ? "mandatory_cancel" : "new_version_cancel");
  cancel_->setAutoDefault(false);
  download_ = new QPushButton("Download", this);
  download_->setObjectName(kind == Kind::Mandatory ? "mandatory_download" : "new_version_download");
  download_->setDefault(true);
  buttons->addWidget(learnMore_);
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(download_);
  layout->addLayout(buttons);

  connect(download_, &QPushButton::clicked, this, &NewVersionWindow::downloadClicked);
  connect(learnMore_, &QPushButton::clicked, this, &NewVersionWindow::learnMoreClicked);
  connect(cancel_, &QPushButton::clicked, this, &NewVersionWindow::cancelClicked);
}

QString NewVersionWindow::text() const { return text_->text(); }

// The base class is not called, since QDialog::reject() would hide the window before the owner has
// decided what cancelling means.
void NewVersionWindow::reject() { emit cancelClicked(); }

DownloadingWindow::DownloadingWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("downloading_window");
  setWindowTitle("Tarnwick Update");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setSpacing(10);
  title_ = plainLabel(this, "downloading_window_text");
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("downloading_window_progress");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setMinimumWidth(360);
  amount_ = plainLabel(this, "downloading_window_time");
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("downloading_window_cancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  layout->addWidget(title_);
  layout->addWidget(progress_);
  layout->addWidget(amount_);
  layout->addLayout(buttons);
  connect(cancel_, &QPushButton::clicked, this, &DownloadingWindow::cancelClicked);
}

void DownloadingWindow::setTitleText(const QString& text) { title_->setText(text); }
void DownloadingWindow::setAmountText(const QString& text) { amount_->setText(text); }
// Out-of-range values are clamped and fractions cut off: 99.9 shows as 99 and 130 as 100, so the
// bar is full only from 100 percent on.
void DownloadingWindow::setProgress(double percent) {
  progress_->setValue(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
}
QString DownloadingWindow::titleText() const { return title_->text(); }
QString DownloadingWindow::amountText() const { return amount_->text(); }
int DownloadingWindow::progress() const { return progress_->value(); }

// As in NewVersionWindow, the dialog stays visible until the owner reacts to the signal.
void DownloadingWindow::reject() { emit cancelClicked(); }

}  // namespace tarnwick
