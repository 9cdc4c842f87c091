// vantrel: find, read and provision Bluetooth serial adapters from the
// command line.
#include <iostream>

#include "comm/diagnosis.h"
#include "vantrel/CommandLine.h"
#include "vantrel/CommandTable.h"
#include "vantrel/Commands.h"
#include "vantrel/Help.h"
#include "vantrel/Interrupt.h"
#include "vantrel/SecretInput.h"
#include "vantrel/Secrets.h"

int main(int argc, char** argv) {
  using namespace vantrel;
  InstallInterruptHandlers();
  // The tool tells each failure itself, once, with the port's name; the
  // port layer's own report would say it a second time.
  comm::SetFailureReporter([](const comm::PortFailure&) {});
  Invocation in;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), in, error))
    return UsageFailure(in, error);
  if (in.help) {
    std::cout << (in.command.empty() ? ToolHelp() : CommandHelp(in.command));
    return std::cout.flush() ? 0 : 4;
  }
  if (in.version || in.completionTable) {
    std::cout << (in.version ? VersionText() : CompletionTable());
    return std::cout.flush() ? 0 : 4;
  }
  ShowSecrets(in.showSecrets);
  if (!TakeSecretInputs(in, error)) return UsageFailure(in, error);
  // The parser took only a command of the table.
  return FindCommand(in.command)->run(in);
}
