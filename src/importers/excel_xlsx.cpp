/*
 * Reads Office Open XML workbooks from their zip package. TPackage opens the archive, and
 * TPartReader hands out one part's bytes while holding them to the declared, configured and packed
 * sizes. Small parts (relationships, workbook, styles) become pugixml trees, while the shared
 * strings and sheets stream through expat in TXmlStream subclasses. TXlsxWorkbook's constructor
 * follows the root relationships to the workbook part, lists the worksheets, then loads styles and
 * shared strings, so both are ready before ReadSheet streams any sheet into a TExcelSheet. Every
 * read error is raised as EExcelReadError naming the workbook path.
 */
#include "importers/excel_xlsx.h"

#include <expat.h>
#include <zip.h>

#include <charconv>
#include <pugixml.hpp>
#include <unordered_map>

#include "foundation/hnx_stringutils.h"
#include "importers/excel_format.h"

namespace hnx {

namespace {

// Bytes requested from the part and handed to expat in each round of TXmlStream::Run; progress can
// move only once per chunk.
constexpr size_t kChunk = 64 * 1024;
// UTF-8 bytes of the longest cell text kept (its characters may take four).
constexpr size_t kMaxCellBytes = kExcelMaxCellText * 4;

// Each read error goes through here, so every message names the workbook; being noreturn, a call
// can end a branch like a throw.
[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw EExcelReadError("Workbook \"" + path + "\": " + reason);
}

// Compares the tail only, e.g. relationship type URIs against "/worksheet" and part names against
// ".bin".
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The name without its prefix: "x:c" is "c". Parts are read without
// namespace processing: spreadsheet parts use one namespace per element kind,
// and resolving it for every cell would cost more than the cell itself.
std::string_view LocalName(std::string_view name) {
  // rfind takes the last colon, so only what follows it remains when a name holds several.
  const size_t mark = name.rfind(':');
  return mark == std::string_view::npos ? name : name.substr(mark + 1);
}

// Encodes one code point as one to four UTF-8 bytes; its one caller here passes at most 0xFFFF
// (four hex digits) and no surrogate.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// -1 marks a non-digit, which ends the caller's digit loop.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Package texts escape characters XML cannot hold as "_xHHHH_" (a carriage
// return is "_x000D_", an underscore before such a form "_x005F_").
std::string CellTextOfXml(std::string_view utf8) {
  std::string decoded;
  // Without "_x" nothing can be escaped, and the text goes to the conversion without being copied
  // into decoded.
  if (utf8.find("_x") != std::string_view::npos) {
    decoded.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
      // A form is exactly seven bytes: '_', 'x', four hex digits, '_' at i + 6, so i + 6 < size
      // guarantees the closing underscore exists.
      if (utf8[i] == '_' && i + 6 < utf8.size() && utf8[i + 1] == 'x' && utf8[i + 6] == '_') {
        int value = 0;
        bool hex = true;
        for (size_t k = 2; k < 6 && hex; ++k) {
          const int digit = HexValue(utf8[i + k]);
          hex = digit >= 0;
          // A non-digit adds -1 and spoils value, but hex is then false and the value is
          // discarded.
          value = value * 16 + digit;
        }
        // A lone surrogate is no code point, so such a form stays literal. Trace "_x005F_x000D_":
        // the first form becomes "_", i moves past its closing underscore, and "x000D_" is copied
        // as it stands, giving "_x000D_".
        if (hex && (value < 0xD800 || value > 0xDFFF)) {
          AppendUtf8(decoded, static_cast<char32_t>(value));
          i += 6;
          continue;
        }
      }
      decoded += utf8[i];
    }
    // The view now points into decoded, which lives until the return below.
    utf8 = decoded;
  }
  // Cell texts leave here in code page 1252, as Utf8ToCp1252 produces them.
  return Utf8ToCp1252(utf8);
}

// Decimal digits only, surrounding blanks trimmed. Blank text, a sign (from_chars takes none for
// unsigned types), trailing characters or a value beyond uint64 all give false.
bool ParseUnsigned(std::string_view text, uint64_t& value) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  // find_last_not_of cannot fail here, since first already found a non-blank byte.
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The same trimming as ParseUnsigned; "-2" and "1.5e3" pass, and a leading '+' is dropped because
// from_chars refuses it.
bool ParseDouble(std::string_view text, double& value) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value outside double's range sets ec to result_out_of_range, so "1e999" is refused as well.
  return ec == std::errc() && end == text.data() + text.size();
}

// "AB12" -> column 27, row 11. False for anything else, also for a place
// beyond the sheet's limits.
bool ParseCellRef(std::string_view ref, uint32_t& column, uint32_t& row) {
  size_t i = 0;
  uint64_t col = 0;
  // Letters count in bijective base 26 (A=1 ... Z=26), lowercase folded to upper; at most four are
  // taken, so a fifth letter lands in the row text and fails ParseUnsigned. "XFD" gives 24*676 +
  // 6*26 + 4 = 16384.
  while (i < ref.size() && i < 4) {
    char c = ref[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + static_cast<uint64_t>(c - 'A' + 1);
    ++i;
  }
  uint64_t r = 0;
  // No letters, a row of 0 or a place over the limits fails; the one-based values are stored
  // zero-based.
  if (i == 0 || col > kExcelMaxColumns || !ParseUnsigned(ref.substr(i), r) || r == 0 ||
      r > kExcelMaxRows)
    return false;
  column = static_cast<uint32_t>(col - 1);
  row = static_cast<uint32_t>(r - 1);
  return true;
}

// An attribute without prefix ("r", not "x14ac:r").
const char* Attribute(const XML_Char** attributes, std::string_view name) {
  // expat passes name/value pairs ending in a null name. The match is against the full name, so a
  // prefixed attribute is not found under its local name.
  for (size_t i = 0; attributes[i]; i += 2)
    if (name == attributes[i]) return attributes[i + 1];
  return nullptr;
}

// ---------------------------------------------------------------------------
// The zip package

class TPackage {
 public:
  TPackage(const std::string& path, const TXlsxLimits& limits) : path_(path), limits_(limits) {
    int error = 0;
    // ZIP_CHECKCONS has libzip check the archive's consistency on open. On failure the error code
    // becomes text through a zip_error_t that must be finalized before Fail throws.
    zip_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip_) {
      zip_error_t ze;
      zip_error_init_with_code(&ze, error);
      const std::string reason = zip_error_strerror(&ze);
      zip_error_fini(&ze);
      Fail(path, "the zip archive is damaged or incomplete (" + reason + ")");
    }
  }
  ~TPackage() {
    // zip_discard closes without writing anything back, which fits an archive opened read-only.
    if (zip_) zip_discard(zip_);
  }
  TPackage(const TPackage&) = delete;
  TPackage& operator=(const TPackage&) = delete;

  const std::string& Path() const { return path_; }
  const TXlsxLimits& Limits() const { return limits_; }
  bool Has(const std::string& part) const { return Find(part) >= 0; }
  zip_int64_t Find(const std::string& part) const {
    // Part names are matched without regard to case; an empty name answers -1 without asking
    // libzip, so Has("") is false.
    return part.empty() ? -1 : zip_name_locate(zip_, part.c_str(), ZIP_FL_NOCASE);
  }
  zip_t* Handle() const { return zip_; }

 private:
  std::string path_;
  TXlsxLimits limits_;
  zip_t* zip_ = nullptr;
};

// One part, read in chunks. Refuses a part larger than allowed, one that
// expands like a zip bomb, and one that yields more than it declares.
class TPartReader {
 public:
  // The checks run in order: part present, sizes known, uncompressed size within maxSize, ratio
  // within limits. Only then is the part opened.
  TPartReader(const TPackage& package, const std::string& part, uint64_t maxSize)
      : package_(package), part_(part) {
    const zip_int64_t index = package.Find(part);
    if (index < 0) Fail(package.Path(), "the part " + part + " is missing");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(package.Handle(), static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
      Fail(package.Path(), "the part " + part + " is damaged");
    size_ = st.size;
    const TXlsxLimits& limits = package.Limits();
    if (size_ > maxSize)
      Fail(package.Path(), "the part " + part + " expands to " + std::to_string(size_) +
                               " bytes, more than the " + std::to_string(maxSize) + " allowed");
    // The ratio applies only from RatioCheckFrom on; max with 1 keeps a packed size of 0 from
    // dividing by zero. With the default limits, 20 MiB packed into 50 KiB gives 409 > 250 and is
    // refused, while a 10 MiB part is never ratio-checked.
    if (size_ >= limits.RatioCheckFrom && size_ / std::max<uint64_t>(st.comp_size, 1) > limits.MaxRatio)
      Fail(package.Path(), "the part " + part + " expands " +
                               std::to_string(size_ / std::max<uint64_t>(st.comp_size, 1)) +
                               " times its packed size (a zip bomb)");
    file_ = zip_fopen_index(package.Handle(), static_cast<zip_uint64_t>(index), 0);
    if (!file_)
      Fail(package.Path(), "the part " + part + " cannot be read (" +
                               zip_strerror(package.Handle()) + ")");
  }
  ~TPartReader() {
    if (file_) zip_fclose(file_);
  }
  TPartReader(const TPartReader&) = delete;
  TPartReader& operator=(const TPartReader&) = delete;

  uint64_t Size() const { return size_; }
  uint64_t Done() const { return done_; }
  const std::string& Part() const { return part_; }

  // Returns the bytes read, 0 at the end. The running total is checked against the declared size,
  // so a stream yielding more than its header claims fails on the read that overshoots.
  size_t Read(char* buffer, size_t size) {
    const zip_int64_t got = zip_fread(file_, buffer, size);
    if (got < 0)
      Fail(package_.Path(), "the part " + part_ + " is damaged (" + zip_file_strerror(file_) + ")");
    done_ += static_cast<uint64_t>(got);
    if (done_ > size_)
      Fail(package_.Path(), "the part " + part_ + " holds more data than it declares (a zip bomb)");
    return static_cast<size_t>(got);
  }

  std::string ReadAll() {
    std::string data;
    // The buffer takes exactly the declared size, already checked against the limits.
    data.resize(static_cast<size_t>(size_));
    size_t filled = 0;
    while (filled < data.size()) {
      const size_t got = Read(data.data() + filled, data.size() - filled);
      if (got == 0) break;
      filled += got;
    }
    char probe;
    // The extra one-byte read must find nothing and the buffer must be full, so a part shorter
    // than declared fails too.
    if (Read(&probe, 1) != 0 || filled != data.size())
      Fail(package_.Path(), "the part " + part_ + " does not hold the size it declares");
    return data;
  }

 private:
  // A reference: the package must outlive each reader made from it.
  const TPackage& package_;
  std::string part_;
  zip_file_t* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t done_ = 0;
};

// A small part as a document tree. Document type declarations are refused:
// spreadsheet parts never have one, and they are how entity bombs start.
pugi::xml_document ReadSmallPart(const TPackage& package, const std::string& part) {
  // The whole part is read into memory, bounded by MaxSmallPart.
  TPartReader reader(package, part, package.Limits().MaxSmallPart);
  const std::string data = reader.ReadAll();
  // The search runs on the raw bytes before any parsing.
  if (data.find("<!DOCTYPE") != std::string::npos)
    Fail(package.Path(), "the part " + part + " declares a document type, which workbooks never do");
  pugi::xml_document doc;
  // load_buffer copies the bytes, so the tree stays valid after data is released.
  const pugi::xml_parse_result result = doc.load_buffer(data.data(), data.size());
  if (!result)
    Fail(package.Path(), "the part " + part + " is no well-formed XML (" + result.description() +
                             " at byte " + std::to_string(result.offset) + ")");
  return doc;
}

std::string_view NodeLocal(const pugi::xml_node& node) { return LocalName(node.name()); }

// Returns a null node when nothing matches; its children() is empty, so calls such as Child(root,
// "sheets").children() need no check.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view local) {
  for (const pugi::xml_node child : node.children())
    if (NodeLocal(child) == local) return child;
  return {};
}

// An attribute by local name: "r:id" and "id" both answer "id".
const char* NodeAttribute(const pugi::xml_node& node, std::string_view local) {
  // The first attribute in document order with that local name wins.
  for (const pugi::xml_attribute a : node.attributes())
    if (LocalName(a.name()) == local) return a.value();
  return nullptr;
}

// The part a relationship names: relative to the folder of the source part,
// or from the package root when it starts with "/".
std::string ResolvePart(std::string_view sourceFolder, std::string_view target) {
  // Examples: folder "xl/" with "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml"; folder
  // "xl/worksheets/" with "../styles.xml" gives "xl/styles.xml"; "/xl/styles.xml" gives
  // "xl/styles.xml". A ".." at the root is dropped, and empty or "." segments are skipped, so
  // doubled slashes collapse.
  std::string joined = !target.empty() && target[0] == '/' ? std::string(target.substr(1))
                                                           : std::string(sourceFolder) + std::string(target);
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets the segment after the last slash, or a name without slashes, be taken too.
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string part = joined.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& p : parts) result += (result.empty() ? "" : "/") + p;
  return result;
}

// type holds the full relationship type URI; part holds the target already resolved to a package
// part name.
struct TRelationship {
  std::string type;
  std::string part;
};

// The relationships of a part, by id; none when the part has no relationships.
std::unordered_map<std::string, TRelationship> ReadRelationships(const TPackage& package,
                                                                 const std::string& part) {
  const size_t slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
  // "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels"; the package root
  // (part "") has them in "_rels/.rels".
  const std::string relsPart = folder + "_rels/" + name + ".rels";
  std::unordered_map<std::string, TRelationship> rels;
  if (!package.Has(relsPart)) return rels;
  const pugi::xml_document doc = ReadSmallPart(package, relsPart);
  for (const pugi::xml_node rel : doc.document_element().children()) {
    if (NodeLocal(rel) != "Relationship") continue;
    const char* mode = NodeAttribute(rel, "TargetMode");
    // External targets are links outside the package, not parts, and are left out.
    if (mode && SameText(mode, "External")) continue;
    const char* id = NodeAttribute(rel, "Id");
    const char* type = NodeAttribute(rel, "Type");
    const char* target = NodeAttribute(rel, "Target");
    // Entries missing one of the three attributes are skipped; a repeated Id keeps the last one.
    if (id && type && target) rels[id] = {type, ResolvePart(folder, target)};
  }
  return rels;
}

// The workbook part that the package's root relationships name.
std::string WorkbookPart(const TPackage& package) {
  for (const auto& [id, rel] : ReadRelationships(package, ""))
    if (EndsWith(rel.type, "/officeDocument")) return rel.part;
  // Used when the root relationships are absent or name no main document.
  return "xl/workbook.xml";
}

// ---------------------------------------------------------------------------
// Streaming XML

// Feeds a part through expat and hands elements to the handler. A handler
// error stops the parser; it is raised once expat has returned.
class TXmlStream {
 public:
  TXmlStream(const TPackage& package, const std::string& part)
      : package_(package), part_(part), parser_(XML_ParserCreate(nullptr)) {
    if (!parser_) throw std::bad_alloc();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(parser_, &OnText);
    XML_SetStartDoctypeDeclHandler(parser_, &OnDoctype);
    // Declaring a document type or entity stops the parse; that keeps entity expansion out.
    XML_SetEntityDeclHandler(parser_, &OnEntity);
  }
  virtual ~TXmlStream() { XML_ParserFree(parser_); }
  TXmlStream(const TXmlStream&) = delete;
  TXmlStream& operator=(const TXmlStream&) = delete;

  // Each round fills expat's own buffer with up to kChunk bytes and parses it; a read of 0 bytes
  // is passed as the final call, where expat reports unclosed elements.
  void Run(uint64_t maxSize, const TExcelProgress* progress) {
    TPartReader reader(package_, part_, maxSize);
    double shown = -1;
    for (;;) {
      void* buffer = XML_GetBuffer(parser_, kChunk);
      if (!buffer) throw std::bad_alloc();
      const size_t got = reader.Read(static_cast<char*>(buffer), kChunk);
      const XML_Status status = XML_ParseBuffer(parser_, static_cast<int>(got), got == 0);
      // The handler's reason is checked first, because a stopped parser also returns an error
      // status and the reason says more.
      if (!error_.empty()) Fail(package_.Path(), "the part " + part_ + ": " + error_);
      if (status != XML_STATUS_OK)
        Fail(package_.Path(), "the part " + part_ + " is no well-formed XML (" +
                                  XML_ErrorString(XML_GetErrorCode(parser_)) + " in line " +
                                  std::to_string(XML_GetCurrentLineNumber(parser_)) + ")");
      if (got == 0) break;
      // A report comes only after at least one more percent; shown starts at -1, so the first
      // chunk reports. A 10 MiB part read in 64 KiB chunks moves 0.625% per chunk and reports
      // about every second chunk.
      if (progress && *progress && reader.Size() > 0) {
        const double percent = 100.0 * static_cast<double>(reader.Done()) / static_cast<double>(reader.Size());
        if (percent - shown >= 1) {
          (*progress)(percent);
          shown = percent;
        }
      }
    }
  }

 protected:
  virtual void Start(std::string_view local, const XML_Char** attributes) = 0;
  virtual void End(std::string_view local) = 0;
  // expat may split one text node into several calls, so overrides append rather than assign.
  virtual void Text(std::string_view text) {}

  // Only the first reason is kept. XML_StopParser with XML_FALSE ends the parse for good, and Run
  // raises the reason once expat returns.
  void Stop(std::string reason) {
    if (error_.empty()) error_ = std::move(reason);
    XML_StopParser(parser_, XML_FALSE);
  }
  bool Stopped() const { return !error_.empty(); }

 private:
  // Exceptions must not cross expat's C frames; each handler catches them and turns them into a
  // Stop. Calls that still arrive after a stop are ignored.
  static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<TXmlStream*>(data);
    if (self->Stopped()) return;
    try {
      self->Start(LocalName(name), attributes);
    } catch (const std::exception& e) {
      self->Stop(e.what());
    }
  }
  static void XMLCALL OnEnd(void* data, const XML_Char* name) {
    auto* self = static_cast<TXmlStream*>(data);
    if (self->Stopped()) return;
    try {
      self->End(LocalName(name));
    } catch (const std::exception& e) {
      self->Stop(e.what());
    }
  }
  static void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto* self = static_cast<TXmlStream*>(data);
    if (self->Stopped()) return;
    try {
      self->Text(std::string_view(text, static_cast<size_t>(length)));
    } catch (const std::exception& e) {
      self->Stop(e.what());
    }
  }
  // These two stop without checking Stopped, since Stop keeps the first reason anyway.
  static void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<TXmlStream*>(data)->Stop("it declares a document type, which workbooks never do");
  }
  static void XMLCALL OnEntity(void* data, const XML_Char*, int, const XML_Char*, int,
                               const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<TXmlStream*>(data)->Stop("it declares an entity, which workbooks never do");
  }

  const TPackage& package_;
  std::string part_;
  XML_Parser parser_;
  std::string error_;
};

void AppendCapped(std::string& text, std::string_view more) {
  // Text past kMaxCellBytes is dropped without notice.
  if (text.size() < kMaxCellBytes) text.append(more.substr(0, kMaxCellBytes - text.size()));
}

// The shared strings: texts of <si>, without phonetic runs, in one buffer.
class TSharedStrings {
 public:
  // Texts lie back to back in text_, and ends_[i] is where text i ends. After Add("ab"), Add(""),
  // Add("xyz"): text_ is "abxyz", ends_ {2,2,5}, At(1) is empty and At(2) is "xyz".
  size_t Count() const { return ends_.size(); }
  // The index must be below Count(); At does not check it.
  std::string_view At(size_t index) const {
    const size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(begin, ends_[index] - begin);
  }
  void Add(std::string_view text) {
    text_.append(text);
    ends_.push_back(text_.size());
  }

 private:
  std::string text_;
  std::vector<size_t> ends_;
};

class TSharedStringsReader : public TXmlStream {
 public:
  TSharedStringsReader(const TPackage& package, const std::string& part, TSharedStrings& strings)
      : TXmlStream(package, part), strings_(strings) {}

 protected:
  void Start(std::string_view local, const XML_Char**) override {
    // Text counts only inside <t> within an <si> and outside any <rPh>; phonetic_ counts rPh depth
    // instead of being a flag.
    if (local == "si") {
      inItem_ = true;
      current_.clear();
    } else if (local == "rPh") {
      ++phonetic_;
    } else if (local == "t" && inItem_ && phonetic_ == 0) {
      inText_ = true;
    }
  }
  void End(std::string_view local) override {
    if (local == "t") {
      inText_ = false;
    } else if (local == "rPh") {
      if (phonetic_ > 0) --phonetic_;
    } else if (local == "si" && inItem_) {
      // Each <si> adds one entry, even an empty one, so sheet cells' indices line up with
      // positions.
      strings_.Add(CellTextOfXml(current_));
      inItem_ = false;
    }
  }
  void Text(std::string_view text) override {
    if (inText_) AppendCapped(current_, text);
  }

 private:
  TSharedStrings& strings_;
  std::string current_;
  bool inItem_ = false;
  bool inText_ = false;
  int phonetic_ = 0;
};

class TSheetReader : public TXmlStream {
 public:
  TSheetReader(const TPackage& package, const std::string& part, const TSharedStrings& strings,
               TExcelCellFormats& formats, TExcelSheet& sheet)
      : TXmlStream(package, part), strings_(strings), formats_(formats), sheet_(sheet) {}

 protected:
  void Start(std::string_view local, const XML_Char** attributes) override {
    // Inside a cell only v, is, rPh and t matter; a formula's <f> text is never collected.
    if (inCell_) {
      if (local == "v") {
        inValue_ = true;
      } else if (local == "is") {
        inInline_ = true;
      } else if (local == "rPh") {
        ++phonetic_;
      } else if (local == "t" && inInline_ && phonetic_ == 0) {
        inInlineText_ = true;
      }
      return;
    }
    if (local == "row") {
      uint64_t r = 0;
      if (const char* number = Attribute(attributes, "r")) {
        // Row numbers are one-based in the file and stored zero-based.
        if (!ParseUnsigned(number, r) || r == 0 || r > kExcelMaxRows)
          return Stop("row number \"" + std::string(number) + "\" lies beyond the sheet's " +
                      std::to_string(kExcelMaxRows) + " rows");
        row_ = static_cast<uint32_t>(r - 1);
      } else {
        row_ = nextRow_;
        if (row_ >= kExcelMaxRows) return Stop("more rows than a sheet can have");
      }
      // nextRow_ and nextColumn_ place rows and cells that carry no reference. After <row r="5">,
      // a cell without r is A5 and the next B5; after <c r="D5"> a cell without r is E5.
      nextRow_ = row_ + 1;
      nextColumn_ = 0;
    } else if (local == "c") {
      inCell_ = true;
      value_.clear();
      inline_.clear();
      phonetic_ = 0;
      // Without a t attribute a cell is a number with style 0.
      type_ = 'n';
      style_ = 0;
      // The row defaults to the enclosing row's, but a cell reference's own row wins.
      cellRow_ = row_;
      if (const char* ref = Attribute(attributes, "r")) {
        if (!ParseCellRef(ref, column_, cellRow_))
          return Stop("cell reference \"" + std::string(ref).substr(0, 20) +
                      "\" lies beyond column XFD or row " + std::to_string(kExcelMaxRows));
      } else {
        column_ = nextColumn_;
        if (column_ >= kExcelMaxColumns) return Stop("more columns than a sheet can have");
      }
      nextColumn_ = column_ + 1;
      if (const char* t = Attribute(attributes, "t")) {
        const std::string_view type = t;
        // Codes: 's' shared string, 'f' formula string ("str"), 'i' inline string, 'b' boolean,
        // 'e' error, 'd' date text; anything else is read as a number.
        type_ = type == "s" ? 's' : type == "str" ? 'f' : type == "inlineStr" ? 'i'
              : type == "b" ? 'b' : type == "e" ? 'e' : type == "d" ? 'd' : 'n';
      }
      if (const char* s = Attribute(attributes, "s")) {
        uint64_t style = 0;
        // An unreadable or too large style leaves style 0.
        if (ParseUnsigned(s, style) && style <= UINT32_MAX) style_ = static_cast<uint32_t>(style);
      }
    }
  }

  void End(std::string_view local) override {
    if (!inCell_) return;
    if (local == "v") {
      inValue_ = false;
    } else if (local == "t") {
      inInlineText_ = false;
    } else if (local == "rPh") {
      if (phonetic_ > 0) --phonetic_;
    } else if (local == "is") {
      inInline_ = false;
    } else if (local == "c") {
      // Emitting on the closing tag means v and is have both been collected.
      inCell_ = false;
      Emit();
    }
  }

  void Text(std::string_view text) override {
    if (inValue_) AppendCapped(value_, text);
    if (inInlineText_) AppendCapped(inline_, text);
  }

 private:
  std::string CellName() const {
    std::string name;
    // Turns the zero-based column back into letters: column 27 gives c=28, (28-1)%26=1 gives 'B',
    // then c=1 gives 'A', so "AB"; with row 11 the name is "AB12".
    for (uint32_t c = column_ + 1; c > 0; c = (c - 1) / 26)
      name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
    return name + std::to_string(cellRow_ + 1);
  }

  void Emit() {
    switch (type_) {
      case 's': {
        // An empty index means no cell is set.
        if (value_.empty()) return;
        uint64_t index = 0;
        if (!ParseUnsigned(value_, index))
          return Stop("cell " + CellName() + " names no shared string");
        if (index >= strings_.Count())
          return Stop("cell " + CellName() + " refers to shared string " + std::to_string(index) +
                      ", but the workbook has " + std::to_string(strings_.Count()));
        // Shared strings were decoded and converted while loading, so they are stored as they are.
        sheet_.Set(cellRow_, column_, strings_.At(static_cast<size_t>(index)));
        return;
      }
      case 'i':
        sheet_.Set(cellRow_, column_, CellTextOfXml(inline_));
        return;
      case 'f':
      case 'e':
      case 'd':
        sheet_.Set(cellRow_, column_, CellTextOfXml(value_));
        return;
      case 'b':
        if (value_.empty()) return;
        // "0" or "false" (any case) is FALSE; any other non-empty value is TRUE.
        sheet_.Set(cellRow_, column_, value_ == "0" || SameText(value_, "false") ? "FALSE" : "TRUE");
        return;
      default: {
        // Blank values leave no cell; other text must parse fully as a number or reading stops.
        if (value_.find_first_not_of(" \t\r\n") == std::string::npos) return;
        double number = 0;
        if (!ParseDouble(value_, number))
          return Stop("cell " + CellName() + " holds \"" + value_.substr(0, 40) +
                      "\" where a number belongs");
        // NumberText gets the style index, the position of the cell's <xf> among the cellXfs that
        // ReadStyles added.
        sheet_.Set(cellRow_, column_, formats_.NumberText(number, style_));
        return;
      }
    }
  }

  const TSharedStrings& strings_;
  TExcelCellFormats& formats_;
  TExcelSheet& sheet_;
  uint32_t row_ = 0, nextRow_ = 0, nextColumn_ = 0;
  uint32_t column_ = 0, cellRow_ = 0, style_ = 0;
  char type_ = 'n';
  bool inCell_ = false, inValue_ = false, inInline_ = false, inInlineText_ = false;
  int phonetic_ = 0;
  std::string value_, inline_;
};

// ---------------------------------------------------------------------------
// The workbook

class TXlsxWorkbook : public TExcelWorkbook {
 public:
  TXlsxWorkbook(const std::string& path, const TXlsxLimits& limits) : package_(path, limits) {
    // The order matters: the workbook part is found, .xlsb refused, the part parsed and its root
    // checked before any sheets are listed.
    const std::string workbookPart = WorkbookPart(package_);
    if (EndsWith(LowerCase(workbookPart), ".bin"))
      Fail(path, "binary workbooks (.xlsb) are not read; save it as .xlsx");
    if (!package_.Has(workbookPart))
      Fail(path, "the package holds no workbook (" + workbookPart + " is missing)");
    const pugi::xml_document workbook = ReadSmallPart(package_, workbookPart);
    const pugi::xml_node root = workbook.document_element();
    if (NodeLocal(root) != "workbook")
      Fail(path, "the package is no spreadsheet (its main part " + workbookPart + " holds <" +
                     root.name() + ">)");

    if (const pugi::xml_node pr = Child(root, "workbookPr"))
      if (const char* date1904 = NodeAttribute(pr, "date1904"))
        formats_.Date1904 = std::string_view(date1904) == "1" || SameText(date1904, "true");

    const auto rels = ReadRelationships(package_, workbookPart);
    // Sheets stay in workbook order. One whose id has no worksheet relationship is skipped, so
    // indices for ReadSheet count worksheets only, and sheetNames_ and sheetParts_ grow in step.
    for (const pugi::xml_node sheet : Child(root, "sheets").children()) {
      if (NodeLocal(sheet) != "sheet") continue;
      const char* id = NodeAttribute(sheet, "id");
      const auto rel = id ? rels.find(id) : rels.end();
      if (rel == rels.end() || !EndsWith(rel->second.type, "/worksheet")) continue;
      const char* name = NodeAttribute(sheet, "name");
      sheetNames_.push_back(Utf8ToCp1252(name ? name : ""));
      sheetParts_.push_back(rel->second.part);
    }
    // Styles and shared strings are loaded before any sheet is read; relationships to absent parts
    // are skipped. Shared strings use the sheet size limit and report no progress.
    for (const auto& [id, rel] : rels) {
      if (EndsWith(rel.type, "/styles") && package_.Has(rel.part)) ReadStyles(rel.part);
      if (EndsWith(rel.type, "/sharedStrings") && package_.Has(rel.part))
        TSharedStringsReader(package_, rel.part, strings_).Run(package_.Limits().MaxSheetPart, nullptr);
    }
  }

  // Any failure clears the partly filled sheet before rethrowing; Finish and the final 100% report
  // come only after a complete read. An index out of range leaves the sheet empty.
  void ReadSheet(size_t index, TExcelSheet& sheet, const TExcelProgress& progress) override {
    sheet.Clear();
    if (index >= sheetParts_.size()) return;
    try {
      TSheetReader(package_, sheetParts_[index], strings_, formats_, sheet)
          .Run(package_.Limits().MaxSheetPart, &progress);
    } catch (...) {
      sheet.Clear();
      throw;
    }
    sheet.Finish();
    if (progress) progress(100);
  }

 private:
  void ReadStyles(const std::string& part) {
    const pugi::xml_document styles = ReadSmallPart(package_, part);
    const pugi::xml_node root = styles.document_element();
    // Custom number formats by id; ids that do not parse or reach 100000 are skipped.
    for (const pugi::xml_node format : Child(root, "numFmts").children()) {
      const char* id = NodeAttribute(format, "numFmtId");
      const char* code = NodeAttribute(format, "formatCode");
      uint64_t number = 0;
      if (id && code && ParseUnsigned(id, number) && number < 100000)
        formats_.SetFormatCode(static_cast<int>(number), Utf8ToCp1252(code));
    }
    for (const pugi::xml_node xf : Child(root, "cellXfs").children()) {
      if (NodeLocal(xf) != "xf") continue;
      const char* id = NodeAttribute(xf, "numFmtId");
      uint64_t number = 0;
      // Each <xf> adds one style, one with a bad numFmtId as format 0, so a cell's style index
      // still finds its own entry.
      formats_.AddStyle(id && ParseUnsigned(id, number) && number < 100000 ? static_cast<int>(number) : 0);
    }
  }

  // Readers keep references to package_, so each lives only within one call on this object.
  TPackage package_;
  TExcelCellFormats formats_;
  TSharedStrings strings_;
  std::vector<std::string> sheetParts_;
};

}  // namespace

bool IsXlsxWorkbook(const std::string& path) {
  try {
    // Default limits are used. Any failure, such as a damaged zip or unreadable root
    // relationships, answers false; the workbook part itself is not parsed.
    const TPackage package(path, TXlsxLimits());
    const std::string part = WorkbookPart(package);
    return package.Has(part) && LowerCase(part).find("workbook") != std::string::npos;
  } catch (const std::exception&) {
    return false;
  }
}

std::unique_ptr<TExcelWorkbook> OpenXlsxWorkbook(const std::string& path, const TXlsxLimits& limits) {
  // The constructor already reads the workbook, styles and shared strings, so their errors surface
  // here.
  return std::make_unique<TXlsxWorkbook>(path, limits);
}

}  // namespace hnx
