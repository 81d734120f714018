// The engine's version: the number in its protocol name and in vexol --version.
#pragma once

inline constexpr const char *VEXOL_VERSION = "0.8.2";
