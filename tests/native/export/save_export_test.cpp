// save_export: the dialog it asks, the bytes it writes per kind, and what it refuses.
#include <array>
#include <cstdio>
#include <regex>

#include "files/store_fixture.hpp"
#include "export/export_commands.hpp"
#include "main/base64.hpp"

namespace quillary::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A 1 × 1 PNG.
constexpr std::string_view kPngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

// The viewBox starts at 10,10 but keeps the size of 200 × 100, so the page size expected of the
// PDF depends on the extent and not on the offset.
constexpr std::string_view kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="10 10 200 100">)"
    R"(<rect x="10" y="10" width="200" height="100" fill="#13314f"/>)"
    R"(<text x="30" y="60" font-family="sans-serif" font-size="24" fill="#ffffff">Quarterly plan</text></svg>)";

// Returns what a shell command prints on standard output. When the pipe cannot be opened the
// result is empty, so the caller's search for text fails instead of the helper.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    ::pclose(pipe);
  }
  return out;
}

class SaveExport : public StoreTest {
 protected:
  // Queues the dialog's outcome before the command runs: a path stands for the user's choice,
  // nullopt for a cancelled dialog.
  Reply save(const std::string& kind, const std::string& name, std::string_view data, std::optional<fs::path> answer) {
    host.choices.push_back(answer ? std::optional<std::string>(answer->string()) : std::nullopt);
    return call("save_export", {{"kind", kind}, {"name", name}, {"data", data}});
  }
};

// `data` is what the page sends and `bytes` what must end up in the file: decoded for the PNG
// kinds, identical for the text kinds.
struct KindCase {
  std::string kind, data, bytes, file_name, filter;
};

TEST_F(SaveExport, EachKindSuggestsItsExtensionFiltersByItAndWritesItsBytes) {
  const std::string png = *base64_decode(kPngBase64);
  for (const auto& c : {KindCase{"standard-png", std::string(kPngBase64), png, "plan.png", "PNG"},
                        KindCase{"transparent-png", std::string(kPngBase64), png, "plan.png", "PNG"},
                        KindCase{"large-png", std::string(kPngBase64), png, "plan.png", "PNG"},
                        KindCase{"svg", "<svg>画</svg>", "<svg>画</svg>", "plan.svg", "SVG"},
                        KindCase{"replay-html", "<html>回放</html>", "<html>回放</html>", "plan.html", "HTML"}}) {
    SCOPED_TRACE(c.kind);
    // The chosen path has no extension, for example out-svg, so reading back exactly this path
    // also shows that the command writes where it was told and appends nothing.
    const fs::path target = work / ("out-" + c.kind);
    auto reply = save(c.kind, "plan", c.data, target);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(*reply, "true");
    EXPECT_EQ(read_file(target), c.bytes);
    EXPECT_EQ(host.suggested_names.back(), c.file_name);
    ASSERT_EQ(host.save_filters.back().size(), 1u);
    EXPECT_EQ(host.save_filters.back()[0].name, c.filter);
    EXPECT_EQ(host.save_filters.back()[0].extensions, std::vector<std::string>{fs::path(c.file_name).extension().string().substr(1)});
  }
}

// Both dialogs are cancelled, which still counts as a successful reply, because only the suggested
// names matter here. Forward and backward slashes are each replaced one for one, and the extension
// is added after that.
TEST_F(SaveExport, PathSeparatorsInTheNameBecomeDashes) {
  ASSERT_TRUE(save("svg", "a/b", "<svg/>", std::nullopt));
  ASSERT_TRUE(save("pdf", "q3\\plans/draft", kSvg, std::nullopt));
  EXPECT_EQ(host.suggested_names, (std::vector<std::string>{"a-b.svg", "q3-plans-draft.pdf"}));
}

TEST_F(SaveExport, CancellingAnswersFalseAndWritesNothing) {
  auto reply = save("standard-png", "plan", kPngBase64, std::nullopt);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, "false");
  EXPECT_TRUE(fs::is_empty(work));
}

// The messages give the offending byte in decimal and its offset from zero: in "iVB-Rw0K" the dash
// is 45 at offset 3, and in the data URL the colon is 58 at offset 4, so such a prefix is not
// stripped. "iVBORw0" has seven symbols, not a multiple of four, and fails on length alone.
TEST_F(SaveExport, BadBase64FailsWithTheDecodersMessageAndLeavesTheFileAlone) {
  const fs::path target = work / "kept.png";
  write_file(target, "old");
  struct Case {
    std::string data, message;
  };
  for (const auto& c : {Case{"iVB-Rw0K", "Invalid symbol 45, offset 3."}, Case{"data:image/png;base64,iVBO", "Invalid symbol 58, offset 4."},
                        Case{"iVBORw0", "Invalid input length."}, Case{"iV=BORw0", "Invalid symbol 61, offset 2."}}) {
    SCOPED_TRACE(c.data);
    auto reply = save("large-png", "plan", c.data, target);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), c.message);
    EXPECT_EQ(read_file(target), "old");
  }
  // Still the single entry written above: a failed export leaves no partial or temporary file
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1);
}

TEST_F(SaveExport, DataOverTheCapIsRefusedBeforeAnyDialog) {
  json args = {{"kind", "svg"}, {"name", "huge"}};
  args["data"] = std::string(kMaxExportDataBytes + 1, 'a');
  // A valid choice is queued although it must stay unused: if a dialog did open, it would get a
  // path, and the checks below would notice the suggested name or the written file.
  host.choices.push_back((work / "huge.svg").string());
  auto reply = call("save_export", std::move(args));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), kExportTooLarge);
  EXPECT_TRUE(host.suggested_names.empty()) << "no dialog was asked";
  EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(SaveExport, OnlyTheMainWindowExports) {
  host.choices.push_back((work / "x.png").string());
  auto reply = call("save_export", {{"kind", "svg"}, {"name", "x"}, {"data", "<svg/>"}}, "audience");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "此窗口只支持观看");
  EXPECT_EQ(host.dialogs_shown, 0);
}

TEST_F(SaveExport, PdfIsAVectorPageOfTheSvgWithItsTextKeptAndTheDrawingsNameAsTitle) {
  const fs::path target = work / "plan.pdf";
  auto reply = save("pdf", "Roadmap 2027 — 路线图", kSvg, target);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_TRUE(read_file(target).starts_with("%PDF-"));
  // Text turned into outlines or a bitmap would leave pdftotext nothing to find, so this is what
  // shows that the text was kept.
  EXPECT_NE(run("pdftotext '" + target.string() + "' -").find("Quarterly plan"), std::string::npos);
  const std::string info = run("pdfinfo '" + target.string() + "'");
  // 200 × 100 CSS pixels at 96 per inch.
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page size:\s+150 x 75 pts)")));
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(Title:\s+Roadmap 2027 — 路线图\n)"))) << info;
}

TEST_F(SaveExport, PdfLargerThanAPageAllowsIsScaledToFit) {
  const fs::path target = work / "wide.pdf";
  // At 72 points per 96 pixels this would be 30000 × 750 points. Fitting the width to 14400 scales
  // by 0.48, and the height follows to 360, so the proportions are kept.
  const std::string wide = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40000" height="1000"><rect width="40000" height="1000"/></svg>)";
  ASSERT_TRUE(save("pdf", "wide", wide, target));
  EXPECT_TRUE(std::regex_search(run("pdfinfo '" + target.string() + "'"), std::regex(R"(Page size:\s+14400 x 360 pts)")));
}

TEST_F(SaveExport, WhatCannotBeConvertedToPdfIsRefusedAndNothingIsWritten) {
  const fs::path target = work / "kept.pdf";
  write_file(target, "old");
  // Broken markup, plain text, and a well-formed SVG with neither size nor content. The wording of
  // the error is left open; it just has to be there.
  for (std::string svg : {"<svg", "not svg at all", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)"}) {
    SCOPED_TRACE(svg);
    auto reply = save("pdf", "plan", svg, target);
    ASSERT_FALSE(reply);
    EXPECT_FALSE(reply.error().empty());
    EXPECT_EQ(read_file(target), "old");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1);
}

TEST(Base64, RoundTripsEveryLength) {
  std::string bytes;
  // The check comes before the push, so lengths 0 to 7 are tried, which covers the empty input and
  // each remainder of three, that is, each amount of padding. The bytes start at 0xf0, so their
  // top bit is set and a sign-extended char would show up as a mismatch.
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
    bytes.push_back(static_cast<char>(0xf0 + n));
  }
}

}  // namespace
}  // namespace quillary::testing
