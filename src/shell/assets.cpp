#include "shell/assets.h"

#include <brotli/decode.h>

namespace zorvane::shell {

Result<std::string> decode_asset(const Asset& asset) {
  // One byte more than expected, so a stream that is longer than it should be
  // is told apart from one that fits.
  std::string out(asset.plain_size + 1, '\0');
  std::size_t size = out.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      asset.brotli.size(), asset.brotli.data(), &size, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS)
    return Error("asset " + asset.key + " is not a valid Brotli stream");
  if (size != asset.plain_size)
    return Error("asset " + asset.key + " decodes to " + std::to_string(size) + " bytes, not " +
                 std::to_string(asset.plain_size));
  out.resize(size);
  return out;
}

}  // namespace zorvane::shell
