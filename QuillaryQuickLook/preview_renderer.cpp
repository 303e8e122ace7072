/*
 * Carries a drawing from file to PNG: render reads and checks the bytes, renderSVG runs the script
 * over them, and rasterise draws the SVG that comes back. The script answers through host
 * functions, not through its return value. The functions complete and fail, and the exception
 * handler, write to one RenderState on renderSVG's stack, where a later write replaces an earlier
 * one. That state is read once the script call has returned.
 */
#include "preview_renderer.hpp"

#include <algorithm>
#include <variant>

#include <gio/gio.h>

#include "image_size.hpp"
#include "svg_validator.hpp"
#include "text_measurer.hpp"

extern "C" void quillary_preview_register_resource(void);

namespace quicklook {
namespace {

constexpr const char* embedded_script = "resource:///com/quillary/quicklook/preview.js";

// Lets unique_ptr drop one GObject reference, so early returns release what they hold. A GPtr must
// be given a reference its holder owns.
template <typename T>
struct GUnref {
  void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

// Stands for a script that has delivered neither a picture nor a failure; renderSVG reports that
// as unavailable.
struct NoState {};
// One render's state: what the script delivered last, and the per-render font cache.
struct RenderState {
  JSCContext* context;
  std::variant<NoState, std::string, Failure> result;
  TextMeasurer measurer;
};

// A missing argument becomes "undefined", the text JavaScript itself makes of one. The converted
// text is owned here and freed after copying.
std::string argument_text(GPtrArray* args, guint index) {
  if (index >= args->len) return "undefined";
  gchar* text = jsc_value_to_string(static_cast<JSCValue*>(args->pdata[index]));
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// A missing number counts as 0, which acceptable_svg refuses as a side.
int argument_int(GPtrArray* args, guint index) {
  return index < args->len ? jsc_value_to_int32(static_cast<JSCValue*>(args->pdata[index])) : 0;
}

JSCValue* host_measure_text(GPtrArray* args, RenderState* state) {
  double width = state->measurer.measure(argument_text(args, 0), argument_text(args, 1));
  return jsc_value_new_number(state->context, width);
}

// The script gets undefined for an image that is not acceptable, otherwise an object with width
// and height. The two numbers are released here after being set; the object itself is handed to
// the caller.
JSCValue* host_image_size(GPtrArray* args, RenderState* state) {
  auto size = image_size(argument_text(args, 0));
  JSCContext* context = state->context;
  if (!size) return jsc_value_new_undefined(context);
  JSCValue* result = jsc_value_new_object(context, nullptr, nullptr);
  GPtr<JSCValue> width(jsc_value_new_number(context, size->width));
  GPtr<JSCValue> height(jsc_value_new_number(context, size->height));
  jsc_value_object_set_property(result, "width", width.get());
  jsc_value_object_set_property(result, "height", height.get());
  return result;
}

// The cheap tests come first, and && skips the full parse once one fails. Width and height are
// only what the script claims; rasterise checks the size the SVG itself declares.
bool acceptable_svg(const std::string& svg, int width, int height) {
  auto in_range = [](int side) { return side >= 1 && side <= kMaxPictureSide; };
  return in_range(width) && in_range(height) && svg.size() <= PreviewRenderer::max_svg_bytes &&
         svg.find("<!DOCTYPE") == std::string::npos && svg.find("<?") == std::string::npos &&
         SVGValidator::validate(svg);
}

// A refused SVG is recorded as a failure but raises nothing in the script, which simply runs on.
JSCValue* host_complete(GPtrArray* args, RenderState* state) {
  std::string svg = argument_text(args, 0);
  if (acceptable_svg(svg, argument_int(args, 1), argument_int(args, 2)))
    state->result = std::move(svg);
  else
    state->result = Failure::invalidArtwork();
  return jsc_value_new_undefined(state->context);
}

JSCValue* host_fail(GPtrArray* args, RenderState* state) {
  state->result = Failure::rendering(argument_text(args, 0));
  return jsc_value_new_undefined(state->context);
}

// The exception's text form, as String(value) gives it: "Name: message" for error objects.
std::string exception_text(JSCException* exception) {
  // A null and an empty text both count as missing, so no stray ": " appears when only the name or
  // the message is there.
  auto given = [](const char* text) { return text && *text; };
  const char* name = jsc_exception_get_name(exception);
  const char* message = jsc_exception_get_message(exception);
  if (given(name) && given(message)) return std::string(name) + ": " + message;
  if (given(message)) return message;
  if (given(name)) return name;
  gchar* whole = jsc_exception_to_string(exception);
  std::string text = whole ? whole : "";
  g_free(whole);
  return text;
}

// Overwrites whatever was delivered before, so a script that throws after calling complete still
// ends as a failure.
void on_exception(JSCContext*, JSCException* exception, gpointer data) {
  std::string text = exception_text(exception);
  static_cast<RenderState*>(data)->result =
      Failure::rendering(text.empty() ? "Unable to render the Quillary document." : text);
}

// Adapts a typed host function to the callback shape JavaScriptCore calls. Body is a template
// parameter, so each host function gets a plain function address and needs no captured data.
template <JSCValue* (*Body)(GPtrArray*, RenderState*)>
JSCValue* host_function(GPtrArray* args, gpointer data) {
  return Body(args, static_cast<RenderState*>(data));
}

// The functions keep a bare pointer to state, so the script may call them only while that state
// lives, which is until renderSVG returns.
void install_host(JSCContext* context, RenderState* state) {
  GPtr<JSCValue> host(jsc_value_new_object(context, nullptr, nullptr));
  auto define = [&](const char* name, GCallback callback) {
    GPtr<JSCValue> function(
        jsc_value_new_function_variadic(context, name, callback, state, nullptr, JSC_TYPE_VALUE));
    jsc_value_object_set_property(host.get(), name, function.get());
  };
  define("measureText", G_CALLBACK(host_function<host_measure_text>));
  define("imageSize", G_CALLBACK(host_function<host_image_size>));
  define("complete", G_CALLBACK(host_function<host_complete>));
  define("fail", G_CALLBACK(host_function<host_fail>));
  jsc_context_set_value(context, "quillaryPreviewHost", host.get());
}

// Takes over the error and frees it, so the caller must not use it afterwards; it must not be
// null.
std::string error_text(GError* error) {
  std::string text = error->message;
  g_error_free(error);
  return text;
}

}  // namespace

std::string PreviewRenderer::script_uri() const {
  if (!bundle) {
    // Registered on first use: a static library would drop a constructor-only object file.
    static const bool registered = (quillary_preview_register_resource(), true);
    (void)registered;
    return embedded_script;
  }
  // A path in the bundle is turned into a URI, so renderSVG loads a script from disk and the
  // embedded one in the same way.
  GPtr<GFile> file(g_file_new_for_path((*bundle / "preview.js").c_str()));
  gchar* uri = g_file_get_uri(file.get());
  std::string out = uri;
  g_free(uri);
  return out;
}

std::expected<std::string, Failure> PreviewRenderer::renderSVG(const std::string& document,
                                                               const std::string& script_uri,
                                                               JSCContext* context) const {
  RenderState state{context, NoState{}, {}};
  install_host(context, &state);
  // The handler goes in before the script is evaluated, so errors at its top level are caught as
  // well as errors in the later call.
  jsc_context_push_exception_handler(context, on_exception, &state, nullptr);

  GPtr<GFile> script_file(g_file_new_for_uri(script_uri.c_str()));
  gchar* script = nullptr;
  gsize script_length = 0;
  GError* error = nullptr;
  if (!g_file_load_contents(script_file.get(), nullptr, &script, &script_length, nullptr, &error))
    return std::unexpected(Failure::system(error_text(error)));
  if (!g_utf8_validate(script, static_cast<gssize>(script_length), nullptr)) {
    g_free(script);
    return std::unexpected(Failure::system("The renderer script is not valid UTF-8."));
  }
  GPtr<JSCValue> evaluated(jsc_context_evaluate_with_source_uri(context, script, static_cast<gssize>(script_length),
                                                                script_uri.c_str(), 1));
  g_free(script);

  GPtr<JSCValue> entry(jsc_context_get_value(context, "renderQuillaryPreview"));
  // The bytes are wrapped without a copy, so document has to stay unchanged until the JavaScript
  // string has been made.
  GBytes* text_bytes = g_bytes_new_static(document.data(), document.size());
  GPtr<JSCValue> text(jsc_value_new_string_from_bytes(context, text_bytes));
  g_bytes_unref(text_bytes);
  // G_TYPE_NONE closes the variable argument list. The returned value is kept only so that it is
  // released.
  GPtr<JSCValue> returned(jsc_value_function_call(entry.get(), JSC_TYPE_VALUE, text.get(), G_TYPE_NONE));
  jsc_context_pop_exception_handler(context);

  if (auto* failure = std::get_if<Failure>(&state.result)) return std::unexpected(*failure);
  if (auto* svg = std::get_if<std::string>(&state.result)) return std::move(*svg);
  return std::unexpected(Failure::unavailable());
}

std::expected<Image, Failure> PreviewRenderer::render(const std::string& input, std::optional<int> fit) const {
  GPtr<GFile> file(g_file_new_for_commandline_arg(input.c_str()));
  GError* error = nullptr;
  GPtr<GFileInputStream> stream(g_file_read(file.get(), nullptr, &error));
  if (!stream) return std::unexpected(Failure::system(error_text(error)));
  // Read in pieces up to one byte over the limit (which tells an oversized file from one of exactly
  // the limit): a buffer of the whole limit would be cleared page by page for every small drawing.
  std::string bytes;
  constexpr gsize piece = 256 * 1024;
  for (;;) {
    const gsize at = bytes.size();
    // The limit is exactly 100 pieces, so a file of that size or more reaches a last read with
    // want = 1. Getting that byte makes the file too large; getting none means it fits.
    const gsize want = std::min(piece, max_document_bytes + 1 - at);
    bytes.resize(at + want);
    gsize read = 0;
    if (!g_input_stream_read_all(G_INPUT_STREAM(stream.get()), bytes.data() + at, want, &read, nullptr, &error))
      return std::unexpected(Failure::system(error_text(error)));
    // Drops the part of the buffer that was not filled. A short read marks the end of the file and
    // ends the loop.
    bytes.resize(at + read);
    if (read < want || bytes.size() > max_document_bytes) break;
  }
  g_input_stream_close(G_INPUT_STREAM(stream.get()), nullptr, nullptr);
  if (bytes.empty() || bytes.size() > max_document_bytes) return std::unexpected(Failure::invalidFile());
  if (!g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) return std::unexpected(Failure::invalidFile());

  std::string uri = script_uri();
  GPtr<GFile> script(g_file_new_for_uri(uri.c_str()));
  // Checked before a context is created, so a missing script is reported as unavailable and not as
  // a file system message.
  if (!g_file_query_exists(script.get(), nullptr)) return std::unexpected(Failure::unavailable());
  GPtr<JSCContext> context(jsc_context_new());
  if (!context) return std::unexpected(Failure::unavailable());

  auto svg = renderSVG(bytes, uri, context.get());
  if (!svg) return std::unexpected(svg.error());
  auto image = rasterise(*svg, fit);
  if (!image) return std::unexpected(Failure::invalidArtwork());
  return *image;
}

}  // namespace quicklook
