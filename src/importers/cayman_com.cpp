/*
 * Implements the Cayman connection. A process-wide server source, set by SetCaymanServerSource,
 * hands each TRecCaymanBase its ICaymanServer on AttachCaymanCOM, which also requires version
 * 11.30 or later. Server calls go through CheckResult, which stores and logs the code; ReportError
 * and ReportFailure pass numbered messages to OnCaymanError and the log. TRecCaymanCom writes a
 * list as NewWirelist, one InsertWire per wire (name, length, material, strips, total, batch,
 * inkjet texts) and SaveWirelist; within a wire the steps stop once a code falls outside 0 to 6.
 * TCayComWire adds the ink colour that selects white ink.
 */
#include "importers/cayman_com.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "model/rec_wireprinting.h"

namespace hnx {

const char* const kNoCaymanConnection = "No connection to Cayman COM";
const char* const kNoCaymanOnThisPlatform =
    "no Cayman server is available on this platform (the Cayman COM interface exists only "
    "on Windows)";

namespace {

// Message numbers are kUnit * 100 plus the local number, so local 2 is reported as 20902.
constexpr int32_t kUnit = 209;

// The messages are registered once, while this file's statics are initialised; the bool only
// exists to run the lambda.
const bool kRegistered = [] {
  THnxErrorSystem& es = ErrorSystem();
  const TClassRef owner = ClassRef<TRecCaymanBase>();
  // Appended to messages 10 to 12 as the steps to take.
  const std::string create = "\r\n\r\n1) Switch to Cayman\r\n2) Create missing material/processing: ";
  es.RegisterMessage(kUnit, 1, owner, HNX_TEXT("No connection to Cayman Active-X / COM interface!"),
                     mlError);
  es.RegisterMessage(kUnit, 2, owner, HNX_TEXT("Cayman-COM attach, exception: "), mlError);
  es.RegisterMessage(kUnit, 4, owner,
                     HNX_TEXT("Timeout waiting on \"Online\". Last Cayman-Status: "), mlError);
  es.RegisterMessage(kUnit, 5, owner, HNX_TEXT("Cayman Exception!"), mlError);
  es.RegisterMessage(kUnit, 7, owner, HNX_TEXT("Cayman result is: "), mlError);
  es.RegisterMessage(kUnit, 10, owner, HNX_TEXT("Unknown raw-material in Cayman!") + create, mlError);
  es.RegisterMessage(kUnit, 11, owner, HNX_TEXT("Unknown processing in Cayman!") + create, mlError);
  es.RegisterMessage(kUnit, 12, owner,
                     HNX_TEXT("Unknown raw-material / processing in Cayman!") + create, mlError);
  return true;
}();

// A function-local static, so the source exists on first use and starts empty.
TCaymanServerSource& ServerSource() {
  static TCaymanServerSource source;
  return source;
}

// Indexed by result code; read only after IsKnownReturncode confirms 0 to 6.
const char* const kCodeNames[7] = {"CAY_NOERROR",        "CAY_PARAMETER_TRUNCATED",
                                   "CAY_FAILED",         "CAY_LIMIT_REACHED",
                                   "CAY_NOT_USABLE",     "CAY_NOT_EXISTING",
                                   "CAY_PARAMETER_ERROR"};

// The font number of an entry's font text: 0 to 99; 7 (logged) otherwise.
int16_t FontNumberOf(const std::string& fontText) {
  // Empty text, text not starting with a number and trailing characters are rejected: "12" gives
  // 12, while "12pt", "" and the out-of-range "150" give 7.
  int value = 0;
  const char* end = fontText.data() + fontText.size();
  const auto [ptr, ec] = std::from_chars(fontText.data(), end, value);
  std::string problem;
  if (fontText.empty() || ec != std::errc() || ptr != end)
    problem = "\"" + fontText + "\" is not a valid integer value";
  else if (value < 0 || value >= 100)
    problem = "Invalid font number";
  if (problem.empty()) return static_cast<int16_t>(value);
  LogError("TRecCaymanCom.InsertWire", "No valid font, using default font size" + problem);
  return 7;
}

}  // namespace

// Only later connections see the new source; servers already attached are kept.
void SetCaymanServerSource(TCaymanServerSource source) { ServerSource() = std::move(source); }

std::unique_ptr<ICaymanServer> ConnectCaymanServer() {
  const TCaymanServerSource& source = ServerSource();
  // An empty source yields nullptr, which AttachCaymanCOM reports as no connection.
  return source ? source() : nullptr;
}

// ---------------------------------------------------------------------------
// TRecCaymanUtility

std::string TRecCaymanUtility::ExplainCaymanReturncode(int16_t code) {
  if (IsKnownReturncode(code)) return kCodeNames[code];
  LogWarn("TRecCaymanUtility.ExplainCaymanReturncode", "Anfrage unbekannter Rueckgabewert");
  return std::to_string(code);
}

std::string TRecCaymanUtility::CaymanMaterialName(const TImportWire& wire) {
  const std::string number = wire.GetMaterialNumber();
  return ReplaceChars(":*?<>|\\/", number.empty() ? "zzz_Default" : number, '_');
}

// ---------------------------------------------------------------------------
// TRecCaymanBase

TRecCaymanBase::TRecCaymanBase() = default;
TRecCaymanBase::~TRecCaymanBase() = default;

ICaymanServer& TRecCaymanBase::GetCaymanInterface() {
  if (!server_)
    throw EIAppError(this, std::string(kNoCaymanConnection) + ": " + kNoCaymanOnThisPlatform, 0);
  return *server_;
}

bool TRecCaymanBase::AttachCaymanCOM() {
  try {
    // Any server held before is released when replaced.
    server_ = ConnectCaymanServer();
    if (!server_) {
      ReportError(1, std::string(kNoCaymanConnection) + ": " + kNoCaymanOnThisPlatform);
      return false;
    }
    int16_t major = 0, minor = 0;
    // A version call that throws counts as 0.0, which then fails the check below with message 8
    // instead of message 2.
    try {
      int16_t code = 0;
      if (CheckResult("sGeneGetVersionNumber", true, server_->sGeneGetVersionNumber(major, minor),
                      code)) {
        LogDetail("TRecCaymanBase.AttachCaymanCOM",
                  "CAYMAN Version: " + std::to_string(major) + "." + std::to_string(minor));
      } else {
        ReportFailure(13, "sGeneGetVersionNumber", code);
        return false;
      }
    } catch (const std::exception&) {
      major = minor = 0;  // a server that cannot say its version counts as 0.0
    }
    VersionMajor = major;
    VersionMinor = minor;
    LogDetail("AttachCaymanCOM", "Cayman-Version " + std::to_string(major) + "." + std::to_string(minor));
    // Major 11 needs minor 30 or more: 12.0 and 11.30 pass, 11.29 fails.
    if (major > 11 || (major == 11 && minor >= 30)) return true;
    ReportError(8, Format("This Cayman COM version is not supported.\r\nVersion %d.%d or higher required.",
                          {int64_t{11}, int64_t{30}}));
    return false;
  } catch (const std::exception& e) {
    ReportError(2, Format("Cayman COM attach, exception: %s HelpContext: %s", {e.what(), "0"}));
    return false;
  }
}

bool TRecCaymanBase::CheckResult(const std::string& operation, bool logSuccess, int16_t code,
                                 int16_t& out) {
  out = code;
  // Nonzero codes are always logged; successes only when the caller asks, LogSuccess is on and
  // detail logging is wanted.
  if (code != 0) {
    LogError("Cayman", "Cayman: " + operation + " --> " + TRecCaymanUtility::ExplainCaymanReturncode(code));
  } else if (logSuccess && LogSuccess && LogWanted(llDetail)) {
    LogDetail("Cayman", "Cayman: " + operation + " --> " + TRecCaymanUtility::ExplainCaymanReturncode(code));
  }
  return code == 0;
}

void TRecCaymanBase::ReportError(int32_t localNumber, const std::string& text) {
  // The handler is called before logging, e.g. with 20913 for local 13.
  if (OnCaymanError) OnCaymanError(*this, kUnit * 100 + localNumber, text);
  LogErrorObj(this, "Cayman COM Error: " + text);
}

void TRecCaymanBase::ReportFailure(int32_t localNumber, const std::string& operation, int16_t code) {
  const std::string text =
      "Cayman: " + operation + " --> " + TRecCaymanUtility::ExplainCaymanReturncode(code);
  // Code 0 is logged at detail level only and not passed to the handler, though LastErrorNumber is
  // still set.
  if (code != 0)
    LogErrorObj(this, text);
  else
    LogDetailObj(this, text);
  LastErrorNumber = localNumber;
  if (code != 0) ReportError(localNumber, text);
}

bool TRecCaymanBase::LoadWirelist(const std::string& path, int32_t& wireCount) {
  try {
    ICaymanServer& server = GetCaymanInterface();
    int16_t code = 0;
    // The open's code stays in LastOpenResult; the wire count is asked only after a successful
    // open, and the result is the last code.
    CheckResult("sListOpenWirelist " + path, true, server.sListOpenWirelist(path), code);
    LastOpenResult = code;
    if (code == 0) CheckResult("sListGetWireQuant", true, server.sListGetWireQuant(wireCount), code);
    return code == 0;
  } catch (const std::exception& e) {
    LogError("TRecCaymanBase.LoadWirelist", std::string("TRecCaymanExtend.LoadWirelist: ") + e.what());
    return false;
  }
}

void TRecCaymanBase::SetApplicationVisibility(int16_t value) {
  int16_t code = 0;
  // The result is only logged; no failure is reported.
  CheckResult("sGeneSetApplicationVisibility", true,
              GetCaymanInterface().sGeneSetApplicationVisibility(value), code);
}

// ---------------------------------------------------------------------------
// TRecCaymanCom

void TRecCaymanCom::NewWirelist(int32_t passes, int32_t productionKind) {
  ICaymanServer& server = GetCaymanInterface();
  int16_t code = 0;
  // Each step runs only after the previous one returned 0; a failure ends the list start with just
  // a log entry.
  if (!CheckResult("sListNewWirelist", true, server.sListNewWirelist(), code)) return;
  if (!CheckResult("sListSetListPasses", true, server.sListSetListPasses(passes), code)) return;
  // Production kind 1 maps to order 0, any other kind to 1.
  CheckResult("sListSetProductionOrder", true,
              server.sListSetProductionOrder(productionKind == 1 ? 0 : 1), code);
}

bool TRecCaymanCom::InsertWire(TImportWire& wire) {
  // Other wire types pass as handled without any server call.
  if (!dynamic_cast<TCayComWire*>(&wire)) return true;
  const auto known = TRecCaymanUtility::IsKnownReturncode;
  try {
    ICaymanServer& server = GetCaymanInterface();
    int16_t code = 0;
    // A failed insert still counts as handled; only an exception gives false.
    if (!CheckResult("sListInsertWire", true, server.sListInsertWire(), code)) return true;
    // The name falls back from article number to label to "Pos. 12" for position 12.
    const std::string name = !wire.ArticleNo().empty() ? wire.ArticleNo()
                             : !wire.Label().empty()   ? wire.Label()
                                                       : "Pos. " + std::to_string(wire.PositionNo);
    CheckResult("sWireSetName", true, server.sWireSetName(name), code);
    // Later steps go on after codes 1 to 6, such as a truncated name, and stop only at a code
    // outside that range.
    if (known(code)) CheckResult("sWireSetLength", true, server.sWireSetLength(wire.CutLength, 0), code);
    if (known(code))
      CheckResult("sWireSetRawMaterial", true,
                  server.sWireSetRawMaterial(TRecCaymanUtility::CaymanMaterialName(wire)), code);
    if (known(code)) {
      int16_t stripCode = 0;
      InsertStrips(wire, stripCode);
    }
    if (known(code)) CheckResult("sWireSetTotal", true, server.sWireSetTotal(wire.Multiplier), code);
    if (known(code)) CheckResult("sWireSetBatch", true, server.sWireSetBatch(wire.LeadBatch), code);
    if (known(code)) InsertTextAreas(wire, code);
    return true;
  } catch (const std::exception& e) {
    LogWarnObj(this, std::string("Exception, Konvertierung abgebrochen! ") + e.what());
    return false;
  }
}

void TRecCaymanCom::InsertStrips(const TImportWire& wire, int16_t& code) {
  ICaymanServer& server = GetCaymanInterface();
  const int used = wire.UsedLayerCount();
  // Layers 2 to 6, front side (1) before rear (0); the server's layer is k - 1, so layer 2 is sent
  // as 1.
  for (int k = 2; k <= 6; ++k) {
    for (const int16_t side : {int16_t{1}, int16_t{0}}) {
      const double strip = side == 1 ? wire.GetFrontStrip(k) : wire.GetRearStrip(k);
      if (strip == 0) continue;
      double pullOff = side == 1 ? wire.GetFrontPulloff(k) : wire.GetRearPulloff(k);
      double slit = 0;
      // With AllowSlit the outermost used layer gets pull-off 0 plus a second element of kind 2:
      // strip 30 sends (0, 30, 0) then (2, 30, 30) as kind, strip, pull-off.
      const bool slitLayer = AllowSlit && k == used;
      if (slitLayer) {
        pullOff = 0;
        slit = strip;
      }
      const auto layer = static_cast<int16_t>(k - 1);
      CheckResult("sWireInsertOpElement strip", true,
                  server.sWireInsertOpElement(side, layer, 0, 0, strip, pullOff, -1, -1, 0, 0), code);
      if (slitLayer && slit != 0)
        CheckResult("sWireInsertOpElement slit", true,
                    server.sWireInsertOpElement(side, layer, 2, 0, slit, slit, -1, -1, 0, 0), code);
    }
  }
}

void TRecCaymanCom::TextArea(const TRecWirePrinting& entry, int16_t side, double start, int16_t kind,
                             double step, double end, int32_t count, int16_t whiteInk,
                             const char* name, int16_t& code) {
  // Bold adds 1 and inverted adds 96, so bold inverted gives 97.
  const int16_t style = static_cast<int16_t>((entry.Bold ? 1 : 0) + (entry.Inverted ? 96 : 0));
  CheckResult(std::string("sWireInsertIJTextAreaEx ") + name, true,
              GetCaymanInterface().sWireInsertIJTextAreaEx(side, start, entry.Text, kind, step, end,
                                                           count, 1, FontNumberOf(entry.FontText),
                                                           style, 0, 0, 0, 0, whiteInk),
              code);
}

void TRecCaymanCom::InsertTextAreas(TImportWire& wire, int16_t& code) {
  const auto* cayman = dynamic_cast<const TCayComWire*>(&wire);
  // Only "ws" switches white ink on; the default "sw" gives 0.
  const int16_t whiteInk = cayman && cayman->InkColour == "ws" ? 1 : 0;
  TRecWirePrinting& e0 = wire.GetPrintEntry(piSide1);
  TRecWirePrinting& e1 = wire.GetPrintEntry(piSide2);
  TRecWirePrinting& e2 = wire.GetPrintEntry(piContinuous);
  // The side-2 distance is made positive in the wire's own entry, not just locally.
  e1.Distance = std::abs(e1.Distance);
  const double length = wire.CutLength;
  const double d0 = e0.Distance, d1 = e1.Distance;
  const double g0 = e0.RepeatDistance, g1 = e1.RepeatDistance, g2 = e2.RepeatDistance;
  const double w0 = e0.TextWidth, w1 = e1.TextWidth, w2 = e2.TextWidth;

  // Pairs of side texts that fit between the two ends with 10 mm to spare.
  const double free = length - d0 - d1;
  // n pairs use both widths each, gaps between pairs and 10 mm; the loop stops at the first n
  // reaching free or at RepeatCount. With free 900, widths 100 and gaps 200: n = 2 gives 810, n =
  // 3 gives 1410, so n drops back to 2.
  int32_t n = 0;
  double s = 0;
  while (s < free && n < e0.RepeatCount) {
    ++n;
    s = (w0 + w1) * n + (g0 + g1) * (n - 1) + 10;
  }
  if (s > free) --n;

  // Starting from 0, the checks below see only the text areas' own codes.
  code = 0;
  const auto known = TRecCaymanUtility::IsKnownReturncode;
  if (!e0.Text.empty() && n > 0)
    TextArea(e0, 1, d0, 1, g0 + w0, -1.0, n, whiteInk, "right", code);
  if (known(code) && !e1.Text.empty() && n > 0)
    TextArea(e1, 0, d1, 1, g1 + w1, -1.0, n, whiteInk, "left", code);
  if (known(code) && !e2.Text.empty()) {
    // The continuous text fills the gap between the side texts. With d0 = d1 = 50, n = 1, w0 = w1
    // = w2 = 100, g2 = 300 and length 1000: start = 50 + 100 + 200 = 350, end = 1000 - 50 - 100 -
    // 300 = 550; when end does not exceed start nothing is written.
    const int32_t before = n > 1 ? n - 1 : 0;
    const double start = d0 + before * g0 + n * w0 + (g2 - w2);
    const double end = length - d1 - before * g1 - n * w1 - g2;
    if (end > start)
      TextArea(e2, 1, std::nearbyint(start), 0, g2, end, -1, whiteInk, "continuous", code);
  }
}

bool TRecCaymanCom::SaveWirelist(const std::string& path) {
  int16_t code = 0;
  return CheckResult("sListSaveAsWirelist", true, GetCaymanInterface().sListSaveAsWirelist(path), code);
}

// ---------------------------------------------------------------------------
// TCayComWire

TCayComWire::TCayComWire(bool allowZeroLength, bool allowEmptyNumbers)
    : TImportWire(allowZeroLength, allowEmptyNumbers) {
  // Both strip types start at 12, as after Clear.
  FrontStripType = 12;
  RearStripType = 12;
}

void TCayComWire::Clear() {
  TImportWire::Clear();
  InkColour = "sw";
  FrontStripType = 12;
  RearStripType = 12;
}

void TCayComWire::AssignWire(const TImportWire& source) {
  TImportWire::AssignWire(source);
  // The ink colour is copied only from another TCayComWire; other sources leave it as it was.
  if (const auto* cayman = dynamic_cast<const TCayComWire*>(&source)) InkColour = cayman->InkColour;
}

}  // namespace hnx
