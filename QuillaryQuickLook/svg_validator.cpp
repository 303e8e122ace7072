/*
 * Checks an SVG in one pass through libxml2's SAX parser, without building a tree. Each start tag
 * goes to accept_element, which hands its attributes to accept_attribute; the first refusal sets
 * aborted and stops the parser. The callbacks reach the validator through the parser's _private
 * field. The final answer joins the parser's own verdict with the validator's flags.
 */
#include "svg_validator.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include <glib.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include "image_size.hpp"

namespace quicklook {
namespace {

// Names are compared with their case and prefix, so "Rect" and "svg:rect" are both refused.
constexpr std::array<std::string_view, 27> allowed_elements{
    "svg",    "desc",     "defs",           "g",        "rect",         "circle",         "ellipse",
    "path",   "line",     "polygon",        "polyline", "text",         "tspan",          "image",
    "clipPath", "mask",   "pattern",        "linearGradient", "radialGradient", "stop", "filter",
    "feGaussianBlur", "feOffset", "feFlood", "feComposite", "feMerge", "feMergeNode"};

// Compiled once; GRegex matching is thread-safe.
GRegex* local_paint() {
  // Matches a paint that points inside the document, such as url(#shade).
  static GRegex* regex = g_regex_new("url\\(\\s*#[\\w-]+\\s*\\)", G_REGEX_CASELESS, GRegexMatchFlags(0), nullptr);
  return regex;
}
GRegex* forbidden_reference() {
  static GRegex* regex = g_regex_new("url\\s*\\(|@import", G_REGEX_CASELESS, GRegexMatchFlags(0), nullptr);
  return regex;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string qualified(const xmlChar* prefix, const xmlChar* local) {
  std::string name = prefix ? std::string(reinterpret_cast<const char*>(prefix)) + ":" : std::string();
  return name + reinterpret_cast<const char*>(local);
}

// The name arrives in lower case with its prefix, the value as written.
bool accept_attribute(std::string_view element, const std::string& n, const std::string& v) {
  if (n.starts_with("on") || n == "xml:base") return false;
  // A link to a fragment passes on every allowed element. Other links pass only on image, and only
  // when image_size accepts the data URL.
  if (n == "href" || n.ends_with(":href")) {
    if (v.starts_with("#")) return true;
    return element == "image" && image_size(v).has_value();
  }
  // A CSS backslash escape can spell url without matching the patterns below, so a style holding
  // one is refused.
  if (n == "style" && v.find('\\') != std::string::npos) return false;
  // Local paints are removed first, so a url( still left points elsewhere: "url(#a)" leaves
  // nothing, "url(b.svg#a)" remains and is refused.
  gchar* remaining = g_regex_replace_literal(local_paint(), v.c_str(), -1, 0, "", GRegexMatchFlags(0), nullptr);
  if (!remaining) return false;
  bool forbidden = g_regex_match(forbidden_reference(), remaining, GRegexMatchFlags(0), nullptr);
  g_free(remaining);
  return !forbidden;
}

}  // namespace

bool SVGValidator::accept_element(std::string_view name, const char** attributes, int count) {
  if (std::find(allowed_elements.begin(), allowed_elements.end(), name) == allowed_elements.end()) return false;
  // The first element has to be svg; later ones may be anything on the list.
  if (!hasSVGRoot && name != "svg") return false;
  hasSVGRoot = true;
  // libxml2 hands attributes as (local name, prefix, URI, value start, value end) quintuples.
  for (int i = 0; i < count; ++i) {
    // Attribute 2 starts at index 10. Its value is not null-terminated, so it is copied between
    // the two pointers.
    const char** a = attributes + 5 * i;
    std::string n = lower(qualified(reinterpret_cast<const xmlChar*>(a[1]), reinterpret_cast<const xmlChar*>(a[0])));
    std::string v(a[3], a[4]);
    if (!accept_attribute(name, n, v)) return false;
  }
  return true;
}

struct SaxCallbacks {
  static void start(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
                    int count, int, const xmlChar** attributes) {
    auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
    auto* self = static_cast<SVGValidator*>(parser->_private);
    // Ignores start tags that might still arrive after a refusal.
    if (self->aborted) return;
    if (!self->accept_element(qualified(prefix, local), reinterpret_cast<const char**>(attributes), count)) {
      self->aborted = true;
      xmlStopParser(parser);
    }
  }
  // A document type declaration is how entity bombs and external entities get in: refuse it.
  static void subset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
    static_cast<SVGValidator*>(parser->_private)->aborted = true;
    xmlStopParser(parser);
  }
  static xmlEntityPtr no_entity(void*, const xmlChar*) { return nullptr; }
  static void quiet(void*, const char*, ...) {}
};

bool SVGValidator::validate(std::string_view svg) {
  // The parser takes the length as an int.
  if (svg.size() > static_cast<size_t>(INT32_MAX)) return false;
  xmlSAXHandler sax{};
  // Without this mark libxml2 would not use the namespace-aware startElementNs callback.
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = SaxCallbacks::start;
  sax.internalSubset = SaxCallbacks::subset;
  sax.externalSubset = SaxCallbacks::subset;
  sax.getEntity = SaxCallbacks::no_entity;
  sax.getParameterEntity = SaxCallbacks::no_entity;
  sax.warning = SaxCallbacks::quiet;
  sax.error = SaxCallbacks::quiet;
  sax.fatalError = SaxCallbacks::quiet;

  SVGValidator validator;
  xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
  if (!parser) return false;
  // Must be set before parsing starts, since the callbacks read it.
  parser->_private = &validator;
  // HUGE lifts the 10 MB text cap that large embedded images would hit; depth stays bounded.
  xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // The final 1 says that no more text follows, so an unclosed element counts as an error.
  int status = xmlParseChunk(parser, svg.data(), static_cast<int>(svg.size()), 1);
  bool well_formed = status == 0 && parser->wellFormed && !validator.aborted;
  xmlFreeParserCtxt(parser);
  return well_formed && validator.hasSVGRoot;
}

}  // namespace quicklook
