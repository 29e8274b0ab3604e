/*
 * Builds the material number of a wire that lacks one from its wire type or DefaultWireType, its
 * cross section as formatted by CrossSectionText, and its colour, joined by Separator.
 * SetParameters and GetParameters carry the settings as quoted "Name=value" lines through the
 * shared parameter helpers.
 */
#include "filters/filt_combinedmaterialname.h"

#include <vector>

#include "filters/filt_params.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "model/importwrapper.h"

namespace hnx {

namespace {

constexpr char kQuote = '"';

void ReadQuoted(const std::vector<std::string>& lines, std::string_view name, std::string& target) {
  std::string value;
  // A missing line leaves target unchanged; a value that is found is unquoted and passed through
  // ShortText.
  if (FindParamValue(lines, name, value)) target = ShortText(UnquoteText(value, kQuote));
}

}  // namespace

std::string TFiltCombinedMaterialName::GetDescription() {
  return Translate("Material = type + crossec. + color");
}

void TFiltCombinedMaterialName::SetParameters(const std::string& text) {
  const std::vector<std::string> lines = ParamLines(text);
  ReadQuoted(lines, "DefaultMaterial", DefaultMaterial);
  ReadQuoted(lines, "Separator", Separator);
  ReadQuoted(lines, "DecimalSeparator", DecimalSeparator);
  ReadQuoted(lines, "DefaultWireType", DefaultWireType);
  std::string value;
  // A TrailingZeros value that is not a number reads as 2, not as the current value.
  if (FindParamValue(lines, "TrailingZeros", value)) TrailingZeros = StrToIntDef(value, 2);
}

std::string TFiltCombinedMaterialName::GetParameters() const {
  return JoinParamLines({"DefaultMaterial=" + QuoteText(kQuote, DefaultMaterial),
                         "Separator=" + QuoteText(kQuote, Separator),
                         "DecimalSeparator=" + QuoteText(kQuote, DecimalSeparator),
                         "DefaultWireType=" + QuoteText(kQuote, DefaultWireType),
                         "TrailingZeros=" + std::to_string(TrailingZeros)});
}

std::string TFiltCombinedMaterialName::CrossSectionText(int32_t hundredths) const {
  // Example: 150 gives "1.50" with TrailingZeros 2 and "1.5" with 1, and still "1.50" with 0,
  // since 150 is not a whole hundred; 200 with 0 gives "2".
  const char* pattern = "%-.2f";
  if (TrailingZeros == 1 && hundredths % 10 == 0)
    pattern = "%-.1f";
  else if (TrailingZeros == 0 && hundredths % 100 == 0)
    pattern = "%-.0f";
  std::string text = Format(pattern, {hundredths / 100.0});
  // Both "," and "." are replaced, whichever one Format produced.
  if (!DecimalSeparator.empty()) text = ReplaceChars(",.", text, DecimalSeparator[0]);
  return text;
}

bool TFiltCombinedMaterialName::Execute(TImportWire& wire) {
  if (!wire.GetMaterialNumber().empty()) return true;
  const std::string& prefix = wire.WireType().empty() ? DefaultWireType : wire.WireType();
  std::string name = CrossSectionText(wire.CrossSection.Value());
  if (!prefix.empty()) name = prefix + Separator + name;
  // With type "T1", cross-section text "0.35", colour "RD" and Separator " ", the name becomes "T1
  // 0.35 RD".
  if (!wire.Color().empty()) name += Separator + wire.Color();
  wire.SetMaterialNumber(name);
  return true;
}

}  // namespace hnx
