// The idle peer for the CPU figure: a Qt window with a QSerialPort open on
// the given device, reading whatever comes (nothing, when idle).
#include <QApplication>
#include <QLabel>
#include <QSerialPort>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  QSerialPort port(QString::fromLocal8Bit(argv[1]));
  port.setBaudRate(115200);
  port.setFlowControl(QSerialPort::HardwareControl);
  if (!port.open(QIODevice::ReadWrite)) return 1;
  port.setDataTerminalReady(true);
  QObject::connect(&port, &QSerialPort::readyRead, [&] { port.readAll(); });
  port.write(QByteArray("\xFF\x00", 2));
  QLabel window("idle QSerialPort peer");
  window.resize(540, 400);
  window.show();
  return app.exec();
}
