#pragma once

#include <QMainWindow>

#include <array>

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tarnwick {

class SessionTableModel;
namespace replayer {
class ReplayerPane;
}

// The main window: the session list and the hand list on the left, the five
// panes (replayer, graph, statistics, analysis, results) as tabs on the
// right, the chat text as a dock and the table message on the status line.
// It only draws and forwards; WickController decides.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  enum Pane { ReplayerPane, GraphPane, StatisticsPane, AnalysisPane, ResultsPane, PaneCount };

  explicit MainWindow(QWidget* parent = nullptr);

  // Shows `text` (several lines) as the table message, as plain text.
  void setTableMessage(const QString& text);
  QString tableMessage() const;
  void setTableBannerMessage(const QString& text);
  QString tableBannerMessage() const;

  SessionTableModel* sessionModel() const { return session_model_; }

  // Outlets that the controller drives.
  QLineEdit* session_field = nullptr;
  QProgressBar* session_search_progress = nullptr;
  QTableView* session_table = nullptr;
  QLineEdit* search_field = nullptr;
  QTableView* search_table = nullptr;
  QTabWidget* statistics_window_tabview = nullptr;
  // The replayer pane: the table with its status line and banner.
  replayer::ReplayerPane* replayer_pane = nullptr;
  QLabel* handselection = nullptr;
  QToolButton* playback_prev_session = nullptr;  // playback_session_control segment 0
  QToolButton* playback_next_session = nullptr;  // playback_session_control segment 1
  QDockWidget* textchatdrawer = nullptr;

  QAction* showpreferences_action = nullptr;
  QAction* newfiles_action = nullptr;
  QAction* newfolder_action = nullptr;
  QAction* saveskippedsessions_action = nullptr;
  QAction* rebuildskipped_action = nullptr;
  QAction* rebuild_action = nullptr;
  QAction* quit_action = nullptr;
  QAction* textchat_option = nullptr;
  // View menu: the table's theme (data = theme id) and the four-colour deck.
  std::array<QAction*, 4> theme_item{};
  QActionGroup* themes = nullptr;
  QAction* four_color_suits_option = nullptr;
  QAction* hud_option = nullptr;
  QAction* hud_control_option = nullptr;

 signals:
  // The user closed the window (it hides itself; the controller decides
  // what follows).
  void closeRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* buildReplayerPane();
  SessionTableModel* session_model_ = nullptr;
};

}  // namespace tarnwick
