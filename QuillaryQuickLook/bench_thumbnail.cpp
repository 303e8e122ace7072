// Thumbnail time for a 1,000-object drawing against rsvg-convert of the very SVG the renderer
// script produced (the rasterisation floor). Both run as processes, as a file manager runs them;
// then where the thumbnailer's time goes, each phase timed in this process.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include "preview_renderer.hpp"
#include "svg_validator.hpp"

namespace {

// Paints a 16 × 16 picture in one opaque colour and returns it as a PNG data URL. The PNG and its
// Base64 text are GLib buffers owned here, so both are freed once the URL string holds its own
// copy.
std::string small_png_url() {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
  gdk_pixbuf_fill(pixbuf, 0x4f84a0ff);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
  gchar* text = g_base64_encode(reinterpret_cast<guchar*>(buffer), size);
  std::string url = std::string("data:image/png;base64,") + text;
  g_free(text);
  g_free(buffer);
  g_object_unref(pixbuf);
  return url;
}

// Formats in two passes: the first snprintf writes nothing and returns the length, the second
// fills a string of exactly that size. Passing length + 1 lets the closing null land on the
// string's own terminator; without it the last character would be cut.
std::string format(const char* pattern, auto... values) {
  int length = std::snprintf(nullptr, 0, pattern, values...);
  std::string out(length, '\0');
  std::snprintf(out.data(), length + 1, pattern, values...);
  return out;
}

// 100 nodes with labels, 100 connectors, 400 strokes, 200 shapes, 150 texts, 50 images.
std::string drawing() {
  std::vector<std::string> objects;
  const std::string image = small_png_url();
  for (int i = 0; i < 100; ++i) {
    // Nodes stand in ten columns and ten rows. For i = 37 the column is 7 and the row is 3, so x =
    // 120 + 7 * 380 = 2780 and y = 100 + 3 * 280 = 940.
    double x = 120 + (i % 10) * 380, y = 100 + (i / 10) * 280;
    objects.push_back(format(
        R"j({"type":"Group","left":%g,"top":%g,"width":165.5,"height":65.5,"strokeWidth":0,"sketchloomKind":"shape","sketchloomNode":"rectangle","sketchloomColorToken":"indigo","objects":[)j"
        R"j({"type":"Rect","left":0,"top":0,"width":164,"height":64,"rx":12,"ry":12,"fill":"#eceefa","stroke":"#495aab","strokeWidth":1.5,"sketchloomFillToken":"indigo","sketchloomFillStrength":0.14,"shadow":{"color":"rgba(15, 17, 21, 0.08)","blur":16,"offsetX":0,"offsetY":5}},)j"
        R"j({"type":"Textbox","left":0,"top":0,"width":140,"text":"Step %d of the plan","fontSize":15,"fontWeight":600,"fontFamily":"system-ui, sans-serif","textAlign":"center","splitByGrapheme":true,"fill":"#252c2a","sketchloomColorToken":"ink"}]})j",
        x, y, i));
    // The line runs from x + 82 to x + 298, which is 82 short of the next column's x, so the gap
    // is the same at both ends. The last three points draw the arrow head, 10 back from the tip
    // and 4.2 to either side.
    objects.push_back(format(
        R"j({"type":"Path","originX":"left","originY":"top","left":%g,"top":%g,"fill":"","stroke":"#3f474d","strokeWidth":1.5,"strokeLineCap":"round","strokeLineJoin":"round","path":[["M",%g,%g],["L",%g,%g],["M",%g,%g],["L",%g,%g],["L",%g,%g]],"sketchloomKind":"shape","sketchloomConnection":{"start":{"x":0,"y":0},"end":{"x":0,"y":0},"arrow":true}})j",
        x + 82, y - 4.2, x + 82, y, x + 298, y, x + 288, y - 4.2, x + 298, y, x + 288, y + 4.2));
  }
  for (int i = 0; i < 400; ++i) {
    // Fixed multipliers with a remainder scatter the strokes without a random generator, so each
    // run measures the same drawing. For i = 100, x = 3700 and y = 60 + 5300 % 2800 = 2560.
    double x = (i * 37) % 3800, y = 60 + (i * 53) % 2800;
    std::string path = format(R"j(["M",%g,%g])j", x, y);
    // Ten curves follow on from the start point, each 12 wide, with the control point swinging 9
    // to either side. With k = 1 the control point is (x + 18, y - 9) and the end is (x + 24, y +
    // 1).
    for (int k = 0; k < 10; ++k)
      path += format(R"j(,["Q",%g,%g,%g,%g])j", x + k * 12 + 6, y + ((k % 2) ? -9 : 9), x + (k + 1) * 12, y + (k % 3));
    objects.push_back(format(
        R"j({"type":"Path","originX":"left","originY":"top","left":%g,"top":%g,"fill":null,"stroke":"#252c2a","strokeWidth":3,"strokeLineCap":"round","strokeLineJoin":"round","path":[%s],"sketchloomKind":"stroke","sketchloomColorToken":"ink"})j",
        x, y - 9, path.c_str()));
  }
  for (int i = 0; i < 200; ++i)
    objects.push_back(format(
        R"j({"type":"%s","originX":"left","originY":"top","left":%d,"top":%d,"width":90,"height":60,"rx":45,"ry":30,"fill":"","stroke":"#16776e","strokeWidth":2,"sketchloomKind":"shape","sketchloomColorToken":"teal"})j",
        i % 2 ? "Rect" : "Ellipse", (i * 71) % 3800, (i * 43) % 2900));
  for (int i = 0; i < 150; ++i)
    objects.push_back(format(
        R"j({"type":"IText","originX":"left","originY":"top","left":%d,"top":%d,"text":"Note %d: check this","fontSize":18,"fontFamily":"sans-serif","fill":"#252c2a","sketchloomKind":"text","sketchloomColorToken":"ink"})j",
        (i * 97) % 3700, (i * 61) % 2950, i));
  for (int i = 0; i < 50; ++i)
    objects.push_back(format(
        R"j({"type":"Image","originX":"left","originY":"top","left":%d,"top":%d,"width":16,"height":16,"scaleX":4,"scaleY":4,"strokeWidth":0,"src":"%s","sketchloomKind":"image"})j",
        (i * 131) % 3800, (i * 89) % 2900, image.c_str()));
  std::string list;
  // The comma goes in only when the list already holds something, because JSON allows none before
  // the first object.
  for (const auto& object : objects) list += (list.empty() ? "" : ",") + object;
  return R"j({"version":4,"background":"grid","json":{"version":"7.4.0","objects":[)j" + list + "]}}";
}

// Returns the wall time from spawning the process until it has exited. The argument list is taken
// by value because the spawn call wants writable char pointers; these point into argv, so argv
// must not change after they are collected.
double run_ms(std::vector<std::string> argv, bool must_succeed = true) {
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  // The spawn call finds the end of the arguments by this null pointer.
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  GError* error = nullptr;
  // A program that cannot be started ends the benchmark in either mode. A bad exit status does so
  // only when must_succeed is set, which lets the usage run below finish with whatever status it
  // likes.
  if (!g_spawn_sync(nullptr, args.data(), nullptr,
                    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                    nullptr, nullptr, nullptr, &status, &error) ||
      (must_succeed && !g_spawn_check_wait_status(status, nullptr))) {
    std::fprintf(stderr, "%s failed%s%s\n", argv[0].c_str(), error ? ": " : "", error ? error->message : "");
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, so the caller's order stays. Seven values give index 3, the true middle; an
// even count would give the upper of the two middle values. The list must not be empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename Work>
double timed_ms(Work work) {
  // The steady clock does not jump when the system time is set, so a difference is a real
  // duration.
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Gives the one-minute load, or 0 when the file is absent or does not start with a number. It is
// printed so that a result taken on a busy machine can be recognised.
double load_average() {
  double one = 0;
  if (FILE* file = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(file, "%lf", &one) != 1) one = 0;
    std::fclose(file);
  }
  return one;
}

}  // namespace

int main() {
  // The phases below run with the thumbnailer's own engine options.
  jsc_options_set_boolean(JSC_OPTIONS_USE_DFG, FALSE);
  // JavaScriptCore takes its options at start-up, so they have to be set before the first context
  // is created.
  jsc_options_set_boolean(JSC_OPTIONS_USE_FTL, FALSE);
  gchar* made = g_dir_make_tmp("quillary-bench-XXXXXX", nullptr);
  std::string dir = made;
  g_free(made);
  std::string document = dir + "/drawing.quillary", svg_path = dir + "/drawing.svg";
  std::string text = drawing();
  g_file_set_contents(document.c_str(), text.c_str(), -1, nullptr);

  // This first pass supplies the SVG for rsvg-convert and for the phase timings. It also pays
  // JavaScriptCore's one-time start-up cost, which therefore stays out of the context times in the
  // loop.
  quicklook::PreviewRenderer renderer;
  JSCContext* context = jsc_context_new();
  auto svg = renderer.renderSVG(text, renderer.script_uri(), context);
  g_object_unref(context);
  if (!svg) {
    std::fprintf(stderr, "renderer: %s\n", svg.error().description().c_str());
    return 1;
  }
  g_file_set_contents(svg_path.c_str(), svg->data(), static_cast<gssize>(svg->size()), nullptr);
  // The full render gives the thumbnail's pixel size. rsvg-convert is asked for the same width and
  // height, so both programs fill equally many pixels.
  auto image = renderer.render(document, 256);
  if (!image) return 1;

  const int rounds = 7;
  std::vector<double> thumbnailer, rsvg, usage;
  std::vector<double> context_ms, script_ms, validate_ms, raster_ms;
  // The programs and phases take turns within a round, so a change in machine load touches them
  // alike instead of falling on one of them.
  for (int i = 0; i < rounds; ++i) {
    thumbnailer.push_back(run_ms({QUILLARY_THUMBNAILER, "-s", "256", document, dir + "/thumb.png"}));
    rsvg.push_back(run_ms({"rsvg-convert", "--width", std::to_string(image->width), "--height",
                           std::to_string(image->height), svg_path, "-o", dir + "/rsvg.png"}));
    usage.push_back(run_ms({QUILLARY_THUMBNAILER}, false));  // start-up and exit only (prints its usage)
    // Each round gets a new context because renderSVG installs its host object and evaluates the
    // script in the one it is given. The release below lies outside both timers.
    JSCContext* fresh = nullptr;
    context_ms.push_back(timed_ms([&] { fresh = jsc_context_new(); }));
    script_ms.push_back(timed_ms([&] { (void)renderer.renderSVG(text, renderer.script_uri(), fresh); }));
    g_object_unref(fresh);
    // Validation also runs inside the script phase, when the script delivers its SVG. This
    // separate timing shows its share and must not be added to the script time.
    validate_ms.push_back(timed_ms([&] { (void)quicklook::SVGValidator::validate(*svg); }));
    raster_ms.push_back(timed_ms([&] { (void)quicklook::rasterise(*svg, 256); }));
  }
  // The ratio divides the two medians: 90 ms against 120 ms would print 0.75, meaning the
  // thumbnailer was faster.
  double ours = median(thumbnailer), floor = median(rsvg);
  std::printf("1,000-object drawing, %zu-byte document, %zu-byte SVG, thumbnail %d x %d, median of %d runs, load %.2f\n",
              text.size(), svg->size(), image->width, image->height, rounds, load_average());
  std::printf("  quillary-thumbnailer -s 256   %8.1f ms\n", ours);
  std::printf("  rsvg-convert of its SVG       %8.1f ms\n", floor);
  std::printf("  ratio thumbnailer / rsvg-convert: %.2f (goal <= 1.0)\n", ours / floor);
  // Each median is taken on its own and may come from a different round, so the phases need not
  // add up to the thumbnailer's total.
  std::printf("  where it goes: process start and exit %.1f ms, JavaScriptCore context %.1f ms,\n"
              "    renderer script (SVG validation inside) %.1f ms, of which validation %.1f ms, rasterising and PNG %.1f ms\n",
              median(usage), median(context_ms), median(script_ms), median(validate_ms), median(raster_ms));
  // QUILLARY_BENCH_KEEP=1 keeps the drawing and its SVG for a profiler.
  if (const char* keep = std::getenv("QUILLARY_BENCH_KEEP"); keep && std::string(keep) == "1")
    std::printf("  kept: %s\n", dir.c_str());
  else
    std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
