// The embedded renderer script's drawing rules, checked on the SVG it delivers.
#include <gtest/gtest.h>

#include "preview_renderer.hpp"
#include "preview_test_support.hpp"

namespace {

// Runs the embedded script in a fresh JavaScript context and stops at the SVG, before any
// rasterising. A failure comes back as text starting with "failed: ", so callers can compare
// successes and errors as plain strings.
std::string render_svg(const std::string& document) {
  quicklook::PreviewRenderer renderer;
  JSCContext* context = jsc_context_new();
  auto svg = renderer.renderSVG(document, renderer.script_uri(), context);
  g_object_unref(context);
  return svg ? *svg : "failed: " + svg.error().description();
}

// Both arguments are pasted in as they are: objects must be JSON records separated by commas, or
// empty for a drawing with none.
std::string v4(const std::string& paper, const std::string& objects) {
  return R"({"version":4,"background":")" + paper + R"(","json":{"version":"7.4.0","objects":[)" + objects + "]}}";
}

// The stored black deliberately differs from what the ink token gives on dark or kraft paper, so
// the output shows which of the two was used.
const std::string ink_text = R"({"type":"IText","text":"Plan","fill":"#000000","sketchloomKind":"text","sketchloomColorToken":"ink"})";

// Both lists hold literal pieces of SVG, looked up as substrings, so attribute order and number
// formatting matter where a piece spans them.
struct Case {
  const char* what;
  std::string document;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

}  // namespace

TEST(RendererScript, DrawsDocumentsAsTheEditorShowsThem) {
  // The route runs straight from x 0 to 200, so its label belongs at the midpoint, 100, which the
  // expected matrix states.
  const std::string connector =
      R"({"type":"Path","path":[["M",0,0],["L",200,0]],"fill":"","stroke":"#3f474d","strokeWidth":1.5,"sketchloomId":"c1",)"
      R"("sketchloomConnection":{"start":{"x":0,"y":0},"end":{"x":200,"y":0},"title":"Yes","route":[{"x":0,"y":0},{"x":200,"y":0}]}})";
  const std::string svg_image = "data:image/svg+xml;base64," + preview_test::base64("<svg/>");
  // Teal #16776e at strength 0.32 over white gives red 255 - 0.32 × 233 = 180, or b4, and likewise
  // d3 and d1. A star of radius 20 centred at 20,20 reaches only from y 0 to 36.18, so its box is
  // centred at 18.09. The 2 by 2 legacy image shown at 40 by 20 is scaled by 20 and 10, and its
  // centre is 10 + 20 by 20 + 10, hence 30 and 30.
  const Case cases[] = {
      {"ink on slate takes the dark palette", v4("slate", ink_text), {"fill=\"#f1efe9\"", "fill=\"#1c2023\""}, {"#000000"}},
      {"ink on kraft takes the kraft palette", v4("kraft", ink_text), {"fill=\"#2a2018\"", "fill=\"#e4d5be\""}, {}},
      {"fill token mixed into the paper base",
       v4("white", R"({"type":"Rect","width":50,"height":20,"fill":"#fff","stroke":"#000","sketchloomKind":"shape",)"
                   R"("sketchloomColorToken":"teal","sketchloomFillToken":"teal","sketchloomFillStrength":0.32})"),
       {"fill=\"#b4d3d1\"", "stroke=\"#16776e\""}, {}},
      {"magnets keep their colours",
       v4("slate", R"({"type":"Rect","width":5,"height":5,"fill":"#123456","sketchloomKind":"magnet","sketchloomColorToken":"ink"})"),
       {"fill=\"#123456\""}, {"#f1efe9"}},
      {"a titled connector gets its label", v4("grid", connector), {">Yes</text>", "fill=\"#ffffff\"", "matrix(1 0 0 1 100 0)"}, {}},
      {"a label without its connector goes",
       v4("grid", R"({"type":"Textbox","text":"Orphan","sketchloomConnectionLabel":"gone"})"), {}, {"Orphan"}},
      {"eraser strokes mask what lies beneath",
       v4("paper", ink_text + R"(,{"type":"Path","path":[["M",0,0],["L",9,9]],"stroke":"#171717","strokeWidth":8,)"
                              R"("globalCompositeOperation":"destination-out"})"),
       {"<mask", "mask=\"url(#"}, {}},
      {"hostile text and colours stay inert",
       v4("white", R"({"type":"IText","text":"</text><script>x</script>","fill":"url(http://x/a.svg#p) red",)"
                   R"("fontFamily":"a\" onload=\"x"})"),
       {"&#60;/text&#62;&#60;script&#62;"}, {"url(http", "<script"}},
      {"images the host refuses are left out",
       v4("white", R"({"type":"Image","width":4,"height":4,"src":")" + svg_image + R"("})"), {}, {"<image"}},
      {"numeric strings in geometry are repaired, other strings drop the record",
       v4("white", R"({"type":"Rect","left":"12.5","width":10,"height":10,"fill":"#aa0000"},)"
                   R"({"type":"Rect","left":"far","width":10,"height":10,"fill":"#00bb00"})"),
       {"#aa0000"}, {"#00bb00"}},
      {"legacy strokes and stars",
       R"({"version":2,"items":[{"kind":"stroke","points":[{"x":0,"y":0},{"x":30,"y":10}],"width":3,"color":"#c00000"},)"
       R"({"kind":"shape","shape":"star","start":{"x":0,"y":0},"end":{"x":40,"y":40},"width":2,"color":"#0000c0"}]})",
       {"<path d=\"M", "Q", "<polygon", "matrix(1 0 0 1 20 18.09)", "stroke=\"#c00000\"", "fill=\"#ffffff\""}, {}},
      {"legacy images take the size their item gave",
       R"({"version":2,"items":[{"kind":"image","src":")" + preview_test::png_data_url(2, 2) +
       R"(","x":10,"y":20,"width":40,"height":20}]})",
       {"<image", "matrix(20 0 0 10 30 30)"}, {}},
      {"records the editor's guard refuses are left out",
       v4("white", R"({"type":"Rect","width":10,"height":10,"fill":"#aa0000"},)"
                   R"({"type":"Rect","width":10,"height":10,"fill":"#00bb00","__proto__":{"x":1}})"),
       {"#aa0000"}, {"#00bb00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string svg = render_svg(c.document);
    // Must stop the test here: a "failed: " text would pass the checks for absent pieces without
    // anything having been drawn.
    ASSERT_TRUE(svg.starts_with("<svg")) << svg;
    for (const auto& text : c.present) EXPECT_NE(svg.find(text), std::string::npos) << text;
    for (const auto& text : c.absent) EXPECT_EQ(svg.find(text), std::string::npos) << text;
  }
}

TEST(RendererScript, FramesTheDrawingWithinTheAllowedPictureSize) {
  // The rectangle is far wider than a picture may be, so the declared width has to come down to
  // 1600, the largest side the renderer takes.
  std::string wide = render_svg(v4("white", R"({"type":"Rect","left":-5000,"top":0,"width":20000,"height":10,"fill":"#000"})"));
  EXPECT_NE(wide.find("width=\"1600\""), std::string::npos) << wide.substr(0, 300);
  // With nothing to measure, the frame falls back to 480 by 320.
  std::string empty = render_svg(v4("white", ""));
  EXPECT_NE(empty.find("viewBox=\"0 0 480 320\""), std::string::npos) << empty.substr(0, 300);
  std::string too_many = "[";
  // The comma goes before each record but the first, which keeps the list valid JSON. An overfull
  // document is refused whole, not trimmed.
  for (int i = 0; i < 10001; ++i) too_many += std::string(i ? "," : "") + "{\"type\":\"Rect\"}";
  EXPECT_EQ(render_svg(R"({"version":4,"json":{"objects":)" + too_many + "]}}"), "failed: Document too large");
}

TEST(RendererScript, RefusesWholeDocumentsAsTheEditorDoes) {
  // Version 2 is drawn when it has items, as above, but not with strokes alone. In the third case
  // the outer document parses and only the string inside json is broken, so the canvas message is
  // expected and not the engine's.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"version":5,"json":{"objects":[]}})", "failed: Unsupported document version"},
      {R"({"version":2,"strokes":[]})", "failed: Unsupported document version"},
      {R"({"version":4,"json":"{not json"})", "failed: Invalid canvas JSON"},
      {"[1]", "failed: Invalid document"},
  };
  for (const auto& [document, expected] : cases) EXPECT_EQ(render_svg(document), expected) << document;
  // Text that is no JSON at all fails with the script engine's own message.
  std::string garbled = render_svg("{garbled");
  // The prefix is 8 characters long, so a greater length means some message follows, without tying
  // the test to the engine's wording.
  EXPECT_TRUE(garbled.starts_with("failed: ") && garbled.size() > 8) << garbled;
}

namespace {

// The lines a text's <text> elements show, in order.
std::vector<std::string> text_lines(const std::string& svg) {
  std::vector<std::string> lines;
  // Searching on from at + 1 moves past the current match, so each element is found once and the
  // loop ends.
  for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    // The content starts after the first '>' following the tag name, which holds as long as no
    // attribute value contains that character.
    size_t open = svg.find('>', at) + 1;
    // The content is returned as written in the SVG, with any character references left undecoded.
    lines.push_back(svg.substr(open, svg.find("</text>", open) - open));
  }
  return lines;
}

// A separator is added only once out holds something, so there is none at the front.
std::string joined(const std::vector<std::string>& lines, const std::string& between) {
  std::string out;
  for (const auto& line : lines) out += (out.empty() ? "" : between) + line;
  return out;
}

}  // namespace

// Node titles keep their splitByGrapheme mark but wrap as the editor wraps them: between words in
// scripts with spaces, between characters in Chinese and Japanese and inside a word too long.
TEST(RendererScript, GraphemeSplitTitlesWrapWordsFirst) {
  // When words is true the lines must rejoin with single spaces, otherwise with nothing between
  // them.
  struct Title {
    const char* script;
    std::string text;
    bool words;
    int width;
  };
  // The long word gets half the width of the others so that it cannot fit on one line and has to
  // break inside.
  const Title titles[] = {
      {"Latin", "Publish the final release to every customer", true, 164},
      {"Cyrillic", "Опубликовать новый выпуск для всех клиентов", true, 164},
      {"Arabic", "نشر الإصدار النهائي لجميع المستخدمين الآن", true, 164},
      {"Chinese", "发布最终版本并通知所有用户和合作伙伴", false, 164},
      {"Japanese", "最終リリースを公開してユーザーに通知する", false, 164},
      {"one long word", "Internationalisationsbemühungen", false, 82},
  };
  for (const auto& t : titles) {
    SCOPED_TRACE(t.script);
    std::string svg = render_svg(v4("white", R"({"type":"Textbox","text":")" + t.text + R"(","width":)" +
                                                 std::to_string(t.width) +
                                                 R"(,"fontSize":15,"fontWeight":"600","fontFamily":"sans-serif",)"
                                                 R"("textAlign":"center","splitByGrapheme":true,"fill":"#18181b"})"));
    auto lines = text_lines(svg);
    // Without at least two lines the comparison below would hold trivially, as unwrapped text
    // equals itself.
    ASSERT_GE(lines.size(), 2u) << svg;
    // Rejoining with spaces restores the title only if every break fell on a space: a break inside
    // "release" would leave a stray space in the word. Rejoining with nothing shows that no
    // character was lost or added at a break.
    EXPECT_EQ(joined(lines, t.words ? " " : ""), t.text) << joined(lines, " | ");
  }
}
