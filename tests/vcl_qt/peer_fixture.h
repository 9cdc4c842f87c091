#pragma once
// One QApplication per test binary (Qt allows no second one); a fresh
// application object and forms per test.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include "ControlPeer.h"
#include "QtWidgetSet.h"
#include "vcl/vcl.h"

namespace vcl::qt::testing {

// Where the widget set of this binary writes its geometry file.
const QString& GeometryPath();

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A form registered with the application; its peers exist at once.
  TForm* NewForm(const char* name, int width = 300, int height = 200);
  // A control made after its form's peers (the peer comes with SetParent).
  template <class T>
  T* Add(TWinControl* parent, const char* name, int left, int top, int width, int height) {
    auto* c = new T(parent->ParentForm() ? static_cast<TComponent*>(parent->ParentForm()) : parent);
    c->SetName(name);
    c->SetBounds(left, top, width, height);
    c->SetParent(parent);
    return c;
  }
  template <class W = QWidget>
  static W* WidgetOf(const TControl* c) {
    // A form's window is made at its first Show; tests look at it sooner.
    if (TCustomForm* form = c ? c->ParentForm() : nullptr) form->EnsurePeers();
    ControlPeer* peer = ControlPeer::Of(c);
    return peer ? dynamic_cast<W*>(peer->widget()) : nullptr;
  }
  // Lets Qt deliver what is pending (paint, resize, deferred deletes).
  void Pump();

  static QtWidgetSet& Ws();
  TApplication* app = nullptr;

 private:
  // Every wait of these tests runs Qt's events, so this bounds them all
  // (a message box nobody answers would otherwise wait for ever).
  QTimer watchdog_;
};

}  // namespace vcl::qt::testing
