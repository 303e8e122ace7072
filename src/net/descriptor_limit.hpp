#pragma once

namespace quillary::net {

// Raises this process's soft limit of open descriptors to its hard limit, so that a show can
// hold a thousand viewers (the usual soft limit is 1024). Failure leaves the limit as it was.
void raise_descriptor_limit();

}  // namespace quillary::net
