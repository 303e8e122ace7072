// The native file dialogs a command waits for on its task thread: shown on the main thread, answered
// through DialogAnswers so that quitting can release every waiter.
#include "shell/gtk_host.hpp"

#include <cstdlib>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

namespace quillary::shell {

namespace {

// Under a test rig the dialogs are answered from a file: each takes its first line (a JSON path
// string, or null for cancel) and the file is rewritten without it.
std::optional<std::optional<std::string>> scripted_answer() {
  // The outer optional says whether a script is in use at all, the inner one holds the path or,
  // when empty, a cancelled dialog. Without the variable the real dialog is shown.
  const char* script = std::getenv("QUILLARY_TEST_DIALOG_ANSWERS");
  if (!script || !*script) return std::nullopt;
  // Several tasks may ask at once; reading and rewriting under one lock keeps two of them from
  // taking the same line.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  gchar* contents = nullptr;
  // A script that can't be read counts as cancel, so no real dialog appears that nobody would
  // answer.
  if (!g_file_get_contents(script, &contents, nullptr, nullptr)) return std::optional<std::string>();
  std::string text(contents);
  g_free(contents);
  const auto end = text.find('\n');
  // Parsing without exceptions turns a bad or empty line into a non-string value, which ends as
  // cancel below. With the lines "/tmp/a" (quoted) and null, the first call returns /tmp/a, the
  // second cancels, and so do later ones, since the file is then empty.
  const auto answer = nlohmann::json::parse(text.substr(0, end), nullptr, false);
  const std::string rest = end == std::string::npos ? "" : text.substr(end + 1);
  g_file_set_contents(script, rest.c_str(), static_cast<gssize>(rest.size()), nullptr);
  if (!answer.is_string()) return std::optional<std::string>();
  return std::optional<std::string>(answer.get<std::string>());
}

}  // namespace

std::optional<std::string> GtkHost::choose_open_file(const FileDialog& dialog, const std::vector<FileFilter>& filters) {
  return choose(Choice::Open, dialog, {}, filters);
}

std::optional<std::string> GtkHost::choose_save_file(const FileDialog& dialog, const std::string& suggested_name,
                                                     const std::vector<FileFilter>& filters) {
  return choose(Choice::Save, dialog, suggested_name, filters);
}

std::optional<std::string> GtkHost::choose_folder(const FileDialog& dialog) { return choose(Choice::Folder, dialog, {}, {}); }

// Blocks the calling task until the dialog is answered or close_dialogs() releases it. The dialog
// itself is built on the main thread, so a call from there would block the very loop that has to
// show it.
std::optional<std::string> GtkHost::choose(Choice choice, const FileDialog& start, const std::string& suggested_name,
                                           const std::vector<FileFilter>& filters) {
  if (automation_)
    if (auto scripted = scripted_answer()) return *scripted;
  auto wait = dialog_answers_.open();
  if (!wait) return std::nullopt;  // quitting: no dialog can open any more
  // Captures copies of the arguments: the waiter may be released by close_dialogs() and return
  // before this runs, and references to its arguments would then dangle.
  post_to_main([=, this] {
    const GtkFileChooserAction action = choice == Choice::Save     ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : choice == Choice::Folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                   : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(start.title.c_str(), window("main"), action, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    if (!start.folder.empty()) {
      GFile* folder = g_file_new_for_path(start.folder.c_str());
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder, nullptr);
      g_object_unref(folder);
    }
    if (choice == Choice::Save && !suggested_name.empty())
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), suggested_name.c_str());
    for (const auto& filter : filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      // GTK matches a suffix like the pattern "*.suffix", without regard to case.
      for (const auto& ext : filter.extensions) gtk_file_filter_add_suffix(gtk_filter, ext.c_str());
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), gtk_filter);
      // The chooser holds its own reference to the filter.
      g_object_unref(gtk_filter);
    }
    struct Pending {
      DialogAnswers* answers;
      std::shared_ptr<DialogAnswers::Wait> wait;
    };
    // Carries the wait through the C callback's untyped pointer. The response handler takes
    // ownership and frees it, so it must run only once for a dialog.
    auto* pending = new Pending{&dialog_answers_, wait};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* shown, int response, gpointer data) {
                       std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                       std::optional<std::string> chosen;
                       if (response == GTK_RESPONSE_ACCEPT) {
                         if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(shown))) {
                           // A file without a local path leaves the choice empty, which the caller
                           // can't tell from a cancel.
                           if (char* path = g_file_get_path(file)) {
                             chosen = path;
                             g_free(path);
                           }
                           g_object_unref(file);
                         }
                       }
                       pending->answers->answer(pending->wait, std::move(chosen));
                       // Drops the reference from creation. GTK doesn't keep a native chooser
                       // alive by itself, so it has to be held until the response.
                       g_object_unref(shown);
                     }),
                     pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
  return dialog_answers_.wait_for(wait);
}

// Called at shutdown before the application's own exit step, so that tasks blocked in choose() can
// return.
void GtkHost::close_dialogs() { dialog_answers_.close(); }

}  // namespace quillary::shell
