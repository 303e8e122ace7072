#pragma once
// Files that reach the application from outside its dialogs: documents handed over by the
// system, dropped images, and files an automation tool opens.
#include <expected>
#include <string>
#include <vector>

namespace quillary {

class App;
class Files;

// Documents handed over by the system (file URIs): granted, queued, announced to the editor.
void receive_documents(App& app, const std::vector<std::string>& uris);

// The grant used by the automation tool that opens a file in the editor.
std::expected<std::string, std::string> allow_file(Files& files, const std::string& path);

// "document_open_queue", "dropped_image".
void register_incoming_commands(App& app);

}  // namespace quillary
