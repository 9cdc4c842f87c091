// The toolkit's floor for the start-up benchmark: a Qt Widgets program that
// shows one empty window of Atrelle's size and does nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Empty Qt window");
  window.resize(338, 260);
  window.show();
  return app.exec();
}
