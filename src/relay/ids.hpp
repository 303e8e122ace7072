#pragma once
// Names and secrets the relay makes: room ids, room codes, owner tokens, viewer ids.
#include <string>
#include <string_view>

namespace quillary::relay {

// A random version-4 UUID, lower case.
std::string random_uuid();
// Random bytes as base64url without padding.
std::string random_token(std::size_t bytes);
// Random bytes as lower-case hexadecimal digits.
std::string random_hex(std::size_t bytes);
// Eight characters of an alphabet without look-alikes (no 0/o, 1/l/i): what people type.
std::string random_code();
// A code as typed or linked ("abcd-efgh", any case) in its stored form, or empty when it cannot be one.
std::string normal_code(std::string_view typed);
// The SHA-256 digest of a secret in hexadecimal: what is kept of an owner token.
std::string secret_digest(std::string_view secret);
// Equal texts, in time that does not depend on where they differ (nor on the secret's length).
bool same_secret(std::string_view given, std::string_view secret);

}  // namespace quillary::relay
