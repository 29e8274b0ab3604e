/*
 * Reads Excel 5/95 and 97–2003 workbooks: TCompound opens the compound document with libgsf and
 * finds its workbook stream, TRecordReader walks that stream record by record through a read-ahead
 * buffer, and TXlsWorkbook reads the globals once at construction. The globals give the BIFF
 * version, code page, date mode, number formats, styles, sheet offsets and shared strings.
 * ReadSheet then seeks the same reader to a sheet's BOF and turns its cell records into display
 * texts. Because every sheet read reuses one reader and its position, reads of one workbook must
 * not overlap. Damage raises EExcelReadError naming the file.
 */
#include "importers/excel_xls.h"

// glib and libgsf stay inside this file: their macros clash with Qt's.
#include <glib.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <mutex>

#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "importers/excel_format.h"

namespace hnx {

namespace {

// Never returns, so a switch case that calls it needs no break, as with FILEPASS in ReadGlobals.
[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw EExcelReadError("Workbook \"" + path + "\": " + reason);
}

// Writes digits from the lowest nibble into positions 5 down to 2, so 0x0809 gives "0x0809"; bits
// above the lowest 16 are dropped.
std::string Hex4(unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x0000";
  for (int i = 5; i >= 2; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 15];
  return text;
}

// libgsf reports damaged containers as glib criticals on standard error; they
// belong in the log, beside the error the reader raises.
void LogGlibMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  LogWarn(domain ? domain : "libgsf", message ? message : "");
}

// Lets a unique_ptr drop its GObject reference when it goes out of scope; a null pointer is
// skipped.
template <class T>
struct TGObjectDeleter {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using TGObject = std::unique_ptr<T, TGObjectDeleter<T>>;

// Takes ownership of the GError and frees it; a null error gives "unknown reason".
std::string TakeError(GError* error) {
  std::string text = error && error->message ? error->message : "unknown reason";
  if (error) g_error_free(error);
  return text;
}

// The compound document and its workbook stream ("Workbook" in Excel 97 and
// later, "Book" in Excel 5/95), or the encrypted package of a protected xlsx.
struct TCompound {
  TGObject<GsfInput> file;
  TGObject<GsfInfile> container;
  TGObject<GsfInput> workbook;
  // True only when both EncryptionInfo and EncryptedPackage streams exist.
  bool encryptedPackage = false;

  // Raises only for a file that is no readable compound document.
  explicit TCompound(const std::string& path) {
    // libgsf must be initialised before the first gsf call below.
    InitGsfLibrary();
    GError* error = nullptr;
    file.reset(gsf_input_stdio_new(path.c_str(), &error));
    // A file that cannot be opened is a plain std::runtime_error, unlike the EExcelReadError for a
    // damaged container.
    if (!file) throw std::runtime_error("Cannot read \"" + path + "\": " + TakeError(error));
    container.reset(gsf_infile_msole_new(file.get(), &error));
    if (!container) Fail(path, "the compound document is damaged (" + TakeError(error) + ")");
    bool encryptionInfo = false;
    const int children = gsf_infile_num_children(container.get());
    for (int i = 0; i < children; ++i) {
      const char* name = gsf_infile_name_by_index(container.get(), i);
      if (!name) continue;
      // The first child named Workbook or Book is kept; later matches are ignored.
      if (!workbook && (SameText(name, "Workbook") || SameText(name, "Book")))
        workbook.reset(gsf_infile_child_by_index(container.get(), i));
      encryptionInfo = encryptionInfo || SameText(name, "EncryptionInfo");
      encryptedPackage = encryptedPackage || SameText(name, "EncryptedPackage");
    }
    encryptedPackage = encryptedPackage && encryptionInfo;
  }
};

// Bounds-checked little-endian reading of one record's data.
class TBytes {
 public:
  // Keeps only a reference to path, which must outlive this reader; reading starts at offset 0.
  TBytes(const uint8_t* data, size_t size, const std::string& path, uint16_t record)
      : data_(data), size_(size), path_(path), record_(record) {}

  size_t Left() const { return size_ - pos_; }
  uint8_t U8() {
    Need(1);
    return data_[pos_++];
  }
  uint16_t U16() {
    Need(2);
    const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    // Two separate statements fix the order: the first 16 bits are the low half.
    const uint32_t low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
  }
  double F64() {
    Need(8);
    uint64_t bits = 0;
    // Builds the bits from the last byte down, so the first byte lands lowest: a little-endian
    // double on any host.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | data_[pos_ + static_cast<size_t>(i)];
    pos_ += 8;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // The pointer aims into the record's own data and stays valid only while that data does.
  const uint8_t* Take(size_t n) {
    Need(n);
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  void Skip(size_t n) { Take(n); }

 private:
  // Reading past the record raises an error naming the record instead of overrunning the buffer.
  void Need(size_t n) const {
    if (n > Left())
      Fail(path_, "record " + Hex4(record_) + " is shorter than its content needs");
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  const std::string& path_;
  uint16_t record_;
};

// Records of the workbook stream, read ahead in chunks. A record whose length
// runs beyond the stream, or beyond what any record may hold, is damage.
class TRecordReader {
 public:
  // The stream size is read once; records are checked against it.
  TRecordReader(GsfInput* stream, const std::string& path)
      : stream_(stream), path_(path), size_(static_cast<uint64_t>(gsf_input_size(stream))) {}

  uint64_t Size() const { return size_; }
  // The start of the record last read, not of the next one.
  uint64_t Position() const { return recordStart_; }
  // A position equal to the size is allowed; Next then simply returns false. The buffer and any
  // pushed-back record are dropped.
  void Seek(uint64_t position) {
    if (position > size_) Fail(path_, "a sheet starts at byte " + std::to_string(position) +
                                          ", beyond the end of the workbook stream");
    next_ = position;
    bufferStart_ = bufferEnd_ = 0;
    buffer_.clear();
    pushedBack_ = false;
  }

  // False at the end of the stream.
  bool Next() {
    // Replays the record still in id_ and data_ without touching the stream.
    if (pushedBack_) {
      pushedBack_ = false;
      return true;
    }
    // Fewer than four bytes left cannot hold a header; they are ignored and end the stream
    // quietly.
    if (next_ + 4 > size_) return false;
    recordStart_ = next_;
    const uint8_t* header = Bytes(next_, 4);
    id_ = static_cast<uint16_t>(header[0] | (header[1] << 8));
    const uint16_t length = static_cast<uint16_t>(header[2] | (header[3] << 8));
    // Sums are 64-bit, so a large length cannot wrap past the check.
    if (next_ + 4 + length > size_)
      Fail(path_, "record " + Hex4(id_) + " at byte " + std::to_string(next_) + " claims " +
                      std::to_string(length) + " bytes, beyond the end of the workbook stream");
    if (length > biff::kMaxRecordData)
      Fail(path_, "record " + Hex4(id_) + " at byte " + std::to_string(next_) + " claims " +
                      std::to_string(length) + " bytes, more than a record can hold");
    // The id and length are already copied out, because this second Bytes call may refill buffer_
    // and invalidate header.
    const uint8_t* data = length ? Bytes(next_ + 4, length) : nullptr;
    data_.assign(data, data + length);
    next_ += 4 + length;
    return true;
  }
  // The record just read comes again with the next Next().
  void PushBack() { pushedBack_ = true; }

  uint16_t Id() const { return id_; }
  const std::vector<uint8_t>& Data() const { return data_; }
  TBytes Reader() const { return TBytes(data_.data(), data_.size(), path_, id_); }

 private:
  // count bytes at position, from the read-ahead buffer.
  const uint8_t* Bytes(uint64_t position, size_t count) {
    // Refills when the wanted range is not wholly inside the buffer. For a 10-byte read at byte
    // 100 of a 30000-byte stream: want = min(max(10, 65536), 29900) = 29900.
    if (position < bufferStart_ || position + count > bufferEnd_) {
      const uint64_t want = std::min<uint64_t>(std::max<size_t>(count, kChunk), size_ - position);
      buffer_.resize(static_cast<size_t>(want));
      // gsf_input_seek answers TRUE on failure.
      if (gsf_input_seek(stream_, static_cast<gsf_off_t>(position), G_SEEK_SET) ||
          !gsf_input_read(stream_, static_cast<size_t>(want), buffer_.data()))
        Fail(path_, "the workbook stream cannot be read at byte " + std::to_string(position) +
                        " (the compound document is damaged)");
      bufferStart_ = position;
      bufferEnd_ = position + want;
    }
    // Valid until the next refill.
    return buffer_.data() + (position - bufferStart_);
  }

  static constexpr size_t kChunk = 64 * 1024;
  GsfInput* stream_;
  const std::string& path_;
  uint64_t size_;
  uint64_t next_ = 0;
  uint64_t recordStart_ = 0;
  std::vector<uint8_t> buffer_;
  uint64_t bufferStart_ = 0, bufferEnd_ = 0;
  uint16_t id_ = 0;
  std::vector<uint8_t> data_;
  bool pushedBack_ = false;
};

// The shared strings of BIFF8: the SST record and its CONTINUE records, where
// a string's characters may go on in the next record behind a new flags byte.
class TContinuedBytes {
 public:
  // Add copies each record's data, so the segments outlive the reader's reused buffer.
  TContinuedBytes(const std::string& path) : path_(path) {}
  void Add(const std::vector<uint8_t>& data) { segments_.push_back(data); }

  // Skips past exhausted or empty segments; this moves the position.
  bool AtEnd() {
    while (segment_ < segments_.size() && pos_ >= segments_[segment_].size()) {
      ++segment_;
      pos_ = 0;
    }
    return segment_ >= segments_.size();
  }
  // Crosses a record boundary with no flags byte; only Chars expects one.
  uint8_t U8() {
    if (AtEnd()) Fail(path_, "the shared strings end inside a string");
    return segments_[segment_][pos_++];
  }
  uint16_t U16() {
    const uint16_t low = U8();
    return static_cast<uint16_t>(low | (U8() << 8));
  }
  uint32_t U32() {
    const uint32_t low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
  }
  // Steps over formatting runs and phonetic data, across segments if needed.
  void Skip(uint64_t n) {
    while (n > 0) {
      if (AtEnd()) Fail(path_, "the shared strings end inside a string");
      const uint64_t step = std::min<uint64_t>(n, segments_[segment_].size() - pos_);
      pos_ += static_cast<size_t>(step);
      n -= step;
    }
  }
  // cch characters, 16-bit when highByte; a record boundary inside them
  // brings a flags byte that says how the rest is stored.
  void Chars(uint32_t cch, bool highByte, std::string& out) {
    // At a boundary a new flags byte's bit 0 picks 8 or 16 bits for the rest. Example: 5 one-byte
    // characters with 3 bytes left give 3 characters, then flags 0x01 makes the last 2 two bytes
    // each. Characters past kExcelMaxCellText are consumed but not kept.
    while (cch > 0) {
      if (pos_ >= Current().size()) {
        ++segment_;
        pos_ = 0;
        if (segment_ >= segments_.size()) Fail(path_, "the shared strings end inside a string");
        highByte = (U8() & 0x01) != 0;
        continue;
      }
      const std::vector<uint8_t>& seg = Current();
      if (highByte) {
        // A boundary may not fall between the two bytes of one character.
        if (pos_ + 2 > seg.size()) Fail(path_, "a shared string is split inside a character");
        const char32_t cp = static_cast<char32_t>(seg[pos_] | (seg[pos_ + 1] << 8));
        if (out.size() < kExcelMaxCellText) out += Cp1252OfCodePoint(cp);
        pos_ += 2;
      } else {
        if (out.size() < kExcelMaxCellText) out += Cp1252OfCodePoint(seg[pos_]);
        ++pos_;
      }
      --cch;
    }
  }

 private:
  const std::vector<uint8_t>& Current() const { return segments_[segment_]; }

  const std::string& path_;
  std::vector<std::vector<uint8_t>> segments_;
  size_t segment_ = 0;
  size_t pos_ = 0;
};

// Codes other than those listed come out as #N/A.
const char* ErrorText(uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return "#N/A";
  }
}

// With bit 1 set, the upper 30 bits are a signed integer; the signed shift keeps the sign.
// Otherwise they are the top of a double whose low 34 bits are zero. Bit 0 divides by 100: rk 11
// gives 2 / 100 = 0.02.
double RkNumber(uint32_t rk) {
  double value;
  if (rk & 0x02) {
    value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) ? value / 100 : value;
}

class TXlsWorkbook : public TExcelWorkbook {
 public:
  // path_ is declared before compound_ and so is built first; reader_ keeps a reference to path_,
  // which lives as long as the workbook.
  explicit TXlsWorkbook(const std::string& path) : path_(path), compound_(path) {
    if (!compound_.workbook) {
      // An encrypted package with no workbook stream gets the password message rather than "no
      // workbook".
      if (compound_.encryptedPackage)
        Fail(path, "the workbook is protected by a password; save it without one");
      Fail(path, "the compound document holds no workbook (no Workbook stream)");
    }
    reader_ = std::make_unique<TRecordReader>(compound_.workbook.get(), path_);
    ReadGlobals();
  }

  // The sheet is cleared first, so an index past the sheets leaves it empty without error. On an
  // exception it is cleared again so no partial sheet remains. Finish and the final 100 come only
  // after success.
  void ReadSheet(size_t index, TExcelSheet& sheet, const TExcelProgress& progress) override {
    sheet.Clear();
    if (index >= sheetOffsets_.size()) return;
    try {
      ReadCells(sheetOffsets_[index], sheet, progress);
    } catch (...) {
      sheet.Clear();
      throw;
    }
    sheet.Finish();
    if (progress) progress(100);
  }

 private:
  bool Biff8() const { return version_ == biff::kBiff8Version; }

  // Byte strings of Excel 5/95 are in the workbook's code page.
  std::string ByteText(const uint8_t* bytes, size_t count) const {
    std::string raw(reinterpret_cast<const char*>(bytes), count);
    // These code page values are passed through unconverted. 10000 and 0x8000 are converted from
    // MACINTOSH, all others from CP<n>. A failed conversion keeps the raw bytes.
    if (codePage_ == 1252 || codePage_ == 367 || codePage_ == 0x8001 || codePage_ == 0) return raw;
    const std::string charset = codePage_ == 10000 || codePage_ == 0x8000
                                    ? std::string("MACINTOSH")
                                    : "CP" + std::to_string(codePage_);
    gsize written = 0;
    gchar* utf8 = g_convert(raw.data(), static_cast<gssize>(raw.size()), "UTF-8", charset.c_str(),
                            nullptr, &written, nullptr);
    if (!utf8) return raw;
    std::string text = Utf8ToCp1252(std::string_view(utf8, written));
    g_free(utf8);
    return text;
  }

  // A string inside one record: length (8 or 16 bits), then in BIFF8 a flags
  // byte and 8- or 16-bit characters, in BIFF5 bytes of the code page.
  std::string RecordText(TBytes& in, bool shortLength) const {
    // shortLength picks an 8-bit character count, as in FORMAT records of BIFF5 and in BOUNDSHEET.
    const uint32_t cch = shortLength ? in.U8() : in.U16();
    if (!Biff8()) return ByteText(in.Take(cch), cch);
    const uint8_t flags = in.U8();
    // Formatting runs and phonetic data, when flagged, follow the characters.
    if (flags & 0x08) in.U16();
    if (flags & 0x04) in.U32();
    std::string text;
    text.reserve(std::min<uint32_t>(cch, kExcelMaxCellText));
    if (flags & 0x01) {
      // Widened before doubling, so the byte count cannot overflow 32 bits.
      const uint8_t* p = in.Take(size_t{cch} * 2);
      for (uint32_t i = 0; i < cch; ++i)
        text += Cp1252OfCodePoint(static_cast<char32_t>(p[2 * i] | (p[2 * i + 1] << 8)));
    } else {
      const uint8_t* p = in.Take(cch);
      for (uint32_t i = 0; i < cch; ++i) text += Cp1252OfCodePoint(p[i]);
    }
    return text;
  }

  void ReadGlobals() {
    TRecordReader& r = *reader_;
    // The stream must open with a BOF whose version is BIFF5 or BIFF8 and whose type is the
    // globals.
    if (!r.Next() || r.Id() != biff::kBof)
      Fail(path_, "the workbook stream does not begin as an Excel 5 to 2003 workbook");
    {
      TBytes bof = r.Reader();
      version_ = bof.U16();
      if (version_ != biff::kBiff8Version && version_ != biff::kBiff5Version)
        Fail(path_, "the workbook has the unknown BIFF version " + Hex4(version_));
      if (bof.U16() != biff::kBofGlobals)
        Fail(path_, "the workbook stream does not begin with the workbook globals");
    }
    bool ended = false;
    while (!ended && r.Next()) {
      TBytes in = r.Reader();
      switch (r.Id()) {
        case biff::kFilePass:
          Fail(path_, "the workbook is protected by a password; save it without one");
        case biff::kCodePage:
          codePage_ = in.U16();
          break;
        case biff::kDateMode:
          // The date system is 1904-based only when the value is exactly 1.
          formats_.Date1904 = in.U16() == 1;
          break;
        case biff::kFormat: {
          const uint16_t id = in.U16();
          // The FORMAT string's count is 8-bit in BIFF5 and 16-bit in BIFF8, hence !Biff8().
          formats_.SetFormatCode(id, RecordText(in, !Biff8()));
          break;
        }
        case biff::kXf:
          // The first 16-bit field is skipped; the second goes to AddStyle, and XF records are
          // handed over in stream order.
          in.U16();
          formats_.AddStyle(in.U16());
          break;
        case biff::kBoundSheet: {
          // The absolute stream position of the sheet's BOF, which ReadSheet later seeks to.
          const uint32_t offset = in.U32();
          in.U8();  // visibility
          const uint8_t type = in.U8();
          std::string name = RecordText(in, true);
          // Only type 0 is kept, visible or not, and names and offsets are pushed together, so
          // they share an index.
          if (type == 0) {
            sheetNames_.push_back(std::move(name));
            sheetOffsets_.push_back(offset);
          }
          break;
        }
        case biff::kSst:
          // Consumes the CONTINUE records that follow and pushes back the first other record,
          // which this loop then reads.
          ReadSharedStrings();
          break;
        case biff::kEof:
          ended = true;
          break;
        default:
          break;
      }
    }
    if (!ended) Fail(path_, "the workbook globals end without their EOF record (the file is cut off)");
  }

  // SST holds a total count, a unique count, then the strings. Reading stops at the unique count
  // or at the end of the data, so fewer strings than claimed are accepted; LABELSST checks each
  // index against what was read. The reservation is capped at 2^20 so a huge claimed count
  // allocates nothing up front.
  void ReadSharedStrings() {
    TRecordReader& r = *reader_;
    TContinuedBytes in(path_);
    in.Add(r.Data());
    while (r.Next()) {
      if (r.Id() != biff::kContinue) {
        r.PushBack();
        break;
      }
      in.Add(r.Data());
    }
    in.U32();  // references
    const uint32_t unique = in.U32();
    strings_.reserve(std::min<uint32_t>(unique, 1u << 20));
    for (uint32_t i = 0; i < unique && !in.AtEnd(); ++i) {
      const uint16_t cch = in.U16();
      const uint8_t flags = in.U8();
      const uint16_t runs = (flags & 0x08) ? in.U16() : 0;
      const uint32_t extended = (flags & 0x04) ? in.U32() : 0;
      std::string text;
      in.Chars(cch, (flags & 0x01) != 0, text);
      // Four bytes per formatting run plus the phonetic block: 3 runs and 10 extended bytes skip
      // 22 bytes.
      in.Skip(uint64_t{runs} * 4 + extended);
      strings_.push_back(std::move(text));
    }
  }

  // Ends at the EOF matching the sheet's BOF; a stream that runs out first is damage.
  void ReadCells(uint32_t offset, TExcelSheet& sheet, const TExcelProgress& progress) {
    TRecordReader& r = *reader_;
    r.Seek(offset);
    if (!r.Next() || r.Id() != biff::kBof)
      Fail(path_, "a sheet does not begin where the workbook says (byte " + std::to_string(offset) + ")");
    // Seek has ensured offset <= size; the floor of 1 avoids a division by zero.
    const uint64_t span = std::max<uint64_t>(r.Size() - offset, 1);
    int depth = 0;  // embedded charts have their own BOF ... EOF
    bool pendingString = false;
    uint32_t stringRow = 0, stringColumn = 0;
    uint64_t records = 0;
    while (r.Next()) {
      // Reports every 16384th record, by byte position within the rest of the stream.
      if (progress && (++records & 0x3FFF) == 0)
        progress(100.0 * static_cast<double>(r.Position() - offset) / static_cast<double>(span));
      const uint16_t id = r.Id();
      if (id == biff::kBof) {
        ++depth;
        continue;
      }
      if (id == biff::kEof) {
        // Post-decrement: an EOF at depth 0 ends the sheet; a deeper one closes an embedded
        // substream.
        if (depth-- == 0) return;
        continue;
      }
      if (depth > 0) continue;
      TBytes in = r.Reader();
      switch (id) {
        case biff::kLabelSst: {
          const uint16_t row = in.U16(), column = in.U16();
          in.U16();
          const uint32_t index = in.U32();
          if (index >= strings_.size())
            Fail(path_, "a cell refers to shared string " + std::to_string(index) +
                            ", but the workbook has " + std::to_string(strings_.size()));
          sheet.Set(row, column, strings_[index]);
          break;
        }
        case biff::kLabel:
        case biff::kRString: {
          const uint16_t row = in.U16(), column = in.U16();
          // The style of a text cell is skipped; texts are not formatted.
          in.U16();
          sheet.Set(row, column, RecordText(in, false));
          break;
        }
        case biff::kNumber: {
          const uint16_t row = in.U16(), column = in.U16(), style = in.U16();
          sheet.Set(row, column, formats_.NumberText(in.F64(), style));
          break;
        }
        case biff::kRk: {
          const uint16_t row = in.U16(), column = in.U16(), style = in.U16();
          sheet.Set(row, column, formats_.NumberText(RkNumber(in.U32()), style));
          break;
        }
        case biff::kMulRk: {
          const uint16_t row = in.U16(), first = in.U16();
          // After row and first column come 6-byte pairs of style and RK, then a 2-byte last
          // column that is ignored. With 20 bytes left, (20 - 2) / 6 = 3 cells at columns first to
          // first + 2.
          if (in.Left() < 2) Fail(path_, "record " + Hex4(id) + " is shorter than its content needs");
          const size_t count = (in.Left() - 2) / 6;
          for (size_t k = 0; k < count; ++k) {
            const uint16_t style = in.U16();
            sheet.Set(row, first + static_cast<uint32_t>(k), formats_.NumberText(RkNumber(in.U32()), style));
          }
          break;
        }
        case biff::kBoolErr: {
          const uint16_t row = in.U16(), column = in.U16();
          in.U16();
          const uint8_t value = in.U8();
          // The second byte chooses: nonzero means the first is an error code, zero means it is a
          // boolean.
          sheet.Set(row, column, in.U8() ? ErrorText(value) : value ? "TRUE" : "FALSE");
          break;
        }
        case biff::kFormula: {
          const uint16_t row = in.U16(), column = in.U16(), style = in.U16();
          // Bytes 6 and 7 both 0xFF mark a non-numeric result whose kind is byte 0; otherwise the
          // 8 bytes are a double. The formula tokens after them are not read.
          const uint8_t* result = in.Take(8);
          // Any formula clears an earlier pending text, so a STRING record only fills the formula
          // cell just before it.
          pendingString = false;
          if (result[6] == 0xFF && result[7] == 0xFF) {
            switch (result[0]) {
              case 0:  // the text follows in a STRING record
                pendingString = true;
                stringRow = row;
                stringColumn = column;
                break;
              case 1:
                sheet.Set(row, column, result[2] ? "TRUE" : "FALSE");
                break;
              case 2:
                sheet.Set(row, column, ErrorText(result[2]));
                break;
              default:  // an empty text
                break;
            }
          } else {
            // Reuses F64 to read the 8 result bytes as a little-endian double.
            TBytes number(result, 8, path_, id);
            sheet.Set(row, column, formats_.NumberText(number.F64(), style));
          }
          break;
        }
        case biff::kString:
          // A STRING record with no text formula pending is ignored.
          if (pendingString) sheet.Set(stringRow, stringColumn, RecordText(in, false));
          pendingString = false;
          break;
        default:
          break;
      }
    }
    Fail(path_, "a sheet ends without its EOF record (the file is cut off)");
  }

  std::string path_;
  TCompound compound_;
  // One reader for the globals and every sheet; each ReadSheet moves its position.
  std::unique_ptr<TRecordReader> reader_;
  uint16_t version_ = 0;
  // Stays 1252 until a CODEPAGE record; strings converted before that record use it.
  uint16_t codePage_ = 1252;
  TExcelCellFormats formats_;
  std::vector<std::string> strings_;
  std::vector<uint32_t> sheetOffsets_;
};

}  // namespace

// call_once makes concurrent first calls wait for one initialisation. Criticals and warnings from
// these domains go to the log.
void InitGsfLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
    for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:zip", "GLib-GObject"})
      g_log_set_handler(domain, levels, &LogGlibMessage, nullptr);
  });
}

// An encrypted package also counts, so opening it later reports the password. Any exception,
// EExcelReadError included, means no.
bool IsXlsWorkbook(const std::string& path) {
  try {
    const TCompound compound(path);
    return compound.workbook != nullptr || compound.encryptedPackage;
  } catch (const std::exception&) {
    return false;
  }
}

// Construction already reads the globals, so damage there raises from this call.
std::unique_ptr<TExcelWorkbook> OpenXlsWorkbook(const std::string& path) {
  return std::make_unique<TXlsWorkbook>(path);
}

}  // namespace hnx
