// The stored form's baud list is the rate table, and the UART panel's lists
// are made from it.
#include <string>
#include <vector>

#include "binvane_fixture.h"
#include "protocol/Frames.h"

namespace binvane::testing {
namespace {

TEST_F(BinvaneWindow, PortBaudListIsEveryRateOfTheTable) {
  std::vector<std::string> rates;
  for (const protocol::Rate& r : protocol::kRates) rates.push_back(std::to_string(r.baud));
  EXPECT_EQ(form->Com_Baud->Items().Items(), rates);
  EXPECT_EQ(protocol::LongBaudItems(), rates);
}

}  // namespace
}  // namespace binvane::testing
