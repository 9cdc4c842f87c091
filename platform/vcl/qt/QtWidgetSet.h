#pragma once
// The Qt 6 Widgets widget set: creates a peer per control, mirrors the
// model's changes into it, and runs Qt's events only inside the model's loop.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <set>
#include <vector>

#include "vcl/WidgetSet.h"

class QAbstractEventDispatcher;
class QLabel;

namespace vcl::qt {

class ControlPeer;

// A message box's text and its second line (null when it has none).
QLabel* TextLabel(QMessageBox* box);
QLabel* DetailLabel(QMessageBox* box);

class QtWidgetSet : public WidgetSet {
 public:
  QtWidgetSet(int& argc, char** argv);
  ~QtWidgetSet() override;
  static QtWidgetSet* Instance() { return instance_; }

  void CreatePeers(TCustomForm* form) override;
  void DestroyPeer(TControl* control) override;
  void Changed(TControl* control, Prop what) override;
  void ApplicationTitleChanged(const String& title) override;
  void ApplicationIconChanged(const String& name) override;
  bool OpenMessageBox(const MessageBoxRequest& request, std::function<void(int)> answered) override;
  void ProcessEvents() override;
  void WaitForEvents(std::optional<std::int64_t> timeoutMs) override;
  void Wake() override;
  bool WatchReadable(int fd, std::function<void()> ready) override;

  // The message boxes open now, oldest first (tests answer them).
  std::vector<QMessageBox*> OpenBoxes() const;
  // Marks the geometry file due (no-op unless VCL_GEOMETRY_FILE is set).
  void NoteScreenChanged();
  void WriteGeometryNow();

 private:
  void CreateTree(TControl* control, QWidget* parent);
  static ControlPeer* NewPeer(TControl* control, QWidget* parent);
  void StackGraphicControlsBelow(TWinControl* parent);
  void FocusChanged(QWidget* now);

  static QtWidgetSet* instance_;
  std::unique_ptr<QApplication> app_;
  QAbstractEventDispatcher* dispatcher_ = nullptr;
  QTimer waitTimer_;
  QString geometryPath_;
  QTimer geometryTimer_;
  std::vector<QPointer<QMessageBox>> boxes_;
  // Parents with a child whose widgets were made after its siblings'.
  std::set<const TWinControl*> lazyParents_;
  std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;
};

}  // namespace vcl::qt
