// The COM port list from the system's serial map, and the registry memory of
// the last port and baud rate.
#include <map>

#include "Binvane/SerialCom.h"
#include "Binvane/Unit1.h"
#include "comm/com_names.h"
#include "comm/device_info.h"
#include "comm/diagnosis.h"

using namespace vcl;

namespace {
constexpr const char* kSerialMap = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
constexpr const char* kPortKey = "\\Software\\Vantrel\\Serial Adapter\\COM Last Opened";
constexpr const char* kBaudKey = "\\Software\\Vantrel\\Serial Adapter\\COM Baud Last Opened";
constexpr const char* kPortValue = "COM Last Opened";
constexpr const char* kBaudValue = "COM Baud Last Opened";
constexpr int kMaxPorts = 100;

// Software\Vantrel\Serial Adapter\<value>, opened one level at a time for
// reading; "" when any level but the first is missing.
String LoadRemembered(const char* value) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  reg.OpenKeyReadOnly("Software");
  for (const char* key : {"Vantrel", "Serial Adapter", value})
    if (!reg.OpenKeyReadOnly(key)) return "";
  String text = reg.ReadString(value);
  reg.CloseKey();
  return text;
}

}  // namespace

int TForm1::PortNo(const String& text) {
  return comm::ParseComName(text, comm::ComNameForm::Leading).value_or(0);
}

String TForm1::PortName(int n) { return comm::ComName(n); }

void TForm1::ListFromSystem() {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.OpenKeyReadOnly(kSerialMap);  // a missing key lists no values
  std::vector<String> names = reg.GetValueNames();
  rdCOM->Items().Clear();
  int count = 0;
  for (const String& name : names) {
    if (count == kMaxPorts) break;
    int n = PortNo(reg.ReadString(name));
    if (n != 0) PortNumbers[count++] = n;
  }
  // A stable sort in place over at most kMaxPorts numbers: a port the map
  // lists twice is shown twice, as the user's system has it.
  for (int end = count; end > 1; --end)
    for (int i = 0; i + 1 < end; ++i)
      if (PortNumbers[i] > PortNumbers[i + 1]) std::swap(PortNumbers[i], PortNumbers[i + 1]);
  for (int i = 0; i < count; ++i) rdCOM->Items().Add(PortName(PortNumbers[i]));
}

void TForm1::DescribePorts() {
  // What stands behind each listed number, for a user who has several adapters.
  const comm::DeviceRoots roots = comm::DeviceRoots::System();  // those of the serial map
  std::map<int, comm::ComPort> devices;
  for (const comm::ComPort& port : comm::ListComPorts(roots)) devices.emplace(port.number, port);
  std::vector<String> hints;
  String all;
  for (int i = 0; i < rdCOM->Items().Count(); ++i) {
    const String& name = rdCOM->Items()[i];
    auto it = devices.find(PortNo(name));
    hints.push_back(it != devices.end() ? comm::DescribePort(it->second, roots)
                                        : name + ": no device");
    all += (all.empty() ? "" : "\n") + hints.back();
  }
  rdCOM->SetItemHints(std::move(hints));
  rdCOM->SetHint(all);
}

void TForm1::rdCOMDropDown(TObject*) {
  // A newly plugged adapter shows up without a restart; what the user typed stays.
  const String typed = rdCOM->Text();
  ListFromSystem();
  DescribePorts();
  rdCOM->SetText(typed);
}

String TForm1::PortFailureText() {
  if (!SerialPort) return "";
  comm::PortFailure failure = SerialPort->LastFailure();
  return failure ? comm::Explain(failure) : String();
}

void TForm1::SaveToReg(const String& port, const String& baud) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  // One change: another instance saving at the same time never leaves
  // its port beside our baud rate.
  reg.WriteStrings({{kPortKey, kPortValue, port}, {kBaudKey, kBaudValue, baud}});
}

String TForm1::LoadReg() { return LoadRemembered(kPortValue); }
String TForm1::LoadRegBaud() { return LoadRemembered(kBaudValue); }
