// The engine's live streams, found by handle. Handles are never reused, so a stale handle is
// rejected rather than taken for a newer stream.
#pragma once

#include "engine/engine_stream.h"

// Registers a stream (taking ownership) and returns its handle, or 0 when out of memory.
HBE_STREAM RegisterStream(EngineStream* stream);

// The stream of a handle, or null for an unknown handle.
EngineStream* FindStream(HBE_STREAM handle);

// Marks a stream closed (its encoder finished, FinishEncoder). It stays for writing the Info
// frame afterwards, until that is done or many later streams have closed, so that streams
// encoded side by side each get their own Info frame.
void CloseStream(HBE_STREAM handle);

// Releases a closed stream after its Info frame was written.
void ReleaseClosedStream(HBE_STREAM handle);

// The stream closed most recently and not yet released, with its handle, or null.
EngineStream* LastClosedStream(HBE_STREAM* handle);
