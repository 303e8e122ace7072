/*
 * Passes SVG text held in memory to the static SVGValidator::validate and checks its boolean
 * verdict. One test walks a table of labelled documents covering elements, attributes, references
 * and malformed input. The other submits documents with entity and DTD declarations while an
 * inotify watch shows whether the file they name gets opened, so a refusal that came after reading
 * it would still fail.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "preview_test_support.hpp"
#include "svg_validator.hpp"

using quicklook::SVGValidator;

namespace {

// Both arguments are pasted in unescaped. A non-empty root_attributes must start with a space,
// because it directly follows a closing quote. Declaring xlink here keeps the xlink:href rows
// namespace-well-formed, so their verdict depends on the reference itself.
std::string svg(const std::string& body, const std::string& root_attributes = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"" + root_attributes +
         ">" + body + "</svg>";
}

struct Case {
  const char* what;
  std::string text;
  bool accepted;
};

}  // namespace

TEST(SVGValidator, AcceptsTheSafeSubsetOnly) {
  const std::string image = preview_test::png_data_url(2, 2);
  // Several rows differ by one detail to pin down a rule: the PNG data URL passes on an image
  // element but not on a rect, though a local href passes on both. In CSS, \72 is an escape for
  // "r", so u\72l spells url. The &#92; row yields that same backslash only after XML decoding, so
  // a scan of the raw text would miss it.
  const Case cases[] = {
      {"plain shapes", svg("<rect width='1' height='1'/><circle r='2'/><text>a &amp; b<tspan>c</tspan></text>"), true},
      {"every allowed element",
       svg("<desc>d</desc><defs><clipPath id='c'/><mask id='m'/><pattern id='p'/><linearGradient id='l'><stop/>"
           "</linearGradient><radialGradient id='r'/><filter id='f'><feGaussianBlur/><feOffset/><feFlood/>"
           "<feComposite/><feMerge><feMergeNode/></feMerge></filter></defs><g><ellipse/><path/><line/><polygon/>"
           "<polyline/><image/></g>"),
       true},
      {"group as root", "<g xmlns=\"http://www.w3.org/2000/svg\"><svg/></g>", false},
      {"script element", svg("<script>alert(1)</script>"), false},
      {"foreignObject", svg("<foreignObject/>"), false},
      {"use element", svg("<use href='#a'/>"), false},
      {"element names are case-sensitive", svg("<Rect/>"), false},
      {"prefixed element", "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\"/>", false},
      {"onload", svg("", " onload='alert(1)'"), false},
      {"event attribute in capitals", svg("<rect ONCLICK='x()'/>"), false},
      {"xml:base", svg("<g xml:base='file:///etc/'/>"), false},
      {"local href anywhere", svg("<rect href='#a'/><image xlink:href='#b'/>"), true},
      {"external href", svg("<image xlink:href='file:///etc/passwd'/>"), false},
      {"remote href", svg("<image href='https://example.invalid/a.png'/>"), false},
      {"raster data URL on an image", svg("<image xlink:href='" + image + "'/>"), true},
      {"data URL outside an image", svg("<rect href='" + image + "'/>"), false},
      {"SVG data URL on an image",
       svg("<image href='data:image/svg+xml;base64," + preview_test::base64("<svg/>") + "'/>"), false},
      {"local url(#id) fill", svg("<rect fill='url(#g)' stroke='URL( #g-2 )'/>"), true},
      {"fill naming another file", svg("<rect fill='url(other.svg#g)'/>"), false},
      {"local then external url", svg("<rect fill='url(#a) url(b.svg)'/>"), false},
      {"style with only local references", svg("<rect style='fill:url(#a);stroke:url( #b )'/>"), true},
      {"style with local url and @import", svg("<rect style=\"fill:url(#a);@import 'x.css'\"/>"), false},
      {"@IMPORT in any attribute", svg("<rect class='@IMPORT x'/>"), false},
      {"backslash in style", svg("<rect style='fill:u\\72l(x.svg)'/>"), false},
      {"escaped backslash in style", svg("<rect style='fill:u&#92;72l(x.svg)'/>"), false},
      {"not well-formed", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect></svg>", false},
      {"empty text", "", false},
      {"text only", "hello", false},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label
  // identifies the failing one.
  for (const auto& c : cases) EXPECT_EQ(SVGValidator::validate(c.text), c.accepted) << c.what;
}

TEST(SVGValidator, RefusesEntityExpansionAndExternalEntitiesWithoutReadingFiles) {
  preview_test::TempDir dir;
  auto secret = dir.write("secret.txt", "secret");
  // Non-blocking mode matters for the final read, which would otherwise hang when no event is
  // queued.
  int watch_fd = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch_fd, 0);
  // The watch is added after the file is written, so the test's own write queues no open event.
  ASSERT_GE(inotify_add_watch(watch_fd, secret.c_str(), IN_OPEN | IN_ACCESS), 0);

  // Each level refers ten times to the one below, so l1 holds 10 copies of "lol" and l9 would
  // expand to 10^9 copies, about 3 GB.
  std::string laughs = "<!DOCTYPE svg [<!ENTITY l0 \"lol\">";
  for (int level = 1; level < 10; ++level) {
    laughs += "<!ENTITY l" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) laughs += "&l" + std::to_string(level - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><svg xmlns=\"http://www.w3.org/2000/svg\"><text>&l9;</text></svg>";
  std::string external = "<!DOCTYPE svg [<!ENTITY x SYSTEM \"file://" + secret.string() +
                         "\">]><svg xmlns=\"http://www.w3.org/2000/svg\"><text>&x;</text></svg>";
  // No entity is referenced here; the file would be opened only by loading the external DTD
  // subset.
  std::string external_dtd = "<!DOCTYPE svg SYSTEM \"file://" + secret.string() +
                             "\"><svg xmlns=\"http://www.w3.org/2000/svg\"/>";

  EXPECT_FALSE(SVGValidator::validate(laughs));
  EXPECT_FALSE(SVGValidator::validate(external));
  EXPECT_FALSE(SVGValidator::validate(external_dtd));
  char events[4096];
  // With an empty queue the read returns -1; an open or access of the file would give a positive
  // byte count.
  EXPECT_EQ(read(watch_fd, events, sizeof events), -1) << "the referenced file was opened";
  close(watch_fd);
}
