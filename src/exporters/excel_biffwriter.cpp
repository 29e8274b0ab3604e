/*
 * Builds a one-sheet Excel 97 workbook in memory and returns its bytes. SetText and SetNumber
 * check the position and record a cell. Texts are kept once each in a shared string table,
 * converted from Windows-1252 to UTF-16. Save works on a copy, so it can be called again: it sorts
 * the cells, writes the global records (code page, window, fonts, formats, style, sheet entry,
 * string table and its index), fills in where the sheet starts, then writes the sheet's records
 * and wraps the stream in a compound document through libgsf.
 */
#include "exporters/excel_biffwriter.h"

// glib and libgsf stay inside this file: their macros clash with Qt's.
#include <glib.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "importers/excel_xls.h"

namespace hnx {

namespace {

// Indexed by byte minus 0x80 for bytes 0x80 to 0x9F; every other byte already equals its UTF-16
// code unit.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each byte yields exactly one UTF-16 unit, so the result has as many characters as the input has
// bytes.
std::u16string Utf16OfCp1252(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    out += b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
  }
  return out;
}

// One unit above 0xFF makes the whole string use two bytes per character; otherwise each character
// is written as its low byte.
bool NeedsHighBytes(const std::u16string& text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

// Builds little-endian record data byte by byte.
class TBytesOut {
 public:
  std::string data;
  void U8(unsigned v) { data += static_cast<char>(v & 0xFF); }
  void U16(unsigned v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // Copies the double's bits with memcpy and writes them low byte first.
  void F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) U8(static_cast<unsigned>(bits >> (8 * i)));
  }
  // With high false only the low byte is kept, so callers pass the flag from NeedsHighBytes to
  // lose nothing.
  void Chars(const std::u16string& text, size_t from, size_t count, bool high) {
    for (size_t i = from; i < from + count; ++i) {
      if (high)
        U16(text[i]);
      else
        U8(text[i]);
    }
  }
  // A string with a 16-bit (or 8-bit) length, a flags byte and its characters.
  void Text(const std::u16string& text, bool shortLength) {
    // The length counts characters, not bytes; the 8-bit form is used for the font name and the
    // sheet name.
    if (shortLength)
      U8(static_cast<unsigned>(text.size()));
    else
      U16(static_cast<unsigned>(text.size()));
    const bool high = NeedsHighBytes(text);
    U8(high ? 1 : 0);
    Chars(text, 0, text.size(), high);
  }
};

class TRecordsOut {
 public:
  std::string stream;
  void Record(uint16_t id, const std::string& data) {
    // Each record is a 4-byte header (id, data size) followed by its data, so data above the limit
    // cannot be written and is rejected here.
    if (data.size() > biff::kMaxRecordData) throw std::logic_error("BIFF record too long");
    TBytesOut header;
    header.U16(id);
    header.U16(static_cast<unsigned>(data.size()));
    stream += header.data;
    stream += data;
  }
  size_t Size() const { return stream.size(); }
};

// The same data serves both substreams; only the type differs.
std::string Bof(uint16_t type) {
  TBytesOut b;
  b.U16(biff::kBiff8Version);
  b.U16(type);
  b.U16(0x0DBB);  // build
  b.U16(0x07CC);  // year
  b.U32(0);       // file history
  b.U32(0x06);    // lowest version that can read it
  return b.data;
}

// The workbook stream in a compound document.
std::string CompoundDocument(const std::string& workbookStream) {
  // The child is closed before the compound file and the compound file before the memory is read,
  // so all data is flushed. The sink is released on every path, and any failure shows up as an
  // empty result and an exception.
  InitGsfLibrary();
  GsfOutput* sink = gsf_output_memory_new();
  GsfOutfile* ole = gsf_outfile_msole_new(sink);
  GsfOutput* child = ole ? gsf_outfile_new_child(ole, "Workbook", FALSE) : nullptr;
  bool ok = child && gsf_output_write(child, workbookStream.size(),
                                      reinterpret_cast<const guint8*>(workbookStream.data()));
  if (child) {
    ok = gsf_output_close(child) && ok;
    g_object_unref(child);
  }
  if (ole) {
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
  }
  std::string bytes;
  if (ok) {
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
    const gsf_off_t size = gsf_output_size(sink);
    if (data && size > 0) bytes.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  }
  if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
  g_object_unref(sink);
  if (bytes.empty()) throw std::runtime_error("the compound document of the workbook could not be made");
  return bytes;
}

}  // namespace

// Windows-1252 has one byte per character, so cutting 31 bytes keeps 31 characters.
TBiff8Workbook::TBiff8Workbook(std::string_view sheetName)
    : sheetName_(sheetName.substr(0, 31)) {}

// Only a repeat of the cell set just before is merged here; other repeats are resolved in Save.
void TBiff8Workbook::Put(TCell cell) {
  if (!cells_.empty() && cells_.back().row == cell.row && cells_.back().column == cell.column)
    cells_.back() = cell;
  else
    cells_.push_back(cell);
}

void TBiff8Workbook::SetText(uint32_t column, uint32_t row, std::string_view text) {
  if (row >= kMaxRows || column >= kMaxColumns)
    throw std::out_of_range("an Excel 97 sheet has " + std::to_string(kMaxRows) + " rows and " +
                            std::to_string(kMaxColumns) + " columns");
  // Equal texts share one index. Because entries are cut to 32767 characters, two long texts that
  // differ only after that point get two entries with equal contents.
  auto [it, added] = stringIndex_.try_emplace(std::string(text), static_cast<uint32_t>(strings_.size()));
  if (added) strings_.push_back(Utf16OfCp1252(text.substr(0, 32767)));
  // Counts every text call, overwritten cells included, and goes into the string table's total.
  ++textCells_;
  Put({row, static_cast<uint16_t>(column), true, 0, it->second});
}

void TBiff8Workbook::SetNumber(uint32_t column, uint32_t row, double value) {
  if (row >= kMaxRows || column >= kMaxColumns)
    throw std::out_of_range("an Excel 97 sheet has " + std::to_string(kMaxRows) + " rows and " +
                            std::to_string(kMaxColumns) + " columns");
  Put({row, static_cast<uint16_t>(column), false, value, 0});
}

std::string TBiff8Workbook::Save() const {
  // The stable sort keeps call order among equal positions, so the loop below keeps the cell set
  // last, as Put does.
  std::vector<TCell> cells = cells_;
  std::stable_sort(cells.begin(), cells.end(), [](const TCell& a, const TCell& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  std::vector<TCell> unique;
  for (const TCell& cell : cells) {
    if (!unique.empty() && unique.back().row == cell.row && unique.back().column == cell.column)
      unique.back() = cell;
    else
      unique.push_back(cell);
  }

  TRecordsOut out;
  out.Record(biff::kBof, Bof(biff::kBofGlobals));
  {
    TBytesOut b;
    b.U16(1200);  // texts are UTF-16
    out.Record(biff::kCodePage, b.data);
  }
  {
    TBytesOut b;
    b.U16(0);       // x
    b.U16(0);       // y
    b.U16(0x3A5C);  // width
    b.U16(0x2328);  // height
    b.U16(0x0038);  // scroll bars and sheet tabs shown
    b.U16(0);       // active sheet
    b.U16(0);       // first tab shown
    b.U16(1);       // selected tabs
    b.U16(0x0258);  // tab bar width
    out.Record(biff::kWindow1, b.data);
  }
  // Font 4 does not exist in BIFF, so five fonts make four usable ones.
  for (int i = 0; i < 5; ++i) {
    TBytesOut b;
    b.U16(200);     // 10 pt
    b.U16(0);       // plain
    b.U16(0x7FFF);  // automatic colour
    b.U16(400);     // normal weight
    b.U16(0);
    b.U8(0);
    b.U8(0);
    b.U8(0);
    b.U8(0);
    b.Text(u"Arial", true);
    out.Record(biff::kFont, b.data);
  }
  // Fifteen style formats as spreadsheet programs expect, then the cell format.
  const auto xf = [&](bool style) {
    TBytesOut b;
    b.U16(0);                        // font
    b.U16(0);                        // number format General
    b.U16(style ? 0xFFF5 : 0x0001);  // locked; style formats have no parent
    b.U8(0x20);                      // aligned general, bottom
    b.U8(0);
    b.U8(0);
    b.U8(style ? 0xF4 : 0);
    b.U32(0);
    b.U32(0);
    b.U16(0x20C0);  // automatic pattern colours
    out.Record(biff::kXf, b.data);
  };
  for (int i = 0; i < 15; ++i) xf(true);
  xf(false);
  constexpr uint16_t kCellFormat = 15;
  {
    TBytesOut b;
    b.U16(0x8000);  // built-in style of format 0
    b.U8(0);        // "Normal"
    b.U8(0xFF);
    out.Record(biff::kStyle, b.data);
  }
  size_t sheetOffsetAt = 0;
  {
    TBytesOut b;
    b.U32(0);  // filled in below
    b.U8(0);   // visible
    b.U8(0);   // worksheet
    b.Text(Utf16OfCp1252(sheetName_), true);
    // The sheet's stream offset is the first four bytes of this record's data, after its 4-byte
    // header, and is filled in once the sheet's position is known.
    sheetOffsetAt = out.Size() + 4;
    out.Record(biff::kBoundSheet, b.data);
  }

  // Shared strings: a string that does not fit goes on in CONTINUE records,
  // each starting with the flags byte of the characters it holds; a string
  // is never split inside its header or a character.
  const uint32_t bucketSize = std::max<uint32_t>(8, static_cast<uint32_t>(strings_.size() / 128 + 1));
  std::vector<std::string> records;
  std::vector<std::pair<size_t, size_t>> buckets;  // record index, offset in its data
  {
    TBytesOut current;
    current.U32(textCells_);
    current.U32(static_cast<uint32_t>(strings_.size()));
    for (size_t i = 0; i < strings_.size(); ++i) {
      const std::u16string& text = strings_[i];
      const bool high = NeedsHighBytes(text);
      const size_t charSize = high ? 2 : 1;
      // A string starts only if its 3-byte header and one character fit; otherwise it moves to a
      // new CONTINUE record.
      if (current.data.size() + 3 + charSize > biff::kMaxRecordData) {
        records.push_back(std::move(current.data));
        current.data.clear();
      }
      // A bucket points at the string's header, before the header is written.
      if (i % bucketSize == 0) buckets.emplace_back(records.size(), current.data.size());
      current.U16(static_cast<unsigned>(text.size()));
      current.U8(high ? 1 : 0);
      size_t done = 0;
      while (done < text.size()) {
        // The room is counted in characters, so a two-byte character is never split. A new record
        // repeats the flags byte before the rest of the string.
        size_t room = (biff::kMaxRecordData - current.data.size()) / charSize;
        if (room == 0) {
          records.push_back(std::move(current.data));
          current.data.clear();
          current.U8(high ? 1 : 0);
          room = (biff::kMaxRecordData - current.data.size()) / charSize;
        }
        const size_t count = std::min(room, text.size() - done);
        current.Chars(text, done, count, high);
        done += count;
      }
    }
    // The last record is kept even if it holds only the two counts, which happens when there are
    // no strings.
    records.push_back(std::move(current.data));
  }
  std::vector<size_t> recordStart;
  for (size_t i = 0; i < records.size(); ++i) {
    recordStart.push_back(out.Size());
    out.Record(i == 0 ? biff::kSst : biff::kContinue, records[i]);
  }
  {
    TBytesOut b;
    b.U16(bucketSize);
    for (const auto& [record, offset] : buckets) {
      // Absolute stream position: the record's start plus its 4-byte header plus the offset within
      // its data. The next field is the position inside the record.
      b.U32(static_cast<uint32_t>(recordStart[record] + 4 + offset));
      b.U16(static_cast<unsigned>(4 + offset));
      b.U16(0);
    }
    out.Record(biff::kExtSst, b.data);
  }
  out.Record(biff::kEof, {});

  // The sheet.
  const uint32_t sheetOffset = static_cast<uint32_t>(out.Size());
  // Writes the sheet's start little-endian into the placeholder reserved in the sheet entry.
  for (int i = 0; i < 4; ++i)
    out.stream[sheetOffsetAt + static_cast<size_t>(i)] = static_cast<char>((sheetOffset >> (8 * i)) & 0xFF);
  out.Record(biff::kBof, Bof(biff::kBofWorksheet));
  {
    // The last row and column are one past the last used. For cells at row 2, column 3 and row 5,
    // column 1, the record holds rows 2 to 6 and columns 1 to 4. With no cells every field is 0.
    uint32_t lastRow = 0, firstColumn = 0, lastColumn = 0;
    if (!unique.empty()) {
      firstColumn = unique.front().column;
      for (const TCell& cell : unique) {
        lastRow = std::max(lastRow, cell.row + 1);
        firstColumn = std::min<uint32_t>(firstColumn, cell.column);
        lastColumn = std::max<uint32_t>(lastColumn, cell.column + 1u);
      }
    }
    TBytesOut b;
    b.U32(unique.empty() ? 0 : unique.front().row);
    b.U32(lastRow);
    b.U16(firstColumn);
    b.U16(lastColumn);
    b.U16(0);
    out.Record(biff::kDimensions, b.data);
  }
  {
    TBytesOut b;
    b.U16(0x06B6);  // grid, headers, zeros, outline shown; tab selected
    b.U16(0);       // top row
    b.U16(0);       // left column
    b.U32(64);      // grid colour automatic
    b.U16(0);
    b.U16(0);
    b.U32(0);
    out.Record(biff::kWindow2, b.data);
  }
  // Cells come in row order, then column order, all in format 15; texts refer to their
  // shared-string index.
  for (const TCell& cell : unique) {
    TBytesOut b;
    b.U16(cell.row);
    b.U16(cell.column);
    b.U16(kCellFormat);
    if (cell.text) {
      b.U32(cell.index);
      out.Record(biff::kLabelSst, b.data);
    } else {
      b.F64(cell.number);
      out.Record(biff::kNumber, b.data);
    }
  }
  out.Record(biff::kEof, {});
  // Readers expect the workbook stream outside the compound document's
  // small-stream area, which ends at 4096 bytes.
  if (out.stream.size() < 4096) out.stream.resize(4096, '\0');
  // An empty or failed compound document throws std::runtime_error here.
  return CompoundDocument(out.stream);
}

}  // namespace hnx
