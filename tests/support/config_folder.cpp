/*
 * Makes the folder tree, then repoints the environment variable and installs the device roots; the
 * destructor undoes this in reverse, so the lifetimes of two instances must nest.
 */
#include "support/config_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace registry::testing {

ConfigFolder::ConfigFolder() {
  char dir[] = "/tmp/vantrel-test-XXXXXX";
  if (!mkdtemp(dir)) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  home_ = dir;
  roots_ = {home_ + "/vantrel", home_ + "/sys", home_ + "/dev"};
  std::filesystem::create_directories(roots_.config + "/ports");
  std::filesystem::create_directories(roots_.sysfs + "/class/tty");
  std::filesystem::create_directories(roots_.dev);
  if (const char* old = getenv("XDG_CONFIG_HOME")) savedXdg_ = old;
  setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
  installed_.emplace(roots_);
}

ConfigFolder::~ConfigFolder() {
  installed_.reset();
  // A variable that was set but empty is restored as empty, not unset.
  if (savedXdg_)
    setenv("XDG_CONFIG_HOME", savedXdg_->c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  std::error_code ignored;
  // The error_code overload reports failure without throwing out of the destructor.
  std::filesystem::remove_all(home_, ignored);
}

}  // namespace registry::testing
