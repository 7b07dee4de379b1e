// Every module file as a host sees it: the two exports and nothing else,
// the version report, and the libraries it needs.
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "host/standin_host.h"
#include "tests/support/test_support.h"

namespace {

struct ModuleFacts {
  const char* name;
  unsigned int target_api;
};

const ModuleFacts kModules[] = {
    {"constrained_product", 0x07300000u}, {"halfstored_product", 0x07300000u},
    {"rowcol_rescale", 0x07300000u},      {"ext_palmapper", 0x07300000u},
    {"unitarrays", 0u},
};

std::string run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  char buffer[4096];
  for (std::size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, got);
  return text;
}

// Names of the defined dynamic symbols, without version suffixes.
std::set<std::string> exported_symbols(const std::string& path) {
  std::istringstream lines(run("nm -D --defined-only '" + path + "'"));
  std::set<std::string> names;
  for (std::string address, type, name; lines >> address >> type >> name;) {
    names.insert(name.substr(0, name.find('@')));
  }
  return names;
}

}  // namespace

TEST(ModuleFiles, ExportExactlyTheTwoEntryFunctions) {
  for (const ModuleFacts& m : kModules) {
    EXPECT_EQ(exported_symbols(tsupport::mex_path(m.name)),
              (std::set<std::string>{"mexFunction", "mexfilerequiredapiversion"}))
        << m.name;
  }
}

TEST(ModuleFiles, VersionReport) {
  for (const ModuleFacts& m : kModules) {
    standin::ModuleFile module(tsupport::mex_path(m.name));
    const standin::VersionReport v = standin::read_version(module);
    EXPECT_EQ(v.release, 0x2017Bu) << m.name;
    EXPECT_EQ(v.target_api, m.target_api) << m.name;
  }
}
