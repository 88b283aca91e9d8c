#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/store/store_format.h"

namespace sky {

enum class LoadStatus { Missing, Loaded, Damaged };

/// What was found at a settings file's path.
struct LoadResult {
  LoadStatus status = LoadStatus::Missing;
  StoreData data;      // the values when Loaded
  std::string reason;  // why, when Damaged
};

/// Reads and checks a settings file. A path that does not exist (or whose folder does not) is
/// Missing; a file that cannot be read, is too large or does not parse is Damaged.
LoadResult loadStoreFile(const std::filesystem::path& file);

/// Renames `file` to "<name>.damaged-<n>" with the first free n >= 1. Returns the new path, or an
/// empty path with `error` set when the rename failed.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string& error);

/// The temporary file a write goes through: "<file>.tmp".
std::filesystem::path tempFileFor(const std::filesystem::path& file);

/// Replaces `file` by `text` so that a crash at any moment leaves either the old or the new file:
/// creates the folder, writes "<file>.tmp", fsyncs it, renames it over `file`, fsyncs the folder.
/// Returns an empty string, or what failed (the old file is then untouched).
std::string writeFileAtomically(const std::filesystem::path& file, std::string_view text);

}  // namespace sky
