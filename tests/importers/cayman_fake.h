// A Cayman server for the tests: it records every call with its arguments as
// one line ("sWireSetLength(1234.5, 0)") and answers with scripted result
// codes (0 unless a code is queued for the operation). For the import it
// serves wires from a script.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "importers/cayman_com.h"

namespace hnx::test {

// One scripted operation of a wire. The reader gets type from sWireIndGetOpType;
// sWireIndGetOpElement hands back side, layer, strip and pullOff, and sWireIndGetIJTextArea hands
// back area, whatever the type.
struct TFakeCaymanOp {
  int16_t type = 0;  // 0 strip element, 2 text area, others skipped by the reader
  int16_t side = 0;
  int16_t layer = 1;
  double strip = 0;
  double pullOff = 0;
  ICaymanServer::TTextArea area;
};

// One wire of the scripted list. The sWireInd* getters return it by its index in
// TCaymanScript::wires.
struct TFakeCaymanWire {
  std::string name;
  double length = 0;
  std::string material;
  std::vector<TFakeCaymanOp> ops;
};

// Shared by the test and by every fake built from it. Calls from all connections land in one calls
// list and use the same code queues.
struct TCaymanScript {
  // Holds one formatted line per call, in call order. This includes calls that then throw or
  // return a nonzero code.
  std::vector<std::string> calls;
  // Each call takes the front of its operation's queue. Queuing {5, 0} for sListInsertWire makes
  // the first insert return 5, the second 0, and any later one 0 again.
  std::map<std::string, std::deque<int16_t>> codes;  // by operation name
  int16_t major = 12;
  int16_t minor = 0;
  bool versionThrows = false;
  std::vector<TFakeCaymanWire> wires;  // the list sListOpenWirelist opens
  std::string throwOn;                  // an operation that raises (once)

  // Code returns 0 when the operation has no queue or its queue is used up; otherwise it removes
  // and returns the front code.
  int16_t Code(const std::string& operation) {
    auto found = codes.find(operation);
    if (found == codes.end() || found->second.empty()) return 0;
    const int16_t code = found->second.front();
    found->second.pop_front();
    return code;
  }
};

// "%g" keeps six significant digits. 1234.5 logs as "1234.5", but 1234567.0 logs as "1.23457e+06",
// so expected call lines must use that form.
inline std::string FakeArg(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}
inline std::string FakeArg(int value) { return std::to_string(value); }
// The string goes between quotes with no escaping, so a quote inside the value shows as it is.
inline std::string FakeArg(const std::string& value) { return "\"" + value + "\""; }

// The fold puts ", " before every argument but the first, so FakeCall("sListSetListPasses", 3)
// gives "sListSetListPasses(3)" and a call with no arguments gives "sListNewWirelist()".
template <class... TArgs>
std::string FakeCall(const std::string& name, const TArgs&... args) {
  std::string line = name + "(";
  bool first = true;
  ((line += (first ? "" : ", ") + FakeArg(args), first = false), ...);
  return line + ")";
}

// Stands in for the server. Setters only log and return the scripted code. The name, length and
// material getters fill their result only when the code is 0. The count and operation getters fill
// theirs first, so they are set even with a nonzero code.
class TFakeCayman : public ICaymanServer {
 public:
  // The fake keeps a reference to the script, so the script must outlive every fake made from it.
  explicit TFakeCayman(TCaymanScript& script) : s_(script) {}

  // The call is logged before the throw check, so a throwing version query still shows in calls.
  // major and minor are written before the code is taken, so they are set even when a nonzero code
  // is returned.
  int16_t sGeneGetVersionNumber(int16_t& major, int16_t& minor) override {
    s_.calls.push_back(FakeCall("sGeneGetVersionNumber"));
    if (s_.versionThrows) throw std::runtime_error("server gone");
    major = s_.major;
    minor = s_.minor;
    return s_.Code("sGeneGetVersionNumber");
  }
  int16_t sGeneSetApplicationVisibility(int16_t v) override {
    return Record("sGeneSetApplicationVisibility", FakeCall("sGeneSetApplicationVisibility", int{v}));
  }
  int16_t sListNewWirelist() override { return Record("sListNewWirelist", FakeCall("sListNewWirelist")); }
  int16_t sListSetListPasses(int32_t p) override {
    return Record("sListSetListPasses", FakeCall("sListSetListPasses", int{p}));
  }
  int16_t sListSetProductionOrder(int16_t o) override {
    return Record("sListSetProductionOrder", FakeCall("sListSetProductionOrder", int{o}));
  }
  int16_t sListInsertWire() override { return Record("sListInsertWire", FakeCall("sListInsertWire")); }
  int16_t sWireSetName(const std::string& n) override {
    return Record("sWireSetName", FakeCall("sWireSetName", n));
  }
  int16_t sWireSetLength(double l, int16_t z) override {
    return Record("sWireSetLength", FakeCall("sWireSetLength", l, int{z}));
  }
  int16_t sWireSetRawMaterial(const std::string& m) override {
    return Record("sWireSetRawMaterial", FakeCall("sWireSetRawMaterial", m));
  }
  // All ten arguments are logged in parameter order, with strip and pullOff through "%g".
  int16_t sWireInsertOpElement(int16_t side, int16_t layer, int16_t kind, int16_t p4, double strip,
                               double pullOff, int16_t p7, int16_t p8, int16_t p9,
                               int16_t p10) override {
    return Record("sWireInsertOpElement",
                  FakeCall("sWireInsertOpElement", int{side}, int{layer}, int{kind}, int{p4}, strip,
                           pullOff, int{p7}, int{p8}, int{p9}, int{p10}));
  }
  int16_t sWireSetTotal(int32_t p) override { return Record("sWireSetTotal", FakeCall("sWireSetTotal", int{p})); }
  int16_t sWireSetBatch(int32_t b) override { return Record("sWireSetBatch", FakeCall("sWireSetBatch", int{b})); }
  // All fifteen arguments are logged in parameter order, with the text quoted.
  int16_t sWireInsertIJTextAreaEx(int16_t side, double start, const std::string& text, int16_t kind,
                                  double step, double end, int32_t count, int32_t one, int16_t font,
                                  int16_t style, int16_t p11, int16_t p12, int16_t p13, int16_t p14,
                                  int16_t white) override {
    return Record("sWireInsertIJTextAreaEx",
                  FakeCall("sWireInsertIJTextAreaEx", int{side}, start, text, int{kind}, step, end,
                           int{count}, int{one}, int{font}, int{style}, int{p11}, int{p12}, int{p13},
                           int{p14}, int{white}));
  }
  int16_t sListSaveAsWirelist(const std::string& path) override {
    return Record("sListSaveAsWirelist", FakeCall("sListSaveAsWirelist", path));
  }
  // Only the path is logged; the wires read afterwards come from the script whatever the path.
  int16_t sListOpenWirelist(const std::string& path) override {
    return Record("sListOpenWirelist", FakeCall("sListOpenWirelist", path));
  }
  // The count is the size of the scripted wire list and is set before Record, so it is written
  // even if Record then throws.
  int16_t sListGetWireQuant(int32_t& count) override {
    count = static_cast<int32_t>(s_.wires.size());
    return Record("sListGetWireQuant", FakeCall("sListGetWireQuant"));
  }
  int16_t sWireIndGetName(int16_t w, std::string& name) override {
    const int16_t code = Record("sWireIndGetName", FakeCall("sWireIndGetName", int{w}));
    // The index goes through Wire only when the code is 0. A bad index with a queued nonzero code
    // therefore returns that code instead of throwing.
    if (code == 0) name = Wire(w).name;
    return code;
  }
  // z is logged but does not change the length returned.
  int16_t sWireIndGetLength(int16_t w, double& length, int16_t z) override {
    const int16_t code = Record("sWireIndGetLength", FakeCall("sWireIndGetLength", int{w}, int{z}));
    if (code == 0) length = Wire(w).length;
    return code;
  }
  int16_t sWireIndGetRawMaterial(int16_t w, std::string& material) override {
    const int16_t code = Record("sWireIndGetRawMaterial", FakeCall("sWireIndGetRawMaterial", int{w}));
    if (code == 0) material = Wire(w).material;
    return code;
  }
  int16_t sWireIndGetOpQuant(int16_t w, int16_t& count) override {
    // Wire(w) runs before the call is logged, so an out-of-range index throws std::out_of_range
    // and leaves no line in calls.
    count = static_cast<int16_t>(Wire(w).ops.size());
    return Record("sWireIndGetOpQuant", FakeCall("sWireIndGetOpQuant", int{w}));
  }
  int16_t sWireIndGetOpType(int16_t w, int16_t op, int16_t& type) override {
    // The op index is checked by at() as well, so a bad w or op throws before anything is logged.
    type = Wire(w).ops.at(op).type;
    return Record("sWireIndGetOpType", FakeCall("sWireIndGetOpType", int{w}, int{op}));
  }
  int16_t sWireIndGetOpElement(int16_t w, int16_t op, int16_t& side, int16_t& layer, double& strip,
                               double& pullOff) override {
    const TFakeCaymanOp& o = Wire(w).ops.at(op);
    side = o.side;
    layer = o.layer;
    strip = o.strip;
    pullOff = o.pullOff;
    return Record("sWireIndGetOpElement", FakeCall("sWireIndGetOpElement", int{w}, int{op}));
  }
  int16_t sWireIndGetIJTextArea(int16_t w, int16_t op, TTextArea& area) override {
    area = Wire(w).ops.at(op).area;
    return Record("sWireIndGetIJTextArea", FakeCall("sWireIndGetIJTextArea", int{w}, int{op}));
  }

 private:
  // The line is logged before the throw check, so a failing call still appears in calls. throwOn
  // is matched against the operation name, not the whole line, and cleared before the throw, so
  // only the first matching call raises, and it takes no code from the queue.
  int16_t Record(const std::string& operation, std::string call) {
    s_.calls.push_back(std::move(call));
    if (operation == s_.throwOn) {
      s_.throwOn.clear();
      throw std::runtime_error("fake failure in " + operation);
    }
    return s_.Code(operation);
  }
  // at() throws std::out_of_range for an index past the list, and a negative int16_t also fails,
  // because it becomes a huge size_t.
  const TFakeCaymanWire& Wire(int16_t index) const { return s_.wires.at(index); }

  TCaymanScript& s_;
};

// Installs the fake as the server of every new connection while it lives.
class TFakeCaymanInstalled {
 public:
  explicit TFakeCaymanInstalled(TCaymanScript& script) {
    // The lambda captures the script by reference, so each new connection gets its own fake, and
    // all of them share this one script.
    SetCaymanServerSource([&script] { return std::make_unique<TFakeCayman>(script); });
  }
  // When the guard ends, nullptr is handed back to SetCaymanServerSource.
  ~TFakeCaymanInstalled() { SetCaymanServerSource(nullptr); }
  // Copying is deleted, so a copy cannot reset the source early when its own destructor runs.
  TFakeCaymanInstalled(const TFakeCaymanInstalled&) = delete;
  TFakeCaymanInstalled& operator=(const TFakeCaymanInstalled&) = delete;
};

}  // namespace hnx::test
