/*
 * Builds a throwaway device tree on disk. Device makes a device folder and returns its full path,
 * which BindDriver and Tty then take to hang links on. Objects keep only paths, so the const
 * methods still change the disk.
 */
#include "support/fake_roots.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace comm::testing {

namespace fs = std::filesystem;

FakeRoots::FakeRoots(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
  // mkdtemp overwrites the X's in place, so `pattern` is the real folder name only after this
  // call.
  if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  root_ = pattern;
  roots_ = {root_ + "/config", root_ + "/sys", root_ + "/dev"};
  fs::create_directories(roots_.config + "/ports");
  fs::create_directories(roots_.sysfs + "/class/tty");
  fs::create_directories(roots_.dev);
}

FakeRoots::~FakeRoots() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string FakeRoots::Device(const std::string& path, const Attributes& attributes) const {
  std::string dir = roots_.sysfs + "/devices/" + path;
  fs::create_directories(dir);
  for (const auto& [name, value] : attributes) std::ofstream(dir + "/" + name) << value << "\n";
  return dir;
}

std::string FakeRoots::UsbDevice(const std::string& path, const Attributes& attributes) const {
  return Device("pci0000:00/0000:00:14.0/" + path, attributes);
}

void FakeRoots::BindDriver(const std::string& deviceDir, const std::string& bus,
                           const std::string& driver) const {
  std::string target = roots_.sysfs + "/bus/" + bus + "/drivers/" + driver;
  fs::create_directories(target);
  fs::create_directories(deviceDir);
  // The link is relative to the device folder: from devices/usb1 it reads
  // ../../bus/<bus>/drivers/<driver>. An existing link makes create_symlink throw, so a device can
  // be bound once.
  fs::create_symlink(fs::relative(target, deviceDir), deviceDir + "/driver");
}

void FakeRoots::Tty(const std::string& tty, const std::string& deviceDir, int type) const {
  std::string dir = roots_.sysfs + "/class/tty/" + tty;
  fs::create_directories(dir);
  if (!deviceDir.empty()) {
    fs::create_directories(deviceDir);
    fs::create_symlink(fs::relative(deviceDir, dir), dir + "/device");
  }
  if (type >= 0) std::ofstream(dir + "/type") << type << "\n";
}

void FakeRoots::RemoveTty(const std::string& tty) const {
  // remove_all deletes the device link itself without following it, which keeps the device folder.
  fs::remove_all(roots_.sysfs + "/class/tty/" + tty);
}

}  // namespace comm::testing
