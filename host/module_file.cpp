// Opening a module file as the host does: by path, checking both exports.
#include <dlfcn.h>

#include "host/standin_host.h"

namespace standin {

ModuleFile::ModuleFile(const std::string& path) : path_(path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    throw std::runtime_error("cannot open module " + path + ": " + (why ? why : "unknown error"));
  }
  entry_ = reinterpret_cast<MexFunction>(dlsym(handle_, "mexFunction"));
  version_ = reinterpret_cast<VersionFunction>(dlsym(handle_, "mexfilerequiredapiversion"));
  if (entry_ == nullptr || version_ == nullptr) {
    dlclose(handle_);
    throw std::runtime_error("module " + path + " does not export " +
                             (entry_ == nullptr ? "mexFunction" : "mexfilerequiredapiversion"));
  }
}

ModuleFile::~ModuleFile() { dlclose(handle_); }

VersionReport read_version(const ModuleFile& module) {
  VersionReport report;
  module.version()(&report.release, &report.target_api);
  return report;
}

}  // namespace standin
