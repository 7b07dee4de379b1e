/*
 * Defines the host error, an exception that carries an identifier beside its message, and raise,
 * which throws it and never returns.
 */
#include "host/standin_host.h"

namespace standin {

HostError::HostError(std::string identifier, const std::string& message)
    : std::runtime_error(message), identifier_(std::move(identifier)) {}

HostError::~HostError() = default;

void raise(const std::string& identifier, const std::string& message) {
  throw HostError(identifier, message);
}

}  // namespace standin
