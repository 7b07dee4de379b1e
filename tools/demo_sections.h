// A module's section of the stand-in host demo (tools/demo.cpp): each
// module's folder holds demo_<name>.cpp, which registers a function that
// calls the module once on a small hand-checkable case and prints what it
// expected and what came:
//   void section() { ... }
//   const DemoRegistration kSection("<name>", section);
// The demo runs the sections in the order of the module list.
#ifndef TINTORA_TOOLS_DEMO_SECTIONS_H
#define TINTORA_TOOLS_DEMO_SECTIONS_H

#include <map>
#include <string>
#include <vector>

#include "host/standin_host.h"
#include "testkit/module_registry.h"

using DemoSection = void (*)();

// Module name -> its section.
struct DemoTag;
inline std::map<std::string, DemoSection>& demo_sections() { return testkit::module_registry<DemoTag, DemoSection>(); }
using DemoRegistration = testkit::ModuleRegistration<DemoTag, DemoSection>;

// Calls the module file of `name` from the build; a failure is printed.
standin::CallOutcome demo_call(const char* name, int nlhs, const std::vector<const mxArray*>& args);

// "  label = v1 v2 ...".
void print_values(const char* label, const std::vector<double>& values);

#endif  // TINTORA_TOOLS_DEMO_SECTIONS_H
