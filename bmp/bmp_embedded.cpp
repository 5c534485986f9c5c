/*
 * Keeps the one decoder lent to every BMP reader in an atomic pointer, null until
 * SetBmpEmbeddedDecoder stores one.
 */
#include "bmp_embedded.h"

#include <atomic>

namespace kelvane {

namespace {

std::atomic<BmpEmbeddedDecoder> g_decoder{nullptr};

}  // namespace

void SetBmpEmbeddedDecoder(BmpEmbeddedDecoder decoder) { g_decoder.store(decoder); }

BmpEmbeddedDecoder EmbeddedDecoder() { return g_decoder.load(); }

}  // namespace kelvane
