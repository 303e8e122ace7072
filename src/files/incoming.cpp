#include "files/incoming.hpp"

#include "main/app.hpp"

namespace quillary {

void receive_documents(App&, const std::vector<std::string>&) {}

}  // namespace quillary
