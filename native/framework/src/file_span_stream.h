#pragma once
// A GInputStream that reads one part of an open file as it is consumed, for scheme answers too
// large to hold in memory.
#include <gio/gio.h>

#include <memory>

#include "fw/http_response.h"

namespace fw {

// A new stream (full reference) that ends after `span->length` bytes; it keeps the span alive.
GInputStream* file_span_stream_new(std::shared_ptr<FileSpan> span);

}  // namespace fw
