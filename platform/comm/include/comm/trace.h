#pragma once
// Secrets in the port layer's trace (VANTREL_TRACE): the bytes of a PIN are
// masked there, unless VANTREL_TRACE_SECRETS=1 asks for them in the clear.
#include <string_view>

namespace comm {

// Every later traced run of these bytes is masked (a PIN the program was
// given or has read).
void HideInTrace(std::string_view secret);

// While one lives on a thread, every byte that thread's port calls trace is
// masked: an exchange that carries a secret the program does not know yet.
class SecretExchange {
 public:
  SecretExchange();
  ~SecretExchange();
  SecretExchange(const SecretExchange&) = delete;
  SecretExchange& operator=(const SecretExchange&) = delete;
};

}  // namespace comm
