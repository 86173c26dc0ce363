#pragma once
#include <filesystem>
#include <string>

#include "platform/render/material.h"

namespace snow {

/// Writes `texture` as an 8-bit RGB PNG, top row first. False with `error` naming the file when it
/// cannot be encoded or written whole.
[[nodiscard]] bool writeTexturePng(const Texture& texture, const std::filesystem::path& file, std::string& error);

}  // namespace snow
