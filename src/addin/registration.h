#pragma once

// How the add-in's public class is known to hosts. The ids were chosen once and never change:
// hosts and the class registry refer to them.
namespace quelvar::addin {

inline constexpr char kProgId[] = "Quelvar.QuelvarClass";
inline constexpr char kClassId[] = "{0190A2D8-940D-4824-90DA-40D4E35918B8}";
inline constexpr char kInterfaceId[] = "{2941C3F7-BA3B-4134-A165-7BE8AF52223E}"; // _QuelvarClass
inline constexpr char kTypeLibraryDescription[] = "Quelvar - A Launcher Utility Add-In for VB4";

} // namespace quelvar::addin
