#pragma once
// What a directory line's name and digits are: the digits as the modem dials them, and the
// name the call log and the time-log box take.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

// Every digit a line of 80 characters can hold, and the terminating zero.
inline constexpr std::size_t kDialDigitsSize = 81;
using DialDigits = std::array<char, kDialDigitsSize>;
// The first 39 columns without their digits, and the terminating zero.
inline constexpr std::size_t kNameColumns = 39;
using CallName = std::array<char, kNameColumns + 1>;

// The digits '0' to '9' of the line up to its first zero byte, in order, zero-terminated
// (at most out.size() - 1 of them); returns how many were copied.
int extract_digits(std::string_view line, std::span<char> out);
// The first 39 characters of the line without the digits, zero-terminated.
void extract_name(std::string_view line, CallName& out);
