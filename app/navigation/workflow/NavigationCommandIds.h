#pragma once

// Commands of the map's View menu besides those of the main menu.
namespace cmd {

constexpr int StartPoint = 32854;
constexpr int ViaPoint = 32855;
constexpr int EndPoint = 32856;
constexpr int SaveToAddressBook = 32857;
constexpr int SavePath = 32895;

} // namespace cmd
