// The Brotli decoder's entry points for a Windows build that has no Brotli library of the
// target. No decoder can be created, so every embedded asset reads as absent. That is true to
// what this build can do: it has no desktop backend that would serve the assets. A Windows
// backend needs a real decoder built for the target.

#include <brotli/decode.h>

extern "C" {

BrotliDecoderState* BrotliDecoderCreateInstance(brotli_alloc_func, brotli_free_func, void*) { return nullptr; }

void BrotliDecoderDestroyInstance(BrotliDecoderState*) {}

BrotliDecoderResult BrotliDecoderDecompressStream(BrotliDecoderState*, size_t*, const uint8_t**, size_t*, uint8_t**,
                                                  size_t*) {
    return BROTLI_DECODER_RESULT_ERROR;
}

}  // extern "C"
