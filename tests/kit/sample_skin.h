#pragma once
// A small skin with every kind of section, and helpers to reach into its
// bytes, for tests that damage it on purpose.
#include <cstdint>
#include <string>
#include <vector>

#include "kit/skin_model.h"

namespace kit_test {

// A valid PNG of the given size (one colour), written without any library.
std::vector<std::uint8_t> TinyPng(std::uint32_t width, std::uint32_t height);

kit::Skin SampleSkin();

// Offset of the section table entry with this four-letter tag; -1 if none.
long SectionEntry(const std::vector<std::uint8_t>& bytes, const char* tag);
// Offset of that section's first byte.
std::size_t SectionStart(const std::vector<std::uint8_t>& bytes, const char* tag);

std::uint32_t GetU32(const std::vector<std::uint8_t>& bytes, std::size_t at);
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);

// Fixes the recorded total size and the checksum after a change, so that the
// reader gets past them to the damage under test.
void Reseal(std::vector<std::uint8_t>& bytes);

}  // namespace kit_test
