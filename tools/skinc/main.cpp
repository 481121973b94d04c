// Build-time skin compiler: a readable skin source in, a .SHE skin out.
//
//   qz_skinc SOURCE.skin OUTPUT.she
//
// The output is read back with the kit's own reader before it is written, so
// the build never carries a skin the kit would reject.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "kit/skin_reader.h"
#include "kit/skin_writer.h"
#include "tools/skinc/skin_compiler.h"
#include "tools/skinc/skin_source.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "qz_skinc: %s\n", message.c_str());
  return 1;
}

bool WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: qz_skinc SOURCE.skin OUTPUT.she");
  const std::string source_path = argv[1], output_path = argv[2];
  std::ifstream in(source_path, std::ios::binary);
  if (!in) return Fail("cannot read " + source_path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    const kit::Skin skin = skinc::CompileSkin(text);
    const std::vector<std::uint8_t> bytes = kit::WriteSkin(skin);
    const kit::ReadResult check = kit::ReadSkin(bytes.data(), bytes.size());
    if (!check.ok()) return Fail(source_path + ": the kit would reject it: " + kit::Describe(check.error));
    if (!WriteAll(output_path, bytes)) return Fail("cannot write " + output_path);
  } catch (const skinc::SourceError& e) {
    return Fail(source_path + ":" + std::to_string(e.line()) + ": " + e.what());
  } catch (const std::exception& e) {
    return Fail(source_path + ": " + e.what());
  }
  return 0;
}
