// Every module file as a host sees it: its version report and the host
// libraries it needs. (Its exports and imports are checked by
// scripts/check_module_files.py, the test module_files.)
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/standin_host.h"
#include "testkit/files.h"
#include "tintora_modules.h"

namespace {

std::string run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  char buffer[4096];
  for (std::size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, got);
  return text;
}

// Names of the dynamic symbols a file defines, or the ones it needs from elsewhere.
std::set<std::string> dynamic_symbols(const std::string& path, const char* which) {
  std::istringstream lines(run("nm -D " + std::string(which) + " '" + path + "'"));
  std::set<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    if (!words.empty()) names.insert(words.back().substr(0, words.back().find('@')));
  }
  return names;
}

// The NEEDED entries of a shared library's dynamic section.
std::set<std::string> needed_libraries(const std::string& path) {
  std::istringstream lines(run("readelf -d '" + path + "'"));
  std::set<std::string> needed;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    const std::size_t open = line.find('['), close = line.find(']');
    if (open != std::string::npos && close > open) needed.insert(line.substr(open + 1, close - open - 1));
  }
  return needed;
}

// The file the dynamic loader took a symbol from (the stand-in host's libraries).
std::string library_of(void* symbol) {
  Dl_info info{};
  return dladdr(symbol, &info) && info.dli_fname ? info.dli_fname : "";
}

bool uses_any_of(const std::set<std::string>& imports, const std::set<std::string>& offered) {
  for (const std::string& name : imports) {
    if (offered.count(name)) return true;
  }
  return false;
}

}  // namespace

TEST(ModuleFiles, VersionReport) {
  for (const TintoraModule& m : kTintoraModules) {
    standin::ModuleFile module(testkit::mex_path(m.name));
    const standin::VersionReport v = standin::read_version(module);
    EXPECT_EQ(v.release, unsigned{TINTORA_RELEASE_TAG}) << m.name;
    EXPECT_EQ(v.target_api, m.target_api) << m.name;
  }
}

// A module needs libmx or libmex exactly when it calls an operation of that
// library (modules are linked --as-needed). A module whose target interface
// version is 0 calls no array operation: it needs no libmx. Every other one
// reads or makes arrays, and needs it.
TEST(ModuleFiles, NeedExactlyTheHostLibrariesTheyCall) {
  const std::string mx_path = library_of(reinterpret_cast<void*>(&mxGetM));
  const std::string mex_path = library_of(reinterpret_cast<void*>(&mexErrMsgTxt));
  ASSERT_NE(mx_path.find("libmx"), std::string::npos) << mx_path;
  ASSERT_NE(mex_path.find("libmex"), std::string::npos) << mex_path;
  const std::set<std::string> mx_symbols = dynamic_symbols(mx_path, "--defined-only");
  const std::set<std::string> mex_symbols = dynamic_symbols(mex_path, "--defined-only");
  ASSERT_TRUE(mx_symbols.count("mxCreateDoubleMatrix_730"));
  ASSERT_TRUE(mex_symbols.count("mexCallMATLABWithObject"));

  for (const TintoraModule& m : kTintoraModules) {
    const std::string path = testkit::mex_path(m.name);
    const std::set<std::string> imports = dynamic_symbols(path, "--undefined-only");
    const std::set<std::string> needed = needed_libraries(path);
    EXPECT_EQ(needed.count("libmx.so") == 1, uses_any_of(imports, mx_symbols)) << m.name;
    EXPECT_EQ(needed.count("libmex.so") == 1, uses_any_of(imports, mex_symbols)) << m.name;
    EXPECT_EQ(needed.count("libmx.so") == 1, m.target_api != 0) << m.name;
  }
}
