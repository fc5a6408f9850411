#pragma once

namespace talonyx {

// The program's name on the session bus doubles as its single-instance lock.
inline constexpr char kDBusServiceName[] = "org.talonyx.Talonyx";
inline constexpr char kDBusObjectPath[] = "/org/talonyx/Talonyx";
inline constexpr char kDBusInterface[] = "org.talonyx.Talonyx";
inline constexpr char kDBusErrorInvalidArgs[] = "org.talonyx.Talonyx.Error.InvalidArgs";

} // namespace talonyx
