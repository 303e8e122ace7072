#pragma once
#include <string>
#include <vector>

namespace quillary {

class App;

// Documents handed over by the system (file URIs): granted, queued, announced to the editor.
void receive_documents(App& app, const std::vector<std::string>& uris);

}  // namespace quillary
