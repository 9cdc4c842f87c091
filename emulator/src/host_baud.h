#pragma once
// The baud rate the host has set on the slave side of a pseudo-terminal, read
// from the master (both ends share one set of line settings). Its own file:
// <asm/termbits.h> clashes with <termios.h>.
namespace emulator {

// 0 when the line settings cannot be read.
int HostBaudRate(int masterFd);

}  // namespace emulator
