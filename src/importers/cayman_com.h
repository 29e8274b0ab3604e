// The connection to the Cayman wire-list server. On Windows Cayman offers a
// COM automation server; this platform has none, so the server is an
// interface of ours (ICaymanServer) with exactly the operations this program
// calls, each answering a signed 16-bit result code. The default source of
// servers answers none; tests install one that records the calls.
//
// The exporter (TExportCayCom) builds lists through TRecCaymanCom, the CWL
// import (TImportCaymanCWL) reads them through TRecCaymanImport.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/hnx_object.h"
#include "model/importwrapper.h"

namespace hnx {

// Result codes of the server.
enum TCaymanResult : int16_t {
  CAY_NOERROR = 0,
  CAY_PARAMETER_TRUNCATED = 1,
  CAY_FAILED = 2,
  CAY_LIMIT_REACHED = 3,
  CAY_NOT_USABLE = 4,
  CAY_NOT_EXISTING = 5,
  CAY_PARAMETER_ERROR = 6,
};

// The operations of the Cayman server, as this program calls them. Lengths
// are millimetres; texts are Windows-1252 here (the server's wide strings are
// its own affair). Out values are set only when the server answers them.
class ICaymanServer {
 public:
  virtual ~ICaymanServer() = default;

  virtual int16_t sGeneGetVersionNumber(int16_t& major, int16_t& minor) = 0;
  virtual int16_t sGeneSetApplicationVisibility(int16_t visibility) = 0;
  virtual int16_t sListNewWirelist() = 0;
  virtual int16_t sListSetListPasses(int32_t passes) = 0;
  virtual int16_t sListSetProductionOrder(int16_t order) = 0;
  virtual int16_t sListInsertWire() = 0;
  virtual int16_t sWireSetName(const std::string& name) = 0;
  virtual int16_t sWireSetLength(double length, int16_t zero) = 0;
  virtual int16_t sWireSetRawMaterial(const std::string& material) = 0;
  virtual int16_t sWireInsertOpElement(int16_t side, int16_t layer, int16_t kind, int16_t p4,
                                       double strip, double pullOff, int16_t p7, int16_t p8,
                                       int16_t p9, int16_t p10) = 0;
  virtual int16_t sWireSetTotal(int32_t pieces) = 0;
  virtual int16_t sWireSetBatch(int32_t batch) = 0;
  virtual int16_t sWireInsertIJTextAreaEx(int16_t side, double start, const std::string& text,
                                          int16_t areaKind, double step, double end,
                                          int32_t count, int32_t one, int16_t fontNumber,
                                          int16_t styleFlags, int16_t p11, int16_t p12,
                                          int16_t p13, int16_t p14, int16_t whiteInk) = 0;
  virtual int16_t sListSaveAsWirelist(const std::string& path) = 0;
  virtual int16_t sListOpenWirelist(const std::string& path) = 0;
  virtual int16_t sListGetWireQuant(int32_t& count) = 0;
  virtual int16_t sWireIndGetName(int16_t wire, std::string& name) = 0;
  virtual int16_t sWireIndGetLength(int16_t wire, double& length, int16_t zero) = 0;
  virtual int16_t sWireIndGetRawMaterial(int16_t wire, std::string& material) = 0;
  virtual int16_t sWireIndGetOpQuant(int16_t wire, int16_t& count) = 0;
  virtual int16_t sWireIndGetOpType(int16_t wire, int16_t op, int16_t& type) = 0;
  // An operation element: side, layer, strip and pull-off; the other out
  // values of the server are not used.
  virtual int16_t sWireIndGetOpElement(int16_t wire, int16_t op, int16_t& side, int16_t& layer,
                                       double& strip, double& pullOff) = 0;
  // An inkjet text area; the out values not listed are not used.
  struct TTextArea {
    int16_t Side = 0;
    double Start = 0;
    std::string Text;
    int16_t AreaKind = 0;
    double Step = 0;
    double End = 0;
    int32_t Count = 0;
    int16_t FontNumber = 0;
    int16_t StyleFlags = 0;
  };
  virtual int16_t sWireIndGetIJTextArea(int16_t wire, int16_t op, TTextArea& area) = 0;
};

// Where connections get their server. The default answers none: this
// platform has no Cayman server. Tests install their own.
using TCaymanServerSource = std::function<std::unique_ptr<ICaymanServer>()>;
void SetCaymanServerSource(TCaymanServerSource source);
std::unique_ptr<ICaymanServer> ConnectCaymanServer();

// Texts of the connection.
extern const char* const kNoCaymanConnection;     // "No connection to Cayman COM"
extern const char* const kNoCaymanOnThisPlatform;  // why there is none here

class TRecCaymanUtility {
 public:
  // "CAY_NOERROR" ... "CAY_PARAMETER_ERROR"; another code is named by its
  // decimal value and logged as a warning.
  static std::string ExplainCaymanReturncode(int16_t code);
  static bool IsKnownReturncode(int16_t code) { return code >= 0 && code <= 6; }
  // The wire's material number, "zzz_Default" when empty, with : * ? < > | \ /
  // replaced by "_".
  static std::string CaymanMaterialName(const TImportWire& wire);
};

class TRecCaymanBase;
// (sender, message number, text)
using TCaymanErrorHandler = std::function<void(TRecCaymanBase&, int32_t, const std::string&)>;

// One connection to the server; owns the server once attached.
class TRecCaymanBase : public TObject {
 public:
  TRecCaymanBase();
  ~TRecCaymanBase() override;
  TRecCaymanBase(const TRecCaymanBase&) = delete;
  TRecCaymanBase& operator=(const TRecCaymanBase&) = delete;

  bool LogSuccess = true;
  TCaymanErrorHandler OnCaymanError;
  int16_t VersionMajor = 0;
  int16_t VersionMinor = 0;
  int32_t LastErrorNumber = 0;
  int16_t LastOpenResult = 0;

  // The server; raises EIAppError "No connection to Cayman COM" (with the
  // reason when this platform has none) when there is none.
  ICaymanServer& GetCaymanInterface();
  bool Attached() const { return server_ != nullptr; }
  // Connects and checks the version (11.30 or later).
  bool AttachCaymanCOM();
  // Stores the code, logs it (successes only when asked and LogSuccess is
  // on); true for 0.
  bool CheckResult(const std::string& operation, bool logSuccess, int16_t code, int16_t& out);
  void ReportError(int32_t localNumber, const std::string& text);
  void ReportFailure(int32_t localNumber, const std::string& operation, int16_t code);

  bool LoadWirelist(const std::string& path, int32_t& wireCount);
  void SetApplicationVisibility(int16_t value);

 private:
  std::unique_ptr<ICaymanServer> server_;
};

// The export side: builds lists call by call.
class TRecCaymanCom : public TRecCaymanBase {
 public:
  explicit TRecCaymanCom(TObject* exporter) : Exporter(exporter) {}

  TObject* Exporter;        // not owned
  bool AllowSlit = false;   // the machine's slit head, set by the exporter

  // List start: new list, passes, production order (0 for production kind 1).
  // Raises when the server fails outright (a code outside 0 to 6) or is missing.
  void NewWirelist(int32_t passes, int32_t productionKind);
  // One wire (a TCayComWire; others are ignored). False when the wire was
  // dropped by an exception (logged).
  bool InsertWire(TImportWire& wire);
  // True when the server saved the list.
  bool SaveWirelist(const std::string& path);

 private:
  void InsertStrips(const TImportWire& wire, int16_t& code);
  void InsertTextAreas(TImportWire& wire, int16_t& code);
  void TextArea(const class TRecWirePrinting& entry, int16_t side, double start, int16_t kind,
                double step, double end, int32_t count, int16_t whiteInk, const char* name,
                int16_t& code);
};

// The import side.
class TRecCaymanImport : public TRecCaymanBase {};

// A wire of a Cayman list: the ink colour the Cayman layout sets.
class TCayComWire : public TImportWire {
 public:
  TCayComWire(bool allowZeroLength, bool allowEmptyNumbers);

  std::string InkColour = "sw";

  // Also sets both strip types to 12.
  void Clear() override;
  void AssignWire(const TImportWire& source) override;
};

}  // namespace hnx
