/*
 * Implements a GIO input stream over one part of an open file. Each read asks for no more than
 * what is left of the span and advances a private counter; finalizing drops the stream's share of
 * the span.
 */
#include "file_span_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// GObject allocates this as raw memory and runs no C++ constructors, so the shared_ptr is held
// through a pointer made and deleted by hand. The parent must stay the first member for the casts
// to work.
struct FwFileSpanStream {
  GInputStream parent;
  std::shared_ptr<fw::FileSpan>* span;
  std::uint64_t done;
};

struct FwFileSpanStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(FwFileSpanStream, fw_file_span_stream, G_TYPE_INPUT_STREAM)

// GIO runs one operation of a stream at a time, so `done` needs no lock.
gssize read_span(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  auto* self = reinterpret_cast<FwFileSpanStream*>(stream);
  const auto& span = **self->span;
  const auto left = span.length - self->done;
  // Zero tells GIO that the stream has ended.
  if (left == 0 || count == 0) return 0;
  // With a length of 10, 8 done and a count of 4, this asks for 2 bytes.
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, left));
  for (;;) {
    const ssize_t got =
        ::pread(span.fd.get(), buffer, wanted, static_cast<off_t>(span.offset + self->done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved at once, since later calls may overwrite errno.
      const int cause = errno;
      g_set_error(error, G_IO_ERROR, g_io_error_from_errno(cause), "cannot read the file: %s",
                  std::strerror(cause));
      return -1;
    }
    if (got == 0) {
      // The announced length can no longer be kept: an error, never a silently short body.
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED,
                          "the file became shorter while it was sent");
      return -1;
    }
    // A partial read is fine: the next call continues from the new count.
    self->done += static_cast<std::uint64_t>(got);
    return got;
  }
}

void finalize_span(GObject* object) {
  auto* self = reinterpret_cast<FwFileSpanStream*>(object);
  delete self->span;
  self->span = nullptr;
  // Chaining up comes last, after this type's own data is released.
  G_OBJECT_CLASS(fw_file_span_stream_parent_class)->finalize(object);
}

void fw_file_span_stream_class_init(FwFileSpanStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize_span;
  G_INPUT_STREAM_CLASS(klass)->read_fn = read_span;
}

void fw_file_span_stream_init(FwFileSpanStream* self) {
  self->span = nullptr;
  self->done = 0;
}

}  // namespace

namespace fw {

GInputStream* file_span_stream_new(std::shared_ptr<FileSpan> span) {
  auto* stream =
      static_cast<FwFileSpanStream*>(g_object_new(fw_file_span_stream_get_type(), nullptr));
  // Must be set before the first read, which dereferences it unchecked.
  stream->span = new std::shared_ptr<FileSpan>(std::move(span));
  return G_INPUT_STREAM(stream);
}

}  // namespace fw
