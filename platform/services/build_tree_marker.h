#pragma once

// The file that CMake writes at the top of every build tree (services/CMakeLists.txt). It holds
// lines of KEY=VALUE: "source" is the source folder, "book.NAME" the folder of help book NAME.
inline constexpr const char kVokBuildTreeMarkerName[] = "vok-build-tree";
