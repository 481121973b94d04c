/*
 * Makes the page script and the isolated script ready to inject: the embedded source is unpacked
 * to text, then followed by a call that passes the bundle's address and chunk names.
 */
#include "runtime/linux/flash_scripts.h"

#include "core/byte_array.h"
#include "runtime/linux/flash_bundle.h"
#include "runtime/linux/flash_scheme.h"

// Declared outside rt because inside it these would name different arrays.
extern const unsigned char FlashPageScriptSource[];
extern const unsigned char FlashIsolatedScriptSource[];

namespace rt {
namespace {

std::string Text(const unsigned char* byte_array) {
  const auto payload = ByteArrayPayload(byte_array);
  return std::string(payload.begin(), payload.end());
}

// A script file holds one function expression; it is called with the settings.
std::string Invoked(const unsigned char* function_source, const FlashBundle& bundle) {
  // The source must not end in a semicolon, or the parentheses would no longer call it.
  return Text(function_source) + "(" + FlashScriptSettings(bundle) + ");\n";
}

}  // namespace

std::string FlashScriptSettings(const FlashBundle& bundle) {
  // This picks the two-argument overload, so it does not call itself.
  return FlashScriptSettings(kFlashBundleAddress, bundle.ChunkNames());
}

std::string FlashPageScript(const FlashBundle& bundle) { return Invoked(FlashPageScriptSource, bundle); }

std::string FlashIsolatedScript(const FlashBundle& bundle) { return Invoked(FlashIsolatedScriptSource, bundle); }

}  // namespace rt
