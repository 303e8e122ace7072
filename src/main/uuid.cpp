#include "main/uuid.hpp"

#include <glib.h>

namespace quillary {

std::string new_uuid() {
  gchar* text = g_uuid_string_random();
  std::string uuid(text);
  g_free(text);
  return uuid;
}

}  // namespace quillary
