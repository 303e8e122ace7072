/*
 * Tests PreviewRenderer from document file to PNG, including how it turns script results and file
 * errors into messages. Most tests write a small preview.js into a scratch folder and point the
 * renderer's bundle at it, so the script's behaviour is under the test's control. The script
 * reports through the host's complete and fail functions, and failure() reduces the outcome to one
 * string for comparison. Renderers without a bundle exercise the embedded script instead.
 */
#include <gtest/gtest.h>

#include "preview_renderer.hpp"
#include "preview_test_support.hpp"

using quicklook::PreviewRenderer;

namespace {

// The doubled escapes leave a backslash before each quote, which the JavaScript string literal in
// preview.js then needs; the script itself sees plain quotes.
constexpr const char* valid_svg = "<svg xmlns=\\\"http://www.w3.org/2000/svg\\\" width=\\\"40\\\" height=\\\"30\\\"><rect width=\\\"40\\\" height=\\\"30\\\" fill=\\\"red\\\"/></svg>";

// A renderer whose bundle holds the given script body inside renderQuillaryPreview(text).
struct ScriptedRenderer {
  // Declared first so that the folder exists before the other members are set up and is removed
  // only after they are gone.
  preview_test::TempDir dir;
  PreviewRenderer renderer;
  std::filesystem::path document;

  // SVG and host are script globals, so a body can use them directly. The body is pasted in
  // unescaped and must be valid JavaScript.
  explicit ScriptedRenderer(const std::string& body, const std::string& document_text = "{}") {
    dir.write("preview.js", "const SVG = \"" + std::string(valid_svg) + "\";\nconst host = quillaryPreviewHost;\n"
                            "function renderQuillaryPreview(text) {\n" + body + "\n}\n");
    renderer.bundle = dir.path();
    document = dir.write("drawing.quillary", document_text);
  }
  // A success yields the word "rendered", which lets one table hold successes and error messages
  // alike.
  std::string failure() const {
    auto result = renderer.render(document.string());
    return result ? "rendered" : result.error().description();
  }
};

const std::string unavailable = "Unable to start the Quillary preview renderer.";
const std::string invalid_artwork = "Unable to display the contents of this Quillary document.";
const std::string invalid_file = "Unable to read the Quillary document.";

}  // namespace

TEST(PreviewRenderer, ScriptOutcomes) {
  struct Case {
    const char* body;
    std::string expected;
  };
  // The last call to complete or fail decides, and an exception thrown afterwards overrides a
  // completed drawing. Declared sides of 1 and 1600 pass, 0 and 1601 do not. JavaScript's replace
  // with a string changes only the first match, so the 4000 case alters the root element's width
  // and leaves the rect alone.
  const Case cases[] = {
      {"", unavailable},
      {"host.complete(SVG, 40, 30);", "rendered"},
      {"host.complete(SVG, 40, 30); throw new Error('after');", "Error: after"},
      {"host.complete(SVG, 40, 30); throw 'plain text';", "plain text"},
      {"throw { toString() { throw 1; } };", "Unable to render the Quillary document."},
      {"host.fail('No drawing here');", "No drawing here"},
      {"host.fail('first'); host.complete(SVG, 40, 30);", "rendered"},
      {"host.complete(SVG, 40, 30); host.fail('last');", "last"},
      {"host.complete(SVG, 0, 30);", invalid_artwork},
      {"host.complete(SVG, 1601, 30);", invalid_artwork},
      {"host.complete(SVG, 40, 1601);", invalid_artwork},
      {"host.complete(SVG, 1, 1600);", "rendered"},
      {"host.complete('<?xml version=\"1.0\"?>' + SVG, 40, 30);", invalid_artwork},
      {"host.complete('<!DOCTYPE svg>' + SVG, 40, 30);", invalid_artwork},
      {"host.complete('<g xmlns=\"http://www.w3.org/2000/svg\"/>', 40, 30);", invalid_artwork},
      {"host.complete(SVG.replace('<rect', '<script/><rect'), 40, 30);", invalid_artwork},
      {"host.complete(SVG.replace('width=\"40\"', 'width=\"4000\"'), 40, 30);", invalid_artwork},
      {"host.complete(SVG.replace('</svg>', '<desc>' + 'a'.repeat(52428800) + '</desc></svg>'), 40, 30);",
       invalid_artwork},
  };
  // Each case gets its own folder and renderer, so no outcome can carry over to the next.
  for (const auto& c : cases) EXPECT_EQ(ScriptedRenderer(c.body).failure(), c.expected) << c.body;
}

TEST(PreviewRenderer, ScriptWithoutEntryPointRaises) {
  preview_test::TempDir dir;
  dir.write("preview.js", "var nothing = 1;");
  PreviewRenderer renderer{dir.path()};
  auto result = renderer.render(dir.write("a.quillary", "{}").string());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, quicklook::Failure::Kind::rendering);
  EXPECT_TRUE(result.error().message.starts_with("TypeError")) << result.error().message;
}

TEST(PreviewRenderer, ReadsDocumentsUpToTheLimitOnly) {
  // The document starts with its own length in nine digits, so the script can tell whether the
  // text arrived whole.
  const std::string body = "if (text.length !== Number(text.slice(0, 9))) host.fail('got ' + text.length);"
                           "else host.complete(SVG, 40, 30);";
  auto sized = [](size_t size) {
    std::string text = std::to_string(size);
    // Pads with leading zeros, for example 1234 to 000001234. The size must have at most nine
    // digits, or the subtraction would wrap around.
    text.insert(0, 9 - text.size(), '0');
    return text + std::string(size - text.size(), ' ');
  };
  // The limit itself is still accepted; one byte more is refused.
  EXPECT_EQ(ScriptedRenderer(body, sized(PreviewRenderer::max_document_bytes)).failure(), "rendered");
  EXPECT_EQ(ScriptedRenderer(body, sized(PreviewRenderer::max_document_bytes + 1)).failure(), invalid_file);
  EXPECT_EQ(ScriptedRenderer(body, "").failure(), invalid_file);
  EXPECT_EQ(ScriptedRenderer(body, "{\"a\":\"\xff\xfe\"}").failure(), invalid_file);
  // The script echoes the text through fail, proving that a multi-byte character survives the way
  // in and out.
  EXPECT_EQ(ScriptedRenderer("host.fail(text);", "{\"text\":\"\xe7\xac\x94\"}").failure(), "{\"text\":\"\xe7\xac\x94\"}");
}

TEST(PreviewRenderer, SystemErrorsAndMissingScriptAreReported) {
  preview_test::TempDir dir;
  auto document = dir.write("a.quillary", "{}");
  PreviewRenderer renderer{dir.path()};  // no preview.js there
  auto missing_script = renderer.render(document.string());
  ASSERT_FALSE(missing_script);
  EXPECT_EQ(missing_script.error().description(), unavailable);

  // A missing document keeps the system's own message, unlike the missing script above, which is
  // reported in fixed words.
  auto missing_file = PreviewRenderer{}.render((dir.path() / "none.quillary").string());
  ASSERT_FALSE(missing_file);
  EXPECT_EQ(missing_file.error().kind, quicklook::Failure::Kind::system);
  EXPECT_NE(missing_file.error().message.find("No such file"), std::string::npos) << missing_file.error().message;
}

TEST(PreviewRenderer, HostFunctionsAnswerTheScript) {
  const std::string png = preview_test::png_data_url(3, 2);
  // Uses fail as a return channel for a JSON array. Doubling the size should about double the
  // width, with a tenth of slack. The last null is an undefined result, since JSON.stringify
  // writes undefined array items as null.
  ScriptedRenderer scripted(
      "const a = host.measureText('Quillary', '16px sans-serif');"
      "const b = host.measureText('Quillary', 'bold 32px sans-serif');"
      "host.fail(JSON.stringify([a > 0, b > 2 * a * 0.9, host.imageSize('" + png + "'),"
      " host.imageSize('data:image/gif;base64,AAAA') === undefined, host.imageSize()]));");
  EXPECT_EQ(scripted.failure(), "[true,true,{\"width\":3,\"height\":2},true,null]");
}

TEST(PreviewRenderer, RasterisesAtTheDeclaredSizeOrFitted) {
  // Declares 1 by 1 although the SVG says 40 by 30, to show that the picture's size comes from the
  // SVG.
  ScriptedRenderer scripted("host.complete(SVG, 1, 1);");
  auto image = scripted.renderer.render(scripted.document.string());
  ASSERT_TRUE(image) << image.error().description();
  EXPECT_EQ(image->width, 40);
  EXPECT_EQ(image->height, 30);
  EXPECT_TRUE(image->png.starts_with("\x89PNG\r\n\x1a\n"));

  // A file URL works as well as a plain path. Fitting 40 by 30 into 256 enlarges it by 6.4, giving
  // 256 by 192.
  auto fitted = scripted.renderer.render("file://" + scripted.document.string(), 256);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->width, 256);
  EXPECT_EQ(fitted->height, 192);
}

TEST(PreviewRenderer, EmbeddedScriptReportsDocumentsItCannotRead) {
  preview_test::TempDir dir;
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"[1, 2]", "Invalid document"},
      {"{\"version\": 9, \"json\": {\"objects\": []}}", "Unsupported document version"},
      {"{\"version\": 4, \"json\": {\"objects\": 3}}", "Invalid canvas JSON"},
  };
  for (const auto& c : cases) {
    auto result = PreviewRenderer{}.render(dir.write("d.quillary", c.text).string());
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error().description(), c.expected);
  }
  // A drawing without objects is valid and still has to produce a picture.
  auto empty = PreviewRenderer{}.render(dir.write("e.quillary", "{\"version\":4,\"json\":{\"objects\":[]}}").string());
  ASSERT_TRUE(empty) << empty.error().description();
  EXPECT_GT(empty->width, 0);
}
