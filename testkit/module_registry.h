// What each module's folder registers for a program built from every
// module's parts (its concurrent calls, its demo section, its benchmark
// cases): a map from the module's name, filled by a static registration
// object in the module's file before main runs. Tag tells two registries
// of the same value type apart.
#ifndef TINTORA_TESTKIT_MODULE_REGISTRY_H
#define TINTORA_TESTKIT_MODULE_REGISTRY_H

#include <map>
#include <string>

namespace testkit {

template <typename Tag, typename Value>
std::map<std::string, Value>& module_registry() {
  static std::map<std::string, Value> registry;
  return registry;
}

template <typename Tag, typename Value>
struct ModuleRegistration {
  ModuleRegistration(const char* module, Value value) { module_registry<Tag, Value>()[module] = value; }
};

}  // namespace testkit

#endif  // TINTORA_TESTKIT_MODULE_REGISTRY_H
