// QSerialPort as a reader for the port benchmark: readyRead, readAll.
#include <QCoreApplication>
#include <QSerialPort>
#include <cstdio>

#include "ack.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench::ReaderArgs args = bench::ParseReaderArgs(argc, argv, 1);
  QSerialPort port;
  port.setPortName(QString::fromLocal8Bit(args.tty));
  if (!port.open(QIODevice::ReadWrite)) {
    std::fprintf(stderr, "open %s: %s\n", args.tty, qPrintable(port.errorString()));
    return 1;
  }
  port.setBaudRate(115200);
  bench::Tally tally(args);
  QObject::connect(&port, &QSerialPort::readyRead, [&] {
    QByteArray data = port.readAll();
    if (!data.isEmpty() && tally.Got(static_cast<size_t>(data.size()))) app.quit();
  });
  bench::Say("ready");
  return app.exec();
}
