// The text printer's markup ([ff0000], [-], [b], [url=...], ...) in label texts from tables,
// language files and scripts: wrapped, printed and hit-tested with a real font; chat texts
// stripped of it and extent lists read by the UI facade.
#include <fstream>
#include <iterator>

#include "FuzzSupport.h"
#include "engine/font/Font.h"
#include "toolkit/TextPrinter.h"
#include "ui/UITools.h"

namespace {
const std::vector<uint8_t>& FontBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using toolkit::TextPrinter;
  fuzz::Session session;
  fuzz::Input in(data, size);
  const uint8_t width = in.Byte(), lines = in.Byte(), flags = in.Byte();
  std::string_view text = in.Take();
  std::string error;
  engine::Font* font = engine::Font::FromBytes("DejaVu", FontBytes(), error);
  if (!font) __builtin_trap();
  TextPrinter::settings = {};
  TextPrinter::settings.dynamicFont = font;
  TextPrinter::settings.fontSize = 8 + (flags & 15);
  TextPrinter::settings.rectWidth = 1 + width * 4;
  TextPrinter::settings.rectHeight = 1 + lines * 20;
  TextPrinter::settings.maxLines = lines & 7;
  TextPrinter::settings.encoding = flags & 16;
  TextPrinter::settings.symbolStyle = static_cast<TextPrinter::SymbolStyle>((flags >> 5) % 3);
  TextPrinter::settings.alignment = static_cast<TextPrinter::Alignment>((flags >> 5) % 5);
  TextPrinter::settings.gradient = flags & 128;
  TextPrinter::Prepare(text);
  std::string wrapped;
  TextPrinter::WrapText(text, wrapped, flags & 1, flags & 2, flags & 4);
  std::vector<engine::Vector3> verts;
  std::vector<engine::Vector2> uvs;
  std::vector<engine::Color> cols;
  TextPrinter::Print(wrapped, verts, uvs, cols);
  std::vector<int> indices;
  verts.clear();
  TextPrinter::PrintExactCharacterPositions(wrapped, verts, indices);
  TextPrinter::GetCharacterIndexAtPosition(wrapped, {width * 2.0f, -lines * 1.0f});
  TextPrinter::CalculatePrintedSize(wrapped);
  TextPrinter::StripSymbols(text);
  // The UI facade's chat markup: stripped texts never grow, and the text read as an extent list
  // puts whatever it holds back into the stripped text.
  const std::string plain = UITools::StripSymbolExtents(text);
  if (plain.size() > text.size() || UITools::StripSymbolExtentsExceptColor(text).size() > text.size())
    __builtin_trap();
  UITools::CombineChatContentWithExtent(plain, text);
  TextPrinter::settings = {};
  return 0;
}
