// The stored forms' baud lists are the rate table's first-generation rates.
#include <string>
#include <vector>

#include "Atrelle/Unit3.h"
#include "atrelle_fixture.h"
#include "protocol/Rates.h"

namespace atrelle::testing {
namespace {

std::vector<std::string> Gen1Rates() {
  std::vector<std::string> rates;
  for (const protocol::Rate& r : protocol::kRates)
    if (r.firstGeneration) rates.push_back(std::to_string(r.baud));
  return rates;
}

TEST_F(AtrelleWindow, BaudListsAreTheTablesFirstGenerationRates) {
  EXPECT_EQ(form->cbBaudRate->Items().Items(), Gen1Rates()) << "the port's rate";
  EXPECT_EQ(Form3->cbUR->Items().Items(), Gen1Rates()) << "the UART dialog";
}

}  // namespace
}  // namespace atrelle::testing
