// Opening a module file as the host does: by path, checking both exports.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "host/standin_host.h"

namespace standin {
namespace {

#ifdef _WIN32
std::string last_error_text() {
  char* text = nullptr;
  const DWORD code = GetLastError();
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string why = text ? text : "error " + std::to_string(code);
  LocalFree(text);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
  return why;
}

// A UTF-8 path as Windows wants it: wide characters, backslashes.
std::wstring windows_path(const std::string& path) {
  const int count = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(count > 0 ? static_cast<std::size_t>(count) : 1, L'\0');
  if (count > 0) MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), count);
  wide.resize(wide.size() - 1);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

// The usual search order finds the DLLs the module imports: libmx.dll and
// libmex.dll beside the host's program (or on the PATH), as dlopen finds
// them through the program's library path.
void* open_library(const std::string& path) { return LoadLibraryW(windows_path(path).c_str()); }
void* find_symbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void close_library(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
std::string open_error() { return last_error_text(); }
#else
void* open_library(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* find_symbol(void* handle, const char* name) { return dlsym(handle, name); }
void close_library(void* handle) { dlclose(handle); }
std::string open_error() {
  const char* why = dlerror();
  return why ? why : "unknown error";
}
#endif

}  // namespace

ModuleFile::ModuleFile(const std::string& path) : path_(path) {
  handle_ = open_library(path);
  if (handle_ == nullptr) {
    throw std::runtime_error("cannot open module " + path + ": " + open_error());
  }
  entry_ = reinterpret_cast<MexFunction>(find_symbol(handle_, "mexFunction"));
  version_ = reinterpret_cast<VersionFunction>(find_symbol(handle_, "mexfilerequiredapiversion"));
  if (entry_ == nullptr || version_ == nullptr) {
    close_library(handle_);
    throw std::runtime_error("module " + path + " does not export " +
                             (entry_ == nullptr ? "mexFunction" : "mexfilerequiredapiversion"));
  }
}

ModuleFile::~ModuleFile() { close_library(handle_); }

VersionReport read_version(const ModuleFile& module) {
  VersionReport report;
  module.version()(&report.release, &report.target_api);
  return report;
}

}  // namespace standin
