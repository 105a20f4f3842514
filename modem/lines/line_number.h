#pragma once
// The number a line other than a Hayes modem is asked to call.
#include <string>
#include <string_view>

// The digits (and '+', '*', '#') of the dial prefix: its blanks and pauses are a Hayes
// modem's alone.
std::string prefix_digits(std::string_view prefix);
// What a line other than a Hayes modem calls: the prefix's digits and the number's up to its
// first pause (',' waits on a modem; an extension follows it); and the digits after it.
std::string number_to_call(std::string_view prefix, std::string_view digits);
std::string extension_after_pause(std::string_view digits);
